/*
 * Builds a modal GTK dialog whose controls feed a SetupDialogModel. Every signal handler gets one
 * DialogState holding the model and widgets and forwards the control's new value to the model; the
 * fullscreen handler also reads the always-on-top state back. The settings change only through the
 * model's applyTo() after Run. listDisplayModes() queries the primary display's modes through
 * SDL's video subsystem and closes it again.
 */
#include "dialog/SetupDialog.h"

#include "app/VideoInit.h"

#include <SDL.h>
#include <gtk/gtk.h>

namespace orvo {

namespace {

// Lives on runSetupDialog's stack, and its address goes to every handler and to the idle callback.
// That stays valid because gtk_dialog_run blocks and pending events are drained before the
// function returns.
struct DialogState {
    SetupDialogModel* model;
    SetupDialogWidgets widgets;
    std::function<void(const SetupDialogWidgets&)> onShown;
};

// Fullscreen can change the model's always-on-top value and whether it is enabled. Setting the
// checkbox emits "toggled", which writes the same value back through onAlwaysOnTopToggled; the
// comparison skips that when nothing differs.
void syncAlwaysOnTop(DialogState* state)
{
    GtkToggleButton* top = GTK_TOGGLE_BUTTON(state->widgets.alwaysOnTop);
    if (gtk_toggle_button_get_active(top) != state->model->alwaysOnTop())
        gtk_toggle_button_set_active(top, state->model->alwaysOnTop());
    gtk_widget_set_sensitive(state->widgets.alwaysOnTop, state->model->alwaysOnTopEnabled());
}

void onFullscreenToggled(GtkToggleButton* button, gpointer data)
{
    auto* state = static_cast<DialogState*>(data);
    state->model->setFullscreen(gtk_toggle_button_get_active(button));
    syncAlwaysOnTop(state);
}

void onAlwaysOnTopToggled(GtkToggleButton* button, gpointer data)
{
    static_cast<DialogState*>(data)->model->setAlwaysOnTop(gtk_toggle_button_get_active(button));
}

void onVerticalSyncToggled(GtkToggleButton* button, gpointer data)
{
    static_cast<DialogState*>(data)->model->setVerticalSync(gtk_toggle_button_get_active(button));
}

void onResolutionChanged(GtkComboBox* combo, gpointer data)
{
    // Passes the active row as it is, which is -1 when no row is selected.
    static_cast<DialogState*>(data)->model->selectMode(gtk_combo_box_get_active(combo));
}

void onSamplesChanged(GtkComboBox* combo, gpointer data)
{
    auto* state = static_cast<DialogState*>(data);
    int active = gtk_combo_box_get_active(combo);
    // An index of -1 means the user typed into the entry, so the typed text goes to the model
    // instead. GTK returns a newly allocated string that is freed here; null becomes an empty
    // string.
    if (active >= 0) {
        state->model->selectSamples(active);
    } else {
        gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
        state->model->typeSamples(text ? text : "");
        g_free(text);
    }
}

gboolean callOnShown(gpointer data)
{
    auto* state = static_cast<DialogState*>(data);
    if (state->onShown)
        state->onShown(state->widgets);
    // Removing the source makes the callback run only once.
    return G_SOURCE_REMOVE;
}

GtkWidget* rightLabel(const char* text)
{
    GtkWidget* label = gtk_label_new(text);
    // An xalign of 1 puts each label's text against the control column.
    gtk_label_set_xalign(GTK_LABEL(label), 1.0f);
    return label;
}

} // namespace

SetupResult runSetupDialog(corvane::ApplicationSettings& settings, const std::vector<DisplayMode>& modes,
                           const std::string& picturePath,
                           const std::function<void(const SetupDialogWidgets&)>& onShown)
{
    // Fails when no display can be opened; the settings are then left untouched.
    if (!gtk_init_check(nullptr, nullptr))
        return SetupResult::Unavailable;

    SetupDialogModel model(settings);
    model.setDisplayModes(modes);
    DialogState state{&model, {}, onShown};
    SetupDialogWidgets& w = state.widgets;

    w.dialog = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(w.dialog);
    gtk_window_set_title(window, "Brisklab");
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);

    GtkWidget* body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(body), 8);
    // A picture that fails to load leaves an empty image, and the size request keeps the layout
    // the same either way. The image holds its own reference, so the local one is released.
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(picturePath.c_str(), nullptr);
    GtkWidget* image = picture ? gtk_image_new_from_pixbuf(picture) : gtk_image_new();
    if (picture)
        g_object_unref(picture);
    gtk_widget_set_size_request(image, 256, 142);
    gtk_box_pack_start(GTK_BOX(body), image, FALSE, FALSE, 0);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);

    w.resolution = gtk_combo_box_text_new();
    for (const std::string& text : model.modeTexts())
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.resolution), text.c_str());
    // Initial values are set before any handler is connected, so they do not feed back into the
    // model.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w.resolution), model.selectedMode());

    w.fullscreen = gtk_check_button_new();
    w.alwaysOnTop = gtk_check_button_new();
    w.verticalSync = gtk_check_button_new();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.fullscreen), model.fullscreen());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.alwaysOnTop), model.alwaysOnTop());
    gtk_widget_set_sensitive(w.alwaysOnTop, model.alwaysOnTopEnabled());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.verticalSync), model.verticalSync());

    w.multisampling = gtk_combo_box_text_new_with_entry();
    for (const std::string& text : SetupDialogModel::sampleTexts())
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.multisampling), text.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(w.multisampling), model.selectedSamples());
    // Keeps the multisampling entry narrow, four characters wide.
    gtk_entry_set_width_chars(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(w.multisampling))), 4);

    const char* labels[] = {"Resolution:", "Fullscreen:", "Always on top:", "Vertical sync:", "Multisampling:"};
    GtkWidget* controls[] = {w.resolution, w.fullscreen, w.alwaysOnTop, w.verticalSync, w.multisampling};
    // Five rows, with the labels in column 0 and the controls in column 1.
    for (int row = 0; row < 5; ++row) {
        gtk_grid_attach(GTK_GRID(grid), rightLabel(labels[row]), 0, row, 1, 1);
        gtk_widget_set_halign(controls[row], GTK_ALIGN_START);
        gtk_grid_attach(GTK_GRID(grid), controls[row], 1, row, 1, 1);
    }
    gtk_box_pack_start(GTK_BOX(body), grid, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(w.dialog))), body, TRUE, TRUE, 0);

    w.run = gtk_dialog_add_button(GTK_DIALOG(w.dialog), "Run", GTK_RESPONSE_OK);
    w.cancel = gtk_dialog_add_button(GTK_DIALOG(w.dialog), "Cancel", GTK_RESPONSE_CANCEL);
    // Makes Enter activate Run.
    gtk_dialog_set_default_response(GTK_DIALOG(w.dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_default(w.run);

    g_signal_connect(w.fullscreen, "toggled", G_CALLBACK(onFullscreenToggled), &state);
    g_signal_connect(w.alwaysOnTop, "toggled", G_CALLBACK(onAlwaysOnTopToggled), &state);
    g_signal_connect(w.verticalSync, "toggled", G_CALLBACK(onVerticalSyncToggled), &state);
    g_signal_connect(w.resolution, "changed", G_CALLBACK(onResolutionChanged), &state);
    g_signal_connect(w.multisampling, "changed", G_CALLBACK(onSamplesChanged), &state);

    gtk_widget_show_all(w.dialog);
    // The idle callback runs inside gtk_dialog_run's loop once the shown dialog has nothing else
    // to do.
    if (onShown)
        g_idle_add(callOnShown, &state);
    // Blocks in a nested main loop until a response arrives. Escape and the close box give
    // responses other than OK, which count as Cancel.
    gint response = gtk_dialog_run(GTK_DIALOG(w.dialog));
    if (response == GTK_RESPONSE_OK)
        model.applyTo(settings);
    gtk_widget_destroy(w.dialog);
    // Processes the events left after destroying the dialog, so its window is gone before the
    // caller continues.
    while (gtk_events_pending())
        gtk_main_iteration();
    return response == GTK_RESPONSE_OK ? SetupResult::Run : SetupResult::Cancel;
}

std::vector<DisplayMode> listDisplayModes()
{
    std::vector<DisplayMode> modes;
    // Returns an empty list when video cannot be initialised.
    if (!corvane::initVideoSubsystem())
        return modes;
    // Display 0 only. A negative count on error skips the loop, and a failure part way through
    // keeps the modes listed so far.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            break;
        modes.push_back(DisplayMode{m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate});
    }
    // Shuts the video subsystem down again after listing.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
}

} // namespace orvo
