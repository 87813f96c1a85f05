#pragma once

// A change of a least size climbs the layouts one posted request a level, and a paint
// that comes between the levels draws the window half laid out, then again once the rest
// has heard of the change. Sent at once, every level takes its place before the paint.

#include <QCoreApplication>
#include <QEvent>

namespace veldran::window {

// More levels than the window nests layouts between itself and its innermost.
inline constexpr int SETTLED_LAYOUT_LEVELS = 12;

inline void send_posted_layout_requests()
{
    for (int level = 0; level < SETTLED_LAYOUT_LEVELS; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

}  // namespace veldran::window
