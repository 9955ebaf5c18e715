#pragma once

#include "app/ApplicationAdapter.h"
#include "app/CommandLine.h"
#include "app/FrameCapture.h"
#include "app/LoadTimer.h"
#include "benchmark/BenchmarkRun.h"
#include "core/Ref.h"
#include "gpu/Device.h"
#include "sound/Song.h"
#include "sound/SoundDevice.h"
#include "viewer/FreezeFrame.h"
#include "viewer/Hud.h"
#include "viewer/PlaybackControl.h"

#include <memory>

namespace orvo {

// The demo: setup dialog, loading sequence, timeline, soundtrack and the
// per-frame work. Every frame the soundtrack's position gives the beat and
// the timeline draws the parts active at that beat.
class ApplicationTest : public corvane::ApplicationAdapter {
public:
    explicit ApplicationTest(CommandLine options = {});
    ~ApplicationTest() override;

    bool setup() override;
    bool load() override;
    void unload() override;
    void frame() override;
    void onKeyDown(int32_t key, int32_t repeat) override;
    void onKeyUp(int32_t key, int32_t repeat) override;
    void onResize(int32_t width, int32_t height) override;

    corvane::Ref<corvane::SoundDevice> soundDevice;
    corvane::Ref<corvane::Song> soundtrack;
    corvane::Ref<corvane::Device> device;
    int32_t clientWidth = 1024;
    int32_t clientHeight = 768;

    static constexpr const char* kLoadingTunePath = "content/LoadingBar.mp3";
    static constexpr const char* kSoundtrackPath = "content/Orvo_final.mp3";
    static constexpr const char* kDialogPicturePath = "content/dialog.png";
    static constexpr const char* kLoadingPicturePath = "content/loading.jpg";
    static constexpr int32_t kSoundtrackBeatsPerMinute = 140;
    static constexpr float kSoundtrackBeatsPerMillisecond = 0.0023333333f;

protected:
    // Fills the registries: render targets, framebuffers, programs, the
    // texture and model catalogues. A failure has been reported.
    virtual bool loadContent();
    // Constructs the parts and puts them on the timeline.
    virtual bool buildTimeline();
    // Where --capture sends its frames: PNG files in dir.
    virtual std::unique_ptr<FrameSink> makeCaptureSink(const std::string& dir);

    const CommandLine& options() const { return options_; }
    // The viewer's keys; null before loading and in offline rendering.
    PlaybackControl* playback() { return playback_.get(); }

private:
    void restoreBaseline();
    void waitForLoadingTune(corvane::Song& tune);
    // Applies --scene to the start (or, offline, the stretch rendered).
    bool chooseScene(const SceneIndex& scenes);
    bool startOfflineRendering();
    bool startBenchmark();
    // The shell's frame at a beat without the soundtrack, for the benchmark.
    void drawBenchmarkFrame(float beat, TimelineObserver* observer);
    void benchmarkFrame();
    void finishCapture();
    bool checkSoundtrackLength();

    CommandLine options_;
    std::unique_ptr<FrameCapture> capture_;
    bool captureFailed_ = false;
    std::unique_ptr<BenchmarkRun> benchmark_;
    bool benchmarkDone_ = false;
    std::unique_ptr<PlaybackControl> playback_;
    std::unique_ptr<SceneIndex> scenes_;
    std::unique_ptr<Hud> hud_;
    FreezeFrame freezeFrame_;
    LoadTimer loadTimer_;
};

} // namespace orvo
