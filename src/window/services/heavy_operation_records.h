#pragma once

// The long operations the window runs one at a time, and those begun outside the queue.

#include <QString>
#include <functional>

namespace veldran::window {

struct HeavyOperationActive {
    QString key;
    QString label;
    QString stage;
    double started_at = 0.0;  // seconds of the monotonic clock
};

struct HeavyOperationWaiting {
    QString key;
    QString label;
    // Starts the operation with the inputs captured when it was requested; false when
    // the operation declined to start.
    std::function<bool()> starter;
};

// An operation begun outside the heavy-operation queue, for the diagnostics.
struct DirectOperation {
    QString key;
    QString stage;
    double started_at = 0.0;  // seconds of the monotonic clock
};

}  // namespace veldran::window
