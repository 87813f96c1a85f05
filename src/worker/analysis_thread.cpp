/*
 * Builds the thread for one worker and connects its start, its failure report and its ending
 * signals, so that whichever ending comes first shuts the run down.
 */
#include "worker/analysis_thread.h"

#include <QThread>

namespace veldran {

namespace {

template <class Signal>
void end_run_on(Worker *worker, QThread *thread, Signal signal)
{
    // The QThread object belongs to the thread that created it, so this quit is queued there and
    // takes effect only while that thread delivers events.
    QObject::connect(worker, signal, thread, &QThread::quit);
    QObject::connect(worker, signal, worker, &QObject::deleteLater);
}

}  // namespace

QThread *new_analysis_thread(Worker *worker, Worker::RunSlot run_slot, QObject *failure_context,
                             AnalysisFailureHandler on_failure)
{
    auto *thread = new QThread();
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, run_slot);
    // Without a handler nothing blocks, and a failure still ends the run through the connections
    // below.
    if (on_failure) {
        QObject::connect(worker, &Worker::analysis_failed, failure_context, std::move(on_failure),
                         Qt::BlockingQueuedConnection);
    }
    end_run_on(worker, thread, &Worker::analysis_failed);
    end_run_on(worker, thread, &Worker::file_view_attributes);
    end_run_on(worker, thread, &Worker::conc_attributes);
    end_run_on(worker, thread, &Worker::word_list_attributes);
    end_run_on(worker, thread, &Worker::word_comparison_attributes);
    end_run_on(worker, thread, &Worker::sequence_attributes);
    end_run_on(worker, thread, &Worker::concordance_cancelled);
    end_run_on(worker, thread, &Worker::word_list_cancelled);
    end_run_on(worker, thread, &Worker::sequence_cancelled);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return thread;
}

}  // namespace veldran
