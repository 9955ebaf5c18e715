#pragma once

#include "core/Ref.h"
#include "gpu/Mesh.h"
#include "gpu/Program.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Light.h"
#include "scene/State.h"
#include "scenes/common/SceneContent.h"

#include <string>

namespace orvo::cubeworld {

// Makes the Cube world's nodes from the items of "cubes.lws" and the bins of
// "metal_cube-1.rmsh", one call per node, each with its mode, render mask
// and controller. Whatever the content lacks is recorded in the
// SceneContent (its first fault is what buildScene reports); the calls
// still return nodes so that the scene can be read through to the end.
class CubeWorldNodes {
public:
    CubeWorldNodes(SceneContent& content, const corvane::Ref<corvane::Mesh>& mesh);

    // The camera over channels 0-5 of the last item.
    corvane::Ref<corvane::Camera> camera();
    // A program of the catalogue; recorded when it is missing.
    corvane::Ref<corvane::Program> program(const std::string& name);
    // A sampler set for `program`: two samplers, each given the texture
    // (or render target) registered under that name.
    corvane::Ref<corvane::SamplerSet> samplers(const corvane::Ref<corvane::Program>& program,
                                               const char* sampler1, const std::string& texture1,
                                               const char* sampler2, const std::string& texture2);
    // A sampler set node for `program` with "diffuse" and "specular".
    corvane::Ref<corvane::SamplerSetNode> materials(const corvane::Ref<corvane::Program>& program,
                                                    const std::string& diffuse, const std::string& specular);

    // Items 0-25: bin 0, turned about the item's pivot when it has one.
    corvane::Ref<corvane::SubModel> cube(int item);
    // Items 26-75: bin 2, moved and scaled.
    corvane::Ref<corvane::SubModel> plate(int item);
    // Items 76-90: bin 3, moved and scaled while the crosses are shown.
    corvane::Ref<corvane::SubModel> cross(int item);
    // The flower from items 91-98 (stem), 99-106 (petals) and 109-114
    // (parts on petals 1-6): the stem segments form a chain, each the
    // first child of the one before; petal j hangs below segment j and
    // part j below petal j. Returns segment 0.
    corvane::Ref<corvane::SubModel> flower();
    // A bin drawn where the mesh puts it (ground, mountains); no shadow.
    corvane::Ref<corvane::SubModel> still(int bin);

    static constexpr int kFirstCube = 0, kCubeCount = 26, kUnlitCube = 25;
    static constexpr int kFirstPlate = 26, kPlateCount = 50;
    static constexpr int kFirstCross = 76, kCrossCount = 15;
    static constexpr int kFirstStem = 91, kFirstPetal = 99, kFlowerSegments = 8;
    static constexpr int kFirstFlowerPart = 109, kFlowerPartCount = 6;
    static constexpr int kMinItems = 116;

    // Bins of "metal_cube-1.rmsh".
    enum Bin { kCube = 0, kGround = 1, kPlate = 2, kCross = 3, kStem = 5, kPetal = 6, kMountains = 7,
               kFirstPartBin = 8, kBinCount = 14 };

private:
    corvane::Ref<corvane::SubModel> subModel(int bin, int renderMask, int mode);
    // Gives the node a controller of that type over six channels of the
    // item, in the given order.
    template <class ControllerType>
    void control(corvane::Node& node, int item, const int (&which)[6]);
    corvane::Vector3 positionAtZero(int item);

    SceneContent& content_;
    corvane::Ref<corvane::Mesh> mesh_;
};

} // namespace orvo::cubeworld
