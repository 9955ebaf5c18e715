// outro-1.rmsh and the two scene files that show it: the courtyard of the
// outro is, at 0.072 of its size, the hall around the cube stormer's
// machine, and each scene's camera sees it the way that scene needs.

#include "models/Builders.h"
#include "models/CubeStormerLayout.h"
#include "scenes/Builders.h"
#include "scenes/OutroLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace contentgen;

// The camera's eye at each of its position keys in [from, to].
std::vector<glm::vec3> cameraEyes(const scenes::SceneFile& scene, double from, double to)
{
    const scenes::Item* camera = nullptr;
    for (const auto& item : scene.items())
        if (item->kind() == scenes::ItemKind::Camera)
            camera = item.get();
    std::vector<glm::vec3> eyes;
    if (!camera)
        return eyes;
    const auto& xs = camera->channel(scenes::kX).keys();
    const auto& ys = camera->channel(scenes::kY).keys();
    const auto& zs = camera->channel(scenes::kZ).keys();
    for (size_t k = 0; k < xs.size() && k < ys.size() && k < zs.size(); ++k)
        if (xs[k].beat >= from && xs[k].beat <= to)
            eyes.push_back(glm::vec3(xs[k].value, ys[k].value, zs[k].value));
    return eyes;
}

float horizontal(const glm::vec3& p) { return std::hypot(p.x, p.z); }

class OutroCourtyard : public ::testing::Test {
protected:
    static void SetUpTestSuite() { model = new meshes::Model(models::buildOutroModel()); }
    static void TearDownTestSuite()
    {
        delete model;
        model = nullptr;
    }
    static std::vector<glm::vec3> grounds()
    {
        std::vector<glm::vec3> points;
        for (int bin : {0, 1})
            for (const meshes::Vertex& v : model->bin(bin).vertices)
                points.push_back(v.position);
        return points;
    }
    static inline meshes::Model* model = nullptr;
};

// Scaled down, nothing of the grounds rises into the machine: inside the
// platform's radius they lie under its top, and nothing lies below the
// hall's floor, on which the platform stands. The cube stormer's camera,
// once the hall shows, stays inside its wall and above its terraces.
TEST_F(OutroCourtyard, IsTheHallAroundTheCubeStormersMachineAtItsScale)
{
    using namespace cubestormer;
    for (const glm::vec3& p : grounds()) {
        const glm::vec3 s = p * outro::kRoomScale;
        EXPECT_GE(s.y, kHallFloorY - 0.01f);
        if (horizontal(s) < kPlatformRadius) {
            ASSERT_LT(s.y, kFloorY) << s.x << " " << s.y << " " << s.z;
        }
    }
    const std::vector<glm::vec3> eyes = cameraEyes(scenes::cubeStormerScene(), 544.0, 560.0);
    ASSERT_FALSE(eyes.empty());
    const float terracesTop = (outro::kGround + outro::kTerracesHeight) * outro::kRoomScale;
    for (const glm::vec3& eye : eyes) {
        EXPECT_LT(horizontal(eye), outro::kWallRadius * outro::kRoomScale - 1.0f);
        EXPECT_GT(eye.y, terracesTop + 1.0f);
    }
}

// At its own size the courtyard's floor and the foot of its wall lie
// inside the outro's far plane (256) wherever its camera goes, so that no
// edge of the ground is cut off; the camera stays above the ground.
TEST_F(OutroCourtyard, LiesInsideTheOutrosFarPlaneFromEveryCameraPlace)
{
    const std::vector<glm::vec3> eyes = cameraEyes(scenes::buildOutroScene(), 560.0, 632.0);
    ASSERT_FALSE(eyes.empty());
    const std::vector<glm::vec3> points = grounds();
    for (const glm::vec3& eye : eyes) {
        EXPECT_LE(horizontal(eye - outro::kCentre), outro::kCameraReach);
        EXPECT_GT(eye.y, outro::kGround + 1.0f);
        float farthest = 0.0f;
        for (const glm::vec3& p : points)
            farthest = std::max(farthest, horizontal(p - eye));
        EXPECT_LT(farthest, 250.0f);
    }
}

// The spline shapes, placed where the scene puts them, stand with their
// roots on the ground; the spire's orb is round about the point where the
// particle streams gather before they start.
TEST_F(OutroCourtyard, ShapesStandOnTheGroundAndTheOrbSitsWhereTheStreamsGather)
{
    const struct {
        int bin;
        glm::vec3 place;
    } shapes[] = {{4, {6.7f, -5.2f, 0.0f}}, {5, {2.9f, -5.2f, 0.0f}}, {2, {0.0f, -5.2f, 0.0f}}, {3, {3.5f, -6.6f, -5.0f}}};
    for (const auto& s : shapes) {
        float lowest = 1e9f;
        for (const meshes::Vertex& v : model->bin(s.bin).vertices)
            lowest = std::min(lowest, v.position.y + s.place.y);
        EXPECT_NEAR(lowest, outro::kGround, 0.1f) << "bin " << s.bin;
    }
    int onOrb = 0;
    float highest = -1e9f;
    for (const meshes::Vertex& v : model->bin(6).vertices) {
        onOrb += std::abs(glm::length(v.position - outro::kOrbCentre) - outro::kOrbRadius) < 1e-3f ? 1 : 0;
        highest = std::max(highest, v.position.y);
    }
    EXPECT_GT(onOrb, 1000);
    EXPECT_NEAR(highest, outro::kOrbCentre.y + outro::kOrbRadius, 1e-3f);
}

} // namespace
