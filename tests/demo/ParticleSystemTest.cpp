// The particle system node on llvmpipe: init, the clamped simulation step,
// the alternating streamed buffers and drawing points; the dual-point
// emitter's cycle.

#include "effects/ParticleSystem.h"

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

class ParticleSystemTest : public GLTest {};

// Places particle k at (k, 2k, 0) with size 0.5, life 0.25 and inverse
// mass 1/(k + 1); its update only logs.
class FixedEmitter : public Emitter {
public:
    explicit FixedEmitter(std::vector<std::string>* log = nullptr) : log_(log) {}
    void emit(Particle& p) override
    {
        float k = static_cast<float>(emitted++);
        p = Particle();
        p.position = Vector3(k, 2.0f * k, 0.0f);
        p.size = 0.5f;
        p.life = 0.25f;
        p.inverseMass = 1.0f / (k + 1.0f);
    }
    void update(std::vector<Particle>& particles, float dt) override
    {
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
    return readBuffer<float>(*system.buffer(system.bufferIndex()), system.particles().size() * 6);
}

} // namespace

TEST_F(ParticleSystemTest, InitNeedsAnEmitter)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    EXPECT_EQ(system->kind(), NodeKind::Drawable);
    EXPECT_FALSE(system->init(16));
    EXPECT_TRUE(system->particles().empty());
    EXPECT_FALSE(system->buffer(0) || system->buffer(1));

    system->setEmitter(std::make_unique<FixedEmitter>());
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
        EXPECT_EQ(b.attribute(1).offset, 12);
        EXPECT_EQ(b.usage(), BufferUsage::DynamicDraw);
        EXPECT_EQ(bufferSize(*system->buffer(i)), 16 * 24);
    }
    EXPECT_NE(system->buffer(0).get(), system->buffer(1).get());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleSystemTest, InitOfZeroParticlesDrawsNothing)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    system->setEmitter(std::make_unique<FixedEmitter>());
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

TEST_F(ParticleSystemTest, StepClampsTimeAndRunsOperatorsBeforeTheEmitter)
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

    struct Step {
        const char* name;
        float time, dt;
    };
    const Step steps[] = {
        {"the first update measures from 0", 2.0f, 0.033333335f},
        {"the same time again", 2.0f, 0.011111111f},
        {"a step inside the range", 2.02f, 2.02f - 2.0f},
        {"time running backwards", 2.0f, 2.02f - 2.0f},
        {"a short step", 2.005f, 0.011111111f},
        {"a long pause", 9.0f, 0.033333335f},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        log.clear();
        system->update(s.time);
        EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "emitter 4"}));
        EXPECT_EQ(op->lastDt, s.dt);
        EXPECT_EQ(e->lastDt, s.dt);
        EXPECT_EQ(system->lastTime(), s.time);
        index ^= 1;
        EXPECT_EQ(system->bufferIndex(), index) << "the buffers alternate";
    }
}

TEST_F(ParticleSystemTest, UploadsPositionSizeLifeAndInverseMass)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    auto sphere = std::make_unique<SphereEmitter>();
    sphere->respawn = false;
    sphere->massBase = sphere->lifeBase = sphere->durationBase = 1.0f;
    sphere->sizeBase = 1.0f;
    sphere->sizeRate = -10.0f;
    sphere->speedScale = 0.1f;
    system->setEmitter(std::move(sphere));
    ASSERT_TRUE(system->init(8));

    for (int frame = 1; frame <= 5; ++frame) {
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
    EXPECT_EQ(system->bufferIndex(), 0);
    EXPECT_EQ(uploaded(*system)[0], -9.0f) << "the buffer keeps what it held";
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    system->particles()[0].position = Vector3(7.0f, 7.0f, 7.0f);
    system->update(7.0f);
    EXPECT_EQ(uploaded(*system)[0], 7.0f) << "the next frame writes again";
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
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 20, 0}));
    EXPECT_EQ(e->nextPoint, 1);
    for (const Particle& p : system->particles())
        EXPECT_EQ(p.velocity, Vector3(0.01f, 0.0f, 0.0f));

    // One update with every particle alive: each drifts by 0.01 in x and
    // by 0.05 noise1(x) in z.
    const Perlin& noise = Perlin::instance();
    system->update(0.02f);
    for (size_t k = 0; k < 4; ++k) {
        const Particle& p = system->particles()[k];
        EXPECT_EQ(p.position.x, xs[k] + 0.01f);
        EXPECT_EQ(p.position.z, 0.05f * noise.noise1(xs[k]));
    }

    // Kill them all: they are re-emitted in array order from 1, 2, 0, 1.
    for (Particle& p : system->particles())
        p.life = 0.0f;
    system->update(0.04f);
    xs.clear();
    for (const Particle& p : system->particles())
        xs.push_back(p.position.x);
    EXPECT_EQ(xs, (std::vector<float>{10, 20, 0, 10}));
    EXPECT_EQ(e->nextPoint, 2);
}

TEST_F(ParticleSystemTest, AnArrayGrownAfterInitWritesOnlyWhatTheBuffersHold)
{
    Ref<ParticleSystem> system = makeRef<ParticleSystem>();
    system->setEmitter(std::make_unique<FixedEmitter>());
    ASSERT_TRUE(system->init(2));
    system->particles().resize(5000, system->particles()[1]);
    system->update(1.0f);
    std::vector<float> data = readBuffer<float>(*system->buffer(system->bufferIndex()), 12);
    EXPECT_EQ(data[6], 1.0f);
    EXPECT_EQ(data[7], 2.0f);
    EXPECT_EQ(bufferSize(*system->buffer(0)), 2 * 24);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
