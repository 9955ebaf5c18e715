#version 150 compatibility
#include <shadow_caster_vertex.glsl>
