#pragma once

#include "core/Ref.h"
#include "gpu/Texture.h"

#include <functional>
#include <string>

namespace orvo {

// The still picture shown while the demo loads, drawn over the whole
// viewport, and its fade to black at the end of loading.
class LoadingScreen {
public:
    // Loads the picture; false (with a line on standard error from the
    // loader) when it cannot be read: loading then goes on without it.
    bool load(const std::string& path);

    // Draws the picture once with the current vertex colour, no clear.
    void draw();
    // 100 frames from opaque to transparent over black, each presented and
    // followed by a 10 ms pause; leaves blending off with the blend function
    // one, one.
    void fadeOut(const std::function<void()>& present);

    void release() { picture_.reset(); }
    bool loaded() const { return static_cast<bool>(picture_); }

private:
    void drawQuad();

    corvane::Ref<corvane::Texture> picture_;
};

} // namespace orvo
