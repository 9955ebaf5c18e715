// The particle system node on llvmpipe: init, the fixed simulation steps,
// rewinding to a saved start, the alternating streamed buffers and drawing
// points; the dual-point emitter's cycle.

#include "effects/ParticleSystem.h"

#include "effects/Operator.h"

#include "noise/Perlin.h"
#include "support/GLTestContext.h"
#include "support/OffscreenTarget.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

// The GL context comes from GLTest; these tests add no state of their own.
class ParticleSystemTest : public GLTest {};

// Places particle k at (k, 2k, 0) with size 0.5, life 0.25 and inverse
// mass 1/(k + 1); its update only logs.
class FixedEmitter : public RewindableEmitter<FixedEmitter, Emitter> {
public:
    // With no log, update records nothing but the step length.
    explicit FixedEmitter(std::vector<std::string>* log = nullptr) : log_(log) {}
    void emit(Particle& p) override
    {
        // The counter, not the particle's slot, gives k, so positions match slots only if the
        // system emits in array order.
        float k = static_cast<float>(emitted++);
        p = Particle();
        p.position = Vector3(k, 2.0f * k, 0.0f);
        p.size = 0.5f;
        p.life = 0.25f;
        // k = 0 gives 1, k = 2 gives 1/3; the drawing test reads this back as 255 / (k + 1).
        p.inverseMass = 1.0f / (k + 1.0f);
    }
    void update(std::vector<Particle>& particles, float dt) override
    {
        // Logging the array size after the operators' names shows both that the emitter runs last
        // in a step and that it saw every particle.
        if (log_)
            log_->push_back("emitter " + std::to_string(particles.size()));
        lastDt = dt;
    }
    int emitted = 0;
    float lastDt = -1.0f;

private:
    std::vector<std::string>* log_;
};

class LoggingOperator : public Operator {
public:
    // The log is dereferenced unconditionally, so it must not be null.
    LoggingOperator(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void apply(std::vector<Particle>&, float dt) override
    {
        log_->push_back(name_);
        lastDt = dt;
    }
    float lastDt = -1.0f;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

std::vector<float> uploaded(ParticleSystem& system)
{
    // Six floats per particle, matching the 24-byte stride: position, then size, life and inverse
    // mass in the normal slot.
    return readBuffer<float>(*system.buffer(system.bufferIndex()), system.particles().size() * 6);
}

} // namespace

TEST_F(ParticleSystemTest, InitNeedsAnEmitter)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    EXPECT_EQ(system->kind(), NodeKind::Drawable);
    // Without an emitter init fails and leaves neither particles nor buffers.
    EXPECT_FALSE(system->init(16));
    EXPECT_TRUE(system->particles().empty());
    EXPECT_FALSE(system->buffer(0) || system->buffer(1));

    system->setEmitter(std::make_unique<FixedEmitter>());
    // A negative count fails too, still without buffers.
    EXPECT_FALSE(system->init(-1));
    EXPECT_FALSE(system->buffer(0));
    ASSERT_TRUE(system->init(16));
    EXPECT_EQ(system->particles().size(), 16u);
    EXPECT_EQ(system->particles()[5].position, Vector3(5.0f, 10.0f, 0.0f)) << "emitted in array order";
    EXPECT_EQ(system->bufferIndex(), 0);
    for (int i = 0; i < 2; ++i) {
        const VertexBuffer& b = *system->buffer(i);
        EXPECT_EQ(b.stride(), 24);
        ASSERT_EQ(b.attributeCount(), 2);
        EXPECT_EQ(b.attribute(0).semantic, VertexSemantic::Position);
        EXPECT_EQ(b.attribute(1).semantic, VertexSemantic::Normal);
        // The normal attribute starts after the three position floats, at byte 12.
        EXPECT_EQ(b.attribute(1).offset, 12);
        EXPECT_EQ(b.usage(), BufferUsage::DynamicDraw);
        // 16 particles of 24 bytes each, 384 bytes.
        EXPECT_EQ(bufferSize(*system->buffer(i)), 16 * 24);
    }
    EXPECT_NE(system->buffer(0).get(), system->buffer(1).get());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleSystemTest, InitOfZeroParticlesDrawsNothing)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    system->setEmitter(std::make_unique<FixedEmitter>());
    // Zero particles is a valid init; the buffers exist but are empty, and updating and drawing
    // them must raise no GL error.
    ASSERT_TRUE(system->init(0));
    EXPECT_EQ(bufferSize(*system->buffer(0)), 0);
    EXPECT_EQ(bufferSize(*system->buffer(1)), 0);
    system->update(1.0f);
    Ref<Device> device = makeRef<Device>();
    device->resetState();
    device->useProgram(linkProgram(kPositionVertexShader, kWhiteFragmentShader));
    system->drawPoints(*device, 1.0f);
    device->resetState();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleSystemTest, RunsEveryFixedStepPassedAndOperatorsBeforeTheEmitter)
{
    std::vector<std::string> log;
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    auto emitter = std::make_unique<FixedEmitter>(&log);
    FixedEmitter* e = emitter.get();
    system->setEmitter(std::move(emitter));
    auto first = std::make_unique<LoggingOperator>("first", &log);
    LoggingOperator* op = first.get();
    system->addOperator(std::move(first));
    system->addOperator(std::make_unique<LoggingOperator>("second", &log));
    ASSERT_TRUE(system->init(4));

    struct Update {
        const char* name;
        float time;
        // One step is 1/30 beat, so beat 2 is step 60; the next step ends at 61/30, about 2.033,
        // which 2.02 has not reached and 2.05 has passed. Beat 9 is step 270, so 270 - 61 steps
        // run.
        int steps;      // steps of 1/30 beat run by the update
        float lastStep; // the end of the last step run so far
    };
    const Update updates[] = {
        {"from 0 to beat 2", 2.0f, 60, 2.0f},
        {"the same time again (a pause)", 2.0f, 0, 2.0f},
        {"not yet at the next step's end", 2.02f, 0, 2.0f},
        {"past it", 2.05f, 1, StepClock::timeOf(61)},
        {"time running backwards", 2.0f, 0, StepClock::timeOf(61)},
        {"a long pause", 9.0f, 270 - 61, 9.0f},
    };
    int index = 0;
    bool uploadedOnce = false;
    for (const Update& u : updates) {
        SCOPED_TRACE(u.name);
        log.clear();
        system->update(u.time);
        std::vector<std::string> expected;
        for (int i = 0; i < u.steps; ++i)
            expected.insert(expected.end(), {"first", "second", "emitter 4"});
        EXPECT_EQ(log, expected);
        if (u.steps > 0) {
            EXPECT_EQ(op->lastDt, ParticleSystem::kStep);
            EXPECT_EQ(e->lastDt, ParticleSystem::kStep);
        }
        EXPECT_EQ(system->lastTime(), u.lastStep);
        // The buffers alternate when something new is uploaded: after the
        // first update (init's particles) and after steps.
        if (u.steps > 0 || !uploadedOnce)
            index ^= 1;
        uploadedOnce = true;
        EXPECT_EQ(system->bufferIndex(), index);
    }
}

TEST_F(ParticleSystemTest, TheStateAtATimeDoesNotDependOnTheFramesThatLedThere)
{
    // Sparks with a force and a floor, reborn from a sphere with the
    // emitter's stream: reached in one update, at 144, 60 or 9 frames a
    // second of music, or after a rewind from later on.
    auto makeSystem = [] {
        Ref<ParticleSystem> system = makeRef<ParticleSystem>();
        auto sphere = std::make_unique<SphereEmitter>();
        sphere->respawn = true;
        sphere->massBase = sphere->lifeBase = 1.0f;
        sphere->durationBase = 0.5f;
        sphere->durationSpread = 0.5f;
        sphere->sizeBase = 0.1f;
        sphere->radius = 0.25f;
        sphere->speedScale = 0.01f;
        system->setEmitter(std::move(sphere));
        system->addOperator(std::make_unique<ReflectionPlane>(Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f));
        system->addOperator(std::make_unique<Force>(Vector3(0.0f, -1.0f, 0.0f), 0.5f));
        system->addOperator(std::make_unique<ForceToVelocity>());
        system->init(64);
        // Saving the start and rewinding to beat 10 gives each system the same state and random
        // stream at beat 10.
        system->saveStart();
        system->rewind(10.0f);
        return system;
    };
    const float target = 13.7f;
    Ref<ParticleSystem> once = makeSystem();
    once->update(target);
    // One update is enough to run every step up to the one just before 13.7.
    ASSERT_GT(once->lastTime(), 13.6f);

    const double beatsPerSecond = 140.0 / 60.0;
    for (double fps : {144.0, 60.0, 9.0}) {
        SCOPED_TRACE(fps);
        Ref<ParticleSystem> played = makeSystem();
        // The music runs 140/60 beats a second, so a frame is about 0.0162 beats at 144 fps,
        // 0.0389 at 60 and 0.259 at 9.
        for (double beat = 10.0; beat < target; beat += beatsPerSecond / fps)
            played->update(static_cast<float>(beat));
        played->update(target);
        ASSERT_EQ(played->particles().size(), once->particles().size());
        for (size_t k = 0; k < once->particles().size(); ++k) {
            // Exact equality: each path runs the same fixed steps, so the floats match bit for
            // bit.
            EXPECT_EQ(played->particles()[k].position, once->particles()[k].position) << k;
            EXPECT_EQ(played->particles()[k].life, once->particles()[k].life) << k;
        }
    }

    // Played on to beat 20, then rewound and brought to the target again.
    Ref<ParticleSystem> rewound = makeSystem();
    rewound->update(20.0f);
    rewound->rewind(10.0f);
    rewound->update(target);
    for (size_t k = 0; k < once->particles().size(); ++k)
        EXPECT_EQ(rewound->particles()[k].position, once->particles()[k].position) << k;
    // The emitter's random stream ends in the same state, so later respawns also draw the same
    // values.
    EXPECT_EQ(rewound->emitter()->stream.state(), once->emitter()->stream.state());
    // The rewind's result must reach the GPU buffer, not just the array.
    EXPECT_EQ(uploaded(*rewound)[0], once->particles()[0].position.x) << "the rewound state is uploaded";
}

TEST_F(ParticleSystemTest, StepInputsAndPrepareStepSeeEachStepsTime)
{
    // A system that rests outside [1, 2) and records the steps it saw.
    class Windowed : public ParticleSystem {
    public:
        bool prepareStep(float t) override
        {
            prepared.push_back(t);
            // Returning false outside [1, 2) is how this system rests on those steps.
            return t >= 1.0f && t < 2.0f;
        }
        std::vector<float> prepared;
    };
    Ref<Windowed> system = makeRef<Windowed>();
    auto emitter = std::make_unique<FixedEmitter>();
    FixedEmitter* e = emitter.get();
    system->setEmitter(std::move(emitter));
    std::vector<float> inputs;
    system->addStepInput([&](float t) { inputs.push_back(t); });
    ASSERT_TRUE(system->init(1));
    system->update(2.5f);
    // 2.5 beats at 30 steps a beat is 75 steps.
    ASSERT_EQ(inputs.size(), 75u);
    // Both hooks receive the same step end time, so the two lists are equal.
    EXPECT_EQ(inputs, system->prepared) << "inputs first, then prepareStep, for every step";
    // The first step ends at 1/30, the last exactly at 2.5.
    EXPECT_EQ(inputs.front(), StepClock::timeOf(1));
    EXPECT_EQ(inputs.back(), 2.5f);
    int ran = 0;
    for (float t : inputs)
        ran += t >= 1.0f && t < 2.0f;
    // Step ends 30/30 to 59/30 fall in [1, 2): 30 steps.
    EXPECT_EQ(ran, 30);
    EXPECT_EQ(e->lastDt, ParticleSystem::kStep) << "the steps inside the window ran";
}

TEST_F(ParticleSystemTest, UploadsPositionSizeLifeAndInverseMass)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    auto sphere = std::make_unique<SphereEmitter>();
    sphere->respawn = false;
    sphere->massBase = sphere->lifeBase = sphere->durationBase = 1.0f;
    sphere->sizeBase = 1.0f;
    // A negative size rate drives size below zero within the five frames.
    sphere->sizeRate = -10.0f;
    sphere->speedScale = 0.1f;
    system->setEmitter(std::move(sphere));
    ASSERT_TRUE(system->init(8));

    for (int frame = 1; frame <= 5; ++frame) {
        // Frames of 0.05 beats, each running one or two steps, with the upload compared to the
        // array every time.
        system->update(frame * 0.05f);
        std::vector<float> data = uploaded(*system);
        for (size_t k = 0; k < 8; ++k) {
            const Particle& p = system->particles()[k];
            const float* v = &data[k * 6];
            EXPECT_EQ(v[0], p.position.x);
            EXPECT_EQ(v[1], p.position.y);
            EXPECT_EQ(v[2], p.position.z);
            EXPECT_EQ(v[3], p.size);
            EXPECT_EQ(v[4], p.life);
            EXPECT_EQ(v[5], p.inverseMass);
        }
    }
    // Without respawn the dead stay in the array, moving, and are uploaded.
    const std::vector<float> last = uploaded(*system);
    EXPECT_LT(last[3], 0.0f) << "size below zero";
    // Without respawn the array keeps all 8 entries.
    EXPECT_EQ(system->particles().size(), 8u);
}

TEST_F(ParticleSystemTest, NoPointerFromGLSkipsTheWrite)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    system->setEmitter(std::make_unique<FixedEmitter>());
    ASSERT_TRUE(system->init(3));
    system->update(1.0f); // buffer 1
    system->update(2.0f); // buffer 0
    std::vector<float> before = uploaded(*system);
    system->particles()[0].position = Vector3(-9.0f, -9.0f, -9.0f);
    system->update(3.0f); // buffer 1
    system->update(4.0f); // buffer 0: both now hold -9
    system->particles()[0].position = Vector3(5.0f, 5.0f, 5.0f);
    {
        FailingMapBuffer failing;
        system->update(5.0f); // buffer 1, not written
        system->update(6.0f); // buffer 0, not written
    }
    // The index still alternates although both mapped writes were skipped.
    EXPECT_EQ(system->bufferIndex(), 0);
    // Buffer 0 still holds the -9 written by the update at beat 4, not the 5 set since.
    EXPECT_EQ(uploaded(*system)[0], -9.0f) << "the buffer keeps what it held";
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    // A failed map leaves no array buffer bound.
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    system->particles()[0].position = Vector3(7.0f, 7.0f, 7.0f);
    system->update(7.0f);
    EXPECT_EQ(uploaded(*system)[0], 7.0f) << "the next frame writes again";
    // Particle 0 started at x 0, so the 7 is the new write.
    EXPECT_NE(before[0], 7.0f);
}

TEST_F(ParticleSystemTest, DrawPointsShowsTheBufferWrittenLast)
{
    const char* vs = R"(#version 150 compatibility
in vec3 POSITION;
in vec3 NORMAL;
out vec3 attributes;
void main()
{
    attributes = NORMAL;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(POSITION, 1.0);
}
)";
    const char* fs = R"(#version 150 compatibility
in vec3 attributes;
void main() { gl_FragColor = vec4(attributes, 1.0); }
)";
    Ref<Program> program = linkProgram(vs, fs);
    ASSERT_TRUE(program);
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    system->setEmitter(std::make_unique<FixedEmitter>());
    ASSERT_TRUE(system->init(3)); // at (0, 0), (1, 2), (2, 4)
    system->update(1.0f);

    OffscreenTarget target(16);
    ASSERT_TRUE(target.ok());
    Ref<Device> device = makeRef<Device>();
    device->resetState();
    target.begin(*device);
    // World (x, y) in [0, 16) maps to pixel (x, y).
    device->setProjectionMatrix(Matrix4::orthographic(-0.5f, 15.5f, -0.5f, 15.5f, -1.0f, 1.0f));
    device->setModelViewMatrix(Matrix4());
    device->useProgram(program);
    // Only the three particles are drawn, each as a single pixel; the rest of the target stays at
    // alpha 0.
    system->drawPoints(*device, 1.0f);
    device->resetState();
    target.end(*device);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            lit += target.pixel(x, y)[3] > 0;
    EXPECT_EQ(lit, 3);
    for (int k = 0; k < 3; ++k) {
        const uint8_t* p = target.pixel(k, 2 * k);
        EXPECT_EQ(p[3], 255) << k;
        // Size 0.5 and life 0.25 give bytes near 128 and 64; inverse mass gives 255, 128 and 85
        // for k = 0, 1 and 2.
        EXPECT_NEAR(p[0], 128, 1) << "size 0.5";
        EXPECT_NEAR(p[1], 64, 1) << "life 0.25";
        EXPECT_NEAR(p[2], 255.0 / (k + 1), 1) << "inverse mass";
    }
}

TEST_F(ParticleSystemTest, DualPointEmitterCyclesItsPointsAcrossInitAndRespawns)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    auto dual = std::make_unique<DualPointEmitter>();
    dual->respawn = true;
    dual->massBase = dual->lifeBase = dual->durationBase = 1.0f;
    dual->sizeBase = 0.05f;
    dual->points[0] = Vector3(0, 0, 0);
    dual->points[1] = Vector3(10, 0, 0);
    dual->points[2] = Vector3(20, 0, 0);
    DualPointEmitter* e = dual.get();
    system->setEmitter(std::move(dual));
    ASSERT_TRUE(system->init(4));
    std::vector<float> xs;
    for (const Particle& p : system->particles())
        xs.push_back(p.position.x);
    // Four particles over three points: 0, 10, 20, then back to 0, leaving the next point at 1.
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 20, 0}));
    EXPECT_EQ(e->nextPoint, 1);
    for (const Particle& p : system->particles())
        EXPECT_EQ(p.velocity, Vector3(0.01f, 0.0f, 0.0f));

    // One step with every particle alive: each drifts by 0.01 in x and by
    // 0.05 noise1(x) in z.
    const Perlin& noise = Perlin::instance();
    // Exactly one step, with every particle alive.
    system->update(ParticleSystem::kStep);
    for (size_t k = 0; k < 4; ++k) {
        const Particle& p = system->particles()[k];
        EXPECT_EQ(p.position.x, xs[k] + 0.01f);
        // The drift in z uses each particle's x before the step.
        EXPECT_EQ(p.position.z, 0.05f * noise.noise1(xs[k]));
    }

    // Kill them all: they are re-emitted in array order from 1, 2, 0, 1.
    for (Particle& p : system->particles())
        p.life = 0.0f;
    // One more step, in which every particle is dead and re-emitted.
    system->update(2.0f * ParticleSystem::kStep);
    xs.clear();
    for (const Particle& p : system->particles())
        xs.push_back(p.position.x);
    // Re-emission continues the cycle from point 1: 10, 20, 0, 10, ending with the next point at
    // 2.
    EXPECT_EQ(xs, (std::vector<float>{10, 20, 0, 10}));
    EXPECT_EQ(e->nextPoint, 2);
}

TEST_F(ParticleSystemTest, AnArrayGrownAfterInitWritesOnlyWhatTheBuffersHold)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    system->setEmitter(std::make_unique<FixedEmitter>());
    ASSERT_TRUE(system->init(2));
    // The array grows to 5000 copies of particle 1 while the buffers still hold 2 particles.
    system->particles().resize(5000, system->particles()[1]);
    system->update(1.0f);
    // Twelve floats are the two particles the buffer holds; floats 6 and 7 are particle 1's
    // position (1, 2).
    std::vector<float> data = readBuffer<float>(*system->buffer(system->bufferIndex()), 12);
    EXPECT_EQ(data[6], 1.0f);
    EXPECT_EQ(data[7], 2.0f);
    // The buffers keep their init size of 2 × 24 bytes; the extra particles are not written.
    EXPECT_EQ(bufferSize(*system->buffer(0)), 2 * 24);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
