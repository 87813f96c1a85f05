#pragma once

// One background thread that runs submitted work in order. Shutting it down never waits:
// queued work is dropped and the running piece ends on its own, so the work must hold
// only its own copies and never the object that submitted it. A piece that can stop early
// holds cancel_event(), which the shutdown sets.

#include "base/cancel_event.h"

#include <QString>

#include <functional>
#include <memory>

namespace veldran::window {

class SingleWorkerQueue {
public:
    // The thread starts with the first submission and carries `thread_name`.
    explicit SingleWorkerQueue(QString thread_name);
    // Shuts down without waiting.
    ~SingleWorkerQueue();

    SingleWorkerQueue(const SingleWorkerQueue &) = delete;
    SingleWorkerQueue &operator=(const SingleWorkerQueue &) = delete;

    void submit(std::function<void()> work);
    // Drops the queued work, sets the cancel event and lets the thread end after the piece
    // it runs.
    void shutdown();
    // Set once the queue shuts down; a piece keeps its own copy of the pointer.
    std::shared_ptr<const CancelEvent> cancel_event() const { return cancel_; }

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<CancelEvent> cancel_ = std::make_shared<CancelEvent>();
    QString thread_name_;
    bool started_ = false;
};

}  // namespace veldran::window
