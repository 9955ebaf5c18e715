// "scene2.lws", the Cylinder world (beats 128-192). Items, by index:
//   0-38   concrete cylinders   rise (scale y) on the score's crashes
//   39-53  walls                rise and sink (y) on bass notes
//   54-70  metal cylinders      as the concrete ones
//   71-84  mud cylinders        as the concrete ones
//   85-87  cube lights          hover over the cylinder waves, turning
//   88-90  ground parts         turn into place about x on the first kicks
//   91-96  metal cubes          tumble on the kicks, land on accents
//   97     camera
// The ground's top is y = 0; the logo burns in at the origin (148-152).

#include "scenes/Builders.h"

#include "score/Score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace contentgen::scenes {

namespace {

using score::Part;

constexpr double kPi = 3.14159265358979323846;
constexpr double kStart = 128.0, kEnd = 192.0;
constexpr int kWaveSize = 10;
// The logo: the camera holds on it from 146 until the crash at 152.
constexpr double kLogoHold = 146.0, kLogoCrash = 152.0;
// The logo lies at the origin, about this big; nothing stands on it.
constexpr float kLogoHalfX = 4.6f, kLogoHalfZ = 2.2f;
// Walls stand in rows along x at multiples of 2π, so that the heading of
// their flash (its x in radians) lines it up with the wall.
constexpr float kWallX[5] = {-12.566371f, -6.2831853f, 0.0f, 6.2831853f, 12.566371f};
constexpr float kWallRows[3] = {-12.5f, -7.5f, 12.5f};
constexpr float kWallHalfWidth = 1.7f, kWallSunk = -2.7f;
// The cubes tumble along z in lanes between the walls.
constexpr float kCubeLanes[6] = {-14.0f, -9.4f, -4.7f, 4.7f, 9.4f, 14.0f};
constexpr float kCubeRest = 0.5f; // half the cube's side: resting on the ground
// ... between these z, in front of the cylinders.
constexpr float kCubeNear = 3.5f, kCubeFar = 9.5f;

// A small deterministic generator for the layout.
struct Random {
    uint32_t state;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

const score::Score& music() { return score::soundtrack(); }

// The first event of the part at or after `beat` (or `beat` itself).
double onOrAfter(Part part, double beat)
{
    std::vector<double> hits = music().hitBeats(part, beat, kEnd);
    return hits.empty() ? beat : hits.front();
}

// The centre of each cylinder wave: the lights go there, the camera looks.
glm::vec2 waveCentre(int wave)
{
    static const glm::vec2 kCentres[7] = {{-8.0f, -3.0f}, {0.0f, -4.8f}, {8.5f, -1.0f}, {-9.5f, -9.5f},
                                          {9.0f, -9.0f},  {-2.5f, -9.8f}, {12.5f, 1.5f}};
    return kCentres[wave % 7];
}

bool freeSpot(const glm::vec2& p, const std::vector<glm::vec2>& taken)
{
    if (std::fabs(p.x) < kLogoHalfX + 1.0f && std::fabs(p.y) < kLogoHalfZ + 1.0f)
        return false;
    for (float row : kWallRows)
        for (float x : kWallX)
            if (std::fabs(p.x - x) < kWallHalfWidth + 1.0f && std::fabs(p.y - row) < 1.4f)
                return false;
    for (float lane : kCubeLanes)
        if (std::fabs(p.x - lane) < 1.5f && p.y > kCubeNear - 1.5f && p.y < kCubeFar + 1.5f)
            return false;
    for (const glm::vec2& q : taken)
        if (glm::distance(p, q) < 2.1f)
            return false;
    return std::fabs(p.x) < 17.0f && std::fabs(p.y) < 11.0f;
}

struct Cylinder {
    glm::vec2 spot;
    double beat;  // the crash it rises on
    float height; // final scale y
};

// Ten cylinders around each wave's centre, rising on the wave's crash.
std::vector<Cylinder> cylinderWaves()
{
    std::vector<double> crashes = music().hitBeats(Part::Crash, kStart + 1.0, kEnd);
    std::vector<Cylinder> out;
    std::vector<glm::vec2> taken;
    Random random{2026u};
    for (size_t w = 0; w < crashes.size(); ++w) {
        const glm::vec2 centre = waveCentre(static_cast<int>(w));
        int placed = 0;
        for (int attempt = 0; placed < kWaveSize && attempt < 4000; ++attempt) {
            const float spread = 2.5f + attempt * 0.004f;
            glm::vec2 p = centre + glm::vec2(random.range(-spread, spread), random.range(-spread, spread));
            if (!freeSpot(p, taken))
                continue;
            taken.push_back(p);
            out.push_back({p, crashes[w], random.range(0.65f, 1.35f)});
            ++placed;
        }
    }
    return out;
}

// Scale y of a cylinder: 0 at its crash, overshooting as it erupts, at
// rest a beat and a half later.
void growKeys(Item& item, const Cylinder& c)
{
    Envelope& grow = item.channel(kScaleY);
    grow.key(c.beat, 0.0);
    grow.key(c.beat + 0.5, c.height * 1.18);
    grow.key(c.beat + 1.0, c.height * 0.94);
    grow.key(c.beat + 1.5, c.height);
}

void cylinder(SceneFile& scene, const char* layer, int bin, const Cylinder& c)
{
    Item& item = scene.object(layer, bin + 1);
    item.position(0, {c.spot.x, -0.02f, c.spot.y});
    growKeys(item, c);
}

// A wall pumps with the bass: up on a bass note, down on a later one. All
// sink as the drums drop out for the logo and come back with the crash.
void wall(SceneFile& scene, int index)
{
    const float x = kWallX[index % 5];
    const float z = kWallRows[index / 5];
    Item& item = scene.object("cylinders-1.lwo", 3);
    // Only x and z at 0: the height's first key is the wall's first bass note.
    item.channel(kX).key(0, x);
    item.channel(kZ).key(0, z);
    Envelope& y = item.channel(kY);
    auto rise = [&](double at) {
        double b = onOrAfter(Part::Bass, at);
        y.key(b, kWallSunk);
        y.key(b + 0.5, 0.12);
        y.key(b + 0.75, 0.0);
    };
    auto sink = [&](double at) {
        double b = onOrAfter(Part::Bass, at);
        y.key(b, 0.0);
        y.key(b + 0.75, kWallSunk);
    };
    const double first = kStart + 1.0 + 1.25 * index;
    rise(first);
    const double period = 8.0 + 2.0 * (index % 3);
    for (double down = first + period * 0.5; down < 145.0; down += period) {
        sink(down);
        if (down + 2.0 < 145.0)
            rise(down + 2.0);
    }
    sink(147.0); // down by the logo's stab at 148
    const double back = 152.0 + 0.5 * (index % 4);
    rise(back);
    for (double down = back + 6.0 + (index % 5); down < 186.0; down += period) {
        sink(down);
        rise(down + 2.0 + (index % 2));
    }
}

// A cube light: hovers over every third cylinder wave as it erupts, turning
// so that its cage sweeps the ground.
void cubeLight(SceneFile& scene, int light, const std::vector<double>& waves)
{
    Item& item = scene.object("cubelight-1.lwo", 1);
    // Over the ground as it turns into place, then down to work.
    const glm::vec3 entry[3] = {{-7.0f, 5.5f, -5.0f}, {7.0f, 5.5f, 1.0f}, {0.0f, 6.0f, 7.0f}};
    item.position(kStart, entry[light]);
    const float height = 3.4f + 0.3f * light;
    item.position(kStart + 4.0, {entry[light].x * 0.8f, height, entry[light].z * 0.8f});
    for (size_t w = 0; w < waves.size(); ++w) {
        const glm::vec2 c = waveCentre(static_cast<int>(w));
        if (static_cast<int>(w) % 3 == light) {
            // On the camera's side of the wave, so that the cylinders face it.
            item.position(waves[w] - 1.5, {c.x + 0.8f, height, c.y + 2.6f});
            item.position(waves[w] + 2.5, {c.x - 0.6f, height + 0.3f, c.y + 1.8f});
        } else if (static_cast<int>(w) % 3 == (light + 1) % 3) {
            // The next wave's light leaves room: the others drift between
            // their own wave and the middle.
            item.position(waves[w], {c.x * 0.35f + (light - 1) * 4.0f, height + 0.4f, c.y * 0.3f + 2.0f});
        }
    }
    item.position(kEnd, {(light - 1) * 6.0f, height + 0.8f, 1.5f});
    // Turning: heading about a turn every eight beats, a slow wobble.
    const double direction = light == 1 ? -1.0 : 1.0;
    for (double b = kStart; b <= kEnd; b += 4.0) {
        item.channel(kHeading).key(b, direction * (b - kStart) * kPi / 4.0 + light, Shape::Linear);
        item.channel(kPitch).key(b, 0.25 * std::sin(0.7 * b + light), Shape::TCB);
        item.channel(kBank).key(b, 0.2 * std::cos(0.5 * b + 2.0 * light), Shape::TCB);
    }
}

// A ground part turns about x into place on the scene's first kicks: the
// middle flips over, the back lowers like a drawbridge, the front comes up.
void groundPart(SceneFile& scene, int part)
{
    static const float kZ[3] = {0.0f, -7.0f, 7.0f};
    static const double kFrom[3] = {kPi, -kPi / 2, -kPi / 2};
    Item& item = scene.object("cylinders-1.lwo", 5 + part);
    item.position(0, {0.0f, 0.0f, kZ[part]});
    Envelope& roll = item.channel(kPitch);
    const double start = kStart + 0.5 * part;
    const double land = onOrAfter(Part::Kick, start + 1.5 + 0.5 * part);
    roll.key(start, kFrom[part], Shape::TCB);
    roll.key(land - 0.25, kFrom[part] * 0.08, Shape::TCB);
    roll.key(land, 0.0, Shape::Linear);
    roll.key(land + 0.25, -kFrom[part] * 0.015, Shape::TCB);
    roll.key(land + 0.75, 0.0, Shape::TCB);
}

// A metal cube: drops in for its first landing, then on every kick tumbles
// a quarter turn along its lane, and on its accents leaps and slams down.
// Only the landings are low points of its height: between tumbles it rests
// for a moment (two equal keys), and after a landing it bounces once.
void metalCube(SceneFile& scene, int cube, const std::vector<double>& accents)
{
    Item& item = scene.object("cylinders-1.lwo", 8);
    Envelope& y = item.channel(kY);
    Envelope& z = item.channel(kZ);
    Envelope& pitch = item.channel(kPitch);
    const float x = kCubeLanes[cube];
    // Five landings out of the accents, each cube its own.
    std::vector<double> landings;
    for (size_t i = 0; i < accents.size() && landings.size() < 5; ++i)
        if ((i + cube) % 7 != 6 && i >= static_cast<size_t>(cube % 3))
            landings.push_back(accents[i]);
    float lane = cube % 2 == 0 ? 4.0f : 9.0f;
    double angle = 0.0;
    double direction = cube % 2 == 0 ? 1.0 : -1.0;
    item.channel(kX).key(0, x);

    // Falling in from above, out of view.
    const double firstLanding = landings.front();
    y.key(kStart, 40.0, Shape::Linear);
    y.key(firstLanding - 3.0, 40.0, Shape::Linear);
    for (int k = 1; k <= 6; ++k) {
        const double s = k / 6.0;
        y.key(firstLanding - 3.0 + 3.0 * s, kCubeRest + (40.0 - kCubeRest) * (1.0 - s * s), Shape::Linear);
    }
    z.key(kStart, lane, Shape::Linear);
    pitch.key(kStart, 0.0, Shape::Linear);

    auto bounce = [&](double at) {
        y.key(at + 0.2, kCubeRest + 0.35, Shape::Linear);
        y.key(at + 0.4, kCubeRest, Shape::Linear);
        y.key(at + 1.0, kCubeRest, Shape::Linear);
    };
    auto tumble = [&](double at) {
        y.key(at, kCubeRest, Shape::Linear);
        y.key(at + 0.375, kCubeRest * 1.4142135, Shape::Linear);
        y.key(at + 0.75, kCubeRest, Shape::Linear);
        z.key(at, lane, Shape::Linear);
        lane += static_cast<float>(direction);
        angle += direction * kPi / 2;
        z.key(at + 0.75, lane, Shape::Linear);
        pitch.key(at, angle - direction * kPi / 2, Shape::Linear);
        pitch.key(at + 0.75, angle, Shape::Linear);
    };
    auto leap = [&](double from, double landing) {
        y.key(from - 0.25, kCubeRest, Shape::Linear);
        z.key(from, lane, Shape::Linear);
        pitch.key(from, angle, Shape::Linear);
        const double air = landing - from;
        for (int k = 0; k <= 8; ++k) {
            const double s = k / 8.0;
            if (k > 0)
                y.key(from + air * s, kCubeRest + 4.0 * 2.6 * s * (1.0 - s), Shape::Linear);
            else
                y.key(from, kCubeRest, Shape::Linear);
        }
        lane += static_cast<float>(direction * 2.0);
        angle += direction * kPi;
        z.key(landing, lane, Shape::Linear);
        pitch.key(landing, angle, Shape::Linear);
    };

    bounce(firstLanding);
    for (size_t i = 0; i < landings.size(); ++i) {
        const double next = i + 1 < landings.size() ? landings[i + 1] : kEnd;
        // Tumbles on the kicks, then (unless the scene ends) the leap.
        const double leapFrom = i + 1 < landings.size() ? next - 2.0 : kEnd;
        for (double b : music().hitBeats(Part::Kick, landings[i] + 1.0, leapFrom - 0.5)) {
            if (lane + direction > kCubeFar || lane + direction < kCubeNear)
                direction = -direction;
            tumble(b);
            y.key(b + 1.0 - 0.001, kCubeRest, Shape::Linear);
        }
        if (i + 1 < landings.size()) {
            if (lane + 2.0 * direction > kCubeFar || lane + 2.0 * direction < kCubeNear)
                direction = -direction;
            leap(leapFrom, next);
            bounce(next);
        }
    }
}

// The camera: the ground assembling from high up, then each wave from its
// own side shortly before its crash, held on the logo over 146-151 (the
// wave of 144 rises just behind it), and a last wide look.
void camera(SceneFile& scene, const std::vector<double>& waves)
{
    Item& cam = scene.camera();
    cam.lookAt(kStart, {0.0f, 11.0f, 15.0f}, {0.0f, 0.0f, -1.0f});
    cam.lookAt(kStart + 4.0, {2.0f, 10.0f, 13.0f}, {-2.0f, 0.0f, -2.0f});
    static const glm::vec3 kSides[7] = {{3.5f, 8.5f, 8.5f}, {0.0f, 8.5f, 9.0f}, {-3.5f, 8.0f, 8.5f},
                                        {4.0f, 8.5f, 8.5f}, {-4.5f, 8.0f, 8.5f}, {1.0f, 8.5f, 9.5f},
                                        {-5.0f, 8.5f, 8.0f}};
    for (size_t w = 0; w < waves.size(); ++w) {
        const glm::vec2 c = waveCentre(static_cast<int>(w));
        const glm::vec3 target(c.x, 0.8f, c.y);
        const glm::vec3 eye = target + kSides[w % 7];
        if (waves[w] == kLogoCrash) {
            cam.lookAt(waves[w] + 2.0, eye, target);
        } else if (waves[w] + 4.0 > kLogoHold && waves[w] < kLogoCrash) {
            cam.lookAt(waves[w] - 2.0, eye, target);
            cam.lookAt(kLogoHold, {0.0f, 8.5f, 8.0f}, {0.0f, 0.0f, -0.8f});
            cam.lookAt(kLogoCrash - 1.0, {0.0f, 8.2f, 7.6f}, {0.0f, 0.0f, -1.0f});
        } else {
            cam.lookAt(waves[w] - 2.0, eye + glm::vec3(0.8f, 0.4f, 0.8f), target);
            cam.lookAt(waves[w] + 3.5, eye - glm::vec3(0.8f, 0.4f, 0.8f), target);
        }
    }
    cam.lookAt(kEnd, {0.0f, 11.0f, 15.0f}, {0.0f, 0.0f, -3.0f});
}

} // namespace

SceneFile cylinderWorld()
{
    std::vector<Cylinder> cylinders = cylinderWaves();
    std::vector<double> waves = music().hitBeats(Part::Crash, kStart + 1.0, kEnd);
    std::vector<double> accents;
    for (const score::Accent& a : music().accents())
        if (a.beat > kStart && a.beat < kEnd && a.what == "cylinders")
            accents.push_back(a.beat);

    // Each wave mixes the three kinds: materials handed out in turn so that
    // every kind's count comes out exactly.
    enum Kind { Concrete, Metal, Mud };
    const int quota[3] = {39, 17, 14};
    std::array<std::vector<Cylinder>, 3> byKind;
    for (size_t i = 0; i < cylinders.size(); ++i) {
        int pick = Concrete;
        double behind = -1e9;
        for (int k = 0; k < 3; ++k) {
            const double due = quota[k] * (i + 1.0) / cylinders.size() - byKind[k].size();
            if (due > behind && static_cast<int>(byKind[k].size()) < quota[k]) {
                behind = due;
                pick = k;
            }
        }
        byKind[pick].push_back(cylinders[i]);
    }

    SceneFile scene;
    for (const Cylinder& c : byKind[Concrete]) // 0-38
        cylinder(scene, "cylinders-1.lwo", 0, c);
    for (int i = 0; i < 15; ++i) // 39-53
        wall(scene, i);
    for (const Cylinder& c : byKind[Metal]) // 54-70
        cylinder(scene, "cylinders-1.lwo", 1, c);
    for (const Cylinder& c : byKind[Mud]) // 71-84
        cylinder(scene, "cylinders-1.lwo", 3, c);
    for (int i = 0; i < 3; ++i) // 85-87
        cubeLight(scene, i, waves);
    for (int i = 0; i < 3; ++i) // 88-90
        groundPart(scene, i);
    for (int i = 0; i < 6; ++i) // 91-96
        metalCube(scene, i, accents);
    camera(scene, waves); // 97
    return scene;
}

} // namespace contentgen::scenes
