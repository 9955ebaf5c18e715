#version 150 compatibility
#include <fullscreen_vertex.glsl>
