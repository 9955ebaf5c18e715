// The scene kit's content lookups without GL: what each records when the
// content lacks it, and which fault is reported when there are several.

#include "gpu/Mesh.h"
#include "loaders/ResourceRegistry.h"
#include "scenes/common/SceneContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace corvane;
using namespace orvo;

// Each test sees a registered two-bin mesh, and all three registries are destroyed afterwards so
// that no test's content leaks into the next.
class SceneContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ref<Mesh> mesh = makeRef<Mesh>();
        mesh->setBins(std::vector<MeshBin>(2, MeshBin{0, 0, 3, 0, 2, 4}));
        ResourceRegistry::instance(Registry::Meshes).add("two_bins.rmsh", mesh);
    }
    void TearDown() override
    {
        for (Registry r : {Registry::Textures, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
    }
};

TEST_F(SceneContentTest, EachLookupNamesWhatIsMissing)
{
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer.
        void (*lookUp)(SceneContent&);
        const char* fault;
    } const cases[] = {
        {"a program", [](SceneContent& c) { c.program("no_such_program"); }, "program \"no_such_program\" is not loaded"},
        {"a texture", [](SceneContent& c) { c.texture("no_such.png"); }, "content/textures/no_such.png: not loaded"},
        {"a texture of a material",
         [](SceneContent& c) { c.material(nullptr, {{"diffuse", "missing_diffuse.jpg"}}); },
         "content/textures/missing_diffuse.jpg: not loaded"},
        {"a mesh", [](SceneContent& c) { c.mesh("no_such.rmsh", 1); }, "content/models/no_such.rmsh: not loaded"},
        {"bins of a mesh", [](SceneContent& c) { c.mesh("two_bins.rmsh", 3); },
         "content/models/two_bins.rmsh: 2 bins, the scene needs 3"},
        {"a bin past the end", [](SceneContent& c) { c.bin(c.mesh("two_bins.rmsh", 1), 2); },
         "content/models/two_bins.rmsh: no bin 2 (it has 2)"},
        {"a bin of no mesh", [](SceneContent& c) { c.bin(nullptr, 0); }, "bin 0 of a mesh that is not loaded"},
    };
    // A new SceneContent for each case, so the recorded fault is that case's alone.
    for (const Case& c : cases) {
        SceneContent content;
        c.lookUp(content);
        EXPECT_FALSE(content.ok()) << c.what;
        EXPECT_EQ(content.error(), c.fault) << c.what;
    }

    // What is there is found without a fault, and an empty bin comes back
    // for one that is not.
    SceneContent content;
    // Asking for exactly the two bins the mesh has records no fault.
    Ref<Mesh> mesh = content.mesh("two_bins.rmsh", 2);
    EXPECT_TRUE(mesh);
    EXPECT_EQ(content.bin(mesh, 1).count, 3u);
    EXPECT_TRUE(content.ok()) << content.error();
    // A negative index gives back an empty bin and records a fault.
    EXPECT_EQ(content.bin(mesh, -1).count, 0u);
    EXPECT_FALSE(content.ok());
}

TEST_F(SceneContentTest, AFaultInTheScenesOwnFilesIsReportedBeforeAMissingProgramOrTexture)
{
    SceneContent content;
    // The program fault is recorded first, and the texture fault after it does not replace it.
    content.program("first_missing_program");
    content.texture("first_missing.png");
    EXPECT_EQ(content.error(), "program \"first_missing_program\" is not loaded") << "the first of its kind";
    // A missing mesh replaces the program fault, and the fault the scene adds afterwards does not
    // replace the mesh fault.
    content.mesh("no_such.rmsh", 1);
    content.fault("a fault found by the scene");
    EXPECT_EQ(content.error(), "content/models/no_such.rmsh: not loaded");

    testing::internal::CaptureStderr();
    // Prints the chosen fault once to stderr, prefixed with "orvo: " and ending in a newline.
    content.report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "orvo: content/models/no_such.rmsh: not loaded\n");
}

} // namespace
