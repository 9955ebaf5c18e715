#version 150 compatibility
#include <sphere_light_geometry.glsl>
