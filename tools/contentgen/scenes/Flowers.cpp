// flowers.lws: the Flowers garden (beats 384-448). Items by index:
//   0      the ground (not read by the demo; the ground is bin 1, placed
//          in world coordinates by the model)
//   1-13   the flowers d = 0-12 (position and rotation at time 0; the demo
//          negates the rotation), where FlowersLayout.h sets them
//   14-41  the 28 worm paths (channels 0-2): each worm comes out of the
//          ground in front of the flower the camera is at, on a bell note,
//          and grows round it until its last key
//   42     the camera: a flower every eight-beat phrase, its head while its
//          petals flash, then the worms on the ground; pulling back from
//          the last ones at the end
#include "models/FlowersLayout.h"
#include "scenes/Builders.h"
#include "score/Score.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace contentgen::scenes {

namespace {

using score::Part;
using glm::vec3;
namespace layout = contentgen::flowers;

constexpr double kStart = 384.0, kEnd = 448.0;
constexpr int kWorms = 28;

vec3 flowerBase(int d)
{
    const layout::FlowerSpot& f = layout::kFlowers[d];
    return {f.x, layout::groundHeight(f.x, f.z) - 0.02f, f.z};
}

vec3 flowerHead(int d)
{
    return flowerBase(d) + vec3(0.0f, layout::kHeadHeight + 0.05f, 0.0f);
}

// The camera: one flower for every eight-beat phrase, cut to on the
// phrase's first beat. While the phrase's bells ring (its first 4.5 beats,
// when the petals flash) it looks down into the flower's head from above
// and to the side, about a unit from the cup (where the depth of field is
// sharp): the cup and stamens in focus, the five lamp-lit petal dishes
// round them; then it cranes down to the ground in front of the flower,
// where the worms come out, and pushes slowly in on them over the quiet
// rest of the phrase. It stands between two petals (so that none reaches
// for the lens), on the side `approach` names (radians from +z round to
// +x), turning half of `orbit` radians round the stem while the bells
// ring. The last phrase pulls back from the cluster of the last flowers
// instead.
//
// Each phrase frames its flower its own way: the eye's height over the
// flower's base and distance from its stem (from steeply down into the cup
// to nearly level with the petals), and how far the target lies to the
// side of the cup (the flower off the middle of the picture).
struct Phrase {
    double start;
    int flower;
    float approach, orbit;
    float height, distance, aside;
};

constexpr Phrase kPhrases[] = {
    {384, 1, 0.3f, 0.3f, 1.3f, 0.72f, 0.0f},      // flowers 1 and 2 flash first
    {392, 0, -0.5f, -0.3f, 0.85f, 0.98f, 0.25f},  // flower 0, 392-412
    {400, 3, -1.4f, 0.25f, 1.5f, 0.45f, -0.1f},   // 3, 400-417
    {408, 4, -2.0f, -0.3f, 1.08f, 0.88f, -0.25f}, // 4, 408-425
    {416, 5, 0.4f, 0.3f, 1.15f, 0.85f, 0.2f},     // 5, 414-433
    {424, 6, -0.3f, -0.25f, 0.8f, 1.0f, 0.0f},    // 6, 420-441
    {432, 7, -1.3f, 0.3f, 1.45f, 0.55f, 0.25f},   // 7, 428-445
    {440, 9, -1.2f, -0.3f, 1.1f, 0.9f, 0.0f},     // 9-12, 436-445, the others behind it
};
constexpr double kPhraseBeats = 8.0, kBells = 4.5, kCraned = 6.5, kHold = 0.01;

struct Shot {
    double beat;
    vec3 eye, target;
};

// The gap between two petals of flower d nearest to an angle.
float gapNear(int d, float angle)
{
    float best = angle, bestOff = 1e9f;
    for (int k = 0; k < layout::kPetals; ++k) {
        const float gap = layout::petalDirection(layout::kFlowers[d].turn, k) + 0.62831853f;
        const float off = std::remainder(gap - angle, 6.2831853f);
        if (std::fabs(off) < bestOff) {
            bestOff = std::fabs(off);
            best = angle + off;
        }
    }
    return best;
}

Shot headShot(double beat, const Phrase& p, float angle)
{
    const vec3 out(std::sin(angle), 0.0f, std::cos(angle));
    const vec3 side(out.z, 0.0f, -out.x);
    return {beat, flowerBase(p.flower) + out * p.distance + vec3(0.0f, p.height, 0.0f),
            flowerHead(p.flower) + side * p.aside};
}

// Looking down at the ground in front of flower d; `push` brings the eye
// that much closer.
Shot groundShot(double beat, int d, float angle, float push = 0.0f)
{
    const vec3 base = flowerBase(d);
    const vec3 out(std::sin(angle), 0.0f, std::cos(angle));
    return {beat, base + out * (1.35f - push) + vec3(0.0f, 0.62f - 0.5f * push, 0.0f),
            base + out * 0.5f + vec3(0.0f, 0.05f, 0.0f)};
}

// Keys a phrase: the cut, the end of the bells, the end of the crane (at
// kCraned), a slow push in to the phrase's end; the cut and the end each
// held by a second key a hair away, so
// that the spline's tangents there come from the phrase's own keys and the
// move does not swing towards the shot cut in before or after it.
std::vector<Shot> cameraPath()
{
    std::vector<Shot> path;
    for (const Phrase& p : kPhrases) {
        const float angle = gapNear(p.flower, p.approach);
        const double end = p.start + kPhraseBeats;
        path.push_back(headShot(p.start, p, angle));
        path.push_back(headShot(p.start + kHold, p, angle));
        const Shot bells = headShot(p.start + kBells, p, angle + 0.5f * p.orbit);
        path.push_back(bells);
        if (end < kEnd) {
            const float low = angle + 0.5f * p.orbit;
            path.push_back(groundShot(p.start + kCraned, p.flower, low));
            path.push_back(groundShot(end - 2.0 * kHold, p.flower, low, 0.12f));
            path.push_back(groundShot(end - kHold, p.flower, low, 0.12f));
        } else {
            // Straight back and a little up, the cluster going soft.
            const vec3 back = glm::normalize(bells.eye - bells.target);
            path.push_back({kEnd, bells.eye + back * 1.3f + vec3(0.0f, 0.2f, 0.0f), bells.target});
        }
    }
    return path;
}

// Whether a camera key cuts in (a phrase's first beat after the first).
bool isCut(const Shot& shot)
{
    for (const Phrase& p : kPhrases)
        if (p.start > kStart && shot.beat == p.start)
            return true;
    return false;
}

// Where the camera looks at the ground in the phrase of a beat: the worms
// that start in it come out there.
Shot groundShotOfPhrase(double beat)
{
    const Phrase* at = &kPhrases[0];
    for (const Phrase& p : kPhrases)
        if (p.start <= beat)
            at = &p;
    const float angle = gapNear(at->flower, at->approach) + 0.5f * at->orbit;
    return groundShot(beat, at->flower, angle);
}

// The flower nearest to a point on the ground.
int nearestFlower(const vec3& p)
{
    int best = 0;
    float bestDistance = 1e9f;
    for (int d = 0; d < layout::kFlowerCount; ++d) {
        const vec3 b = flowerBase(d);
        const float distance = (b.x - p.x) * (b.x - p.x) + (b.z - p.z) * (b.z - p.z);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = d;
        }
    }
    return best;
}

// A small deterministic sequence for the worms' wandering.
struct Wander {
    uint32_t state;
    float next() // in [-1, 1]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
    }
};

// A worm's path: out of the ground at `start` on the camera's side of
// flower d, then round it at
// 0.35-0.8 from its stem, turning in and out, a key every beat, at about
// kCrawl units a beat (slow enough for the scales to keep their shape),
// arching over the ground now and then; the last key at `end`. Before its
// first key the path runs on in a straight line, so that the growing tail
// never folds onto one point.
constexpr float kCrawl = 0.085f;
constexpr float kThickness = 0.032f;

void addWorm(SceneFile& scene, int w, double start, double end, int d, const vec3& camera)
{
    Wander rng{0x2545F491u * static_cast<uint32_t>(w + 7)};
    const vec3 centre = flowerBase(d);
    float angle = std::atan2(camera.x - centre.x, camera.z - centre.z) + 0.9f * rng.next();
    float radius = 0.55f + 0.2f * rng.next();
    const float turn = rng.next() < 0.0f ? -1.0f : 1.0f;
    const float wobble = 2.0f + rng.next();
    Item& item = scene.object("flowers-1.lwo", 3);
    for (int c = kX; c <= kZ; ++c)
        item.channel(c).behaviours(Behaviour::Linear, Behaviour::Constant);
    int k = 0;
    for (double b = start; b < end + 0.5; b += 1.0, ++k) {
        const double beat = std::min(b, end);
        const float x = centre.x + radius * std::sin(angle);
        const float z = centre.z + radius * std::cos(angle);
        float y = layout::groundHeight(x, z) + kThickness;
        if (k == 0)
            y -= 0.12f; // still under the ground
        else
            y += 0.05f * std::max(0.0f, std::sin(wobble * static_cast<float>(k) * 0.7f));
        item.position(beat, {x, y, z}, Shape::TCB);
        radius = std::clamp(radius + 0.06f * rng.next(), 0.35f, 0.8f);
        angle += turn * kCrawl / radius;
    }
}

} // namespace

SceneFile flowersScene()
{
    const score::Score& music = score::soundtrack();
    const std::vector<Shot> camera = cameraPath();
    SceneFile scene;

    // 0: the ground.
    scene.object("flowers-1.lwo", 2);

    // 1-13: the flowers, each turned its own way and leaning a little.
    for (int d = 0; d < layout::kFlowerCount; ++d) {
        const float lean = 0.06f * std::sin(1.7f * static_cast<float>(d) + 0.4f);
        Item& flower = scene.object("flowers-1.lwo", 1);
        flower.position(0.0, flowerBase(d), Shape::Linear);
        flower.rotation(0.0, {layout::kFlowers[d].heading(), lean, -0.7f * lean}, Shape::Linear);
    }

    // 14-41: the worms, worm w out on the w-th bell note (the first 28 of
    // the 33, up to 435) in front of the flower of its phrase, where the
    // camera looks at the ground later in the phrase, each growing for 12
    // to 24 beats but never past 447.
    std::vector<double> bells = music.hitBeats(Part::Bell, kStart, kEnd);
    for (int w = 0; w < kWorms; ++w) {
        const size_t i = static_cast<size_t>(w);
        const double start = i < bells.size() ? bells[i] : kStart + 1.5 * w;
        const double end = std::min(start + 12.0 + static_cast<double>((w * 7) % 13), kEnd - 1.0);
        const Shot shot = groundShotOfPhrase(start);
        addWorm(scene, w, start, end, nearestFlower(shot.target), shot.eye);
    }

    // 42: the camera.
    Item& eye = scene.camera();
    for (const Shot& shot : camera)
        eye.lookAt(shot.beat, shot.eye, shot.target, isCut(shot) ? Shape::Stepped : Shape::TCB);
    return scene;
}

} // namespace contentgen::scenes
