/*
 * Builds the outline clockwise from the top left corner, or a plain rectangle, depending on the
 * state of the widget's top-level window. The two radius functions read the shell's constants, so
 * the path function takes plain numbers and knows nothing of the shell.
 */
#include "widgets/window_silhouette.h"

#include "shell/calm_navigation_rail.h"
#include "shell/shell_owner.h"
#include "shell/veldran_title_bar.h"

#include <QWidget>

#include <algorithm>

namespace veldran::widgets {

bool window_is_maximised_or_full_screen(const QWidget *widget)
{
    if (widget == nullptr) {
        return false;
    }
    const QWidget *window = widget->window();
    return window->isMaximized() || window->isFullScreen();
}

QPainterPath window_silhouette(const QRectF &bounds, double top_radius, double bottom_radius, const QWidget *widget)
{
    QPainterPath path;
    if (window_is_maximised_or_full_screen(widget)) {
        path.addRect(bounds);
        return path;
    }
    const double left = bounds.x();
    const double top = bounds.y();
    const double right = bounds.x() + bounds.width() + 1.0;
    const double bottom = bounds.y() + bounds.height() + 1.0;
    // On bounds from 0 with a width of 20, a radius of 14 is cut to 10; as right is 21, a straight
    // top edge from 10 to 11 remains.
    const double rt = std::min(top_radius, bounds.width() / 2.0);
    const double rb = std::min(bottom_radius, bounds.width() / 2.0);
    path.moveTo(left + rt, top);
    path.lineTo(right - rt, top);
    path.quadTo(right, top, right, top + rt);
    path.lineTo(right, bottom - rb);
    // Qt counts arc angles counterclockwise from three o'clock, so -90 sweeps clockwise, from the
    // right edge to the bottom.
    path.arcTo(QRectF(right - 2.0 * rb, bottom - 2.0 * rb, 2.0 * rb, 2.0 * rb), 0.0, -90.0);
    path.lineTo(left + rb, bottom);
    path.arcTo(QRectF(left, bottom - 2.0 * rb, 2.0 * rb, 2.0 * rb), 270.0, -90.0);
    path.lineTo(left, top + rt);
    path.quadTo(left, top, left + rt, top);
    path.closeSubpath();
    return path;
}

double silhouette_top_radius(const QWidget *parent)
{
    // A null parent fails the cast too and gets the fallback radius.
    const auto *owner = dynamic_cast<const ShellOwner *>(parent);
    if (owner != nullptr && owner->veldran_title_bar() != nullptr) {
        return VeldranTitleBar::CORNER_RADIUS;
    }
    return 10.0;
}

double silhouette_bottom_radius() { return CalmNavigationRail::BOTTOM_CORNER_RADIUS; }

}  // namespace veldran::widgets
