#include "scenes/electricchair/ElectricChairHead.h"

#include "effects/Worm.h"
#include "renderer/Uniforms.h"
#include "scenes/electricchair/Cues.h"

#include <GL/glew.h>

namespace orvo::electricchair {

using namespace corvane;

namespace {

// Writes component `c` of the points from the envelope's keys; key i also
// gives point i's beat when `withTime`. Points past the envelope's keys
// repeat its last key, so a short channel leaves no point undefined.
void fillFromKeys(float* spline, const Envelope& e, int c, bool withTime)
{
    const EnvelopeKey* key = e.firstKey();
    float value = 0.0f, time = 0.0f;
    for (int i = 0; i < ElectricChairHead::kSplinePoints; ++i) {
        if (key) {
            value = key->value;
            time = key->time;
            key = key->next;
        }
        spline[i * 4 + c] = value;
        if (withTime)
            spline[i * 4 + 3] = time;
    }
}

} // namespace

Ref<Envelope> makeHeadSpreadEnvelope()
{
    Ref<Envelope> e = makeRef<Envelope>();
    const float rest = 0.1f;
    e->addKey(rest, kSceneStart, KeyShape::Linear);
    e->addKey(-1.0f, kJolt1, KeyShape::Stepped);
    e->addKey(rest, kJolt2, KeyShape::Linear);
    e->addKey(-1.0f, kJolt2, KeyShape::Stepped);
    e->addKey(rest, 276.0f, KeyShape::Linear);
    e->addKey(-1.0f, kJolt3, KeyShape::Stepped);
    e->addKey(rest, 282.0f, KeyShape::Linear);
    e->addKey(-1.0f, kJolt4, KeyShape::Stepped);
    e->addKey(rest, kJolt5, KeyShape::Linear);
    e->addKey(-1.0f, kJolt5, KeyShape::Stepped);
    e->addKey(rest, 292.0f, KeyShape::Linear);
    e->addKey(-1.0f, kJolt6, KeyShape::Stepped);
    e->addKey(rest, 298.0f, KeyShape::Linear);
    e->addKey(3.0f, kBigJolt, KeyShape::Stepped);
    e->addKey(rest, 308.0f, KeyShape::Linear);
    return e;
}

ElectricChairHead::ElectricChairHead(const Ref<Program>& program, const Ref<SamplerSet>& samplers,
                                     const Ref<Mesh>& mesh, const Envelope& x, const Envelope& y,
                                     const Envelope& z)
    : program_(program), samplers_(samplers), mesh_(mesh), spreadEnvelope_(makeHeadSpreadEnvelope())
{
    transform().mode = TransformMode::Translate;
    fillFromKeys(spline_, x, 0, true);
    fillFromKeys(spline_, y, 1, false);
    fillFromKeys(spline_, z, 2, false);
    // Uniform values belong to the program object: set them once, with
    // the program in use, and leave none in use.
    if (program_ && program_->handle()) {
        glUseProgram(program_->handle());
        setUniform4fv(program_.get(), "Spline", kSplinePoints, spline_);
        glUseProgram(0);
    }
}

void ElectricChairHead::draw(Device& device, float beat)
{
    RasterState twoSided = raster_;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
    device.useProgram(program_);
    device.bindSamplerSet(samplers_);
    const Program* program = program_.get();
    setUniform1f(program, "Time", beat);
    setUniform1f(program, "Spread", spreadEnvelope_->evaluate(beat));
    setUniform1f(program, "Wiggle", 0.5f);
    setUniform1f(program, "Follow", 1.0f);
    drawIndexedMesh(device, *mesh_);
    device.applyRasterState(raster_);
}

} // namespace orvo::electricchair
