#version 150 compatibility
#include <object_vertex.glsl>
