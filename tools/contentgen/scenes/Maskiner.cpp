// "maskiner_i_nirvana.lws": the machine hall of beats 192-256. Five
// machines in a row; every hammer key comes from the score's Metal hits
// (tagged by hammer), every piston stroke from its Chuff hits.

#include "models/MaskinerLayout.h"
#include "scenes/Builders.h"
#include "score/Score.h"

#include <vector>

namespace contentgen::scenes {

namespace {

using namespace contentgen::maskiner;
using score::Part;

constexpr double kStart = 192.0, kEnd = 256.0;
constexpr double kWindDown = 252.0; // the last strikes; pistons stop

// Hammer pitch values: positive lowers the head. Only the strike key lies
// inside (0.07, 0.14), which is how the demo finds the strikes.
constexpr double kRest = 0.0, kRaised = -0.8, kStrike = 0.1, kRebound = -0.14;

void hammerKeys(Item& hammer, int tag)
{
    Envelope& pitch = hammer.channel(kPitch);
    pitch.key(kStart, kRest, Shape::TCB);
    for (const score::Event& hit : score::soundtrack().hits(Part::Metal, kStart, kEnd)) {
        if (hit.tag != tag)
            continue;
        const double b = hit.beat;
        pitch.key(b - 1.0, kRest, Shape::TCB);
        pitch.key(b - 0.3, kRaised, Shape::TCB);
        pitch.key(b, kStrike, Shape::Linear);     // falls straight onto the anvil
        pitch.key(b + 0.15, kRebound, Shape::Linear);
        pitch.key(b + 0.6, kRest, Shape::TCB);
    }
}

// Piston j of machine m rises on every sixth Chuff hit, its turn shifted
// by machine so that the strokes ripple along the row.
void pistonKeys(Item& piston, int m, int j, const glm::vec3& foot)
{
    Envelope& y = piston.channel(kY);
    piston.position(0.0, foot, Shape::Linear);
    const std::vector<double> chuffs = score::soundtrack().hitBeats(Part::Chuff, kStart, kWindDown);
    for (size_t i = 0; i < chuffs.size(); ++i) {
        if (static_cast<int>((i + static_cast<size_t>(m)) % kPistonsPerMachine) != j)
            continue;
        const double b = chuffs[i];
        y.key(b, foot.y, Shape::Linear);
        y.key(b + 0.12, foot.y + kPistonStroke, Shape::Linear);
        y.key(b + 0.7, foot.y, Shape::TCB);
    }
}

// A path over path beats 0, 1, 2, ... through the points (TCB), for a pipe.
void pathKeys(Item& pipe, const std::vector<glm::vec3>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        pipe.position(static_cast<double>(i), points[i], Shape::TCB);
}

// Thick pipe k: up from the hammer housing, back over the machine and
// down the hall to the hand's wrist.
std::vector<glm::vec3> thickPipe(int k)
{
    const float x = machineX(k);
    const glm::vec3 f = kThickPipeFitting + glm::vec3(x, 0.0f, 0.0f);
    const float wristX = kHandBase.x + (static_cast<float>(k) - 2.0f) * 0.12f;
    return {f,
            f + glm::vec3(0.0f, 0.7f, -0.2f),
            {x * 0.9f + 0.4f, 2.45f, -1.6f},
            {x * 0.6f + 0.2f, 2.55f, -3.4f},
            {x * 0.25f, 2.1f, -5.2f},
            {wristX, kHandBase.y + 0.2f, kHandBase.z + 0.25f}};
}

// Thin pipe k: out of the cylinder block's left side, down and round the
// front of the anvil near the floor, up the right side and back to the
// block, so the stream circles the machine.
std::vector<glm::vec3> thinPipe(int k)
{
    const glm::vec3 o(machineX(k), 0.0f, 0.0f);
    return {o + kThinPipeFitting,
            o + glm::vec3(-1.02f, 1.2f, -0.45f),
            o + glm::vec3(-1.05f, 0.45f, 0.2f),
            o + glm::vec3(-0.85f, 0.32f, 1.25f),
            o + glm::vec3(0.0f, 0.3f, 1.55f),
            o + glm::vec3(0.85f, 0.32f, 1.25f),
            o + glm::vec3(1.05f, 0.45f, 0.2f),
            o + glm::vec3(1.02f, 1.2f, -0.45f),
            o + glm::vec3(0.86f, 1.55f, -0.65f)};
}

// The camera walks the row, one machine after the other, then pulls back
// to show every pipe running to the hand, and closes in on it.
void cameraKeys(Item& camera)
{
    struct Shot {
        double beat;
        glm::vec3 eye, target;
    };
    const Shot shots[] = {
        {192, {-8.2f, 2.6f, 7.4f}, {-3.2f, 1.1f, -0.6f}},
        {200, {-6.6f, 1.7f, 3.9f}, {-4.4f, 0.95f, 0.2f}},
        {208, {-3.4f, 1.45f, 3.7f}, {-2.2f, 0.95f, 0.1f}},
        {216, {-0.6f, 2.1f, 4.0f}, {0.2f, 1.15f, -0.4f}},
        {224, {2.2f, 1.55f, 3.6f}, {2.8f, 1.0f, 0.0f}},
        {232, {5.6f, 2.0f, 3.9f}, {4.6f, 1.1f, -0.4f}},
        {240, {4.4f, 3.1f, 6.6f}, {0.8f, 1.9f, -2.8f}},
        {248, {0.6f, 2.7f, 8.6f}, {0.0f, 2.2f, -5.0f}},
        {256, {0.0f, 2.5f, 6.2f}, {0.0f, 2.6f, -6.6f}},
    };
    for (const Shot& s : shots)
        camera.lookAt(s.beat, s.eye, s.target, Shape::TCB);
}

} // namespace

SceneFile maskinerScene()
{
    SceneFile scene;
    const char* model = "maskiner-1.lwo";

    // 0-4: the machines' static parts (layers 1-5), placed by the demo.
    for (int layer = 1; layer <= 5; ++layer)
        scene.object(model, layer).position(0.0, {0.0f, 0.0f, 0.0f});

    // 5-9: the hammers, pitch keyed on their Metal hits.
    for (int k = 0; k < kMachines; ++k) {
        Item& hammer = scene.object(model, 6);
        hammer.position(0.0, {machineX(k), kPivotY, 0.0f}).pivot({0.0f, kPivotY, 0.0f});
        hammerKeys(hammer, k);
    }

    // 10-39: the pistons, six per machine, stroked on the Chuff hits.
    for (int m = 0; m < kMachines; ++m)
        for (int j = 0; j < kPistonsPerMachine; ++j)
            pistonKeys(scene.object(model, 7), m, j, {machineX(m) + pistonX(j), kPistonRestY, kPistonZ});

    // 40: the hall (placed by the demo).
    scene.object(model, 8).position(0.0, {0.0f, 0.0f, 0.0f});

    // 41-45: the thick pipes, one per machine, from the hammer to the hand.
    for (int k = 0; k < kMachines; ++k)
        pathKeys(scene.object("pipe_thick.lwo", k + 1), thickPipe(k));

    // 46: the title: it sinks into place high over the hall as the scene
    // opens, rises out of sight while the camera walks the row (its glow
    // would flood the close-ups), and comes down again over the hand for
    // the last strikes.
    Item& text = scene.object(model, 9);
    text.position(kStart, {0.0f, 6.2f, -4.6f}, Shape::TCB)
        .position(kStart + 5.0, {0.0f, 3.95f, -4.6f}, Shape::TCB)
        .position(kStart + 8.0, {0.05f, 4.0f, -4.6f}, Shape::TCB)
        .position(kStart + 12.0, {0.0f, 7.5f, -4.6f}, Shape::TCB)
        .position(238.0, {0.0f, 7.5f, -4.6f}, Shape::TCB)
        .position(244.0, {0.0f, 4.1f, -4.6f}, Shape::TCB)
        .position(kWindDown, {-0.05f, 4.0f, -4.6f}, Shape::TCB)
        .position(kEnd, {0.0f, 4.1f, -4.6f}, Shape::TCB);

    // 47, 48: the star and the hand (drawn in world coordinates).
    scene.object(model, 10).position(0.0, kStarCentre);
    scene.object(model, 11).position(0.0, kHandBase);

    // 49-53: the thin pipes and their particle streams.
    for (int k = 0; k < kMachines; ++k)
        pathKeys(scene.object("pipe_thin.lwo", k + 1), thinPipe(k));

    // 54 (last): the camera.
    cameraKeys(scene.camera());
    return scene;
}

} // namespace contentgen::scenes
