#version 150 compatibility
#include <clipspace_vertex.glsl>
