#pragma once

// The screens a window can be moved on, as plain rectangles, so the rules that keep a
// window on a screen can be stated (and tested) without real screens.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <optional>

namespace veldran::widgets {

struct ScreenArea {
    QRect geometry;   // the whole screen
    QRect available;  // without task bars and docks
};

// The application's screens, in the order the application lists them (the primary first).
QVector<ScreenArea> screen_areas();

// While set, screen_areas() answers `areas` instead of the application's screens; none
// gives the real ones back. The offscreen platform's one screen can be neither resized
// nor joined by another, so tests show the program a change of the screens through this.
void override_screen_areas(std::optional<QVector<ScreenArea>> areas);

// The available area of the screen whose geometry holds `point`, else of the screen
// nearest to it; an empty rectangle when there is no screen.
QRect available_area_near(const QPoint &point, const QVector<ScreenArea> &screens);

// Whether some screen's free area holds all of `rect`.
bool whole_on_a_screen(const QRect &rect, const QVector<ScreenArea> &screens);

// `position` moved so that a window of `size` lies inside `area` whenever it fits:
// x = min(max(x, left), max(left, right − width + 1)) with `right` the area's last pixel
// column, y likewise. A window wider or taller than the area keeps its left or top edge
// on the area's.
QPoint clamp_into_area(const QPoint &position, const QSize &size, const QRect &area);

}  // namespace veldran::widgets
