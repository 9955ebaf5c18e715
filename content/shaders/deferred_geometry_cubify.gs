#version 150 compatibility
// Every triangle replaced by a cube at its centre, aligned with the
// triangle. "Cubify" blends from the triangle (0) to the cube (1); the
// cube's edge is half the triangle's mean edge.
uniform float Cubify;

in vec3 vObjectPosition[];
in vec3 vObjectNormal[];
in vec2 vTexCoord[];

#include <geometry_emit.glsl>

void main()
{
    vec3 p0 = vObjectPosition[0], p1 = vObjectPosition[1], p2 = vObjectPosition[2];
    vec3 normal = cross(p1 - p0, p2 - p0);
    float amount = clamp(Cubify, 0.0, 1.0);
    if (amount <= 0.0 || dot(normal, normal) <= 0.0) {
        for (int i = 0; i < 3; ++i)
            emitObjectVertex(vObjectPosition[i], vObjectNormal[i], vTexCoord[i]);
        EndPrimitive();
        return;
    }
    normal = normalize(normal);
    vec3 centre = (p0 + p1 + p2) / 3.0;
    float edge = (length(p1 - p0) + length(p2 - p1) + length(p0 - p2)) / 6.0 * amount;
    vec3 u = normalize(p1 - p0);
    vec3 v = cross(normal, u);
    emitBox(centre + normal * (edge * 0.5), mat3(u, v, normal) * (edge * 0.5));
}
