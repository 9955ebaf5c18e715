/*
 * Draws the scanline overlay as one clip-space quad with multiplicative blending. init looks up
 * the program and texture, render binds them, and release drops both references.
 */
#include "effects/Overlay.h"

#include "gpu/Device.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/ScreenQuad.h"

#include <GL/glew.h>

namespace orvo {

using namespace corvane;

bool Overlay::init()
{
    program = ResourceRegistry::instance(Registry::Programs).findAs<Program>("texture_blit");
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    Ref<Texture> scanlines = ResourceRegistry::instance(Registry::Textures).findAs<Texture>("scanlines.png");
    // The sampler is added only when the program, the texture and its "texture" sampler all exist.
    if (program && scanlines && program->hasSampler("texture"))
        builder.add("texture", scanlines);
    samplers = builder.set();
    // An empty set is made as a fallback, so render always has a set to bind.
    if (!samplers)
        samplers = makeRef<SamplerSet>();
    return true;
}

void Overlay::release()
{
    program.reset();
    samplers.reset();
}

void Overlay::update(float) {}

void Overlay::render(Ref<Device>& device, float)
{
    // colour = texture × frame, alpha = 0
    BlendState multiply;
    multiply.enabled = true;
    multiply.equation = BlendEquation::Add;
    // With DstColor as the source factor and Zero as the destination factor, the result is source
    // times destination. The alpha factors are both Zero, giving alpha 0.
    multiply.srcColor = BlendFactor::DstColor;
    multiply.srcAlpha = BlendFactor::Zero;
    multiply.dstColor = BlendFactor::Zero;
    multiply.dstAlpha = BlendFactor::Zero;
    device->applyBlendState(multiply);
    // A default depth-stencil state is applied so the quad is drawn under those defaults whatever
    // the scene left set.
    device->applyDepthStencilState(DepthStencilState());
    device->useProgram(program);
    device->bindSamplerSet(samplers);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawClipSpaceQuad();
}

} // namespace orvo
