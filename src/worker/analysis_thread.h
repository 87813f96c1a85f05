#pragma once

// The one way an analysis run is wired to its thread. Every ending of the run (its result,
// its cancellation or its failure) quits the thread and deletes the worker, and the
// finished thread deletes itself, so nothing of a run outlives it.
//
// The failure handler is connected first and with Qt::BlockingQueuedConnection: the worker
// thread waits until the handler has returned, so whatever the handler records is in
// place before the thread's `finished` reaches the caller. The interface thread must
// therefore keep processing events while a run may fail, and never block-wait on the
// thread (QThread::wait) while it runs.

#include "worker/worker.h"

#include <QString>
#include <QVariantList>

#include <functional>

class QThread;

namespace veldran {

using AnalysisFailureHandler =
    std::function<void(const QString &operation, const QString &error_type, const QVariantList &stack)>;

// Makes a thread for `worker` (which must have no parent), moves the worker to it and
// connects: the thread's start to `run_slot`; analysis_failed to `on_failure`, run in the
// thread of `failure_context`; every ending signal to the thread's quit and the worker's
// deleteLater; the thread's finished to its own deleteLater. Connect the run's progress
// and result handlers before, and the thread's finished to the caller's finish slot after,
// then start the thread.
QThread *new_analysis_thread(Worker *worker, Worker::RunSlot run_slot, QObject *failure_context,
                             AnalysisFailureHandler on_failure);

}  // namespace veldran
