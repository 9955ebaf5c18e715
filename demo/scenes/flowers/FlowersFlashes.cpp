/*
 * Holds each flower's flash records and draws the parts flashing at a beat. addFlower copies a
 * flower's kFlashTable rows together with its local matrix. draw expects the mesh's buffers bound
 * and a program in use. It computes each part's glow, sets the model-view once per record that has
 * a lit part, and draws that part's bin whole.
 */
#include "scenes/flowers/FlowersFlashes.h"

#include "renderer/Uniforms.h"

#include <GL/glew.h>

#include <cstdint>

namespace orvo::flowers {

using namespace corvane;

float flashGlow(float start, float beat)
{
    // A start of 393.5 gives glow 1 at 393.5, 0.5 at 394, and -1 from 394.5 on; a start of -1
    // never fires.
    if (start < 0.0f || beat < start || beat >= start + kFlashBeats)
        return -1.0f;
    return 1.0f - (beat - start) / kFlashBeats;
}

void FlowerFlashes::addFlower(int d, const Matrix4& placement)
{
    // A flower can match several rows; flower 0 gets two records, both sharing one placement.
    for (const FlashStarts& row : kFlashTable) {
        if (row.flower != d)
            continue;
        FlashRecord record;
        record.placement = placement;
        for (int k = 0; k < kFlashParts; ++k)
            record.start[k] = row.start[k];
        records_.push_back(record);
    }
}

void FlowerFlashes::draw(Device& device, const Matrix4& view, const Mesh& mesh, float beat) const
{
    const Program* program = device.program().get();
    for (const FlashRecord& record : records_) {
        bool placed = false;
        for (int k = 0; k < kFlashParts; ++k) {
            const float glow = flashGlow(record.start[k], beat);
            if (glow < 0.0f)
                continue;
            // The matrix is set only for records with at least one lit part, and only once per
            // record.
            if (!placed) {
                device.setModelViewMatrix(view * record.placement);
                placed = true;
            }
            setUniform4f(program, "Params", 1.0f, glow, 0.0f, 0.0f);
            drawWholeBin(device, mesh.bin(kFirstGlowBin + k));
        }
    }
}

void drawWholeBin(Device& device, const MeshBin& bin)
{
    // Nothing is drawn without a bound index buffer or for an empty bin.
    if (!device.indexBuffer() || bin.count == 0)
        return;
    const uintptr_t offset = static_cast<uintptr_t>(bin.first) * static_cast<uintptr_t>(device.indexSize());
    glDrawRangeElements(toGL(static_cast<PrimitiveType>(bin.primitive)), bin.minVertex, bin.maxVertex,
                        static_cast<GLsizei>(bin.count), device.indexType(), reinterpret_cast<const void*>(offset));
}

} // namespace orvo::flowers
