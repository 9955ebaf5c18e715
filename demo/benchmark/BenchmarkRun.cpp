#include "benchmark/BenchmarkRun.h"

#include "benchmark/HeapCounter.h"
#include "gpu/Shader.h"
#include "gpu/StreamClock.h"
#include "gpu/Texture.h"
#include "loaders/ResourceRegistry.h"
#include "renderer/DeferredScenePart.h"
#include "renderer/ScreenQuad.h"
#include "viewer/RenderProgress.h"

#include <GL/glew.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>

namespace orvo {

using namespace corvane;

namespace {

// Reference frames per batch and kind, after one unmeasured frame of each.
constexpr int kReferenceBatch = 8;

// Writes both G-buffer targets from a full-screen quad given in clip space.
const char* const kFillVertex = R"(
varying vec2 coord;
void main()
{
    coord = gl_MultiTexCoord0.xy;
    gl_Position = gl_Vertex;
}
)";
const char* const kFillFragment = R"(
varying vec2 coord;
void main()
{
    gl_FragData[0] = vec4(coord, 0.5, 0.25);
    gl_FragData[1] = vec4(0.0, 0.0, 1.0, 10.0 + coord.x);
}
)";

// Returns "unknown" where glGetString gives null, which it does on an error such as having no
// current context.
std::string glString(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "unknown";
}

// Counts each /proc/cpuinfo line starting with "model name" as one processor and takes the text
// after ": " from the first of them, so "model name\t: X" yields "X". It then appends the system
// name, release and machine from uname; any part whose source cannot be read is left out.
std::string machineDescription()
{
    std::string cpu;
    int processors = 0;
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) == 0) {
            ++processors;
            if (cpu.empty() && line.find(':') != std::string::npos)
                cpu = line.substr(line.find(':') + 2);
        }
    }
    std::string text = cpu.empty() ? "unknown processor" : cpu;
    if (processors > 0)
        text += ", " + std::to_string(processors) + " processor" + (processors == 1 ? "" : "s");
    struct utsname name {};
    if (uname(&name) == 0)
        text += std::string(", ") + name.sysname + " " + name.release + " " + name.machine;
    return text;
}

// The three averages from /proc/loadavg as the file writes them, or "unknown" when the file cannot
// be read or has fewer than three fields.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(file >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of the whole process so far, all its threads together.
double processCpuMs()
{
    timespec t {};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return 0.0;
    // Seconds and nanoseconds combine into milliseconds: 2 s and 500000 ns give 2000.5.
    return static_cast<double>(t.tv_sec) * 1.0e3 + static_cast<double>(t.tv_nsec) * 1.0e-6;
}

} // namespace

bool checkWritable(const std::string& path, std::string* error)
{
    struct stat info {};
    // Remembers whether the file existed, so that a file created only by the trial open can be
    // removed afterwards.
    const bool existed = stat(path.c_str(), &info) == 0;
    if (existed && S_ISDIR(info.st_mode)) {
        if (error)
            *error = "cannot write " + path + ": it is a directory";
        return false;
    }
    // Append mode creates a missing file but never truncates an existing one, so the trial leaves
    // existing contents as they were.
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    if (!existed)
        std::remove(path.c_str());
    return true;
}

BenchmarkRun::BenchmarkRun(BenchmarkSettings settings, const SceneIndex& scenes, DrawFrame draw, Present present)
    : settings_(std::move(settings)), scenes_(scenes), draw_(std::move(draw)), present_(std::move(present))
{
}

BenchmarkRun::~BenchmarkRun()
{
    // Detaches the timer from the scene parts before timer_ is destroyed with the other members,
    // so no part keeps a pointer to it. The process-wide counters are also switched off in case
    // finish() was never reached.
    attachTimer(nullptr);
    HeapCounter::setCounting(false);
    StreamClock::setEnabled(false);
    if (device_ && standIn_)
        device_->setWindowStandIn({});
}

uint64_t BenchmarkRun::plannedFrames() const
{
    if (settings_.toBeat <= settings_.fromBeat)
        return 0;
    // The frames whose beat lies before the end.
    const double step = 140.0 / (60.0 * settings_.fps);
    // With fromBeat 0, toBeat 1 and fps 60, the step is about 0.03889 beats and 1 / 0.03889 ≈ 25.7
    // rounds up to 26. beatOfFrame(25) ≈ 0.972 lies below the end and beatOfFrame(26) ≈ 1.011 does
    // not, so the run has 26 frames.
    uint64_t n = static_cast<uint64_t>(std::ceil((settings_.toBeat - settings_.fromBeat) / step));
    // The two loops correct the estimate wherever rounding in the division disagrees with
    // beatOfFrame(), which is the function that decides when the run ends.
    while (n > 0 && beatOfFrame(n - 1) >= settings_.toBeat)
        --n;
    while (beatOfFrame(n) < settings_.toBeat)
        ++n;
    return n;
}

double BenchmarkRun::beatOfFrame(uint64_t k) const
{
    // Computed from the frame index instead of by summing steps, so rounding errors do not
    // accumulate over a long run.
    return settings_.fromBeat + static_cast<double>(k) * 140.0 / (60.0 * settings_.fps);
}

bool BenchmarkRun::start(const Ref<Device>& device, std::string* error)
{
    device_ = device;
    report_ = BenchmarkReport();
    report_.width = settings_.width;
    report_.height = settings_.height;
    report_.fps = settings_.fps;
    report_.fromBeat = settings_.fromBeat;
    report_.toBeat = settings_.toBeat;
    // The renderer and machine strings are read here, while the caller's GL context is current.
    report_.renderer = glString(GL_RENDERER) + ", OpenGL " + glString(GL_VERSION);
    report_.machine = machineDescription();
    for (const SceneIndex::Scene& s : scenes_.scenes())
        report_.scenes.push_back({s.name, s.start, s.end});
    report_.frames.reserve(plannedFrames()); // no allocation of ours inside the measured frames
    const size_t batches = 2 * scenes_.scenes().size() + 3; // scene changes, start and end
    report_.gBufferPassBatchMs.reserve(batches);
    clearSwapTimes_.reserve(batches * kReferenceBatch);
    gBufferPassTimes_.reserve(batches * kReferenceBatch);
    gBufferPassCpuTimes_.reserve(batches * kReferenceBatch);
    report_.gpuTimed = StepTimer::available();
    report_.allocationsCounted = HeapCounter::installed();

    // The fill pass draws into the renderer's own G-buffer, so it gets that framebuffer's formats
    // and size. Without it start() fails before any GL object is made.
    gBuffer_ = ResourceRegistry::instance(Registry::Framebuffers).findAs<Framebuffer>("GBuffer");
    if (!gBuffer_) {
        if (error)
            *error = "the benchmark needs the renderer's framebuffer GBuffer";
        return false;
    }
    auto vertex = makeRef<Shader>(ShaderKind::Vertex);
    vertex->setName("benchmark G-buffer fill (vertex)");
    vertex->setSource(kFillVertex);
    auto fragment = makeRef<Shader>(ShaderKind::Fragment);
    fragment->setName("benchmark G-buffer fill (fragment)");
    fragment->setSource(kFillFragment);
    gBufferFill_ = makeRef<Program>();
    gBufferFill_->setName("benchmark_gbuffer_fill");
    gBufferFill_->setVertexShader(vertex);
    gBufferFill_->setFragmentShader(fragment);
    if (!gBufferFill_->link()) {
        if (error)
            *error = "cannot build the benchmark's G-buffer pass";
        return false;
    }

    // The window's stand-in: colour and depth-stencil of the render size.
    // Where the driver refuses it the frames go to the window.
    auto colour = makeRef<Texture2D>();
    colour->create(settings_.width, settings_.height, TextureFormat::RGBA);
    auto depth = makeRef<Texture2D>();
    depth->create(settings_.width, settings_.height, TextureFormat::Depth24Stencil8);
    auto standIn = makeRef<Framebuffer>();
    standIn->setSize(settings_.width, settings_.height);
    standIn->attach(0, colour);
    standIn->attach(6, depth);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (standIn->create()) {
        standIn_ = standIn;
        device_->setWindowStandIn(standIn_);
    } else {
        std::fprintf(stderr, "orvo: --benchmark: no offscreen framebuffer, rendering into the window\n");
    }
    report_.offscreen = offscreen();

    // Without timer queries timer_ stays null, and endMeasuredFrame() leaves the step times at
    // their defaults.
    if (report_.gpuTimed)
        timer_ = std::make_unique<StepTimer>();
    // The total is at least 1, so an empty beat range still gives the progress display a positive
    // total.
    progress_ = std::make_unique<RenderProgress>("benchmark", std::max<uint64_t>(plannedFrames(), 1),
                                                 RenderProgress::stderrIsTerminal());
    return true;
}

void BenchmarkRun::attachTimer(StepTimer* timer)
{
    // Does nothing when no timeline exists. Passing null detaches the timer from every deferred
    // scene part.
    if (!Timeline::exists())
        return;
    for (const TimelineEntry& e : Timeline::instance().entries())
        if (auto* scene = dynamic_cast<DeferredScenePart*>(e.part.get()))
            scene->setProfiler(timer);
}

void BenchmarkRun::warmUp()
{
    // One frame of every scene in range, so that no measured frame pays for
    // the driver's first sight of a program or a state.
    for (const SceneIndex::Scene& s : scenes_.scenes()) {
        // Only scenes that overlap [fromBeat, toBeat) are drawn, each at its first beat inside the
        // range. The null observer keeps these updates out of any frame's update time.
        if (s.end <= settings_.fromBeat || s.start >= settings_.toBeat)
            continue;
        draw_(std::max(s.start, settings_.fromBeat), nullptr);
        present_();
    }
    // Waits for the warm-up's GPU work so that it does not spill into the first measured frame.
    glFinish();
}

void BenchmarkRun::measureReferences()
{
    // Drains the previous frame's GPU work so that the first reference frame does not pay for it.
    glFinish();
    auto clearSwap = [this] {
        device_->resetState();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    };
    std::vector<double> batch;
    // Nine rounds, each drawing a clear-and-swap frame and then a G-buffer frame. Round 0 is
    // discarded, so each batch adds eight timings per kind.
    for (int i = 0; i <= kReferenceBatch; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            const double cpuStart = processCpuMs();
            const Clock::time_point start = Clock::now();
            if (kind == 0)
                clearSwap();
            else
                drawGBufferPass();
            present_();
            // glFinish puts the GPU's work inside the wall time, as the measured frames get it
            // through nextFrame().
            glFinish();
            if (i == 0)
                continue; // the first of each kind only brings the driver back to it
            const double ms = milliseconds(Clock::now() - start);
            (kind == 0 ? clearSwapTimes_ : gBufferPassTimes_).push_back(ms);
            if (kind == 1) {
                batch.push_back(ms);
                gBufferPassCpuTimes_.push_back(processCpuMs() - cpuStart);
            }
        }
    }
    // Only this batch's median goes into the per-batch list. The four report figures are
    // recomputed over every batch so far, so after the last call they cover the whole run.
    report_.gBufferPassBatchMs.push_back(median(batch));
    report_.clearSwapMs = median(clearSwapTimes_);
    report_.gBufferPassMs = median(gBufferPassTimes_);
    report_.gBufferPassCpuMs = median(gBufferPassCpuTimes_);
    // One batch adds 8 here, so three batches give 24.
    report_.referenceFrames = static_cast<int>(gBufferPassTimes_.size());
}

void BenchmarkRun::drawGBufferPass()
{
    Device& device = *device_;
    device.resetState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    device.bindFramebuffer(gBuffer_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    device.applyDepthStencilState(DepthStencilState());
    device.useProgram(gBufferFill_);
    drawClipSpaceQuad();
    device.useProgram({});
    device.bindBackBuffer(settings_.width, settings_.height);
}

bool BenchmarkRun::nextFrame(float* beat)
{
    if (!started_) {
        started_ = true;
        // The load average is read before the warm-up, so it shows the machine before the
        // benchmark's own work; finish() appends a second reading.
        const std::string loadBefore = loadAverage();
        warmUp();
        report_.loadAverage = loadBefore;
        // The timer and counters come on only after the warm-up, so its frames are neither timed
        // nor counted.
        attachTimer(timer_.get());
        StreamClock::setEnabled(true);
        HeapCounter::setCounting(true);
    } else {
        // The previous frame ends here, after its swap and a glFinish, so its wall time covers
        // drawing, presenting and the GPU's work.
        glFinish();
        endMeasuredFrame(Clock::now());
    }
    // Past the end, the last reference batch is taken after the final frame has been closed.
    if (beatOfFrame(next_) >= settings_.toBeat) {
        measureReferences();
        return false;
    }
    *beat = static_cast<float>(beatOfFrame(next_));
    ++next_;
    const SceneIndex::Scene* scene = scenes_.at(*beat);
    // The scene's index in scenes_.scenes() by pointer difference, or -1 for a beat in no scene.
    // Because lastScene_ starts at -2, the first frame always differs and triggers the opening
    // reference batch.
    const int sceneIndex = scene ? static_cast<int>(scene - scenes_.scenes().data()) : -1;
    if (sceneIndex != lastScene_)
        measureReferences();
    lastScene_ = sceneIndex;
    // Opened after any reference batch, so that batch stays out of the frame's figures. Beat and
    // scene are set afterwards because beginMeasuredFrame() resets frame_.
    beginMeasuredFrame();
    frame_.beat = *beat;
    frame_.scene = sceneIndex;
    return true;
}

void BenchmarkRun::beginMeasuredFrame()
{
    frame_ = BenchmarkFrame();
    frameOpen_ = true;
    // Each counter's start value is kept, and the frame stores the difference at its end. The wall
    // clock is read last, so the other readings fall outside the frame's time.
    streamingAtStart_ = StreamClock::seconds();
    allocationsAtStart_ = HeapCounter::ownAllocations();
    cpuAtStart_ = processCpuMs();
    frameStart_ = Clock::now();
}

void BenchmarkRun::endMeasuredFrame(Clock::time_point now)
{
    // Ignores a call when no frame is open, so a frame is never recorded twice.
    if (!frameOpen_)
        return;
    frameOpen_ = false;
    frame_.frameMs = milliseconds(now - frameStart_);
    frame_.cpuMs = processCpuMs() - cpuAtStart_;
    frame_.streamingMs = (StreamClock::seconds() - streamingAtStart_) * 1.0e3;
    frame_.allocations = HeapCounter::ownAllocations() - allocationsAtStart_;
    // collect() waits for the frame's query results. Dividing nanoseconds by 1e6 gives
    // milliseconds, so 2500000 ns becomes 2.5 ms.
    if (timer_) {
        timer_->collect();
        for (int s = 1; s <= kFrameStepCount; ++s)
            frame_.stepMs[s] = timer_->last(s) / 1.0e6;
    }
    report_.frames.push_back(frame_);
    // Progress advances by closed frames, counted against plannedFrames() given in start().
    progress_->update(report_.frames.size());
}

// Times one part's update. afterUpdate adds rather than assigns, so a frame with several parts
// sums them all, and beginMeasuredFrame() zeroes the sum.
void BenchmarkRun::beforeUpdate(Part&) { updateStart_ = Clock::now(); }

void BenchmarkRun::afterUpdate(Part&) { frame_.updateMs += milliseconds(Clock::now() - updateStart_); }

bool BenchmarkRun::finish(std::string* error)
{
    // The counters and the timer are switched off first, so printing the report and writing the
    // file are not counted.
    HeapCounter::setCounting(false);
    StreamClock::setEnabled(false);
    attachTimer(nullptr);
    if (progress_)
        progress_->finish();
    // The figure becomes "before, after", with the second reading taken now.
    report_.loadAverage += ", " + loadAverage();
    std::fputs(report_.table().c_str(), stdout);
    std::fflush(stdout);
    // With no output file only the table is printed.
    if (settings_.outFile.empty())
        return true;
    std::ofstream out(settings_.outFile, std::ios::binary | std::ios::trunc);
    out << report_.json();
    out.close();
    // Checked after close(), so a failure while flushing is reported too.
    if (!out) {
        if (error)
            *error = "cannot write the benchmark figures to " + settings_.outFile;
        return false;
    }
    return true;
}

} // namespace orvo
