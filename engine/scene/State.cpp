#include "scene/State.h"

#include "scene/StateSet.h"

namespace corvane {

void ProgramNode::push(StateSet& stateSet) { stateSet.pushProgram(program_); }

void ProgramNode::pop(StateSet& stateSet) { stateSet.popProgram(); }

void SamplerSetNode::push(StateSet& stateSet) { stateSet.pushSamplerSet(samplerSet_); }

void SamplerSetNode::pop(StateSet& stateSet) { stateSet.popSamplerSet(); }

void Model::push(StateSet& stateSet)
{
    Device* device = stateSet.device().get();
    // A mesh without buffers binds what it has: the device cannot bind none.
    if (!device || !mesh_)
        return;
    if (mesh_->vertexBuffer())
        device->bindVertexBuffer(mesh_->vertexBuffer());
    if (mesh_->indexBuffer())
        device->bindIndexBuffer(mesh_->indexBuffer());
}

void Model::pop(StateSet&) {}

} // namespace corvane
