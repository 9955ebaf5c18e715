#version 150 compatibility
#include <material_vertex.glsl>
