#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "gpu/BufferObject.h"
#include "gpu/Shader.h"

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace corvane {

// A texture unit given to a sampler uniform at link time.
struct SamplerInfo {
    int32_t unit = 0;
    GLenum samplerType = 0;
};

// An active uniform or vertex attribute: its location and what it holds.
struct ShaderVariable {
    int32_t location = -1;
    GLenum componentType = GL_FLOAT; // GL_FLOAT, GL_INT or GL_BOOL
    int32_t componentCount = 0;
};

// Name-keyed table of a program; lookups take any string without copying it.
template <class T>
using ShaderTable = std::map<std::string, T, std::less<>>;

// Up to three linked shaders, with the active samplers, uniforms and vertex
// attributes read back after linking. Samplers get texture units 0, 1, 2, ...
// in the order GL enumerates them, once, at link time.
class Program : public Object {
public:
    Program() = default;
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void setVertexShader(const Ref<Shader>& shader) { vertexShader_ = shader; }
    void setFragmentShader(const Ref<Shader>& shader) { fragmentShader_ = shader; }
    void setGeometryShader(const Ref<Shader>& shader) { geometryShader_ = shader; }

    // Compiles the shaders that are not compiled yet, links, reads the tables
    // and validates. On failure one line goes to standard error naming the
    // shader's file or the program with the first error of the GL info log,
    // the GL program is deleted and false returned; compiled shaders stay
    // compiled for reuse. Needs a vertex shader.
    bool link();

    // The uniform's location and type, or null when the program has no
    // active uniform of that name. Set values with glUniform* while the
    // program is in use.
    const ShaderVariable* findUniform(std::string_view name) const;
    bool hasSampler(std::string_view name) const { return sampler(name) != nullptr; }
    const SamplerInfo* sampler(std::string_view name) const;
    // The active vertex attribute named after the semantic, or null.
    const ShaderVariable* attribute(VertexSemantic semantic) const;
    bool hasAttribute(VertexSemantic semantic) const { return attribute(semantic) != nullptr; }

    const ShaderTable<SamplerInfo>& samplers() const { return samplers_; }
    const ShaderTable<ShaderVariable>& uniforms() const { return uniforms_; }
    const ShaderTable<ShaderVariable>& attributes() const { return attributes_; }

    const Ref<Shader>& vertexShader() const { return vertexShader_; }
    const Ref<Shader>& fragmentShader() const { return fragmentShader_; }
    const Ref<Shader>& geometryShader() const { return geometryShader_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }
    // The GL program object; 0 when not linked.
    GLhandleARB handle() const { return handle_; }

private:
    bool compileAndAttach(const Ref<Shader>& shader);
    void readTables();
    void deleteProgram();
    std::string describe() const;

    Ref<Shader> vertexShader_;
    Ref<Shader> fragmentShader_;
    Ref<Shader> geometryShader_;
    ShaderTable<SamplerInfo> samplers_;
    ShaderTable<ShaderVariable> uniforms_;
    ShaderTable<ShaderVariable> attributes_;
    std::string name_;
    GLhandleARB handle_ = 0;
};

} // namespace corvane
