#pragma once

// The main window's outline as one closed path: the title bar's quadratic top corners and
// the rail's circular bottom corners, so top and bottom differ. The modal scrim fills it
// and the project drop overlay paints it; a maximised or full-screen window is a plain
// rectangle.

#include <QPainterPath>
#include <QRectF>

class QWidget;

namespace veldran::widgets {

// Whether the top-level window of `widget` is maximised or full screen.
bool window_is_maximised_or_full_screen(const QWidget *widget);

// The silhouette on `bounds`: left and top edges on the rectangle, right and bottom edges
// one pixel beyond it (x + w + 1, y + h + 1); both radii limited by half the width only.
// The bounds alone when the window of `widget` is maximised or full screen.
QPainterPath window_silhouette(const QRectF &bounds, double top_radius, double bottom_radius, const QWidget *widget);

// The radius of the silhouette's top corners for an overlay made on `parent`: the corner
// radius of the title bar the parent's window keeps, 10 without one.
double silhouette_top_radius(const QWidget *parent);
// The radius of its bottom corners: the rail's bottom corner radius.
double silhouette_bottom_radius();

}  // namespace veldran::widgets
