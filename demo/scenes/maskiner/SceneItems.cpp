/*
 * Reads the scene file's channels into the fields that MaskinerNodes uses: the camera, hammer
 * pitches, piston rests and heights, and the paths of the thick pipes, the text and the thin
 * pipes. Failures are recorded on the content rather than returned per channel, so read reports
 * them all at once through content.ok().
 */
#include "scenes/maskiner/SceneItems.h"

namespace orvo::maskiner {

namespace {

// A path's channels; the pipes need keys to know where their path starts
// and ends.
EnvelopePath path(SceneContent& content, int32_t item, int32_t minKeys)
{
    // The three position channels, each asked for with at least minKeys keys.
    return {content.channel(item, 0, minKeys), content.channel(item, 1, minKeys), content.channel(item, 2, minKeys)};
}

} // namespace

bool SceneItems::read(SceneContent& content)
{
    // The camera takes all six channels of the camera item.
    content.channels6(content.cameraIndex(), camera);
    for (int32_t i = 0; i < kMachines; ++i)
        hammerPitch[i] = content.channel(kFirstHammer + i, 4);
    for (int32_t j = 0; j < kPistons; ++j) {
        const int32_t item = kFirstPiston + j;
        // A piston's rest is its item's three position values at time zero.
        pistonRest[j] = corvane::Vector3(content.valueAtZero(item, 0), content.valueAtZero(item, 1),
                                         content.valueAtZero(item, 2));
        pistonY[j] = content.channel(item, 1);
    }
    for (int32_t k = 0; k < kMachines; ++k)
        thickPipe[k] = path(content, kFirstThickPipe + k, 1);
    // The text's path needs no keys, while each pipe path needs at least one.
    text = path(content, kText, 0);
    for (int32_t k = 0; k < kMachines; ++k)
        thinPipe[k] = path(content, kFirstThinPipe + k, 1);
    // read fails if any channel read above recorded a fault.
    return content.ok();
}

} // namespace orvo::maskiner
