#version 150 compatibility
// A tumbling cube per particle, edge = the particle's size.
in vec3 vParticlePosition[];
in vec3 vParticleData[];

#include <geometry_emit.glsl>
#include <noise.glsl>

void main()
{
    float size = vParticleData[0].x;
    if (size <= 0.0)
        return;
    float id = float(gl_PrimitiveIDIn);
    vec3 axis = normalize(vec3(hash11(id) - 0.5, hash11(id + 7.0) - 0.5, hash11(id + 13.0) - 0.5) + 1.0e-3);
    mat3 turn = axisRotation(axis, vParticleData[0].y * 6.0 + id);
    emitBox(vParticlePosition[0], turn * (0.5 * size));
}
