// The Electric chair's models as the generator builds them: the head is a
// closed shell wound outwards, so that the program that carries it keeps it
// whole between its jolts, and the chair stands where the first corridor
// light (the one that comes on with the first strips) reaches it.

#include "models/Builders.h"
#include "models/ElectricChairRoom.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <map>
#include <tuple>

using namespace contentgen;

namespace {

// A point's place, with vertices that differ only in normal or texture
// coordinates (seams) taken as one.
using Place = std::tuple<float, float, float>;

Place placeOf(const glm::vec3& p) { return {p.x, p.y, p.z}; }

TEST(ElectricChairModels, TheHeadIsAClosedShellWoundOutwards)
{
    const meshes::Model model = models::headModel();
    ASSERT_EQ(model.binCount(), 1);
    const meshes::Mesh& head = model.bin(0);
    ASSERT_EQ(head.indices.size() % 3, 0u);

    // Every edge between two places is walked once in each direction: no
    // hole, no flipped facet.
    std::map<std::pair<Place, Place>, int> edges;
    int outwards = 0, degenerate = 0;
    for (size_t t = 0; t < head.indices.size(); t += 3) {
        const glm::vec3 p[3] = {head.vertices[head.indices[t]].position, head.vertices[head.indices[t + 1]].position,
                                head.vertices[head.indices[t + 2]].position};
        const glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        if (glm::dot(n, n) == 0.0f) {
            ++degenerate;
            continue;
        }
        // The head is a surface over the directions from its centre, so a
        // facet wound outwards faces away from the centre.
        if (glm::dot(n, (p[0] + p[1] + p[2]) / 3.0f) > 0.0f)
            ++outwards;
        for (int i = 0; i < 3; ++i)
            ++edges[{placeOf(p[i]), placeOf(p[(i + 1) % 3])}];
    }
    const int facets = static_cast<int>(head.indices.size() / 3) - degenerate;
    EXPECT_EQ(outwards, facets);
    for (const auto& [edge, uses] : edges) {
        EXPECT_EQ(uses, 1) << "an edge walked twice the same way";
        const auto back = edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << "an open edge";
    }
}

TEST(ElectricChairModels, TheChairStandsInTheReachOfTheFirstCorridorLight)
{
    // The demo's first corridor light, radius 3.5.
    const glm::vec3 light(0.0f, echair::kCorridorLightHeight, echair::kCorridorLights[0]);
    const float radius = 3.5f;
    const meshes::Model model = models::electricChairModel();
    const meshes::Mesh& chair = model.bin(0);
    ASSERT_FALSE(chair.vertices.empty());
    glm::vec3 sum(0.0f);
    for (const meshes::Vertex& v : chair.vertices)
        sum += v.position;
    const glm::vec3 centre = sum / static_cast<float>(chair.vertices.size());
    EXPECT_LT(glm::distance(centre, light), 0.7f * radius) << "the chair's middle is out of the light";
    // It faces the light and the corridor: the seat's front edge (the
    // footrest before it) lies towards +z, on the light's side.
    EXPECT_LT(centre.z, light.z);
    EXPECT_GT(chair.bounds().max.z - centre.z, centre.z - chair.bounds().min.z);
}

} // namespace
