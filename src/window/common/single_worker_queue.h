#pragma once

// One background thread that runs submitted work in order. Shutting it down never waits:
// queued work is dropped and the running piece ends on its own, so the work must hold
// only its own copies and never the object that submitted it.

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
    // Drops the queued work and lets the thread end after the piece it runs.
    void shutdown();

private:
    struct State;
    std::shared_ptr<State> state_;
    QString thread_name_;
    bool started_ = false;
};

}  // namespace veldran::window
