#include "window/project/background_read.h"

#include <QEventLoop>
#include <QTimer>

#include <pthread.h>

BackgroundRead::BackgroundRead(Work work) : state_(std::make_shared<State>())
{
    // The thread holds the state, not this object: what it writes is read only after the
    // wait for its end.
    thread_ = QThread::create([state = state_, work = std::move(work)] {
        pthread_setname_np(pthread_self(), "veldran-read");
        try {
            work(state->cancel, state->progress);
        } catch (...) {
            state->failure = std::current_exception();
        }
    });
    thread_->setObjectName(QStringLiteral("veldran-read"));
    thread_->start();
}

BackgroundRead::~BackgroundRead()
{
    state_->cancel.set();
    thread_->wait();
    delete thread_;
}

void BackgroundRead::wait(const std::function<void()> &each_tick)
{
    if (!thread_->isFinished()) {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(50);
        QObject::connect(&tick, &QTimer::timeout, &loop, [this, &loop, &each_tick] {
            if (each_tick) {
                each_tick();
            }
            // The end's signal is missed by a loop that starts after it was delivered.
            if (thread_->isFinished()) {
                loop.quit();
            }
        });
        QObject::connect(thread_, &QThread::finished, &loop, &QEventLoop::quit);
        tick.start();
        if (!thread_->isFinished()) {
            loop.exec();
        }
    }
    thread_->wait();
}

void BackgroundRead::cancel_and_wait()
{
    // Also once the read has ended: the one waiting on it has not yet seen the end.
    cancelled_ = true;
    state_->cancel.set();
    thread_->wait();
}

void BackgroundRead::rethrow_failure() const
{
    thread_->wait();
    if (state_->failure) {
        std::rethrow_exception(state_->failure);
    }
}
