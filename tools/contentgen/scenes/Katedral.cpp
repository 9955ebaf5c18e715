// katedral.lws: the Cathedral (beats 336-384). Items by index:
//   0-3     the cathedral's layers and a key light (not read by the demo)
//   4-11    eight worm paths on the floor: each worm comes up out of the
//           floor on a beat of the score, crawls across the nave and dives
//           back under it, crawling on until its body is gone (channels
//           0-2; the worm shows from the first key to the last, its mud
//           stream strictly between)
//   12-15   four long paths spiralling down the nave through the air, in
//           through the west wall: worms and streams like the others, and
//           the cube swarms' and the path lights' paths
//   16, 17  the chains' two anchor rows (not read)
//   18-101  six chains of fourteen links, chain c = items 18 + 14c ...:
//           link 0 at its anchor on the nave's south wall, link k at the
//           offset from link k-1 (5 apart along a catenary across the nave
//           to the north wall); only the keys at time 0 are read
//   102     the camera
#include "models/KatedralLayout.h"
#include "scenes/Builders.h"
#include "score/Score.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace contentgen::scenes {

namespace {

using glm::vec3;
using score::Part;
namespace k = katedral;

constexpr double kStart = 336.0, kEnd = 384.0;
constexpr float kPi = 3.14159265f;

// --- paths -------------------------------------------------------------------

// A floor worm: out of the ground at `from`, across to `to` over `beats`,
// winding sideways, and back under the floor, where it crawls on until its
// whole body (8 beats of path) is gone.
struct Crawl {
    double start, beats;
    vec3 from, to;
    float wind;
};

constexpr double kBurrow = 9.0; // beats under the floor at the end

void addCrawl(SceneFile& scene, const Crawl& c)
{
    Item& item = scene.object("worm.lwo");
    const int steps = static_cast<int>(c.beats);
    const vec3 along = c.to - c.from;
    const vec3 across = glm::normalize(vec3(-along.z, 0.0f, along.x));
    for (int i = 0; i <= steps; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(steps);
        vec3 p = c.from + along * u + across * (c.wind * std::sin(u * 3.0f * kPi));
        // Up out of the ground in the first beat and a half, down in the last.
        const float rise = std::min(1.0f, static_cast<float>(i) / 1.5f);
        const float fall = std::min(1.0f, static_cast<float>(steps - i) / 1.5f);
        p.y = 0.45f - 1.6f * (1.0f - std::min(rise, fall));
        item.position(c.start + static_cast<double>(i), p, Shape::TCB);
    }
    const vec3 end = c.to + glm::normalize(along) * 4.0f;
    item.position(c.start + c.beats + kBurrow, vec3(end.x, -2.0f, end.z), Shape::Linear);
}

// A path through the air down the nave: a slow helix about an axis at
// (z, y), from x0 to x1 over [start, end].
struct Flight {
    double start, end;
    float x0, x1, z, y, radius, turns, phase;
};

void addFlight(SceneFile& scene, const Flight& f)
{
    Item& item = scene.object("worm.lwo");
    const int steps = static_cast<int>((f.end - f.start) * 2.0);
    for (int i = 0; i <= steps; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(steps);
        const float a = f.phase + u * f.turns * 2.0f * kPi;
        const vec3 p(f.x0 + (f.x1 - f.x0) * u, f.y + f.radius * std::sin(a), f.z + f.radius * std::cos(a));
        item.position(f.start + (f.end - f.start) * u, p, Shape::TCB);
    }
}

// --- chains ------------------------------------------------------------------

// Fourteen points 5 apart (along the curve) on a catenary of length 65
// hung between the anchors.
std::vector<vec3> hangingChain(const vec3& a, const vec3& b)
{
    constexpr int kLinks = 14;
    constexpr float kLength = 65.0f;
    const float half = glm::length(vec3(b.x - a.x, 0.0f, b.z - a.z)) * 0.5f;
    // The catenary's parameter c with 2 c sinh(half / c) = length.
    float lo = 0.5f, hi = 500.0f;
    for (int i = 0; i < 60; ++i) {
        const float c = 0.5f * (lo + hi);
        if (2.0f * c * std::sinh(half / c) > kLength)
            lo = c;
        else
            hi = c;
    }
    const float c = 0.5f * (lo + hi);
    std::vector<vec3> points;
    for (int i = 0; i < kLinks; ++i) {
        const float s = -kLength * 0.5f + kLength * static_cast<float>(i) / static_cast<float>(kLinks - 1);
        const float x = c * std::asinh(s / c); // along the span, from its middle
        const float u = (x + half) / (2.0f * half);
        vec3 p = glm::mix(a, b, u);
        p.y += c * std::cosh(x / c) - c * std::cosh(half / c);
        points.push_back(p);
    }
    return points;
}

void addChain(SceneFile& scene, int chain)
{
    const std::vector<vec3> points = hangingChain(k::chainAnchor(chain, -1.0f), k::chainAnchor(chain, 1.0f));
    for (size_t i = 0; i < points.size(); ++i) {
        Item& link = scene.object("chains-1.lwo", 1 + static_cast<int>(i % 2));
        link.position(0.0, i == 0 ? points[0] : points[i] - points[i - 1], Shape::Linear);
        link.rotation(0.0, vec3(0.0f), Shape::Linear);
    }
}

// --- the camera ------------------------------------------------------------------

// A shot: the eye and target glide (eased) from their first to their
// second places over [from, to].
struct Shot {
    double from, to;
    vec3 eye0, eye1, target0, target1;
};

// Six shots, each with its subject where the scene's focus lies: pulling
// back from the first chain as the choir opens (focus 19-26); a cut on the
// swarms' tom, the first chain held 19-21 away as it falls and swings and
// the swarms come (18.75); a cut on chain 4's hit, close on a pier's foot
// where a worm crawls (10); a cut on the crash to the far chains as three
// of them fall (32.5-30); a cut on chain 2's release to face it (15); a cut
// as the riser starts, down into the bed of grass before the east window
// (10, then 2) for the end.
const std::vector<Shot>& shots()
{
    const vec3 chain3(k::pierX(k::kChainPier[3]), 7.0f, 0.0f); // under its lowest link
    const vec3 chain2(k::pierX(k::kChainPier[2]), 12.0f, 0.0f); // near its lowest link
    const vec3 pier3Foot(k::pierX(3), 1.5f, -k::kArcadeZ + 3.5f);
    const vec3 sanctuary(k::kGrassBedX + 6.0f, 2.0f, k::kGrassBedZ + 1.0f);
    const vec3 grassBed(k::kGrassBedX + 2.0f, 0.6f, k::kGrassBedZ + 0.5f);
    static const std::vector<Shot> list = {
        {336.0, 344.5, {-4.5f, 7.0f, -3.0f}, {-11.0f, 7.0f, -4.0f}, chain3 + vec3(0.0f, 4.0f, 0.0f),
         chain3 + vec3(0.0f, 3.0f, 0.0f)},
        {344.5, 352.0, {-5.5f, 5.5f, -6.5f}, {-4.0f, 6.5f, -2.5f}, chain3 + vec3(0.0f, 4.0f, -7.0f),
         chain3 + vec3(0.0f, 3.0f, -5.0f)},
        {352.0, 360.0, {16.5f, 4.5f, -7.0f}, {19.0f, 4.0f, -8.5f}, pier3Foot, pier3Foot + vec3(1.0f, 0.0f, 0.5f)},
        {360.0, 368.0, {22.0f, 6.0f, -5.0f}, {32.0f, 8.0f, -3.0f}, {53.6f, 12.0f, 0.0f}, {63.4f, 12.0f, 0.0f}},
        {368.0, 376.0, {77.0f, 8.0f, 6.0f}, {81.0f, 6.5f, 4.0f}, chain2 + vec3(0.0f, 3.0f, 0.0f), chain2 + vec3(0.0f, 0.0f, -2.0f)},
        {376.0, 384.0, {k::kGrassBedX - 8.0f, 3.0f, k::kGrassBedZ - 1.0f},
         {k::kGrassBedX - k::kGrassBedRadiusX - 1.0f, 1.0f, k::kGrassBedZ}, sanctuary, grassBed},
    };
    return list;
}

float ease(float u) { return u * u * (3.0f - 2.0f * u); }

void addCamera(SceneFile& scene)
{
    Item& camera = scene.camera();
    for (const Shot& s : shots()) {
        // Keys every half beat, linear between them; a shot that does not
        // start where the last one ended starts with a cut.
        const int steps = static_cast<int>((s.to - s.from) * 2.0);
        for (int i = 0; i <= steps; ++i) {
            const float u = ease(static_cast<float>(i) / static_cast<float>(steps));
            const double beat = s.from + (s.to - s.from) * i / steps - (i == steps && s.to < kEnd ? 0.01 : 0.0);
            camera.lookAt(beat, glm::mix(s.eye0, s.eye1, u), glm::mix(s.target0, s.target1, u), Shape::Linear);
        }
    }
}

} // namespace

SceneFile katedralScene()
{
    const score::Score& music = score::soundtrack();
    SceneFile scene;

    // 0-3: the cathedral's layers and a key light; placed by the model.
    scene.object("katedral-1.lwo", 1);
    scene.object("katedral-1.lwo", 2);
    scene.object("katedral-1.lwo", 3);
    scene.light().position(0.0, {60.0f, 30.0f, 0.0f});

    // 4-11: the floor worms, each out of the earth on an event of the
    // score: the first on the climax, the second on the low drum that
    // answers it, the others on kicks of the half-time groove.
    std::vector<double> outs = {kStart};
    for (double b : music.hitBeats(Part::Tom, kStart + 1.0, 344.0))
        outs.push_back(b);
    for (double b : music.hitBeats(Part::Kick, 344.0, 376.0))
        if (outs.size() < 8 && b - outs.back() >= 4.0)
            outs.push_back(b);
    while (outs.size() < 8)
        outs.push_back(outs.back() + 4.0);
    const float pier = k::kArcadeZ - 3.2f; // on the floor by a pier's foot
    const Crawl crawls[8] = {
        {outs[0], 14.0, {2.0f, 0.0f, -pier}, {22.0f, 0.0f, 6.0f}, 2.0f},
        {outs[1], 16.0, {16.0f, 0.0f, pier}, {k::pierX(2), 0.0f, -pier}, 1.5f},
        {outs[2], 12.0, {12.0f, 0.0f, -2.0f}, {28.0f, 0.0f, -12.0f}, 1.2f},
        {outs[3], 14.0, {30.0f, 0.0f, 8.0f}, {k::pierX(3), 0.0f, -pier}, 2.0f},
        {outs[4], 14.0, {40.0f, 0.0f, -pier}, {60.0f, 0.0f, 4.0f}, 1.8f},
        {outs[5], 14.0, {60.0f, 0.0f, pier}, {74.0f, 0.0f, -6.0f}, 2.2f},
        {outs[6], 12.0, {80.0f, 0.0f, 6.0f}, {92.0f, 0.0f, -8.0f}, 1.5f},
        {outs[7], 12.0, {84.0f, 0.0f, -2.0f}, {k::pierX(10) + 3.0f, 0.0f, -pier + 1.0f}, 1.0f},
    };
    for (const Crawl& c : crawls)
        addCrawl(scene, c);

    // 12-15: the flights down the nave, in through the west wall; their
    // swarms out at 344.5 and back on the crash at 360; each lined with 24
    // lights.
    const Flight flights[4] = {
        {338.0, 386.0, -20.0f, 118.0f, -10.0f, 14.0f, 3.0f, 3.0f, 0.0f},
        {340.0, 386.0, -20.0f, 112.0f, 9.0f, 15.0f, 4.0f, 2.5f, 1.5f},
        {336.0, 386.0, -20.0f, 124.0f, 0.0f, 26.0f, 6.0f, 2.0f, 3.0f},
        {342.0, 386.0, -20.0f, 104.0f, -1.0f, 16.0f, 3.0f, 3.5f, 4.5f},
    };
    for (const Flight& f : flights)
        addFlight(scene, f);

    // 16, 17: the anchor rows.
    scene.object("chains-1.lwo", 1).position(0.0, k::chainAnchor(0, -1.0f), Shape::Linear);
    scene.object("chains-1.lwo", 1).position(0.0, k::chainAnchor(0, 1.0f), Shape::Linear);

    // 18-101: the six chains.
    for (int c = 0; c < 6; ++c)
        addChain(scene, c);

    // 102: the camera.
    addCamera(scene);
    return scene;
}

} // namespace contentgen::scenes
