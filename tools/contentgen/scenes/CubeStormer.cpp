// rubiks.lws: the cube-solving machine (beats 448-560). Four arms work a
// puzzle cube of 26 metal cubes; every turn of the cube falls on a metal
// hit of the score, whose tag names the layer that turns, and the arms
// facing that layer close their claws on it. Worms crawl through the
// machine; rows of lights sit on the frame ring and the platform.
//
// Items, in index order:
//   0-25     the small cubes (metal_cube-1, layer 1)
//   26       the hidden core (not read)
//   27-54    four arms of seven items: base (layer 1), chain A (layers 2,
//            3, 4), chain B (layers 2, 3, 4)
//   55, 56   the frame and the platform (not read)
//   57-66    ten worm paths
//   67       the chrome hoops (not read)
//   68-163   row 1: 96 lights on the hoops around the cube
//   164-307  row 2: 144 lights, eight on each arm, 40 along the platform
//            and 72 around it on the hall's floor (z stretched by 1.1;
//            the hall's dark until the hall appears)
//   308-355  row 3: 48 lights, each two lamps in front of and behind the ring
//   356      the camera

#include "scenes/Builders.h"

#include "models/CubeStormerLayout.h"
#include "models/Models.h"
#include "score/Score.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace contentgen::scenes {

namespace {

using namespace cubestormer;
using score::Part;

constexpr double kSceneStart = 448.0;
constexpr double kSceneEnd = 560.0;
// Beats a turn takes, and the sub-keys it is written with.
constexpr double kTurnLength = 0.75;
constexpr int kTurnSteps = 16;
// The claws close this long before a turn and let go this long after.
constexpr double kGripLead = 0.4;
constexpr double kGripRelease = 0.45;

// --- the puzzle cube ---

// The small cube's size and centre, read from the mesh that draws it, so
// that the 26 cubes close up whatever the cube model's size.
struct CubeMeasure {
    float spacing = 1.04f;
    glm::vec3 centre{0.0f, 0.5f, 0.0f};
    float face = 1.54f; // the assembled cube's half size
};

CubeMeasure measureCube()
{
    CubeMeasure m;
    for (const models::ModelEntry& entry : models::catalogue())
        if (std::strcmp(entry.file, "metal_cube-1.rmsh") == 0) {
            meshes::Model model = entry.build();
            if (model.binCount() > 0 && !model.bin(0).empty()) {
                glm::vec3 lo(1e30f), hi(-1e30f);
                for (const meshes::Vertex& v : model.bin(0).vertices) {
                    lo = glm::min(lo, v.position);
                    hi = glm::max(hi, v.position);
                }
                const glm::vec3 size = hi - lo;
                const float side = std::max(size.x, std::max(size.y, size.z));
                m.spacing = side * 1.04f;
                m.centre = 0.5f * (lo + hi);
                m.face = m.spacing + 0.5f * side;
            }
        }
    return m;
}

glm::mat3 axisRotation(int axis, float angle)
{
    glm::vec3 a(0.0f);
    a[axis] = 1.0f;
    return glm::mat3(glm::rotate(glm::mat4(1.0f), angle, a));
}

// A layer's turn as the score gives it.
struct Turn {
    double beat;
    int axis;  // 0 x, 1 y, 2 z
    int layer; // -1, 0, +1
    int direction;
};

std::vector<Turn> turnsFromScore()
{
    std::vector<Turn> turns;
    for (const score::Event& e : score::soundtrack().hits(Part::Metal, kSceneStart, kSceneEnd)) {
        if (e.tag < 0 || e.tag > 8)
            continue;
        const int i = static_cast<int>(turns.size());
        turns.push_back({e.beat, e.tag / 3, e.tag % 3 - 1, (i * 5) % 3 == 1 ? -1 : 1});
    }
    return turns;
}

// Rotation channels of a cube. The demo turns a node by the channels
// (heading, pitch, bank) as Ry(heading) Rz(bank) Rx(pitch) (each in the
// sense axisRotation turns); these are the channel values for an
// orientation, of its equivalent values the nearest to `near`, so that the
// linear keys between two of them follow the shorter way.
using Angles = glm::dvec3; // heading, pitch, bank

double unwrapNear(double angle, double near)
{
    constexpr double kTurn = 2.0 * 3.14159265358979323846;
    return angle + kTurn * std::round((near - angle) / kTurn);
}

double distance(const Angles& a, const Angles& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// m in glm's layout: m[column][row].
Angles channelAngles(const glm::dmat3& m, const Angles& near)
{
    constexpr double kHalfPi = 0.5 * 3.14159265358979323846;
    const double sinBank = std::clamp(m[0][1], -1.0, 1.0);
    if (std::fabs(sinBank) > 1.0 - 1e-12) {
        // Bank at +-90 degrees: heading and pitch turn about the same axis
        // and only heading + s * pitch counts; keep the heading.
        const double s = sinBank > 0.0 ? 1.0 : -1.0;
        // m = Ry(sum) Rz(s * 90 degrees): sum from the matrix's third column.
        const double sum = std::atan2(m[2][0], m[2][2]);
        const double heading = near.x;
        return {heading, unwrapNear(s * (sum - heading), near.y), unwrapNear(s * kHalfPi, near.z)};
    }
    const double bank = std::asin(sinBank);
    const double heading = std::atan2(-m[0][2], m[0][0]);
    const double pitch = std::atan2(-m[2][1], m[1][1]);
    // (heading, pitch, bank) and (heading + pi, pitch + pi, pi - bank) are
    // the same orientation.
    const double pi = 2.0 * kHalfPi;
    Angles best(0.0);
    double bestDistance = 1e30;
    for (const Angles& a : {Angles(heading, pitch, bank), Angles(heading + pi, pitch + pi, pi - bank)}) {
        const Angles u(unwrapNear(a.x, near.x), unwrapNear(a.y, near.y), unwrapNear(a.z, near.z));
        if (distance(u, near) < bestDistance) {
            bestDistance = distance(u, near);
            best = u;
        }
    }
    return best;
}

// axisRotation in double precision, so that a pose reached by quarter
// turns comes out exact and its channel values stay steady.
glm::dmat3 axisRotationD(int axis, double angle)
{
    glm::dvec3 a(0.0);
    a[axis] = 1.0;
    return glm::dmat3(glm::rotate(glm::dmat4(1.0), angle, a));
}

// A pose of quarter turns is a signed permutation: round away the error.
glm::dmat3 snapped(glm::dmat3 m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] = std::round(m[c][r]);
    return m;
}

void keyAngles(Item& cube, double beat, const Angles& a)
{
    cube.channel(kHeading).key(beat, a.x, Shape::Linear);
    cube.channel(kPitch).key(beat, a.y, Shape::Linear);
    cube.channel(kBank).key(beat, a.z, Shape::Linear);
}

// Keys every cube with its turns: each turning cube swings about the axis
// through the cube's centre in kTurnSteps eased sub-keys and keeps the
// orientation it has reached, so that its faces' texture turns with it and
// stays put between turns.
void keyCubes(std::vector<Item*>& cubes, const std::vector<glm::ivec3>& homes, const CubeMeasure& measure,
    const std::vector<Turn>& turns)
{
    std::vector<glm::ivec3> slots = homes;
    std::vector<glm::dmat3> orientations(cubes.size(), glm::dmat3(1.0));
    std::vector<Angles> angles(cubes.size(), Angles(0.0));
    for (size_t i = 0; i < cubes.size(); ++i) {
        cubes[i]->pivot(measure.centre);
        cubes[i]->position(kSceneStart - 8.0, glm::vec3(slots[i]) * measure.spacing, Shape::Linear);
        cubes[i]->rotation(kSceneStart - 8.0, glm::vec3(0.0f), Shape::Linear);
    }
    for (const Turn& turn : turns) {
        const double quarter = 0.5 * kPi * static_cast<double>(turn.direction);
        for (size_t i = 0; i < cubes.size(); ++i) {
            if (slots[i][turn.axis] != turn.layer)
                continue;
            Item& cube = *cubes[i];
            const glm::vec3 home = glm::vec3(slots[i]) * measure.spacing;
            const glm::dmat3 start = orientations[i];
            Angles a = angles[i];
            if (std::fabs(start[0][1]) == 1.0) {
                // Resting with its bank at 90 degrees: split heading and
                // pitch the way the turn leaves that pose (which keeps the
                // orientation while the cube rests), so the first sub-key
                // does not swing it.
                const Angles leaving = channelAngles(axisRotationD(turn.axis, quarter * 1e-4) * start, a);
                const double s = start[0][1];
                const double sum = a.x + s * a.y;
                a = {leaving.x, s * (sum - leaving.x), a.z};
            }
            const glm::dmat3 end = snapped(axisRotationD(turn.axis, quarter) * start);
            for (int k = 0; k <= kTurnSteps; ++k) {
                const double u = static_cast<double>(k) / kTurnSteps;
                const double eased = 1.0 - (1.0 - u) * (1.0 - u) * (1.0 - u);
                const double beat = turn.beat + u * kTurnLength;
                cube.position(beat, axisRotation(turn.axis, static_cast<float>(quarter * eased)) * home, Shape::Linear);
                if (k > 0)
                    a = channelAngles(k == kTurnSteps ? end : axisRotationD(turn.axis, quarter * eased) * start, a);
                keyAngles(cube, beat, a);
            }
            orientations[i] = end;
            angles[i] = a;
            glm::vec3 moved = axisRotation(turn.axis, static_cast<float>(quarter)) * glm::vec3(slots[i]);
            slots[i] = glm::ivec3(glm::round(moved));
        }
    }
}

// --- the arms ---

// The arms that close on a turning layer: the one facing it, both across a
// middle layer, all four for a turn about the view axis.
bool armGrips(int arm, const Turn& turn)
{
    if (turn.axis == 2)
        return true;
    const int facing = turn.axis == 0 ? (turn.layer > 0 ? 0 : 2) : (turn.layer > 0 ? 1 : 3);
    if (turn.layer != 0)
        return arm == facing;
    return turn.axis == 0 ? (arm == 1 || arm == 3) : (arm == 0 || arm == 2);
}

// Joint angles of one chain (bank of upper arm, forearm, claw relative to
// their parents) that put the claw's joint at `wrist` in the base's frame
// with the claw at absolute angle `clawAngle` (0 = straight at the cube).
// A bone at angle a points along (-sin a, cos a).
glm::vec3 chainAngles(glm::vec2 wrist, float clawAngle)
{
    glm::vec2 d = wrist - kShoulder;
    float dist = glm::length(d);
    dist = std::clamp(dist, std::fabs(kUpperArm - kForearm) + 0.01f, kUpperArm + kForearm - 0.01f);
    const float towards = std::atan2(-d.x, d.y);
    const float bend = std::acos(std::clamp(
        (kUpperArm * kUpperArm + dist * dist - kForearm * kForearm) / (2.0f * kUpperArm * dist), -1.0f, 1.0f));
    const float upper = towards - bend; // elbow out to the side
    const glm::vec2 elbow = kShoulder + kUpperArm * glm::vec2(-std::sin(upper), std::cos(upper));
    const glm::vec2 fore = wrist - elbow;
    const float forearm = std::atan2(-fore.x, fore.y);
    return {upper, forearm - upper, clawAngle - forearm};
}

struct ArmPose {
    float radius;
    glm::vec3 angles;
};

ArmPose armPose(float grip, float gripRadius, float restRadius)
{
    // Open: the claws drawn back and tilted out; closed: the lamps just in
    // front of the cube's face, the crossbars reaching over its edge.
    const glm::vec2 openWrist{1.95f, 0.25f}, closedWrist{1.75f, 0.92f};
    const float s = grip * grip * (3.0f - 2.0f * grip);
    return {restRadius + (gripRadius - restRadius) * s,
        chainAngles(openWrist + (closedWrist - openWrist) * s, -0.55f * (1.0f - s))};
}

// The grip of one arm over time: 0 open, 1 closed; spans that overlap merge.
std::vector<std::pair<double, double>> gripSpans(int arm, const std::vector<Turn>& turns)
{
    std::vector<std::pair<double, double>> spans;
    for (const Turn& turn : turns) {
        if (!armGrips(arm, turn))
            continue;
        const double from = turn.beat - kGripLead, to = turn.beat + kTurnLength;
        if (!spans.empty() && from <= spans.back().second + kGripRelease + kGripLead)
            spans.back().second = to;
        else
            spans.push_back({from, to});
    }
    return spans;
}

void keyArm(std::array<Item*, 7>& items, int arm, const std::vector<Turn>& turns, const CubeMeasure& measure)
{
    const float phi = armAngle(arm);
    const glm::vec2 radial(std::cos(phi), std::sin(phi));
    // Where the claws close: the lamps 0.2 in front of the cube's face.
    const float gripRadius = measure.face + 0.2f + kClawReach + 0.92f;
    const float restRadius = gripRadius + 0.55f;

    auto key = [&](double beat, float grip) {
        ArmPose pose = armPose(grip, gripRadius, restRadius);
        items[0]->position(beat, glm::vec3(radial * pose.radius, 0.0f), Shape::Linear);
        items[0]->rotation(beat, glm::vec3(0.0f, 0.0f, phi + 0.5f * kPi), Shape::Linear);
        for (int chain = 0; chain < 2; ++chain) {
            Item** part = &items[static_cast<size_t>(1 + 3 * chain)];
            const float side = chain == 0 ? 1.0f : -1.0f;
            part[0]->position(beat, glm::vec3(side * kShoulder.x, kShoulder.y, 0.0f), Shape::Linear);
            part[1]->position(beat, glm::vec3(0.0f, kUpperArm, 0.0f), Shape::Linear);
            part[2]->position(beat, glm::vec3(0.0f, kForearm, 0.0f), Shape::Linear);
            // Chain B is chain A turned half round its bone: a mirror image.
            const float heading = chain == 0 ? 0.0f : kPi;
            for (int j = 0; j < 3; ++j)
                part[j]->rotation(beat, glm::vec3(j == 0 ? heading : 0.0f, 0.0f, pose.angles[j]), Shape::Linear);
        }
    };

    key(kSceneStart - 8.0, 0.0f);
    for (const auto& span : gripSpans(arm, turns)) {
        for (int k = 0; k <= 4; ++k) {
            const float u = static_cast<float>(k) / 4.0f;
            key(span.first + u * kGripLead, u);
            key(span.second + u * kGripRelease, 1.0f - u);
        }
    }
}

// --- worms ---

// Worm k crawls for 17 beats from beat 448 + 10 k over the puzzle cube's
// front face (its back face for every third worm), inside the hoop, half
// a unit off the face: its light sweeps the face the camera mostly looks
// at, which the arms' lamps (on the side faces) and the hoops' lights (at
// its rim) leave dark. One worm or two are always on their way.
void keyWorm(Item& worm, int k, const CubeMeasure& measure)
{
    const double start = kSceneStart + 10.0 * k;
    const double length = 17.0;
    const float spin = (k % 2 == 0) ? 0.34f : -0.34f;
    const float angle0 = 0.7f * static_cast<float>(k);
    const float side = k % 3 == 2 ? -1.0f : 1.0f;
    const float face = measure.face + 0.5f;
    for (double b = start; b <= start + length + 1e-9; b += 0.5) {
        const float t = static_cast<float>(b - start);
        const float a = angle0 + spin * t;
        // Within the hoop (kHoopRadius) and off the face by 0.4 to 0.6.
        const float r = 1.3f + 0.7f * std::sin(1.7f * a + static_cast<float>(k));
        const float z = side * (face + 0.1f * std::sin(2.3f * a));
        worm.position(b, glm::vec3(r * std::cos(a), r * std::sin(a), z));
    }
}

// --- the arms' lamps ---

// Small lamps (radius 1) on the camera's side of an arm, so that its form
// reads in the close shots: four close in front of the base's face, where
// their glow sits on it, and four over its two chains at the shoulders and
// the elbows. The arm slides and bends under them, through their light.
constexpr int kArmLamps = 8;

std::vector<glm::vec3> armLamps(int arm)
{
    const float phi = armAngle(arm);
    const glm::vec3 radial(std::cos(phi), std::sin(phi), 0.0f), across(-std::sin(phi), std::cos(phi), 0.0f);
    const glm::vec3 baseFront(0.0f, 0.0f, kBaseSize.z * 0.5f + 0.25f), chainFront(0.0f, 0.0f, 0.45f);
    std::vector<glm::vec3> lamps;
    for (float side : {-1.0f, 1.0f}) {
        for (float r : {4.35f, 5.05f})
            lamps.push_back(radial * r + across * (side * 0.45f) + baseFront);
        for (float r : {3.9f, 3.3f})
            lamps.push_back(radial * r + across * (side * kShoulder.x) + chainFront);
    }
    return lamps;
}

// --- the camera ---

// The camera's shots; each cut falls on an event of the score: the phrase
// crashes at 464, 480 and 520, the riser into the bursts at 496, the room's
// impact at 544.
struct Shot {
    double from, to;
    float angle0, angle1;   // around the y axis, 0 = in front (+z)
    float radius0, radius1; // distance from the y axis
    float height0, height1;
    glm::vec3 target;
};

const Shot kShots[] = {
    {440, 464, 0.75f, -0.2f, 6.0f, 9.0f, 1.5f, 2.8f, {0.0f, 0.0f, 0.0f}},
    {464, 480, 0.95f, -0.6f, 14.0f, 15.0f, 4.5f, 3.0f, {0.0f, -0.8f, 0.0f}},
    {480, 496, -0.7f, 0.1f, 8.5f, 8.0f, -4.2f, -3.0f, {0.0f, 0.3f, 0.0f}},
    {496, 520, 0.35f, 0.15f, 12.5f, 10.5f, 2.4f, 1.4f, {0.0f, 0.0f, 0.0f}},
    {520, 544, 1.1f, -0.9f, 6.5f, 7.0f, 2.2f, 2.6f, {0.0f, 0.0f, 0.0f}},
    {544, 568, -0.45f, 0.5f, 13.0f, 15.2f, 6.0f, 10.5f, {0.0f, -2.5f, 0.0f}},
};

// A camera key that eases in and out (tension 1: no overshoot at cuts).
void cameraKey(Item& camera, double beat, const glm::vec3& eye, const glm::vec3& target, bool ease)
{
    camera.lookAt(beat, eye, target);
    if (!ease)
        return;
    for (int c = kX; c <= kBank; ++c)
        for (Key k : camera.channel(c).keys())
            if (k.beat == beat) {
                k.tension = 1.0f;
                camera.channel(c).key(k);
                break;
            }
}

void keyCamera(Item& camera)
{
    for (const Shot& shot : kShots) {
        // The shot ends just before the next one starts: a cut.
        const double end = shot.to - 0.02;
        const int steps = static_cast<int>((shot.to - shot.from) / 4.0);
        for (int i = 0; i <= steps; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(steps);
            const double beat = i == steps ? end : shot.from + (end - shot.from) * u;
            const float a = shot.angle0 + (shot.angle1 - shot.angle0) * u;
            const float r = shot.radius0 + (shot.radius1 - shot.radius0) * u;
            const float h = shot.height0 + (shot.height1 - shot.height0) * u;
            cameraKey(camera, beat, {r * std::sin(a), h, r * std::cos(a)}, shot.target, i == 0 || i == steps);
        }
    }
}

} // namespace

SceneFile cubeStormerScene()
{
    SceneFile scene;
    const CubeMeasure measure = measureCube();
    const std::vector<Turn> turns = turnsFromScore();

    // 0-25: the small cubes, in the slots of a 3 x 3 x 3 cube without its centre.
    std::vector<Item*> cubes;
    std::vector<glm::ivec3> homes;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x != 0 || y != 0 || z != 0) {
                    cubes.push_back(&scene.object("metal_cube-1.lwo", 1));
                    homes.push_back({x, y, z});
                }
    keyCubes(cubes, homes, measure, turns);

    // 26: the core, hidden inside.
    scene.object("metal_cube-1.lwo", 1).pivot(measure.centre);

    // 27-54: the arms.
    for (int arm = 0; arm < 4; ++arm) {
        std::array<Item*, 7> items{};
        static const int kLayers[7] = {1, 2, 3, 4, 2, 3, 4};
        for (int j = 0; j < 7; ++j)
            items[static_cast<size_t>(j)] = &scene.object("cubestormer-1.lwo", kLayers[j]);
        keyArm(items, arm, turns, measure);
    }

    // 55, 56: the frame and the platform.
    scene.object("cubestormer-1.lwo", 5);
    scene.object("cubestormer-1.lwo", 7);

    // 57-66: worm paths.
    for (int k = 0; k < 10; ++k)
        keyWorm(scene.object("worm_path.lwo", 1), k, measure);

    // 67: the chrome hoops.
    scene.object("cubestormer-1.lwo", 9);

    // 68-163: row 1, on the inner side of the hoops in front of and behind
    // the cube, 48 each.
    for (float z : {kHoopZ, -kHoopZ})
        for (int j = 0; j < 48; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / 48.0f;
            const float r = kHoopRadius - 0.2f;
            scene.light().position(0, {r * std::cos(a), r * std::sin(a), z});
        }

    // 164-307: row 2, eight lamps on each arm, two lines along the platform
    // and a ring of 72 on the hall's floor around it, dark until the hall
    // appears at 544 (the scene keeps them so; it stretches z by 1.1).
    for (int arm = 0; arm < 4; ++arm)
        for (const glm::vec3& p : armLamps(arm))
            scene.light().position(0, {p.x, p.y, p.z / 1.1f});
    constexpr int kPlatformLamps = (72 - 4 * kArmLamps) / 2; // per line
    for (float x : {-4.2f, 4.2f})
        for (int j = 0; j < kPlatformLamps; ++j)
            scene.light().position(0, {x, kFloorY + 0.3f,
                                       -8.0f + 16.0f * static_cast<float>(j) / static_cast<float>(kPlatformLamps - 1)});
    for (int j = 0; j < 72; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / 72.0f;
        scene.light().position(0, {kHallLightRing * std::sin(a), kHallFloorY + 0.5f,
                                   kHallLightRing * std::cos(a) / 1.1f});
    }

    // 308-355: row 3, around the middle of the ring's faces (the scene
    // puts a lamp 1.6 in front of and behind each).
    for (int j = 0; j < 48; ++j) {
        const float a = 2.0f * kPi * (static_cast<float>(j) + 0.5f) / 48.0f;
        const float r = 0.5f * (kRingInner + kRingOuter);
        scene.light().position(0, {r * std::cos(a), r * std::sin(a), 0.0f});
    }

    // 356: the camera.
    keyCamera(scene.camera());
    return scene;
}

} // namespace contentgen::scenes
