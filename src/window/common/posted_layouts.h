#pragma once

// A change of a least size climbs the layouts one posted request a level, and a paint
// that comes between the levels draws the window half laid out, then again once the rest
// has heard of the change. Sent at once, every level takes its place before the paint.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>

namespace veldran::window {

// More levels than the window nests layouts between itself and its innermost.
inline constexpr int SETTLED_LAYOUT_LEVELS = 12;

inline void send_posted_layout_requests()
{
    for (int level = 0; level < SETTLED_LAYOUT_LEVELS; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// A table whose sections were just resized repaints its rows from a timer of no interval,
// which the loop runs after the paint already on its way: the rows were painted twice.
// Run now, what such timers of `object` repaint joins that paint.
inline void send_due_timers(QObject *object)
{
    QAbstractEventDispatcher *dispatcher =
        object != nullptr ? QAbstractEventDispatcher::instance(object->thread()) : nullptr;
    if (dispatcher == nullptr) {
        return;
    }
    for (const QAbstractEventDispatcher::TimerInfo &timer : dispatcher->registeredTimers(object)) {
        if (timer.interval == 0) {
            QTimerEvent event(timer.timerId);
            QCoreApplication::sendEvent(object, &event);
        }
    }
}

}  // namespace veldran::window
