#pragma once

// The window's Tab route, assembled from regions of the screen: an open popover alone, or
// else the navigation rail's stops, the sidebar and the current workspace page. Each
// region but the rail is in visual order; every widget is one stop, at its first place.

#include "shell/keyboard_navigation.h"

class CalmNavigationRail;

namespace veldran::shell {

struct KeyboardFocusRegions {
    // Visibility and Tab reach of the rail's stops are judged relative to this window.
    const QWidget *window = nullptr;
    // Popovers in priority order; the first that is visible is the whole route.
    WidgetList popovers;
    QPointer<CalmNavigationRail> rail;
    // The roots of the sidebar and workspace regions; a null root adds nothing.
    QPointer<QWidget> sidebar;
    QPointer<QWidget> workspace;
};

// The rail's stops in their fixed order: logo, update notice and its dismiss button,
// project actions, the checked workspace button (the first when none is checked), then
// settings, help and appearance; those that exist, are enabled, are visible relative to
// the window and take Tab focus.
WidgetList rail_keyboard_stops(const CalmNavigationRail *rail, const QWidget *window);

WidgetList keyboard_focus_route(const KeyboardFocusRegions &regions);

}  // namespace veldran::shell
