#pragma once

// Where an in-window popup opens beside its anchor: the requested point, kept a margin
// inside the available area of the screen that holds it.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace veldran::shell {

// x = min(max(requested x, L + m), max(L + m, R − w − m + 1)), y likewise with T, B and h,
// where L, T, R, B are the area's left, top, right and bottom (inclusive, as QRect gives
// them). A popup larger than the area less twice the margin keeps the left or top bound.
QPoint clamp_popup_position(const QPoint &requested, const QSize &size, const QRect &available, int margin = 8);

// The available geometry (task bars excluded) of the screen that holds the point, or of
// the primary screen when none does; empty without screens.
QRect available_screen_geometry(const QPoint &global_point);

}  // namespace veldran::shell
