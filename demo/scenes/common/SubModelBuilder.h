#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "gpu/Mesh.h"
#include "scene/Drawable.h"
#include "scenes/common/SceneContent.h"

#include <cstdint>

namespace orvo {

// Makes the SubModel of one bin of a mesh, the bin looked up through the
// scene's content (a missing one is recorded there and the node draws
// nothing). Unless set otherwise the node is drawn where the mesh puts the
// bin (transform mode 0), in no render mask (so casting no shadow), and
// drawn whole.
//
//     Ref<SubModel> cube = SubModelBuilder(content, mesh, kCubeBin)
//                              .renderMask(1).mode(TransformMode::Translate | TransformMode::Rotate).build();
class SubModelBuilder {
public:
    SubModelBuilder(SceneContent& content, const corvane::Ref<corvane::Mesh>& mesh, int32_t bin)
        : content_(content), mesh_(mesh), bin_(bin)
    {
    }

    // The render passes that draw it (1: the shadow casters).
    SubModelBuilder& renderMask(int32_t mask)
    {
        renderMask_ = mask;
        return *this;
    }
    // TransformMode bits.
    SubModelBuilder& mode(int32_t bits)
    {
        mode_ = bits;
        return *this;
    }
    SubModelBuilder& position(const corvane::Vector3& where)
    {
        position_ = where;
        return *this;
    }
    // Also sets the Pivot bit of the mode.
    SubModelBuilder& pivot(const corvane::Vector3& point)
    {
        pivot_ = point;
        mode_ |= corvane::TransformMode::Pivot;
        return *this;
    }
    // Draws only the runs of the bin in view (for bins the program leaves
    // in place; see SubModel::cullByChunks).
    SubModelBuilder& culledByChunks()
    {
        culled_ = true;
        return *this;
    }

    corvane::Ref<corvane::SubModel> build() const;

private:
    SceneContent& content_;
    corvane::Ref<corvane::Mesh> mesh_;
    int32_t bin_;
    int32_t renderMask_ = 0;
    int32_t mode_ = 0;
    corvane::Vector3 position_{0.0f, 0.0f, 0.0f};
    corvane::Vector3 pivot_{0.0f, 0.0f, 0.0f};
    bool culled_ = false;
};

} // namespace orvo
