// What the window hands over to the settings area, and what the area asks of the window.

#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/settings/settings_part.h"

#include "widgets/veldran_accent_colour_prompt.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "window/settings/settings_area.h"
#include "window/settings/settings_host.h"

namespace {

// Answers each request of the settings area by passing it on to the window, its services or its
// settings part. It holds a plain reference and keeps no state of its own, so the window must
// outlive it.
class MainSettingsHost : public SettingsHost {
public:
    explicit MainSettingsHost(Main &window) : _window(window) {}

    veldran::appearance::AppearanceState &appearance_state() override { return _window.appearance_shared().appearance; }
    void preview_appearance(const QString &mode) override { _window.apply_appearance(mode, false); }
    void prepare_colour_picker() override { _window.appearance_shared().prepare_colour_picker(); }
    ShellOwner &prompt_owner() override { return _window; }
    DialogButtonStyler *dialog_button_styler() override { return veldran_dialog_button_filter(); }
    VeldranAccentColourPrompt *create_settings_prompt(const QColor &initial, const QString &base_mode,
                                                      bool custom_accent, const QString &visual_style,
                                                      const QString &initial_page) override
    {
        return _window.create_settings_prompt(initial, base_mode, custom_accent, visual_style, initial_page);
    }
    QVariant execute_settings_prompt(VeldranAccentColourPrompt *prompt, QWidget *focus_widget) override
    {
        return _window.execute_veldran_popup(prompt, focus_widget);
    }
    void show_clear_local_research_data_prompt(SettingsPromptAccess *prompt) override
    {
        _window.show_clear_local_research_data_prompt(prompt);
    }
    void set_configured_default_directory(const QString &directory) override
    {
        _window.services_shared().set_configured_default_directory(directory);
    }
    void set_reopen_last_project_enabled(bool enabled) override
    {
        _window.settings_part().set_reopen_last_project_enabled(enabled);
    }
    void set_crash_diagnostics_prompt_enabled(bool enabled) override
    {
        _window.settings_part().set_crash_diagnostics_prompt_enabled(enabled);
    }
    bool automatic_update_option_checked() const override
    {
        // The menu action is held through a QPointer, which reads as null once the action is
        // destroyed or if none was set. The answer then comes from the window's own flag, so the
        // comparison made after OK still has a value to work with.
        const QPointer<QAction> &option = _window.controls().action_automatic_update_checks;
        return option.isNull() ? _window.automatic_update_checks_enabled() : option->isChecked();
    }
    void set_automatic_update_option_checked(bool checked) override
    {
        const QPointer<QAction> &option = _window.controls().action_automatic_update_checks;
        // With no action there is no toggle to go through, so the window's flag is set directly.
        if (option.isNull()) {
            _window.set_automatic_update_checks_enabled(checked);
        } else {
            // QAction emits toggled only when the state really changes, so setting the value it
            // already has triggers nothing.
            option->setChecked(checked);
        }
    }

private:
    Main &_window;
};

}  // namespace

// Ownership runs in a chain: the caller owns the area and the area owns the host. The host refers
// back to the window, so the area has to be destroyed before the window is.
std::unique_ptr<SettingsArea> Main::SettingsPart::make_settings_area()
{
    return std::make_unique<SettingsArea>(std::make_unique<MainSettingsHost>(_window));
}

VeldranAccentColourPrompt *Main::create_settings_prompt(const QColor &initial, const QString &base_mode,
                                                        bool custom_accent, const QString &visual_style,
                                                        const QString &initial_page)
{
    // The caller gets a raw pointer and nothing here keeps hold of it. run_settings_prompt passes
    // it to execute_settings_prompt and still reads its selections after that call returns.
    return new VeldranAccentColourPrompt(*this, initial, this, base_mode, custom_accent, visual_style, initial_page);
}

// An empty result means Cancel, or OK without a valid colour. The opening appearance is already
// back by then, so the caller has nothing to undo.
std::optional<Main::SettingsChoice> Main::accent_color_dialog_choice(const QString &initial_page)
{
    // The area is dereferenced without a check, so it must have been made and stored in the
    // settings part before this is called.
    return settings_part()._settings_area->run_settings_prompt(initial_page);
}
