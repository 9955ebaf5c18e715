#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "effects/Operator.h"
#include "effects/Particle.h"
#include "gpu/BufferObject.h"
#include "gpu/Device.h"
#include "scene/Drawable.h"

#include <memory>
#include <vector>

namespace orvo {

// A drawable that simulates a fixed number of point particles on the CPU
// and streams them to the GPU each update, alternating between two vertex
// buffers so that the buffer being written is never the one the previous
// frame drew. Each vertex is 24 bytes: "POSITION" (the particle's position)
// and "NORMAL" (its size, life and inverse mass).
//
// Construct, set the emitter, add operators, init(count), and put the node
// in the scene graph: the scene-graph update steps the simulation. draw()
// is empty; subclasses bind their program and textures and call
// drawPoints(), or the scene calls drawPoints() from its own pass.
class ParticleSystem : public corvane::Drawable {
public:
    // The time step of a simulation step is clamped to [kMinStep, kMaxStep].
    static constexpr float kMinStep = 0.011111111f; // 1/90
    static constexpr float kMaxStep = 0.033333335f; // 1/30
    static constexpr int32_t kVertexSize = 24;

    ParticleSystem() = default;

    // One simulation step to time: the operators in order, then the
    // emitter's update, then the upload into the other buffer.
    void update(float time) override;
    void draw(corvane::Device& device, float time) override;
    // Binds the buffer written last (after the program, whose attributes
    // it is matched to) and draws every particle as a point.
    virtual void drawPoints(corvane::Device& device, float time);

    // Emits count particles and creates both buffers. False, and nothing
    // changes, without an emitter or for a negative count.
    bool init(int count);

    // Takes ownership; the previous emitter is deleted.
    void setEmitter(std::unique_ptr<Emitter> emitter) { emitter_ = std::move(emitter); }
    Emitter* emitter() const { return emitter_.get(); }
    // Appends an operator, applied after those added before it.
    void addOperator(std::unique_ptr<Operator> op) { operators_.push_back(std::move(op)); }
    const std::vector<std::unique_ptr<Operator>>& operators() const { return operators_; }

    // The particles; their number is fixed by init (the buffers hold that
    // many).
    std::vector<Particle>& particles() { return particles_; }
    const std::vector<Particle>& particles() const { return particles_; }
    int bufferIndex() const { return bufferIndex_; }
    const corvane::Ref<corvane::VertexBuffer>& buffer(int i) const { return buffers_[i]; }
    float lastTime() const { return lastTime_; }

private:
    void upload();

    std::vector<Particle> particles_;
    std::vector<std::unique_ptr<Operator>> operators_;
    std::unique_ptr<Emitter> emitter_;
    size_t capacity_ = 0; // particles the buffers hold
    int bufferIndex_ = 0;
    corvane::Ref<corvane::VertexBuffer> buffers_[2];
    float lastTime_ = 0.0f;
};

} // namespace orvo
