/*
 * Parses the RMSH binary mesh format from memory and builds GPU buffers from it. Parser reads, in
 * fixed order, the file header and the VTXA, "IDX " and IBIN chunks, using a ByteReader that never
 * reads past the end. It then checks that every draw bin stays inside the buffers. RmshData's
 * vertices and indices point into the parsed bytes, so those bytes must stay alive until
 * createMesh has uploaded them. RAWMeshLoader reads file or stream bytes, and load() reports
 * failures under the source's name.
 */
#include "loaders/MeshLoader.h"

#include "loaders/ByteReader.h"

#include <cstdio>
#include <cstring>

namespace corvane {

namespace {

// The file header and every chunk must carry exactly this version.
constexpr uint16_t kChunkVersion = 0x0101;
// Each bin record is six little-endian 32-bit values.
constexpr size_t kBinBytes = 24;

// One vertex part: its flag, semantic, size and how GL reads it.
struct VertexPart {
    uint32_t flag;
    VertexSemantic semantic;
    int32_t bytes;
    int32_t components;
    GLenum type;
};

// This order fixes both the stride and the attribute offsets. For position and texcoord, the
// stride is 20 and the texcoord sits at offset 12.
constexpr VertexPart kVertexParts[] = {
    {RmshPosition, VertexSemantic::Position, 12, 3, GL_FLOAT},
    {RmshNormal, VertexSemantic::Normal, 12, 3, GL_FLOAT},
    {RmshTangent, VertexSemantic::Tangent, 16, 4, GL_FLOAT},
    {RmshTexCoord, VertexSemantic::TexCoord, 8, 2, GL_FLOAT},
    {RmshColor, VertexSemantic::Color, 4, 4, GL_UNSIGNED_BYTE},
};

// Prints at least four hex digits, for example 0x0101; any 32-bit value fits in the buffer.
std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Reads index i as a little-endian value of 2 or 4 bytes; callers keep i below indexCount.
uint32_t indexAt(const uint8_t* indices, uint32_t indexSize, uint64_t i)
{
    const uint8_t* p = indices + i * indexSize;
    if (indexSize == 2)
        return static_cast<uint32_t>(p[0] | (p[1] << 8));
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class Parser {
public:
    Parser(const uint8_t* data, size_t size, RmshData& mesh, std::string* error)
        : in_(data, size), mesh_(mesh), error_(error)
    {
    }

    bool run()
    {
        // Short-circuits on the first failure; the order is the order of the chunks in the file.
        return fileHeader() && vertexChunk() && indexChunk() && binChunk() && checkBins();
    }

private:
    bool fail(const std::string& what)
    {
        if (error_)
            *error_ = what;
        return false;
    }

    bool endsInside(const char* where)
    {
        return fail(std::string("the file ends inside ") + where + " (at byte " +
                    std::to_string(in_.position()) + ")");
    }

    // Reads a chunk's tag and version; both are checked by checkChunk.
    bool chunkHeader(char (&tag)[5], uint16_t& version)
    {
        // Remembered so checkChunk's message can say where the chunk began.
        chunkStart_ = in_.position();
        return in_.tag(tag) && in_.u16(version);
    }

    bool checkChunk(const char* expected, const char (&tag)[5], uint16_t version)
    {
        if (std::strcmp(tag, expected) != 0)
            return fail(std::string("expected the \"") + expected + "\" chunk at byte " +
                        std::to_string(chunkStart_) + ", found another tag");
        if (version != kChunkVersion)
            return fail(std::string("\"") + expected + "\" chunk version " + hex(version) +
                        ", only " + hex(kChunkVersion) + " is read");
        return true;
    }

    // A block of count elements of the given size must be present in full.
    bool block(uint64_t count, uint64_t elementBytes, const char* what, const uint8_t*& bytes)
    {
        const uint64_t total = count * elementBytes; // both below 2^32: no overflow
        // Checked here rather than left to view, so the message can give the numbers: 100 vertices
        // of 24 bytes need 2400 bytes.
        if (total > in_.remaining())
            return fail(std::string(what) + ": " + std::to_string(count) + " of " +
                        std::to_string(elementBytes) + " bytes need " + std::to_string(total) +
                        " bytes, the file has " + std::to_string(in_.remaining()) + " left");
        return in_.view(static_cast<size_t>(total), bytes);
    }

    bool fileHeader()
    {
        char tag[5];
        uint16_t version = 0;
        if (!chunkHeader(tag, version))
            return endsInside("the file header");
        // The tag is checked before the version, so a file of another kind gets the clearer
        // message.
        if (std::strcmp(tag, "RMSH") != 0)
            return fail("not a mesh file (no \"RMSH\" tag)");
        if (version != kChunkVersion)
            return fail("file version " + hex(version) + ", only " + hex(kChunkVersion) +
                        " is read");
        return true;
    }

    bool vertexChunk()
    {
        char tag[5];
        uint16_t version = 0;
        if (!chunkHeader(tag, version) || !in_.u32(mesh_.flags) || !in_.u32(mesh_.vertexCount))
            return endsInside("the \"VTXA\" chunk header");
        if (!checkChunk("VTXA", tag, version))
            return false;
        // Flag bits not in kVertexParts add nothing. Position, normal and color give 12 + 12 + 4 =
        // 28.
        mesh_.stride = rmshStride(mesh_.flags);
        return block(mesh_.vertexCount, static_cast<uint64_t>(mesh_.stride), "vertices",
                     mesh_.vertices);
    }

    bool indexChunk()
    {
        char tag[5];
        uint16_t version = 0, indexSize = 0;
        if (!chunkHeader(tag, version) || !in_.u16(indexSize) || !in_.u32(mesh_.indexCount))
            return endsInside("the \"IDX \" chunk header");
        if (!checkChunk("IDX ", tag, version))
            return false;
        // Refused before the block is taken, so indexAt only ever sees sizes 2 and 4.
        if (indexSize != 2 && indexSize != 4)
            return fail("index size " + std::to_string(indexSize) + ", only 2 and 4 are read");
        mesh_.indexSize = indexSize;
        return block(mesh_.indexCount, indexSize, "indices", mesh_.indices);
    }

    bool binChunk()
    {
        char tag[5];
        uint16_t version = 0;
        uint32_t binCount = 0;
        if (!chunkHeader(tag, version) || !in_.u32(binCount))
            return endsInside("the \"IBIN\" chunk header");
        if (!checkChunk("IBIN", tag, version))
            return false;
        const uint8_t* records = nullptr;
        if (!block(binCount, kBinBytes, "bins", records))
            return false;
        // block has already made sure all binCount × 24 bytes are present, so the reads below
        // always succeed and go unchecked.
        ByteReader bins(records, static_cast<size_t>(binCount) * kBinBytes);
        mesh_.bins.resize(binCount);
        for (MeshBin& bin : mesh_.bins) {
            bins.u32(bin.first);
            bins.u32(bin.reserved);
            bins.u32(bin.count);
            bins.u32(bin.minVertex);
            bins.u32(bin.maxVertex);
            bins.u32(bin.primitive);
        }
        return true;
    }

    // Every bin must draw inside the buffers: its indices inside the index
    // block, each of them between minVertex and maxVertex, and maxVertex a
    // vertex of the vertex block.
    bool checkBins()
    {
        for (size_t b = 0; b < mesh_.bins.size(); ++b) {
            const MeshBin& bin = mesh_.bins[b];
            const std::string name = "bin " + std::to_string(b);
            if (bin.primitive > static_cast<uint32_t>(PrimitiveType::Polygon))
                return fail(name + ": primitive type " + std::to_string(bin.primitive) +
                            " does not exist");
            // The sum is 64-bit, so first + count cannot wrap. first 10 and count 6 against 12
            // indices gives end 16, which is refused.
            const uint64_t end = static_cast<uint64_t>(bin.first) + bin.count;
            if (end > mesh_.indexCount)
                return fail(name + ": indices " + std::to_string(bin.first) + " to " +
                            std::to_string(end) + " lie outside the " +
                            std::to_string(mesh_.indexCount) + " indices");
            // An empty bin draws nothing, so its vertex range is not checked.
            if (bin.count == 0)
                continue;
            // With maxVertex below vertexCount, every index that passes the loop below names a
            // real vertex.
            if (bin.minVertex > bin.maxVertex || bin.maxVertex >= mesh_.vertexCount)
                return fail(name + ": vertex range " + std::to_string(bin.minVertex) + " to " +
                            std::to_string(bin.maxVertex) + " lies outside the " +
                            std::to_string(mesh_.vertexCount) + " vertices");
            for (uint64_t i = bin.first; i < end; ++i) {
                const uint32_t v = indexAt(mesh_.indices, mesh_.indexSize, i);
                if (v < bin.minVertex || v > bin.maxVertex)
                    return fail(name + ": index " + std::to_string(i) + " names vertex " +
                                std::to_string(v) + ", outside the bin's range " +
                                std::to_string(bin.minVertex) + " to " +
                                std::to_string(bin.maxVertex));
            }
        }
        return true;
    }

    ByteReader in_;
    size_t chunkStart_ = 0;
    RmshData& mesh_;
    std::string* error_;
};

} // namespace

int32_t rmshStride(uint32_t flags)
{
    int32_t stride = 0;
    for (const VertexPart& part : kVertexParts)
        if (flags & part.flag)
            stride += part.bytes;
    return stride;
}

bool parseRMSH(const uint8_t* data, size_t size, RmshData& mesh, std::string* error)
{
    // Reset first, so no field from an earlier parse survives.
    mesh = RmshData();
    if (Parser(data, size, mesh, error).run())
        return true;
    // Reset again on failure, dropping fields and pointers that were already filled in.
    mesh = RmshData();
    return false;
}

Ref<Mesh> createMesh(const RmshData& data)
{
    Ref<VertexBuffer> vertices = makeRef<VertexBuffer>();
    vertices->setStride(data.stride);
    // Offsets grow in kVertexParts order, so they agree with the stride from rmshStride.
    int32_t offset = 0;
    for (const VertexPart& part : kVertexParts) {
        if (!(data.flags & part.flag))
            continue;
        vertices->addAttribute(part.semantic, offset, part.components, part.type);
        offset += part.bytes;
    }
    vertices->generate();
    vertices->bind();
    // Exactly the byte count the parser's vertex block checked.
    vertices->setData(BufferUsage::StaticDraw,
                      static_cast<size_t>(data.vertexCount) * static_cast<size_t>(data.stride),
                      data.vertices);
    vertices->unbind();

    Ref<IndexBuffer> indices = makeRef<IndexBuffer>();
    indices->setIndexSize(static_cast<int32_t>(data.indexSize));
    indices->generate();
    indices->bind();
    indices->setData(BufferUsage::StaticDraw, static_cast<size_t>(data.indexCount) * data.indexSize,
                     data.indices);
    indices->unbind();

    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(vertices);
    mesh->setIndexBuffer(indices);
    mesh->setBins(data.bins);
    // Bin chunks are only made when vertices carry positions: one list per bin, in bin order.
    if (data.flags & RmshPosition) {
        std::vector<std::vector<MeshChunk>> chunks;
        chunks.reserve(data.bins.size());
        for (const MeshBin& bin : data.bins)
            chunks.push_back(chunkTriangleBin(bin, data.vertices, data.vertexCount, data.stride, data.indices,
                                              data.indexSize, data.indexCount, kTrianglesPerChunk));
        mesh->setBinChunks(std::move(chunks));
    }
    return mesh;
}

Ref<Mesh> RAWMeshLoader::load(const std::vector<uint8_t>& bytes, const std::string& source)
{
    RmshData data;
    std::string why;
    if (!parseRMSH(bytes.data(), bytes.size(), data, &why)) {
        error_.report(source, why);
        return nullptr;
    }
    return createMesh(data);
}

Ref<Mesh> RAWMeshLoader::loadFromStream(std::istream& stream)
{
    // Cleared so lastError only describes this load; a later failure in load reports again.
    error_.clear();
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readStreamBytes(stream, bytes, &why)) {
        error_.report("(mesh stream)", why);
        return nullptr;
    }
    // bytes outlives load, which uploads the data before returning, so the views into it stay
    // valid.
    return load(bytes, "(mesh stream)");
}

Ref<Mesh> RAWMeshLoader::loadFromFile(const std::string& path)
{
    error_.clear();
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readFileBytes(path, bytes, &why)) {
        error_.report(path, why);
        return nullptr;
    }
    return load(bytes, path);
}

} // namespace corvane
