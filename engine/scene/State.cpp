#include "scene/State.h"

#include "scene/StateSet.h"

namespace corvane {

void ProgramNode::push(StateSet& stateSet) { stateSet.pushProgram(program_); }

void ProgramNode::pop(StateSet& stateSet) { stateSet.popProgram(); }

void SamplerSetNode::push(StateSet& stateSet) { stateSet.pushSamplerSet(samplerSet_); }

void SamplerSetNode::pop(StateSet& stateSet) { stateSet.popSamplerSet(); }

void Model::push(StateSet& stateSet)
{
    // A mesh without buffers binds what it has: the device cannot bind none.
    if (Device* device = stateSet.device().get())
        device->bindMesh(mesh_);
}

void Model::pop(StateSet&) {}

} // namespace corvane
