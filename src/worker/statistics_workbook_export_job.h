#pragma once

// One cancellable export of the complete statistics workbook off the interface thread.
// The job lives on the interface thread, owns the worker's thread, turns the worker's
// progress and its one outcome into what the owning window shows, and returns the
// heavy-operation slot once the thread has ended. The window is reached only through
// StatisticsWorkbookExportOwner, so the job needs no widget.

#include "analysis/statistics/corpus_statistics.h"
#include "base/cancel_event.h"
#include "storage/statistics_workbook_writer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>

namespace veldran {

class StatisticsWorkbookExportJob;
class StatisticsWorkbookExportWorker;

// The texts and keys of the export.
inline const QString STATISTICS_EXPORT_HEAVY_OPERATION = QStringLiteral("statistics_export");
inline const QString STATISTICS_EXPORT_PERFORMANCE_OPERATION = QStringLiteral("Statistics export");
inline const QString STATISTICS_EXPORT_PROGRESS_TITLE = QStringLiteral("Exporting Corpus Statistics");
inline const QString STATISTICS_EXPORT_FIRST_STAGE = QStringLiteral("Preparing Summary");
inline const QString STATISTICS_EXPORT_CANCELLING = QStringLiteral("Cancelling");
inline const QString STATISTICS_EXPORT_FINISHING = QStringLiteral("Finishing Workbook");
inline const QString STATISTICS_EXPORT_CANCELLED_TOAST =
    QStringLiteral("Export cancelled. No incomplete workbook was saved.");
inline constexpr int STATISTICS_EXPORT_SUCCESS_TOAST_MS = 6000;
inline constexpr int STATISTICS_EXPORT_CANCELLED_TOAST_MS = 5000;

// "Exported complete Corpus Statistics to <file name>."
QString statistics_export_success_toast(const QString &destination);
// "VELDRAN could not export the Excel workbook.", a blank line and the error's message.
QString statistics_export_failure_notice(const QString &message);

// What the job asks of the window that owns it. Every call comes on the interface thread.
class StatisticsWorkbookExportOwner {
public:
    virtual ~StatisticsWorkbookExportOwner() = default;

    // Shows the progress popup (title STATISTICS_EXPORT_PROGRESS_TITLE, first status
    // STATISTICS_EXPORT_FIRST_STAGE, cancellable, at 0 of total) non-modally; its cancel
    // button and Escape call job->cancel().
    virtual void show_statistics_export_progress(StatisticsWorkbookExportJob *job, int total) = 0;
    // Sets the popup's status line and its progress.
    virtual void update_statistics_export_progress(const QString &stage, int processed, int total) = 0;
    // Shows STATISTICS_EXPORT_CANCELLING and disables the popup's cancel button.
    virtual void set_statistics_export_cancelling() = 0;
    // Closes the popup without it emitting anything.
    virtual void hide_statistics_export_progress() = 0;

    virtual void show_toast(const QString &message, int duration_ms) = 0;
    // A one-button notice titled "Information".
    virtual void display_file_status(const QString &message) = 0;
    // A content-free performance record, not shown in the workspace.
    virtual void record_performance(const QString &operation, double seconds, bool success, int result_count) = 0;
    virtual void finish_heavy_operation(const QString &key) = 0;
    // Forgets the job when it is the owner's running export.
    virtual void forget_statistics_export_job(StatisticsWorkbookExportJob *job) = 0;
    // Refreshes the Statistics workspace's controls from whether statistics are shown.
    virtual void refresh_statistics_actions() = 0;
};

class StatisticsWorkbookExportJob : public QObject {
    Q_OBJECT

public:
    // The statistics and metadata are the job's own; nothing else changes them.
    StatisticsWorkbookExportJob(StatisticsWorkbookExportOwner *owner, QObject *parent, QString destination,
                                CorpusStatisticsRecordPtr statistics, StatisticsWorkbookMetadata metadata);
    // A thread still running is cancelled without a toast and waited for first.
    ~StatisticsWorkbookExportJob() override;

    const QString &destination() const { return destination_; }
    // 1 + text-file rows + speaker rows.
    int total() const { return total_; }
    bool cancel_requested() const { return cancel_event_->is_set(); }
    // The worker, for observers that connect before start.
    StatisticsWorkbookExportWorker *worker() const { return worker_; }

    // Shows the progress popup and starts the worker's thread.
    void start();
    // For the window's closing: cancels without a toast and waits until the worker's
    // thread has ended, so that nothing is destroyed while it runs. The outcome slots
    // still run from the event loop if it goes on.
    void shutdown();

signals:
    // Once, when the job is released: whether the workbook was written.
    void finished(bool succeeded);

public slots:
    // The popup's cancel; a direct call may pass false to cancel without the toast.
    void cancel(bool notify = true);

private slots:
    void _update_progress(const QString &stage, int processed, int total);
    void _complete(const QString &destination);
    void _cancelled();
    void _fail(const QString &message);
    void _release();

private:
    void wait_for_thread();

    StatisticsWorkbookExportOwner *owner_;
    QString destination_;
    int total_ = 1;
    std::shared_ptr<CancelEvent> cancel_event_;
    bool finished_ = false;
    bool succeeded_ = false;
    bool notify_cancel_ = true;
    bool started_ = false;
    QElapsedTimer started_at_;
    // Guarded: release schedules the thread's deletion before the job's own.
    QPointer<QThread> thread_;
    StatisticsWorkbookExportWorker *worker_ = nullptr;
};

}  // namespace veldran
