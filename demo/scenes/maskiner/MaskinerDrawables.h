#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "gpu/Device.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Drawable.h"
#include "scene/Envelope.h"

// The Maskiner scene's own drawables, and the bin draw its hooks share.
namespace orvo::maskiner {

// Draws one bin of the mesh whose buffers are bound, as a SubModel does.
void drawBin(corvane::Device& device, const corvane::MeshBin& bin);
// Binds the mesh's vertex and index buffers (after the program).
void bindMesh(corvane::Device& device, const corvane::Mesh& mesh);

// A generated pipe with a swelling that runs along it: at every update the
// bulge moves to the path's point at the flow's value, and the pipe program
// gets it as "Bulge" (position, size).
class MaskinerPipeModel : public corvane::Drawable {
public:
    MaskinerPipeModel(const corvane::Ref<corvane::Mesh>& mesh, const corvane::Ref<corvane::Program>& program,
                      EnvelopePath path, const corvane::Ref<corvane::Envelope>& flow, float size);

    void update(float time) override;
    void draw(corvane::Device& device, float time) override;

    const float* bulge() const { return bulge_; }
    const corvane::Ref<corvane::Envelope>& flow() const { return flow_; }
    const EnvelopePath& path() const { return path_; }
    const corvane::Ref<corvane::Mesh>& mesh() const { return mesh_; }

private:
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::Program> program_;
    EnvelopePath path_;
    corvane::Ref<corvane::Envelope> flow_;
    float bulge_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The hand of bin 10, two-sided, dissolving in by "Alpha" = the square of
// its brightness envelope with a little noise flicker.
class MaskinerHandModel : public corvane::Drawable {
public:
    static constexpr int32_t kBin = 10;

    MaskinerHandModel(const corvane::Ref<corvane::Mesh>& mesh, const corvane::Ref<corvane::Program>& program,
                      const corvane::Ref<corvane::Envelope>& handAlpha);

    void update(float time) override;
    void draw(corvane::Device& device, float time) override;

    float alpha() const { return alpha_; }

private:
    corvane::Ref<corvane::Mesh> mesh_;
    corvane::Ref<corvane::Program> program_;
    corvane::Ref<corvane::Envelope> handAlpha_;
    float alpha_ = 0.0f;
};

} // namespace orvo::maskiner
