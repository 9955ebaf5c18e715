/*
 * Runs image filters as chains of full-screen passes that bounce between a scratch and a target
 * texture, each wrapped in its own framebuffer by init. bindInput attaches an input to the current
 * program's sampler. When every tap lands on a texel centre of an input the size of the
 * destination, it also swaps in a nearest-filtering sampler object, and it remembers that one unit
 * so restoreInputFiltering can undo it, which each run does before returning. BlurEngine repeats
 * horizontal-then-vertical passes, and LightStreaksEngine draws streak steps of growing scale that
 * end in the target.
 */
#include "renderer/MultiPassEngine.h"

#include "gpu/RenderStates.h"
#include "renderer/ScreenQuad.h"
#include "renderer/Uniforms.h"

#include <cmath>

namespace orvo {

using namespace corvane;

namespace {

// Gives the texture a framebuffer of the texture's own size, with the texture as colour attachment
// 0, so that engine passes can draw into it.
Ref<Framebuffer> framebufferOver(const Ref<Texture2D>& texture)
{
    Ref<Framebuffer> framebuffer = makeRef<Framebuffer>();
    framebuffer->setSize(texture->width(), texture->height());
    framebuffer->attach(0, texture);
    framebuffer->create(); // an incomplete framebuffer shows as a blank effect
    return framebuffer;
}

// Whether a step of scale b along both directions lands on whole texels.
bool wholeTexelSteps(const float d1[2], const float d2[2], float b)
{
    // Checks the four products of a direction component and b; any non-finite or fractional one
    // fails. With d1 = (1, 1) and b = 3 all are whole, while d1 = (0.5, 1) with b = 1 fails on
    // 0.5.
    for (float v : {d1[0] * b, d1[1] * b, d2[0] * b, d2[1] * b})
        if (!std::isfinite(v) || std::floor(v) != v)
            return false;
    return true;
}

} // namespace

// The sampler exists only if init made one, and release zeroes the name, so an engine already
// released deletes nothing here.
MultiPassEngine::~MultiPassEngine()
{
    if (texelSampler_)
        glDeleteSamplers(1, &texelSampler_);
}

// Returns true unconditionally. Calling it again replaces the kept objects and framebuffers but
// keeps an existing sampler. The sampler is made only when GL 3.3 or the sampler-object extension
// is reported and the entry point is loaded; otherwise texelSampler_ stays 0 and bindInput leaves
// filtering on.
bool MultiPassEngine::init(const Ref<Program>& program, const Ref<Texture2D>& scratch, const Ref<Texture2D>& target)
{
    program_ = program;
    scratch_ = scratch;
    target_ = target;
    scratchFramebuffer_ = framebufferOver(scratch_);
    targetFramebuffer_ = framebufferOver(target_);
    if (!texelSampler_ && (GLEW_VERSION_3_3 || GLEW_ARB_sampler_objects) && glGenSamplers) {
        glGenSamplers(1, &texelSampler_);
        glSamplerParameteri(texelSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(texelSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(texelSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(texelSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

void MultiPassEngine::release()
{
    if (texelSampler_) {
        // Zeroing after the delete keeps the destructor from deleting the same name a second time.
        glDeleteSamplers(1, &texelSampler_);
        texelSampler_ = 0;
    }
    scratch_.reset();
    target_.reset();
    scratchFramebuffer_.reset();
    targetFramebuffer_.reset();
    program_.reset();
}

void MultiPassEngine::bindInput(Device& device, std::string_view sampler, const Texture2D& texture,
                                bool wholeTexelTaps)
{
    // The unit comes from the program currently in use, so a caller must call useProgram first, as
    // both run methods do.
    const Program* program = device.program().get();
    const SamplerInfo* info = program ? program->sampler(sampler) : nullptr;
    if (!info)
        return;
    device.bindTexture(info->unit, texture);
    if (unfilteredUnit_ != info->unit)
        restoreInputFiltering(); // a unit made unfiltered for another sampler
    const Framebuffer* destination = device.framebuffer().get();
    // Only when the destination matches the input's size does a tap on a destination texel centre
    // land on an input texel centre. A missing flag, sampler or bound framebuffer keeps filtering
    // on.
    const bool unfiltered = wholeTexelTaps && unfilteredWholeTexelTaps && texelSampler_ && destination &&
                            destination->width() == texture.width() && destination->height() == texture.height();
    if (unfiltered) {
        glBindSampler(static_cast<GLuint>(info->unit), texelSampler_);
        unfilteredUnit_ = info->unit;
    } else {
        // If the tracked unit is this one, its nearest sampler is removed; if it was another, the
        // check above has already cleared it.
        restoreInputFiltering();
    }
}

void MultiPassEngine::restoreInputFiltering()
{
    // -1 means no unit carries the nearest sampler.
    if (unfilteredUnit_ < 0)
        return;
    glBindSampler(static_cast<GLuint>(unfilteredUnit_), 0);
    unfilteredUnit_ = -1;
}

void BlurEngine::run(Device& device, const Ref<Texture2D>& source, int32_t passes)
{
    device.applyBlendState(BlendState());
    const Texture2D* input = source.get();
    // Horizontal halves draw into scratch and vertical halves into target, so each step size comes
    // from that destination; doubling it makes the taps two texels apart.
    const float sx = 1.0f / static_cast<float>(scratchFramebuffer_->width());
    const float ty = 1.0f / static_cast<float>(targetFramebuffer_->height());
    for (int32_t pass = 0; pass < passes; ++pass) {
        device.bindFramebuffer(scratchFramebuffer_);
        device.useProgram(program_);
        setUniform2f(device.program().get(), "TexelSize", 2.0f * sx, 0.0f);
        bindInput(device, "tex", *input, true); // taps 2, 4, 6 and 8 texels off
        drawClipSpaceQuad();

        device.bindFramebuffer(targetFramebuffer_);
        device.useProgram(program_);
        setUniform2f(device.program().get(), "TexelSize", 0.0f, 2.0f * ty);
        bindInput(device, "tex", *scratch_, true);
        drawClipSpaceQuad();

        // From the second pass on, the horizontal half reads the target the previous pass wrote.
        // With passes of zero or less nothing is drawn and the target keeps its old contents.
        input = target_.get();
    }
    restoreInputFiltering();
}

LightStreaksEngine::LightStreaksEngine(float dx1, float dy1, float dx2, float dy2, const float weights[4])
{
    // Both directions start with the same weight table, copied into weights1 and weights2.
    direction1[0] = dx1;
    direction1[1] = dy1;
    direction2[0] = dx2;
    direction2[1] = dy2;
    for (int i = 0; i < 4; ++i)
        weights1[i] = weights2[i] = weights[i];
}

void LightStreaksEngine::run(Device& device, const Ref<Texture2D>& source, int32_t passes)
{
    const float sw = 1.0f / static_cast<float>(scratchFramebuffer_->width());
    const float sh = 1.0f / static_cast<float>(scratchFramebuffer_->height());
    const float tw = 1.0f / static_cast<float>(targetFramebuffer_->width());
    const float th = 1.0f / static_cast<float>(targetFramebuffer_->height());
    const Texture2D* input = source.get();

    BlendState additive = BlendState::additive();
    device.bindFramebuffer(targetFramebuffer_);
    // Clearing first means that with passes of zero or less the target ends black rather than
    // holding old contents.
    glClear(GL_COLOR_BUFFER_BIT);
    device.useProgram(program_);
    setUniform2f(device.program().get(), "TexelSize", tw, th);
    bindInput(device, "light_accumulation", *input, false);

    // Rounds passes up to an even count so that the last step is odd and writes the target: 1
    // gives 2 steps, 3 and 4 give 4, zero or less gives none.
    const int32_t steps = passes > 0 ? (passes + 1) / 2 * 2 : 0;
    float scale = 1.0f;
    for (int32_t step = 0; step < steps; ++step) {
        // The taps lie k * scale steps along each direction, k = 0 to 3.
        const bool wholeTexels = wholeTexelSteps(direction1, direction2, scale);
        // Odd steps read scratch into the target; even steps write scratch, step 0 from the source
        // and later ones from the target the step before wrote.
        if (step % 2 == 1) {
            device.bindFramebuffer(targetFramebuffer_);
            device.useProgram(program_);
            setUniform2f(device.program().get(), "TexelSize", tw, th);
            bindInput(device, "light_accumulation", *scratch_, wholeTexels);
        } else {
            device.bindFramebuffer(scratchFramebuffer_);
            device.useProgram(program_);
            setUniform2f(device.program().get(), "TexelSize", sw, sh);
            bindInput(device, "light_accumulation", *input, wholeTexels);
            input = target_.get(); // later even steps read the previous step's result
        }
        const Program* program = device.program().get();
        // The first draw of each step replaces the destination, since blending is off.
        device.applyBlendState(BlendState());
        setUniform2f(program, "Direction", direction1[0], direction1[1]);
        setUniform4f(program, "Weights", weights1[0], weights1[1], weights1[2], weights1[3]);
        setUniform1f(program, "B", scale);
        // The combined path grows the scale and skips the blended second draw.
        if (bothDirectionsInOnePass) {
            setUniform2f(program, "Direction2", direction2[0], direction2[1]);
            setUniform4f(program, "Weights2", weights2[0], weights2[1], weights2[2], weights2[3]);
            setUniform1f(program, "BothDirections", 1.0f);
            drawClipSpaceQuad();
            scale += 2.0f;
            continue;
        }
        setUniform1f(program, "BothDirections", 0.0f);
        drawClipSpaceQuad();

        // The second direction is added on top of the first with the same input and the same B.
        device.applyBlendState(additive);
        setUniform2f(program, "Direction", direction2[0], direction2[1]);
        setUniform4f(program, "Weights", weights2[0], weights2[1], weights2[2], weights2[3]);
        setUniform1f(program, "B", scale);
        drawClipSpaceQuad();

        // The scale runs 1, 3, 5, 7, so step k uses 2k + 1.
        scale += 2.0f;
    }
    // Leaves no nearest sampler bound and blending off for whatever draws next.
    restoreInputFiltering();
    device.applyBlendState(BlendState());
}

} // namespace orvo
