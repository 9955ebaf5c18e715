/*
 * Checks the GPU buffer wrappers and Mesh against a live GL context. VertexBuffer accepts at most
 * five attribute records, each at an offset from 0 to the stride. A buffer's GL name is created
 * once by generate() and deleted when the last Ref goes. Data written through map() reads back
 * unchanged, with the chosen usage. A Mesh holds references to its buffers and replaces its bin
 * list on each setBins.
 */
#include "gpu/BufferObject.h"
#include "gpu/Mesh.h"
#include "support/GLCallLog.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace corvane;
using namespace orvo::test;

namespace {

TEST(VertexBuffer, AttributeRecordsStayWithinFiveAndTheStride)
{
    VertexBuffer vb;
    vb.setStride(32);
    struct Case {
        int32_t offset;
        bool accepted;
    };
    // Offsets from 0 up to the stride itself are accepted, so 32 and 0 add two records; -1 and 33
    // are refused and leave the count unchanged.
    for (Case c : {Case{-1, false}, Case{33, false}, Case{32, true}, Case{0, true}}) {
        const int32_t before = vb.attributeCount();
        EXPECT_EQ(vb.addAttribute(VertexSemantic::Position, c.offset, 3), c.accepted)
            << "offset " << c.offset;
        EXPECT_EQ(vb.attributeCount(), before + (c.accepted ? 1 : 0));
    }
    EXPECT_TRUE(vb.addAttribute(VertexSemantic::Normal, 12, 3));
    EXPECT_TRUE(vb.addAttribute(VertexSemantic::TexCoord, 24, 2));
    EXPECT_TRUE(vb.addAttribute(VertexSemantic::Color, 28, 4));
    // The offset is valid here, but a sixth record is refused because five is the limit.
    EXPECT_FALSE(vb.addAttribute(VertexSemantic::Tangent, 0, 4)) << "a sixth record";
    EXPECT_EQ(vb.attributeCount(), 5);
    EXPECT_EQ(vb.attribute(4).semantic, VertexSemantic::Color);
    EXPECT_EQ(vb.attribute(4).offset, 28);
}

class BufferObjectTest : public GLTest {};

TEST_F(BufferObjectTest, GeneratesOnceAndDeletesOnDestruction)
{
    GLCallLog log;
    Ref<IndexBuffer> ib = makeRef<IndexBuffer>();
    EXPECT_TRUE(ib->generate());
    const GLuint name = ib->name();
    // A second generate reports false and keeps the first name, so glGenBuffers runs only once.
    EXPECT_FALSE(ib->generate());
    EXPECT_EQ(ib->name(), name);
    EXPECT_EQ(log.count("glGenBuffers"), 1);
    ib->bind();
    EXPECT_TRUE(glIsBuffer(name));
    ib->unbind();
    ib.reset();
    // Dropping the last reference deletes the GL name, so the name no longer names a buffer.
    EXPECT_FALSE(glIsBuffer(name));
}

TEST_F(BufferObjectTest, WrittenThroughAWriteOnlyMapping)
{
    Ref<VertexBuffer> vb = makeRef<VertexBuffer>();
    vb->generate();
    vb->bind();
    // Null data allocates 16 bytes with no contents, which the mapping then fills.
    EXPECT_TRUE(vb->setData(BufferUsage::StreamDraw, 16, nullptr));
    EXPECT_EQ(vb->usage(), BufferUsage::StreamDraw);
    void* mapped = vb->map();
    ASSERT_NE(mapped, nullptr);
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::memcpy(mapped, values, sizeof values);
    EXPECT_TRUE(vb->unmap());

    float back[4] = {};
    // Reads back through GL_ARRAY_BUFFER, which is still bound from vb->bind().
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof back, back);
    EXPECT_EQ(std::memcmp(back, values, sizeof values), 0);
    GLint usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    EXPECT_EQ(usage, GL_STREAM_DRAW);
    vb->unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BufferObjectTest, MeshKeepsItsBuffersAndBins)
{
    Ref<VertexBuffer> vb = makeRef<VertexBuffer>();
    Ref<IndexBuffer> ib = makeRef<IndexBuffer>();
    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(vb);
    mesh->setIndexBuffer(ib);
    mesh->setBins({{0, 0, 6, 0, 3, 4}, {6, 0, 3, 4, 6, 4}});
    // setBins replaces the whole list rather than appending to it.
    mesh->setBins({{9, 0, 3, 7, 9, 5}});
    ASSERT_EQ(mesh->binCount(), 1);
    EXPECT_EQ(mesh->bin(0).first, 9u);
    // Two references: one held here and one held by the mesh.
    EXPECT_EQ(vb->refCount(), 2);
    mesh.reset();
    EXPECT_EQ(vb->refCount(), 1);
    EXPECT_EQ(ib->refCount(), 1);
}

} // namespace
