#version 150 compatibility
// The first shadow light's moments, into red and green.
#include <vsm.glsl>

uniform vec2 DepthRange;

void main()
{
    gl_FragColor = vec4(shadowMoments(shadowDepth(gl_FragCoord.z, DepthRange)), 1.0, 1.0);
}
