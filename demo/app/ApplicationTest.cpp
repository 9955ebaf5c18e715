/*
 * Runs the demo for the application shell, from the setup dialog through loading to the per-frame
 * work and teardown. setup merges the dialog's choices with command-line overrides into settings.
 * load starts the sound and shows the loading picture and tune, fills the registries and builds
 * the timeline, checks the soundtrack against it, and then enters one of three modes. In viewer
 * mode the soundtrack's position gives each frame's beat; in capture or recording a FrameCapture
 * steers the soundtrack and supplies the beat; in benchmark a BenchmarkRun picks the beats without
 * the soundtrack. frame dispatches on whichever of benchmark_ or capture_ is set, and every frame
 * drawn ends in restoreBaseline.
 */
#include "app/ApplicationTest.h"

#include "app/ContentCatalogue.h"
#include "app/KeyCodes.h"
#include "app/LoadingScreen.h"
#include "app/PngFrameSink.h"
#include "dialog/SetupDialog.h"
#include "effects/Overlay.h"
#include "gpu/GLErrorLog.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/RenderTargets.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/electricchair/ElectricChair.h"
#include "scenes/flowers/Flowers.h"
#include "scenes/maskiner/Maskiner.h"
#include "scenes/outro/Outro.h"
#include "sound/Audio.h"
#include "timeline/Timeline.h"
#include "viewer/RenderProgress.h"
#include "viewer/VideoRecorder.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace orvo {

using namespace corvane;

ApplicationTest::ApplicationTest(CommandLine options) : options_(std::move(options)) {}

ApplicationTest::~ApplicationTest()
{
    // After a normal unload these are empty already.
    device.reset();
    // Same order as in unload: the soundtrack is dropped before the sound device.
    soundtrack.reset();
    soundDevice.reset();
}

bool ApplicationTest::setup()
{
    ApplicationSettings local; // the demo's defaults
    // The dialog is skipped with --no-setup and in every offline mode (capture, record and
    // benchmark all count as offline).
    if (!options_.noSetup && !options_.offline()) {
        SetupResult result = runSetupDialog(local, listDisplayModes(), kDialogPicturePath);
        // On Cancel the dialog's edits still land in settings, but setup returns false.
        if (result == SetupResult::Cancel) {
            settings = local;
            return false;
        }
    }
    settings = local;
    // The parser sets width and height together from --size, so height holds a value whenever
    // width does.
    if (options_.width) {
        settings.width = *options_.width;
        settings.height = *options_.height;
    }
    // --fullscreen can only turn fullscreen on, and it does nothing in the offline modes.
    if (options_.fullscreen && !options_.offline())
        settings.fullscreen = true;
    if (options_.verticalSync)
        settings.verticalSync = true;
    return true;
}

bool ApplicationTest::load()
{
    const bool capturing = options_.offline();

    soundDevice = makeRef<SoundDevice>();
    // Every offline mode gets kNoSoundDevice, --no-sound gets a silent device, and only the
    // remaining case opens the default output.
    int output = capturing ? audio::kNoSoundDevice : options_.noSound ? audio::kSilentDevice : audio::kDefaultDevice;
    if (!audio::init(output, 44100, audio::kDeviceLatency)) {
        reportFailure("cannot start the sound: " + audio::lastError() + " (--no-sound plays the demo without it)");
        return false;
    }
    audio::start();
    soundDevice->initialised = true;

    // Capture mode renders offline: no loading tune, no loading picture.
    Ref<Song> tune;
    LoadingScreen loadingScreen;
    if (!capturing) {
        tune = Song::open(kLoadingTunePath);
        if (tune) {
            // At 60 beats per minute and 0.001 beats per millisecond, one beat is one second, so
            // the tune's beat reads as seconds played; waitForLoadingTune counts on this.
            tune->beatsPerMinute = 60;
            tune->beatsPerMillisecond = 0.001f;
            tune->beat = 0.0f;
            tune->setLoop();
            audio::channelPlay(tune->channel, true);
        } else {
            std::fprintf(stderr, "orvo: no loading tune (%s: %s)\n", kLoadingTunePath, audio::lastError().c_str());
        }
        // A missing loading picture is not fatal; when it loads, it is drawn and presented once
        // before the long loading steps.
        if (loadingScreen.load(kLoadingPicturePath)) {
            loadingScreen.draw();
            present();
        }
    }

    // Without KHR_debug the run goes on with errors uncounted rather than stopping.
    if (options_.glDebug && !GLErrorLog::install())
        std::fprintf(stderr, "orvo: --gl-debug: this GL context has no KHR_debug; errors are not counted\n");
    device = makeRef<Device>(); // gives GL every state it caches
    // instance(r) is called only to create each registry before loadContent fills it; unload
    // destroys the same four.
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::instance(r);
    Perlin::create();

    if (!loadContent())
        return false;
    // Decoding the soundtrack is the longest step; it comes after the
    // content, so that a damaged file stops the start without waiting for it.
    soundtrack = Song::open(kSoundtrackPath);
    if (!soundtrack) {
        reportFailure(std::string("cannot open ") + kSoundtrackPath + ": " + audio::lastError());
        return false;
    }
    // The two rates must agree: 140 beats per minute is 140 / 60000 = 0.0023333 beats per
    // millisecond.
    soundtrack->beatsPerMinute = kSoundtrackBeatsPerMinute;
    soundtrack->beatsPerMillisecond = kSoundtrackBeatsPerMillisecond;
    soundtrack->beat = 0.0f;
    if (!buildTimeline()) {
        reportFailure("cannot build the timeline");
        return false;
    }
    // The check needs the timeline's last end, so it can only run after buildTimeline.
    if (!checkSoundtrackLength())
        return false;
    // chooseScene, the HUD, playback and the benchmark all look scenes up in this index of the
    // built timeline.
    scenes_ = std::make_unique<SceneIndex>(Timeline::instance());
    if (!chooseScene(*scenes_))
        return false;
    // Only the benchmark is checked here; a --from at or past the last part's end would leave it
    // nothing to render.
    if (options_.benchmarking() && options_.fromBeat >= Timeline::instance().lastEnd()) {
        char line[128];
        std::snprintf(line, sizeof line, "--from lies past the end of the demo (beat %g)",
                      static_cast<double>(Timeline::instance().lastEnd()));
        reportFailure(line);
        return false;
    }
    LoadTimer::Step scenes = loadTimer_.begin("scene parts");
    // markFailed adds no message of its own, because a failing part has already printed its line.
    if (!Timeline::instance().initAll()) {
        // The part has said what it lacks, in one line.
        markFailed();
        return false;
    }
    loadTimer_.end(scenes);
    loadTimer_.print();

    // tune is null in the offline modes and when the tune failed to open, so no wait happens then.
    if (tune) {
        waitForLoadingTune(*tune);
        audio::channelStop(tune->channel);
        tune.reset();
    }
    // The fade presents each of its steps through the callback, and the picture is released once
    // it has faded out.
    loadingScreen.fadeOut([this] { present(); });
    loadingScreen.release();

    // The parser rejects --hud with --benchmark but allows it in capture, so captured frames can
    // carry the HUD.
    if (options_.hud) {
        hud_ = std::make_unique<Hud>();
        std::string error;
        if (!hud_->load(settings.width, settings.height, &error)) {
            reportFailure("cannot show the HUD: " + error);
            return false;
        }
    }

    // The benchmark test must come first, because a benchmark is also offline and so sets
    // capturing.
    if (options_.benchmarking())
        return startBenchmark();
    if (capturing)
        return startOfflineRendering();

    // In viewer mode the soundtrack starts here; --start, or --scene through chooseScene, moves it
    // to a later beat.
    audio::channelPlay(soundtrack->channel, true);
    if (options_.startBeat)
        soundtrack->seekToBeat(*options_.startBeat);
    // Playback is created last, so keys do nothing until loading has finished; it stays null
    // offline.
    playback_ = std::make_unique<PlaybackControl>(soundtrack, *scenes_);
    return true;
}

bool ApplicationTest::chooseScene(const SceneIndex& scenes)
{
    // An empty name means no scene was asked for, and nothing changes.
    if (options_.scene.empty())
        return true;
    std::string error;
    const SceneIndex::Scene* scene = scenes.find(options_.scene, &error);
    if (!scene) {
        reportFailure(error);
        return false;
    }
    // Offline, the scene gives the range: for a scene from 128 to 192, --to 150 renders beats 128
    // to 150, while --to 100 fails below. The parser forbids --from with --scene, so fromBeat can
    // be overwritten here.
    if (options_.offline()) {
        options_.fromBeat = scene->start;
        if (!options_.toBeat)
            options_.toBeat = scene->end;
        // The parser compared --to with a fromBeat of 0, so the check has to be repeated against
        // the scene's start.
        if (*options_.toBeat <= options_.fromBeat) {
            reportFailure("--to must come after the first beat of " + scene->name);
            return false;
        }
    } else {
        options_.startBeat = scene->start;
    }
    return true;
}

bool ApplicationTest::startOfflineRendering()
{
    // Without --to the render runs to the end of the timeline.
    float to = options_.toBeat ? *options_.toBeat : Timeline::instance().lastEnd();
    std::string label;
    if (options_.recording()) {
        // Either the user's --record-args, even an empty list, or the recorder's default output
        // options.
        std::vector<std::string> args =
            options_.recordArgsGiven ? options_.recordArgs : VideoRecorder::defaultOutputOptions();
        capture_ = std::make_unique<FrameCapture>(
            std::make_unique<VideoRecorder>(options_.recordFile, options_.fps, std::move(args)), options_.fps,
            options_.fromBeat, to);
        label = "recording " + options_.recordFile;
    } else {
        capture_ = std::make_unique<FrameCapture>(makeCaptureSink(options_.captureDir), options_.fps,
                                                  options_.fromBeat, to);
        label = "capture";
    }
    if (options_.firstFrame || options_.frameCount) {
        capture_->selectFrames(options_.firstFrame.value_or(0), options_.frameCount);
        // No planned frames means --from-frame points past the range; capture_ is reset so frame
        // and unload do not treat a capture as running.
        if (capture_->plannedFrames() == 0) {
            reportFailure("--from-frame " + std::to_string(options_.firstFrame.value_or(0)) +
                          " lies at or beyond the end of the range to render");
            capture_.reset();
            return false;
        }
    }
    std::string error;
    if (!capture_->prepare(&error)) {
        reportFailure(error);
        capture_.reset();
        return false;
    }
    // Whether stderr is a terminal is passed along to the progress display.
    capture_->showProgress(label, RenderProgress::stderrIsTerminal());
    return true;
}

bool ApplicationTest::startBenchmark()
{
    BenchmarkSettings run;
    run.width = settings.width;
    run.height = settings.height;
    run.fps = options_.fps;
    run.fromBeat = options_.fromBeat;
    const float end = Timeline::instance().lastEnd();
    // A --to past the end is clamped: --to 1000 renders only up to the timeline's last end.
    run.toBeat = options_.toBeat ? std::min(*options_.toBeat, end) : end;
    run.outFile = options_.benchmarkOut;
    benchmark_ = std::make_unique<BenchmarkRun>(
        run, *scenes_, [this](float beat, TimelineObserver* observer) { drawBenchmarkFrame(beat, observer); },
        [this] { present(); });
    std::string error;
    if (!benchmark_->start(device, &error)) {
        reportFailure(error);
        benchmark_.reset();
        return false;
    }
    // The frames go to the offscreen framebuffer; the window has nothing to show.
    if (benchmark_->offscreen())
        SDL_HideWindow(window());
    return true;
}

void ApplicationTest::benchmarkFrame()
{
    // Once the run has finished, further frames do nothing until quit takes effect, so finish runs
    // only once.
    if (benchmarkDone_)
        return; // the close request is on its way
    float beat = 0.0f;
    // nextFrame gives the beat of the next frame to draw, and returns false when none is left.
    if (benchmark_->nextFrame(&beat)) {
        drawBenchmarkFrame(beat, benchmark_->observer());
        return;
    }
    benchmarkDone_ = true;
    std::string error;
    if (!benchmark_->finish(&error))
        reportFailure(error);
    // The run quits whether or not finish succeeded; a failure has been reported above.
    quit();
}

void ApplicationTest::drawBenchmarkFrame(float beat, TimelineObserver* observer)
{
    GLErrorLog::setPass("frame start");
    // This is the same frame as in frame(), without the soundtrack, the freeze frame, the HUD or
    // capture.
    device->resetState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Timeline::instance().render(device, beat, observer);
    GLErrorLog::setPass("frame end");
    restoreBaseline();
}

std::unique_ptr<FrameSink> ApplicationTest::makeCaptureSink(const std::string& dir)
{
    return std::make_unique<PngFrameSink>(dir);
}

bool ApplicationTest::loadContent()
{
    LoadTimer::Step step = loadTimer_.begin("targets and programs");
    // Each step prints the one line that names the file or object it
    // stopped at; nothing is added here, so that a damaged file gives one line.
    if (!createRendererResources(settings.width, settings.height)) {
        markFailed();
        return false;
    }
    loadTimer_.end(step);
    std::string error;
    step = loadTimer_.begin("textures");
    if (!loadTextureCatalogue(&error)) {
        markFailed();
        return false;
    }
    loadTimer_.end(step);
    step = loadTimer_.begin("models");
    if (!loadModelCatalogue(&error)) {
        markFailed();
        return false;
    }
    loadTimer_.end(step);
    return true;
}

void ApplicationTest::waitForLoadingTune(Song& tune)
{
    // The tune fades to silence at its second 20.5 and stops at 21; when
    // loading took longer the wait ends at once. The wait also ends if the
    // tune wraps around before second 21 or its position stops moving.
    float beat = tune.updateBeat();
    // Worked example: if loading took 8 seconds, the fade lasts 12.5 seconds and the deadline
    // falls 14 seconds from now.
    tune.fadeTo(0.0f, 20.5f - beat);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int64_t>((21.0f - beat) * 1000.0f) + 1000);
    float previous = beat;
    while (beat < 21.0f) {
        beat = tune.updateBeat();
        // A beat smaller than the previous one means the tune has looped.
        if (beat < previous || std::chrono::steady_clock::now() > deadline)
            break;
        previous = beat;
        std::this_thread::yield();
    }
}

void ApplicationTest::unload()
{
    // Teardown runs roughly in reverse of load: the parts go first, then the registries and the
    // Perlin tables.
    benchmark_.reset();
    Timeline::destroy();
    for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
        ResourceRegistry::destroyInstance(r);
    Perlin::destroy();
    hud_.reset();
    freezeFrame_.release();
    device.reset();
    // finishCapture passes the soundtrack to the capture, so it has to run before the soundtrack
    // is released below.
    if (capture_)
        finishCapture();
    playback_.reset();
    scenes_.reset();
    soundtrack.reset();
    soundDevice.reset();
}

bool ApplicationTest::checkSoundtrackLength()
{
    // A soundtrack cut short would end the demo early, or in capture mode
    // leave the last scenes silent; one without its info frame would play
    // late against the beat.
    const PcmBuffer* pcm = audio::channelPcm(soundtrack->channel);
    // A channel with no PCM buffer is not checked and passes.
    if (!pcm)
        return true;
    if (!pcm->gapless) {
        // Without the encoder's info frame the music comes out late by the
        // encoder's delay, out of step with every cue.
        reportFailure(std::string(kSoundtrackPath) +
                      ": no encoder info frame (the file's start is damaged); the music cannot be aligned to the beat");
        return false;
    }
    // Worked example: 270.9 seconds × 1000 × 0.0023333 gives 632.1 beats.
    const double beats = pcm->seconds() * 1000.0 * soundtrack->beatsPerMillisecond;
    const double end = Timeline::instance().lastEnd();
    // The half beat is a tolerance: a file that ends at beat 631.6 passes against an end at beat
    // 632.
    if (beats + 0.5 >= end)
        return true;
    char line[256];
    std::snprintf(line, sizeof line, "%s: the soundtrack ends at beat %.1f, the demo runs to beat %.0f (the file is cut short)",
                  kSoundtrackPath, beats, end);
    reportFailure(line);
    return false;
}

void ApplicationTest::finishCapture()
{
    std::string error;
    bool recording = options_.recording();
    // A frame that failed has been reported, and has ended the capture.
    if (!capture_->finish(soundtrack.get(), &error)) {
        // captureFailed_ means frame() has already reported the failure, so the same error is not
        // reported twice.
        if (!captureFailed_)
            reportFailure(error);
    }
    else if (recording)
        std::fprintf(stderr, "orvo: recorded %s (%llu frames)\n", options_.recordFile.c_str(),
                     static_cast<unsigned long long>(capture_->framesDone()));
    capture_.reset();
}

void ApplicationTest::frame()
{
    // A benchmark takes over the frame completely; the soundtrack is not read.
    if (benchmark_) {
        benchmarkFrame();
        return;
    }
    if (capture_) {
        // After a failure, only the close request the failure made is awaited.
        if (captureFailed_)
            return;
        // Once the capture wants no more frames, the range is done, and the run quits.
        if (!capture_->wantsFrame()) {
            quit();
            return;
        }
        // The soundtrack is positioned first, so the updateBeat below reads the capture's
        // position.
        capture_->positionSoundtrack(*soundtrack);
    }

    float beat = soundtrack->updateBeat();
    // In capture the frame's beat comes from the capture itself, not from the clock-driven
    // position.
    if (capture_)
        beat = capture_->frameBeat();
    audio::update(200);
    GLErrorLog::setPass("frame start");
    device->resetState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    int w = 0, h = 0;
    // The drawable size is in pixels and can differ from the window size, so the freeze frame, the
    // HUD and the read-back all use it.
    SDL_GL_GetDrawableSize(window(), &w, &h);
    const bool paused = playback_ && playback_->paused();
    bool active = true;
    // While paused, a stored frame at the same beat and size is redrawn instead of rendering the
    // timeline again; seeking or resizing forces a fresh render.
    if (paused && freezeFrame_.holds(beat, w, h)) {
        freezeFrame_.draw(*device);
    } else {
        // render returns false once no part is active; the frame is still captured before the quit
        // at the end.
        active = Timeline::instance().render(device, beat);
        GLErrorLog::setPass("frame end");
        // Only a paused frame that actually rendered is stored; any other frame clears the stored
        // one.
        if (paused && active)
            freezeFrame_.capture(beat, w, h);
        else
            freezeFrame_.clear();
    }
    if (hud_ && active)
        hud_->draw(*device, w, h, beat, *scenes_, paused);
    restoreBaseline();

    if (capture_) {
        GLErrorLog::setPass("capture read-back");
        std::string error;
        // The read-back happens after restoreBaseline, so the pixels read are those of the
        // finished frame, HUD included.
        if (!capture_->grab(w, h, soundtrack.get(), &error)) {
            reportFailure(error);
            captureFailed_ = true;
            quit();
            return;
        }
    }
    if (!active)
        quit();
}

void ApplicationTest::restoreBaseline()
{
    // Everything the device caches goes through it, so that the next frame's
    // states are compared against what GL really holds.
    DepthStencilState depth;
    depth.depthTest = true;
    depth.depthWrite = true;
    device->applyDepthStencilState(depth);
    RasterState raster = device->rasterState();
    raster.cullEnabled = true;
    device->applyRasterState(raster);
    // Applying additive first puts the one, one blend function into GL and into the cache; the
    // copy then only turns blending off and keeps that function.
    device->applyBlendState(BlendState::additive()); // blend function one, one
    BlendState off = device->blendState();
    off.enabled = false;
    device->applyBlendState(off);
    device->unbindTexture(0, GL_TEXTURE_2D);
    // Not cached by the device.
    glDisable(GL_ALPHA_TEST);
    glListBase(0);
}

void ApplicationTest::onKeyDown(int32_t key, int32_t)
{
    if (playback_)
        playback_->keyDown(key);
}

void ApplicationTest::onKeyUp(int32_t key, int32_t)
{
    // Escape quits in every mode, including offline ones where there is no playback.
    if (key == KeyEscape)
        quit();
    else if (playback_)
        playback_->keyUp(key);
}

void ApplicationTest::onResize(int32_t width, int32_t height)
{
    // These fields are only stored here; frame reads the drawable size itself.
    clientWidth = width;
    clientHeight = height;
}

bool ApplicationTest::buildTimeline()
{
    // The scene parts join the timeline here, in time order, as they are
    // built; the overlay goes last, over the whole demo.
    Timeline::instance().add(corvane::Ref<Part>(new cubeworld::CubeWorld()), 0.0f, 128.0f);
    // Each part starts at the beat where the one before ends, so from 0 to 632 there is no gap and
    // no overlap.
    Timeline::instance().add(corvane::Ref<Part>(new cylinderworld::CylinderWorld()), 128.0f, 192.0f);
    Timeline::instance().add(corvane::Ref<Part>(new maskiner::Maskiner()), 192.0f, 256.0f);
    Timeline::instance().add(corvane::Ref<Part>(new electricchair::ElectricChair()), 256.0f, 336.0f);
    Timeline::instance().add(corvane::Ref<Part>(new cathedral::Cathedral()), 336.0f, 384.0f);
    Timeline::instance().add(corvane::Ref<Part>(new flowers::Flowers()), 384.0f, 448.0f);
    Timeline::instance().add(corvane::Ref<Part>(new cubestormer::CubeStormer()), 448.0f, 560.0f);
    Timeline::instance().add(corvane::Ref<Part>(new outro::Outro()), 560.0f, 632.0f);
    // The overlay is added last and spans every beat from 0 to 632.
    Timeline::instance().add(corvane::Ref<Part>(new Overlay()), 0.0f, 632.0f);
    return true;
}

} // namespace orvo
