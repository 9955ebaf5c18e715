#pragma once

#include "core/Ref.h"
#include "gpu/Device.h"
#include "viewer/HudFont.h"
#include "viewer/SceneIndex.h"

#include <chrono>
#include <string>

namespace orvo {

// The heads-up display for people who study the demo: the beat, the name
// of the scene playing and the frame rate, on a dark panel in the top-left
// corner, drawn over the finished frame. Loaded once (it bakes its font);
// draw() allocates nothing.
class Hud {
public:
    // Bakes the font at a size that suits a picture of that height; false
    // with the reason in *error.
    bool load(int width, int height, std::string* error);
    void release();

    // Counts a frame towards the frame rate and draws the panel over the
    // back buffer (width × height) through the device.
    void draw(corvane::Device& device, int width, int height, float beat, const SceneIndex& scenes, bool paused);

    // The panel's text, "beat 123.45  CubeWorld  59.8 fps" ("-- fps" while
    // the rate is not known).
    static void format(char* out, size_t size, float beat, const char* scene, double fps, bool paused);

    double framesPerSecond() const { return fps_; }

private:
    void countFrame();

    HudFont font_;
    corvane::Ref<corvane::SamplerSet> noSamplers_; // unbinds what the scenes left on their units
    std::chrono::steady_clock::time_point windowStart_{};
    std::chrono::steady_clock::time_point lastFrame_{};
    int framesInWindow_ = 0;
    double fps_ = 0.0; // 0: not known yet
    bool measured_ = false;
};

} // namespace orvo
