#pragma once

// The longest gap between the ticks of a 1 ms timer on the interface thread: the longest
// time a window could not answer the user while a figure ran.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace veldran::bench {

class StallMeter {
public:
    StallMeter()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        longest_end_ = 0;
        timer_.start();
    }
    // The longest stall so far, the measurement going on.
    double longest_milliseconds()
    {
        tick();
        return static_cast<double>(longest_) / 1e6;
    }
    // When the longest stall ended, in seconds from the start.
    double longest_ended_seconds() const { return static_cast<double>(longest_end_) / 1e9; }
    // Ends the measurement; the stretch since the last tick counts too.
    double stop_milliseconds()
    {
        tick();
        timer_.stop();
        return static_cast<double>(longest_) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longest_end_ = now;
        }
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 longest_end_ = 0;
};

}  // namespace veldran::bench
