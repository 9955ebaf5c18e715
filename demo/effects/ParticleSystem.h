#pragma once

#include "core/Ref.h"
#include "effects/Emitter.h"
#include "effects/Operator.h"
#include "effects/Particle.h"
#include "effects/StepClock.h"
#include "gpu/BufferObject.h"
#include "gpu/Device.h"
#include "scene/Drawable.h"

#include <functional>
#include <memory>
#include <vector>

namespace orvo {

// A drawable that simulates a fixed number of point particles on the CPU
// and streams them to the GPU each update, alternating between two vertex
// buffers so that the buffer being written is never the one the previous
// frame drew. Each vertex is 24 bytes: "POSITION" (the particle's position)
// and "NORMAL" (its size, life and inverse mass).
//
// The simulation runs on the fixed steps of a StepClock (1/30 beat each),
// whatever the frame rate: an update runs every step that ends between the
// last update's time and its own, each with dt = kStep, and uploads once.
// A frame at the same time as the last one (a paused picture) steps
// nothing. Before a step, the system's step inputs and prepareStep see
// the step's time: whatever feeds the emitter (its place, its settings)
// is set there, from that time, and not from the frame's.
//
// Construct, set the emitter, add operators, init(count), and put the node
// in the scene graph: the scene-graph update steps the simulation. draw()
// is empty; subclasses bind their program and textures and call
// drawPoints(), or the scene calls drawPoints() from its own pass. The
// scene saves the system's start once it is built (saveStart) and rewinds
// it to its first beat before playing from there.
class ParticleSystem : public corvane::Drawable, public Simulation {
public:
    // The time step of every simulation step.
    static constexpr float kStep = StepClock::kStep;
    static constexpr int32_t kVertexSize = 24;

    ParticleSystem() = default;

    // Runs every fixed step that ends after the last one run and at or
    // before time (see prepareStep), then, when the particles changed (or
    // were rewound), lets the emitter place them and uploads them into the
    // other buffer.
    void update(float time) override;
    void draw(corvane::Device& device, float time) override;
    // Binds the buffer written last (after the program, whose attributes
    // it is matched to) and draws every particle as a point.
    virtual void drawPoints(corvane::Device& device, float time);

    // Emits count particles and creates both buffers. False, and nothing
    // changes, without an emitter or for a negative count.
    bool init(int count);

    // One step at stepTime: the step inputs in the order they were added,
    // then prepareStep; when that agrees, the operators in order with
    // dt = kStep, then the emitter's update.
    void step(float stepTime);
    // Called before each step with its time, after the step inputs; false
    // skips the step (a system that rests outside its window). The base
    // runs every step.
    virtual bool prepareStep(float stepTime);
    // Something outside the system that feeds it (an emitter that follows
    // a light, a burst aimed at a greeting), called with each step's time.
    void addStepInput(std::function<void(float)> input) { stepInputs_.push_back(std::move(input)); }

    // Simulation: saves the particles and the emitter (settings and random
    // stream); rewind restores them (when saved) and puts the clock at
    // start.
    void saveStart() override;
    void rewind(float start) override;
    const StepClock& clock() const { return clock_; }

    // Takes ownership; the previous emitter is deleted (and a saved start
    // forgotten).
    void setEmitter(std::unique_ptr<Emitter> emitter)
    {
        emitter_ = std::move(emitter);
        savedEmitter_.reset();
        saved_ = false;
    }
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
    // The end time of the last step run.
    float lastTime() const { return clock_.time(); }

private:
    void upload();

    std::vector<Particle> particles_;
    std::vector<std::unique_ptr<Operator>> operators_;
    std::unique_ptr<Emitter> emitter_;
    size_t capacity_ = 0; // particles the buffers hold
    int bufferIndex_ = 0;
    corvane::Ref<corvane::VertexBuffer> buffers_[2];
    StepClock clock_;
    bool changed_ = false; // the particles differ from what was uploaded
    std::vector<std::function<void(float)>> stepInputs_;
    std::vector<Particle> savedParticles_;
    std::unique_ptr<Emitter> savedEmitter_;
    bool saved_ = false;
};

} // namespace orvo
