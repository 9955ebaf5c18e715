/*
 * Holds the setup dialog's choices apart from any toolkit. The constructor copies the settings and
 * finds the stored sample count among the choices. setDisplayModes then filters the display's list
 * and preselects the stored size. The select, type and set calls change the selection, and applyTo
 * writes it back into the settings. alwaysOnTopEnabled_ is shared state: setFullscreen changes it,
 * and setAlwaysOnTop ignores input while it is false.
 */
#include "dialog/SetupDialogModel.h"

#include <cstdio>

namespace orvo {

namespace {

// 24 and 32 bits map to 32 so they compare equal; any other depth compares only with itself.
int depthClass(int bits) { return bits == 24 ? 32 : bits; }

} // namespace

SetupDialogModel::SetupDialogModel(const corvane::ApplicationSettings& settings)
    : colorBits_(settings.colorBits), width_(settings.width), height_(settings.height),
      verticalSync_(settings.verticalSync)
{
    // Fullscreen at the start disables Always on top but leaves its check.
    alwaysOnTop_ = settings.alwaysOnTop;
    fullscreen_ = settings.fullscreen;
    alwaysOnTopEnabled_ = !settings.fullscreen;
    // A sample count that is none of the choices leaves selectedSamples_ at -1, so applyTo keeps
    // the stored count.
    for (int i = 0; i < 6; ++i)
        if (kSampleChoices[i] == settings.samples)
            selectedSamples_ = i;
}

void SetupDialogModel::setDisplayModes(const std::vector<DisplayMode>& enumerated)
{
    modes_.clear();
    selectedMode_ = -1;
    for (const DisplayMode& m : enumerated) {
        // The cap counts kept modes, not enumerated ones.
        if (static_cast<int>(modes_.size()) >= kMaxModes)
            break;
        if (m.width < 640 || m.height < 400 || depthClass(m.bitsPerPixel) != depthClass(colorBits_))
            continue;
        // Only a repeat of the previous kept size is dropped: 800×600, 800×600, 1024×768 keeps two
        // entries, but 800×600, 1024×768, 800×600 keeps three.
        if (!modes_.empty() && modes_.back().first == m.width && modes_.back().second == m.height)
            continue;
        modes_.emplace_back(m.width, m.height);
    }
    // If the stored size appears more than once, the last match is selected; if it is absent, the
    // selection stays -1.
    for (size_t i = 0; i < modes_.size(); ++i)
        if (modes_[i].first == width_ && modes_[i].second == height_)
            selectedMode_ = static_cast<int>(i);
}

std::vector<std::string> SetupDialogModel::modeTexts() const
{
    std::vector<std::string> texts;
    char text[64];
    for (const auto& m : modes_) {
        std::snprintf(text, sizeof text, "%d * %d", m.first, m.second);
        texts.emplace_back(text);
    }
    return texts;
}

std::vector<std::string> SetupDialogModel::sampleTexts()
{
    std::vector<std::string> texts;
    char text[16];
    for (int s : kSampleChoices) {
        std::snprintf(text, sizeof text, "%dx", s);
        texts.emplace_back(text);
    }
    return texts;
}

void SetupDialogModel::selectMode(int index)
{
    // An out-of-range index clears the selection rather than clamping it.
    selectedMode_ = index >= 0 && index < static_cast<int>(modes_.size()) ? index : -1;
}

void SetupDialogModel::selectSamples(int index) { selectedSamples_ = index >= 0 && index < 6 ? index : -1; }

void SetupDialogModel::typeSamples(const std::string& text)
{
    selectedSamples_ = -1;
    std::vector<std::string> texts = sampleTexts();
    // Both "4x" and "4" select index 2; any other text leaves -1.
    for (int i = 0; i < 6; ++i)
        if (text == texts[i] || text == std::to_string(kSampleChoices[i]))
            selectedSamples_ = i;
}

void SetupDialogModel::setFullscreen(bool checked)
{
    fullscreen_ = checked;
    if (checked) {
        alwaysOnTop_ = false;
        alwaysOnTopEnabled_ = false;
    } else {
        alwaysOnTopEnabled_ = true;
    }
}

void SetupDialogModel::setAlwaysOnTop(bool checked)
{
    // While Fullscreen is checked the click is ignored, so alwaysOnTop_ stays false.
    if (alwaysOnTopEnabled_)
        alwaysOnTop_ = checked;
}

void SetupDialogModel::applyTo(corvane::ApplicationSettings& settings) const
{
    // With no mode selected, width and height keep their stored values.
    if (selectedMode_ >= 0) {
        settings.width = modes_[static_cast<size_t>(selectedMode_)].first;
        settings.height = modes_[static_cast<size_t>(selectedMode_)].second;
    }
    settings.fullscreen = fullscreen_;
    settings.alwaysOnTop = alwaysOnTop_;
    settings.verticalSync = verticalSync_;
    if (selectedSamples_ >= 0)
        settings.samples = kSampleChoices[selectedSamples_];
}

} // namespace orvo
