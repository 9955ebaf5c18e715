/*
 * Compiles GLSL stages through the ARB shader-object API and reports failures. For a geometry
 * shader, compile queries GL's output limits to cap the vertex count. compiledText then splices
 * layout declarations and a #line directive in after the #version and #extension lines before the
 * text goes to GL. A failed compile prints one line built from infoLog and logHeadline, and the
 * object is deleted so handle stays 0. The shader owns its GL object and deletes it on recompile
 * and on destruction.
 */
#include "gpu/Shader.h"

#include "gpu/GL11.h"
#include "gpu/GeometryOutputs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace corvane {

namespace {

// The layout names of a primitive for a geometry stage's input and output:
// lines and triangles of any kind come in as such and go out as strips.
// Null for primitives a geometry stage cannot take.
const char* geometryLayout(PrimitiveType primitive, bool output)
{
    // kind indexes both name tables below, so its values 0, 1 and 2 must stay in step with their
    // order; e.g. LineLoop gives "lines" as input and "line_strip" as output.
    int kind;
    switch (primitive) {
    case PrimitiveType::Points:
        kind = 0;
        break;
    case PrimitiveType::Lines:
    case PrimitiveType::LineLoop:
    case PrimitiveType::LineStrip:
        kind = 1;
        break;
    case PrimitiveType::Triangles:
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        kind = 2;
        break;
    // Any other primitive yields null, which compiledText turns into an empty text and compile
    // into a refusal.
    default:
        return nullptr;
    }
    static constexpr const char* inputs[] = {"points", "lines", "triangles"};
    static constexpr const char* outputs[] = {"points", "line_strip", "triangle_strip"};
    return output ? outputs[kind] : inputs[kind];
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

GLenum toGL(ShaderKind kind)
{
    // Indexed by the enum's value, so the entries must follow the order Vertex, Fragment,
    // Geometry.
    static constexpr GLenum table[] = {
        GL_VERTEX_SHADER_ARB, GL_FRAGMENT_SHADER_ARB, GL_GEOMETRY_SHADER_ARB,
    };
    return table[static_cast<int32_t>(kind)];
}

std::string infoLog(GLhandleARB object)
{
    GLint length = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // At least one element even when the reported length is 0, so the buffer always holds a
    // terminator and the string built from it is then empty.
    std::vector<GLcharARB> log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetInfoLogARB(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::string text(log.data());
    // Trailing newlines and spaces are dropped so the log can end a one-line message.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string logHeadline(const std::string& log)
{
    std::string first;
    size_t start = 0;
    // Walks the log line by line; e.g. for "0(3) : warning W1\n0(7) : error E2" the warning is
    // kept as the first line but the error line is returned.
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        std::string line = log.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty()) {
            if (line.find("error") != std::string::npos || line.find("ERROR") != std::string::npos)
                return line;
            if (first.empty())
                first = line;
        }
        // Steps past the newline; when the last line has none, end equals the size and the loop
        // ends.
        start = end + 1;
    }
    // An empty or all-blank log yields the fixed placeholder text.
    return first.empty() ? std::string("(the driver gives no reason)") : first;
}

void printFailure(GLhandleARB object, const std::string& what)
{
    std::fprintf(stderr, "orvo: %s: %s\n", what.c_str(), logHeadline(infoLog(object)).c_str());
}

Shader::~Shader()
{
    if (handle_ != 0) {
        glDeleteObjectARB(handle_);
        handle_ = 0;
    }
}

std::string Shader::compiledText(int32_t maxOutputVertices) const
{
    // Other stages are handed over verbatim, and maxOutputVertices plays no part for them.
    if (kind_ != ShaderKind::Geometry)
        return source_;
    const char* input = geometryLayout(geometryInput_, false);
    const char* output = geometryLayout(geometryOutput_, true);
    if (!input || !output)
        return {};

    // The declarations go after the #version line and any #extension lines
    // that follow it (comments and blank lines may sit between them).
    std::string_view text(source_);
    // insertAt stays 0 when the source opens with neither directive, which puts the declarations
    // at the very top.
    size_t insertAt = 0;
    int insertLine = 1; // line number, in the source, of the line at insertAt
    // 110 is assumed when no #version line is found, which selects the pre-3.30 #line numbering.
    int version = 110;
    size_t lineStart = 0;
    for (int line = 1; lineStart < text.size(); ++line) {
        size_t lineEnd = text.find('\n', lineStart);
        size_t next = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        std::string_view content = text.substr(lineStart, next - lineStart);
        // Leading spaces and tabs are skipped so indented directives are recognised; the line
        // keeps its newline.
        content.remove_prefix(std::min(content.find_first_not_of(" \t"), content.size()));
        if (startsWith(content, "#version")) {
            // Reads from just after "#version"; atoi skips the space and stops at the first
            // non-digit, so "#version 330 core" gives 330.
            version = std::atoi(std::string(content.substr(8, 16)).c_str());
            insertAt = next;
            insertLine = line + 1;
        } else if (startsWith(content, "#extension")) {
            insertAt = next;
            insertLine = line + 1;
        } else if (!content.empty() && content[0] != '\n' && content[0] != '\r'
                   && !startsWith(content, "//")) {
            break;
        }
        lineStart = next;
    }

    std::string declarations;
    // When the last directive is the final line and has no newline, one is added so the layout
    // line does not run onto it.
    if (insertAt > 0 && text[insertAt - 1] != '\n')
        declarations += '\n';
    declarations += "layout(";
    declarations += input;
    declarations += ") in;\nlayout(";
    declarations += output;
    declarations += ", max_vertices = ";
    // Example: a shader asking for 256 vertices with a cap of 128 declares max_vertices = 128.
    declarations += std::to_string(std::min(geometryMaxVertices_, maxOutputVertices));
    declarations += ") out;\n";
    // Before GLSL 3.30 "#line n" numbers the next line n + 1, from 3.30 on n.
    declarations += "#line " + std::to_string(version >= 330 ? insertLine : insertLine - 1) + "\n";

    std::string result(source_);
    result.insert(insertAt, declarations);
    return result;
}

bool Shader::compile()
{
    // Drops the object from an earlier compile so recompiling does not leave it behind.
    if (handle_ != 0) {
        glDeleteObjectARB(handle_);
        handle_ = 0;
    }
    // A geometry shader declares no more vertices than GL allows, both in
    // number and in components all of them together carry.
    GLint maxOutputVertices = 0;
    if (kind_ == ShaderKind::Geometry) {
        GLint maxTotalComponents = 0;
        gl11.glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES, &maxOutputVertices);
        gl11.glGetIntegerv(GL_MAX_GEOMETRY_TOTAL_OUTPUT_COMPONENTS, &maxTotalComponents);
        // The cap is computed from the requested count, the output components the source uses and
        // both GL limits. compiledText then takes the smaller of the cap and the requested count.
        maxOutputVertices = allowedGeometryVertices(geometryMaxVertices_,
                                                    geometryOutputComponents(source_),
                                                    maxOutputVertices, maxTotalComponents);
    }
    const std::string text = compiledText(maxOutputVertices);
    // Only a geometry shader can get an empty text back here, from a primitive that has no layout
    // name.
    if (kind_ == ShaderKind::Geometry && text.empty()) {
        std::fprintf(stderr, "corvane: cannot compile geometry shader \"%s\": primitives %d in, %d "
                             "out are not geometry shader primitives\n",
                     name_.c_str(), static_cast<int>(geometryInput_),
                     static_cast<int>(geometryOutput_));
        return false;
    }

    handle_ = glCreateShaderObjectARB(toGL(kind_));
    const GLcharARB* strings[] = {text.c_str()};
    glShaderSourceARB(handle_, 1, strings, nullptr);
    glCompileShaderARB(handle_);
    GLint compiled = 0;
    glGetObjectParameterivARB(handle_, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (compiled == 0) {
        std::string with;
        // Example: includes a.glsl and b.glsl add " (with a.glsl, b.glsl)" after the name.
        for (const std::string& path : includes_)
            with += (with.empty() ? " (with " : ", ") + path;
        if (!with.empty())
            with += ")";
        printFailure(handle_, name_ + with + " does not compile");
        // The failed object is deleted so handle() reads 0, as it does before any compile.
        glDeleteObjectARB(handle_);
        handle_ = 0;
        return false;
    }
    return true;
}

} // namespace corvane
