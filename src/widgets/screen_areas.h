#pragma once

// The screens a window can be moved on, as plain rectangles, so the rules that keep a
// window on a screen can be stated (and tested) without real screens.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

namespace veldran::widgets {

struct ScreenArea {
    QRect geometry;   // the whole screen
    QRect available;  // without task bars and docks
};

// The application's screens, in the order the application lists them.
QVector<ScreenArea> screen_areas();

// The available area of the screen whose geometry holds `point`, else of the screen
// nearest to it; an empty rectangle when there is no screen.
QRect available_area_near(const QPoint &point, const QVector<ScreenArea> &screens);

// `position` moved so that a window of `size` lies inside `area` whenever it fits:
// x = min(max(x, left), max(left, right − width + 1)) with `right` the area's last pixel
// column, y likewise. A window wider or taller than the area keeps its left or top edge
// on the area's.
QPoint clamp_into_area(const QPoint &position, const QSize &size, const QRect &area);

}  // namespace veldran::widgets
