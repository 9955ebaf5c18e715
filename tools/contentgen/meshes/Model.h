#pragma once

// A model file under construction: meshes appended as bins, in order,
// written as an rmsh file exactly as the demo's loader reads it.

#include "meshes/Mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::meshes {

// Vertex parts written to the file (bit i = part i, in this order).
enum VertexParts : uint32_t {
    kPosition = 0x01, // 3 floats
    kNormal = 0x02,   // 3 floats
    kTangent = 0x04,  // 4 floats
    kTexCoord = 0x08, // 2 floats
    kColor = 0x10,    // 4 bytes
    kStandardParts = kPosition | kNormal | kTangent | kTexCoord,
};

class Model {
public:
    explicit Model(uint32_t parts = kStandardParts) : parts_(parts) {}

    // Appends a bin drawing `mesh` as triangles; `what` labels it on the
    // model sheet ("sand ground"), which shows it with `texture` (a name of
    // the texture catalogue, the diffuse map the demo draws it with).
    // Returns the bin's number. An empty mesh makes an empty bin (count 0),
    // which keeps later bins' numbers.
    int addBin(const Mesh& mesh, const std::string& what, const std::string& texture = "white.png");
    // The same for a bin whose triangles must stay in the order given, for
    // a scene that draws only part of its index range (a tail that grows):
    // its vertices are not reordered for the vertex cache.
    int addOrderedBin(const Mesh& mesh, const std::string& what, const std::string& texture = "white.png");

    int binCount() const { return static_cast<int>(bins_.size()); }
    const Mesh& bin(int i) const { return bins_[static_cast<size_t>(i)].mesh; }
    const std::string& label(int i) const { return bins_[static_cast<size_t>(i)].what; }
    const std::string& texture(int i) const { return bins_[static_cast<size_t>(i)].texture; }
    uint32_t parts() const { return parts_; }

    // The rmsh bytes: one vertex block holding every bin's vertices in bin
    // order (each bin vertex-cache and fetch optimised, but for ordered
    // bins), one index block,
    // the bin records with first index, count and min/max vertex. Index
    // size 2 when every vertex number fits, 4 otherwise.
    std::vector<uint8_t> toRmsh() const;

private:
    struct Bin {
        Mesh mesh;
        std::string what;
        std::string texture;
        bool ordered = false;
    };
    uint32_t parts_;
    std::vector<Bin> bins_;
};

} // namespace contentgen::meshes
