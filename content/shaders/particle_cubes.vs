#version 150 compatibility
#include <particle_vertex.glsl>
