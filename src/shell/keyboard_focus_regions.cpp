/*
 * Assembles the Tab route afresh on each call, as a list of guarded pointers. keyboard_focus_route
 * settles first whether a popover takes over; failing that, it joins the rail's stops with the
 * candidates of the sidebar and the workspace, then drops null and repeated entries.
 */
#include "shell/keyboard_focus_regions.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_v_button.h"

#include <QPushButton>
#include <QSet>
#include <QToolButton>

namespace veldran::shell {

WidgetList rail_keyboard_stops(const CalmNavigationRail *rail, const QWidget *window)
{
    if (rail == nullptr) {
        return {};
    }
    QWidget *selected = nullptr;
    for (CalmRailButton *button : rail->workspace_buttons) {
        if (button->isChecked()) {
            selected = button;
            break;
        }
    }
    // The workspace buttons share one stop. With no such buttons, selected stays null and the loop
    // below skips it.
    if (selected == nullptr && !rail->workspace_buttons.isEmpty()) {
        selected = rail->workspace_buttons.first();
    }
    const QList<QWidget *> entries{
        rail->menu_button, rail->update_button,   rail->update_dismiss_button, rail->project_actions_button.data(),
        selected,          rail->settings_button, rail->help_button,           rail->appearance_button};
    WidgetList stops;
    for (QWidget *entry : entries) {
        // A null window leaves out the visibility test alone; the enabled and Tab focus tests
        // still apply.
        if (entry != nullptr && entry->isEnabled() && (window == nullptr || entry->isVisibleTo(window)) &&
            (entry->focusPolicy() & Qt::TabFocus) != 0) {
            stops.append(entry);
        }
    }
    return stops;
}

WidgetList keyboard_focus_route(const KeyboardFocusRegions &regions)
{
    for (const QPointer<QWidget> &popover : regions.popovers) {
        if (!popover.isNull() && popover->isVisible()) {
            // A visible popover without usable controls gives an empty route, not the window's.
            return _keyboard_focus_candidates(popover.data());
        }
    }
    WidgetList joined = rail_keyboard_stops(regions.rail.data(), regions.window);
    joined += _keyboard_focus_candidates(regions.sidebar.data());
    joined += _keyboard_focus_candidates(regions.workspace.data());
    QSet<const QWidget *> taken;
    WidgetList route;
    // The first occurrence keeps its place: A, B, A, C becomes A, B, C.
    for (const QPointer<QWidget> &widget : joined) {
        if (!widget.isNull() && !taken.contains(widget.data())) {
            taken.insert(widget.data());
            route.append(widget);
        }
    }
    return route;
}

}  // namespace veldran::shell
