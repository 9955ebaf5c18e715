#pragma once

#include "core/Matrix4.h"
#include "core/Ref.h"
#include "gpu/BufferObject.h"
#include "gpu/Device.h"
#include "gpu/Framebuffer.h"
#include "gpu/GLErrorLog.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "gpu/Texture.h"
#include "renderer/FrameSteps.h"
#include "renderer/MultiPassEngine.h"
#include "effects/StepClock.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/StateSet.h"
#include "timeline/Part.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

// One of the two shadow-casting lights a scene may register.
struct ShadowSlot {
    corvane::Ref<corvane::Light> light; // none while the slot is free
    corvane::Matrix4 projection;        // rebuilt every frame
    corvane::Matrix4 view;
    corvane::Matrix4 textureMatrix;     // camera view space to shadow-map texture space
    int32_t projectionKind = 0;         // 0 orthographic (directional), 1 perspective (spot)
};

// The camera's view volume as the frame last saw it.
struct ViewVolume {
    float fieldOfView = 0.0f;
    float aspect = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    // The near clipping plane in world coordinates, unit normal pointing into
    // the view volume.
    float nearPlaneEquation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Told where a frame's steps begin, for timing them. Steps are numbered as
// the frame runs them, 1 to 16.
class FrameProfiler {
public:
    virtual ~FrameProfiler() = default;
    virtual void beginStep(int32_t step) = 0;
    virtual void endFrame() = 0;
};

// The base of every scene: owns a scene graph and draws it each frame
// through the deferred pipeline. Geometry fills the G-buffer; lights
// accumulate from it in screen space; variance shadow maps darken the
// result; point lights get glow sprites that are smeared into streaks (or
// blurred); ambient occlusion runs at half size; a last full-screen pass
// composes the picture into the back buffer, with depth of field when
// asked. Subclasses build the tree, switch the features and draw at three
// fixed points of the frame.
class DeferredScenePart : public Part {
public:
    DeferredScenePart();
    ~DeferredScenePart() override;

    // Fetches the shared targets and programs, builds the scene and collects
    // its lights. False, with a line on standard error, when a shared object
    // the pipeline draws with is missing or the scene cannot be built or has
    // no camera.
    bool init() override;
    void release() override;
    // Brings the scene to the time: the first update, and any update at a
    // time before the last one, first rewinds every simulation of the tree
    // to the part's first beat; then the tree's update walk runs, in which
    // each simulation runs its fixed steps up to the time without drawing.
    // So the picture at a time is the same whether the scene played there
    // from its start, at any frame rate, or was started there.
    void update(float time) override;
    void render(corvane::Ref<corvane::Device>& device, float time) override;

    // Scene hooks. The light buffer hook adds to the accumulated light
    // before shadows are applied (light buffer bound, camera matrices loaded,
    // additive blending, depth off); the glow buffer hook adds to the glow
    // sprites before they are streaked (half-size glow buffer bound, camera
    // matrices, depth off; set your own blend state); the last draws over
    // the composed picture in the back buffer (blending and depth off, an
    // empty depth buffer).
    virtual void drawIntoLightBuffer(corvane::Device& device, const corvane::Matrix4& view, float time);
    virtual void drawIntoGlowBuffer(corvane::Device& device, const corvane::Matrix4& view, float time);
    virtual void drawOverFinalImage(corvane::Device& device, const corvane::Matrix4& view, float time);
    // The scene: root, then the camera as root's next sibling. A scene
    // that cannot be built prints one line on standard error saying what
    // its content lacks (file, item or bin, what) and returns none.
    virtual corvane::Ref<corvane::Scene> buildScene() = 0;

    // The simulations found in the tree when it was built, in tree order.
    const std::vector<Simulation*>& simulations() const { return simulations_; }
    // Rewinds every simulation to the part's first beat; the next update
    // runs them from there.
    void rewindSimulations();

    // Registers a shadow-casting light while the scene is built: the first
    // two directional or spot lights are kept, anything else is ignored.
    void addShadowLight(const corvane::Ref<corvane::Light>& light);

    // Switches, set by scenes (typically in update).
    bool glowEnabled = true;
    bool streaksEnabled = true;
    bool depthOfField = false;
    float dofParams[3] = {1.0f, 0.1f, 0.1f};

    // What the pipeline holds, for scenes and inspection.
    const corvane::Ref<corvane::Scene>& scene() const { return scene_; }
    const std::vector<corvane::Ref<corvane::Light>>& lights() const { return lights_; }
    const int32_t* lightRanges() const { return lightRanges_; }
    const corvane::Ref<corvane::VertexBuffer>& lightVertices() const { return lightVertices_; }
    int32_t shadowCount() const { return shadowCount_; }
    const ShadowSlot& shadow(int32_t i) const { return shadows_[i]; }
    const ViewVolume& viewVolume() const { return viewVolume_; }
    // 1 / width and 1 / height of the target the pipeline bound last.
    const float* invViewport() const { return invViewport_; }
    LightStreaksEngine& lightStreaks() { return *lightStreaks_; }
    BlurEngine& blur() { return *blur_; }
    const corvane::Ref<corvane::Program>& lightProgram(int32_t i) const { return lightPrograms_[i]; }
    const corvane::Ref<corvane::SamplerSet>& lightSamplerSet(int32_t i) const { return lightSamplerSets_[i]; }

    // Draws every part's frames with the plain forms of the pipeline's
    // programs and passes (see referenceProgram), for tests and benchmarks
    // that compare pictures and timings with and without the shortcuts
    // taken for speed, among them the meshes' out-of-view runs, which are
    // then drawn too. Off by default; may change between frames.
    static void setReferenceRendering(bool on)
    {
        referenceRendering_ = on;
        corvane::SubModel::setChunkCulling(!on);
    }
    static bool referenceRendering() { return referenceRendering_; }

    // Lets the point lights whose rectangles show more surface in front of
    // their reach than behind it be drawn at the near side of their reach
    // (see accumulateLights); off, every light is drawn at its far side.
    // Either way the light buffer is the same; only the fragments the light
    // program runs on differ. On by default; for tests that compare the two.
    static void setNearSideLights(bool on) { nearSideLights_ = on; }

    // Optional timing of the frame's steps; not owned.
    void setProfiler(FrameProfiler* profiler) { profiler_ = profiler; }

    // Light kinds 0 to 6 and the glow sprites.
    static constexpr int32_t kLightProgramCount = 8;
    static constexpr int32_t kGlowProgram = 7;
    // Bytes per light vertex: position, parameters, colour.
    static constexpr int32_t kLightVertexSize = 36;
    // The light programs of kinds 0 to 6 (none for kind 4) and the glow program.
    static const char* const kLightProgramNames[kLightProgramCount];

protected:
    // Light pipeline.
    void collectLights();
    void fillLightVertices(const corvane::Matrix4& view);
    void accumulateLights(corvane::Device& device);
    void drawGlows(corvane::Device& device);

    // Shadow pipeline.
    void renderShadowMaps(corvane::Device& device, const corvane::Camera& camera);
    void renderShadowMap(corvane::Device& device, int32_t i, const corvane::Camera& camera);
    void applyShadows(corvane::Device& device);

    // The camera (root.nextSibling); null when the scene has none.
    corvane::Camera* camera() const;

    corvane::Ref<corvane::Framebuffer> gBuffer_, lBuffer_, sBuffer_, dsBuffer_, vsmBuffer_;
    corvane::Ref<corvane::Program> lightPrograms_[kLightProgramCount];
    corvane::Ref<corvane::SamplerSet> lightSamplerSets_[kLightProgramCount];
    corvane::Ref<corvane::VertexBuffer> lightVertices_;
    corvane::Ref<corvane::StateSet> stateSet_;
    corvane::Ref<corvane::Scene> scene_;
    std::vector<corvane::Ref<corvane::Light>> lights_;
    int32_t lightRanges_[8] = {};
    // A full-screen pass's program and sampler set (sampler name, texture
    // name pairs), and the plain form of both for reference rendering.
    struct PassProgram {
        std::vector<std::pair<const char*, const char*>> bindings;
        corvane::Ref<corvane::Program> program, reference;
        corvane::Ref<corvane::SamplerSet> samplers, referenceSamplers;
    };
    PassProgram blitPass_, dofPass_, ssaoPass_, downsamplePass_;
    corvane::Ref<LightStreaksEngine> lightStreaks_;
    corvane::Ref<BlurEngine> blur_;
    corvane::Ref<corvane::Program> shadowFirstProgram_, shadowSecondProgram_;
    corvane::Ref<corvane::Program> shadowApplyOneProgram_;
    corvane::Ref<corvane::SamplerSet> shadowApplyOneSamplers_;
    corvane::Ref<corvane::Program> shadowApplyTwoProgram_;
    corvane::Ref<corvane::SamplerSet> shadowApplyTwoSamplers_;
    corvane::Ref<corvane::Texture2D> lightAccumulation_;
    // The glow buffer's texture, which the streaks or the blur read.
    corvane::Ref<corvane::Texture2D> glowTexture_;
    int32_t shadowCount_ = 0;
    ShadowSlot shadows_[2];
    ViewVolume viewVolume_;
    float invViewport_[2] = {0.0f, 0.0f};

private:
    // The sampler set of light program entry i (the pipeline's textures by
    // the names the light and glow programs sample).
    static corvane::Ref<corvane::SamplerSet> lightSamplersFor(const corvane::Ref<corvane::Program>& program, int32_t i);
    // The light program of entry i and its sampler set for this frame: the
    // plain form while reference rendering is on (built on first use).
    const corvane::Ref<corvane::Program>& frameLightProgram(int32_t i);
    const corvane::Ref<corvane::SamplerSet>& frameLightSamplerSet(int32_t i) const;
    // Looks the pass's program up by name (adding the name to missing when
    // it is absent) and builds its sampler set.
    static void initPass(PassProgram& pass, const char* name,
                         std::vector<std::pair<const char*, const char*>> bindings, std::string* missing);
    // Puts the pass's program for this frame in use (its plain form while
    // reference rendering is on, built on first use) and returns the sampler
    // set that goes with it.
    static const corvane::Ref<corvane::SamplerSet>& usePass(corvane::Device& device, PassProgram& pass);
    void setInvViewport(const corvane::Framebuffer& framebuffer);
    void beginStep(int32_t step)
    {
        corvane::GLErrorLog::setPass(kFrameStepNames[step]);
        if (profiler_)
            profiler_->beginStep(step);
    }

    // Saves the start of every simulation in the tree (nodes that are one).
    void collectSimulations();

    std::vector<Simulation*> simulations_; // nodes of scene_
    bool simulationsStarted_ = false;      // an update has run since the last rewind
    float lastUpdateTime_ = 0.0f;
    FrameProfiler* profiler_ = nullptr;
    corvane::Ref<corvane::Program> referenceLightPrograms_[kLightProgramCount];
    corvane::Ref<corvane::SamplerSet> referenceLightSamplerSets_[kLightProgramCount];
    static inline bool referenceRendering_ = false;
    static inline bool nearSideLights_ = true;
};

} // namespace orvo
