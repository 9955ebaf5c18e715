#pragma once

#include "gpu/Device.h"
#include "gpu/Mesh.h"

#include <cstdint>

namespace orvo::electricchair {

// How many sevenths of the chair's strips are lit at a beat: 1 at the
// first step, one more every 2/3 beat, 7 from the seventh step on; 0
// before the first step.
int32_t revealStep(float beat);

// The part of a strip bin drawn at a reveal step: its last (count / 7) ×
// step indices, whole bins' worth of sevenths (integer division), so the
// strips grow from the end of the bin towards its start.
struct IndexRange {
    uint32_t first = 0;
    uint32_t count = 0;
};
IndexRange revealedRange(const corvane::MeshBin& bin, int32_t step);

// Draws `range` of the bin's indices with the bin's primitive and vertex
// bounds; the mesh's buffers must be bound on the device. Nothing for an
// empty range.
void drawIndexRange(corvane::Device& device, const corvane::MeshBin& bin, const IndexRange& range);

} // namespace orvo::electricchair
