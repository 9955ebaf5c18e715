#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "scene/Node.h"

namespace corvane {

class StateSet;

// A node that changes GPU state for its subtree: the render walk pushes it
// on the way down and pops it on the way up. A state node is never drawn.
class State : public Node {
public:
    virtual void push(StateSet& stateSet) = 0;
    virtual void pop(StateSet& stateSet) = 0;

protected:
    State() : Node(NodeKind::State) {}
};

// Makes its program current for its subtree; leaving it makes the program
// of the nearest enclosing ProgramNode current again.
class ProgramNode : public State {
public:
    ProgramNode() = default;
    explicit ProgramNode(const Ref<Program>& program) : program_(program) {}

    void push(StateSet& stateSet) override;
    void pop(StateSet& stateSet) override;

    const Ref<Program>& program() const { return program_; }
    void setProgram(const Ref<Program>& program) { program_ = program; }

private:
    Ref<Program> program_;
};

// Binds its textures for its subtree.
class SamplerSetNode : public State {
public:
    SamplerSetNode() = default;
    explicit SamplerSetNode(const Ref<SamplerSet>& samplerSet) : samplerSet_(samplerSet) {}

    void push(StateSet& stateSet) override;
    void pop(StateSet& stateSet) override;

    const Ref<SamplerSet>& samplerSet() const { return samplerSet_; }
    void setSamplerSet(const Ref<SamplerSet>& samplerSet) { samplerSet_ = samplerSet; }

private:
    Ref<SamplerSet> samplerSet_;
};

// Binds a mesh's vertex and index buffers for the SubModels below it.
// Nothing is restored when the subtree is left: the next Model binds its
// own buffers. Bind the program first (an enclosing ProgramNode), since the
// vertex attributes are matched to the current program's inputs.
class Model : public State {
public:
    Model() = default;
    explicit Model(const Ref<Mesh>& mesh) : mesh_(mesh) {}

    void push(StateSet& stateSet) override;
    void pop(StateSet& stateSet) override;

    const Ref<Mesh>& mesh() const { return mesh_; }
    void setMesh(const Ref<Mesh>& mesh) { mesh_ = mesh; }

private:
    Ref<Mesh> mesh_;
};

} // namespace corvane
