// The Maskiner scene built from its generated content and rendered for
// real at chosen beats (640 x 360, kept in <bin>/test_pictures/maskiner/),
// and its failure paths: a scene file or mesh that lacks what the scene
// reads stops it with one line naming the file, the item and what is
// missing.

#include "formats/LWSLoader.h"
#include "loaders/ResourceRegistry.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scenes/maskiner/MaskinerControllers.h"
#include "scenes/maskiner/Cues.h"
#include "scenes/maskiner/MaskinerDrawables.h"
#include "scenes/maskiner/Maskiner.h"
#include "support/HeapCount.h"
#include "support/PngRead.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using orvo::maskiner::Maskiner;
using namespace orvo::test;
using corvane::Matrix4;
using corvane::Ref;
using corvane::Vector3;

constexpr int kWidth = 640, kHeight = 360;

// ---------------------------------------------------------------------
// Failure paths

// A scene file of `items` object items and a camera, every channel with
// two keys, except where `edit` says otherwise for an item and channel:
// return the key count to write, or -1 to leave the channel out.
std::string sceneText(int items, const std::function<int(int item, int channel)>& edit)
{
    std::ostringstream s;
    s << "LWSC\n3\n\n";
    for (int i = 0; i <= items; ++i) {
        s << (i < items ? "LoadObjectLayer 1 Objects/maskiner-1.lwo\n" : "AddCamera\n");
        s << "NumChannels 9\n";
        for (int c = 0; c < 9; ++c) {
            const int keys = edit(i, c);
            if (keys < 0)
                continue;
            s << "Channel " << c << "\n{ Envelope\n  " << keys << "\n";
            for (int k = 0; k < keys; ++k)
                s << "  Key " << (c == 4 ? 0.1 * k : 0.5 * k) << " " << 2 * k << " 3 0 0 0 0 0 0\n";
            s << "  Behaviors 1 1\n}\n";
        }
    }
    return s.str();
}

class MaskinerFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("orvo_maskiner_fail_" + std::to_string(getpid()));
        fs::create_directories(dir / "content" / "scenes");
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        fs::current_path(previous);
        corvane::ResourceRegistry::destroyInstance(corvane::Registry::Meshes);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void writeScene(const std::string& text)
    {
        std::ofstream(dir / "content" / "scenes" / "maskiner_i_nirvana.lws") << text;
    }
    // Builds the scene, expecting it to fail; returns what it printed.
    std::string failure()
    {
        Ref<Maskiner> part = corvane::makeRef<Maskiner>();
        ::testing::internal::CaptureStderr();
        Ref<corvane::Scene> scene = part->buildScene();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(scene);
        return printed;
    }

    fs::path dir, previous;
};

TEST_F(MaskinerFailureTest, AScenefileThatLacksWhatTheSceneReadsIsNamedInOneLine)
{
    const auto all = [](int, int) { return 2; };
    const struct {
        const char* what;
        int items;
        std::function<int(int, int)> edit;
        std::vector<std::string> expected; // parts of the one line
    } cases[] = {
        {"too few items", 30, all, {"maskiner_i_nirvana.lws", "31 items", "at least 55"}},
        {"a hammer without its pitch channel", 54, [](int i, int c) { return i == 7 && c == 4 ? -1 : 2; },
         {"maskiner_i_nirvana.lws", "item 7", "no channel 4"}},
        {"a piston without its height channel", 54, [](int i, int c) { return i == 25 && c == 1 ? -1 : 2; },
         {"item 25", "no channel 1"}},
        {"a thick pipe whose path has no keys", 54, [](int i, int c) { return i == 43 && c == 0 ? 0 : 2; },
         {"item 43", "channel 0 has 0 keys"}},
        {"a thin pipe without its z channel", 54, [](int i, int c) { return i == 52 && c == 2 ? -1 : 2; },
         {"item 52", "no channel 2"}},
        {"the text without its x channel", 54, [](int i, int c) { return i == 46 && c == 0 ? -1 : 2; },
         {"item 46", "no channel 0"}},
        {"a camera without its bank", 54, [](int i, int c) { return i == 54 && c == 5 ? -1 : 2; },
         {"item 54", "no channel 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeScene(sceneText(c.items, c.edit));
        const std::string printed = failure();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        for (const std::string& part : c.expected)
            EXPECT_NE(printed.find(part), std::string::npos) << printed;
    }
}

TEST_F(MaskinerFailureTest, AMissingFileOrMeshIsNamed)
{
    // No scene file at all.
    std::string printed = failure();
    EXPECT_NE(printed.find("content/scenes/maskiner_i_nirvana.lws"), std::string::npos) << printed;

    // A complete scene file, but no mesh; then a mesh with too few bins.
    writeScene(sceneText(54, [](int, int) { return 2; }));
    printed = failure();
    EXPECT_NE(printed.find("maskiner-1.rmsh: not loaded"), std::string::npos) << printed;
    Ref<corvane::Mesh> mesh = corvane::makeRef<corvane::Mesh>();
    mesh->setBins(std::vector<corvane::MeshBin>(3, corvane::MeshBin{0, 0, 0, 0, 0, 4}));
    corvane::ResourceRegistry::instance(corvane::Registry::Meshes).add("maskiner-1.rmsh", mesh);
    printed = failure();
    EXPECT_NE(printed.find("maskiner-1.rmsh: 3 bins, the scene needs 11"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

// ---------------------------------------------------------------------
// The generated scene file

// The scene file as the build writes it.
const LwsItem& generatedItem(LWSLoader& lws, int index)
{
    EXPECT_TRUE(lws.load(std::string(ORVO_BIN_DIR) + "/" + Maskiner::kSceneFile)) << lws.error();
    return lws.item(index < 0 ? lws.itemCount() + index : index);
}

TEST(MaskinerContent, TheCameraStaysFiniteAndInsideTheHallOnEveryBeat)
{
    LWSLoader lws;
    const LwsItem& cameraItem = generatedItem(lws, -1);
    maskiner::MaskinerCamera controller(cameraItem.channels);
    corvane::Camera camera;
    // Every key time exactly, and a fine sweep between them.
    std::vector<float> beats;
    for (float b = maskiner::kSceneStart; b < maskiner::kSceneEnd; b += 0.05f)
        beats.push_back(b);
    for (float b = maskiner::kSceneStart; b <= maskiner::kSceneEnd; b += 1.0f)
        beats.push_back(b);
    for (float b : beats) {
        controller.update(camera, b);
        camera.computeMatrices(16.0f / 9.0f);
        const Vector3& p = camera.transform().position;
        const Vector3& r = camera.transform().rotation;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "beat " << b;
        ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) << "beat " << b;
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(std::isfinite(camera.view().data()[i])) << "beat " << b;
        EXPECT_GT(p.y, 1.0f) << "beat " << b;
        EXPECT_LT(std::fabs(p.x), 9.0f - 0.5f) << "beat " << b << ": by a side wall";
    }
}

// ---------------------------------------------------------------------
// Pictures

// One frame: the beat the scene is shown at, and whether the orange light
// of thick pipe 2 (the middle machine's) is on.
struct Shot {
    float beat;
    bool pipeLight = true;
};

// The frames, one per beat of the capture: frame k shows kShots[k].
enum ShotName {
    SceneStart,    // the first beat of the scene
    Early,         // before the middle machine's first strike
    AfterStrike,   // just after the middle hammer strikes (201.5)
    AfterStrikeDark,
    BeforeNext,    // just before its next strike (208)
    BeforeNextDark,
    // The flashes step through the eight frames of their strip, one every
    // quarter beat; each is compared with frames of the same strip frame.
    SwellTop,      // 206.05, strip frame 0, glow 2
    IdleFrame0,
    SwellMid,      // 206.5, strip frame 2, glow 1.17
    SwellLow,      // 206.74, strip frame 2, glow 0.39
    IdleFrame2,
    SwellOver,     // 207.1, strip frame 4, back to 0.1
    IdleFrame4,
    Row1, Row2, Row3, Row4, Row5,
    HandFull,      // the hand at its brightest, and as good as gone
    HandGone,
    ShotCount
};
const Shot kShots[ShotCount] = {
    {192.0f},         {194.0f},         {201.8f},         {201.8f, false}, {207.65f}, {207.65f, false},
    {206.05f},        {204.1f},         {206.5f},        {206.74f}, {204.6f},  {207.1f}, {205.1f},
    {212.0f},         {220.0f},         {228.0f},        {236.0f},  {244.0f},
    {251.9f},         {255.95f},
};

// Shows the Maskiner scene at the shots' beats, one per beat of the
// capture, from a fixed camera in front of the middle machine that sees the
// whole row, the pipes and the hand; counts the allocations of each
// frame's update and render.
class ShotPart : public Part {
public:
    static constexpr float kEyeY = 3.4f, kEyeZ = 9.5f, kPitch = 0.14f;

    explicit ShotPart(Ref<Maskiner> scene) : scene_(scene) {}
    bool init() override { return scene_->init(); }
    void release() override { scene_->release(); }
    void update(float beat) override
    {
        shot_ = std::min(static_cast<int>(beat), ShotCount - 1);
        const Shot& s = kShots[shot_];
        allocationsBefore_ = programHeapAllocations();
        scene_->update(s.beat);
        corvane::Node& camera = *scene_->scene()->root()->nextSibling();
        camera.transform().position = Vector3(0.0f, kEyeY, kEyeZ);
        camera.transform().rotation = Vector3(0.0f, kPitch, 0.0f);
        auto* light = static_cast<corvane::PointLight*>(scene_->pipeModel(2)->firstChild().get());
        light->setIntensity(s.pipeLight ? 10.0f : 0.0f);
    }
    void render(Ref<corvane::Device>& device, float) override
    {
        scene_->render(device, kShots[shot_].beat);
        allocations[shot_] = programHeapAllocations() - allocationsBefore_;
        auto* camera = static_cast<corvane::Camera*>(scene_->scene()->root()->nextSibling().get());
        camera->computeMatrices(static_cast<float>(kWidth) / static_cast<float>(kHeight));
        viewProjection[shot_] = camera->projection() * camera->view();
        bulge[shot_] = Vector3(pipeBulge(0), pipeBulge(1), pipeBulge(2));
    }

    long allocations[ShotCount] = {};
    Matrix4 viewProjection[ShotCount];
    Vector3 bulge[ShotCount];

private:
    float pipeBulge(int i) const
    {
        return static_cast<const maskiner::MaskinerPipeModel*>(scene_->pipeModel(2).get())->bulge()[i];
    }

    Ref<Maskiner> scene_;
    int shot_ = 0;
    long allocationsBefore_ = 0;
};

struct Colour {
    double r = 0, g = 0, b = 0;
    double luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
    // How much more red than blue: the orange of the pipe lights.
    double warmth() const { return r - b; }
};

Colour mean(const Image& image, int x0, int y0, int x1, int y1)
{
    Colour c;
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
            const uint8_t* p = image.pixel(x, y);
            c.r += p[0];
            c.g += p[1];
            c.b += p[2];
            ++n;
        }
    if (n > 0) {
        c.r /= n;
        c.g /= n;
        c.b /= n;
    }
    return c;
}

class MaskinerPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const fs::path previous = fs::current_path();
        fs::current_path(ORVO_BIN_DIR); // the generated content tree
        SceneCapture capture;
        capture.makePart = [] {
            shots = corvane::makeRef<ShotPart>(corvane::makeRef<Maskiner>());
            return Ref<Part>(shots);
        };
        capture.start = 0.0f;
        capture.end = static_cast<float>(ShotCount);
        capture.from = 0.5f; // frame k at beat k + 0.5 shows kShots[k]
        capture.to = static_cast<float>(ShotCount) - 0.49f; // the capture stops short of `to`
        capture.step = 1.0f;
        capture.width = kWidth;
        capture.height = kHeight;
        capture.keepAs = "maskiner";
        ran = capture.run() && static_cast<int>(capture.frames.size()) == ShotCount;
        errors = capture.errors;
        for (size_t k = 0; k < capture.frames.size() && k < ShotCount; ++k)
            frames[k] = std::move(capture.frames[k]);
        fs::current_path(previous);
    }
    static void TearDownTestSuite() { shots.reset(); }

    void SetUp() override { ASSERT_TRUE(ran) << "the capture run failed: " << errors; }

    // Where a world point lands in frame k (pixels from the left, from the top).
    static void project(int k, const Vector3& p, float& x, float& y)
    {
        const Matrix4& m = shots->viewProjection[k];
        const float cx = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
        const float cy = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
        const float cw = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
        x = (cx / cw * 0.5f + 0.5f) * kWidth;
        y = (0.5f - cy / cw * 0.5f) * kHeight;
    }
    // Mean colour of the square of half-size r around a world point.
    static Colour around(int k, const Vector3& p, int r)
    {
        float x, y;
        project(k, p, x, y);
        return mean(frames[k], static_cast<int>(x) - r, static_cast<int>(y) - r, static_cast<int>(x) + r,
                    static_cast<int>(y) + r);
    }
    // What the pipe light adds around a point: the frame with it minus the
    // same beat without it.
    static double lightAdds(int lit, int dark, const Vector3& p)
    {
        return around(lit, p, 14).warmth() - around(dark, p, 14).warmth() + around(lit, p, 14).luminance() -
               around(dark, p, 14).luminance();
    }

    static inline bool ran = false;
    static inline std::string errors;
    static inline Ref<ShotPart> shots;
    static inline Image frames[ShotCount];
};

TEST_F(MaskinerPictureTest, EveryFrameShowsALitHall)
{
    for (int k = 0; k < ShotCount; ++k) {
        const Colour c = mean(frames[k], 0, 0, kWidth, kHeight);
        EXPECT_GT(c.luminance(), 12.0) << "beat " << kShots[k].beat << " is black";
        EXPECT_LT(c.luminance(), 200.0) << "beat " << kShots[k].beat << " is blown out";
        EXPECT_LT(speckleShare(frames[k]), 0.001) << "beat " << kShots[k].beat << " has specks";
    }
}

TEST_F(MaskinerPictureTest, APipesLightLeavesTheMachineOnAStrikeAndReachesTheHandBeforeTheNext)
{
    // The middle thick pipe runs from the machine's hammer housing to the
    // hand's wrist.
    const Vector3 start(0.5f, 1.3f, -0.15f), end(0.0f, 1.4f, -6.45f);
    EXPECT_GT(lightAdds(AfterStrike, AfterStrikeDark, start), 2.0 * std::max(lightAdds(AfterStrike, AfterStrikeDark, end), 1.0))
        << "just after the strike the light is at the machine";
    EXPECT_GT(lightAdds(BeforeNext, BeforeNextDark, end), 2.0 * std::max(lightAdds(BeforeNext, BeforeNextDark, start), 1.0))
        << "just before the next strike it is at the hand";
    // And the bulge with it.
    EXPECT_LT((shots->bulge[AfterStrike] - Vector3(0.5f, 1.2f, -0.15f)).length(), 1.0f);
    EXPECT_LT((shots->bulge[BeforeNext] - Vector3(0.0f, 1.3f, -6.45f)).length(), 1.0f);
}

TEST_F(MaskinerPictureTest, TheFlashesSwellAt206AndDieAwayBy207)
{
    // The flashes stand in front of the anvils, 0.95 square: what the
    // swell adds over the idle glow of the same strip frame, over all five.
    auto flashes = [&](int k) {
        double sum = 0.0;
        for (int c = 0; c < Maskiner::kMachines; ++c) {
            float x0, y0, x1, y1;
            project(k, {Maskiner::machineX(c) - 0.45f, 1.17f, 1.18f}, x0, y0);
            project(k, {Maskiner::machineX(c) + 0.45f, 0.27f, 1.18f}, x1, y1);
            sum += mean(frames[k], static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                        static_cast<int>(y1))
                       .luminance();
        }
        return sum / Maskiner::kMachines;
    };
    const double idle0 = flashes(IdleFrame0), idle2 = flashes(IdleFrame2), idle4 = flashes(IdleFrame4);
    const double top = flashes(SwellTop), mid = flashes(SwellMid), low = flashes(SwellLow), over = flashes(SwellOver);
    EXPECT_GT(top, idle0 + 4.0) << "the swell's top (" << top << " over " << idle0 << ")";
    EXPECT_GT(mid, low + 3.0) << "easing down";
    EXPECT_GT(low, idle2) << "still above the idle glow";
    // By 207.1 what is left of the swell is small beside its top (the
    // hammer that strikes at 207 lights its own machine meanwhile).
    EXPECT_LT(std::fabs(over - idle4), 0.5 * (top - idle0)) << "over by 207";
}

TEST_F(MaskinerPictureTest, TheHandGlowsAt252AndIsGoneBy256)
{
    const Vector3 palm(0.0f, 2.5f, -6.6f);
    const double before = around(Early, palm, 24).luminance(), full = around(HandFull, palm, 24).luminance(),
                 gone = around(HandGone, palm, 24).luminance();
    EXPECT_GT(full, before + 15.0);
    EXPECT_GT(full, gone + 15.0);
}

TEST_F(MaskinerPictureTest, FramesAllocateNothing)
{
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    // The first two frames are the driver's: llvmpipe compiles shader
    // variants with LLVM, whose operator new is this binary's (the frame
    // loop test replaces it), so they count here. Every later frame
    // allocates nothing.
    std::string all;
    for (int k = 0; k < ShotCount; ++k)
        all += std::to_string(shots->allocations[k]) + " ";
    for (int k = 2; k < ShotCount; ++k)
        EXPECT_EQ(shots->allocations[k], 0) << "beat " << kShots[k].beat << " (frame " << k << "; all frames: " << all << ")";
}

} // namespace
