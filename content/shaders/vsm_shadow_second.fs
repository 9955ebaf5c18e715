#version 150 compatibility
// The second shadow light's moments, into blue and alpha.
#include <vsm.glsl>

uniform vec2 DepthRange;

void main()
{
    gl_FragColor = vec4(1.0, 1.0, shadowMoments(shadowDepth(gl_FragCoord.z, DepthRange)));
}
