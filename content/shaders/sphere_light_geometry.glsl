// The geometry stage of the lights with a radius: one screen rectangle per
// light, covering its sphere of influence.
//
// The rectangle lies at the far side of the sphere, where the light pass's
// depth test (GL_GREATER) leaves out every surface beyond the light's
// reach. "LightSide" 1 and 2 split the lights between two calls: 1 draws
// the lights that the G-buffer shows to have more surface behind their
// reach than in front of it, at their far side; 2 draws the others at
// their near side, for a call with GL_LESS, which leaves out every surface
// in front of the reach. 0 (the default) draws every light at its far
// side.
uniform vec4 NearPlane;
uniform float LightSide;
uniform sampler2D normal_depth;

in vec3 vLightPosition[];
in vec3 vLightParameters[];
in vec3 vLightColour[];

flat out vec3 lightPosition;
flat out float lightRadius;
flat out vec3 lightColour;

#include <gbuffer.glsl>
#include <light_quad.glsl>

// Whether more of the G-buffer under a light's rectangle lies in front of
// its sphere than behind it (or is empty), judged from five texels: the
// rectangle's centre and the points halfway from it to the corners. Only
// a sphere wholly beyond the near plane has a near side to draw at.
bool moreInFrontThanBehind(vec3 centre, float radius, vec4 rectangle, vec4 nearPlane)
{
    if (centre.z + radius >= nearPlaneZ(nearPlane))
        return false;
    ivec2 size = textureSize(normal_depth, 0);
    vec2 middle = (rectangle.xy + rectangle.zw) * 0.5;
    vec2 reach = (rectangle.zw - rectangle.xy) * 0.25;
    const vec2 kOffsets[5] = vec2[5](vec2(0.0), vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    int votes = 0;
    for (int i = 0; i < 5; ++i) {
        vec2 ndc = middle + reach * kOffsets[i];
        ivec2 texel = clamp(ivec2((ndc * 0.5 + 0.5) * vec2(size)), ivec2(0), size - 1);
        float depth = surfaceDepth(texelFetch(normal_depth, texel, 0));
        if (depth < -centre.z - radius)
            ++votes;
        else if (depth > -centre.z + radius)
            --votes;
    }
    return votes > 0;
}

void main()
{
    float radius = vLightParameters[0].x;
    vec3 colour = vLightColour[0];
    vec4 rectangle;
    if (radius <= 0.0 || max(colour.r, max(colour.g, colour.b)) <= 0.0)
        return; // a dark light adds nothing
    if (!sphereRectangle(vLightPosition[0], radius, NearPlane, rectangle))
        return;
    vec3 centre = vLightPosition[0];
    bool nearSide = false;
#ifndef REFERENCE_PATH
    if (LightSide > 0.5) {
        nearSide = moreInFrontThanBehind(centre, radius, rectangle, NearPlane);
        if (nearSide != (LightSide > 1.5))
            return; // the other call draws it
    }
#endif
    float side = deviceDepth(nearSide ? centre.z + radius : centre.z - radius);
    for (int i = 0; i < 4; ++i) {
        lightPosition = vLightPosition[0];
        lightRadius = radius;
        lightColour = colour;
        gl_Position = rectangleCorner(rectangle, i, side);
        EmitVertex();
    }
    EndPrimitive();
}
