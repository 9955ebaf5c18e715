#pragma once

#include "core/Object.h"
#include "gpu/BufferObject.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

enum class ShaderKind : int32_t { Vertex, Fragment, Geometry };

GLenum toGL(ShaderKind kind);

// One GLSL source text of one stage, compiled through the ARB shader-object
// entry points. A geometry shader carries its input and output primitives
// and its maximum vertex count; they are written into its source as layout
// declarations when it is compiled.
class Shader : public Object {
public:
    explicit Shader(ShaderKind kind) : kind_(kind) {}
    ~Shader() override;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Compiles the source. On failure one line goes to standard error naming
    // the shader's file (and its includes) with the first error of the GL
    // info log, the GL object is deleted and false returned.
    bool compile();

    void setName(const std::string& name) { name_ = name; }
    void setSource(const std::string& source) { source_ = source; }
    // The files the source took in through includes, for error messages.
    void setIncludes(std::vector<std::string> paths) { includes_ = std::move(paths); }
    const std::vector<std::string>& includes() const { return includes_; }
    void setGeometryInput(PrimitiveType primitive) { geometryInput_ = primitive; }
    void setGeometryOutput(PrimitiveType primitive) { geometryOutput_ = primitive; }
    void setGeometryMaxVertices(int32_t count) { geometryMaxVertices_ = count; }

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    ShaderKind kind() const { return kind_; }
    PrimitiveType geometryInput() const { return geometryInput_; }
    PrimitiveType geometryOutput() const { return geometryOutput_; }
    int32_t geometryMaxVertices() const { return geometryMaxVertices_; }
    // The GL shader object; 0 until compiled.
    GLhandleARB handle() const { return handle_; }

    // The text handed to GL: the source, and for a geometry shader the
    // layout declarations of its primitives and of its vertex count (at
    // most maxOutputVertices), placed after the #version and #extension
    // lines with a #line directive that keeps the source's line numbers.
    // Empty when a primitive cannot be a geometry shader's input or output.
    std::string compiledText(int32_t maxOutputVertices) const;

private:
    std::string name_;   // the path the source was loaded from
    std::string source_; // complete GLSL text
    std::vector<std::string> includes_;
    ShaderKind kind_;
    PrimitiveType geometryInput_ = PrimitiveType::Triangles;
    PrimitiveType geometryOutput_ = PrimitiveType::Triangles;
    int32_t geometryMaxVertices_ = 3;
    GLhandleARB handle_ = 0;
};

// The GL info log of a shader or program object, trailing blanks removed.
std::string infoLog(GLhandleARB object);
// The line of an info log that says what is wrong: the first that speaks of
// an error, otherwise the first that is not blank.
std::string logHeadline(const std::string& log);
// Prints "orvo: WHAT: " and the headline of the object's info log as one
// line on standard error.
void printFailure(GLhandleARB object, const std::string& what);

} // namespace corvane
