#pragma once

// The window's own code of the settings: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class AppearanceArea;
class SettingsArea;

class Main::SettingsPart : public WindowPart {
public:
    using WindowPart::WindowPart;

    void set_reopen_last_project_enabled(bool enabled);
    void set_crash_diagnostics_prompt_enabled(bool enabled);
    std::unique_ptr<SettingsArea> make_settings_area();

    // What the appearance area keeps and other features read (AppearanceArea).
    SettingsArea &settings_area() { return *_settings_area; }
    std::unique_ptr<SettingsArea> _settings_area;

private:
};
