/*
 * Builds a GL program object from a Program's shaders and reads its active samplers, uniforms and
 * attributes back into name-keyed tables. link first discards any earlier program through
 * deleteProgram, compiles shaders on demand and attaches them. It then links, fills the tables
 * with readTables and validates, deleting the program again on any failure. readTables gives each
 * sampler the next texture unit and stores array uniforms under their bare name, so findUniform,
 * sampler and attribute work with the names callers use. handle_ is 0 whenever no linked program
 * exists.
 */
#include "gpu/Program.h"

#include "gpu/GL11.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace corvane {

namespace {

bool isSamplerType(GLenum type)
{
    // A range test that relies on GL numbering every sampler type from GL_SAMPLER_1D_ARB through
    // GL_SAMPLER_2D_RECT_SHADOW_ARB.
    return type >= GL_SAMPLER_1D_ARB && type <= GL_SAMPLER_2D_RECT_SHADOW_ARB;
}

// Float, vector, boolean and square matrix types, and whatever else GL
// numbers between GL_FLOAT and GL_FLOAT_MAT4; plain integers are not in it.
bool isUniformType(GLenum type)
{
    return type >= GL_FLOAT && type <= GL_FLOAT_MAT4_ARB;
}

// What a variable of a GL type holds, as component type and count. Types
// outside the table keep the GL type and the array size.
ShaderVariable variableOf(GLint location, GLenum type, GLint arraySize)
{
    // Vectors and matrices become a scalar type and element count, for example GL_FLOAT_MAT3
    // becomes GL_FLOAT × 9. For the listed types the array size is not kept.
    switch (type) {
    case GL_INT:
        return {location, GL_INT, 1};
    case GL_FLOAT:
        return {location, GL_FLOAT, 1};
    case GL_FLOAT_VEC2_ARB:
        return {location, GL_FLOAT, 2};
    case GL_FLOAT_VEC3_ARB:
        return {location, GL_FLOAT, 3};
    case GL_FLOAT_VEC4_ARB:
        return {location, GL_FLOAT, 4};
    case GL_INT_VEC2_ARB:
        return {location, GL_INT, 2};
    case GL_INT_VEC3_ARB:
        return {location, GL_INT, 3};
    case GL_INT_VEC4_ARB:
        return {location, GL_INT, 4};
    case GL_BOOL_ARB:
        return {location, GL_BOOL_ARB, 1};
    case GL_BOOL_VEC2_ARB:
        return {location, GL_BOOL_ARB, 2};
    case GL_BOOL_VEC3_ARB:
        return {location, GL_BOOL_ARB, 3};
    case GL_BOOL_VEC4_ARB:
        return {location, GL_BOOL_ARB, 4};
    case GL_FLOAT_MAT2_ARB:
        return {location, GL_FLOAT, 4};
    case GL_FLOAT_MAT3_ARB:
        return {location, GL_FLOAT, 9};
    case GL_FLOAT_MAT4_ARB:
        return {location, GL_FLOAT, 16};
    default:
        return {location, type, arraySize};
    }
}

// GL names an array uniform after its first element ("Spline[0]"); the
// tables hold it under the array's own name, the name callers set it by.
std::string_view tableName(const GLcharARB* name)
{
    std::string_view n(name);
    constexpr std::string_view firstElement = "[0]";
    // Only a trailing "[0]" is removed, and a name that is just "[0]" stays as it is; "a[0].b" is
    // left alone.
    if (n.size() > firstElement.size() && n.substr(n.size() - firstElement.size()) == firstElement)
        n.remove_suffix(firstElement.size());
    return n;
}

template <class T>
const T* findIn(const ShaderTable<T>& table, std::string_view name)
{
    // The transparent comparator lets find take the string_view without building a std::string.
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

Program::~Program()
{
    // deleteProgram also empties the tables, so they never describe a deleted program.
    deleteProgram();
}

void Program::deleteProgram()
{
    if (handle_ != 0) {
        glDeleteObjectARB(handle_);
        handle_ = 0;
    }
    // Cleared even when there was no handle, so a failed link leaves empty tables.
    samplers_.clear();
    uniforms_.clear();
    attributes_.clear();
}

std::string Program::describe() const
{
    // Produces text such as "lit" (lit.vert with common.glsl + fog.glsl, lit.frag), skipping unset
    // shaders.
    std::string text = "\"" + name_ + "\" (";
    const Ref<Shader>* shaders[] = {&vertexShader_, &fragmentShader_, &geometryShader_};
    bool first = true;
    for (const Ref<Shader>* s : shaders) {
        if (!*s)
            continue;
        if (!first)
            text += ", ";
        text += (*s)->name();
        // An include can be what the linker minds (a main cut off).
        const std::vector<std::string>& includes = (*s)->includes();
        for (size_t i = 0; i < includes.size(); ++i)
            text += (i == 0 ? " with " : " + ") + includes[i];
        first = false;
    }
    return text + ")";
}

bool Program::compileAndAttach(const Ref<Shader>& shader)
{
    // Compiles only a shader whose handle is still 0; a failed compile returns before anything is
    // attached.
    if (shader->handle() == 0 && !shader->compile())
        return false;
    glAttachObjectARB(handle_, shader->handle());
    return true;
}

bool Program::link()
{
    deleteProgram(); // linking again starts from a new GL program
    if (!vertexShader_) {
        std::fprintf(stderr, "orvo: program %s does not link: it has no vertex shader\n",
                     describe().c_str());
        return false;
    }
    // Compiling before glCreateProgramObjectARB means a vertex compile failure leaves handle_ at
    // 0, with nothing to delete.
    if (vertexShader_->handle() == 0 && !vertexShader_->compile())
        return false;
    handle_ = glCreateProgramObjectARB();
    glAttachObjectARB(handle_, vertexShader_->handle());
    // Short-circuits: a failing fragment shader skips the geometry shader entirely.
    if ((fragmentShader_ && !compileAndAttach(fragmentShader_))
        || (geometryShader_ && !compileAndAttach(geometryShader_))) {
        deleteProgram();
        return false;
    }

    glLinkProgramARB(handle_);
    GLint linked = 0;
    glGetObjectParameterivARB(handle_, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (linked == 0) {
        printFailure(handle_, "program " + describe() + " does not link");
        deleteProgram();
        return false;
    }
    // Tables are read before validation, and a validation failure then clears them again through
    // deleteProgram.
    readTables();

    glValidateProgramARB(handle_);
    GLint valid = 0;
    glGetObjectParameterivARB(handle_, GL_OBJECT_VALIDATE_STATUS_ARB, &valid);
    if (valid == 0) {
        printFailure(handle_, "program " + describe() + " does not validate");
        deleteProgram();
        return false;
    }
    return true;
}

void Program::readTables()
{
    // Sampler units are set with the program current; whatever was current
    // before (the Device's program) is current again afterwards.
    GLint previous = 0;
    gl11.glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgramObjectARB(handle_);

    GLint uniformCount = 0;
    GLint uniformNameLength = 0;
    glGetObjectParameterivARB(handle_, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &uniformCount);
    glGetObjectParameterivARB(handle_, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &uniformNameLength);
    // Kept at least 1 long so name[0] can be written even when GL reports no uniforms.
    std::vector<GLcharARB> name(static_cast<size_t>(std::max(uniformNameLength, 1)));

    for (GLint i = 0; i < uniformCount; ++i) {
        GLint size = 0;
        GLenum type = 0;
        // Cleared first so that a query that writes nothing leaves an empty name.
        name[0] = '\0';
        glGetActiveUniformARB(handle_, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()),
                              nullptr, &size, &type, name.data());
        if (isSamplerType(type)) {
            const int32_t unit = static_cast<int32_t>(samplers_.size());
            // The unit setting lands in this program only because it was made current above.
            glUniform1iARB(glGetUniformLocationARB(handle_, name.data()), unit);
            // emplace keeps the first entry when two active names reduce to the same table name.
            samplers_.emplace(tableName(name.data()), SamplerInfo{unit, type});
        } else if (isUniformType(type)) {
            const GLint location = glGetUniformLocationARB(handle_, name.data());
            // Types outside both ranges are left out of every table.
            uniforms_.emplace(tableName(name.data()), variableOf(location, type, size));
        }
    }

    GLint attributeCount = 0;
    GLint attributeNameLength = 0;
    glGetObjectParameterivARB(handle_, GL_OBJECT_ACTIVE_ATTRIBUTES_ARB, &attributeCount);
    glGetObjectParameterivARB(handle_, GL_OBJECT_ACTIVE_ATTRIBUTE_MAX_LENGTH_ARB,
                              &attributeNameLength);
    // The buffer only grows, so it is reused for attributes without a second allocation when it is
    // already long enough.
    if (static_cast<size_t>(attributeNameLength) > name.size())
        name.resize(static_cast<size_t>(attributeNameLength));

    for (GLint i = 0; i < attributeCount; ++i) {
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        glGetActiveAttribARB(handle_, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()),
                             nullptr, &size, &type, name.data());
        const GLint location = glGetAttribLocationARB(handle_, name.data());
        // Attributes are keyed by GL's full name, with no "[0]" trimming.
        attributes_.emplace(name.data(), variableOf(location, type, size));
    }

    // Restores whatever program was current before, or none if it was 0.
    glUseProgramObjectARB(static_cast<GLhandleARB>(previous));
}

const ShaderVariable* Program::findUniform(std::string_view name) const
{
    return findIn(uniforms_, name);
}

const SamplerInfo* Program::sampler(std::string_view name) const
{
    return findIn(samplers_, name);
}

const ShaderVariable* Program::attribute(VertexSemantic semantic) const
{
    // The attribute is looked up under the name semanticName gives for the semantic.
    return findIn(attributes_, semanticName(semantic));
}

} // namespace corvane
