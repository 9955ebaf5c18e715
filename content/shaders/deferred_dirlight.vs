#version 150 compatibility
#include <light_vertex.glsl>
