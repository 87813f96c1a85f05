#pragma once

// A read of project files that the window waits for: it runs on a thread of its own while
// the interface thread waits in a local event loop, so the window paints and answers
// meanwhile. A project of millions of lines takes a second or more to read, and so does a
// recovery copy of it.

#include "base/cancel_event.h"
#include "base/progress_meter.h"

#include <QThread>

#include <exception>
#include <functional>
#include <memory>

class BackgroundRead {
public:
    // What runs on the read's thread. It keeps what it reads in what it captured, which
    // the waiting side reads once the wait is over; it must touch nothing of the window's.
    using Work = std::function<void(const veldran::CancelEvent &cancel, veldran::ProgressMeter &progress)>;

    // Starts the read at once.
    explicit BackgroundRead(Work work);
    // Asks a read still running to stop and waits for its thread.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead &) = delete;
    BackgroundRead &operator=(const BackgroundRead &) = delete;

    // Lets the window's events through until the read has ended; `each_tick` runs every
    // 50 ms meanwhile (the progress shown). A quit of the application ends the loop early;
    // the wait for the thread still follows.
    void wait(const std::function<void()> &each_tick = {});
    // Asks the read to stop and waits for its thread: the one waiting on it drops what it
    // read. The cancel event reaches the storage's load through the work, which stops it
    // soon.
    void cancel_and_wait();
    bool cancelled() const { return cancelled_; }
    double fraction() const { return state_->progress.fraction(); }
    // Throws again what the work threw, once it has ended.
    void rethrow_failure() const;

private:
    struct State {
        veldran::CancelEvent cancel;
        veldran::ProgressMeter progress;
        std::exception_ptr failure;
    };
    std::shared_ptr<State> state_;
    QThread *thread_ = nullptr;
    bool cancelled_ = false;
};
