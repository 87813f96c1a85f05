#pragma once

// How far one long step on a worker thread has come, for the interface thread to show.
// The worker writes where it already stops to look at its cancel event, so keeping the
// meter costs one relaxed store there; the reader polls at its own pace.

#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace veldran {

class ProgressMeter {
public:
    // The share done, from 0.0 to 1.0.
    void set(double fraction) noexcept { fraction_.store(fraction, std::memory_order_relaxed); }
    double fraction() const noexcept { return fraction_.load(std::memory_order_relaxed); }

private:
    std::atomic<double> fraction_{0.0};
};

// The stretch [from, to] of a meter that one part of a step fills, so that each part counts
// its own units (bytes, lines) without knowing the parts around it. Without a meter it
// reports nothing.
struct ProgressSpan {
    ProgressMeter *meter = nullptr;
    double from = 0.0;
    double to = 1.0;

    void report(qint64 done, qint64 total) const noexcept
    {
        if (meter != nullptr && total > 0) {
            const double share = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
            meter->set(from + (to - from) * share);
        }
    }

    // The stretch from `begin` to `end` of this one, both as shares of it.
    ProgressSpan part(double begin, double end) const noexcept
    {
        return {meter, from + (to - from) * begin, from + (to - from) * end};
    }
};

}  // namespace veldran
