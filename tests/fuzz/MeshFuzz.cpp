// libFuzzer entry point for the rmsh mesh parser. A mesh that parses must
// describe only bytes it holds: every bin's indices lie inside the index
// block and every index it draws inside the vertex block.
#include "loaders/MeshLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint32_t indexAt(const corvane::RmshData& mesh, uint64_t i)
{
    if (mesh.indexSize == 2) {
        uint16_t v;
        std::memcpy(&v, mesh.indices + i * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, mesh.indices + i * 4, 4);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvane::RmshData mesh;
    std::string error;
    if (!corvane::parseRMSH(data, size, mesh, &error)) {
        if (error.empty())
            std::abort(); // a refusal must say why
        return 0;
    }
    const uint8_t* end = data + size;
    if (mesh.vertices + uint64_t(mesh.vertexCount) * uint64_t(mesh.stride) > end)
        std::abort();
    if (mesh.indexCount > 0 && mesh.indices + uint64_t(mesh.indexCount) * mesh.indexSize > end)
        std::abort();
    for (const corvane::MeshBin& bin : mesh.bins) {
        if (mesh.indexCount == 0)
            continue;
        if (uint64_t(bin.first) + bin.count > mesh.indexCount)
            std::abort();
        for (uint64_t i = bin.first; i < uint64_t(bin.first) + bin.count; ++i) {
            uint32_t v = indexAt(mesh, i);
            if (v < bin.minVertex || v > bin.maxVertex || v >= mesh.vertexCount)
                std::abort();
        }
    }
    return 0;
}
