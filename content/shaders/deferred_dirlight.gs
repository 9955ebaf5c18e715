#version 150 compatibility
// A directional light covers the whole screen.
in vec3 vLightPosition[];
in vec3 vLightParameters[];
in vec3 vLightColour[];

flat out vec3 lightDirection;
flat out vec3 lightColour;

#include <light_quad.glsl>

void main()
{
    vec3 colour = vLightColour[0];
    if (max(colour.r, max(colour.g, colour.b)) <= 0.0 || dot(vLightPosition[0], vLightPosition[0]) <= 0.0)
        return;
    for (int i = 0; i < 4; ++i) {
        lightDirection = normalize(vLightPosition[0]);
        lightColour = colour;
        gl_Position = rectangleCorner(vec4(-1.0, -1.0, 1.0, 1.0), i, kBackgroundDepth);
        EmitVertex();
    }
    EndPrimitive();
}
