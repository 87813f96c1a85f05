#pragma once

// What the settings prompt asks of the window that opens it: the stored start-up, update,
// privacy and folder choices it starts from, where a folder window starts, and the keeping
// of the picker's saved colours. The main window implements it.

#include <QString>

#include <optional>

class QWidget;

class SettingsPromptOwner {
public:
    SettingsPromptOwner() = default;
    SettingsPromptOwner(const SettingsPromptOwner &) = delete;
    SettingsPromptOwner &operator=(const SettingsPromptOwner &) = delete;
    virtual ~SettingsPromptOwner();

    virtual bool reopen_last_project_enabled() const = 0;
    virtual bool automatic_update_checks_enabled() const = 0;
    virtual bool crash_diagnostics_prompt_enabled() const = 0;
    // The stored default folder while it exists.
    virtual std::optional<QString> configured_default_directory() const = 0;
    // Where a file window starts from the stored settings.
    virtual QString file_dialog_directory() const = 0;
    // Writes the colour dialog's 16 saved colours to the settings store.
    virtual void save_picker_custom_colours() = 0;
    // Whitens every saved colour, removes them from the store and repaints the colour
    // grids under `dialog`.
    virtual void clear_picker_custom_colours(QWidget *dialog) = 0;
};
