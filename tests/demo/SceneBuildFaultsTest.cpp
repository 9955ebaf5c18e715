// Every scene built from the generated content with one program, texture
// or mesh taken out of its catalogue: the build stops with one line naming
// what is missing, and what it had made is freed. A scene built whole is
// freed with its part.

#include "app/ContentCatalogue.h"
#include "loaders/ResourceRegistry.h"
#include "noise/Perlin.h"
#include "renderer/DeferredScenePart.h"
#include "renderer/RenderTargets.h"
#include "scene/Node.h"
#include "scenes/cathedral/Cathedral.h"
#include "scenes/cubestormer/CubeStormer.h"
#include "scenes/cubeworld/CubeWorld.h"
#include "scenes/cylinderworld/CylinderWorld.h"
#include "scenes/electricchair/ElectricChair.h"
#include "scenes/flowers/Flowers.h"
#include "scenes/maskiner/Maskiner.h"
#include "scenes/outro/Outro.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace corvane;
using namespace orvo;
using namespace orvo::test;

using MakePart = std::function<Ref<DeferredScenePart>()>;

// Pairs a scene's name, which scene() matches against Missing::scene by exact string comparison,
// with a factory that makes a new part on every call, so each build in the loops below starts from
// a part nothing else has touched.
struct SceneCase {
    const char* scene;
    MakePart make;
};

// Wraps the concrete scene type in a captureless lambda that upcasts the new part to
// DeferredScenePart, so every scene fits the one table below.
template <class Part>
MakePart maker()
{
    return [] { return Ref<DeferredScenePart>(makeRef<Part>()); };
}

// Every scene string in kMissing must appear here exactly as written, because scene() dereferences
// the result of find_if directly.
const SceneCase kScenes[] = {
    {"Cube world", maker<cubeworld::CubeWorld>()},
    {"Cylinder world", maker<cylinderworld::CylinderWorld>()},
    {"Electric chair", maker<electricchair::ElectricChair>()},
    {"Cathedral", maker<cathedral::Cathedral>()},
    {"Flowers", maker<flowers::Flowers>()},
    {"Maskiner", maker<maskiner::Maskiner>()},
    {"Cube stormer", maker<cubestormer::CubeStormer>()},
    {"Outro", maker<outro::Outro>()},
};

// What each scene asks for: one program, one texture and one mesh, each
// read by a different group of the scene's build.
struct Missing {
    // Must equal one of the names in kScenes.
    const char* scene;
    // Which registry instance the name is taken from and put back into.
    Registry registry;
    // Key in that registry; it is removed before the build and added back after it.
    const char* name;
    // Substring looked for in the captured stderr, not the whole line.
    const char* said; // in the one line
} const kMissing[] = {
    {"Cube world", Registry::Programs, "deferred_geometry_dual", "program \"deferred_geometry_dual\""},
    {"Cube world", Registry::Textures, "clouds.jpg", "content/textures/clouds.jpg: not loaded"},
    {"Cube world", Registry::Textures, "mountains.jpg", "content/textures/mountains.jpg: not loaded"},
    {"Cube world", Registry::Meshes, "metal_cube-1.rmsh", "content/models/metal_cube-1.rmsh: not loaded"},
    {"Cylinder world", Registry::Programs, "deferred_meshlight", "program \"deferred_meshlight\""},
    {"Cylinder world", Registry::Programs, "deferred_animated_particle", "program \"deferred_animated_particle\""},
    {"Cylinder world", Registry::Textures, "orvo_logo.png", "content/textures/orvo_logo.png: not loaded"},
    {"Cylinder world", Registry::Textures, "mud.jpg", "content/textures/mud.jpg: not loaded"},
    {"Cylinder world", Registry::Meshes, "cubelight-1.rmsh", "content/models/cubelight-1.rmsh: not loaded"},
    {"Electric chair", Registry::Programs, "deferred_geometry_pipes", "program \"deferred_geometry_pipes\""},
    {"Electric chair", Registry::Textures, "korridor_flash.png", "content/textures/korridor_flash.png: not loaded"},
    {"Electric chair", Registry::Meshes, "head-1.rmsh", "content/models/head-1.rmsh: not loaded"},
    {"Cathedral", Registry::Programs, "deferred_geometry_grass", "program \"deferred_geometry_grass\""},
    {"Cathedral", Registry::Textures, "clowns.jpg", "content/textures/clowns.jpg: not loaded"},
    {"Cathedral", Registry::Meshes, "chains-1.rmsh", "content/models/chains-1.rmsh: not loaded"},
    {"Flowers", Registry::Programs, "deferred_meshlight", "program \"deferred_meshlight\""},
    {"Flowers", Registry::Textures, "reptile_dot3.jpg", "content/textures/reptile_dot3.jpg: not loaded"},
    {"Flowers", Registry::Meshes, "flowers-1.rmsh", "content/models/flowers-1.rmsh: not loaded"},
    {"Cube stormer", Registry::Programs, "deferred_geometry_cubemap", "program \"deferred_geometry_cubemap\""},
    {"Cube stormer", Registry::Textures, "mirel_stjerne.png", "content/textures/mirel_stjerne.png: not loaded"},
    {"Cube stormer", Registry::Textures, "reptile_dot3.jpg", "content/textures/reptile_dot3.jpg: not loaded"},
    {"Cube stormer", Registry::Meshes, "outro-1.rmsh", "content/models/outro-1.rmsh: not loaded"},
    {"Maskiner", Registry::Programs, "deferred_geometry_alpha", "program \"deferred_geometry_alpha\""},
    {"Maskiner", Registry::Textures, "hand_texture.png", "content/textures/hand_texture.png: not loaded"},
    {"Maskiner", Registry::Textures, "pointlight.png", "content/textures/pointlight.png: not loaded"},
    {"Maskiner", Registry::Meshes, "maskiner-1.rmsh", "content/models/maskiner-1.rmsh: not loaded"},
    {"Outro", Registry::Programs, "deferred_geometry_triangle_spline", "program \"deferred_geometry_triangle_spline\""},
    {"Outro", Registry::Textures, "NightPath_256_cubemap.dds", "content/textures/NightPath_256_cubemap.dds: not loaded"},
    {"Outro", Registry::Textures, "mud.jpg", "content/textures/mud.jpg: not loaded"},
    {"Outro", Registry::Meshes, "outro-1.rmsh", "content/models/outro-1.rmsh: not loaded"},
};

// One GL context and one set of loaded catalogues serve every test in the suite, because
// SetUpTestSuite and TearDownTestSuite run once around all of them.
class SceneBuildFaultsTest : public ::testing::Test {
protected:
    // Size of the hidden context and of the renderer resources made for it.
    static constexpr int kWidth = 160, kHeight = 90;

    // The context comes first because the renderer resources and catalogues are made in it; if it
    // fails, the loads are skipped and SetUp reports the context's error instead.
    static void SetUpTestSuite()
    {
        gl = new GLTestContext(kWidth, kHeight);
        if (!gl->ok())
            return;
        std::string error;
        // The && stops at the first failure, so error holds the message of the catalogue load that
        // failed; createRendererResources takes no error string, so its failure leaves loadError
        // empty.
        loaded = createRendererResources(kWidth, kHeight) && loadTextureCatalogue(&error) &&
                 loadModelCatalogue(&error);
        if (!loaded)
            loadError = error;
        Perlin::create();
    }

    // The registries are destroyed before the context is deleted.
    static void TearDownTestSuite()
    {
        for (Registry r : {Registry::Textures, Registry::Framebuffers, Registry::Programs, Registry::Meshes})
            ResourceRegistry::destroyInstance(r);
        Perlin::destroy();
        delete gl;
        gl = nullptr;
    }

    // A failed suite setup makes every test fail here with its reason, and the ASSERT keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(gl && gl->ok()) << (gl ? gl->error() : "no context");
        ASSERT_TRUE(loaded) << loadError;
    }

    // The name must be in kScenes.
    static const SceneCase& scene(const char* name)
    {
        return *std::find_if(std::begin(kScenes), std::end(kScenes),
                             [name](const SceneCase& s) { return std::string(s.scene) == name; });
    }

    // Builds the scene and drops it with its part: whether it built, and
    // what it printed.
    static bool build(const SceneCase& scene, std::string& printed)
    {
        // The part is a local, so it and whatever its build made go when build returns, before the
        // caller compares Node::liveCount.
        Ref<DeferredScenePart> part = scene.make();
        // Only what buildScene writes to stderr is captured.
        testing::internal::CaptureStderr();
        const bool built = static_cast<bool>(part->buildScene());
        printed = testing::internal::GetCapturedStderr();
        return built;
    }

    static inline GLTestContext* gl = nullptr;
    static inline bool loaded = false;
    static inline std::string loadError;
};

TEST_F(SceneBuildFaultsTest, AMissingProgramTextureOrMeshStopsTheBuildWithOneLineNamingIt)
{
    for (const Missing& m : kMissing) {
        // The trace names the scene and the missing name, so a failure in this loop shows which
        // case it was.
        SCOPED_TRACE(std::string(m.scene) + " without " + m.name);
        ResourceRegistry& registry = ResourceRegistry::instance(m.registry);
        // take removes the entry, so the scene's lookup fails; the ASSERT stops the loop if the
        // catalogue never had it.
        Ref<Object> taken = registry.take(m.name);
        ASSERT_TRUE(taken) << "the catalogue has it";
        // Counted before the part is made, so the later comparison covers the part's nodes too.
        const int64_t nodes = Node::liveCount();
        std::string printed;
        EXPECT_FALSE(build(scene(m.scene), printed));
        // Put back straight after the build, so the next case and the next test see the full
        // catalogue.
        registry.add(m.name, taken);
        // Exactly one newline: the build stops at the first fault rather than printing one line
        // per failed lookup.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_NE(printed.find(m.said), std::string::npos) << printed;
        EXPECT_EQ(Node::liveCount(), nodes) << "the half-built tree is freed";
    }
}

TEST_F(SceneBuildFaultsTest, ABuiltSceneIsFreedWithItsPart)
{
    // Each scene builds from the full catalogue, prints nothing, and leaves the live node count
    // where it was.
    for (const SceneCase& s : kScenes) {
        SCOPED_TRACE(s.scene);
        const int64_t nodes = Node::liveCount();
        std::string printed;
        EXPECT_TRUE(build(s, printed)) << printed;
        EXPECT_EQ(printed, "");
        EXPECT_EQ(Node::liveCount(), nodes);
    }
}

} // namespace
