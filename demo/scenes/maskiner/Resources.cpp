/*
 * Looks up programs and textures in the shared resource registry and builds sampler sets and
 * material nodes from them. A failed lookup records a fault on the scene's content and still
 * returns the null result, so building goes on and the faults can be checked together. material
 * and meshLight are fixed sets of sampler pairs passed through samplers, which calls texture for
 * each pair.
 */
#include "scenes/maskiner/Resources.h"

#include "loaders/ResourceRegistry.h"

namespace orvo::maskiner {

using namespace corvane;

Ref<Program> Resources::program(const std::string& name)
{
    // A missing program is recorded with its shader path and returned as null.
    Ref<Program> found = ResourceRegistry::instance(Registry::Programs).findAs<Program>(name);
    if (!found)
        content_.fault("content/shaders/" + name + ": program not loaded");
    return found;
}

Ref<Texture> Resources::texture(const std::string& name)
{
    // A missing texture is recorded the same way under the textures folder.
    Ref<Texture> found = ResourceRegistry::instance(Registry::Textures).findAs<Texture>(name);
    if (!found)
        content_.fault("content/textures/" + name + ": not loaded");
    return found;
}

Ref<SamplerSet> Resources::samplers(const Ref<Program>& program,
                                    std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    SamplerSetBuilder builder;
    builder.setProgram(program);
    builder.newSet();
    // Each pair looks its texture up through texture, so every missing one records its own fault.
    for (const auto& [sampler, textureName] : pairs)
        builder.add(sampler, texture(textureName));
    return builder.set();
}

Ref<SamplerSetNode> Resources::material(const Ref<Program>& program, const char* diffuse, const char* specular)
{
    // A material is the program's sampler set for "diffuse" and "specular", wrapped in a node.
    return makeRef<SamplerSetNode>(samplers(program, {{"diffuse", diffuse}, {"specular", specular}}));
}

Ref<SamplerSet> Resources::meshLight(const Ref<Program>& program, const char* lightcolor)
{
    // The G-buffer inputs are fixed; only the light-shape texture varies.
    return samplers(program,
                    {{"normal_depth", "normal_depth"}, {"diffuse_specular", "diffuse_specular"}, {"lightcolor", lightcolor}});
}

} // namespace orvo::maskiner
