#version 150 compatibility
// Every triangle extruded into a prism along its normal by "Extrude"
// (object units): the lifted triangle and three side walls.
uniform float Extrude;

in vec3 vObjectPosition[];
in vec3 vObjectNormal[];
in vec2 vTexCoord[];

#include <geometry_emit.glsl>

void main()
{
    vec3 p[3] = vec3[3](vObjectPosition[0], vObjectPosition[1], vObjectPosition[2]);
    vec3 faceNormal = cross(p[1] - p[0], p[2] - p[0]);
    if (dot(faceNormal, faceNormal) <= 0.0)
        return;
    faceNormal = normalize(faceNormal);
    vec3 lift = faceNormal * max(Extrude, 0.0);
    for (int i = 0; i < 3; ++i)
        emitObjectVertex(p[i] + lift, vObjectNormal[i], vTexCoord[i]);
    EndPrimitive();
    if (Extrude <= 0.0)
        return;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        vec3 wall = normalize(cross(p[j] - p[i], faceNormal));
        emitObjectVertex(p[i], wall, vTexCoord[i]);
        emitObjectVertex(p[j], wall, vTexCoord[j]);
        emitObjectVertex(p[i] + lift, wall, vTexCoord[i]);
        emitObjectVertex(p[j] + lift, wall, vTexCoord[j]);
        EndPrimitive();
    }
}
