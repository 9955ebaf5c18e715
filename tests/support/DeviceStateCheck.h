#pragma once

#include "gpu/Device.h"

#include <string>
#include <vector>

namespace orvo::test {

// Reads GL's state back (glGetIntegerv, glGetBooleanv, glIsEnabled) and
// compares it with what the device believes: blend, depth-stencil and
// raster state, matrix mode and active unit, the bound framebuffer,
// program, buffers and sampler set, and that no attribute array of the
// current program is enabled without the bound buffer supplying it. Returns one line per disagreement ("GL_BLEND_SRC_ALPHA: GL has
// 0x1, the device 0x0"); empty when they agree. Needs a current context.
std::vector<std::string> deviceDisagreements(const corvane::Device& device);

// The lines above joined for a test message.
std::string describe(const std::vector<std::string>& disagreements);

} // namespace orvo::test
