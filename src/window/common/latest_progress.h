#pragma once

// A run's progress shown as its latest value. A worker reports each percent as it passes it,
// which for a fast run is faster than the window paints: shown one by one, every percent
// costs a repaint of the page, and the result queued behind them waits until the bar has
// caught up. Each report that is no longer the newest when the interface thread reaches it
// is dropped, so the bar jumps to where the run is and the result follows at once; the
// newest report is always shown.

#include <QObject>

#include <atomic>
#include <memory>
#include <utility>

namespace veldran::window {

template <typename Sender, typename Apply>
void connect_latest_progress(Sender *sender, void (Sender::*signal)(int), QObject *context, Apply apply)
{
    struct Reports {
        std::atomic<unsigned> sent{0};
        unsigned shown = 0;  // touched on the context's thread only
    };
    const auto reports = std::make_shared<Reports>();
    // Connected first, so it counts a report on the sender's thread before the delivery
    // below is posted (or made, on the same thread); it holds no object, only the counts.
    QObject::connect(
        sender, signal, sender, [reports](int) { reports->sent.fetch_add(1, std::memory_order_release); },
        Qt::DirectConnection);
    QObject::connect(sender, signal, context, [reports, apply = std::move(apply)](int value) {
        ++reports->shown;
        if (reports->shown == reports->sent.load(std::memory_order_acquire)) {
            apply(value);
        }
    });
}

}  // namespace veldran::window
