#pragma once

// An import of transcripts into the corpus, one text at a time, without blocking the
// window. The job lives on the interface thread and drives each text through its chain:
// preparation on a worker thread, the interactive steps and the commit on the interface
// thread, the rows on another worker thread. Every text ends with one outcome; the job
// ends with the summary (or, cancelled by the user, a toast) and deletes itself once it is
// finished and none of its workers is left.

#include "base/cancel_event.h"
#include "base/progress_meter.h"
#include "storage/import/import_pipeline.h"
#include "worker/import_workers.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class Main;
class QThreadPool;
class QTimer;
class VeldranExportProgressPopup;

class FileImportJob : public QObject {
    Q_OBJECT

public:
    static inline const QString CANCELLED_TOAST = QStringLiteral(
        "Import cancelled. Completed texts were kept; the current and remaining files were not changed.");
    static constexpr int CANCELLED_TOAST_MS = 6000;
    // How often the percentage follows the current file's workers, so that one large file
    // does not sit at its first figure until it is done.
    static constexpr int FILE_PROGRESS_INTERVAL_MS = 100;
    // The popup's status and counts are put up at most this often.
    static constexpr int PROGRESS_UPDATE_INTERVAL_MS = 40;
    // The part of a file's step that its preparation fills; building its rows fills the rest.
    static constexpr double PREPARATION_SHARE = 0.5;
    // How many files after the current one are read ahead, at most. Reading a file takes
    // about as long as the window's steps for one, yet those steps vary from file to file
    // (one with many questions takes several times one with none): with the next file alone
    // read ahead the window waited for it after about every other file, and with three the
    // reading still stood idle behind files of many questions while the window caught up.
    static constexpr int READ_AHEAD = 8;
    // The first of those files are read ahead whatever their size; one after them only
    // while the files read ahead and waiting, it with them, come to no more than
    // READ_AHEAD_BYTES, as each waits whole in memory at several times its size.
    static constexpr int READ_AHEAD_ANY_SIZE = 3;
    static constexpr qint64 READ_AHEAD_BYTES = 8 * 1024 * 1024;

    FileImportJob(Main *owner, QStringList files, VeldranExportProgressPopup *progress_dialog);
    ~FileImportJob() override;

    Main *const owner;
    const QStringList files;
    const int total;
    // Closed and deleted by the finish, possibly inside a prompt's loop: never held raw.
    QPointer<VeldranExportProgressPopup> progress_dialog;
    const std::shared_ptr<veldran::CancelEvent> cancel_event = std::make_shared<veldran::CancelEvent>();
    std::vector<veldran::corpus_import::ImportOutcome> outcomes;
    int position = 0;
    veldran::ImportCandidatePtr current_candidate;
    std::optional<QString> current_replace_name;

    bool is_finished() const { return _finished; }
    int running_thread_count() const { return _workers.size(); }

    // Once, after the starter has stored the job as the window's running import.
    void start();
    // Cancels without notice, waits for the worker threads and finishes at once.
    void shutdown();

signals:
    // Whether the job completed (false: cancelled), and its outcomes.
    void finished(bool completed, const std::vector<veldran::corpus_import::ImportOutcome> &outcomes);

public slots:
    void cancel(bool notify = true);

protected slots:
    virtual void _start_next_file();
    void _candidate_prepared(const QVariant &candidate);
    void _rows_prepared(const QVariant &rows);
    void _worker_failed(const QString &message);
    void _worker_cancelled();

protected:
    // Counts the job's slots on the stack: a prompt of a step runs a local event loop in
    // which a cancel can finish the job, and the job must outlive the step that waits.
    class SlotScope {
    public:
        explicit SlotScope(FileImportJob &job);
        ~SlotScope();
        SlotScope(const SlotScope &) = delete;
        SlotScope &operator=(const SlotScope &) = delete;

    private:
        FileImportJob &job_;
    };

    void _start_worker(veldran::ImportWorkerBase *worker, void (FileImportJob::*prepared_slot)(const QVariant &),
                       void (FileImportJob::*failed_slot)(const QString &) = &FileImportJob::_worker_failed);
    void _complete_current_file();
    // Adds `current_candidate`, whose rows are built, and moves on to the next file.
    void commit_current_candidate();
    // The checks every next-file step begins with: false when the job is or has now
    // been finished (cancelled, or every file done).
    bool _take_next_file();
    virtual void _finish(bool cancelled);
    // After a step of the current file: true when the job is finished, or was cancelled in
    // the step's prompts and is now finished.
    bool stopped_in_step();
    // The name of the file at `position`: the final component of its path.
    QString current_file_name() const;
    void record(const QString &name, const QString &state, const QString &detail = QString());
    double elapsed_seconds() const;
    void set_status(const QString &text);
    // The meter the workers of the file at `position` fill, from 0 to 1.
    const std::shared_ptr<veldran::ProgressMeter> &file_progress() const { return _file_progress; }

private:
    // The files after the current one are read while the current one is asked about and
    // added: reading does not depend on the corpus, and the user no longer waits for it
    // after answering. Each result waits here until its file's turn comes.
    struct NextFile {
        int position = -1;
        // The file's size when its reading began.
        qint64 bytes = 0;
        std::shared_ptr<veldran::ProgressMeter> progress;
        bool done = false;
        // Its turn came before its reading ended.
        bool awaited = false;
        QVariant candidate;
        std::optional<QString> failure;
    };

    // Deletes the job, deferred, once it is finished, without workers and outside its slots.
    void release_if_done();
    // After the run of `worker` ended, its report already delivered.
    void worker_ended(veldran::ImportWorkerBase *worker);
    void show_file_progress();
    // Starts reading the transcripts among the next READ_AHEAD files that are not read yet,
    // as far as READ_AHEAD_BYTES allows.
    void start_reading_next_file();
    // The file at `position` being read or read ahead; null when none is.
    NextFile *next_file_at(int position);
    // Passes the current file, read ahead, on as its own worker's report would; false while
    // it is being read.
    bool take_next_file_read();
    // The reading of the file at `position` ended with its candidate or its failure.
    void next_file_read(int position, const QVariant &candidate, const std::optional<QString> &failure);

    // The files read ahead, in file order.
    std::deque<NextFile> _next_files;

    // Those started whose run has not yet ended.
    QSet<veldran::ImportWorkerBase *> _workers;
    // The threads the workers run on, kept from file to file.
    std::unique_ptr<QThreadPool> _pool;
    // The texts prepared so far, which the files holding the same bytes are made from.
    std::shared_ptr<veldran::corpus_import::PreparedTexts> _prepared_texts =
        std::make_shared<veldran::corpus_import::PreparedTexts>();
    bool _finished = false;
    bool _notify_cancel = true;
    int _active_slots = 0;
    bool _delete_scheduled = false;
    QElapsedTimer _started_at;
    // A new one for every file, so a worker still ending cannot write into the next file's.
    std::shared_ptr<veldran::ProgressMeter> _file_progress = std::make_shared<veldran::ProgressMeter>();
    QTimer *_progress_timer = nullptr;
};

class PastedImportJob : public FileImportJob {
    Q_OBJECT

public:
    PastedImportJob(Main *owner, QString file_name, QString text, VeldranExportProgressPopup *progress_dialog);

    const QString file_name;
    const QString text;

protected slots:
    void _start_next_file() override;

protected:
    void _finish(bool cancelled) override;
};
