/*
 * Turns the builder's values into one SubModel, fetching the bin through the content so that a bad
 * index is recorded.
 */
#include "scenes/common/SubModelBuilder.h"

namespace orvo {

using namespace corvane;

Ref<SubModel> SubModelBuilder::build() const
{
    Ref<SubModel> node = makeRef<SubModel>(content_.bin(mesh_, bin_));
    node->setRenderMask(renderMask_);
    node->transform().mode = mode_;
    node->transform().position = position_;
    node->transform().pivot = pivot_;
    // Chunk culling is skipped when the mesh is null.
    if (culled_ && mesh_)
        node->cullByChunks(mesh_, bin_);
    return node;
}

} // namespace orvo
