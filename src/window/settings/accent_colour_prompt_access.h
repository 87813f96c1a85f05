/*
 * Adapts the concrete prompt widget to the SettingsPromptAccess interface, so code written against
 * that interface can read choices, connect previews and update the prompt without knowing its
 * class.
 */
#pragma once

// The settings flow's view of the real Settings prompt.

#include "window/settings/settings_prompt_access.h"

#include <QPointer>

// A declaration is enough here, because the header only stores and returns the pointer; calls into
// the prompt belong in the source file.
class VeldranAccentColourPrompt;

class AccentColourPromptAccess : public SettingsPromptAccess {
public:
    explicit AccentColourPromptAccess(VeldranAccentColourPrompt *prompt);

    VeldranAccentColourPrompt *prompt() const { return prompt_; }

    QWidget *popup() const override;
    QString selected_base_mode() const override;
    QString selected_visual_style() const override;
    QString selected_accent_family() const override;
    QColor selected_colour() const override;
    QWidget *reopen_last_project_checkbox() const override;
    QWidget *automatic_updates_checkbox() const override;
    QWidget *crash_diagnostics_checkbox() const override;
    QWidget *hex_field() const override;
    void connect_previews(QObject *receiver, const SettingsPreviewHandlers &handlers) override;
    void apply_appearance(ShellOwner &owner, DialogButtonStyler *dialog_styler) override;
    void restore_locked_geometry() override;
    void reset_default_folder_selection() override;
    void show_privacy_status(const QString &text) override;

private:
    // Observes the prompt without owning it: destroying this object leaves the prompt alone.
    QPointer<VeldranAccentColourPrompt> prompt_;
};
