#pragma once

// Letting the last references to large values go on a pool thread. A text's lines are
// some hundreds of strings, each its own allocation: freeing them on the interface thread
// after every imported text was felt in an import of thousands of texts, and nothing of
// the freeing needs that thread.

#include <QThreadPool>

#include <utility>
#include <vector>

namespace veldran {

// Gathers values to let go and hands them to a pool thread in batches: waking a thread
// for every text cost about as much as the freeing it saved. What is still gathered goes
// with the batch, on the thread that holds it.
template <typename Shared>
class ReleaseBatch {
public:
    static constexpr std::size_t BATCH = 16;

    // Takes `value` away from the caller, who is left with an empty one. A value that
    // other holders still share is let go at once, which costs only a count.
    void take(Shared &value)
    {
        if (!value.isDetached() || value.isEmpty()) {
            value = Shared();
            return;
        }
        held_.push_back(std::exchange(value, Shared()));
        if (held_.size() >= BATCH) {
            QThreadPool::globalInstance()->start([batch = std::exchange(held_, {})]() mutable { batch.clear(); });
        }
    }

private:
    std::vector<Shared> held_;
};

}  // namespace veldran
