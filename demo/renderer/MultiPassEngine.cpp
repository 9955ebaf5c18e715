#include "renderer/MultiPassEngine.h"

#include "gpu/RenderStates.h"
#include "renderer/ScreenQuad.h"
#include "renderer/Uniforms.h"

namespace orvo {

using namespace corvane;

namespace {

Ref<Framebuffer> framebufferOver(const Ref<Texture2D>& texture)
{
    Ref<Framebuffer> framebuffer = makeRef<Framebuffer>();
    framebuffer->setSize(texture->width(), texture->height());
    framebuffer->attach(0, texture);
    framebuffer->create(); // an incomplete framebuffer shows as a blank effect
    return framebuffer;
}

} // namespace

bool MultiPassEngine::init(const Ref<Program>& program, const Ref<Texture2D>& scratch, const Ref<Texture2D>& target)
{
    program_ = program;
    scratch_ = scratch;
    target_ = target;
    scratchFramebuffer_ = framebufferOver(scratch_);
    targetFramebuffer_ = framebufferOver(target_);
    return true;
}

void MultiPassEngine::release()
{
    scratch_.reset();
    target_.reset();
    scratchFramebuffer_.reset();
    targetFramebuffer_.reset();
    program_.reset();
}

void MultiPassEngine::bindInput(Device& device, std::string_view sampler, const Texture& texture)
{
    const Program* program = device.program().get();
    const SamplerInfo* info = program ? program->sampler(sampler) : nullptr;
    if (!info)
        return;
    device.bindTexture(info->unit, texture);
}

void BlurEngine::run(Device& device, const Ref<Texture2D>& source, int32_t passes)
{
    device.applyBlendState(BlendState());
    const Texture2D* input = source.get();
    const float sx = 1.0f / static_cast<float>(scratchFramebuffer_->width());
    const float ty = 1.0f / static_cast<float>(targetFramebuffer_->height());
    for (int32_t pass = 0; pass < passes; ++pass) {
        device.bindFramebuffer(scratchFramebuffer_);
        device.useProgram(program_);
        setUniform2f(device.program().get(), "TexelSize", 2.0f * sx, 0.0f);
        bindInput(device, "tex", *input);
        drawClipSpaceQuad();

        device.bindFramebuffer(targetFramebuffer_);
        device.useProgram(program_);
        setUniform2f(device.program().get(), "TexelSize", 0.0f, 2.0f * ty);
        bindInput(device, "tex", *scratch_);
        drawClipSpaceQuad();

        input = target_.get();
    }
}

LightStreaksEngine::LightStreaksEngine(float dx1, float dy1, float dx2, float dy2, const float weights[4])
{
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
    glClear(GL_COLOR_BUFFER_BIT);
    device.applyBlendState(additive);
    device.useProgram(program_);
    setUniform2f(device.program().get(), "TexelSize", tw, th);
    bindInput(device, "light_accumulation", *input);

    const int32_t steps = passes > 0 ? (passes + 1) / 2 * 2 : 0;
    float scale = 1.0f;
    for (int32_t step = 0; step < steps; ++step) {
        if (step % 2 == 1) {
            device.bindFramebuffer(targetFramebuffer_);
            device.useProgram(program_);
            setUniform2f(device.program().get(), "TexelSize", tw, th);
            bindInput(device, "light_accumulation", *scratch_);
        } else {
            device.bindFramebuffer(scratchFramebuffer_);
            device.useProgram(program_);
            setUniform2f(device.program().get(), "TexelSize", sw, sh);
            bindInput(device, "light_accumulation", *input);
            input = target_.get(); // later even steps read the previous step's result
        }
        const Program* program = device.program().get();
        device.applyBlendState(BlendState());
        setUniform2f(program, "Direction", direction1[0], direction1[1]);
        setUniform4f(program, "Weights", weights1[0], weights1[1], weights1[2], weights1[3]);
        setUniform1f(program, "B", scale);
        drawClipSpaceQuad();

        device.applyBlendState(additive);
        setUniform2f(program, "Direction", direction2[0], direction2[1]);
        setUniform4f(program, "Weights", weights2[0], weights2[1], weights2[2], weights2[3]);
        setUniform1f(program, "B", scale);
        drawClipSpaceQuad();

        scale += 2.0f;
    }
    device.applyBlendState(BlendState());
}

} // namespace orvo
