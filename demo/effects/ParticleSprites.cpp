/*
 * Sets the camera-facing sprite uniforms and samplers, then has the particle system draw its
 * points.
 */
#include "effects/ParticleSprites.h"

#include "renderer/Uniforms.h"

namespace orvo {

using namespace corvane;

void ParticleSprites::draw(Device& device, const Matrix4& modelView, const float invViewport[2], ParticleSystem& system,
                           float beat) const
{
    device.setModelViewMatrix(modelView);
    // The camera's right and up directions in the system's space.
    const Vector3 xAxis = Vector3(modelView(0, 0), modelView(0, 1), modelView(0, 2)).normalized();
    const Vector3 yAxis = Vector3(modelView(1, 0), modelView(1, 1), modelView(1, 2)).normalized();
    device.useProgram(program_);
    const Program* program = program_.get();
    setUniform2f(program, "viewport", invViewport[0], invViewport[1]);
    setUniform3f(program, "XAxis", xAxis.x, xAxis.y, xAxis.z);
    setUniform3f(program, "YAxis", yAxis.x, yAxis.y, yAxis.z);
    setUniform4f(program, "AnimationParams", animation_[0], animation_[1], animation_[2], animation_[3]);
    // Smoothness is set only when smoothness() was called; otherwise the program keeps its last
    // value.
    if (setsSmoothness_)
        setUniform1f(program, "Smoothness", smoothness_);
    device.bindSamplerSet(samplers_);
    // The uniforms and samplers must be bound first, because drawPoints only binds the current
    // vertex buffer and draws.
    system.drawPoints(device, beat);
}

} // namespace orvo
