/*
 * Runs submitted callables one after another on a thread that the first accepted submission
 * starts. Submitter and thread meet in a shared State: submit appends under its mutex and signals,
 * and the thread's loop takes from the front. Shutdown sets a closing flag there, which the loop
 * tests before it takes more work, so closing wins over whatever is still queued.
 */
#include "window/common/single_worker_queue.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace veldran::window {

struct SingleWorkerQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool closing = false;
};

SingleWorkerQueue::SingleWorkerQueue(QString thread_name)
    : state_(std::make_shared<State>()), thread_name_(std::move(thread_name))
{
}

SingleWorkerQueue::~SingleWorkerQueue() { shutdown(); }

void SingleWorkerQueue::submit(std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> guard(state_->mutex);
        if (state_->closing) {
            return;
        }
        state_->work.push_back(std::move(work));
    }
    state_->wake.notify_one();
    if (started_) {
        return;
    }
    started_ = true;
    // The thread keeps the state alive by itself; the queue object may go first.
    QThread *thread = QThread::create([state = state_] {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->wake.wait(lock, [&] { return state->closing || !state->work.empty(); });
                if (state->closing) {
                    return;
                }
                next = std::move(state->work.front());
                state->work.pop_front();
            }
            // Runs with the mutex released, so a long piece does not hold up submit or shutdown.
            next();
        }
    });
    thread->setObjectName(thread_name_);
    // The thread object has no parent, so it deletes itself once its loop has returned.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void SingleWorkerQueue::shutdown()
{
    cancel_->set();
    {
        const std::lock_guard<std::mutex> guard(state_->mutex);
        state_->closing = true;
        state_->work.clear();
    }
    state_->wake.notify_all();
}

}  // namespace veldran::window
