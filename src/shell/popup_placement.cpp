/*
 * Finds the usable area of a screen and clamps a popup's top-left corner into such an area.
 */
#include "shell/popup_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace veldran::shell {

QPoint clamp_popup_position(const QPoint &requested, const QSize &size, const QRect &available, int margin)
{
    // The + 1 offsets the inclusive right(): for an area of 0 to 1919, width 300 and margin 8 the
    // upper bound is 1612, so the popup ends at 1911 and 8 pixels stay free.
    const int x = std::min(std::max(requested.x(), available.left() + margin),
                           std::max(available.left() + margin, available.right() - size.width() - margin + 1));
    const int y = std::min(std::max(requested.y(), available.top() + margin),
                           std::max(available.top() + margin, available.bottom() - size.height() - margin + 1));
    return {x, y};
}

QRect available_screen_geometry(const QPoint &global_point)
{
    QScreen *screen = QGuiApplication::screenAt(global_point);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace veldran::shell
