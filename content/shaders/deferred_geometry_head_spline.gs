#version 150 compatibility
// A head that travels along a path and comes apart. "Spline" holds up to
// 22 points (x, y, z, beat) of the path, in order of beat; "Time" is the
// beat. "Follow" scales how far the head follows the path; "Wiggle" (in
// beats) lets the back of the head trail behind its front. "Spread" up to
// kClosed either way only swells or shrinks the shell, which stays closed;
// beyond that the facets come apart by the rest, each by its own share:
// outwards along their normals, or, negative, in towards the head's
// centre. Everything that moves a vertex depends on the vertex alone or on
// its facet as a whole, so that neighbouring facets meet while the spread
// is within kClosed.
uniform vec4 Spline[22];
uniform float Time;
uniform float Spread;
uniform float Wiggle;
uniform float Follow;

in vec3 vObjectPosition[];
in vec3 vObjectNormal[];
in vec2 vTexCoord[];

#include <geometry_emit.glsl>
#include <noise.glsl>

// Catmull-Rom through the path points at beat t; points whose beat does
// not increase end the path.
vec3 pathAt(float t)
{
    int last = 0;
    for (int i = 1; i < 22; ++i) {
        if (Spline[i].w <= Spline[last].w)
            break;
        last = i;
    }
    if (t <= Spline[0].w || last == 0)
        return Spline[0].xyz;
    if (t >= Spline[last].w)
        return Spline[last].xyz;
    int k = 0;
    for (int i = 0; i < 21; ++i)
        if (i < last && Spline[i].w <= t)
            k = i;
    vec3 p0 = Spline[max(k - 1, 0)].xyz, p1 = Spline[k].xyz;
    vec3 p2 = Spline[k + 1].xyz, p3 = Spline[min(k + 2, last)].xyz;
    float u = (t - Spline[k].w) / (Spline[k + 1].w - Spline[k].w);
    return 0.5 * ((2.0 * p1) + (-p0 + p2) * u + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * u * u
                  + (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * u * u * u);
}

const float kClosed = 0.1;

void main()
{
    vec3 p0 = vObjectPosition[0], p1 = vObjectPosition[1], p2 = vObjectPosition[2];
    vec3 centre = (p0 + p1 + p2) / 3.0;
    vec3 faceNormal = cross(p1 - p0, p2 - p0);
    faceNormal = dot(faceNormal, faceNormal) > 0.0 ? normalize(faceNormal) : vec3(0.0);
    float swell = clamp(Spread, -kClosed, kClosed);
    float apart = Spread - swell;
    float share = 0.5 + hash13(centre);
    vec3 piece = apart > 0.0 ? faceNormal * (apart * share * 0.5)
                             : -centre * min(-apart * share * 0.6, 0.9);
    for (int i = 0; i < 3; ++i) {
        vec3 p = vObjectPosition[i];
        float trail = Wiggle * clamp(0.5 - p.z * 0.5, 0.0, 2.0);
        vec3 travel = Follow * pathAt(Time - trail);
        emitObjectVertex(p * (1.0 + 0.4 * swell) + piece + travel, vObjectNormal[i], vTexCoord[i]);
    }
    EndPrimitive();
}
