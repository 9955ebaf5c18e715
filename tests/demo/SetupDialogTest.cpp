/*
 * Tests the setup dialog in two layers. The first is SetupDialogModel on its own: it is fed
 * display mode lists and settings, then read back through its mode texts, selection, toggles and
 * applyTo. The second is the GTK dialog run by runSetupDialog, whose callback receives the widgets
 * while the dialog is up and presses them as a user would. In the model tests, setDisplayModes
 * comes before any selection or applyTo, because the offered sizes and the selected index come
 * from that list together with the settings given to the constructor. The GTK tests need a display
 * and fail outright when runSetupDialog reports none.
 */
#include "dialog/SetupDialog.h"
#include "dialog/SetupDialogModel.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

using namespace orvo;
using corvane::ApplicationSettings;

namespace {

// A display that lists each size at two refresh rates and in two depths,
// plus sizes too small to offer.
std::vector<DisplayMode> typicalDisplay()
{
    // Only 1920 × 1080 and a late 1024 × 768 entry come in 16 bits, so a 16-bit run offers just
    // those two sizes; 639 × 480, 720 × 399 and 320 × 200 fall below a 640 × 400 floor, which 640
    // × 400 itself passes.
    return {
        {1920, 1080, 24, 60}, {1920, 1080, 24, 50}, {1920, 1080, 16, 60},
        {1280, 1024, 32, 75}, {1280, 1024, 32, 60},
        {1024, 768, 24, 60},  {1024, 768, 24, 70},
        {800, 600, 24, 60},   {640, 480, 24, 60},
        {640, 400, 24, 70},   {639, 480, 24, 60}, {720, 399, 24, 60}, {320, 200, 24, 70},
        {1024, 768, 16, 60},
    };
}

// With default settings, adjacent entries of one size at different refresh rates collapse into one
// text, and the order is that of first appearance in the list.
TEST(SetupDialogModel, OffersEachSizeOnceInTheSettingsDepth)
{
    SetupDialogModel model{ApplicationSettings()};
    model.setDisplayModes(typicalDisplay());
    EXPECT_EQ(model.modeTexts(), (std::vector<std::string>{"1920 * 1080", "1280 * 1024", "1024 * 768", "800 * 600",
                                                           "640 * 480", "640 * 400"}));
    EXPECT_EQ(model.selectedMode(), 2); // the default 1024 × 768
    EXPECT_EQ(model.selectedSamples(), 0);
    // sampleTexts is static, so it needs no model: six powers of two, where index 0 is "1x".
    EXPECT_EQ(SetupDialogModel::sampleTexts(), (std::vector<std::string>{"1x", "2x", "4x", "8x", "16x", "32x"}));

    ApplicationSettings sixteen;
    sixteen.colorBits = 16;
    SetupDialogModel shallow(sixteen);
    shallow.setDisplayModes(typicalDisplay());
    // Only the two sizes that have a 16-bit entry remain, because the depth filter follows the
    // colorBits given to the constructor.
    EXPECT_EQ(shallow.modeTexts(), (std::vector<std::string>{"1920 * 1080", "1024 * 768"}));
}

// A size listed again after a different one stays as its own entry, and the default size selects
// its last occurrence.
TEST(SetupDialogModel, ASizeListedTwiceApartSelectsTheLastAndTheTableIsBounded)
{
    SetupDialogModel model{ApplicationSettings()};
    // With 1024 × 768, 800 × 600, 1024 × 768, nothing collapses, so there are three modes, and the
    // second 1024 × 768 at index 2 is selected.
    model.setDisplayModes({{1024, 768, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 75}});
    EXPECT_EQ(model.modes().size(), 3u);
    EXPECT_EQ(model.selectedMode(), 2);

    std::vector<DisplayMode> many;
    // Five thousand distinct widths, none collapsing, overrun the fixed table.
    for (int i = 0; i < 5000; ++i)
        many.push_back({640 + i, 480, 32, 60});
    model.setDisplayModes(many);
    EXPECT_EQ(model.modes().size(), static_cast<size_t>(SetupDialogModel::kMaxModes));

    // An empty list leaves nothing to select, which reads as -1.
    model.setDisplayModes({});
    EXPECT_EQ(model.selectedMode(), -1);
}

// Turning fullscreen on clears always-on-top and disables it, and setAlwaysOnTop is ignored while
// it is disabled.
TEST(SetupDialogModel, FullscreenGovernsAlwaysOnTop)
{
    SetupDialogModel model{ApplicationSettings()};
    model.setAlwaysOnTop(true);
    EXPECT_TRUE(model.alwaysOnTop());
    model.setFullscreen(true);
    EXPECT_FALSE(model.alwaysOnTop());
    EXPECT_FALSE(model.alwaysOnTopEnabled());
    model.setAlwaysOnTop(true); // disabled: no effect
    EXPECT_FALSE(model.alwaysOnTop());
    model.setFullscreen(false);
    EXPECT_TRUE(model.alwaysOnTopEnabled());
    // Turning fullscreen off restores the enabled state but not the earlier check.
    EXPECT_FALSE(model.alwaysOnTop()); // enabled again, not checked again

    ApplicationSettings full;
    full.fullscreen = true;
    full.alwaysOnTop = true;
    // Fullscreen wins when both flags come in the settings at construction.
    SetupDialogModel atStart(full);
    EXPECT_TRUE(atStart.fullscreen());
    EXPECT_FALSE(atStart.alwaysOnTopEnabled());
}

// applyTo writes only what the model holds a valid choice for.
TEST(SetupDialogModel, RunStoresTheSelectionAndKeepsWhatIsNotSelected)
{
    SetupDialogModel model{ApplicationSettings()};
    model.setDisplayModes(typicalDisplay());
    model.selectMode(0);
    model.setFullscreen(true);
    model.setVerticalSync(true);
    // Sample index 3 in the 1x..32x list is 8x, so s.samples becomes 8.
    model.selectSamples(3);
    ApplicationSettings s;
    model.applyTo(s);
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.verticalSync);
    EXPECT_EQ(s.samples, 8);

    // Nothing selected and a typed count that is not offered: both stay.
    ApplicationSettings odd;
    odd.width = 1000;
    odd.height = 700;
    odd.samples = 4;
    // 1000 × 700 is not among the offered sizes, so no mode is selected and applyTo leaves width
    // and height alone.
    SetupDialogModel none(odd);
    none.setDisplayModes(typicalDisplay());
    EXPECT_EQ(none.selectedMode(), -1);
    // A typed text that is not in the sample list changes nothing, while "16x" is in the list and
    // is stored as 16.
    none.typeSamples("3x");
    none.applyTo(odd);
    EXPECT_EQ(odd.width, 1000);
    EXPECT_EQ(odd.height, 700);
    EXPECT_EQ(odd.samples, 4);
    none.typeSamples("16x");
    none.applyTo(odd);
    EXPECT_EQ(odd.samples, 16);
}

// The real dialog under Xvfb, pressed through GTK.
TEST(SetupDialog, RunThroughGtkStoresTheChoice)
{
    // The callback runs while the dialog is shown; it sets widgets through GTK so that the
    // dialog's signal handlers update the model as they would on user input.
    ApplicationSettings settings;
    bool shown = false;
    SetupResult result = runSetupDialog(settings, typicalDisplay(), "content/dialog.png",
                                        [&](const SetupDialogWidgets& w) {
                                            shown = true;
                                            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w.dialog)), "Brisklab");
                                            // Index 2 is 1024 × 768, the same default the model
                                            // picks.
                                            EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(w.resolution)), 2);
                                            gtk_combo_box_set_active(GTK_COMBO_BOX(w.resolution), 1);
                                            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.alwaysOnTop), TRUE);
                                            // Always-on-top is checked first, so turning on
                                            // fullscreen must both uncheck it and make it
                                            // insensitive.
                                            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.fullscreen), TRUE);
                                            EXPECT_FALSE(gtk_widget_get_sensitive(w.alwaysOnTop));
                                            EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.alwaysOnTop)));
                                            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.verticalSync), TRUE);
                                            // Resolution index 1 is 1280 × 1024 and multisampling
                                            // index 2 is 4x, which become the stored 1280 × 1024
                                            // and 4 samples.
                                            gtk_combo_box_set_active(GTK_COMBO_BOX(w.multisampling), 2);
                                            gtk_button_clicked(GTK_BUTTON(w.run));
                                        });
    // Unavailable means GTK found no display; the remaining checks would be meaningless then.
    if (result == SetupResult::Unavailable)
        GTEST_FAIL() << "no display for GTK";
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, SetupResult::Run);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 1024);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.alwaysOnTop);
    EXPECT_TRUE(settings.verticalSync);
    EXPECT_EQ(settings.samples, 4);
}

TEST(SetupDialog, CancelAndEscapeLeaveTheDefaults)
{
    // Pass 0 presses Cancel and pass 1 emits "close"; both must report Cancel.
    for (int how = 0; how < 2; ++how) {
        ApplicationSettings settings;
        SetupResult result = runSetupDialog(settings, typicalDisplay(), "content/dialog.png",
                                            [&](const SetupDialogWidgets& w) {
                                                // A different resolution is chosen first, so that
                                                // the check for untouched settings shows the choice
                                                // was discarded.
                                                gtk_combo_box_set_active(GTK_COMBO_BOX(w.resolution), 0);
                                                if (how == 0)
                                                    gtk_button_clicked(GTK_BUTTON(w.cancel));
                                                else // what the Escape key does in a dialog
                                                    g_signal_emit_by_name(w.dialog, "close");
                                            });
        EXPECT_EQ(result, SetupResult::Cancel) << how;
        // Fresh ApplicationSettings default to 1024 × 768, and a cancelled dialog must not
        // overwrite them.
        EXPECT_EQ(settings.width, 1024);
        EXPECT_EQ(settings.height, 768);
    }
}

} // namespace
