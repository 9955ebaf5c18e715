#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "loaders/LoadError.h"
#include "loaders/Loader.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace corvane {

// Base of the loaders that turn mesh files into meshes. Each load returns
// the mesh or none; a failed load prints one line naming the source and the
// fault, also kept in lastError().
class MeshLoader : public Loader {
public:
    using Loader::Loader;

    virtual Ref<Mesh> loadFromMemory(const void* data, size_t size) = 0;
    // Reads the mesh from the stream's current position.
    virtual Ref<Mesh> loadFromStream(std::istream& stream) = 0;
    virtual Ref<Mesh> loadFromFile(const std::string& path) = 0;

    const std::string& lastError() const { return error_.message(); }

protected:
    LoadError error_;
};

// The vertex parts of an rmsh file, bit i of the vertex flags for part i,
// stored in this order within a vertex. Higher bits are ignored.
enum RmshVertexFlag : uint32_t {
    RmshPosition = 0x01, // 3 floats
    RmshNormal = 0x02,   // 3 floats
    RmshTangent = 0x04,  // 4 floats
    RmshTexCoord = 0x08, // 2 floats
    RmshColor = 0x10,    // 4 bytes, read as a normalised vec4
};

// The contents of an rmsh file after every check: the vertex and index
// blocks are views into the bytes it was parsed from, ready for
// glBufferData; the bins lie inside both blocks.
struct RmshData {
    uint32_t flags = 0;
    int32_t stride = 0;
    uint32_t vertexCount = 0;
    const uint8_t* vertices = nullptr;
    uint32_t indexSize = 2;
    uint32_t indexCount = 0;
    const uint8_t* indices = nullptr;
    std::vector<MeshBin> bins;
};

// Bytes per vertex for the given flags.
int32_t rmshStride(uint32_t flags);

// Parses an rmsh file held in memory: the file header and the VTXA, "IDX "
// and IBIN chunks, each tag and version 0x0101 checked. Every count is
// checked against the bytes present before anything is allocated; the
// index size must be 2 or 4; each bin must draw indices inside the index
// block, name a primitive type that exists, and use only indices between
// its minVertex and maxVertex, which lie inside the vertex block. Bytes
// after the last bin are ignored. False, with the reason in *error,
// otherwise. Makes no GL call.
bool parseRMSH(const uint8_t* data, size_t size, RmshData& mesh, std::string* error);

// The mesh for parsed data: a static vertex buffer whose attribute records
// state what the file stores (so GL reads exactly that, whatever the shader
// declares), a static index buffer and the bins, each triangle-list bin of
// more than kTrianglesPerChunk triangles also cut into runs with their
// boxes (MeshChunks.h) for the drawables that skip what is out of view.
constexpr uint32_t kTrianglesPerChunk = 256;
Ref<Mesh> createMesh(const RmshData& data);

// Mesh files of the engine's own format ("rmsh:RMSH").
class RAWMeshLoader : public MeshLoader {
public:
    RAWMeshLoader() : MeshLoader("rmsh:RMSH") {}

    // Not supported: gives none, as mesh data comes from files.
    Ref<Mesh> loadFromMemory(const void*, size_t) override { return nullptr; }
    Ref<Mesh> loadFromStream(std::istream& stream) override;
    Ref<Mesh> loadFromFile(const std::string& path) override;

private:
    Ref<Mesh> load(const std::vector<uint8_t>& bytes, const std::string& source);
};

} // namespace corvane
