#pragma once

// The geometry rules of the main window's placement, as pure functions over rectangles so
// that they hold whatever screens the test machine has.

#include <QRect>
#include <QSize>
#include <QVector>

#include <optional>

namespace veldran::window {

// The smallest visible area, in square pixels, that keeps a window on its screen.
inline constexpr long long MINIMUM_VISIBLE_AREA = 3200;

// A window of `window` size, made no larger than `available` and centred in it (floor
// division: the odd pixel goes right and down).
QRect centred_geometry(const QSize &window, const QRect &available);

// Where a window with frame `frame` belongs among screens with these available areas (in
// the order the application lists them): clamped wholly into the screen it overlaps most
// (the earlier of two with equal overlap), or none when it overlaps none by at least
// MINIMUM_VISIBLE_AREA and belongs centred on the primary screen.
std::optional<QRect> visible_geometry(const QRect &frame, const QVector<QRect> &available_areas);

// The room a popup may take inside `area`: the area less `margin` on every side, at least
// one pixel each way.
QSize usable_popup_size(const QRect &area, int margin);

// Where a popup of `size` opens for a requested point: shifted (never flipped) to lie
// `margin` inside `area`; a popup larger than the room starts at the left or top margin
// and runs past the opposite edge.
QPoint popup_origin(const QSize &size, const QPoint &requested, const QRect &area, int margin);

}  // namespace veldran::window
