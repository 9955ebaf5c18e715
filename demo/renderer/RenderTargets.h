#pragma once

#include "core/Ref.h"
#include "gpu/BufferObject.h"
#include "gpu/Program.h"

#include <cstdint>

namespace orvo {

// The GPU objects every scene part shares, created once while loading and
// registered by name: the render targets (texture registry), the
// framebuffers built from them (framebuffer registry) and the program
// catalogue (program registry). width × height is the configured size;
// "half" targets are width / 2 × height / 2.

// Nine textures and the shadow pass's depth render buffer. Always true.
bool createRenderTargets(int32_t width, int32_t height);
// "GBuffer", "LBuffer", "SBuffer", "DSBuffer" and "VSMBuffer". False, with a
// line on standard error and nothing of this step registered, when one is
// incomplete.
bool createFramebuffers(int32_t width, int32_t height);
// The 36 programs from "content/shaders/<name>.vs/.fs/.gs", in catalogue
// order; stops with false at the first that does not load, compile or link,
// after one line on standard error naming its file.
bool loadPrograms();

// The plain form of a catalogue program: its sources built with
// REFERENCE_PATH defined, which leaves out the shortcuts the programs take
// for speed. The pipeline draws with these when its reference rendering is
// switched on, so that pictures and timings can be compared within one
// run. Built on first request and registered as "<name>:reference"; none
// when the sources are missing or do not link.
corvane::Ref<corvane::Program> referenceProgram(const char* name);
constexpr const char* kReferenceSuffix = ":reference";
constexpr const char* kReferenceMacro = "REFERENCE_PATH";

// The three steps above in their order; false at the first that fails.
bool createRendererResources(int32_t width, int32_t height);

// The catalogue itself.
constexpr int32_t kVertexFragmentProgramCount = 21;
extern const char* const kVertexFragmentPrograms[kVertexFragmentProgramCount];

struct GeometryProgramSpec {
    const char* name;
    corvane::PrimitiveType input;
    corvane::PrimitiveType output;
    int32_t maxVertices;
};
constexpr int32_t kGeometryProgramCount = 15;
extern const GeometryProgramSpec kGeometryPrograms[kGeometryProgramCount];

// Where the shader sources and their include files live.
constexpr const char* kShaderDirectory = "content/shaders/";

// Sizes of the fixed targets.
constexpr int32_t kShadowMapSize = 2048;
// The deepest mipmap level of "light_accumulation" that is rebuilt every
// frame and sampled: the depth of field reads up to level 4, the bounce
// light of the ambient occlusion level 5.
constexpr int32_t kLightMipmapLevels = 5;

} // namespace orvo
