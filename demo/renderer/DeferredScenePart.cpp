/*
 * Runs one deferred frame for a scene part. init looks up the shared framebuffers, programs and
 * textures by name, and fails with one line on standard error when any required one is absent. It
 * then builds the streak and blur engines and the scene, and collects the scene's lights and
 * simulations. render walks the frame's numbered steps in a fixed order: geometry into the
 * G-buffer, half-size normals, shadow maps, light accumulation, shadows, glows, streaks, ambient
 * occlusion, composition and the final hook. update rewinds simulations when time goes backwards.
 * release drops what init built, so that render and update return early.
 */
#include "renderer/DeferredScenePart.h"

#include "gpu/RenderStates.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/RenderTargets.h"
#include "renderer/ScreenQuad.h"
#include "renderer/Uniforms.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace orvo {

using namespace corvane;

// Indexed by light kind, with kGlowProgram as the last entry. In init only the glow entry's
// absence stops the part; a missing program for another kind leaves a null entry.
const char* const DeferredScenePart::kLightProgramNames[kLightProgramCount] = {
    "deferred_dirlight",  "deferred_pointlight", "deferred_spotlight",    "deferred_arealight",
    "deferred_arealight", "deferred_cubelight",  "deferred_ambientlight", "deferred_particle",
};

namespace {

// The glow sprites' noise. (The name the pipeline was first written with,
// "perlin_noise_seamless.png", is not in the texture catalogue.)
constexpr const char* kGlowNoiseTexture = "perlin_noise_seamless.jpg";
constexpr const char* kGlowSpriteTexture = "pointlight.png";
constexpr const char* kCubeLightTexture = "cubelight_cube.dds";

const float kStreakWeights[4] = {0.25f, 0.1875f, 0.125f, 0.06f};

// Looks the name up in the given registry. When nothing is found and a missing list is given,
// appends the quoted name, separated by ", " from earlier names. Two misses give "GBuffer",
// "LBuffer" in quotes.
template <class T>
Ref<T> lookup(Registry registry, const char* name, std::string* missing)
{
    Ref<T> object = ResourceRegistry::instance(registry).findAs<T>(name);
    if (!object && missing) {
        if (!missing->empty())
            *missing += ", ";
        *missing += '"';
        *missing += name;
        *missing += '"';
    }
    return object;
}

// Passes no missing list, so an absent texture is silent and yields a null Ref.
Ref<Texture> texture(const char* name)
{
    return lookup<Texture>(Registry::Textures, name, nullptr);
}

// A sampler set for the program: (sampler name, texture name) pairs; the
// builder leaves out samplers the program lacks and textures that are absent.
Ref<SamplerSet> buildSamplers(const Ref<Program>& program, const std::vector<std::pair<const char*, const char*>>& pairs)
{
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    for (const auto& [sampler, textureName] : pairs)
        builder.add(sampler, texture(textureName));
    return builder.set();
}

// Depth test and writes off.
DepthStencilState depthOff()
{
    DepthStencilState state;
    state.depthTest = false;
    state.depthWrite = false;
    return state;
}

// Depth test Less with writes, used for the geometry pass. Writes must be on before the G-buffer
// clear for that clear to reach depth.
DepthStencilState depthLessWrite()
{
    DepthStencilState state;
    state.depthTest = true;
    state.depthFunc = CompareFunction::Less;
    state.depthWrite = true;
    return state;
}

} // namespace

// The glow entry samples the sprite, the noise and normal_depth. Every other entry gets the same
// three pipeline textures, and the builder drops the samplers a given light program does not
// declare.
Ref<SamplerSet> DeferredScenePart::lightSamplersFor(const Ref<Program>& program, int32_t i)
{
    if (i == kGlowProgram)
        return buildSamplers(program, {{"particle", kGlowSpriteTexture},
                                       {"noise", kGlowNoiseTexture},
                                       {"normal_depth", "normal_depth"}});
    return buildSamplers(program, {{"diffuse_specular", "diffuse_specular"},
                                   {"normal_depth", "normal_depth"},
                                   {"cubemap", kCubeLightTexture}});
}

// Resets the whole pass first, so a reference program built before a re-init is dropped. The
// bindings are kept because usePass needs them later to build the reference sampler set.
void DeferredScenePart::initPass(PassProgram& pass, const char* name,
                                 std::vector<std::pair<const char*, const char*>> bindings, std::string* missing)
{
    pass = PassProgram();
    pass.bindings = std::move(bindings);
    pass.program = lookup<Program>(Registry::Programs, name, missing);
    pass.samplers = buildSamplers(pass.program, pass.bindings);
}

// The plain form is built the first time reference rendering is on. If referenceProgram yields
// none, the pass keeps its normal program, and the lookup is tried again on each later frame. The
// returned reference is to a member of pass, so it stays valid while the pass is unchanged.
const Ref<SamplerSet>& DeferredScenePart::usePass(Device& device, PassProgram& pass)
{
    if (referenceRendering_ && pass.program) {
        if (!pass.reference) {
            pass.reference = referenceProgram(pass.program->name().c_str());
            pass.referenceSamplers = buildSamplers(pass.reference, pass.bindings);
        }
        if (pass.reference) {
            device.useProgram(pass.reference);
            return pass.referenceSamplers;
        }
    }
    device.useProgram(pass.program);
    return pass.samplers;
}

DeferredScenePart::DeferredScenePart() = default;

DeferredScenePart::~DeferredScenePart() = default;

// Every lookup adds to one missing list before any object is used. The scratch texture reads
// sBuffer_'s size, so it is built only after the check passes.
bool DeferredScenePart::init()
{
    std::string missing;

    // 1. Framebuffers.
    gBuffer_ = lookup<Framebuffer>(Registry::Framebuffers, "GBuffer", &missing);
    lBuffer_ = lookup<Framebuffer>(Registry::Framebuffers, "LBuffer", &missing);
    sBuffer_ = lookup<Framebuffer>(Registry::Framebuffers, "SBuffer", &missing);
    dsBuffer_ = lookup<Framebuffer>(Registry::Framebuffers, "DSBuffer", &missing);
    vsmBuffer_ = lookup<Framebuffer>(Registry::Framebuffers, "VSMBuffer", &missing);

    // 2. Light programs; spot and area lights have none. 3. Glow sprites.
    for (int32_t k = 0; k < kLightProgramCount; ++k) {
        // Only the glow program counts toward missing; the other kinds may be null.
        lightPrograms_[k] = lookup<Program>(Registry::Programs, kLightProgramNames[k],
                                            k == kGlowProgram ? &missing : nullptr);
        lightSamplerSets_[k] = lightSamplersFor(lightPrograms_[k], k);
    }
    // 4. to 7. Composition, occlusion and downsampling.
    initPass(blitPass_, "deferred_blit",
             {{"diffuse_specular", "diffuse_specular"},
              {"normal_depth", "normal_depth"},
              {"light_accumulation", "light_accumulation"},
              {"ssao_buffer", "ssao_buffer"},
              {"vsm_buffer", "vsm_buffer"},
              {"lightstreaks", "lightstreaks"}},
             &missing);
    initPass(dofPass_, "deferred_blit_dof",
             {{"light_accumulation", "light_accumulation"},
              {"ssao_buffer", "ssao_buffer"},
              {"depth", "depth"},
              {"lightstreaks", "lightstreaks"}},
             &missing);
    initPass(ssaoPass_, "deferred_ssao",
             {{"normal_depth", "normal_depth_half"}, {"light_accumulation", "light_accumulation"}}, &missing);
    initPass(downsamplePass_, "downsample", {{"normal_depth", "normal_depth"}}, &missing);

    Ref<Program> streaksProgram = lookup<Program>(Registry::Programs, "lightstreaks", &missing);
    Ref<Program> blurProgram = lookup<Program>(Registry::Programs, "blur", &missing);
    Ref<Texture2D> streaksTarget = lookup<Texture2D>(Registry::Textures, "lightstreaks", &missing);
    // The glow texture is the one named "ssao_buffer", which the blit and depth-of-field passes
    // also sample.
    glowTexture_ = lookup<Texture2D>(Registry::Textures, "ssao_buffer", &missing);

    // 9. Shadows.
    shadowFirstProgram_ = lookup<Program>(Registry::Programs, "vsm_shadow_first", &missing);
    shadowSecondProgram_ = lookup<Program>(Registry::Programs, "vsm_shadow_second", &missing);
    shadowApplyOneProgram_ = lookup<Program>(Registry::Programs, "vsm_apply_one", &missing);
    shadowApplyTwoProgram_ = lookup<Program>(Registry::Programs, "vsm_apply_two", &missing);
    // 10.
    lightAccumulation_ = lookup<Texture2D>(Registry::Textures, "light_accumulation", &missing);

    // The verb follows the list. One name, "GBuffer", prints "is", while a comma in the list, as
    // in "GBuffer", "blur", prints "are".
    if (!missing.empty()) {
        std::fprintf(stderr, "orvo: a scene part cannot start: the renderer's %s %s missing\n", missing.c_str(),
                     missing.find(',') == std::string::npos ? "is" : "are");
        return false;
    }

    // 8. The post effects share one scratch texture of the glow buffer's size.
    Ref<Texture2D> scratch = makeRef<Texture2D>();
    scratch->create(sBuffer_->width(), sBuffer_->height(), TextureFormat::RGBA);
    scratch->bind();
    SamplerParams params = scratch->samplerParams();
    params.wrapS = params.wrapT = TextureWrap::ClampToEdge;
    scratch->setSamplerParams(params);
    scratch->unbind();
    lightStreaks_ = makeRef<LightStreaksEngine>(1.0f, 1.0f, -1.0f, 1.0f, kStreakWeights);
    lightStreaks_->init(streaksProgram, scratch, streaksTarget);
    blur_ = makeRef<BlurEngine>();
    blur_->init(blurProgram, scratch, streaksTarget);

    shadowApplyOneSamplers_ = buildSamplers(shadowApplyOneProgram_, {{"vsm", "vsm_buffer"},
                                                                     {"normal_depth", "normal_depth_half"}});
    shadowApplyTwoSamplers_ = buildSamplers(shadowApplyTwoProgram_, {{"vsm", "vsm_buffer"},
                                                                     {"normal_depth", "normal_depth_half"}});

    // 11. to 13.
    stateSet_ = makeRef<StateSet>();
    // A scene that cannot be built has said why, in one line.
    scene_ = buildScene();
    // buildScene has already printed its reason, so nothing more is printed here.
    if (!scene_)
        return false;
    if (!camera()) {
        std::fprintf(stderr, "orvo: a scene part has no camera after its root node\n");
        return false;
    }
    // Lights are collected before simulations. Both walk the finished tree, which is why they run
    // after the camera check.
    collectLights();
    collectSimulations();
    return true;
}

namespace {

// Depth-first pre-order walk: each sibling, then its children. The output is in tree order, and
// the recursion depth grows with the tree's depth.
void findSimulations(Node* node, std::vector<Simulation*>& out)
{
    for (; node; node = node->nextSibling().get()) {
        if (auto* simulation = dynamic_cast<Simulation*>(node))
            out.push_back(simulation);
        findSimulations(node->firstChild().get(), out);
    }
}

} // namespace

// Clears first so that a repeated init does not list a node twice. Marking the simulations not
// started makes the next update rewind them to their saved start.
void DeferredScenePart::collectSimulations()
{
    simulations_.clear();
    findSimulations(scene_->root().get(), simulations_);
    for (Simulation* simulation : simulations_)
        simulation->saveStart();
    simulationsStarted_ = false;
}

void DeferredScenePart::rewindSimulations()
{
    for (Simulation* simulation : simulations_)
        simulation->rewind(firstBeat());
    simulationsStarted_ = false;
}

// Nulling gBuffer_ and scene_ makes render and update return at once until init runs again.
void DeferredScenePart::release()
{
    simulations_.clear();
    simulationsStarted_ = false;
    gBuffer_.reset();
    lBuffer_.reset();
    lightVertices_.reset();
    stateSet_.reset();
    scene_.reset();
    for (PassProgram* pass : {&blitPass_, &dofPass_, &ssaoPass_, &downsamplePass_})
        *pass = PassProgram();
    lights_.clear();
    for (int32_t i = 0; i < kLightProgramCount; ++i) {
        lightPrograms_[i].reset();
        lightSamplerSets_[i].reset();
        referenceLightPrograms_[i].reset();
        referenceLightSamplerSets_[i].reset();
    }
    lightStreaks_.reset();
    blur_.reset();
}

// The first update rewinds, and so does any update with a time earlier than the last one. For
// example, update(5) then update(3) rewinds, then updates the tree to 3.
void DeferredScenePart::update(float time)
{
    if (!scene_)
        return;
    if (!simulationsStarted_ || time < lastUpdateTime_)
        rewindSimulations();
    simulationsStarted_ = true;
    lastUpdateTime_ = time;
    scene_->update(time);
}

// The three hooks do nothing here; subclasses override the ones they need.
void DeferredScenePart::drawIntoLightBuffer(Device&, const Matrix4&, float) {}

void DeferredScenePart::drawIntoGlowBuffer(Device&, const Matrix4&, float) {}

void DeferredScenePart::drawOverFinalImage(Device&, const Matrix4&, float) {}

// The camera must be the root's next sibling. Any other node there yields null, which stops both
// init and render.
Camera* DeferredScenePart::camera() const
{
    if (!scene_ || !scene_->root())
        return nullptr;
    return dynamic_cast<Camera*>(scene_->root()->nextSibling().get());
}

// Stores the reciprocal size of the target, e.g. 1/1280 for a width of 1280. The SSAO radii and
// the shadow pass read these values.
void DeferredScenePart::setInvViewport(const Framebuffer& framebuffer)
{
    invViewport_[0] = 1.0f / static_cast<float>(framebuffer.width());
    invViewport_[1] = 1.0f / static_cast<float>(framebuffer.height());
}

void DeferredScenePart::render(Ref<Device>& deviceRef, float time)
{
    Camera* cam = camera();
    if (!cam || !gBuffer_)
        return; // not initialised, or released
    Device& device = *deviceRef;
    const DepthStencilState noDepth = depthOff();

    // 1. Camera, with the aspect of the configured size.
    beginStep(1);
    // The aspect comes from the G-buffer's configured size, not from the window.
    const float aspect = static_cast<float>(gBuffer_->width()) / static_cast<float>(gBuffer_->height());
    cam->computeMatrices(aspect);
    const Matrix4& P = cam->projection();
    const Matrix4& V = cam->view();

    // 2. View volume and the near plane in world coordinates.
    beginStep(2);
    viewVolume_.fieldOfView = cam->fieldOfView();
    viewVolume_.aspect = aspect;
    viewVolume_.nearPlane = cam->nearPlane();
    viewVolume_.farPlane = cam->farPlane();
    {
        // The near plane is clip row 3 plus row 2 (w + z >= 0) of projection times view, so it is
        // expressed in world coordinates. It is normalised by the length of its xyz part, and a
        // zero length leaves the plane unscaled.
        const Matrix4 M = P * V;
        float plane[4];
        for (int c = 0; c < 4; ++c)
            plane[c] = M(3, c) + M(2, c);
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int c = 0; c < 4; ++c)
            viewVolume_.nearPlaneEquation[c] = length > 0.0f ? plane[c] / length : plane[c];
    }

    // 3.
    beginStep(3);
    fillLightVertices(V);

    // 4. Geometry into the G-buffer.
    beginStep(4);
    device.bindFramebuffer(gBuffer_);
    setInvViewport(*gBuffer_);
    device.setProjectionMatrix(P);
    device.setModelViewMatrix(V);
    // Depth test and writes on before the clear, which obeys the depth mask.
    device.applyDepthStencilState(depthLessWrite());
    device.applyRasterState(RasterState());
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The state set is emptied each frame and bound to this device. Pass mask 0 is the camera
    // pass, while the shadow maps render with 1 << i.
    stateSet_->clear();
    stateSet_->setDevice(deviceRef);
    scene_->render(V, *stateSet_, 0);

    // 5. Normals and depth at half size.
    beginStep(5);
    device.bindFramebuffer(dsBuffer_);
    device.setProjectionMatrix(unitOrtho());
    device.setModelViewMatrix(Matrix4::identity());
    device.applyBlendState(BlendState()); // whatever blending the scene left
    glClear(GL_COLOR_BUFFER_BIT);
    device.applyDepthStencilState(noDepth);
    const Ref<SamplerSet>& downsampleSamplers = usePass(device, downsamplePass_);
    // Half a texel of the half-size target, e.g. a width of 640 gives 1/1280.
    setUniform2f(device.program().get(), "HalfTexel", 1.0f / (2.0f * static_cast<float>(dsBuffer_->width())),
                 1.0f / (2.0f * static_cast<float>(dsBuffer_->height())));
    device.bindSamplerSet(downsampleSamplers);
    drawUnitQuad();

    // 6.
    beginStep(6);
    // Only runs when addShadowLight has registered at least one light.
    if (shadowCount_ > 0)
        renderShadowMaps(device, *cam);

    // 7. and 8.
    beginStep(7);
    accumulateLights(device);
    beginStep(8);
    drawIntoLightBuffer(device, V, time);

    // 9.
    beginStep(9);
    if (shadowCount_ > 0)
        applyShadows(device);

    // 10. and 11.
    beginStep(10);
    drawGlows(device);
    beginStep(11);
    drawIntoGlowBuffer(device, V, time);

    // 12. Streaks, or a blur, of the glow sprites.
    beginStep(12);
    // Reference rendering turns off the engines' speed shortcuts, so both engines run their plain
    // forms.
    lightStreaks_->unfilteredWholeTexelTaps = blur_->unfilteredWholeTexelTaps = !referenceRendering_;
    lightStreaks_->bothDirectionsInOnePass = !referenceRendering_;
    if (streaksEnabled)
        lightStreaks_->run(device, glowTexture_, 4);
    else
        blur_->run(device, glowTexture_, 1);

    // 13. The composition samples the accumulated light's mipmaps.
    beginStep(13);
    lightAccumulation_->generateMipmaps();

    // 14. Ambient occlusion at half size, over the glow sprites.
    beginStep(14);
    device.bindFramebuffer(sBuffer_);
    setInvViewport(*sBuffer_);
    device.applyDepthStencilState(noDepth);
    device.setProjectionMatrix(unitOrtho());
    device.setModelViewMatrix(Matrix4::identity());
    glClear(GL_COLOR_BUFFER_BIT);
    device.applyBlendState(BlendState());
    const Ref<SamplerSet>& ssaoSamplers = usePass(device, ssaoPass_);
    // Radii of 16 texels of sBuffer_, whose size setInvViewport has just stored. A width of 640
    // gives 16/640 = 0.025.
    setUniform2f(device.program().get(), "gi_radius", 16.0f * invViewport_[0], 16.0f * invViewport_[1]);
    setUniform2f(device.program().get(), "ao_radius", 16.0f * invViewport_[0], 16.0f * invViewport_[1]);
    device.bindSamplerSet(ssaoSamplers);
    drawUnitQuad();

    // 15. Composition into the back buffer.
    beginStep(15);
    // The back buffer is bound at the G-buffer's size, and the inverse viewport is set to match.
    device.bindBackBuffer(gBuffer_->width(), gBuffer_->height());
    setInvViewport(*gBuffer_);
    device.applyDepthStencilState(DepthStencilState()); // depth writes on, so that the clear reaches depth
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    device.setProjectionMatrix(unitOrtho());
    device.setModelViewMatrix(Matrix4::identity());
    device.applyRasterState(RasterState());
    device.applyBlendState(BlendState());
    // Depth is turned off again after the clear, for the full-screen composition.
    device.applyDepthStencilState(noDepth);
    if (depthOfField) {
        const Ref<SamplerSet>& dofSamplers = usePass(device, dofPass_);
        const Program* program = device.program().get();
        const float n = viewVolume_.nearPlane, f = viewVolume_.farPlane;
        // Passes near, far, far - near and -near*far. With near 0.1 and far 100 this gives 0.1,
        // 100, 99.9, -10.
        setUniform4f(program, "CameraRange", n, f, f - n, -n * f);
        // The fourth component is dofParams[2] - dofParams[1], which is 0 with the default values.
        setUniform4f(program, "DOFParams", dofParams[0], dofParams[1], dofParams[2], dofParams[2] - dofParams[1]);
        device.bindSamplerSet(dofSamplers);
    } else {
        device.bindSamplerSet(usePass(device, blitPass_));
    }
    drawUnitQuad();

    // 16.
    beginStep(16);
    // The camera matrices are restored because the composition left the unit ortho projection
    // loaded, and the final hook draws in camera space.
    device.setProjectionMatrix(P);
    device.setModelViewMatrix(V);
    drawOverFinalImage(device, V, time);
    // endFrame closes the timing that beginStep opened; without a profiler, beginStep only names
    // the pass for the GL error log.
    if (profiler_)
        profiler_->endFrame();
}

} // namespace orvo
