#version 150 compatibility
// Two shadow lights (texture matrices 0 and 1, moment pairs rg and ba),
// multiplied into the accumulated light; the darker of the two wins.
#include <vsm_apply.glsl>

in vec2 uv;

void main()
{
    vec3 position;
    float visibility = 1.0;
    if (shadowReceiver(position))
        visibility = min(lightVisibility(gl_TextureMatrix[0], position, false),
                         lightVisibility(gl_TextureMatrix[1], position, true));
    gl_FragColor = vec4(vec3(mix(kShadowFloor, 1.0, visibility)), 1.0);
}
