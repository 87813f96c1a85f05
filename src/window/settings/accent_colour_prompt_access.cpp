/*
 * Passes the settings flow's reads, preview connections and updates straight to one prompt widget,
 * keeping no copy of its choices, so each getter gives the prompt's answer at that moment.
 * Everything goes through the guarded pointer prompt_, which turns null when the prompt is
 * destroyed. After that popup() returns null, while the calls that reach into the prompt need it
 * alive.
 */
#include "window/settings/accent_colour_prompt_access.h"

#include "widgets/veldran_accent_colour_prompt.h"
#include "widgets/veldran_settings_check_box.h"

#include <QLabel>
#include <QLineEdit>

AccentColourPromptAccess::AccentColourPromptAccess(VeldranAccentColourPrompt *prompt) : prompt_(prompt) {}

QWidget *AccentColourPromptAccess::popup() const { return prompt_; }
QString AccentColourPromptAccess::selected_base_mode() const { return prompt_->selected_base_mode(); }
QString AccentColourPromptAccess::selected_visual_style() const { return prompt_->selected_visual_style(); }
QString AccentColourPromptAccess::selected_accent_family() const { return prompt_->selected_accent_family(); }
QColor AccentColourPromptAccess::selected_colour() const { return prompt_->selected_colour(); }

// Hands out the prompt's own widget, as the next three getters do; turning such a member into a
// QWidget pointer needs its complete class, hence the widget headers included above.
QWidget *AccentColourPromptAccess::reopen_last_project_checkbox() const
{
    return prompt_->reopen_last_project_checkbox;
}

QWidget *AccentColourPromptAccess::automatic_updates_checkbox() const { return prompt_->automatic_updates_checkbox; }
QWidget *AccentColourPromptAccess::crash_diagnostics_checkbox() const { return prompt_->crash_diagnostics_checkbox; }
QWidget *AccentColourPromptAccess::hex_field() const { return prompt_->hex_field; }

void AccentColourPromptAccess::connect_previews(QObject *receiver, const SettingsPreviewHandlers &handlers)
{
    // With receiver as context, these connections end when either it or the prompt is destroyed.
    // Each call adds a further set, so connecting twice would run every handler twice per signal.
    QObject::connect(prompt_, &VeldranAccentColourPrompt::baseModePreviewRequested, receiver, handlers.base_mode);
    QObject::connect(prompt_, &VeldranAccentColourPrompt::accentFamilyPreviewRequested, receiver,
                     handlers.accent_family);
    QObject::connect(prompt_, &VeldranAccentColourPrompt::visualStylePreviewRequested, receiver, handlers.visual_style);
    QObject::connect(prompt_, &VeldranAccentColourPrompt::colourPreviewRequested, receiver, handlers.colour);
}

void AccentColourPromptAccess::apply_appearance(ShellOwner &owner, DialogButtonStyler *dialog_styler)
{
    prompt_->apply_appearance(&owner, dialog_styler);
}

void AccentColourPromptAccess::restore_locked_geometry() { prompt_->restore_locked_geometry(); }

void AccentColourPromptAccess::reset_default_folder_selection()
{
    // Cleared before the refresh, so the controls are refreshed with no folder selected.
    prompt_->_selected_default_directory = QString();
    prompt_->refresh_default_folder_controls();
}

void AccentColourPromptAccess::show_privacy_status(const QString &text)
{
    // The text is set before the label is shown, so an earlier message never appears.
    prompt_->privacy_status_label->setText(text);
    prompt_->privacy_status_label->show();
}
