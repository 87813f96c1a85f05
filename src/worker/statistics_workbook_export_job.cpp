/*
 * Drives one workbook export from the interface thread. The constructor wires a worker to a new
 * thread, and start shows the progress and sets the thread going. The worker's outcome arrives as
 * a queued call, settles the job's flags and tells the owner, and also makes the thread quit. The
 * thread's end then leads to the release, which reports to the owner and schedules the deletion of
 * thread and job. Cancelling only sets a shared event; the worker's answer still decides the
 * outcome.
 */
#include "worker/statistics_workbook_export_job.h"

#include "worker/statistics_workbook_export_worker.h"

#include <QFileInfo>

#include <algorithm>

namespace veldran {

QString statistics_export_success_toast(const QString &destination)
{
    return QStringLiteral("Exported complete Corpus Statistics to ") + QFileInfo(destination).fileName() +
           QLatin1Char('.');
}

QString statistics_export_failure_notice(const QString &message)
{
    return QStringLiteral("VELDRAN could not export the Excel workbook.\n\n") + message;
}

StatisticsWorkbookExportJob::StatisticsWorkbookExportJob(StatisticsWorkbookExportOwner *owner, QObject *parent,
                                                         QString destination, CorpusStatisticsRecordPtr statistics,
                                                         StatisticsWorkbookMetadata metadata)
    : QObject(parent), owner_(owner), destination_(std::move(destination)),
      cancel_event_(std::make_shared<CancelEvent>())
{
    // With 3 texts and 2 speakers the total is 1 + 3 + 2 = 6. Without statistics it stays at its
    // initial 1.
    if (statistics) {
        total_ = std::max(1, 1 + static_cast<int>(statistics->texts.size() + statistics->speakers.size()));
    }
    // The clock starts here and not in start, so the recorded seconds include any wait between the
    // two.
    started_at_.start();

    thread_ = new QThread(this);
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // Its deletion therefore has to be arranged separately: by the thread's finished signal, or by
    // the destructor if the thread was never started.
    worker_ =
        new StatisticsWorkbookExportWorker(destination_, std::move(statistics), std::move(metadata), cancel_event_);
    worker_->moveToThread(thread_);

    // The outcome slots run on this (the interface) thread before the thread is told to
    // quit; _release runs once the thread has ended.
    connect(thread_, &QThread::started, worker_, &StatisticsWorkbookExportWorker::run);
    connect(worker_, &StatisticsWorkbookExportWorker::progress, this, &StatisticsWorkbookExportJob::_update_progress);
    connect(worker_, &StatisticsWorkbookExportWorker::finished, this, &StatisticsWorkbookExportJob::_complete);
    connect(worker_, &StatisticsWorkbookExportWorker::cancelled, this, &StatisticsWorkbookExportJob::_cancelled);
    connect(worker_, &StatisticsWorkbookExportWorker::failed, this, &StatisticsWorkbookExportJob::_fail);
    connect(worker_, &StatisticsWorkbookExportWorker::finished, thread_, &QThread::quit);
    connect(worker_, &StatisticsWorkbookExportWorker::cancelled, thread_, &QThread::quit);
    connect(worker_, &StatisticsWorkbookExportWorker::failed, thread_, &QThread::quit);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(thread_, &QThread::finished, this, &StatisticsWorkbookExportJob::_release);
}

StatisticsWorkbookExportJob::~StatisticsWorkbookExportJob()
{
    // A thread that never ran emits no finished signal, so the deleteLater connected to it would
    // never come and the worker is deleted directly.
    if (!started_) {
        delete worker_;
        return;
    }
    // The owner may be going away already: stop the thread without calling it.
    notify_cancel_ = false;
    // Set directly and not through cancel, which would call the owner.
    cancel_event_->set();
    wait_for_thread();
}

void StatisticsWorkbookExportJob::start()
{
    // A second call does nothing, so the popup is shown and the thread started once per job.
    if (started_) {
        return;
    }
    started_ = true;
    owner_->show_statistics_export_progress(this, total_);
    thread_->start();
}

void StatisticsWorkbookExportJob::shutdown()
{
    // After an outcome this cancel has no effect, but the wait is still needed: the thread may not
    // have ended yet.
    cancel(false);
    wait_for_thread();
}

void StatisticsWorkbookExportJob::wait_for_thread()
{
    // Destroying a running QThread aborts the program. The writer checks for cancellation
    // before every row, so the wait is short; the queued quit of the outcome cannot
    // arrive while this thread waits, hence the direct one.
    if (started_ && thread_ && !thread_->isFinished()) {
        thread_->quit();
        thread_->wait();
    }
}

void StatisticsWorkbookExportJob::cancel(bool notify)
{
    if (finished_) {
        return;
    }
    // The latest call decides: a shutdown after the popup's cancel turns the toast off again.
    notify_cancel_ = notify;
    // This is a request, not an outcome, so finished_ stays false. If the workbook is completed
    // before the worker notices the event, _complete still runs and reports success.
    cancel_event_->set();
    owner_->set_statistics_export_cancelling();
}

void StatisticsWorkbookExportJob::_update_progress(const QString &stage, int processed, int total)
{
    if (finished_) {
        return;
    }
    owner_->update_statistics_export_progress(stage, processed, total);
}

void StatisticsWorkbookExportJob::_complete(const QString &destination)
{
    // The first outcome to arrive sets finished_; later outcomes and progress reports are then
    // ignored.
    if (finished_) {
        return;
    }
    finished_ = true;
    succeeded_ = true;
    // Fills the bar, for example 6 of 6, whatever step was reported last.
    owner_->update_statistics_export_progress(STATISTICS_EXPORT_FINISHING, total_, total_);
    owner_->hide_statistics_export_progress();
    owner_->show_toast(statistics_export_success_toast(destination), STATISTICS_EXPORT_SUCCESS_TOAST_MS);
}

void StatisticsWorkbookExportJob::_cancelled()
{
    if (finished_) {
        return;
    }
    finished_ = true;
    owner_->hide_statistics_export_progress();
    if (notify_cancel_) {
        owner_->show_toast(STATISTICS_EXPORT_CANCELLED_TOAST, STATISTICS_EXPORT_CANCELLED_TOAST_MS);
    }
}

void StatisticsWorkbookExportJob::_fail(const QString &message)
{
    if (finished_) {
        return;
    }
    finished_ = true;
    owner_->hide_statistics_export_progress();
    owner_->display_file_status(statistics_export_failure_notice(message));
}

// Runs after the outcome slot, whose call was queued to this object before the thread ended, so
// succeeded_ is settled by now. It stays false after a cancel or a failure.
void StatisticsWorkbookExportJob::_release()
{
    owner_->forget_statistics_export_job(this);
    // Nanoseconds become seconds: 2,500,000,000 is recorded as 2.5.
    owner_->record_performance(STATISTICS_EXPORT_PERFORMANCE_OPERATION,
                               static_cast<double>(started_at_.nsecsElapsed()) / 1e9, succeeded_, total_);
    owner_->finish_heavy_operation(STATISTICS_EXPORT_HEAVY_OPERATION);
    owner_->refresh_statistics_actions();
    emit finished(succeeded_);
    // Both deletions wait for the event loop, so the job is still valid while receivers of
    // finished run and until this slot returns.
    thread_->deleteLater();
    deleteLater();
}

}  // namespace veldran
