// echair.lws: the Electric chair (beats 256-336). Items by index:
//   0-2    the room, the chair and a key light (not read by the demo)
//   3-10   the eight greetings: each flies in over its pivot (pitch,
//          channel 4) and bursts on its last key, an impact of the score
//   11-18  the eight cable paths, from the corridor's far wall to the
//          chair's electrode cap (channels 0-2; path time 0-8 beats)
//   19-25  the seven worm paths: each worm comes out on a jolt of the score
//          and crawls the floor until the end (channels 0-2)
//   26     the head's path: 22 keys on the bars, on channels 0-2 alike
//   27     the camera
#include "models/ElectricChairRoom.h"
#include "scenes/Builders.h"
#include "score/Score.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace contentgen::scenes {

namespace {

using score::Part;
using glm::vec3;

constexpr double kStart = 256.0, kEnd = 336.0;

// The camera's path: where it is and what it looks at, beat by beat. A
// shot marked `cut` starts with a jump; the shot before it ends a moment
// earlier.
struct Shot {
    double beat;
    vec3 eye, target;
    bool cut = false;
};

// Three shots: round the chair while its strips light and the greetings
// come (256-288), from its front, where the head looks at the camera, to
// behind it, where the cables come in; cut on the crash at 288 to low in
// the corridor, creeping towards the chamber over the worms (288-304); cut
// on the big jolt at 304 to the corridor's far end, pushing in on the chair
// through the flash (304-336).
constexpr double kCorridorCut = 288.0, kFarEndCut = 304.0, kHold = 0.01;

std::vector<Shot> cameraPath()
{
    const vec3 chair = echair::chairPosition();
    const vec3 seat = chair + vec3(0.0f, 0.9f, 0.0f);
    const float mouth = echair::kChamberMouth, end = echair::kCorridorEnd;
    return {
        {256, chair + vec3(0.9f, 1.05f, 2.8f), seat},  // close on the chair as its strips light
        {260, chair + vec3(-0.7f, 1.25f, 3.1f), seat},
        {266, chair + vec3(-2.6f, 1.7f, 2.3f), seat}, // round to its right
        {274, chair + vec3(-2.9f, 2.3f, -2.4f), seat + vec3(0.0f, 0.2f, 1.0f)}, // behind: the cables come in
        {281, chair + vec3(2.8f, 2.1f, -2.2f), chair + vec3(0.0f, 1.2f, 2.0f)},
        {kCorridorCut - kHold, chair + vec3(2.4f, 1.5f, 2.2f), seat},
        {kCorridorCut, {0.6f, 0.75f, mouth + 8.5f}, seat, true}, // low in the corridor
        {296, {-0.45f, 0.85f, mouth + 6.0f}, seat},
        {kFarEndCut - kHold, {0.3f, 0.95f, mouth + 3.6f}, seat},
        {kFarEndCut, {0.0f, 1.5f, end - 1.7f}, seat, true}, // the far end, closing in through the flash
        {320, {0.1f, 1.45f, end - 5.3f}, seat},
        {336, {0.0f, 1.4f, echair::kFlashPlanes[2] + 1.8f}, seat},
    };
}

// The camera's eye and target at a beat, linearly between its keys (close
// enough to the spline the demo draws to place things in view).
Shot shotAt(const std::vector<Shot>& path, double beat)
{
    if (beat <= path.front().beat)
        return path.front();
    for (size_t i = 1; i < path.size(); ++i)
        if (beat <= path[i].beat) {
            const float u = static_cast<float>((beat - path[i - 1].beat) / (path[i].beat - path[i - 1].beat));
            return {beat, glm::mix(path[i - 1].eye, path[i].eye, u), glm::mix(path[i - 1].target, path[i].target, u),
                    false};
        }
    return path.back();
}

// A greeting: its text stands `distance` in front of the camera at its
// burst, facing it; its pivot lies kGreetingSwing behind the text, so that
// pitching about it swings the text in over the top.
constexpr float kGreetingSwing = 1.2f;
constexpr double kGreetingFlight = 4.0;

void addGreeting(SceneFile& scene, const std::vector<Shot>& path, double burst, int k)
{
    const Shot shot = shotAt(path, burst);
    vec3 view = shot.target - shot.eye;
    view.y = 0.0f;
    view = glm::normalize(view);
    const vec3 side(-view.z, 0.0f, view.x);
    const float across = (k % 2 == 0 ? -0.35f : 0.35f);
    vec3 text = shot.eye + view * 2.9f + side * across;
    text.y = shot.eye.y + 0.15f;
    const vec3 toCamera = -view;
    const float heading = std::atan2(toCamera.x, -toCamera.z);
    Item& item = scene.object("egreets-1.lwo", k + 1);
    item.pivot({0.0f, 0.0f, kGreetingSwing});
    item.position(0.0, text - toCamera * kGreetingSwing, Shape::Linear);
    // Heading only: the pitch channel holds the flight alone, its first key
    // where the flight starts.
    item.channel(kHeading).key(0.0, heading, Shape::Linear);
    Envelope& pitch = item.channel(kPitch);
    pitch.key(burst - kGreetingFlight, 2.6, Shape::TCB);
    pitch.key(burst - 1.25, -0.12, Shape::TCB);
    pitch.key(burst, 0.0, Shape::TCB);
}

// Cable j: out of the corridor's far wall under its ceiling, along the
// corridor, into the chamber and down onto the chair's electrode cap.
void addCable(SceneFile& scene, int j)
{
    const float lane = -1.3f + 2.6f * static_cast<float>(j) / 7.0f;
    const float y = echair::kCorridorHeight - 0.12f - 0.05f * static_cast<float>(j % 2);
    const vec3 cap = echair::capPosition();
    const float mouth = echair::kChamberMouth;
    const vec3 points[] = {
        {lane, y, echair::kCorridorEnd - 0.05f},
        {lane, y, mouth + 6.0f},
        {lane, y, mouth + 0.9f},
        {lane * 0.85f, y + 0.45f, cap.z + 2.2f},
        {lane * 0.45f, cap.y + 0.9f, cap.z + 1.0f},
        {lane * 0.08f, cap.y + 0.08f, cap.z + 0.05f},
    };
    const double times[] = {0.0, 2.4, 4.6, 5.8, 7.1, 8.0};
    Item& item = scene.object("echair-1.lwo", 3);
    for (int i = 0; i < 6; ++i)
        item.position(times[i], points[i], i == 0 ? Shape::Linear : Shape::TCB);
}

// A small deterministic generator for the worms' wandering.
struct Wander {
    uint32_t state;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
    }
};

// Worm w comes out from under the chair on its jolt, each in its own
// direction, and crawls the floor to the end of the scene, a key every two
// beats, keeping inside the corridor and the chamber.
void addWorm(SceneFile& scene, double start, int w)
{
    Wander rng{0x9E3779B9u * static_cast<uint32_t>(w + 1)};
    const float radius = 0.0625f;
    const float out = 0.4f + 2.0f * 3.14159265f * static_cast<float>(w) / 7.0f;
    vec3 heading(std::cos(out), 0.0f, std::sin(out));
    vec3 p = echair::chairPosition() + heading * 0.7f + vec3(0.0f, radius + 0.005f, 0.0f);
    Item& item = scene.object("echair-1.lwo", 4);
    for (double b = start; b <= kEnd + 0.01; b += 2.0) {
        item.position(b, p, Shape::TCB);
        const float turn = rng.next() * 0.9f;
        const float c = std::cos(turn), s = std::sin(turn);
        heading = vec3(heading.x * c - heading.z * s, 0.0f, heading.x * s + heading.z * c);
        vec3 next = p + heading * 0.45f;
        // Turn back from the walls.
        const float halfWidth =
            next.z < echair::kChamberMouth ? echair::kChamberHalfWidth - 0.4f : echair::kCorridorHalfWidth - 0.35f;
        if (std::fabs(next.x) > halfWidth)
            heading.x = -heading.x;
        if (next.z < echair::kChamberBack + 0.6f || next.z > echair::kCorridorEnd - 0.6f)
            heading.z = -heading.z;
        p = p + heading * 0.45f;
        p.x = glm::clamp(p.x, -halfWidth, halfWidth);
    }
}

// The head floats ahead of the camera, above its line of sight and
// swinging from one side of the picture to the other from bar to bar. In
// the chamber it hangs over the chair; in the corridor, where the camera
// looks towards the chamber, it floats just beyond the next corridor light
// ahead, so that the light falls on its face. On the cut to the far end,
// where the camera jumps back, it keeps its place ahead of the shot that
// ends, and flies back up the corridor after it. A key on every bar.
void addHeadPath(SceneFile& scene, const std::vector<Shot>& camera, const std::vector<double>& bars)
{
    Item& item = scene.object("head-1.lwo", 1);
    for (size_t i = 0; i < bars.size(); ++i) {
        const Shot shot = shotAt(camera, bars[i] == kFarEndCut ? kFarEndCut - 2.0 * kHold : bars[i]);
        const vec3 view = glm::normalize(shot.target - shot.eye);
        const vec3 side = glm::normalize(vec3(-view.z, 0.0f, view.x));
        const float a = static_cast<float>(i) * 1.3f;
        const float swing = (i % 2 == 0 ? 1.0f : -1.0f) * (0.8f + 0.2f * std::sin(a));
        const float bob = 0.12f * std::sin(a * 0.7f);
        vec3 p = shot.eye + view * 3.2f + side * swing + vec3(0.0f, 0.7f + bob, 0.0f);
        if (bars[i] >= kCorridorCut) {
            // The corridor's own lights, not the chamber's over the chair.
            float light = echair::kCorridorLights[1];
            for (int k = 1; k < 4; ++k)
                if (echair::kCorridorLights[k] < shot.eye.z - 1.5f)
                    light = echair::kCorridorLights[k];
            p = vec3(0.75f * swing, std::max(shot.eye.y + 0.5f, 1.3f) + bob, light - 1.0f);
        }
        item.position(bars[i], p, Shape::TCB);
    }
}

} // namespace

SceneFile electricChairScene()
{
    const score::Score& music = score::soundtrack();
    const std::vector<Shot> camera = cameraPath();
    SceneFile scene;

    // 0-2: the room, the chair, a key light; placed by the model itself.
    scene.object("echair-1.lwo", 1);
    scene.object("echair-1.lwo", 2);
    scene.light().position(0.0, {0.0f, 4.0f, 5.0f});

    // 3-10: the greetings, each bursting on its impact.
    std::vector<double> bursts;
    for (const score::Event& e : music.hits(Part::Impact, kStart, kEnd))
        if (e.tag >= 10 && e.tag < 18)
            bursts.push_back(e.beat);
    for (int k = 0; k < 8; ++k)
        addGreeting(scene, camera, k < static_cast<int>(bursts.size()) ? bursts[k] : 266.0 + 6.0 * k, k);

    // 11-18: the cables.
    for (int j = 0; j < 8; ++j)
        addCable(scene, j);

    // 19-25: the worms, one out on each jolt.
    std::vector<double> jolts;
    for (const score::Accent& a : music.accents())
        if (a.what == "jolt" && a.beat >= kStart && a.beat < kEnd)
            jolts.push_back(a.beat);
    for (int w = 0; w < 7; ++w)
        addWorm(scene, w < static_cast<int>(jolts.size()) ? jolts[w] : 268.0 + 4.0 * w, w);

    // 26: the head's path, 22 keys on the bars from 256.
    std::vector<double> bars = music.bars(kStart, kStart + 22 * 4);
    bars.resize(22);
    addHeadPath(scene, camera, bars);

    // 27: the camera.
    Item& eye = scene.camera();
    for (const Shot& shot : camera)
        eye.lookAt(shot.beat, shot.eye, shot.target, shot.cut ? Shape::Stepped : Shape::TCB);
    return scene;
}

} // namespace contentgen::scenes
