// The shell's theme follows the window's appearance: the rail, the header, the workspace
// and its pages are re-themed together after every appearance change.

#include "window/appearance/appearance_part.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_project_header.h"

void Main::refresh_calm_shell_theme()
{
    CalmNavigationRail *rail = controls().calm_navigation_rail.data();
    if (rail == nullptr) {
        return;
    }
    const bool light = effective_appearance_mode() == QLatin1String("light");
    const QColor accent = accent_colors().base;
    const QString style = visual_style();
    rail->apply_theme(light, accent, style);
    if (!controls().calm_project_header.isNull()) {
        controls().calm_project_header->apply_theme(light, accent, style);
    }
    // The page themes run after the workspace theme, so their own sheets win on their pages.
    appearance_part().apply_calm_workspace_theme(light, accent);
    appearance_part().apply_concordance_theme(light, accent);
    appearance_part().apply_sequences_theme(light, accent);
    appearance_part().apply_statistics_theme(light, accent);
}

void Main::toggle_calm_appearance_mode()
{
    apply_appearance(effective_appearance_mode() == QLatin1String("light") ? QStringLiteral("dark")
                                                                           : QStringLiteral("light"));
}
