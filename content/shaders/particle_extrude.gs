#version 150 compatibility
// A particle as a box drawn out along its own axis: the box is the
// particle's size across and grows longer the more life it has left,
// slowly turning as it ages.
in vec3 vParticlePosition[];
in vec3 vParticleData[];

#include <geometry_emit.glsl>
#include <noise.glsl>

void main()
{
    float size = vParticleData[0].x;
    float life = clamp(vParticleData[0].y, 0.0, 1.0);
    if (size <= 0.0)
        return;
    float id = float(gl_PrimitiveIDIn);
    vec3 axis = normalize(vec3(hash11(id) - 0.5, hash11(id + 7.0) - 0.5, hash11(id + 13.0) - 0.5) + 1.0e-3);
    mat3 turn = axisRotation(axis, (1.0 - life) * 2.0 + id);
    mat3 extent = mat3(0.5 * size, 0.0, 0.0, 0.0, 0.5 * size, 0.0, 0.0, 0.0, size * (0.5 + 1.5 * life));
    emitBox(vParticlePosition[0], turn * extent);
}
