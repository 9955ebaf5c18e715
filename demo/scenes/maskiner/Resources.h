#pragma once

#include "core/Ref.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "gpu/Texture.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace orvo::maskiner {

// The registry lookups of the Maskiner scene, checked: a missing program
// or texture is recorded in the scene's SceneContent as one line, like a
// missing item or bin, so buildScene can check everything once.
class Resources {
public:
    explicit Resources(SceneContent& content) : content_(content) {}

    corvane::Ref<corvane::Program> program(const std::string& name);
    corvane::Ref<corvane::Texture> texture(const std::string& name);
    // A sampler set for the program from (sampler, texture) pairs.
    corvane::Ref<corvane::SamplerSet> samplers(const corvane::Ref<corvane::Program>& program,
                                               std::initializer_list<std::pair<const char*, const char*>> pairs);
    // A material node: "diffuse" and "specular" for the program.
    corvane::Ref<corvane::SamplerSetNode> material(const corvane::Ref<corvane::Program>& program,
                                                   const char* diffuse, const char* specular);
    // The mesh-light sets: the G-buffer's "normal_depth" and
    // "diffuse_specular" and the light's shape as "lightcolor".
    corvane::Ref<corvane::SamplerSet> meshLight(const corvane::Ref<corvane::Program>& program,
                                                const char* lightcolor);

private:
    SceneContent& content_;
};

} // namespace orvo::maskiner
