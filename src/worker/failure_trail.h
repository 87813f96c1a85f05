#pragma once

// Where a failed analysis went wrong, without what it said. A failure report lists code
// locations only (source file base name, function, line), outermost first, because an
// error's message may quote corpus text or paths.
//
// C++ exceptions carry no trace, so the locations are gathered as the error travels
// outwards: a function marks its body with a FailureFrame, and when an exception leaves
// that body the frame adds its location to the calling thread's trail. The error's own
// throw site (errors of ours record it) ends the list. Frames left by an exception that was
// caught and handled are dropped as soon as a frame is opened or closed normally again.

#include "base/error.h"

#include <exception>
#include <functional>
#include <vector>

namespace veldran {

class FailureFrame {
public:
    explicit FailureFrame(const char *file = __builtin_FILE(), const char *function = __builtin_FUNCTION(),
                          int line = __builtin_LINE()) noexcept;
    ~FailureFrame();

    FailureFrame(const FailureFrame &) = delete;
    FailureFrame &operator=(const FailureFrame &) = delete;

    // Calls `body` inside a frame located at the caller's line.
    static void call(const std::function<void()> &body, const char *file = __builtin_FILE(),
                     const char *function = __builtin_FUNCTION(), int line = __builtin_LINE());

private:
    const char *file_;
    const char *function_;
    int line_;
    int uncaught_;
};

// The locations of the exception being handled on this thread, outermost first: the frames
// it left, then its throw site when `error` is one of ours. Empties the thread's trail.
std::vector<CodeLocation> take_failure_trail(const std::exception *error);

}  // namespace veldran
