// "cubes.lws": the Cube world, beats 0-128. Items in the demo's index order:
//   0-24    metal cubes in the cells of the field (21-24 tip over an edge)
//   25      a cube hovering far out, before the mountains (casts no shadow)
//   26-75   metal plates pumping with the bass
//   76-90   orange crosses, shown from 32 to 64
//   91-98   the flower's stem segments, each in the frame of the one before
//   99-106  the flower's petals, petal j on stem segment j
//   107-108 not used by the scene
//   109-114 the flower's further parts, part j on petal j
//   115     the camera
//
// The field is a grid of unit cells centred on whole coordinates around the
// origin; the scene's road runs along the cell borders (half coordinates)
// 0.05 above the sand, which lies at y = 1. The flower grows from the
// centre, where three by three cells stay empty. Motion comes from the
// score: cubes hop on the kick, plates pump on the bass's off-beats,
// crosses punch in on the crash at 32 and pulse with the kick, the flower
// unfolds from the crash at 64, tipping cubes fall over on the clap.

#include "scenes/Builders.h"
#include "score/Score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace contentgen::scenes {

namespace {

using score::Part;

constexpr float kPi = 3.14159265f;
constexpr float kSand = 1.0f;        // height of the sand where the field stands
constexpr float kCubeHalf = 0.42f;   // half the cube's side (bin 0)
constexpr float kCubeRest = kSand + kCubeHalf;
constexpr const char* kModel = "metal_cube-1.lwo";
// Layers by the bins they stand for, so that the file reads by bin.
constexpr int kCubeLayer = 1, kPlateLayer = 3, kCrossLayer = 4, kUnusedLayer = 5, kStemLayer = 6,
              kPetalLayer = 7, kFirstPartLayer = 9;

// Cue beats (the demo's scene code names the same beats).
constexpr double kCrossesIn = 32.0, kCrossesOut = 64.0, kFlowerIn = 64.0, kStutter = 124.0, kEnd = 128.0;

// A small deterministic hash in [0, 1).
float hash01(int a, int b)
{
    uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u + 0x9E3779B9u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// The unit edges of the four road copies, as the demo lays them: each copy
// starts at its position and steps along -x, +x, +z, -z for l, r, u, d,
// turned by its heading. An edge is kept as its midpoint times two (whole
// numbers).
std::set<std::pair<int, int>> roadEdges()
{
    const char* const commands = "luldluldrdrurdrdluldluldrdrurdru";
    struct Copy {
        float x, z, heading;
    };
    const Copy copies[4] = {{-1.5f, 0.5f, 0.0f}, {-0.5f, -1.5f, kPi / 2}, {-0.5f, 1.5f, -kPi / 2}, {1.5f, -1.5f, kPi}};
    std::set<std::pair<int, int>> edges;
    for (const Copy& copy : copies) {
        const float c = std::cos(copy.heading), s = std::sin(copy.heading);
        float x = copy.x, z = copy.z;
        for (const char* p = commands; *p; ++p) {
            float dx = 0, dz = 0;
            switch (*p) {
            case 'l': dx = -1; break;
            case 'r': dx = 1; break;
            case 'u': dz = 1; break;
            case 'd': dz = -1; break;
            default: continue;
            }
            const float wx = c * dx - s * dz, wz = s * dx + c * dz;
            edges.insert({static_cast<int>(std::lround(2 * x + wx)), static_cast<int>(std::lround(2 * z + wz))});
            x += wx;
            z += wz;
        }
    }
    return edges;
}

struct Cell {
    int x, z;
};

// Which cells hold cubes, tipping cubes and plates.
struct Field {
    std::vector<Cell> cubes;   // 25: the last kTipping of them tip over towards +x
    std::vector<Cell> plates;  // 50
};
constexpr int kFieldCubes = 25, kTipping = 4, kPlates = 50;

Field fieldLayout()
{
    const std::set<std::pair<int, int>> road = roadEdges();
    std::vector<Cell> cells;
    for (int z = -5; z <= 5; ++z)
        for (int x = -5; x <= 5; ++x)
            if ((std::abs(x) > 1 || std::abs(z) > 1) && x * x + z * z <= 27)
                cells.push_back({x, z});
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return hash01(a.x, a.z) < hash01(b.x, b.z); });
    std::set<std::pair<int, int>> taken;
    Field field;
    // Tipping cubes first: the cell on their +x side stays free and no road
    // runs on the border they fall over.
    for (const Cell& c : cells) {
        if (static_cast<int>(field.cubes.size()) == kTipping)
            break;
        const bool roomBeside = c.x + 1 <= 4 && !taken.count({c.x + 1, c.z}) && !taken.count({c.x, c.z}) &&
                                !road.count({2 * c.x + 1, 2 * c.z}) && (std::abs(c.x + 1) > 1 || std::abs(c.z) > 1);
        if (roomBeside && c.x * c.x + c.z * c.z <= 16) {
            field.cubes.push_back(c);
            taken.insert({c.x, c.z});
            taken.insert({c.x + 1, c.z});
        }
    }
    std::vector<Cell> tipping = field.cubes;
    field.cubes.clear();
    for (const Cell& c : cells) {
        if (static_cast<int>(field.cubes.size()) == kFieldCubes - kTipping)
            break;
        if (!taken.count({c.x, c.z}) && c.x * c.x + c.z * c.z <= 18) {
            field.cubes.push_back(c);
            taken.insert({c.x, c.z});
        }
    }
    field.cubes.insert(field.cubes.end(), tipping.begin(), tipping.end());
    for (const Cell& c : cells) {
        if (static_cast<int>(field.plates.size()) == kPlates)
            break;
        if (!taken.count({c.x, c.z})) {
            field.plates.push_back(c);
            taken.insert({c.x, c.z});
        }
    }
    return field;
}

const score::Score& music() { return score::soundtrack(); }

// Beats of one part's hits that fall on an off-beat (half a beat after it).
std::vector<double> offBeats(Part part, double from, double to)
{
    std::vector<double> out;
    for (double beat : music().hitBeats(part, from, to))
        if (std::fabs(beat - std::floor(beat) - 0.5) < 1e-6)
            out.push_back(beat);
    return out;
}

// --- cubes ---

// A cube of the field: rises out of the sand in the first bars, turns a
// quarter on its tick in the intro, then hops and turns on every fourth kick
// (its group's), the field's groups taking the kicks in turn.
void fieldCube(Item& cube, const Cell& cell, int index)
{
    const glm::vec3 at(static_cast<float>(cell.x), kCubeRest, static_cast<float>(cell.z));
    const double rise = 4.0 * hash01(index, 7);
    Envelope& y = cube.channel(kY);
    cube.channel(kX).key(0, at.x);
    cube.channel(kZ).key(0, at.z);
    // At the start only the tops show above the sand.
    const float buried = kSand - kCubeHalf + 0.12f;
    y.key(0, buried).key(rise, buried, Shape::Linear).key(rise + 3, at.y);
    Envelope& heading = cube.channel(kHeading);
    double turned = 0.0;
    heading.key(0, turned);
    // The intro's ticks: each tick turns one cube a quarter.
    const std::vector<score::Event> ticks = music().hits(Part::Tick, 8, kCrossesIn);
    for (size_t i = 0; i < ticks.size(); ++i)
        if (static_cast<int>((i * 7) % kFieldCubes) == index && ticks[i].velocity > 0.5f) {
            heading.key(ticks[i].beat, turned, Shape::Linear);
            turned += kPi / 2;
            heading.key(ticks[i].beat + 0.25, turned, Shape::Linear);
        }
    // The kick: a hop and a quarter turn.
    const std::vector<double> kicks = music().hitBeats(Part::Kick, kCrossesIn, kEnd);
    const int group = index % 4;
    for (size_t i = 0; i < kicks.size(); ++i) {
        if (static_cast<int>(i % 4) != group)
            continue;
        const double h = kicks[i];
        y.key(h, at.y, Shape::Linear).key(h + 0.18, at.y + 0.32, Shape::Linear).key(h + 0.3, at.y + 0.36, Shape::TCB);
        y.key(h + 0.5, at.y, Shape::Linear);
        heading.key(h + 0.05, turned, Shape::Linear);
        turned += (index % 2 ? 1.0 : -1.0) * kPi / 2;
        heading.key(h + 0.45, turned, Shape::Linear);
    }
}

// A cube that tips over its +x bottom edge onto the next cell on every
// other clap, and back on the next: the pivot is that edge.
void tippingCube(Item& cube, const Cell& cell, int index)
{
    cube.pivot({kCubeHalf, -kCubeHalf, 0.0f});
    const float x = static_cast<float>(cell.x) + kCubeHalf;
    cube.channel(kX).key(0, x);
    cube.channel(kZ).key(0, static_cast<float>(cell.z));
    const double rise = 0.5 + 4.0 * hash01(index, 3);
    const float buried = kSand - 2 * kCubeHalf + 0.12f;
    cube.channel(kY).key(0, buried).key(rise, buried, Shape::Linear).key(rise + 4, kSand);
    Envelope& bank = cube.channel(kBank);
    bank.key(0, 0.0);
    const std::vector<double> claps = music().hitBeats(Part::Clap, kFlowerIn, kStutter);
    bool over = false;
    for (size_t i = 0; i < claps.size(); ++i) {
        if (static_cast<int>(i % kTipping) != index % kTipping && static_cast<int>(i % kTipping) != (index + 2) % kTipping)
            continue;
        bank.key(claps[i], over ? -kPi / 2 : 0.0, Shape::Linear);
        over = !over;
        bank.key(claps[i] + 0.35, over ? -kPi / 2 : 0.0, Shape::Linear);
    }
}

// Cube 25: high and far out in front of the mountains, turning slowly.
void farCube(Item& cube)
{
    cube.position(0, {-6.0f, 7.0f, -22.0f}).position(kEnd, {-6.0f, 7.6f, -22.0f});
    cube.rotation(0, {0.0f, 0.3f, 0.2f}, Shape::Linear).rotation(kEnd, {4 * kPi, 0.3f + kPi, 0.2f}, Shape::Linear);
}

// --- plates ---

// A plate grows out of the sand in a wave from the centre, then pumps its
// height on the bass's off-beats (two groups take them in turn).
void plate(Item& item, const Cell& cell, int index)
{
    const float radius = std::sqrt(static_cast<float>(cell.x * cell.x + cell.z * cell.z));
    item.position(0, {static_cast<float>(cell.x), kSand, static_cast<float>(cell.z)});
    const double grow = 0.5 + 1.5 * radius;
    item.scale(0, glm::vec3(0.02f)).scale(grow, glm::vec3(0.02f), Shape::Linear).scale(grow + 3, glm::vec3(1.0f));
    Envelope& height = item.channel(kScaleY);
    const std::vector<double> bass = offBeats(Part::Bass, kCrossesIn, kEnd);
    const float lift = 3.0f + 4.0f * hash01(index, 11);
    for (size_t i = 0; i < bass.size(); ++i) {
        if (static_cast<int>(i % 2) != index % 2)
            continue;
        const double h = bass[i];
        height.key(h, 1.0, Shape::Linear).key(h + 0.08, lift, Shape::Linear).key(h + 0.5, 1.2).key(h + 0.9, 1.0);
    }
}

// --- crosses ---

// A ring of crosses above the field: punched in on the crash at 32 and
// pulsing with every kick until they leave on the crash at 64.
void cross(Item& item, int index)
{
    const float angle = 2.0f * kPi * static_cast<float>(index) / 15.0f;
    const float radius = 3.4f + 0.6f * hash01(index, 5);
    const float height = 3.1f + 0.5f * std::sin(3.0f * angle);
    const glm::vec3 at(radius * std::sin(angle), height, radius * std::cos(angle));
    item.position(0, at);
    item.position(kCrossesIn, at);
    for (double bar = kCrossesIn; bar < kCrossesOut; bar += 8)
        item.position(bar + 4, at + glm::vec3(0.0f, 0.25f, 0.0f)).position(bar + 8, at);
    // All fifteen at once, on the crash itself.
    item.scale(0, glm::vec3(0.01f)).scale(kCrossesIn, glm::vec3(0.01f), Shape::Linear);
    item.scale(kCrossesIn + 0.15, glm::vec3(1.35f), Shape::Linear).scale(kCrossesIn + 0.6, glm::vec3(1.0f));
    for (double kick : music().hitBeats(Part::Kick, kCrossesIn + 1, kCrossesOut))
        item.scale(kick, glm::vec3(1.0f), Shape::Linear).scale(kick + 0.06, glm::vec3(1.18f), Shape::Linear)
            .scale(kick + 0.5, glm::vec3(1.0f));
}

// --- flower ---

// Stem: segment 0 stands on the sand at the centre; each further segment
// sits on top of the one before (0.42 up, the segment's joint hiding the
// overlap), the last three closer, so that
// the top petals gather into a head. The segments grow one after another
// from the crash at 64 and then sway with the clap.
constexpr float kSegmentLength = 0.5f;
const float kSegmentOffsets[8] = {0.0f, 0.42f, 0.42f, 0.42f, 0.42f, 0.38f, 0.16f, 0.1f};

void stemSegment(Item& item, int j)
{
    item.position(0, {0.0f, j == 0 ? kSand : kSegmentOffsets[j], 0.0f});
    const double grow = kFlowerIn + 0.75 * j;
    item.scale(0, glm::vec3(0.02f)).scale(grow, glm::vec3(0.02f), Shape::Linear);
    item.scale(grow + 1.5, glm::vec3(1.0f));
    // A gentle S-bend that breathes with the clap.
    Envelope& pitch = item.channel(kPitch);
    Envelope& bank = item.channel(kBank);
    const float lean = 0.07f * std::sin(1.3f * static_cast<float>(j) + 0.5f);
    pitch.key(0, 0.0).key(grow + 1.5, lean);
    bank.key(0, 0.0).key(grow + 1.5, 0.5f * lean);
    int n = 0;
    for (double clap : music().hitBeats(Part::Clap, kFlowerIn + 8, kStutter)) {
        const float sway = (n++ % 2 ? 1.0f : -1.0f) * 0.05f;
        bank.key(clap, 0.5f * lean + sway);
    }
    Envelope& heading = item.channel(kHeading);
    heading.key(0, 0.0).key(kFlowerIn, 0.0, Shape::Linear).key(kEnd, 0.6 * (j % 2 ? 1.0 : -1.0), Shape::Linear);
}

// Petal j hinges on its segment's axis (the pivot is the petal's inner end)
// and turns a golden angle from the one below; it grows folded up against
// the stem, then opens on the clap after its segment has grown. The top
// four open widest and form the head.
void petal(Item& item, int j)
{
    item.pivot({-0.5f, 0.0f, 0.0f});
    item.position(0, {0.0f, j < 5 ? 0.38f : 0.1f, 0.0f});
    const float spiral = 2.3999632f * static_cast<float>(j);
    item.channel(kHeading).key(0, spiral);
    const double grow = kFlowerIn + 0.75 * j + 0.5;
    const float size = j < 4 ? 0.7f + 0.05f * static_cast<float>(j) : 1.3f;
    item.scale(0, glm::vec3(0.02f)).scale(grow, glm::vec3(0.02f), Shape::Linear).scale(grow + 1.5, glm::vec3(size));
    // Bank lifts the petal's tip: folded near upright, open nearly flat.
    Envelope& bank = item.channel(kBank);
    const double open = kFlowerIn + 4 + j;
    const float folded = 1.35f, opened = j < 4 ? 0.45f : 0.2f;
    bank.key(0, folded).key(open, folded, Shape::Linear).key(open + 3, opened);
    // Opens and closes a little with the bass in the last phrase.
    for (double b : offBeats(Part::Bass, 112, kStutter))
        bank.key(b, opened).key(b + 0.3, opened + 0.12f);
    bank.key(kStutter, opened);
}

// Parts on petals 1-6, in petal coordinates (the petal lies along x from
// its hinge at -0.5, top face at y = 0.03).
const glm::vec3 kPartPlaces[6] = {
    {0.05f, 0.03f, 0.0f}, {-0.1f, 0.03f, 0.05f}, {0.1f, 0.03f, 0.0f},
    {0.0f, 0.03f, 0.0f},  {-0.05f, 0.03f, 0.0f}, {0.15f, 0.03f, 0.0f},
};

// --- camera ---

// One shot: the eye and target move linearly from the first pair to the
// second over [from, to]; a shot starts with a cut.
struct Shot {
    double from, to;
    glm::vec3 eye0, target0, eye1, target1;
};

// Cut on the section changes: the road at 22, the crosses at 32, the
// flower at 64, the phrase at 96, the stutter at 124. The clouds circle the
// field at radius 6 to 12, so the camera stays inside their ring (or above
// it) and sees them beyond the field, in front of the mountains.
const Shot kShots[] = {
    // 0-22: from above the clouds, sinking towards the field, the sun behind.
    {0, 22, {-2.5f, 10.5f, -3.0f}, {1.2f, 1.0f, 1.2f}, {-3.0f, 5.0f, -2.5f}, {1.0f, 1.4f, 1.0f}},
    // 22-32: low over the cubes, the road drawing itself in.
    {22, 32, {-2.8f, 2.6f, -2.0f}, {1.5f, 1.0f, 1.0f}, {-1.0f, 3.0f, -3.2f}, {2.0f, 1.0f, -0.5f}},
    // 32-64: turning inside the ring of crosses.
    {32, 64, {-2.0f, 5.6f, -1.8f}, {3.0f, 2.5f, 2.5f}, {1.8f, 5.8f, -2.2f}, {-2.5f, 2.5f, 3.0f}},
    // 64-96: close on the flower as it grows and opens.
    {64, 96, {-2.8f, 3.2f, -2.9f}, {0.0f, 2.6f, 0.0f}, {-3.3f, 4.1f, -1.7f}, {0.0f, 2.8f, 0.0f}},
    // 96-124: high above the field, the road retracting.
    {96, 124, {1.5f, 9.5f, -3.0f}, {0.0f, 1.0f, 0.5f}, {-2.5f, 10.5f, -1.5f}, {0.0f, 1.0f, 0.0f}},
    // 124-128: pushing in on the flower as time stutters.
    {124, 128, {-2.9f, 4.8f, -2.4f}, {0.0f, 2.9f, 0.0f}, {-2.1f, 4.2f, -1.6f}, {0.0f, 3.0f, 0.0f}},
};

void camera(Item& item)
{
    for (const Shot& shot : kShots) {
        item.lookAt(shot.from, shot.eye0, shot.target0, shot.from == 0 ? Shape::TCB : Shape::Stepped);
        item.lookAt(shot.to - 0.02, shot.eye1, shot.target1, Shape::Linear);
    }
}

} // namespace

SceneFile cubeWorld()
{
    SceneFile scene;
    const Field field = fieldLayout();

    // 0-24: the field's cubes, the last four tipping; 25: the far cube.
    for (int i = 0; i < kFieldCubes; ++i) {
        Item& cube = scene.object(kModel, kCubeLayer);
        if (i < kFieldCubes - kTipping)
            fieldCube(cube, field.cubes[static_cast<size_t>(i)], i);
        else
            tippingCube(cube, field.cubes[static_cast<size_t>(i)], i);
    }
    farCube(scene.object(kModel, kCubeLayer));

    // 26-75: plates.
    for (int i = 0; i < kPlates; ++i)
        plate(scene.object(kModel, kPlateLayer), field.plates[static_cast<size_t>(i)], i);

    // 76-90: crosses.
    for (int i = 0; i < 15; ++i)
        cross(scene.object(kModel, kCrossLayer), i);

    // 91-98: stem segments; 99-106: petals.
    for (int j = 0; j < 8; ++j)
        stemSegment(scene.object(kModel, kStemLayer), j);
    for (int j = 0; j < 8; ++j)
        petal(scene.object(kModel, kPetalLayer), j);

    // 107-108: not used by the scene.
    scene.object(kModel, kUnusedLayer);
    scene.object(kModel, kUnusedLayer);

    // 109-114: the parts on petals 1-6.
    for (int j = 0; j < 6; ++j)
        scene.object(kModel, kFirstPartLayer + j).position(0, kPartPlaces[j]);

    // 115: the camera.
    camera(scene.camera());
    return scene;
}

} // namespace contentgen::scenes
