// The generated models and scene files against what the scenes read of
// them: bin counts, draw ranges inside the buffers, item counts, the camera
// last, and the channels each scene's code takes from its items.

#include "app/ContentCatalogue.h"
#include "formats/LWSLoader.h"
#include "gpu/Mesh.h"
#include "loaders/MeshLoader.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

namespace {

// Build-output content folder, ending in a slash so that "models/" or "scenes/" plus a file name
// can be appended directly.
const std::string kContent = std::string(ORVO_BIN_DIR) + "/content/";

std::vector<uint8_t> readFile(const std::string& path)
{
    // If the file cannot be opened, the stream is in a failed state and the iterator range is
    // empty, so the caller gets an empty vector and the parse assertion reports the problem.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fewest bins each scene draws from each model.
const std::map<std::string, int> kMinimumBins = {
    {"metal_cube-1.rmsh", 14}, {"cylinders-1.rmsh", 13}, {"cubelight-1.rmsh", 1}, {"maskiner-1.rmsh", 11},
    {"echair-1.rmsh", 7},      {"egreets-1.rmsh", 8},    {"flowers-1.rmsh", 7},   {"katedral-1.rmsh", 13},
    {"rubiks-1.rmsh", 1},      {"outro-1.rmsh", 7},      {"chains-1.rmsh", 2},    {"head-1.rmsh", 1},
    {"cubestormer-1.rmsh", 9},
};

class GeneratedModels : public GLTest {};

TEST_F(GeneratedModels, EveryModelLoadsWithTheBinsItsScenesDraw)
{
    // The equal sizes and the per-name lookup below together keep this table and the catalogue in
    // step, so a model added to only one of them fails here.
    ASSERT_EQ(kMinimumBins.size(), kModelCatalogue.size());
    for (const std::string& name : kModelCatalogue) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(kMinimumBins.count(name));
        const std::vector<uint8_t> bytes = readFile(kContent + "models/" + name);
        RmshData data;
        std::string error;
        ASSERT_TRUE(parseRMSH(bytes.data(), bytes.size(), data, &error)) << error;
        ASSERT_GE(static_cast<int>(data.bins.size()), kMinimumBins.at(name));
        for (size_t b = 0; b < data.bins.size(); ++b) {
            const MeshBin& bin = data.bins[b];
            SCOPED_TRACE("bin " + std::to_string(b));
            // 4 is the value of GL_TRIANGLES.
            EXPECT_EQ(bin.primitive, 4u) << "triangles";
            EXPECT_EQ(bin.count % 3, 0u);
            // The bin's index range must lie inside the index buffer; for example, first 30 and
            // count 6 need an indexCount of at least 36.
            EXPECT_LE(bin.first + bin.count, data.indexCount);
            // Only bins that draw something are held to a vertex range.
            if (bin.count > 0) {
                EXPECT_LE(bin.minVertex, bin.maxVertex);
                EXPECT_LT(bin.maxVertex, data.vertexCount);
            }
        }
        // 16-bit indices reach vertex 65535, so 65536 vertices still use 2-byte indices and 65537
        // need 4.
        EXPECT_EQ(data.indexSize, data.vertexCount <= 65536 ? 2u : 4u);

        // Loading the same file through the runtime loader checks that it agrees with the raw
        // parse on the bin count.
        RAWMeshLoader loader;
        Ref<Mesh> mesh = loader.loadFromFile(kContent + "models/" + name);
        ASSERT_TRUE(mesh) << loader.lastError();
        EXPECT_EQ(mesh->binCount(), static_cast<int32_t>(data.bins.size()));
    }
}

// Items [first, last] of a scene file and the channels the code reads.
struct ItemRange {
    int first, last;
    std::vector<int> channels;
};

struct SceneCase {
    const char* file;
    int minItems;
    std::vector<ItemRange> items; // "last" = -1 names the camera
};

// Channel index sets, used by the item ranges below.
const std::vector<int> kPosition = {0, 1, 2};
const std::vector<int> kPositionRotation = {0, 1, 2, 3, 4, 5};
const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8};

const std::vector<SceneCase> kScenes = {
    {"cubes.lws", 116,
     {{0, 25, kPositionRotation}, {26, 90, {0, 1, 2, 6, 7, 8}}, {91, 106, kAll}, {109, 114, kPosition}}},
    {"scene2.lws", 98,
     {{0, 38, {0, 1, 2, 7}}, {39, 53, kPosition}, {54, 84, {0, 1, 2, 7}}, {85, 87, kPositionRotation},
      {88, 90, {0, 1, 2, 4}}, {91, 96, kPositionRotation}}},
    {"maskiner_i_nirvana.lws", 55, {{5, 9, {4}}, {10, 39, kPosition}, {41, 46, kPosition}, {49, 53, kPosition}}},
    {"echair.lws", 28, {{3, 10, kPositionRotation}, {11, 26, kPosition}}},
    {"katedral.lws", 103, {{4, 15, kPosition}, {18, 101, kPositionRotation}}},
    {"flowers.lws", 43, {{1, 13, kPositionRotation}, {14, 41, kPosition}}},
    {"rubiks.lws", 357, {{0, 25, kPositionRotation}, {27, 54, kPositionRotation}, {57, 66, kPosition},
                         {68, 355, kPosition}}},
    {"outro.lws", 21, {{5, 6, kPosition}, {7, 19, kPosition}}},
};

TEST(GeneratedScenes, EverySceneFileHasTheItemsAndChannelsItsSceneReads)
{
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.file);
        LWSLoader loader;
        ASSERT_TRUE(loader.load(kContent + "scenes/" + c.file)) << loader.error();
        // gtest streams the message only when the expectation fails, so front() runs only when the
        // list is not empty.
        EXPECT_TRUE(loader.warnings().empty()) << loader.warnings().front();
        const int count = loader.itemCount();
        ASSERT_GE(count, c.minItems);
        // The camera must be the last item, which is why the loop below rejects any earlier item
        // named "Camera".
        const LwsItem& camera = loader.item(count - 1);
        EXPECT_EQ(camera.name, "Camera");
        for (int i = 0; i < count - 1; ++i)
            EXPECT_NE(loader.item(i).name, "Camera") << "item " << i << ": only the last item is a camera";
        std::vector<ItemRange> ranges = c.items;
        // Every scene also checks the camera's first six channels at index count - 1, whatever its
        // own table lists.
        ranges.push_back({count - 1, count - 1, kPositionRotation});
        for (const ItemRange& range : ranges) {
            // Ranges are inclusive and must stay below count; for example, cubes needs 116 items,
            // its highest range ends at 114, and the camera is at 115 or beyond.
            for (int i = range.first; i <= range.last; ++i) {
                for (int ch : range.channels) {
                    const Ref<Envelope>& envelope = loader.item(i).channels[ch];
                    // ASSERT ends the whole test at the first missing envelope, so scenes later in
                    // the table go unchecked until it is present.
                    ASSERT_TRUE(envelope) << "item " << i << " channel " << ch;
                    EXPECT_GE(envelope->keyCount(), 1) << "item " << i << " channel " << ch;
                }
            }
        }
    }
}

} // namespace
