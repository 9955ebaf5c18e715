#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "gpu/Program.h"
#include "gpu/Texture.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane {

struct SamplerBinding {
    Ref<Texture> texture;
    int32_t unit = 0;
};

// Textures and the units they are bound to, in insertion order; the Device
// binds and unbinds them in that order.
class SamplerSet : public Object {
public:
    SamplerSet() = default;
    SamplerSet(const SamplerSet&) = delete;
    SamplerSet& operator=(const SamplerSet&) = delete;

    void add(const Ref<Texture>& texture, int32_t unit) { bindings_.push_back({texture, unit}); }
    const std::vector<SamplerBinding>& bindings() const { return bindings_; }

private:
    std::vector<SamplerBinding> bindings_;
};

// Builds a SamplerSet by sampler name, taking the units from a program.
class SamplerSetBuilder {
public:
    // Replaces the program and drops the set being built.
    void setProgram(const Ref<Program>& program);
    // Starts a new, empty set.
    void newSet();
    // Appends (texture, unit of the program's sampler of that name). Refused
    // (false, nothing changed) without a program or a set, without a texture,
    // or when the program has no such sampler.
    bool add(std::string_view samplerName, const Ref<Texture>& texture);
    const Ref<SamplerSet>& set() const { return set_; }

private:
    Ref<Program> program_;
    Ref<SamplerSet> set_;
};

} // namespace corvane
