#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/Program.h"
#include "gpu/Texture.h"

#include <GL/glew.h>

#include <cstdint>
#include <string_view>

namespace orvo {

// An image filter that ping-pongs between a scratch texture and a target
// texture, each pass one clip-space quad drawn with one program.
class MultiPassEngine : public corvane::Object {
public:
    ~MultiPassEngine() override;

    // Keeps the three and builds one framebuffer over each texture.
    virtual bool init(const corvane::Ref<corvane::Program>& program, const corvane::Ref<corvane::Texture2D>& scratch,
                      const corvane::Ref<corvane::Texture2D>& target);
    virtual void release();
    // Filters source into the target texture in the given number of passes.
    virtual void run(corvane::Device& device, const corvane::Ref<corvane::Texture2D>& source, int32_t passes) = 0;

    const corvane::Ref<corvane::Texture2D>& scratch() const { return scratch_; }
    const corvane::Ref<corvane::Texture2D>& target() const { return target_; }
    const corvane::Ref<corvane::Framebuffer>& scratchFramebuffer() const { return scratchFramebuffer_; }
    const corvane::Ref<corvane::Framebuffer>& targetFramebuffer() const { return targetFramebuffer_; }
    const corvane::Ref<corvane::Program>& program() const { return program_; }

    // While on (the default), a pass whose every tap falls on a texel
    // centre of an input as large as its destination reads that input
    // unfiltered, through a nearest-filtering sampler object: linear
    // filtering returns the texel itself there, so the picture is the same
    // for less work. The pipeline switches it off for reference rendering.
    // Without sampler objects (GL 3.3) the inputs are always filtered.
    bool unfilteredWholeTexelTaps = true;

protected:
    // Binds the texture to the unit of the named sampler of the program in
    // use on the device, past the device's sampler sets; unfiltered when
    // wholeTexelTaps says the program's taps fall on texel centres (see
    // unfilteredWholeTexelTaps). Nothing happens when no program is in use
    // or it has no such sampler.
    void bindInput(corvane::Device& device, std::string_view sampler, const corvane::Texture2D& texture,
                   bool wholeTexelTaps);
    // Puts the unit bindInput last made unfiltered back to its texture's
    // own filtering; call at the end of run.
    void restoreInputFiltering();

    corvane::Ref<corvane::Texture2D> scratch_;
    corvane::Ref<corvane::Texture2D> target_;
    corvane::Ref<corvane::Framebuffer> scratchFramebuffer_;
    corvane::Ref<corvane::Framebuffer> targetFramebuffer_;
    corvane::Ref<corvane::Program> program_;

private:
    GLuint texelSampler_ = 0; // nearest filtering, clamp to edge; 0 without sampler objects
    int32_t unfilteredUnit_ = -1;
};

// A separable blur: every pass blurs horizontally into the scratch texture
// and vertically into the target; further passes blur the target again.
// The program reads the sampler "tex" and steps by "TexelSize".
class BlurEngine : public MultiPassEngine {
public:
    void run(corvane::Device& device, const corvane::Ref<corvane::Texture2D>& source, int32_t passes) override;
};

// Smears bright spots into streaks along two directions, in steps of
// growing length. Every step replaces its destination with the streak along
// direction1 and adds the streak along direction2; the steps alternate
// between scratch and target and always end in the target. The program
// reads the sampler "light_accumulation" and the uniforms "TexelSize",
// "Direction", "Weights" and "B" (the step's scale: 1, 3, 5, ...); for
// steps drawn in one pass also "Direction2", "Weights2" and
// "BothDirections" (1 adds the second direction's taps, 0 leaves them out).
class LightStreaksEngine : public MultiPassEngine {
public:
    LightStreaksEngine() = default;
    LightStreaksEngine(float dx1, float dy1, float dx2, float dy2, const float weights[4]);

    void run(corvane::Device& device, const corvane::Ref<corvane::Texture2D>& source, int32_t passes) override;

    // On: each step draws both directions in one pass, without blending,
    // instead of one pass per direction, the second added by blending. The
    // sums agree but for the rounding of the 8-bit destination (one level
    // at most per step). Off by default; the pipeline switches it on but
    // for reference rendering.
    bool bothDirectionsInOnePass = false;

    float direction1[2] = {1.0f, 1.0f};
    float direction2[2] = {-1.0f, 1.0f};
    float weights1[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
    float weights2[4] = {0.25f, 0.1875f, 0.125f, 0.06f};
};

} // namespace orvo
