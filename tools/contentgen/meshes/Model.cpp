/*
 * Turns a Model's bins into rmsh bytes. addBin checks each mesh before storing it. toRmsh
 * optimises copies of the bins, then writes tagged sections in order: the header, a vertex block
 * holding only the parts selected in parts_, one index block with each bin's indices rebased into
 * the shared vertex block, and one record per bin. ByteWriter appends the values little-endian to
 * a growing buffer.
 */
#include "meshes/Model.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace contentgen::meshes {

namespace {

class ByteWriter {
public:
    // Copies exactly four characters, so each tag is a four-character string, such as "IDX " with
    // its trailing space.
    void tag(const char* t) { bytes_.insert(bytes_.end(), t, t + 4); }
    // u16 and u32 write the least significant byte first, whatever the host's byte order.
    void u16(uint16_t v)
    {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void f32(float f)
    {
        uint32_t v;
        // memcpy copies the float's bit pattern without breaking aliasing rules.
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void u8(uint8_t v) { bytes_.push_back(v); }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

constexpr uint16_t kVersion = 0x0101;
constexpr uint32_t kTriangles = 4;

} // namespace

int Model::addBin(const Mesh& mesh, const std::string& what, const std::string& texture)
{
    // Refuses a partial triangle or an index past the vertex list (for example, index 4 in a mesh
    // of 4 vertices), naming the bin by `what`.
    if (mesh.indices.size() % 3 != 0)
        throw std::invalid_argument("Model::addBin: \"" + what + "\" has an index count that is not a whole number of triangles");
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            throw std::invalid_argument("Model::addBin: \"" + what + "\" uses vertex " + std::to_string(index) +
                                        " of " + std::to_string(mesh.vertices.size()));
    bins_.push_back({mesh, what, texture});
    return static_cast<int>(bins_.size()) - 1;
}

std::vector<uint8_t> Model::toRmsh() const
{
    // Each bin's triangles in vertex-cache order and its vertices in the
    // order they are first used; bins stay in their own vertex ranges.
    std::vector<Bin> bins = bins_;
    // Optimising copies leaves the const model's own bins unchanged.
    for (Bin& bin : bins)
        optimize(bin.mesh);

    size_t vertexCount = 0, indexCount = 0;
    for (const Bin& bin : bins) {
        vertexCount += bin.mesh.vertices.size();
        indexCount += bin.mesh.indices.size();
    }
    // With at most 65536 vertices the highest index is 65535, which fits in 16 bits.
    const uint16_t indexSize = vertexCount <= 65536 ? 2 : 4;

    ByteWriter out;
    out.tag("RMSH");
    out.u16(kVersion);
    out.tag("VTXA");
    out.u16(kVersion);
    out.u32(parts_);
    out.u32(static_cast<uint32_t>(vertexCount));
    // Vertices are interleaved, each with only the parts whose bits are set in parts_, in bit
    // order.
    for (const Bin& bin : bins) {
        for (const Vertex& v : bin.mesh.vertices) {
            if (parts_ & kPosition)
                for (int i = 0; i < 3; ++i)
                    out.f32(v.position[i]);
            if (parts_ & kNormal)
                for (int i = 0; i < 3; ++i)
                    out.f32(v.normal[i]);
            if (parts_ & kTangent)
                for (int i = 0; i < 4; ++i)
                    out.f32(v.tangent[i]);
            if (parts_ & kTexCoord)
                for (int i = 0; i < 2; ++i)
                    out.f32(v.uv[i]);
            if (parts_ & kColor)
                for (int i = 0; i < 4; ++i)
                    out.u8(v.color[i]);
        }
    }

    out.tag("IDX ");
    out.u16(kVersion);
    out.u16(indexSize);
    out.u32(static_cast<uint32_t>(indexCount));
    // base counts the vertices of earlier bins: with 10 vertices in bin 0, bin 1's index 3 is
    // written as 13.
    uint32_t base = 0;
    for (const Bin& bin : bins) {
        for (uint32_t index : bin.mesh.indices) {
            if (indexSize == 2)
                out.u16(static_cast<uint16_t>(base + index));
            else
                out.u32(base + index);
        }
        base += static_cast<uint32_t>(bin.mesh.vertices.size());
    }

    out.tag("IBIN");
    out.u16(kVersion);
    out.u32(static_cast<uint32_t>(bins.size()));
    uint32_t first = 0;
    base = 0;
    // Each record holds the first index, a zero field, the index count, the lowest and highest
    // global vertex used, and kTriangles. Bins with 6 and 3 indices start at 0 and 6, and an empty
    // bin writes 0 for both vertex bounds.
    for (const Bin& bin : bins) {
        const std::vector<uint32_t>& idx = bin.mesh.indices;
        uint32_t lo = 0, hi = 0;
        if (!idx.empty()) {
            lo = base + *std::min_element(idx.begin(), idx.end());
            hi = base + *std::max_element(idx.begin(), idx.end());
        }
        out.u32(first);
        out.u32(0);
        out.u32(static_cast<uint32_t>(idx.size()));
        out.u32(lo);
        out.u32(hi);
        out.u32(kTriangles);
        first += static_cast<uint32_t>(idx.size());
        base += static_cast<uint32_t>(bin.mesh.vertices.size());
    }
    // bytes() returns a reference, so the move hands the buffer over instead of copying it.
    return std::move(out.bytes());
}

} // namespace contentgen::meshes
