/*
 * Checks the RMSH mesh format at two levels. parseRMSH checks a byte block and fills an RmshData
 * whose vertex pointer views that block. RAWMeshLoader turns a file or stream into a Mesh with
 * static GL buffers and its bins. Test files are built with quadRmsh and makeRmsh, then damaged
 * field by field or cut byte by byte. The GL tests run under a call log, which lets them count
 * buffer creation and deletion and inspect exact attribute pointer calls.
 */
#include "gpu/Device.h"
#include "loaders/MeshLoader.h"
#include "support/ContentFixtures.h"
#include "support/GLCallLog.h"
#include "support/GLTestContext.h"
#include "support/ShaderFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace corvane;
using namespace orvo::test;

namespace {

using Bytes = std::vector<uint8_t>;

// Expects the parse to fail and leave no bins, and returns the message for the caller to search.
std::string parseError(const Bytes& bytes)
{
    RmshData data;
    std::string error;
    EXPECT_FALSE(parseRMSH(bytes.data(), bytes.size(), data, &error));
    EXPECT_TRUE(data.bins.empty());
    return error;
}

// Reads a GL buffer back by binding it to its own target, then unbinds so the read leaves no
// binding behind.
Bytes bufferContents(const BufferObject& buffer, size_t size)
{
    Bytes out(size);
    glBindBuffer(buffer.target(), buffer.name());
    glGetBufferSubData(buffer.target(), 0, static_cast<GLsizeiptr>(size), out.data());
    glBindBuffer(buffer.target(), 0);
    return out;
}

// Writes v low byte first: 0x01020304 at offset 0 becomes bytes 04 03 02 01.
void putU32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(RmshParse, StrideAndAttributeRecordsFollowTheVertexFlags)
{
    struct Record {
        VertexSemantic semantic;
        int32_t offset;
        int32_t components;
        GLenum type;
    };
    struct Case {
        uint32_t flags;
        int32_t stride;
        std::vector<Record> records;
    } cases[] = {
        {0x0B,
         32,
         {{VertexSemantic::Position, 0, 3, GL_FLOAT},
          {VertexSemantic::Normal, 12, 3, GL_FLOAT},
          {VertexSemantic::TexCoord, 24, 2, GL_FLOAT}}},
        {0x01, 12, {{VertexSemantic::Position, 0, 3, GL_FLOAT}}},
        {0xFFFFFFE1, 12, {{VertexSemantic::Position, 0, 3, GL_FLOAT}}}, // high bits ignored
        {0x1F,
         52,
         {{VertexSemantic::Position, 0, 3, GL_FLOAT},
          {VertexSemantic::Normal, 12, 3, GL_FLOAT},
          {VertexSemantic::Tangent, 24, 4, GL_FLOAT},
          {VertexSemantic::TexCoord, 40, 2, GL_FLOAT},
          {VertexSemantic::Color, 48, 4, GL_UNSIGNED_BYTE}}},
        {0x14,
         20,
         {{VertexSemantic::Tangent, 0, 4, GL_FLOAT},
          {VertexSemantic::Color, 16, 4, GL_UNSIGNED_BYTE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(rmshStride(c.flags), c.stride);
        // The second argument is the index size in bytes, as the loader test below passes 2 and 4
        // there.
        const Bytes file = makeRmsh(quadRmsh(c.flags, 2));
        RmshData data;
        std::string error;
        ASSERT_TRUE(parseRMSH(file.data(), file.size(), data, &error)) << error;
        EXPECT_EQ(data.stride, c.stride);
        EXPECT_EQ(data.vertexCount, 4u);
        // Because vertices points into file, the parsed data stays valid only while those bytes
        // live.
        EXPECT_EQ(data.vertices, file.data() + 20) << "the vertex block is a view of the file";
    }
}

TEST(RmshParse, RefusesDamagedFilesBeforeAllocating)
{
    const RmshFixture quad = quadRmsh(0x0B, 2);
    const Bytes good = makeRmsh(quad);
    // With flags 0x0B the stride is 32, so the four vertices take 128 bytes after the first 20.
    const size_t indexHeader = 20 + 4 * 32; // "IDX " chunk
    // The bin chunk follows the index chunk's 12 leading bytes and six 2-byte indices.
    const size_t binHeader = indexHeader + 12 + 6 * 2;

    // Builds a file from a changed copy of the fixture, so a case can break one field while
    // makeRmsh lays out the rest.
    auto with = [&](auto change) {
        RmshFixture f = quad;
        change(f);
        return makeRmsh(f);
    };
    // Overwrites one 32-bit field of the good file in place, keeping its length, so a count can
    // disagree with the bytes that follow.
    auto patched = [&](size_t at, uint32_t value) {
        Bytes b = good;
        putU32(b, at, value);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* mentions;
    } cases[] = {
        {"empty", {}, "file header"},
        {"another file tag", with([](RmshFixture& f) { f.tags[0] = "RMSX"; }), "RMSH"},
        {"file version 0x0100", with([](RmshFixture& f) { f.versions[0] = 0x0100; }), "0x0100"},
        {"vertex chunk tag", with([](RmshFixture& f) { f.tags[1] = "VTXB"; }), "VTXA"},
        {"vertex chunk version", with([](RmshFixture& f) { f.versions[1] = 0x0102; }), "0x0102"},
        {"index chunk tag", with([](RmshFixture& f) { f.tags[2] = "IDX_"; }), "IDX "},
        {"index chunk version", with([](RmshFixture& f) { f.versions[2] = 0x0001; }), "0x0001"},
        {"bin chunk tag", with([](RmshFixture& f) { f.tags[3] = "BINS"; }), "IBIN"},
        {"bin chunk version 0x0100", with([](RmshFixture& f) { f.versions[3] = 0x0100; }),
         "0x0100"},
        {"vertex count beyond the file", patched(16, 0xFFFFFFFF), "vertices"},
        {"index count beyond the file", patched(indexHeader + 8, 0x40000000), "indices"},
        {"bin count beyond the file", patched(binHeader + 6, 0xFFFFFFFF), "bins"},
        {"index size 3", with([](RmshFixture& f) { f.indexSize = 3; }), "index size 3"},
        {"index size 0", with([](RmshFixture& f) { f.indexSize = 0; }), "index size 0"},
        {"index size 1", with([](RmshFixture& f) { f.indexSize = 1; }), "index size 1"},
        {"bin past the last index", with([](RmshFixture& f) { f.bins[1].count = 4; }), "bin 1"},
        {"bin starting past the indices",
         with([](RmshFixture& f) { f.bins[0] = {0xFFFFFFFF, 0, 2, 0, 3, 4}; }), "bin 0"},
        {"bin past the last vertex", with([](RmshFixture& f) { f.bins[1].maxVertex = 4; }),
         "bin 1"},
        {"bin with minVertex above maxVertex",
         with([](RmshFixture& f) { f.bins[0].minVertex = 3; }), "bin 0"},
        {"index outside its bin's vertex range",
         with([](RmshFixture& f) { f.bins[1].minVertex = 2; }), "names vertex 1"},
        {"unknown primitive type", with([](RmshFixture& f) { f.bins[0].primitive = 10; }),
         "primitive type 10"},
    };
    // Every damaged file must be refused with a message naming what is wrong. The oversized
    // counts, such as 0x40000000 two-byte indices needing 2 GiB, must fail against the bytes
    // actually present.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = parseError(c.bytes);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }

    // Cut anywhere, the file is refused.
    for (size_t size = 0; size < good.size(); ++size) {
        RmshData data;
        // Every prefix shorter than the whole file fails, and a null error pointer is accepted.
        ASSERT_FALSE(parseRMSH(good.data(), size, data, nullptr)) << "cut at " << size;
    }
    // Bytes after the last bin are ignored.
    Bytes longer = good;
    longer.insert(longer.end(), {1, 2, 3});
    RmshData data;
    EXPECT_TRUE(parseRMSH(longer.data(), longer.size(), data, nullptr));
}

TEST(RmshParse, EmptyBinsAndZeroBinsAreFine)
{
    RmshFixture f = quadRmsh(0x01, 4);
    // A bin with count 0 passes even with minVertex 99 above maxVertex 0, which the damaged-file
    // cases refuse for a bin that draws.
    f.bins.push_back({6, 0, 0, 99, 0, 4}); // draws nothing: its vertex range is not used
    f.binCount = 3;
    Bytes file = makeRmsh(f);
    RmshData data;
    std::string error;
    EXPECT_TRUE(parseRMSH(file.data(), file.size(), data, &error)) << error;
    EXPECT_EQ(data.bins.size(), 3u);

    f.bins.clear();
    f.binCount = 0;
    file = makeRmsh(f);
    // data still holds three bins from the previous parse, so an empty result shows parseRMSH
    // replaces the bins rather than appending to them.
    EXPECT_TRUE(parseRMSH(file.data(), file.size(), data, &error)) << error;
    EXPECT_TRUE(data.bins.empty());
}

class MeshLoaderTest : public GLCallTest {
protected:
    TempDir dir{"mesh_loader"};
    RAWMeshLoader loader;

    // Writes the fixture into the test's own temporary directory and loads it back by path.
    Ref<Mesh> load(const RmshFixture& f, const std::string& name = "mesh.rmsh")
    {
        writeFile(dir.file(name), makeRmsh(f));
        return loader.loadFromFile(dir.file(name));
    }
};

TEST_F(MeshLoaderTest, BuildsStaticBuffersFromTheFileAndItsBins)
{
    struct Case {
        uint16_t indexSize;
        GLenum indexType;
    } cases[] = {{2, GL_UNSIGNED_SHORT}, {4, GL_UNSIGNED_INT}};
    Ref<Device> device = makeRef<Device>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indexSize);
        const RmshFixture f = quadRmsh(0x1B, c.indexSize);
        Ref<Mesh> mesh = load(f);
        ASSERT_TRUE(mesh) << loader.lastError();
        const VertexBuffer& vertices = *mesh->vertexBuffer();
        // Stride 36 with the colour at offset 32 puts the 4 colour bytes last in each vertex.
        EXPECT_EQ(vertices.stride(), 36);
        ASSERT_EQ(vertices.attributeCount(), 4);
        EXPECT_EQ(vertices.attribute(3).semantic, VertexSemantic::Color);
        EXPECT_EQ(vertices.attribute(3).offset, 32);
        EXPECT_EQ(vertices.usage(), BufferUsage::StaticDraw);
        EXPECT_EQ(bufferContents(vertices, f.vertices.size()), f.vertices);
        ASSERT_TRUE(mesh->indexBuffer());
        EXPECT_EQ(mesh->indexBuffer()->indexSize(), c.indexSize);
        EXPECT_EQ(bufferContents(*mesh->indexBuffer(), f.indices.size()), f.indices);
        ASSERT_EQ(mesh->binCount(), 2);
        EXPECT_EQ(std::memcmp(mesh->bins(), f.bins.data(), 2 * sizeof(MeshBin)), 0);

        device->bindIndexBuffer(mesh->indexBuffer());
        // The device takes the index type and size from the index buffer it binds.
        EXPECT_EQ(device->indexType(), c.indexType);
        EXPECT_EQ(device->indexSize(), c.indexSize);
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << "the loader leaves no buffer bound";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshLoaderTest, AFailedLoadLeavesNoBufferAndPrintsOneLine)
{
    RmshFixture badBins = quadRmsh(0x0B, 2);
    badBins.versions[3] = 0x0100;
    RmshFixture badIndices = quadRmsh(0x0B, 2);
    badIndices.indexSize = 3;
    for (const RmshFixture& f : {badBins, badIndices}) {
        log->clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load(f, "bad.rmsh"));
        const std::string printed = testing::internal::GetCapturedStderr();
        // Whichever field makes the load fail, every buffer created on the way must be deleted.
        EXPECT_EQ(log->count("glGenBuffers"), log->count("glDeleteBuffers"))
            << "every buffer made for the file is released";
        // Exactly one line is printed: the error prefixed with orvo: . The error itself starts
        // with the file path and a colon; rfind at position 0 is a starts-with test.
        EXPECT_EQ(printed, "orvo: " + loader.lastError() + "\n");
        EXPECT_EQ(loader.lastError().rfind(dir.file("bad.rmsh") + ": ", 0), 0u);
    }
    EXPECT_FALSE(loader.loadFromFile(dir.file("absent.rmsh")));
    EXPECT_NE(loader.lastError().find("absent.rmsh"), std::string::npos);
}

TEST_F(MeshLoaderTest, ReadsStreamsNotMemory)
{
    const Bytes file = makeRmsh(quadRmsh(0x01, 2));
    std::istringstream stream(std::string(file.begin(), file.end()));
    Ref<Mesh> mesh = loader.loadFromStream(stream);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->binCount(), 2);
    // The same bytes that load from a stream are refused from memory.
    EXPECT_FALSE(loader.loadFromMemory(file.data(), file.size()));
    EXPECT_TRUE(loader.accepts("a.rmsh"));
    EXPECT_TRUE(loader.accepts("a.RMSH"));
    // As with png in the loader tests, lower and upper case extensions are accepted but mixed case
    // is not.
    EXPECT_FALSE(loader.accepts("a.Rmsh"));
}

// The four colour bytes of a vertex reach a vec4 COLOR input as 0..1, and GL
// reads only those four bytes.
TEST_F(MeshLoaderTest, VertexColoursReachAVec4AsNormalisedBytes)
{
    static const char* kVS = "#version 150 compatibility\n"
                             "in vec3 POSITION;\n"
                             "in vec4 COLOR;\n"
                             "out vec4 colour;\n"
                             "void main() { colour = COLOR; gl_Position = vec4(POSITION, 1.0); }\n";
    static const char* kFS = "#version 150 compatibility\n"
                             "in vec4 colour;\n"
                             "void main() { gl_FragColor = colour; }\n";
    Ref<Program> program = linkProgram(kVS, kFS);
    ASSERT_TRUE(program);

    RmshFixture f;
    f.flags = 0x11; // position and colour: 16 bytes a vertex
    f.vertexCount = 4;
    // The vertex shader applies no matrix, so these corners are already in clip space and the two
    // triangles fill the viewport.
    const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    for (const auto& corner : corners) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(corner);
        f.vertices.insert(f.vertices.end(), p, p + 12);
        // 12 position bytes plus 4 colour bytes make the 16-byte stride. The bytes 51, 102, 204
        // and 255 normalise to 0.2, 0.4, 0.8 and 1.0.
        f.vertices.insert(f.vertices.end(), {51, 102, 204, 255});
    }
    f.indexCount = 6;
    // Each index is stored as two bytes, low byte first. The triangles 0,1,2 and 2,1,3 split the
    // square along its diagonal.
    for (uint16_t i : {0, 1, 2, 2, 1, 3})
        f.indices.insert(f.indices.end(), {static_cast<uint8_t>(i), 0});
    f.binCount = 1;
    f.bins = {{0, 0, 6, 0, 3, static_cast<uint32_t>(PrimitiveType::Triangles)}};
    Ref<Mesh> mesh = load(f);
    ASSERT_TRUE(mesh) << loader.lastError();

    Ref<Device> device = makeRef<Device>();
    device->resetState();
    device->useProgram(program);
    const ShaderVariable* colour = program->attribute(VertexSemantic::Color);
    ASSERT_TRUE(colour);
    // Cleared here so that only the calls made by binding this vertex buffer are inspected.
    log->clear();
    device->bindVertexBuffer(mesh->vertexBuffer());
    bool sawColour = false;
    for (const GLCall& call : log->callsTo("glVertexAttribPointer")) {
        if (call.args[0] != colour->location)
            continue;
        sawColour = true;
        // The colour must be fed as 4 normalised unsigned bytes, with stride 16 and offset 12,
        // just past the position.
        EXPECT_EQ(call, (GLCall{"glVertexAttribPointer",
                                {static_cast<double>(colour->location), 4, GL_UNSIGNED_BYTE,
                                 GL_TRUE, 16, 12}}));
    }
    EXPECT_TRUE(sawColour);
    device->bindIndexBuffer(mesh->indexBuffer());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const MeshBin& bin = mesh->bin(0);
    // Draws bin 0 within its vertex range, using the type the device took from the index buffer;
    // the null pointer means offset 0 in that buffer.
    glDrawRangeElements(GL_TRIANGLES, bin.minVertex, bin.maxVertex, static_cast<GLsizei>(bin.count),
                        device->indexType(), nullptr);
    uint8_t pixel[4] = {};
    glReadPixels(128, 128, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    device->resetState();
    // A tolerance of 1 allows for rounding from byte to float and back.
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 204, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
