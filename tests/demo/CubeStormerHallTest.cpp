// The cube stormer's hall on the generated content: the outro's courtyard
// at 0.072, shown from beat 544 on. Frames with the hall and the same
// frames with it hidden: no difference before, a clear one after.

#include "scenes/cubestormer/CubeStormer.h"
#include "support/SceneCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace orvo;
using namespace orvo::cubestormer;
using namespace orvo::test;

class WithoutHall : public CubeStormer {
public:
    void update(float beat) override
    {
        CubeStormer::update(beat);
        room()->setVisible(false);
    }
};

SceneCapture capture(std::function<corvane::Ref<Part>()> make)
{
    SceneCapture c;
    c.makePart = std::move(make);
    c.start = 448.0f;
    c.end = 560.0f;
    c.from = 543.0f;
    c.to = 545.0f;
    c.step = 2.0f;
    return c;
}

// Share of the pixels in the frame's lower half, where the hall's floor
// and its ring of lights show, that differ by more than 3 (0-255) in some
// channel.
double lowerHalfChanged(const Image& a, const Image& b)
{
    int changed = 0;
    for (int y = a.height / 2; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(a.pixel(x, y)[c] - b.pixel(x, y)[c]) > 3;
            changed += differs ? 1 : 0;
        }
    return static_cast<double>(changed) / (a.width * (a.height - a.height / 2));
}

TEST(CubeStormerHall, IsAbsentAt543AndShowsAt545)
{
    SceneCapture with = capture([] { return corvane::Ref<Part>(new CubeStormer()); });
    ASSERT_TRUE(with.run()) << with.errors;
    SceneCapture without = capture([] { return corvane::Ref<Part>(new WithoutHall()); });
    ASSERT_TRUE(without.run()) << without.errors;
    ASSERT_EQ(with.frames.size(), 2u);
    ASSERT_EQ(without.frames.size(), 2u);
    EXPECT_LT(lowerHalfChanged(with.frames[0], without.frames[0]), 0.001);
    const double shown = lowerHalfChanged(with.frames[1], without.frames[1]);
    RecordProperty("changed_at_545", std::to_string(shown));
    EXPECT_GT(shown, 0.03);
}

} // namespace
