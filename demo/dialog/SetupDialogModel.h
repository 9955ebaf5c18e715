#pragma once

#include "app/ApplicationSettings.h"

#include <string>
#include <utility>
#include <vector>

namespace orvo {

// A display mode as the display lists it.
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
};

// The rules of the setup dialog, apart from any toolkit: which modes are
// offered, what is preselected, how Fullscreen governs Always on top, and
// what Run stores.
class SetupDialogModel {
public:
    static constexpr int kMaxModes = 4096;
    static constexpr int kSampleChoices[6] = {1, 2, 4, 8, 16, 32};

    explicit SetupDialogModel(const corvane::ApplicationSettings& settings);

    // Keeps modes of at least 640 × 400 with the settings' colour depth (24
    // and 32 bits count as the same depth), collapsing neighbours of the
    // same size, at most kMaxModes; then preselects the settings' size.
    void setDisplayModes(const std::vector<DisplayMode>& enumerated);

    const std::vector<std::pair<int, int>>& modes() const { return modes_; }
    std::vector<std::string> modeTexts() const;    // "1024 * 768"
    static std::vector<std::string> sampleTexts(); // "1x" … "32x"

    int selectedMode() const { return selectedMode_; } // -1: none
    void selectMode(int index);
    int selectedSamples() const { return selectedSamples_; } // index into kSampleChoices, -1: none
    void selectSamples(int index);
    // Text typed into the multisampling box: selects the matching choice,
    // or nothing.
    void typeSamples(const std::string& text);

    bool fullscreen() const { return fullscreen_; }
    bool alwaysOnTop() const { return alwaysOnTop_; }
    bool alwaysOnTopEnabled() const { return alwaysOnTopEnabled_; }
    bool verticalSync() const { return verticalSync_; }

    // Checking Fullscreen unchecks and disables Always on top; unchecking it
    // enables Always on top again, leaving it unchecked.
    void setFullscreen(bool checked);
    void setAlwaysOnTop(bool checked);
    void setVerticalSync(bool checked) { verticalSync_ = checked; }

    // Run: the selection goes into the settings. With no mode selected the
    // size stays; with no sample choice selected the count stays.
    void applyTo(corvane::ApplicationSettings& settings) const;

private:
    int colorBits_;
    int width_, height_;
    std::vector<std::pair<int, int>> modes_;
    int selectedMode_ = -1;
    int selectedSamples_ = -1;
    bool fullscreen_ = false;
    bool alwaysOnTop_ = false;
    bool alwaysOnTopEnabled_ = true;
    bool verticalSync_ = false;
};

} // namespace orvo
