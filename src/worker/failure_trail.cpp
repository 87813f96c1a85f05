#include "worker/failure_trail.h"

#include <string>

namespace veldran {

namespace {

struct TrailEntry {
    const char *file;
    const char *function;
    int line;
};

// The frames the exception in flight has left so far, innermost first.
thread_local std::vector<TrailEntry> trail;

}  // namespace

FailureFrame::FailureFrame(const char *file, const char *function, int line) noexcept
    : file_(file), function_(function), line_(line), uncaught_(std::uncaught_exceptions())
{
    if (uncaught_ == 0) {
        // Opening a frame normally means that any earlier exception was handled.
        trail.clear();
    }
}

FailureFrame::~FailureFrame()
{
    const int uncaught = std::uncaught_exceptions();
    if (uncaught > uncaught_) {
        try {
            trail.push_back(TrailEntry{file_, function_, line_});
        } catch (...) {
            // Out of memory while unwinding: the report just lacks this frame.
        }
    } else if (uncaught == 0) {
        trail.clear();
    }
}

void FailureFrame::call(const std::function<void()> &body, const char *file, const char *function, int line)
{
    const FailureFrame frame(file, function, line);
    body();
}

std::vector<CodeLocation> take_failure_trail(const std::exception *error)
{
    std::vector<CodeLocation> locations;
    locations.reserve(trail.size() + 1);
    for (auto entry = trail.rbegin(); entry != trail.rend(); ++entry) {
        locations.push_back(current_location(entry->file, entry->function, entry->line));
    }
    trail.clear();
    if (error != nullptr) {
        for (CodeLocation &thrown : error_locations(*error)) {
            // A marked function that throws itself: its throw line stands for its frame.
            if (!locations.empty() && locations.back().file == thrown.file &&
                locations.back().function == thrown.function) {
                locations.back() = std::move(thrown);
            } else {
                locations.push_back(std::move(thrown));
            }
        }
    }
    return locations;
}

}  // namespace veldran
