// The shell's theme follows the window's appearance: the rail, the header, the workspace
// and its pages are re-themed together after every appearance change.

#include "window/appearance/appearance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"

void Main::AppearanceShared::refresh_calm_shell_theme()
{
    CalmNavigationRail *rail = _window.controls().calm_navigation_rail.data();
    if (rail == nullptr) {
        return;
    }
    const bool light = _window.effective_appearance_mode() == QLatin1String("light");
    const QColor accent = _window.accent_colors().base;
    const QString style = _window.visual_style();
    rail->apply_theme(light, accent, style);
    if (!_window.controls().calm_project_header.isNull()) {
        _window.controls().calm_project_header->apply_theme(light, accent, style);
    }
    // The page themes run after the workspace theme, so their own sheets win on their pages.
    _window.appearance_part().apply_calm_workspace_theme(light, accent);
    _window.appearance_part().apply_concordance_theme(light, accent);
    _window.appearance_part().apply_sequences_theme(light, accent);
    _window.appearance_part().apply_statistics_theme(light, accent);
}

void Main::AppearanceShared::toggle_calm_appearance_mode()
{
    _window.apply_appearance(_window.effective_appearance_mode() == QLatin1String("light") ? QStringLiteral("dark")
                                                                                           : QStringLiteral("light"));
}
