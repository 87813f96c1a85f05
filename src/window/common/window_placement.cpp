/*
 * Works out window and popup rectangles from sizes and areas alone. A window is first cut down to
 * the area and then positioned, so its clamping range cannot turn inside out. A popup keeps its
 * size, so its range can, and the top left margin then wins.
 */
#include "window/common/window_placement.h"

#include <algorithm>

namespace veldran::window {

QRect centred_geometry(const QSize &window, const QRect &available)
{
    const int width = std::min(window.width(), available.width());
    const int height = std::min(window.height(), available.height());
    // Both differences are non-negative, so plain division floors.
    return QRect(available.x() + (available.width() - width) / 2, available.y() + (available.height() - height) / 2,
                 width, height);
}

std::optional<QRect> visible_geometry(const QRect &frame, const QVector<QRect> &available_areas)
{
    long long best_area = 0;
    std::optional<QRect> best;
    for (const QRect &available : available_areas) {
        const QRect overlap = frame.intersected(available);
        // Widened before multiplying, so that large rectangles cannot overflow int. No overlap
        // counts as zero and is not picked.
        const long long area = static_cast<long long>(std::max(0, overlap.width())) *
                               static_cast<long long>(std::max(0, overlap.height()));
        if (area > best_area) {
            best_area = area;
            best = available;
        }
    }
    if (!best || best_area < MINIMUM_VISIBLE_AREA) {
        return std::nullopt;
    }
    const int width = std::min(frame.width(), best->width());
    const int height = std::min(frame.height(), best->height());
    // QRect::right() is left plus width minus one, hence the added one. For an area from 0 to 1919
    // and a frame 400 wide at 1800, x becomes 1520.
    const int x = std::min(std::max(frame.x(), best->left()), best->right() - width + 1);
    const int y = std::min(std::max(frame.y(), best->top()), best->bottom() - height + 1);
    return QRect(x, y, width, height);
}

QSize usable_popup_size(const QRect &area, int margin)
{
    return QSize(std::max(1, area.width() - 2 * margin), std::max(1, area.height() - 2 * margin));
}

QPoint popup_origin(const QSize &size, const QPoint &requested, const QRect &area, int margin)
{
    const int left = area.left() + margin;
    const int top = area.top() + margin;
    const int right = area.right() - size.width() - margin + 1;
    const int bottom = area.bottom() - size.height() - margin + 1;
    // With left 10 and right 0, the upper bound is raised to 10 and x is 10.
    return QPoint(std::min(std::max(requested.x(), left), std::max(left, right)),
                  std::min(std::max(requested.y(), top), std::max(top, bottom)));
}

}  // namespace veldran::window
