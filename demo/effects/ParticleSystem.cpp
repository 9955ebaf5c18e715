#include "effects/ParticleSystem.h"

#include "effects/GeometryBuffers.h"

#include <algorithm>
#include <cmath>

namespace orvo {

using namespace corvane;

bool ParticleSystem::init(int count)
{
    if (!emitter_ || count < 0)
        return false;
    particles_.clear();
    particles_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle particle;
        emitter_->emit(particle);
        particles_.push_back(particle);
    }
    bufferIndex_ = 0;
    changed_ = true;
    capacity_ = static_cast<size_t>(count);
    for (Ref<VertexBuffer>& buffer : buffers_) {
        Ref<VertexBuffer> made = makeRef<VertexBuffer>();
        made->setStride(kVertexSize);
        made->addAttribute(VertexSemantic::Position, 0, 3);
        made->addAttribute(VertexSemantic::Normal, 12, 3);
        made->generate();
        made->bind();
        made->setData(BufferUsage::DynamicDraw, static_cast<size_t>(count) * kVertexSize, nullptr);
        made->unbind();
        buffer = made;
    }
    return true;
}

void ParticleSystem::update(float time)
{
    float stepTime = 0.0f;
    while (clock_.next(time, &stepTime))
        step(stepTime);
    if (!changed_)
        return;
    changed_ = false;
    if (emitter_)
        emitter_->place(particles_);
    bufferIndex_ = (bufferIndex_ - 1) & 1;
    upload();
}

void ParticleSystem::step(float stepTime)
{
    for (const std::function<void(float)>& input : stepInputs_)
        input(stepTime);
    if (!prepareStep(stepTime))
        return;
    for (const std::unique_ptr<Operator>& op : operators_)
        op->apply(particles_, kStep);
    if (emitter_)
        emitter_->update(particles_, kStep);
    changed_ = true;
}

bool ParticleSystem::prepareStep(float)
{
    return true;
}

void ParticleSystem::saveStart()
{
    savedParticles_ = particles_;
    savedEmitter_ = emitter_ ? emitter_->saveState() : nullptr;
    saved_ = true;
}

void ParticleSystem::rewind(float start)
{
    // Same sizes as at the save: the copies allocate nothing. Without a
    // save only the clock moves.
    if (saved_) {
        particles_ = savedParticles_;
        if (emitter_ && savedEmitter_)
            emitter_->restoreState(*savedEmitter_);
    }
    clock_.setAt(start);
    changed_ = true;
}

void ParticleSystem::upload()
{
    // The buffers hold the particles init made; should the array have
    // grown since, only those are written. Nothing is written for no
    // particles (and GL maps no empty buffer).
    const size_t count = std::min(particles_.size(), capacity_);
    if (!buffers_[bufferIndex_] || count == 0)
        return;
    BufferMapping mapping(*buffers_[bufferIndex_]);
    // Without a pointer this frame's write is skipped; the buffer keeps
    // what it held.
    float* out = static_cast<float*>(mapping.data());
    if (!out)
        return;
    for (size_t i = 0; i < count; ++i) {
        const Particle& p = particles_[i];
        out[0] = p.position.x;
        out[1] = p.position.y;
        out[2] = p.position.z;
        out[3] = p.size;
        out[4] = p.life;
        out[5] = p.inverseMass;
        out += 6;
    }
}

void ParticleSystem::draw(Device&, float)
{
}

void ParticleSystem::drawPoints(Device& device, float)
{
    const Ref<VertexBuffer>& buffer = buffers_[bufferIndex_];
    if (!buffer)
        return;
    device.bindVertexBuffer(buffer);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(std::min(particles_.size(), capacity_)));
}

} // namespace orvo
