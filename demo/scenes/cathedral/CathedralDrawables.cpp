/*
 * Holds the cathedral's grass drawable, camera controller and focus envelope. The grass draws one
 * culled bin of the cathedral mesh with its own program. The camera turns six scene-file channels
 * plus Perlin sway into a node's position and rotation. makeFocusEnvelope builds the focus keys
 * from the cue beats.
 */
#include "scenes/cathedral/CathedralDrawables.h"

#include "noise/Perlin.h"
#include "renderer/Uniforms.h"
#include "scenes/cathedral/Cues.h"

#include <memory>

namespace orvo::cathedral {

using namespace corvane;

CathedralGrass::CathedralGrass(const Ref<Program>& program, const Ref<Mesh>& mesh, int32_t bin)
    : program_(program), mesh_(mesh), bin_(makeRef<SubModel>(mesh->bin(bin)))
{
    // The program sways the tips by less than 0.1 sideways.
    bin_->cullByChunks(mesh, bin, 0.1f);
}

void CathedralGrass::draw(Device& device, float beat)
{
    RasterState twoSided;
    twoSided.cullEnabled = false;
    device.applyRasterState(twoSided);
    device.useProgram(program_);
    // Set after useProgram, since uniforms reach only the program in use.
    setUniform1f(program_.get(), "Time", beat);
    device.bindVertexBuffer(mesh_->vertexBuffer());
    device.bindIndexBuffer(mesh_->indexBuffer());
    bin_->draw(device, beat);
    device.applyRasterState(RasterState());
}

CathedralCamera::CathedralCamera(const Ref<Envelope> channels[6])
{
    for (int i = 0; i < 6; ++i) {
        channels_[i] = channels[i];
        // Converted once here, so evaluate below takes beats; a missing channel reads as 0.
        if (channels_[i])
            channels_[i]->convertSecondsToBeats();
    }
}

void CathedralCamera::update(Node& node, float beat)
{
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = channels_[i] ? channels_[i]->evaluate(beat) : 0.0f;
    const Perlin& noise = Perlin::instance();
    // The same sway h is added to heading and bank, while pitch uses its own slower noise at 0.4
    // of the beat.
    const float h = 0.025f * noise.noise1(beat);
    NodeTransform& t = node.transform();
    t.position = Vector3(v[0], v[1], v[2]);
    t.rotation = Vector3(3.1415927f - v[3] + h, v[4] + 0.025f * noise.noise1(0.4f * beat), v[5] + h);
}

Ref<Envelope> makeFocusEnvelope()
{
    struct FocusKey {
        float value, beat;
        KeyShape shape;
    };
    static const FocusKey kKeys[] = {
        {19.25f, kSceneStart, KeyShape::Stepped},    {26.25f, kFocusGlideEnd, KeyShape::Linear},
        {18.75f, kSwarmsIn, KeyShape::Stepped},      {10.0f, kFocusNear, KeyShape::Stepped},
        {32.5f, kSwarmsBack, KeyShape::Stepped},     {30.0f, kFocusFarGlideEnd, KeyShape::Linear},
        {15.0f, kFocusMid, KeyShape::Stepped},       {10.0f, kFocusClose, KeyShape::Stepped},
        {2.0f, kSceneEnd, KeyShape::Linear},
    };
    Ref<Envelope> e = makeRef<Envelope>();
    e->setBehaviours(Behaviour::Constant, Behaviour::Constant);
    // Each key carries its own shape, so stepped keys and linear glides mix in one envelope.
    for (const FocusKey& k : kKeys)
        e->addKey(k.value, k.beat, k.shape);
    return e;
}

} // namespace orvo::cathedral
