/*
 * Builds a SamplerSet by looking up each sampler name's unit in the current program. setProgram
 * discards the set in progress, so newSet must follow it before add can succeed.
 */
#include "gpu/SamplerSet.h"

namespace corvane {

void SamplerSetBuilder::setProgram(const Ref<Program>& program)
{
    program_ = program;
    set_.reset();
}

void SamplerSetBuilder::newSet()
{
    set_ = makeRef<SamplerSet>();
}

bool SamplerSetBuilder::add(std::string_view samplerName, const Ref<Texture>& texture)
{
    if (!program_ || !set_ || !texture)
        return false;
    const SamplerInfo* info = program_->sampler(samplerName);
    if (!info)
        return false;
    set_->add(texture, info->unit);
    return true;
}

} // namespace corvane
