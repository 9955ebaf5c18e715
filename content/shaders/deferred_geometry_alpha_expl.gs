#version 150 compatibility
// Geometry that explodes triangle by triangle. "Explode" = (drift x, drift
// y, drift z, amount): with the amount going from 0 to 1 every triangle
// flies out along its own normal plus the shared drift and shrinks.
// "Twist" = (axis x, axis y, axis z, turns): the triangles spin about that
// axis through their centres as they fly.
uniform vec4 Explode;
uniform vec4 Twist;

in vec3 vObjectPosition[];
in vec3 vObjectNormal[];
in vec2 vTexCoord[];

#include <geometry_emit.glsl>
#include <noise.glsl>

void main()
{
    vec3 p0 = vObjectPosition[0], p1 = vObjectPosition[1], p2 = vObjectPosition[2];
    vec3 centre = (p0 + p1 + p2) / 3.0;
    vec3 faceNormal = cross(p1 - p0, p2 - p0);
    faceNormal = dot(faceNormal, faceNormal) > 0.0 ? normalize(faceNormal) : vec3(0.0, 1.0, 0.0);
    float amount = clamp(Explode.w, 0.0, 1.0);
    float chance = hash13(centre);
    vec3 offset = (faceNormal * (0.5 + chance) + Explode.xyz) * (1.5 * amount);
    vec3 axis = dot(Twist.xyz, Twist.xyz) > 0.0 ? normalize(Twist.xyz) : vec3(0.0, 1.0, 0.0);
    mat3 spin = axisRotation(axis, Twist.w * amount * (1.0 + 6.0 * chance));
    float shrink = 1.0 - 0.7 * amount;
    for (int i = 0; i < 3; ++i) {
        vec3 p = centre + offset + spin * ((vObjectPosition[i] - centre) * shrink);
        emitObjectVertex(p, spin * vObjectNormal[i], vTexCoord[i]);
    }
    EndPrimitive();
}
