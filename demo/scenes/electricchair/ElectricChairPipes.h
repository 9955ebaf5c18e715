#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"

namespace orvo::electricchair {

// Where along its path pipe j's bulge and light are at a beat: the path's
// start t0 until 256 + j, its end t1 at 264 + j, then again from the start
// every 8 beats.
corvane::Ref<corvane::Envelope> makePipeTravelEnvelope(float t0, float t1, int32_t j);

// A pipe laid once along its path and drawn whole; a bulge ("Bulge" =
// path position at travel(beat), size 0.5) runs through it.
class ElectricChairPipeModel : public corvane::Drawable {
public:
    ElectricChairPipeModel(const corvane::Ref<corvane::Mesh>& mesh, const corvane::Ref<corvane::Program>& program,
                           EnvelopePath path, const corvane::Ref<corvane::Envelope>& travel)
        : mesh_(mesh), program_(program), path_(std::move(path)), travel_(travel)
    {
    }
    void update(float beat) override;
    void draw(corvane::Device& device, float beat) override;

    const float* bulge() const { return bulge_; }
    static constexpr float kBulgeSize = 0.5f;

private:
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::Program> program_;
    EnvelopePath path_;
    corvane::Ref<corvane::Envelope> travel_;
    float bulge_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Carries a pipe's orange light with its bulge, `offset` beside it; dark
// until the first run starts.
class ElectricChairPipeLightController : public corvane::Controller {
public:
    ElectricChairPipeLightController(EnvelopePath path, const corvane::Ref<corvane::Envelope>& travel,
                                     const corvane::Vector3& offset)
        : path_(std::move(path)), travel_(travel), offset_(offset)
    {
    }
    void update(corvane::Node& node, float beat) override;

    static constexpr float kIntensity = 5.0f;

private:
    EnvelopePath path_;
    corvane::Ref<corvane::Envelope> travel_;
    corvane::Vector3 offset_;
};

} // namespace orvo::electricchair
