#pragma once

#include "app/ApplicationSettings.h"
#include "dialog/SetupDialogModel.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace orvo {

enum class SetupResult {
    Run,        // the user pressed Run: the settings hold the choice
    Cancel,     // Cancel, Escape or the close box
    Unavailable // no display for the dialog: the settings keep the defaults
};

// The dialog's controls, for tests that press them.
struct SetupDialogWidgets {
    GtkWidget* dialog = nullptr;
    GtkWidget* resolution = nullptr;
    GtkWidget* fullscreen = nullptr;
    GtkWidget* alwaysOnTop = nullptr;
    GtkWidget* verticalSync = nullptr;
    GtkWidget* multisampling = nullptr;
    GtkWidget* run = nullptr;
    GtkWidget* cancel = nullptr;
};

// Shows the modal setup dialog ("Brisklab") with the picture on the left,
// resolution, fullscreen, always on top, vertical sync and multisampling.
// On Run the choice goes into settings. onShown, when given, is called once
// the dialog is on screen (tests press its buttons from there).
SetupResult runSetupDialog(corvane::ApplicationSettings& settings, const std::vector<DisplayMode>& modes,
                           const std::string& picturePath,
                           const std::function<void(const SetupDialogWidgets&)>& onShown = {});

// The display modes of the primary display, as SDL lists them.
std::vector<DisplayMode> listDisplayModes();

} // namespace orvo
