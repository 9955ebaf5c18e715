// egreets-1.rmsh: the eight greetings as 3-D text, one name per bin, in
// the order of the rows of "egreets.png". Each is modelled centred on its
// own origin, facing -z (it reads correctly from -z), about 1.8 units
// wide; the scene file's pivot lies behind it. The letters' texture
// coordinates put every point of the outline where the same letter is on
// the picture, so the front shows the glowing lettering and the sides take
// the colour of the letters' edges.
#include "image/Text.h"
#include "models/Builders.h"
#include "textures/Generators.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace contentgen::models {

namespace {

using glm::vec2;
using glm::vec3;

constexpr float kCapHeight = 0.26f;
constexpr float kDepth = 0.09f;
constexpr float kBevel = 0.008f;
constexpr float kMaxWidth = 1.8f;

struct Box2 {
    vec2 lo{1e9f}, hi{-1e9f};
    void add(vec2 p)
    {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
};

// The pixels greeting k covers on the picture (coverage over one half).
Box2 inkOnPicture(size_t k, const img::Font& font)
{
    using namespace textures;
    const GreetingSetting s = greetingSetting(k);
    img::Field cover(kGreetingsWidth, kGreetingsRow * 8);
    font.draw(cover, greetedGroups()[k], s.x, s.baseline, s.size, kGreetingsTracking);
    Box2 box;
    for (int y = 0; y < cover.height(); ++y)
        for (int x = 0; x < cover.width(); ++x)
            if (cover.at(x, y) > 0.5f)
                box.add(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    return box;
}

meshes::Mesh greeting(size_t k, const img::Font& font)
{
    const std::string& name = textures::greetedGroups()[k];
    meshes::Outline outline = meshes::textOutline(name, kCapHeight);
    Box2 ink;
    for (const meshes::Contour& c : outline)
        for (const vec2& p : c)
            ink.add(p);
    // Wide names are set smaller, so that every greeting fits the same
    // flight.
    const float scale = std::min(1.0f, kMaxWidth / (ink.hi.x - ink.lo.x));
    meshes::Mesh mesh = meshes::extrude(outline, kDepth, kBevel);

    // Texture coordinates: the outline's box onto the letters' box on the
    // picture (rows from the top; the picture's top row is v = 1).
    const Box2 pixels = inkOnPicture(k, font);
    const float size = static_cast<float>(textures::kGreetingsWidth);
    for (meshes::Vertex& v : mesh.vertices) {
        const vec2 t = (vec2(v.position) - ink.lo) / (ink.hi - ink.lo);
        const float px = pixels.lo.x + t.x * (pixels.hi.x - pixels.lo.x);
        const float py = pixels.hi.y - t.y * (pixels.hi.y - pixels.lo.y);
        v.uv = vec2(px / size, 1.0f - py / size);
    }
    const vec2 centre = (ink.lo + ink.hi) * 0.5f;
    mesh.translate(vec3(-centre.x, -centre.y, -0.5f * kDepth));
    mesh.scale(vec3(scale, scale, 1.0f));
    // Turn it to face -z.
    mesh.rotate(3.14159265f, vec3(0.0f, 1.0f, 0.0f));
    mesh.computeTangents();
    return mesh;
}

} // namespace

meshes::Model electricChairGreetingsModel()
{
    img::Font font(img::dejavuPath(textures::kGreetingsFont));
    meshes::Model model;
    for (size_t k = 0; k < textures::greetedGroups().size(); ++k)
        model.addBin(greeting(k, font), "greeting " + textures::greetedGroups()[k], "egreets.png");
    return model;
}

} // namespace contentgen::models
