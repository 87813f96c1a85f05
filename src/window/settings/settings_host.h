#pragma once

// What the settings area needs of the rest of the window: the appearance the prompt
// previews and puts back, the colour picker's colours, the prompt itself (built by the
// window, so that tests can watch what a run asks of it) and its run, the local-data
// clearing its Privacy & Storage page offers, and the options it stores on OK.

#include "appearance/appearance_state.h"

#include <QColor>
#include <QString>
#include <QVariant>

class DialogButtonStyler;
class QWidget;
class SettingsPromptAccess;
class ShellOwner;
class VeldranAccentColourPrompt;

class SettingsHost {
public:
    SettingsHost() = default;
    SettingsHost(const SettingsHost &) = delete;
    SettingsHost &operator=(const SettingsHost &) = delete;
    virtual ~SettingsHost();

    // The window's appearance_mode, custom_accent_color and visual_style.
    virtual veldran::appearance::AppearanceState &appearance_state() = 0;
    // Applies the window's appearance in `mode` to the whole window without storing it.
    virtual void preview_appearance(const QString &mode) = 0;
    // The curated standard colours and the saved custom colours into the colour dialog.
    virtual void prepare_colour_picker() = 0;
    // What the prompt restyles itself from, and the styler of its buttons.
    virtual ShellOwner &prompt_owner() = 0;
    virtual DialogButtonStyler *dialog_button_styler() = 0;

    virtual VeldranAccentColourPrompt *create_settings_prompt(const QColor &initial, const QString &base_mode,
                                                              bool custom_accent, const QString &visual_style,
                                                              const QString &initial_page) = 0;
    // Runs the prompt modally with `focus_widget` focused; its result, invalid when closed.
    virtual QVariant execute_settings_prompt(VeldranAccentColourPrompt *prompt, QWidget *focus_widget) = 0;
    virtual void show_clear_local_research_data_prompt(SettingsPromptAccess *prompt) = 0;

    virtual void set_configured_default_directory(const QString &directory) = 0;
    virtual void set_reopen_last_project_enabled(bool enabled) = 0;
    virtual void set_crash_diagnostics_prompt_enabled(bool enabled) = 0;
    // The menu's "Automatically Check for Updates" state: setting it stores the option
    // through the menu's own toggle, which also enables "Check for Updates…" to match.
    virtual bool automatic_update_option_checked() const = 0;
    virtual void set_automatic_update_option_checked(bool checked) = 0;
};
