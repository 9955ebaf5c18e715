#version 150 compatibility
// One shadow light (texture matrix 0), multiplied into the accumulated light.
#include <vsm_apply.glsl>

in vec2 uv;

void main()
{
    vec3 position;
    float visibility = shadowReceiver(position) ? lightVisibility(gl_TextureMatrix[0], position, false) : 1.0;
    gl_FragColor = vec4(vec3(mix(kShadowFloor, 1.0, visibility)), 1.0);
}
