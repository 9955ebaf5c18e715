#pragma once

#include "core/Matrix4.h"
#include "core/Ref.h"
#include "gpu/Device.h"
#include "gpu/Mesh.h"
#include "scenes/flowers/Cues.h"

#include <vector>

namespace orvo::flowers {

// The glow of a glowing part whose flash starts at `start`: 1 at the start,
// fading linearly to 0 over kFlashBeats; below 0 (not drawn) outside
// [start, start + kFlashBeats) and for a start below 0, which never fires.
float flashGlow(float start, float beat);

// One flower's placement and the start beats of its glowing parts (bins 2
// to 6 of the flowers mesh, in that order).
struct FlashRecord {
    corvane::Matrix4 placement;
    float start[kFlashParts];
};

// The petals' flashes of the whole garden: the records of kFlashTable,
// in flower order, each with its flower's local matrix.
class FlowerFlashes {
public:
    // Appends flower d's records (none for a flower without any).
    void addFlower(int d, const corvane::Matrix4& placement);

    const std::vector<FlashRecord>& records() const { return records_; }

    // Draws every glowing part that is flashing at `beat`, each record's
    // parts in its flower's frame, with the mesh's buffers bound and a
    // program in use that takes "Params" = (1, glow, 0, 0).
    void draw(corvane::Device& device, const corvane::Matrix4& view, const corvane::Mesh& mesh, float beat) const;

private:
    std::vector<FlashRecord> records_;
};

// The first bin of the glowing parts in the flowers mesh.
constexpr int kFirstGlowBin = 2;

// Draws one bin of the mesh whose buffers are bound, whole.
void drawWholeBin(corvane::Device& device, const corvane::MeshBin& bin);

} // namespace orvo::flowers
