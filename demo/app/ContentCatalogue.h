#pragma once

#include <string>
#include <vector>

namespace orvo {

// The texture catalogue: every picture the demo uses, in loading order, each
// registered in the texture registry under its bare file name.
extern const std::vector<std::string> kTextureCatalogue;
// The model catalogue: every mesh file, in loading order, registered in the
// mesh registry under its bare file name.
extern const std::vector<std::string> kModelCatalogue;

constexpr const char* kTextureDirectory = "content/textures/";
constexpr const char* kModelDirectory = "content/models/";
// The one catalogue texture that does not repeat.
constexpr const char* kClampedTexture = "grass_strands.png";

// Loads the named textures from the directory (a prefix ending in "/"),
// each with the first of the PNG, JPEG and DDS loaders that accepts its
// extension, and registers them under their names. PNG and JPEG textures get
// mipmaps, linear magnification, trilinear minification and repeat wrapping
// in S and T; DDS textures stay as their loader made them. Once all are
// loaded, kClampedTexture (when registered) is clamped in S and T. Stops
// with false at the first name that no loader accepts or that fails to
// load, leaving the names after it untried; *error then names the file and
// the fault, and one line saying so is on standard error (the loader's, or
// this function's when no loader reads the file type).
bool loadTextureCatalogue(const std::string& directory, const std::vector<std::string>& names,
                          std::string* error);
// The demo's texture catalogue from content/textures/.
bool loadTextureCatalogue(std::string* error);

// Loads the named rmsh files from the directory and registers the meshes
// under their names; stops with false at the first that fails, after the
// loader's line naming it.
bool loadModelCatalogue(const std::string& directory, const std::vector<std::string>& names,
                        std::string* error);
// The demo's model catalogue from content/models/.
bool loadModelCatalogue(std::string* error);

} // namespace orvo
