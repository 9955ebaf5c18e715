#pragma once

// Internal: the picture generators of the textures module.

#include "image/Image.h"
#include "image/Writers.h"

#include <string>
#include <vector>

namespace contentgen::textures {

// One file to write, with the pictures it is made of.
struct Output {
    enum class Kind { Png, Jpeg, Dds };
    std::string path; // relative to the content directory
    Kind kind = Kind::Png;
    img::PngLayout png = img::PngLayout::Rgb;
    bool grayJpeg = false;
    img::Dxt dxt = img::Dxt::Dxt1;
    std::vector<img::Image> faces; // one picture, or six cube faces

    static Output pngFile(std::string name, img::Image im, img::PngLayout layout);
    static Output jpegFile(std::string name, img::Image im, bool gray = false);
    static Output ddsCube(std::string name, std::vector<img::Image> faces, img::Dxt dxt);
};

// A material: a diffuse picture and the specular map that matches it.
struct Material {
    img::Image diffuse, specular;
};

// Materials (seamless, 512 x 512).
Material sand();
img::Image mud();
Material metalCubeSide();
Material concrete();
Material brickWall();
Material tiledWall();
Material bumpyMetal();
Material metalWall();
Material blueGround();
Material wood();
Material floorTiles();
struct Reptile {
    img::Image diffuse, specular, normal;
};
Reptile reptile();
Material mossyRock();
Material flagstones();
Material railing();
Material stoneBlocks();
img::Image grassGround();
Material rubiks();
Material cobbles();
img::Image brushedMetal();
Material blueRustedMetal();
img::Image stainedGlass();
img::Image handSkin();
img::Image perlinNoise();
img::Image mountains();

// Light shapes and sprites (fade to black or transparent at their borders).
img::Image flatColour(img::Color c);
img::Image pointLight();
img::Image sparks();
img::Image star();
img::Image handLight();
img::Image radialElectricity();
img::Image corridorFlash();
img::Image flashStrip();
img::Image lensFlare();
img::Image clouds();
img::Image gradientStrip();
img::Image angel();
img::Image grassStrands();
img::Image scanlines();

// Lettering.
img::Image logo();
img::Image greetings();
// The eight greeted groups, in the order of their rows in greetings().
const std::vector<std::string>& greetedGroups();
// How greeting k is set on "egreets.png" (kGreetingsWidth pixels square,
// rows of kGreetingsRow pixels from the top, one per group): its pixel
// size and where its baseline starts, in pixels from the picture's top
// left. The greetings' 3-D text is textured from the same setting.
constexpr int kGreetingsWidth = 512, kGreetingsRow = 64;
constexpr const char* kGreetingsFont = "DejaVuSans-Bold";
constexpr float kGreetingsTracking = 1.0f;
struct GreetingSetting {
    float size, x, baseline;
};
GreetingSetting greetingSetting(size_t k);

// The loading picture at the given size (the setup dialog shows a small one).
img::Image titlePicture(int width, int height);

} // namespace contentgen::textures
