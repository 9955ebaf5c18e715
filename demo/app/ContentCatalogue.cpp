/*
 * Loads the demo's textures and meshes from fixed name lists into the texture and mesh registries,
 * one file at a time. Each texture name goes to the first of three image loaders that accepts it.
 * PNG and JPEG results get mipmaps and repeating trilinear sampling, and one texture is switched
 * to clamping once the whole list is in. Every mesh name goes through one raw mesh loader. Both
 * functions stop at the first failure and report it through the optional error string, leaving the
 * later names unregistered.
 */
#include "app/ContentCatalogue.h"

#include "formats/DDSLoader.h"
#include "gpu/Mipmaps.h"
#include "gpu/Texture.h"
#include "loaders/JPEGLoader.h"
#include "loaders/MeshLoader.h"
#include "loaders/PNGLoader.h"
#include "loaders/ResourceRegistry.h"

#include <GL/glew.h>

#include <cstdio>

namespace orvo {

using namespace corvane;

// Each entry is a registry key as written; the directory is added only to build the file path. A
// name that fails stops the list at that point.
const std::vector<std::string> kTextureCatalogue = {
    "white.png", "black.png", "orange.png", "blue.png", "green.png", "sand.jpg",
    "sand_specular.jpg", "mud.jpg", "metal_cube_side.jpg", "metal_cube_side_specular.jpg",
    "concrete.jpg", "concrete_specular.jpg", "wall.jpg", "wall_specular.jpg", "wall2.jpg",
    "wall2_specular.jpg", "bumpy_metal.jpg", "bumpy_metal_specular.jpg", "metal_wall.jpg",
    "metal_wall_specular.jpg", "sparks.png", "flash_animated_single1.png", "mirel_stjerne.png",
    "hand_texture.png", "hand_light.png", "blue_ground.jpg", "blue_ground_specular.jpg",
    "pointlight.png", "radial_electricity.jpg", "orvo_logo.png", "gradient.png",
    "wood_diffuse.jpg", "wood_specular.jpg", "floor.jpg", "floor_specular.jpg",
    "korridor_flash.png", "egreets.png", "reptile.jpg", "reptile_specular.jpg",
    "reptile_dot3.jpg", "mountains.jpg", "clouds.jpg", "mossy_rock.jpg",
    "mossy_rock_specular.jpg", "flagstones.jpg", "flagstones_specular.jpg", "railing.jpg",
    "railing_specular.jpg", "stone_blocks.jpg", "stone_blocks_specular.jpg", "grass_strands.png",
    "grass_ground.jpg", "sg_lensflare_6.jpg", "scanlines.png", "angel.png",
    "perlin_noise_seamless.jpg", "clowns.jpg", "rubiks.jpg", "rubiks_specular.jpg", "cobbles.jpg",
    "cobbles_specular.jpg", "brushed_metal.jpg", "blue_rusted_metal.jpg",
    "blue_rusted_metal_specular.jpg", "cubelight_cube.dds", "NightPath_256_cubemap.dds",
};

// Each name is both the file under the model directory and the mesh registry key.
const std::vector<std::string> kModelCatalogue = {
    "metal_cube-1.rmsh", "cylinders-1.rmsh", "cubelight-1.rmsh", "maskiner-1.rmsh",
    "echair-1.rmsh",     "egreets-1.rmsh",   "flowers-1.rmsh",   "katedral-1.rmsh",
    "rubiks-1.rmsh",     "outro-1.rmsh",     "chains-1.rmsh",    "head-1.rmsh",
    "cubestormer-1.rmsh",
};

namespace {

// The reason is written only when the caller asked for one, and the result is always false so
// callers can return it directly.
bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

// Mipmaps from level 0 on the texture's own target (one-row images are 1-D
// textures), then the catalogue's sampling.
void applyImageSampling(Texture& texture)
{
    // generateBoundMipmaps works on whatever is bound to the target, so the bind has to come
    // first.
    texture.bind();
    generateBoundMipmaps(texture.target());
    // Starts from the texture's current parameters, so any field not set here keeps its value.
    SamplerParams params = texture.samplerParams();
    params.magFilter = TextureFilter::Linear;
    params.minFilter = TextureFilter::LinearMipmapLinear;
    params.wrapS = TextureWrap::Repeat;
    params.wrapT = TextureWrap::Repeat;
    texture.setSamplerParams(params);
    texture.unbind();
}

void clampTexture(const std::string& name)
{
    // When the name is not registered, nothing happens and no error is raised, so a list without
    // this texture still loads.
    Ref<Texture> texture = ResourceRegistry::instance(Registry::Textures).findAs<Texture>(name);
    if (!texture)
        return;
    texture->bind();
    SamplerParams params = texture->samplerParams();
    params.wrapS = TextureWrap::Clamp;
    params.wrapT = TextureWrap::Clamp;
    texture->setSamplerParams(params);
    texture->unbind();
}

} // namespace

bool loadTextureCatalogue(const std::string& directory, const std::vector<std::string>& names,
                          std::string* error)
{
    // These loaders live only for this call; their order in the array decides which one wins when
    // more than one accepts a name.
    PNGLoader png;
    JPEGLoader jpeg;
    DDSLoader dds;
    ImageLoader* const loaders[] = {&png, &jpeg, &dds};
    // The content is generated whole: a file that decodes only in part is
    // damaged.
    for (ImageLoader* loader : loaders)
        loader->setRefuseDamaged(true);
    ResourceRegistry& registry = ResourceRegistry::instance(Registry::Textures);
    for (const std::string& name : names) {
        const std::string path = directory + name;
        ImageLoader* loader = nullptr;
        // The first loader whose accepts returns true takes the file; later candidates are never
        // asked.
        for (ImageLoader* candidate : loaders) {
            if (candidate->accepts(name)) {
                loader = candidate;
                break;
            }
        }
        if (!loader) {
            // The one failure no loader has reported.
            std::fprintf(stderr, "orvo: %s: no texture loader reads this file type\n", path.c_str());
            return fail(error, path + ": no texture loader reads this file type");
        }
        // On failure the loader's lastError supplies the text; the header says the loader also
        // printed its own line, so this function prints only in the no-loader case.
        Ref<Texture> texture = loader->loadFromFile(path);
        if (!texture)
            return fail(error, "texture catalogue stopped at " + loader->lastError());
        // DDS textures keep whatever mipmaps and sampling their loader set up.
        if (loader != &dds)
            applyImageSampling(*texture);
        // Registered under the bare name rather than the path, which is what clampTexture and
        // other lookups use.
        registry.add(name, texture);
    }
    // Done after the loop, so the repeat wrapping from applyImageSampling cannot overwrite the
    // clamp.
    clampTexture(kClampedTexture);
    return true;
}

// Uses the built-in list and directory, with the same stop-at-first-failure behaviour.
bool loadTextureCatalogue(std::string* error)
{
    return loadTextureCatalogue(kTextureDirectory, kTextureCatalogue, error);
}

bool loadModelCatalogue(const std::string& directory, const std::vector<std::string>& names,
                        std::string* error)
{
    // One loader serves every mesh, so its lastError describes the most recent failure.
    RAWMeshLoader loader;
    ResourceRegistry& registry = ResourceRegistry::instance(Registry::Meshes);
    for (const std::string& name : names) {
        Ref<Mesh> mesh = loader.loadFromFile(directory + name);
        if (!mesh)
            return fail(error, "model catalogue stopped at " + loader.lastError());
        registry.add(name, mesh);
    }
    return true;
}

bool loadModelCatalogue(std::string* error)
{
    return loadModelCatalogue(kModelDirectory, kModelCatalogue, error);
}

} // namespace orvo
