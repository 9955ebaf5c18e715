// The Cylinder world rendered for real from the generated content, through
// the demo's capture mode at 640 x 360, one frame every half beat over the
// scene's whole range, and checked as pictures. The frames are kept in
// <bin>/test_pictures/cylinderworld/.

#include "scenes/cylinderworld/CylinderWorld.h"
#include "support/HeapCount.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace orvo;
using orvo::cylinderworld::CylinderWorld;
using namespace orvo::test;
using corvane::Matrix4;
using corvane::Ref;
using corvane::Vector3;

constexpr int kWidth = 640, kHeight = 360;
constexpr float kFrom = 128.0f, kTo = 192.0f, kStep = 0.5f;
constexpr int kFrames = static_cast<int>((kTo - kFrom) / kStep);

// What the scene saw at each frame: the camera, where its cube lights
// were, and what its update and render allocated.
struct FrameRecord {
    float beat = -1.0f;
    Matrix4 viewProjection;
    Vector3 cubeLights[3];
    long allocations = 0;
};

class RecordingCylinderWorld : public CylinderWorld {
public:
    void update(float beat) override
    {
        allocationsBefore_ = programHeapAllocations();
        CylinderWorld::update(beat);
    }
    // Each beat is drawn twice, the second time counted: the first use of a
    // texture or state makes llvmpipe compile a shader variant, which
    // allocates through the test's own operator new.
    void render(Ref<corvane::Device>& device, float beat) override
    {
        CylinderWorld::render(device, beat);
        allocationsBefore_ = programHeapAllocations();
        CylinderWorld::update(beat);
        CylinderWorld::render(device, beat);
        if (count >= kFrames + 4)
            return;
        FrameRecord& r = records[count++];
        r.beat = beat;
        r.viewProjection = camera()->projection() * camera()->view();
        for (int i = 0; i < 3; ++i)
            r.cubeLights[i] = cubeLightNode(i)->transform().worldPosition;
        r.allocations = programHeapAllocations() - allocationsBefore_;
    }

    FrameRecord records[kFrames + 4];
    int count = 0;

private:
    long allocationsBefore_ = 0;
};

// Mean luminance of the pixels in a rectangle, clipped to the picture.
double meanIn(const Image& image, int x0, int y0, int x1, int y1)
{
    return meanLuminance(image, std::max(x0, 0), std::max(y0, 0), std::min(x1 + 1, image.width),
                         std::min(y1 + 1, image.height));
}

class CylinderWorldPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        capture.makePart = [] {
            part = new RecordingCylinderWorld();
            return Ref<Part>(part);
        };
        capture.start = 128.0f;
        capture.end = 192.0f;
        capture.from = kFrom;
        capture.to = kTo - kStep;
        capture.step = kStep;
        capture.width = kWidth;
        capture.height = kHeight;
        capture.keepAs = "cylinderworld";
        ran = capture.run();
    }

    static void TearDownTestSuite() { part.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(ran) << "the capture run failed: " << capture.errors;
        ASSERT_TRUE(part);
        ASSERT_EQ(static_cast<int>(capture.frames.size()), kFrames);
    }

    static float beatOf(int frame) { return kFrom + kStep * static_cast<float>(frame); }
    static int frameAt(float beat) { return static_cast<int>(std::lround((beat - kFrom) / kStep)); }
    static const FrameRecord* record(float beat)
    {
        for (int i = 0; i < part->count; ++i)
            if (std::fabs(part->records[i].beat - beat) < 0.01f)
                return &part->records[i];
        return nullptr;
    }
    // Where a world point lands in the picture of a beat; false behind the camera.
    static bool project(float beat, const Vector3& p, float& x, float& y)
    {
        const FrameRecord* r = record(beat);
        if (!r)
            return false;
        const Matrix4& m = r->viewProjection;
        const float w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
        if (w <= 0.0f)
            return false;
        x = ((m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3)) / w * 0.5f + 0.5f) * kWidth;
        y = (0.5f - (m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3)) / w * 0.5f) * kHeight;
        return true;
    }
    static bool inside(float x, float y, float margin)
    {
        return x > margin && y > margin && x < kWidth - margin && y < kHeight - margin;
    }
    // Mean luminance of a (2k + 1)² window around a world point.
    static double around(float beat, const Vector3& p, int k)
    {
        float x, y;
        if (!project(beat, p, x, y))
            return -1.0;
        const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
        return meanIn(capture.frames[static_cast<size_t>(frameAt(beat))], cx - k, cy - k, cx + k, cy + k);
    }

    static inline SceneCapture capture;
    static inline bool ran = false;
    static inline Ref<RecordingCylinderWorld> part;
};

TEST_F(CylinderWorldPictureTest, EveryFrameShowsTheSceneAndAllocatesNothing)
{
    for (int k = 0; k < kFrames; ++k) {
        const Image& f = capture.frames[static_cast<size_t>(k)];
        EXPECT_GT(meanLuminance(f), 6.0) << "beat " << beatOf(k) << " is black";
        EXPECT_LT(speckleShare(f), 0.001) << "beat " << beatOf(k) << " has specks";
    }
    ASSERT_GE(part->count, kFrames);
    ORVO_SKIP_UNLESS_HEAP_COUNT_SEES_NEW();
    for (int i = 3; i < part->count; ++i)
        EXPECT_EQ(part->records[i].allocations, 0) << "beat " << part->records[i].beat;
}

TEST_F(CylinderWorldPictureTest, ACylindersGroundFlashLightsTheGroundOnItsCrash)
{
    // On the ground a concrete cylinder's flash and flare cover, on the
    // camera's side of it (the cylinder hides the ground behind it once it
    // stands): the mean of spots around it half a beat before its crash and
    // half a beat after, when the flash burns and the flare ring widens.
    // Spots on which another cylinder stands are left out.
    const auto& flashes = part->flashes();
    auto isCylinder = [&](int j) {
        return j < part->groupEnd()[0] || (j >= part->groupEnd()[1] && j < part->groupEnd()[2]);
    };
    int checked = 0, brighter = 0;
    for (int i = 0; i < part->groupEnd()[0]; ++i) {
        const Vector3 p = flashes[static_cast<size_t>(i)].placement.translation();
        const float start = flashes[static_cast<size_t>(i)].start;
        double before = 0.0, during = 0.0;
        int samples = 0;
        for (float r : {1.0f, 1.2f, 1.4f, 1.55f})
            for (int a = 1; a < 8; ++a) {
                const float angle = a * 0.3926991f; // towards +z, the cameras' side
                const Vector3 q(p.x + r * std::cos(angle), 0.0f, p.z + r * std::sin(angle));
                bool covered = false;
                for (int j = 0; j < part->groupEnd()[2]; ++j) {
                    const Vector3 o = flashes[static_cast<size_t>(j)].placement.translation();
                    covered = covered || (j != i && isCylinder(j) && std::hypot(o.x - q.x, o.z - q.z) < 1.1f);
                }
                float x0, y0, x1, y1;
                if (covered || !project(start - 0.5f, q, x0, y0) || !project(start + 0.5f, q, x1, y1) ||
                    !inside(x0, y0, 10) || !inside(x1, y1, 10))
                    continue;
                // Spots already white before (under a cube light's glow) cannot show it.
                const double b = around(start - 0.5f, q, 1);
                if (b > 180.0)
                    continue;
                before += b;
                during += around(start + 0.5f, q, 1);
                ++samples;
            }
        if (samples < 8)
            continue;
        ++checked;
        before /= samples;
        during /= samples;
        const bool lit = during > before * 1.2 + 10.0;
        brighter += lit ? 1 : 0;
    }
    ASSERT_GE(checked, 10) << "concrete cylinders' flashes in view";
    // Some spots are hidden behind cylinders that stand, or rise with the
    // same crash, between them and the camera.
    EXPECT_GE(brighter, checked * 3 / 4) << brighter << " of " << checked << " flashes lit the ground";
}

TEST_F(CylinderWorldPictureTest, TheLogoBurnsInOnlyInsideItsWindow)
{
    // The middle of the logo's card, around the origin.
    auto logo = [](float beat) {
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        EXPECT_TRUE(project(beat, {-3.0f, 0.0f, -1.1f}, x0, y0) && project(beat, {3.0f, 0.0f, 1.1f}, x1, y1));
        return meanIn(capture.frames[static_cast<size_t>(frameAt(beat))], static_cast<int>(std::min(x0, x1)), static_cast<int>(std::min(y0, y1)),
                      static_cast<int>(std::max(x0, x1)), static_cast<int>(std::max(y0, y1)));
    };
    const double dark = std::max(logo(147.0f), logo(152.5f));
    for (float beat : {148.5f, 149.0f, 149.5f, 150.0f})
        EXPECT_GT(logo(beat), dark * 1.3 + 10.0) << "beat " << beat;
}

TEST_F(CylinderWorldPictureTest, TheCubeLightsThrowTheirPatternOnTheGround)
{
    // Around the ground point below a light (the lamp's socket shades the
    // point itself), away from every flash that burns at the time.
    int probes = 0, lit = 0;
    for (int k = 8; k < kFrames; k += 4) {
        const float beat = beatOf(k);
        const FrameRecord* r = record(beat);
        ASSERT_TRUE(r);
        for (const Vector3& light : r->cubeLights) {
            bool nearFlash = false;
            for (const auto& flash : part->flashes()) {
                const Vector3 q = flash.placement.translation();
                nearFlash = nearFlash || (flash.activeAt(beat) && std::hypot(q.x - light.x, q.z - light.z) < 5.0f);
            }
            float x, y;
            if (nearFlash || !project(beat, {light.x, 0.0f, light.z}, x, y) || !inside(x, y, 40))
                continue;
            double best = 0.0;
            for (int a = 0; a < 8; ++a) {
                const float angle = a * 0.785398f;
                best = std::max(best, around(beat, {light.x + 2.0f * std::cos(angle), 0.0f,
                                                    light.z + 2.0f * std::sin(angle)}, 2));
            }
            ++probes;
            lit += best > 20.0 ? 1 : 0;
        }
    }
    ASSERT_GT(probes, 5);
    EXPECT_GE(lit, probes * 9 / 10) << lit << " of " << probes << " probes lit";
}

} // namespace
