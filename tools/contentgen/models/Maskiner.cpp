// "maskiner-1.rmsh": one machine of the hall (bins 0-5, machine frame),
// the hall itself (bin 6), the title, the flash, the star and the hand.
//
// The machine is a trip hammer: a heavy head on an arm that swings about
// an axle between two uprights and falls onto an anvil at the front; behind
// it the drive housing carries a cylinder block with six pumping pistons.

#include "models/Builders.h"
#include "models/MaskinerLayout.h"

#include <vector>

namespace contentgen::models {

namespace {

using namespace meshes;
using namespace contentgen::maskiner;

constexpr float kHalfPi = 1.5707963f;

// A box given by its corners, bevelled, textured in world units.
Mesh block(const glm::vec3& lo, const glm::vec3& hi, float bevel = 0.02f)
{
    Mesh m = box(hi - lo, bevel, 1);
    m.translate((lo + hi) * 0.5f);
    return m;
}

// A cylinder along x through `centre`.
Mesh axle(const glm::vec3& centre, float radius, float length, int segments = 20)
{
    Mesh m = cylinder(radius, length, segments, true, 0.01f);
    m.translate({0.0f, -length * 0.5f, 0.0f});
    m.rotate(-kHalfPi, {0.0f, 0.0f, 1.0f});
    m.translate(centre);
    return m;
}

// A disc facing +z whose back sits on z = centre.z.
Mesh disc(const glm::vec3& centre, float radius, float thickness, int segments = 28)
{
    Mesh m = cylinder(radius, thickness, segments, true, 0.008f);
    m.rotate(kHalfPi, {1.0f, 0.0f, 0.0f});
    m.translate(centre);
    return m;
}

// A flat quad facing +z, centred on `centre`, with the given texture
// rectangle.
Mesh quad(const glm::vec3& centre, float width, float height, glm::vec2 uv0, glm::vec2 uv1)
{
    Mesh m;
    const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const glm::vec2& c : corners) {
        Vertex v;
        v.position = centre + glm::vec3(c.x * width, c.y * height, 0.0f);
        v.normal = {0.0f, 0.0f, 1.0f};
        v.tangent = {1.0f, 0.0f, 0.0f, 1.0f};
        v.uv = {c.x < 0.0f ? uv0.x : uv1.x, c.y < 0.0f ? uv1.y : uv0.y};
        m.addVertex(v);
    }
    m.addQuad(0, 1, 2, 3);
    return m;
}

Mesh finish(Mesh m, Projection projection, float unitsPerRepeat)
{
    m.project(projection, unitsPerRepeat);
    m.computeTangents();
    return m;
}

// Bin 0: white enamel: the pressure gauge and the drive's gear face, the
// flanges where the pipes leave, a painted edge along the plinth.
Mesh enamel()
{
    Mesh m;
    m.append(disc({-0.64f, 1.12f, -0.3f}, 0.13f, 0.035f));
    m.append(disc({-0.64f, 1.12f, -0.265f}, 0.02f, 0.02f, 8));
    m.append(disc({0.66f, 0.78f, -0.3f}, 0.07f, 0.09f, 16));
    Mesh thick = torus(0.055f, 0.018f, 20, 8);
    thick.translate(kThickPipeFitting);
    m.append(thick);
    Mesh thin = torus(0.035f, 0.012f, 16, 8);
    thin.rotate(kHalfPi, {0.0f, 0.0f, 1.0f});
    thin.translate(kThinPipeFitting + glm::vec3(0.02f, 0.0f, 0.0f));
    m.append(thin);
    m.append(block({-1.06f, 0.2f, 1.2f}, {1.06f, 0.235f, 1.27f}, 0.005f));
    // The work lamp between the cylinder banks: a globe in a cage.
    m.append(sphere(0.07f, 16, 10).translate(kLampGlobe));
    for (float y : {-0.05f, 0.0f, 0.05f})
        m.append(torus(0.075f, 0.006f, 20, 4).translate(kLampGlobe + glm::vec3(0.0f, y, 0.0f)));
    return finish(m, Projection::Box, 1.0f);
}

// Bin 1: the concrete plinth the machine is bolted to.
Mesh plinth()
{
    Mesh m = block({-1.08f, 0.0f, -1.12f}, {1.08f, 0.2f, 1.26f}, 0.035f);
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.0f, 1.12f})
            m.append(axle({x, 0.215f, z}, 0.03f, 0.06f, 8));
    return finish(m, Projection::Box, 1.5f);
}

// Bin 2: the hammer, modelled where it hangs at rest: hub on the pivot,
// arm forwards, head over the anvil, a stub of counterweight behind.
Mesh hammer()
{
    const float y = kPivotY;
    Mesh m = axle({0.0f, y, 0.0f}, 0.11f, 0.48f, 24);
    m.append(block({-0.07f, y - 0.07f, -0.28f}, {0.07f, y + 0.07f, kHammerReach - 0.1f}, 0.015f));
    m.append(block({-0.12f, y - 0.1f, -0.42f}, {0.12f, y + 0.1f, -0.24f}, 0.02f));
    m.append(block({-0.19f, y - 0.17f, kHammerReach - 0.18f}, {0.19f, y + 0.13f, kHammerReach + 0.18f}, 0.035f));
    m.append(block({-0.15f, y - 0.21f, kHammerReach - 0.14f}, {0.15f, y - 0.16f, kHammerReach + 0.14f}, 0.012f));
    return finish(m, Projection::Box, 0.8f);
}

// Bin 3: uprights, axle, anvil and the drive housing.
Mesh body()
{
    Mesh m;
    for (float x : {-0.33f, 0.33f}) {
        m.append(block({x - 0.07f, 0.2f, -0.24f}, {x + 0.07f, 1.1f, 0.24f}, 0.02f));
        m.append(axle({x, kPivotY, 0.0f}, 0.09f, 0.18f, 20));
    }
    m.append(axle({0.0f, kPivotY, 0.0f}, 0.04f, 0.86f, 12));
    // The anvil: a waisted block standing on a wide foot.
    m.append(block({-0.3f, 0.2f, 0.66f}, {0.3f, 0.32f, 1.16f}, 0.02f));
    m.append(block({-0.18f, 0.32f, 0.74f}, {0.18f, 0.55f, 1.08f}, 0.015f));
    m.append(block({-0.25f, 0.55f, 0.7f}, {0.25f, kAnvilTop, 1.12f}, 0.02f));
    // The drive housing behind the hammer, with ribs.
    m.append(block({-0.95f, 0.2f, -1.05f}, {0.95f, 1.45f, -0.3f}, 0.04f));
    for (float x : {-0.95f, -0.32f, 0.32f, 0.95f})
        m.append(block({x - 0.035f, 0.2f, -0.32f}, {x + 0.035f, 1.42f, -0.26f}, 0.01f));
    m.append(disc({0.66f, 0.78f, -0.3f}, 0.24f, 0.04f, 24));
    return finish(m, Projection::Box, 1.0f);
}

// Bin 4: a piston, its foot on the origin: rod, crosshead and cap.
Mesh piston()
{
    Mesh m = cylinder(0.045f, kPistonLength, 16, true, 0.005f);
    m.append(cylinder(0.075f, 0.07f, 20, true, 0.01f).translate({0.0f, kPistonLength, 0.0f}));
    m.append(cylinder(0.03f, 0.05f, 12, true).translate({0.0f, kPistonLength + 0.07f, 0.0f}));
    return finish(m, Projection::CylinderY, 0.5f);
}

// Bin 5: the cylinder block on top of the housing, six collars in a row.
Mesh cylinderBlock()
{
    Mesh m = block({-0.84f, 1.45f, -0.95f}, {-0.08f, kBlockTop, -0.35f}, 0.03f);
    m.append(block({0.08f, 1.45f, -0.95f}, {0.84f, kBlockTop, -0.35f}, 0.03f));
    m.append(block({-0.08f, 1.45f, -0.95f}, {0.08f, 1.5f, -0.45f}, 0.01f));
    for (int j = 0; j < kPistonsPerMachine; ++j) {
        Mesh collar = lathe({{0.06f, 0.0f}, {0.09f, 0.0f}, {0.09f, 0.05f}, {0.07f, 0.08f}, {0.06f, 0.08f}}, 20);
        collar.translate({pistonX(j), kBlockTop, kPistonZ});
        m.append(collar);
    }
    return finish(m, Projection::Box, 1.5f);
}

// Bin 6: the hall: plated floor, back and side walls, pillars and two
// gantry beams overhead.
Mesh hall()
{
    const float w = kHallHalfWidth, back = kBackWallZ;
    Mesh m = block({-w, -0.1f, back}, {w, 0.0f, kHallFront}, 0.0f);
    m.append(block({-w, 0.0f, back - 0.3f}, {w, kHallHeight, back}, 0.0f));
    for (float side : {-1.0f, 1.0f})
        m.append(block({side * w - 0.15f, 0.0f, back}, {side * w + 0.15f, kHallHeight, kHallFront}, 0.0f));
    for (float x : {-7.8f, -3.9f, 3.9f, 7.8f})
        m.append(block({x - 0.25f, 0.0f, back}, {x + 0.25f, kHallHeight, back + 0.45f}, 0.03f));
    for (float z : {-3.2f, -0.72f, 2.6f})
        m.append(block({-w, 4.6f, z - 0.18f}, {w, 4.95f, z + 0.18f}, 0.02f));
    // Work lamps hang from the middle beam between the outer machines.
    for (const glm::vec3& lamp : kHangingLamps) {
        m.append(cylinder(0.012f, 4.6f - lamp.y, 6, false).translate(lamp));
        for (float y : {-0.06f, 0.0f, 0.06f})
            m.append(torus(0.085f, 0.007f, 20, 4).translate(lamp + glm::vec3(0.0f, y, 0.0f)));
        m.append(cone(0.14f, 0.03f, 0.08f, 20, false).translate(lamp + glm::vec3(0.0f, 0.08f, 0.0f)));
    }
    return finish(m, Projection::Box, 2.0f);
}

// Bin 7: the title, its baseline centred on the origin, facing +z.
Mesh title()
{
    // Thin strokes: the title glows ten times its colour, so its area is
    // what decides how much of the picture its glow takes.
    const float height = 0.32f;
    const std::string text = "MASKINER";
    const std::string font = "DejaVuSans-ExtraLight.ttf";
    Mesh m = extrude(textOutline(text, height, font), 0.05f, 0.004f);
    m.translate({-textWidth(text, height, font) * 0.5f, 0.0f, 0.0f});
    m.computeNormals(30.0f);
    return finish(m, Projection::PlanarXY, 1.0f);
}

// Bin 8: the flash in front of the anvil: one frame (an eighth) of the
// flash strip; the demo steps through the frames.
Mesh flash() { return quad({0.0f, 0.72f, 1.18f}, 0.95f, 0.95f, {0.0f, 0.0f}, {0.125f, 1.0f}); }

// Bin 9: the star, flat on the back wall behind the hand.
Mesh star() { return quad(kStarCentre, kStarSize, kStarSize, {0.0f, 0.0f}, {1.0f, 1.0f}); }

// Bin 10: an open hand, palm towards the machines, fingers up, one unit
// of outline = kHandHeight.
Mesh hand()
{
    const Contour outline = {
        {-0.17f, 0.0f},    {0.17f, 0.0f},     {0.19f, 0.12f},    {0.22f, 0.25f},    {0.33f, 0.33f},
        {0.43f, 0.45f},    {0.47f, 0.53f},    {0.445f, 0.57f},   {0.38f, 0.535f},   {0.28f, 0.43f},
        {0.24f, 0.44f},    {0.235f, 0.86f},   {0.2225f, 0.895f}, {0.1825f, 0.91f},  {0.1425f, 0.895f},
        {0.13f, 0.86f},    {0.125f, 0.58f},   {0.12f, 0.58f},    {0.12f, 0.94f},    {0.1075f, 0.975f},
        {0.0675f, 0.99f},  {0.0275f, 0.975f}, {0.015f, 0.94f},   {0.01f, 0.59f},    {0.005f, 0.59f},
        {0.005f, 0.88f},   {-0.0075f, 0.915f}, {-0.0475f, 0.93f}, {-0.0875f, 0.915f}, {-0.1f, 0.88f},
        {-0.105f, 0.57f},  {-0.11f, 0.57f},   {-0.11f, 0.74f},   {-0.1225f, 0.775f}, {-0.1625f, 0.79f},
        {-0.2025f, 0.775f}, {-0.215f, 0.74f}, {-0.22f, 0.5f},    {-0.2f, 0.25f},
    };
    Contour scaled;
    for (const glm::vec2& p : outline)
        scaled.push_back(p * kHandHeight);
    Mesh m = extrude({scaled}, 0.16f, 0.05f);
    m.translate({kHandBase.x, kHandBase.y, kHandBase.z - 0.08f});
    m.computeNormals(35.0f);
    // One picture over the whole hand, front and back: the hand light's
    // glow is centred on the palm.
    for (Vertex& v : m.vertices)
        v.uv = {(v.position.x - kHandBase.x) / kHandHeight + 0.5f, 1.0f - (v.position.y - kHandBase.y) / kHandHeight};
    m.computeTangents();
    return m;
}

} // namespace

Model maskinerModel()
{
    Model model;
    model.addBin(enamel(), "white enamel: gauge, gear face, flanges, trim", "white.png");
    model.addBin(plinth(), "concrete plinth", "sand.jpg");
    model.addBin(hammer(), "hammer (pivot 0, 0.90, 0)", "bumpy_metal.jpg");
    model.addBin(body(), "uprights, anvil, drive housing", "metal_wall.jpg");
    model.addBin(piston(), "piston (foot at origin)", "metal_wall.jpg");
    model.addBin(cylinderBlock(), "cylinder block", "sand.jpg");
    model.addBin(hall(), "hall: floor, walls, pillars, gantry", "metal_wall.jpg");
    model.addBin(title(), "title MASKINER", "orange.png");
    model.addBin(flash(), "anvil flash (one strip frame)", "flash_animated_single1.png");
    model.addBin(star(), "star on the back wall", "mirel_stjerne.png");
    model.addBin(hand(), "hand", "hand_texture.png");
    return model;
}

} // namespace contentgen::models
