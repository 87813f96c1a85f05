#pragma once

// The window's own code of the window services: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class ServicesArea;

class Main::ServicesPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    void shut_down_heavy_operation_queue();
    // The folder of the last accepted file dialog while it exists, else the documents folder.
    QString last_output_directory() const;
    void save_window_placement();
    void restore_window_placement();
    bool restore_window_maximized() const;
    void ensure_window_is_visible();
    void configure_transient_notifications();
    void position_transient_notification();
    void hide_transient_notification();
    void configure_contextual_tooltips();
    // Replaces each button of the flip table by a tile in its place in the layout, under
    // its object name and form member, with its enabled state; runs before any button is
    // wired, so the wiring reaches the tiles.
    void configure_flip_button_prototype();
    void set_prompt_answerer(PromptAnswerer answerer);
    std::unique_ptr<ServicesArea> make_services_area();
    // Test hook: sees every toast shown; the program leaves it unset.
    std::function<void(const QString &message, int duration_ms)> _toast_observer;

    // The twelve form buttons that become flip action tiles, in order.
    static const std::vector<FlipButtonDefinition> &flip_button_definitions();
    // Where the tiles' icon files are read from: icons/prototypes beside the program.
    static QString flip_icon_folder();
    // From VELDRAN_PERFORMANCE_LOG: stripped, "~" expanded; none when blank or unset.
    static std::optional<QString> performance_log_path_from_environment();

    ServicesArea &services_area() { return *_services_area; }
    const ServicesArea &services_area() const { return *_services_area; }
    std::unique_ptr<ServicesArea> _services_area;

private:
};
