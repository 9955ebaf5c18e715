/*
 * Checks shader compiling and program linking against the live GL context that the GLTest fixture
 * provides. Programs are built from Shader objects, often through linkProgram and makeShader.
 * Linking fills tables of samplers, uniforms and attributes, and these are compared with GL's own
 * queries. A failure is written to stderr as one line naming the program or file together with the
 * driver's first error, which logHeadline picks out of the info log. Geometry shaders get layout
 * declarations added from their settings, and SamplerSetBuilder turns a linked program's sampler
 * table into bindings of textures to units.
 */
#include "gpu/Program.h"
#include "gpu/SamplerSet.h"
#include "support/GLCallLog.h"
#include "support/GLTestContext.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace corvane;
using namespace orvo::test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A plain fixture, so every test here runs with the GL context that GLTest sets up.
class ProgramTest : public GLTest {};

TEST_F(ProgramTest, SamplersGetUnitsInGLOrderAndHoldThemAfterLink)
{
    // Three samplers and one float: only the samplers get texture units.
    Ref<Program> program = linkProgram(kPositionVertexShader, R"(#version 150 compatibility
uniform sampler2D diffuse;
uniform sampler2D specular;
uniform samplerCube normal_depth;
uniform float scale;
void main()
{
    gl_FragColor = scale * (texture2D(diffuse, vec2(0.5)) + texture2D(specular, vec2(0.5))
                            + textureCube(normal_depth, vec3(1.0)));
}
)");
    ASSERT_TRUE(program);
    EXPECT_EQ(program->samplers().size(), 3u);
    EXPECT_FALSE(program->hasSampler("scale"));
    EXPECT_TRUE(program->findUniform("scale"));

    // Walk GL's own enumeration: the n-th sampler it lists has unit n.
    const GLuint handle = program->handle();
    GLint count = 0;
    glGetProgramiv(handle, GL_ACTIVE_UNIFORMS, &count);
    int32_t expectedUnit = 0;
    // Non-sampler uniforms are skipped, so expectedUnit counts samplers in the order GL lists
    // them, starting at 0.
    for (GLint i = 0; i < count; ++i) {
        char name[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(handle, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        const SamplerInfo* info = program->sampler(name);
        if (!info)
            continue;
        EXPECT_EQ(info->unit, expectedUnit) << name;
        EXPECT_EQ(info->samplerType, type) << name;
        GLint unit = -1;
        // Reading the value back from GL shows that link wrote each unit into the program's
        // uniform, not only into its table.
        glGetUniformiv(handle, glGetUniformLocation(handle, name), &unit);
        EXPECT_EQ(unit, expectedUnit) << name << " holds its unit in GL";
        ++expectedUnit;
    }
    EXPECT_EQ(expectedUnit, 3);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << "link leaves no program in use";
}

TEST_F(ProgramTest, UniformAndAttributeTablesConvertTheGLTypes)
{
    // Covers scalar, vector, matrix and bool uniforms and a matrix attribute, to check how each GL
    // type is split into a component type and a count.
    Ref<Program> program = linkProgram(R"(#version 150 compatibility
in vec3 POSITION;
in mat3 TANGENT;
in vec4 COLOR;
uniform int count;
uniform ivec2 cells;
uniform mat3 basis;
uniform mat4 transform;
uniform bool flag;
uniform bvec3 flags;
uniform vec2 offset;
void main()
{
    vec3 p = basis * TANGENT * POSITION * float(count + cells.x + cells.y);
    if (flag || any(flags))
        p += vec3(offset, 0.0);
    gl_Position = transform * vec4(p, 1.0) + COLOR;
}
)",
                                       kWhiteFragmentShader);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->findUniform("count"), nullptr) << "int is not a uniform of the table";

    struct Case {
        const char* name;
        GLenum type;
        int32_t count;
    };
    // Vectors and matrices flatten to their component type: ivec2 is two ints, mat3 nine floats,
    // mat4 sixteen and bvec3 three bools.
    for (Case c : {Case{"cells", GL_INT, 2}, Case{"basis", GL_FLOAT, 9},
                   Case{"transform", GL_FLOAT, 16}, Case{"flag", GL_BOOL, 1},
                   Case{"flags", GL_BOOL, 3}, Case{"offset", GL_FLOAT, 2}}) {
        const ShaderVariable* v = program->findUniform(c.name);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->componentType, c.type) << c.name;
        EXPECT_EQ(v->componentCount, c.count) << c.name;
        EXPECT_EQ(v->location, glGetUniformLocation(program->handle(), c.name)) << c.name;
    }
    // Attributes follow the same rule, so the mat3 TANGENT counts nine floats.
    for (Case c : {Case{"TANGENT", GL_FLOAT, 9}, Case{"POSITION", GL_FLOAT, 3},
                   Case{"COLOR", GL_FLOAT, 4}}) {
        auto it = program->attributes().find(c.name);
        ASSERT_NE(it, program->attributes().end()) << c.name;
        EXPECT_EQ(it->second.componentType, c.type) << c.name;
        EXPECT_EQ(it->second.componentCount, c.count) << c.name;
        EXPECT_EQ(it->second.location, glGetAttribLocation(program->handle(), c.name));
    }
    // The TANGENT attribute gives the Tangent semantic; nothing in the shader declares a normal.
    EXPECT_TRUE(program->hasAttribute(VertexSemantic::Tangent));
    EXPECT_FALSE(program->hasAttribute(VertexSemantic::Normal));
}

TEST_F(ProgramTest, FailingFragmentShaderFailsLinkAndKeepsTheVertexShaderReusable)
{
    // Shared by both programs below, to show that a failed link leaves it compiled and usable.
    Ref<Shader> vs =
        makeShader(ShaderKind::Vertex, kPositionVertexShader, "content/shaders/plain.vs");
    Ref<Program> broken = makeRef<Program>();
    broken->setName("broken");
    broken->setVertexShader(vs);
    broken->setFragmentShader(makeShader(ShaderKind::Fragment, R"(#version 150 compatibility
void main() { gl_FragColor = undefinedThing; }
)",
                                         "content/shaders/broken.fs"));
    // stderr is captured around link so that the single error line can be checked.
    CaptureStderr();
    EXPECT_FALSE(broken->link());
    const std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("content/shaders/broken.fs"), std::string::npos) << err;
    EXPECT_NE(err.find("undefinedThing"), std::string::npos) << "the GL log's error follows: " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    // The failed program and its broken fragment shader hold no GL objects, but the vertex shader
    // keeps its handle.
    EXPECT_EQ(broken->handle(), 0u);
    EXPECT_NE(vs->handle(), 0u);
    EXPECT_EQ(broken->fragmentShader()->handle(), 0u);

    // Counts the GL calls made from here on, so only the second program's link is measured.
    GLCallLog log;
    Ref<Program> fixed = makeRef<Program>();
    fixed->setVertexShader(vs);
    fixed->setFragmentShader(makeShader(ShaderKind::Fragment, kWhiteFragmentShader));
    CaptureStderr();
    EXPECT_TRUE(fixed->link());
    EXPECT_EQ(GetCapturedStderr(), "") << "success is silent";
    EXPECT_EQ(log.count("glCreateShaderObjectARB"), 1) << "only the new fragment shader compiles";
    EXPECT_TRUE(fixed->hasAttribute(VertexSemantic::Position));
}

TEST_F(ProgramTest, LinkErrorsAndAMissingVertexShaderAreReported)
{
    // With no vertex shader, link fails and the message names the program.
    Ref<Program> noVertex = makeRef<Program>();
    noVertex->setName("lonely");
    CaptureStderr();
    EXPECT_FALSE(noVertex->link());
    EXPECT_NE(GetCapturedStderr().find("lonely"), std::string::npos);

    // Both stages compile, but disagree on the type of what they pass on.
    Ref<Program> mismatch = makeRef<Program>();
    mismatch->setName("mismatch");
    mismatch->setVertexShader(makeShader(ShaderKind::Vertex, R"(#version 150 compatibility
in vec3 POSITION;
out vec3 passed;
void main() { passed = POSITION; gl_Position = vec4(POSITION, 1.0); }
)",
                                         "mismatch.vs"));
    mismatch->setFragmentShader(makeShader(ShaderKind::Fragment, R"(#version 150 compatibility
in vec4 passed;
void main() { gl_FragColor = passed; }
)",
                                           "mismatch.fs"));
    CaptureStderr();
    // Link fails on the vec3/vec4 disagreement over passed, and the one-line report names both the
    // program and the variable.
    EXPECT_FALSE(mismatch->link());
    const std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("mismatch"), std::string::npos) << err;
    EXPECT_NE(err.find("passed"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    EXPECT_EQ(mismatch->handle(), 0u);
    // A failed link leaves the handle at 0 and the attribute table empty.
    EXPECT_TRUE(mismatch->attributes().empty());

    // A fragment shader whose include was cut before its main compiles; the
    // linker's complaint names the include as well as the file.
    Ref<Program> cut = makeRef<Program>();
    cut->setName("cut");
    cut->setVertexShader(makeShader(ShaderKind::Vertex, kPositionVertexShader, "content/shaders/cut.vs"));
    Ref<Shader> fs = makeShader(ShaderKind::Fragment, "#version 150 compatibility\nfloat helper() { return 1.0; }\n",
                                "content/shaders/cut.fs");
    // With an include recorded, the report names it after the file, as checked below.
    fs->setIncludes({"content/shaders/cut_part.glsl"});
    cut->setFragmentShader(fs);
    CaptureStderr();
    EXPECT_FALSE(cut->link());
    const std::string cutErr = GetCapturedStderr();
    EXPECT_NE(cutErr.find("content/shaders/cut.fs with content/shaders/cut_part.glsl"), std::string::npos) << cutErr;
    EXPECT_NE(cutErr.find("main"), std::string::npos) << cutErr;
    EXPECT_EQ(std::count(cutErr.begin(), cutErr.end(), '\n'), 1) << "one line: " << cutErr;
}

// logHeadline ignores blank lines and line endings and picks the first line holding error: or
// ERROR:. Otherwise it takes the first non-blank line, and it gives a fixed text when the log is
// empty or blank.
TEST(InfoLogHeadline, IsTheFirstErrorLineOrElseTheFirstLine)
{
    struct Case {
        const char* log;
        const char* headline;
    } cases[] = {
        {"0:3(12): error: `x' undeclared\n0:4(1): error: more", "0:3(12): error: `x' undeclared"},
        {"0:1(1): warning: extension unused\n0:2(5): error: syntax error\n", "0:2(5): error: syntax error"},
        {"\n\n  \nERROR: 0:7: 'y' : undeclared identifier\r\n", "ERROR: 0:7: 'y' : undeclared identifier"},
        {"0:1(1): warning: only a warning", "0:1(1): warning: only a warning"},
        {"", "(the driver gives no reason)"},
        {"\n \n", "(the driver gives no reason)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logHeadline(c.log), c.headline) << c.log;
}

// Here every geometry shader takes points and emits triangle strips; only the vertex limit varies.
Ref<Shader> quadGeometryShader(int32_t maxVertices, const std::string& body)
{
    Ref<Shader> gs = makeShader(ShaderKind::Geometry, body, "quad.gs");
    gs->setGeometryInput(PrimitiveType::Points);
    gs->setGeometryOutput(PrimitiveType::TriangleStrip);
    gs->setGeometryMaxVertices(maxVertices);
    return gs;
}

// For each input point, emits four corners offset by (i & 1, i >> 1), that is (0,0), (1,0), (0,1)
// and (1,1), drawing a unit quad as a strip.
const char* const kQuadGS = R"(#version 150 compatibility
void main()
{
    for (int i = 0; i < 4; ++i) {
        gl_Position = gl_in[0].gl_Position + vec4(float(i & 1), float(i >> 1), 0.0, 0.0);
        EmitVertex();
    }
    EndPrimitive();
}
)";

TEST_F(ProgramTest, GeometryShaderGetsItsPrimitivesAndAtMostWhatTheDriverAllows)
{
    // The quad shader writes gl_Position only: four components a vertex,
    // against both the vertex limit and the total component limit.
    GLint driverMax = 0, totalComponents = 0;
    glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES, &driverMax);
    glGetIntegerv(GL_MAX_GEOMETRY_TOTAL_OUTPUT_COMPONENTS, &totalComponents);
    // Each output vertex uses 4 components, so the component budget also caps the vertex count:
    // with 256 vertices and 1024 components, both limits give 256.
    const GLint allowed = std::min(driverMax, totalComponents / 4);
    ASSERT_GT(allowed, 4);

    struct Case {
        int32_t requested;
        GLint linked;
    };
    // Requests of 4 and of the limit link as asked; four times the driver's vertex limit is cut
    // down to the limit.
    for (Case c : {Case{4, 4}, Case{allowed, allowed}, Case{driverMax * 4, allowed}}) {
        Ref<Program> program = linkProgram(kPositionVertexShader, kWhiteFragmentShader,
                                           quadGeometryShader(c.requested, kQuadGS));
        ASSERT_TRUE(program) << "requested " << c.requested;
        GLint vertices = 0, input = 0, output = 0;
        glGetProgramiv(program->handle(), GL_GEOMETRY_VERTICES_OUT, &vertices);
        glGetProgramiv(program->handle(), GL_GEOMETRY_INPUT_TYPE, &input);
        glGetProgramiv(program->handle(), GL_GEOMETRY_OUTPUT_TYPE, &output);
        EXPECT_EQ(vertices, c.linked) << "requested " << c.requested;
        EXPECT_EQ(input, GL_POINTS);
        EXPECT_EQ(output, GL_TRIANGLE_STRIP);
    }
}

TEST_F(ProgramTest, GeometryDeclarationsFollowExtensionsAndKeepLineNumbers)
{
    // Line 6 is wrong; the log must say so although declarations were added.
    const std::string source = R"(// quad expansion
#version 150 compatibility
#extension GL_ARB_gpu_shader5 : enable

void main() {
    gl_Position = brokenName;
    EmitVertex();
}
)";
    Ref<Shader> gs = quadGeometryShader(4, source);
    // The declarations go after the #extension line, since GLSL needs #extension before any other
    // code.
    const std::string text = gs->compiledText(1024);
    EXPECT_LT(text.find("#extension"), text.find("layout(points) in;"));
    EXPECT_NE(text.find("layout(triangle_strip, max_vertices = 4) out;"), std::string::npos);

    CaptureStderr();
    EXPECT_FALSE(gs->compile());
    const std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("quad.gs"), std::string::npos) << err;
    EXPECT_NE(err.find(":6("), std::string::npos) << err;

    gs->setSource(std::string(R"(#version 330 compatibility
void main() {
    gl_Position = brokenName;
})"));
    CaptureStderr();
    EXPECT_FALSE(gs->compile());
    EXPECT_NE(GetCapturedStderr().find(":3("), std::string::npos) << "GLSL 3.30 numbering";

    Ref<Shader> quads = quadGeometryShader(4, kQuadGS);
    // Quads is not a valid geometry shader input, so compile fails, names the file and leaves no
    // handle.
    quads->setGeometryInput(PrimitiveType::Quads);
    CaptureStderr();
    EXPECT_FALSE(quads->compile());
    EXPECT_NE(GetCapturedStderr().find("quad.gs"), std::string::npos);
    EXPECT_EQ(quads->handle(), 0u);
}

TEST_F(ProgramTest, SamplerSetBuilderAddsOnlyKnownSamplersToANewSet)
{
    Ref<Program> program = linkProgram(kPositionVertexShader, R"(#version 150 compatibility
uniform sampler2D diffuse;
uniform sampler2D specular;
void main() { gl_FragColor = texture2D(diffuse, vec2(0.5)) * texture2D(specular, vec2(0.5)); }
)");
    ASSERT_TRUE(program);
    Ref<Texture2D> texture = makeRef<Texture2D>();
    // A 2×2 RGBA texture is enough, since only its references matter here.
    texture->create(2, 2, TextureFormat::RGBA);

    // add succeeds only when there is a program, a set started by newSet, a sampler the program
    // has and a texture.
    SamplerSetBuilder builder;
    EXPECT_FALSE(builder.add("diffuse", texture)) << "no program, no set";
    builder.setProgram(program);
    EXPECT_FALSE(builder.add("diffuse", texture)) << "before newSet";
    builder.newSet();
    EXPECT_FALSE(builder.add("normal_depth", texture)) << "the program has no such sampler";
    EXPECT_FALSE(builder.add("diffuse", nullptr)) << "no texture";
    EXPECT_TRUE(builder.add("specular", texture));
    EXPECT_TRUE(builder.add("diffuse", texture));

    Ref<SamplerSet> set = builder.set();
    ASSERT_TRUE(set);
    ASSERT_EQ(set->bindings().size(), 2u);
    // Bindings keep the order of the add calls, each carrying the unit the program gave that
    // sampler.
    EXPECT_EQ(set->bindings()[0].unit, program->sampler("specular")->unit);
    EXPECT_EQ(set->bindings()[1].unit, program->sampler("diffuse")->unit);
    // The local Ref and the two bindings each hold the texture, making three references.
    EXPECT_EQ(texture->refCount(), 3);

    // newSet starts an empty set; setting a program again, even the same one, drops it.
    builder.newSet();
    EXPECT_TRUE(builder.set()->bindings().empty());
    builder.setProgram(program);
    EXPECT_FALSE(builder.set()) << "a new program drops the set being built";
}

TEST_F(ProgramTest, ArrayUniformsAreFoundByTheArraysName)
{
    Ref<Program> program = linkProgram(kPositionVertexShader, R"(#version 150 compatibility
uniform vec4 Spline[3];
uniform float Time;
void main() { gl_FragColor = Spline[0] + Spline[2] * Time; }
)");
    ASSERT_TRUE(program);
    // GL lists the array as "Spline[0]"; callers set it as "Spline".
    const ShaderVariable* spline = program->findUniform("Spline");
    ASSERT_TRUE(spline);
    // The table holds the array under its bare name only.
    EXPECT_FALSE(program->findUniform("Spline[0]"));
    EXPECT_EQ(spline->componentCount, 4);
    const float points[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    glUseProgram(program->handle());
    // The array's location with a count of 3 fills all three vec4 elements, so Spline[2] reads
    // back 9 to 12.
    glUniform4fv(spline->location, 3, points);
    glUseProgram(0);
    float last[4] = {};
    glGetUniformfv(program->handle(), glGetUniformLocation(program->handle(), "Spline[2]"), last);
    EXPECT_EQ(last[0], 9.0f);
    EXPECT_EQ(last[3], 12.0f);
}

} // namespace
