#version 150 compatibility
#include <soft_sprite_fragment.glsl>
