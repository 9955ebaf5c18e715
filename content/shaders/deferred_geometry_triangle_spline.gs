#version 150 compatibility
// A mesh that unfolds along a curve. "Spline" holds the three control
// points of a quadratic Bezier curve that ends at the mesh's own place
// (the last point is (0, 0, 0)); "Time" unfolds it, fully at 2.6. Every
// triangle travels along the curve from the first point to its place and
// grows from nothing as it goes, the part near texture v = 0 first.
uniform vec3 Spline[3];
uniform float Time;

in vec3 vObjectPosition[];
in vec3 vObjectNormal[];
in vec2 vTexCoord[];

#include <geometry_emit.glsl>

vec3 bezier(float s)
{
    float r = 1.0 - s;
    return r * r * Spline[0] + 2.0 * r * s * Spline[1] + s * s * Spline[2];
}

void main()
{
    float unfold = clamp(Time / 2.6, 0.0, 1.0);
    float v = clamp((vTexCoord[0].y + vTexCoord[1].y + vTexCoord[2].y) / 3.0, 0.0, 1.0);
    float s = clamp(unfold * 2.0 - v, 0.0, 1.0);
    if (s <= 0.0)
        return;
    float grow = smoothstep(0.0, 1.0, s);
    vec3 centre = (vObjectPosition[0] + vObjectPosition[1] + vObjectPosition[2]) / 3.0;
    vec3 offset = bezier(s) - Spline[2];
    for (int i = 0; i < 3; ++i)
        emitObjectVertex(centre + offset + (vObjectPosition[i] - centre) * grow, vObjectNormal[i], vTexCoord[i]);
    EndPrimitive();
}
