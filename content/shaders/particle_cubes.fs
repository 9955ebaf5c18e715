#version 150 compatibility
#include <material_fragment.glsl>
