#version 150 compatibility
#include <dissolve_fragment.glsl>
