#pragma once

// What the settings flow of the main window uses of the Settings prompt, whichever class
// builds the prompt: its popup, its selections, the controls that take the first focus,
// its four preview signals, and its own restyling.

#include <QColor>
#include <QString>

#include <functional>

class DialogButtonStyler;
class QAbstractButton;
class QObject;
class QWidget;
class ShellOwner;

// What the Settings prompt returned on OK.
struct SettingsChoice {
    QColor colour;
    QString base_mode;
    QString accent_family;  // "veldran" or "custom"
    QString visual_style;
};

// The handlers of the prompt's preview signals.
struct SettingsPreviewHandlers {
    std::function<void(const QString &mode)> base_mode;        // baseModePreviewRequested
    std::function<void(const QString &family)> accent_family;  // accentFamilyPreviewRequested
    std::function<void(const QString &style)> visual_style;    // visualStylePreviewRequested
    std::function<void(const QColor &colour)> colour;          // colourPreviewRequested
};

class SettingsPromptAccess {
public:
    SettingsPromptAccess() = default;
    SettingsPromptAccess(const SettingsPromptAccess &) = delete;
    SettingsPromptAccess &operator=(const SettingsPromptAccess &) = delete;
    virtual ~SettingsPromptAccess() = default;

    // The popup itself.
    virtual QWidget *popup() const = 0;

    virtual QString selected_base_mode() const = 0;      // "light" or "dark"
    virtual QString selected_visual_style() const = 0;   // "calm", "aurora" or "clarity"
    virtual QString selected_accent_family() const = 0;  // "veldran" or "custom"
    virtual QColor selected_colour() const = 0;          // always a valid colour

    // The controls that take the keyboard focus when a page opens.
    virtual QWidget *reopen_last_project_checkbox() const = 0;
    virtual QWidget *automatic_updates_checkbox() const = 0;
    virtual QWidget *crash_diagnostics_checkbox() const = 0;
    virtual QWidget *hex_field() const = 0;

    // Connects the four preview signals to the handlers, for as long as `receiver` lives.
    virtual void connect_previews(QObject *receiver, const SettingsPreviewHandlers &handlers) = 0;
    // Restyles the whole prompt from the owner's appearance, its buttons through the
    // application's dialog button styler.
    virtual void apply_appearance(ShellOwner &owner, DialogButtonStyler *dialog_styler) = 0;
    // Puts the prompt back to its locked size when its size limits have drifted from it.
    virtual void restore_locked_geometry() = 0;
    // Asks for one repaint of the prompt.
    virtual void request_repaint();

    // After the recent history was cleared: the default-folder field forgets its folder
    // and shows its placeholder.
    virtual void reset_default_folder_selection();
    // Shows the outcome of a clearing under the Privacy & Storage page's button.
    virtual void show_privacy_status(const QString &text);
};
