#include "widgets/screen_areas.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace veldran::widgets {

namespace {

std::optional<QVector<ScreenArea>> &overridden_areas()
{
    static std::optional<QVector<ScreenArea>> areas;
    return areas;
}

// Squared distance from the point to the nearest pixel of the rectangle; 0 inside it.
std::int64_t squared_distance(const QPoint &point, const QRect &rect)
{
    const std::int64_t dx = point.x() < rect.left()    ? rect.left() - point.x()
                            : point.x() > rect.right() ? point.x() - rect.right()
                                                       : 0;
    const std::int64_t dy = point.y() < rect.top()      ? rect.top() - point.y()
                            : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                                        : 0;
    return dx * dx + dy * dy;
}

}  // namespace

QVector<ScreenArea> screen_areas()
{
    if (overridden_areas()) {
        return *overridden_areas();
    }
    QVector<ScreenArea> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        areas.append({screen->geometry(), screen->availableGeometry()});
    }
    return areas;
}

void override_screen_areas(std::optional<QVector<ScreenArea>> areas) { overridden_areas() = std::move(areas); }

bool whole_on_a_screen(const QRect &rect, const QVector<ScreenArea> &screens)
{
    return std::any_of(screens.begin(), screens.end(),
                       [&rect](const ScreenArea &screen) { return screen.available.contains(rect); });
}

QRect available_area_near(const QPoint &point, const QVector<ScreenArea> &screens)
{
    const ScreenArea *nearest = nullptr;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const ScreenArea &screen : screens) {
        const std::int64_t distance = squared_distance(point, screen.geometry);
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    return nearest != nullptr ? nearest->available : QRect();
}

QPoint clamp_into_area(const QPoint &position, const QSize &size, const QRect &area)
{
    const int x = std::min(std::max(position.x(), area.left()), std::max(area.left(), area.right() - size.width() + 1));
    const int y = std::min(std::max(position.y(), area.top()), std::max(area.top(), area.bottom() - size.height() + 1));
    return {x, y};
}

}  // namespace veldran::widgets
