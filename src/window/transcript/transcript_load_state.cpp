// The Transcript workspace's loads outliving their turn: each replaced load ends on its own
// thread, and closing waits for all of them.

#include "window/transcript/transcript_area.h"

#include <QCoreApplication>
#include <QEvent>

void TranscriptArea::drop_current_load()
{
    ++_file_view_load_id;
    file_view_thread = nullptr;
    file_view_worker = nullptr;
    _file_view_started_at_ns.reset();
    _pending_file_view_highlight.reset();
}

void TranscriptArea::shutdown_load_threads()
{
    // A failing load waits on its blocking report to this thread: keep delivering queued
    // calls while waiting, or the two threads would wait for each other.
    const QList<QPointer<QThread>> threads = _file_view_threads;
    for (const QPointer<QThread> &thread : threads) {
        if (thread) {
            thread->quit();
        }
    }
    for (QPointer<QThread> thread : threads) {
        while (!thread.isNull() && !thread->wait(10)) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }
}
