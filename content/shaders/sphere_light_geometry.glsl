// The geometry stage of the lights with a radius: one screen rectangle per
// light, covering its sphere of influence.
uniform vec4 NearPlane;

in vec3 vLightPosition[];
in vec3 vLightParameters[];
in vec3 vLightColour[];

flat out vec3 lightPosition;
flat out float lightRadius;
flat out vec3 lightColour;

#include <light_quad.glsl>

void main()
{
    float radius = vLightParameters[0].x;
    vec3 colour = vLightColour[0];
    vec4 rectangle;
    if (radius <= 0.0 || max(colour.r, max(colour.g, colour.b)) <= 0.0)
        return; // a dark light adds nothing
    if (!sphereRectangle(vLightPosition[0], radius, NearPlane, rectangle))
        return;
    float farSide = deviceDepth(vLightPosition[0].z - radius);
    for (int i = 0; i < 4; ++i) {
        lightPosition = vLightPosition[0];
        lightRadius = radius;
        lightColour = colour;
        gl_Position = rectangleCorner(rectangle, i, farSide);
        EmitVertex();
    }
    EndPrimitive();
}
