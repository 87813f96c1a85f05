#pragma once

// A cancel request shared between the thread that asks and the thread that works.

#include <atomic>
#include <functional>

namespace veldran {

class CancelEvent {
public:
    virtual ~CancelEvent() = default;
    void set() noexcept { flag_.store(true, std::memory_order_relaxed); }
    void clear() noexcept { flag_.store(false, std::memory_order_relaxed); }
    // Virtual so that a test can have the cancel asked for at a chosen poll rather than
    // after a pause. Work polls between its steps, never per character, so the call costs
    // nothing that shows.
    virtual bool is_set() const noexcept { return flag_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{false};
};

// Searches poll a callback instead of an event and stop quietly when it answers true.
using CancelCallback = std::function<bool()>;

}  // namespace veldran
