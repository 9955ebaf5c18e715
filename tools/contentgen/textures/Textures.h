#pragma once

#include "common/Context.h"
#include "image/Image.h"

#include <string>
#include <vector>

// The texture catalogue, the loading picture and the setup dialog's picture.
namespace contentgen::textures {

// Writes textures/<every catalogue name>, loading.jpg and dialog.png.
int run(const Context& ctx);

// Writes one PNG showing every generated picture, labelled.
bool writeContactSheet(const std::string& path);

// Cube maps are built from a function of direction. cubeFaceDirection gives
// the (unnormalised) direction of face `face` (+X, -X, +Y, -Y, +Z, -Z) at
// face coordinates s (left to right) and t (top to bottom row), both in
// [0, 1], laid out as OpenGL samples cube maps; +Y is up.
struct Direction {
    float x, y, z;
};
Direction cubeFaceDirection(int face, float s, float t);

// The six source faces of the two cube maps, before compression.
std::vector<img::Image> cubeLightFaces(int size);
std::vector<img::Image> nightPathFaces(int size);

} // namespace contentgen::textures
