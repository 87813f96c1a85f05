#pragma once

// The settings area: one run of the Settings prompt with its live preview, and what the
// run returns. The window builds the prompt and applies the choice; the area starts the
// preview, stores the prompt's other options on OK and puts the opening appearance back
// when there is no choice to apply.

#include "window/settings/settings_prompt_access.h"

#include <QString>

#include <memory>
#include <optional>

class SettingsHost;

class SettingsArea {
public:
    explicit SettingsArea(std::unique_ptr<SettingsHost> host);
    SettingsArea(const SettingsArea &) = delete;
    SettingsArea &operator=(const SettingsArea &) = delete;
    ~SettingsArea();

    // Runs the Settings prompt with a live preview of every appearance choice. After OK it
    // first stores the default folder, the start-up, crash-prompt and update options;
    // Cancel, and OK with no valid colour, put back the appearance shown when it opened.
    std::optional<SettingsChoice> run_settings_prompt(const QString &initial_page);
    // What a preview session runs against.
    SettingsHost &host() { return *_host; }

private:
    std::unique_ptr<SettingsHost> _host;
};
