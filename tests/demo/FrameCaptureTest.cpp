// Frame capture: files that are whole or absent, encoders that keep the
// frame order and stop at the first failure, the pipelined read-back
// against the plain one, and the whole loop stopping on a full disk.

#include "app/ApplicationTest.h"
#include "app/CaptureFile.h"
#include "app/FrameCapture.h"
#include "app/PngFrameSink.h"
#include "support/FillPart.h"
#include "support/GLTestContext.h"
#include "support/Mp3Fixture.h"
#include "support/PngRead.h"
#include "support/Unprivileged.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using orvo::test::Image;

// A fresh directory for one test, removed afterwards.
struct ScratchDir {
    ScratchDir()
    {
        // The counter lets two ScratchDirs in one test, such as plainDir and pipelinedDir, get
        // distinct paths. The process id keeps parallel test processes apart.
        static int count = 0;
        path = fs::temp_directory_path() /
               ("orvo_framecapture_" + std::to_string(getpid()) + "_" + std::to_string(count++));
        // Clears anything left under the same name by an earlier run, so each test starts from an
        // empty directory.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // Gives the owner full rights back first, so that remove_all can enter a directory a test
        // left with read and search only. The error_code overloads keep the destructor from
        // throwing when cleanup fails.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorting makes comparisons with expected lists, which are built in frame order, independent
    // of the order the directory iterator returns entries.
    std::sort(names.begin(), names.end());
    return names;
}

std::string frameName(uint64_t k)
{
    // Asks framePath with an empty directory and keeps only the file name, so callers can join it
    // to whichever scratch directory a sink wrote into.
    return fs::path(PngFrameSink::framePath("", k)).filename().string();
}

// System calls with a disk that holds `capacity` bytes in all and then
// reports that it is full, counting what it was given.
struct SmallDisk {
    explicit SmallDisk(long capacity) : left(capacity)
    {
        calls = FileCalls::system();
        // Replaces only write. Open, close and rename stay the real calls, so the full disk shows
        // up only as failed or short writes.
        calls.write = [this](int fd, const void* data, size_t size) -> ssize_t {
            long room = left.load();
            // Reserves bytes with a compare-exchange loop because several sink workers write at
            // once. A failed exchange reloads room and tries again. For example, with 1000 left
            // and a 4096-byte write, 1000 are reserved, left drops to 0, 1000 bytes are written,
            // and the next call sees 0 and fails with ENOSPC.
            while (room > 0 && !left.compare_exchange_weak(room, room - static_cast<long>(std::min<size_t>(size, room))))
                ;
            if (room <= 0) {
                errno = ENOSPC;
                return -1;
            }
            // A partial write, as a filling disk gives, then ENOSPC.
            return ::write(fd, data, std::min<size_t>(size, static_cast<size_t>(room)));
        };
    }
    // Bytes still free on the pretend disk, shared by every thread that writes through calls.
    std::atomic<long> left;
    // The write lambda captures this, so the SmallDisk must stay in place and outlive every sink
    // given a copy of these calls.
    FileCalls calls;
};

// A frame of width × height RGB pixels, rows bottom up, that differs from
// every other frame number and does not compress to nothing.
std::vector<uint8_t> patternFrame(int width, int height, int k)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The uint8_t casts wrap each channel modulo 256. The products of x, y and k give
            // every row and frame different bytes, so a row or frame written in the wrong place
            // cannot match by chance.
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(x * 7 + k * 31);
            p[1] = static_cast<uint8_t>(y * 13 + k);
            p[2] = static_cast<uint8_t>((x * y + k * 101) ^ (x << 3));
        }
    return rgb;
}

// Whether the PNG holds exactly the frame (PNGs are stored top row first).
::testing::AssertionResult holdsFrame(const fs::path& png, int width, int height, const std::vector<uint8_t>& rgb)
{
    Image image;
    if (!orvo::test::readPng(png.string(), image))
        return ::testing::AssertionFailure() << png << " is not a whole PNG";
    if (image.width != width || image.height != height || image.channels != 3)
        return ::testing::AssertionFailure() << png << " has the wrong size";
    // PNG row y is compared with frame row height-1-y. With height 23, PNG row 0 is checked
    // against frame row 22.
    for (int y = 0; y < height; ++y)
        if (std::memcmp(image.pixel(0, y), &rgb[static_cast<size_t>(height - 1 - y) * width * 3],
                        static_cast<size_t>(width) * 3) != 0)
            return ::testing::AssertionFailure() << png << " differs in row " << y;
    return ::testing::AssertionSuccess();
}

// ---- One file: whole under its name, or not there at all. ----

// Stretches of one run's frames, cut anywhere, hold each of its frames
// once, at the beat the run gives it; a stretch that runs past the end
// stops there, and one that starts beyond it holds nothing.
TEST(FrameCapture, StretchesOfTheFramesTileTheWholeRun)
{
    FrameCapture whole(std::make_unique<PngFrameSink>("unused"), 24.0, 300.0f, 310.0f);
    const uint64_t n = whole.plannedFrames();
    // At 140 beats a minute and 24 frames a second, a frame lasts 140/60/24 = 7/72 beat. The ten
    // beats from 300 hold k = 0 to 102, since 103 × 7/72 ≈ 10.01 reaches 310.
    ASSERT_EQ(n, 103u); // beats 300 + k × 7/72 below 310

    struct Cut {
        uint64_t first;
        std::optional<uint64_t> count;
        uint64_t expected;
    };
    // Each cut is given as first frame, count and frames expected. {14, none} runs to the end: 103
    // − 14 = 89. {90, 100} is clamped to 103 − 90 = 13. {102, 5} keeps only the last frame. A
    // first frame of 103 or 200 lies past the end and yields nothing.
    const Cut cuts[] = {{0, 13, 13}, {13, 1, 1}, {14, std::nullopt, 89}, {90, 100, 13}, {102, 5, 1}, {103, 5, 0}, {200, {}, 0}};
    for (const Cut& c : cuts) {
        FrameCapture part(std::make_unique<PngFrameSink>("unused"), 24.0, 300.0f, 310.0f);
        part.selectFrames(c.first, c.count);
        EXPECT_EQ(part.plannedFrames(), c.expected) << "from frame " << c.first;
        for (uint64_t k = 0; k < part.plannedFrames(); ++k)
            EXPECT_EQ(part.beatOfFrame(k), whole.beatOfFrame(c.first + k)) << "frame " << c.first + k;
    }
}

// Every case starts from an earlier whole file under the final name. A success must replace it
// entirely. A failure must leave it untouched, produce one line of error, and leave that name as
// the only entry in the directory, so no temporary file stays behind.
TEST(CaptureFile, AFailureAtAnyStepLeavesNoFileAndNamesTheFinalOne)
{
    struct Case {
        const char* what;
        std::function<void(FileCalls&)> breakIt;
        const char* message; // the start of the line, before the path
        bool done;
    } cases[] = {
        {"everything works", [](FileCalls&) {}, "", true},
        {"writes of 7 bytes at most",
         [](FileCalls& c) { c.write = [](int fd, const void* d, size_t n) { return ::write(fd, d, std::min<size_t>(n, 7)); }; },
         "", true},
        {"interrupted writes",
         [](FileCalls& c) {
             // Held in a shared_ptr so that copies of the std::function share one toggle. Every
             // other call fails with EINTR before any byte is written, and the call after it
             // writes.
             auto flip = std::make_shared<bool>(false);
             c.write = [flip](int fd, const void* d, size_t n) -> ssize_t {
                 if ((*flip = !*flip)) {
                     errno = EINTR;
                     return -1;
                 }
                 return ::write(fd, d, n);
             };
         },
         "", true},
        {"the directory refuses new files",
         [](FileCalls& c) {
             c.open = [](const char*, int, mode_t) {
                 errno = EACCES;
                 return -1;
             };
         },
         "cannot create", false},
        {"the disk fills up",
         [](FileCalls& c) {
             c.write = [](int, const void*, size_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
         },
         "cannot write", false},
        {"a write that takes nothing",
         [](FileCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return 0; }; }, "cannot write",
         false},
        {"the last blocks fail at close",
         [](FileCalls& c) {
             // Closes the real descriptor, so it is not leaked, then reports EIO as if the last
             // blocks failed at close. A close error must count as a failed write.
             c.close = [](int fd) {
                 ::close(fd);
                 errno = EIO;
                 return -1;
             };
         },
         "cannot write", false},
        {"the rename fails",
         [](FileCalls& c) {
             c.rename = [](const char*, const char*) {
                 errno = EXDEV;
                 return -1;
             };
         },
         "cannot name", false},
    };
    const std::string bytes(10000, 'x');
    const std::string earlier = "an earlier, whole file";
    for (const Case& c : cases) {
        ScratchDir dir;
        const fs::path path = dir.path / "frame_000003.png";
        { std::ofstream(path) << earlier; }
        FileCalls calls = FileCalls::system();
        c.breakIt(calls);
        std::string error;
        const bool done = CaptureFile::writeWhole(calls, path.string(), bytes.data(), bytes.size(), &error);
        EXPECT_EQ(done, c.done) << c.what << ": " << error;
        EXPECT_EQ(filesIn(dir.path), std::vector<std::string>{"frame_000003.png"}) << c.what;
        std::ifstream in(path, std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.done) {
            EXPECT_EQ(contents, bytes) << c.what;
        } else {
            EXPECT_EQ(contents, earlier) << c.what << ": the finished file must stay as it was";
            // rfind with position 0 tests for a prefix: the error must begin with the step's words
            // and the path, followed by ": ".
            EXPECT_EQ(error.rfind(std::string(c.message) + " " + path.string() + ": ", 0), 0u) << c.what << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
        }
    }
}

// ---- The sink: order, bounded memory, failures. ----

struct SinkRun {
    bool ok = true;
    std::string error;
    // Counts only frames for which writeFrame returned true, so later checks can bound how many
    // frames got past the point where the disk failed.
    int accepted = 0; // frames writeFrame took
};

SinkRun writeFrames(PngFrameSink& sink, int width, int height, int frames, const AudioSpan& sound = {})
{
    SinkRun run;
    // The order the sink needs is prepare, then begin, then writeFrame for each frame, then end.
    run.ok = sink.prepare(&run.error) && sink.begin(width, height, sound, &run.error);
    for (int k = 0; run.ok && k < frames; ++k) {
        std::vector<uint8_t> rgb = patternFrame(width, height, k);
        run.ok = sink.writeFrame(rgb.data(), &run.error);
        if (run.ok)
            ++run.accepted;
    }
    std::string endError;
    // end runs even after a failure, told through run.ok, so the sink can drain and stop its
    // workers. Its error replaces run.error only when nothing failed before, which keeps the first
    // failure.
    if (!sink.end(sound, run.ok, &endError) && run.ok) {
        run.ok = false;
        run.error = endError;
    }
    return run;
}

TEST(PngFrameSink, FramesArriveWholeAndInOrderWhateverTheWorkers)
{
    struct Case {
        int workers, slots;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 8}};
    const int w = 37, h = 23, frames = 12; // rows of 111 bytes: no alignment to lean on
    for (const Case& c : cases) {
        ScratchDir dir;
        PngFrameSink::Options options;
        options.workers = c.workers;
        options.slots = c.slots;
        PngFrameSink sink(dir.path.string(), options);
        SinkRun run = writeFrames(sink, w, h, frames);
        ASSERT_TRUE(run.ok) << run.error;
        std::vector<std::string> expected;
        for (int k = 0; k < frames; ++k) {
            expected.push_back(frameName(k));
            EXPECT_TRUE(holdsFrame(dir.path / frameName(k), w, h, patternFrame(w, h, k)))
                << c.workers << " workers, " << c.slots << " slots";
        }
        // Also shows that the probe file from prepare and any temporary files have been removed.
        EXPECT_EQ(filesIn(dir.path), expected) << "no probe or temporary file is left";
    }
}

TEST(PngFrameSink, AFullDiskStopsTheFramesSoonAndLeavesOnlyWholeOnes)
{
    const int w = 64, h = 48;
    // Room for a few frames and part of the next, or for all the frames
    // (under 400 kB) but not the ten seconds of soundtrack (1.7 MB).
    const std::vector<int16_t> samples(44100 * 10 * 2, 1000);
    struct Case {
        int workers, slots;
        long capacity;
        bool failsOnAFrame;
    } cases[] = {{0, 0, 30000, true}, {1, 2, 30000, true}, {3, 4, 30000, true}, {2, 3, 1000000, false}};
    for (const Case& c : cases) {
        ScratchDir dir;
        SmallDisk disk(c.capacity);
        PngFrameSink::Options options;
        options.workers = c.workers;
        options.slots = c.slots;
        options.calls = disk.calls;
        PngFrameSink sink(dir.path.string(), options);
        // The samples are interleaved stereo, so the frame count is half the array: 441000 frames
        // at 44100 Hz.
        AudioSpan sound{samples.data(), samples.size() / 2, 44100};
        const int frames = 40;
        SinkRun run = writeFrames(sink, w, h, frames, sound);
        const std::string label = std::to_string(c.workers) + " workers, capacity " + std::to_string(c.capacity);
        ASSERT_FALSE(run.ok) << label;
        EXPECT_NE(run.error.find("No space left on device"), std::string::npos) << label << ": " << run.error;
        // The whole frames are 0 .. n-1; nothing else is there.
        std::vector<std::string> files = filesIn(dir.path);
        std::vector<std::string> expected;
        // Whatever number n of files survived, they must be frames 0 to n−1 and each one whole,
        // with no gap and no half-written file.
        for (size_t k = 0; k < files.size(); ++k) {
            expected.push_back(frameName(k));
            EXPECT_TRUE(holdsFrame(dir.path / frameName(k), w, h, patternFrame(w, h, static_cast<int>(k)))) << label;
        }
        EXPECT_EQ(files, expected) << label;
        if (c.failsOnAFrame) {
            // The failing file is frame n, the first one after the whole ones.
            EXPECT_EQ(run.error, "cannot write " + (dir.path / frameName(files.size())).string() +
                                     ": No space left on device")
                << label;
            // The renderer hears of it within the frames the pool holds.
            EXPECT_LE(run.accepted, static_cast<int>(files.size()) + c.slots + c.workers + 1) << label;
            EXPECT_LT(run.accepted, frames) << label;
        } else {
            // A million bytes holds all 40 frames, so the only failure comes from the soundtrack
            // written in end.
            EXPECT_EQ(files.size(), static_cast<size_t>(frames)) << label;
            EXPECT_EQ(run.error, "cannot write " + (dir.path / "soundtrack.wav").string() + ": No space left on device")
                << label;
        }
    }
}

TEST(PngFrameSink, EndingWithFramesStillQueuedWritesThemAll)
{
    // The first write waits until every frame is handed over, so that end
    // is called with the queue full.
    ScratchDir dir;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    PngFrameSink::Options options;
    options.workers = 2;
    options.slots = 6;
    options.calls = FileCalls::system();
    // Every write blocks until open is set, so encoding workers stall at their first file.
    // writeFrame must still accept all six frames into the six slots without waiting on the disk.
    options.calls.write = [&](int fd, const void* data, size_t size) {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [&] { return open; });
        return ::write(fd, data, size);
    };
    // The mutex, condition variable and flag are declared before the sink, so they are destroyed
    // after it and outlive any worker still inside this lambda.
    PngFrameSink sink(dir.path.string(), options);
    const int w = 40, h = 30;
    std::string error;
    ASSERT_TRUE(sink.prepare(&error)) << error;
    ASSERT_TRUE(sink.begin(w, h, AudioSpan{}, &error));
    for (int k = 0; k < options.slots; ++k) {
        std::vector<uint8_t> rgb = patternFrame(w, h, k);
        ASSERT_TRUE(sink.writeFrame(rgb.data(), &error)) << error;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
    // end is reached with every slot full and must wait for all six frames to reach the disk
    // before returning true.
    ASSERT_TRUE(sink.end(AudioSpan{}, true, &error)) << error;
    for (int k = 0; k < options.slots; ++k)
        EXPECT_TRUE(holdsFrame(dir.path / frameName(k), w, h, patternFrame(w, h, k))) << k;
}

TEST(PngFrameSink, ADirectoryThatCannotHoldFramesIsRefusedBeforeAnythingRenders)
{
    ScratchDir dir;
    { std::ofstream(dir.path / "a-file") << "x"; }
    FileCalls refusing = FileCalls::system();
    refusing.open = [](const char*, int, mode_t) {
        errno = EROFS;
        return -1;
    };
    struct Case {
        fs::path capture;
        const FileCalls* calls;
        std::string starts;
    } cases[] = {
        {dir.path / "a-file" / "frames", nullptr, "cannot create the capture directory " + (dir.path / "a-file" / "frames").string() + ": "},
        {dir.path / "readonly", &refusing,
         "cannot write in the capture directory: cannot create " + (dir.path / "readonly" / ".orvo-write-test").string() +
             ": Read-only file system"},
    };
    for (const Case& c : cases) {
        PngFrameSink::Options options;
        if (c.calls)
            options.calls = *c.calls;
        PngFrameSink sink(c.capture.string(), options);
        std::string error;
        EXPECT_FALSE(sink.prepare(&error)) << c.capture;
        EXPECT_EQ(error.rfind(c.starts, 0), 0u) << error;
    }
    // Without the stand-in, a directory without write permission beside
    // one with it, tried as nobody when the tests run as root (whom
    // permissions do not stop): only the locked one is refused.
    fs::permissions(dir.path, fs::perms::all);
    fs::create_directories(dir.path / "open");
    fs::permissions(dir.path / "open", fs::perms::all);
    fs::create_directories(dir.path / "locked");
    // Read and search without write: the unprivileged user can enter the directory and list it but
    // cannot create the probe file there.
    const fs::perms readAndSearch = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.path / "locked", readAndSearch);
    for (const char* name : {"open", "locked"}) {
        SCOPED_TRACE(name);
        const bool locked = std::string(name) == "locked";
        bool prepared = false;
        std::string error;
        // prepared and error are captured by reference so their results are available once the
        // call returns.
        orvo::test::asUnprivilegedUser([&] {
            PngFrameSink sink((dir.path / name).string());
            prepared = sink.prepare(&error);
        });
        EXPECT_EQ(prepared, !locked) << error;
        if (locked) {
            EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        }
    }
}

// ---- The read-back on the GL. ----

// Paints frame k: a background and a bar whose colour and place depend on k.
void paintFrame(int k, int width, int height)
{
    glDisable(GL_SCISSOR_TEST);
    // The background depends on k. For k = 2 it is (74, 22, 128) out of 255.
    glClearColor((k * 37 % 256) / 255.0f, (k * 11 % 256) / 255.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // A 3-pixel-wide bar from column k mod width across the full height. For k = 2 it covers
    // columns 2 to 4 and is coloured (255, 245, 0).
    glScissor(k % width, 0, 3, height);
    glClearColor(1.0f, 1.0f - (k * 5 % 256) / 255.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Turns scissoring off again so later clears, including those made by the capture code, cover
    // the whole surface.
    glDisable(GL_SCISSOR_TEST);
}

TEST(FrameReadback, PipelinedFramesMatchThePlainReadPixelByPixel)
{
    // 61 × 3 = 183 bytes a row is a multiple of neither 4 nor 8, so a read-back that relied on the
    // pack alignment left at 8 would skew the rows.
    const int w = 61, h = 37;
    orvo::test::GLTestContext gl(w, h);
    ASSERT_TRUE(gl.ok()) << gl.error();
    ScratchDir plainDir, pipelinedDir;
    PngFrameSink::Options inlineOptions;
    inlineOptions.workers = 0;
    PngFrameSink::Options poolOptions;
    poolOptions.workers = 2;
    poolOptions.slots = 2;
    const double fps = 30.0;
    const int frames = 9;
    // At 30 fps and 140 beats a minute a frame lasts 7/90 beat, so 9 frames end at 0.7. Taking
    // 0.01 off keeps frame 9, which would start at 0.7, out of the run.
    const float to = static_cast<float>(frames * 140.0 / (60.0 * fps) - 0.01);
    FrameCapture plain(std::make_unique<PngFrameSink>(plainDir.path.string(), inlineOptions), fps, 0.0f, to, 0);
    // Apart from its sink options, the pipelined capture differs from the plain one only in the
    // last argument, 3 instead of 0.
    FrameCapture pipelined(std::make_unique<PngFrameSink>(pipelinedDir.path.string(), poolOptions), fps, 0.0f, to, 3);
    std::string error;
    ASSERT_TRUE(plain.prepare(&error) && pipelined.prepare(&error)) << error;

    // A read framebuffer, pack state and pack buffer that the read-back must
    // leave as it found them.
    GLuint fbo = 0, tex = 0, pbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glGenBuffers(1, &pbo);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo);
    // A nonzero read framebuffer, a bound pack buffer and alignment 8 are all changed from the
    // defaults. A grab that fails to restore any of them is caught after each frame.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    for (int k = 0; k < frames; ++k) {
        ASSERT_TRUE(pipelined.wantsFrame());
        paintFrame(k, w, h);
        // Both captures read the same painted frame before the swap, so their PNGs must agree
        // pixel by pixel.
        ASSERT_TRUE(plain.grab(w, h, nullptr, &error)) << error;
        ASSERT_TRUE(pipelined.grab(w, h, nullptr, &error)) << error;
        GLint binding = 0, alignment = 0, pack = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &binding);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
        EXPECT_EQ(binding, static_cast<GLint>(fbo));
        EXPECT_EQ(alignment, 8);
        EXPECT_EQ(pack, static_cast<GLint>(pbo));
        gl.swap();
    }
    // wantsFrame goes false once the planned frames have been grabbed.
    EXPECT_FALSE(pipelined.wantsFrame());
    // The read-back must have raised no GL error, including under the unusual bindings set above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Frames still in the ring at the end are written too.
    ASSERT_TRUE(plain.finish(nullptr, &error)) << error;
    ASSERT_TRUE(pipelined.finish(nullptr, &error)) << error;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &pbo);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);

    for (int k = 0; k < frames; ++k) {
        Image a, b;
        ASSERT_TRUE(orvo::test::readPng((plainDir.path / frameName(k)).string(), a)) << k;
        ASSERT_TRUE(orvo::test::readPng((pipelinedDir.path / frameName(k)).string(), b)) << k;
        EXPECT_EQ(a.pixels, b.pixels) << "frame " << k;
        // And it is frame k: the bar is at column k, the background k's.
        const uint8_t* bar = b.pixel(k % w, h / 2);
        EXPECT_EQ(bar[0], 255) << k;
        EXPECT_NEAR(bar[1], 255 - (k * 5 % 256), 1) << k;
        // Column (k + 10) mod 61 lies outside the bar's three columns. The tolerance of 1 allows
        // for float-to-byte rounding of the clear colour.
        const uint8_t* back = b.pixel((k + 10) % w, h / 2);
        EXPECT_NEAR(back[0], k * 37 % 256, 1) << k;
        EXPECT_NEAR(back[1], k * 11 % 256, 1) << k;
    }
    // No tenth file exists: the run stops at its planned nine frames even with the pipelined
    // read-back.
    EXPECT_FALSE(fs::exists(pipelinedDir.path / frameName(frames)));
}

// ---- The whole loop on a disk that fills up. ----

int g_framesRendered = 0;

// Counts every render in g_framesRendered, so the test can bound how many frames were drawn after
// the disk filled.
class CountingPart : public Part {
public:
    bool init() override { return true; }
    void release() override {}
    void update(float) override {}
    void render(corvane::Ref<corvane::Device>&, float beat) override
    {
        // Across beats 0 to 6, red rises from 0 to 0.75 and blue falls from 1 to 0.25, so each
        // frame is one colour that changes over the run.
        glClearColor(beat / 8.0f, 0.2f, 1.0f - beat / 8.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++g_framesRendered;
    }
};

// Holds the SmallDisk by reference, so the disk must outlive the application and every sink it
// makes.
class SmallDiskApplication : public ApplicationTest {
public:
    SmallDiskApplication(CommandLine options, SmallDisk& disk) : ApplicationTest(std::move(options)), disk_(disk) {}

protected:
    bool loadContent() override { return true; }
    bool buildTimeline() override
    {
        // One part covering beats 0 to 6 is the whole timeline.
        Timeline::instance().add(corvane::Ref<Part>(new CountingPart()), 0, 6);
        return true;
    }
    std::unique_ptr<FrameSink> makeCaptureSink(const std::string& dir) override
    {
        PngFrameSink::Options options;
        options.workers = 2;
        // Two workers and three slots: these are the 2 and 3 that appear in the bound on rendered
        // frames at the end of the test.
        options.slots = 3;
        options.calls = disk_.calls;
        return std::make_unique<PngFrameSink>(dir, options);
    }

private:
    SmallDisk& disk_;
};

TEST(FrameCaptureRun, AFullDiskEndsTheRunAtOnceWithOneLineAndAFailingExit)
{
    ScratchDir dir;
    fs::create_directories(dir.path / "content");
    // A three-second click track is placed where the application loads its music, relative to the
    // working directory changed to just below.
    ASSERT_TRUE(orvo::test::writeMp3((dir.path / "content" / "Orvo_final.mp3").string(),
                                     orvo::test::clickTrack(44100 * 3, {0})));
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path);
    CommandLine options;
    options.captureDir = (dir.path / "frames").string();
    // Six beats at 140 a minute last 6 × 60/140 ≈ 2.57 s, which gives 77 frames at 30 fps.
    options.fps = 30.0; // 77 frames over the six beats
    options.width = 64;
    options.height = 48;
    SmallDisk disk(1500); // a few frames of one colour each
    g_framesRendered = 0;
    ::testing::internal::CaptureStderr();
    int exitCode = 0;
    {
        SmallDiskApplication app(options, disk);
        app.run();
        exitCode = app.exitCode();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    fs::current_path(previous);

    EXPECT_EQ(exitCode, 1);
    std::vector<std::string> files = filesIn(dir.path / "frames");
    ASSERT_FALSE(files.empty());
    std::vector<std::string> expected;
    for (size_t k = 0; k < files.size(); ++k) {
        expected.push_back(frameName(k));
        Image image;
        EXPECT_TRUE(orvo::test::readPng((dir.path / "frames" / frameName(k)).string(), image)) << k;
    }
    EXPECT_EQ(files, expected) << "only whole frames, no soundtrack, no temporary files";
    // The one error line carries the "orvo: " prefix and names frame n, the first frame after the
    // whole ones.
    const std::string line =
        "orvo: cannot write " + (dir.path / "frames" / frameName(files.size())).string() + ": No space left on device\n";
    const size_t at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    // Searching from just past the first line finds no second "orvo: " message.
    EXPECT_EQ(err.find("orvo: ", at + 1), std::string::npos) << "one line only:\n" << err;
    // Stopped within the frames in flight (read-back ring, slots, workers),
    // not after the 77 planned.
    EXPECT_LE(g_framesRendered, static_cast<int>(files.size()) + FrameCapture::kReadbackDepth + 3 + 2 + 3)
        << err;
}

} // namespace
