#include "window/import/file_import_job.h"

#include "analysis/index/parallel_items.h"
#include "base/error.h"
#include "base/unicode.h"
#include "widgets/veldran_export_progress_popup.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_area.h"
#include "window/import/import_part.h"

#include <QFileInfo>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ci = veldran::corpus_import;

namespace {

bool is_transcript_suffix(const QString &file_name)
{
    const QString suffix = ci::casefold_text(ci::split_last_extension(file_name).suffix);
    return suffix == QLatin1String(".txt") || suffix == QLatin1String(".docx");
}

}  // namespace

FileImportJob::SlotScope::SlotScope(FileImportJob &job) : job_(job) { ++job_._active_slots; }

FileImportJob::SlotScope::~SlotScope()
{
    --job_._active_slots;
    job_.release_if_done();
}

FileImportJob::FileImportJob(Main *owner_, QStringList files_, VeldranExportProgressPopup *progress_dialog_)
    : QObject(owner_), owner(owner_), files(std::move(files_)), total(static_cast<int>(files.size())),
      progress_dialog(progress_dialog_)
{
    _started_at.start();
    // A file's own worker and the reading of three files after it at once; the files read
    // further ahead wait their turn, and a file's own worker, which the window waits for,
    // goes before them. No more threads than the process has cores: on two, four readers
    // took turns with the window and each other, and the window's share of the work alone
    // grew by about a third.
    _pool = std::make_unique<QThreadPool>();
    _pool->setMaxThreadCount(
        static_cast<int>(std::clamp<std::size_t>(veldran::analysis_index::usable_cores(), 1, READ_AHEAD_ANY_SIZE + 1)));
    _progress_timer = new QTimer(this);
    _progress_timer->setInterval(FILE_PROGRESS_INTERVAL_MS);
    connect(_progress_timer, &QTimer::timeout, this, &FileImportJob::show_file_progress);
    if (progress_dialog_ != nullptr) {
        connect(progress_dialog_, &VeldranExportProgressPopup::canceled, this, [this] { cancel(true); });
        // Small files pass in well under a millisecond each, with three steps apiece.
        progress_dialog_->set_update_interval(PROGRESS_UPDATE_INTERVAL_MS);
    }
}

FileImportJob::~FileImportJob()
{
    // Deleted with its window while a worker runs: the worker is the job's child.
    _pool->waitForDone();
}

double FileImportJob::elapsed_seconds() const
{
    return std::max(0.0, static_cast<double>(_started_at.nsecsElapsed()) / 1e9);
}

QString FileImportJob::current_file_name() const
{
    return position < total ? QFileInfo(files[position]).fileName() : QString();
}

void FileImportJob::record(const QString &name, const QString &state, const QString &detail)
{
    outcomes.push_back(ci::ImportOutcome{name, state, detail});
}

void FileImportJob::set_status(const QString &text)
{
    if (!progress_dialog.isNull()) {
        progress_dialog->setLabelText(text);
    }
}

void FileImportJob::start()
{
    owner->import_part().import_area().set_controls_busy(true);
    owner->import_part().import_area().begin_coalesced_corpus_views();
    owner->begin_diagnostic_operation(QStringLiteral("import"), QStringLiteral("reading"));
    owner->services_shared().hold_prompt_scrim(true);
    if (!progress_dialog.isNull()) {
        progress_dialog->setProgress(0, total);
        owner->services_shared().show_csv_export_progress(progress_dialog);
    }
    _progress_timer->start();
    QTimer::singleShot(0, this, &FileImportJob::_start_next_file);
}

void FileImportJob::show_file_progress()
{
    if (_finished || progress_dialog.isNull() || position >= total) {
        return;
    }
    // Short of the whole file and rounded down to the figure shown, so that only completing
    // the file reaches the next step's figure; never below the figure its start showed.
    const double share = std::clamp(_file_progress->fraction(), 0.0, 0.999);
    const double within = std::floor(1000.0 * (position + share) / total) / 10.0;
    progress_dialog->setPercentage(std::max(100.0 * position / total, within));
}

bool FileImportJob::_take_next_file()
{
    if (_finished) {
        return false;
    }
    if (cancel_event->is_set()) {
        _finish(true);
        return false;
    }
    if (position >= total) {
        _finish(false);
        return false;
    }
    return true;
}

void FileImportJob::_start_next_file()
{
    const SlotScope scope(*this);
    if (!_take_next_file()) {
        return;
    }
    const QString name = current_file_name();
    if (!is_transcript_suffix(name)) {
        record(name, QStringLiteral("skipped"), QStringLiteral("unsupported file type"));
        _complete_current_file();
        return;
    }
    owner->services_shared().update_diagnostic_operation(QStringLiteral("reading"));
    set_status(QStringLiteral("Reading ") + name);
    if (NextFile *read = next_file_at(position)) {
        if (!take_next_file_read()) {
            read->awaited = true;
        }
        return;
    }
    auto *worker = new veldran::ImportPreparationWorker(files[position], cancel_event, owner->shared_state._local_now,
                                                        _prepared_texts);
    worker->report_progress_to(_file_progress, 0.0, PREPARATION_SHARE);
    _start_worker(worker, &FileImportJob::_candidate_prepared);
}

void FileImportJob::_candidate_prepared(const QVariant &prepared)
{
    const SlotScope scope(*this);
    if (_finished) {
        return;
    }
    if (cancel_event->is_set()) {
        _finish(true);
        return;
    }
    const QString name = current_file_name();
    const auto skip = [this, &name](const QString &detail) {
        record(name, QStringLiteral("skipped"), detail);
        _complete_current_file();
    };
    start_reading_next_file();
    owner->services_shared().update_diagnostic_operation(QStringLiteral("processing"));
    set_status(QStringLiteral("Checking ") + name);
    ci::ImportCandidate candidate = *veldran::import_candidate_of(prepared);
    if (!candidate.prepared_content_hash.isEmpty()) {
        owner->import_part().import_area().remember_content_hash(candidate.lines, candidate.prepared_content_hash);
    }

    // Each step may run a prompt, inside which a cancel can finish the job or set it
    // finishing: nothing of a cancelled job moves on, and its file's steps ask no more.
    const ImportArea::QuestionedImport questioned(owner->import_part().import_area(), this);
    auto conflict = owner->import_part().import_area().resolve_external_import_conflict(candidate);
    if (stopped_in_step()) {
        return;
    }
    if (!conflict) {
        skip(QStringLiteral("cancelled"));
        return;
    }
    candidate = std::move(conflict->first);
    const std::optional<QString> replace_name = conflict->second;

    owner->import_shared()._last_reviewed_text.reset();
    const QString formatting =
        owner->resolve_formatting_errors(candidate.errors, candidate.file_name, candidate.review_text, name);
    if (stopped_in_step()) {
        return;
    }
    if (formatting != QLatin1String("import")) {
        skip(QStringLiteral("review cancelled"));
        return;
    }
    owner->import_part().import_area().apply_reviewed_text(candidate);

    auto attributed = owner->import_shared().resolve_missing_speaker_attribution(candidate);
    if (stopped_in_step()) {
        return;
    }
    if (!attributed) {
        skip(QStringLiteral("speaker choice cancelled"));
        return;
    }
    // The commit below makes the text's record, which writes the resolutions off this thread.
    auto resolved = owner->import_part().import_area().resolve_speaker_code_conflicts(*attributed, replace_name, true);
    if (stopped_in_step()) {
        return;
    }
    if (!resolved) {
        skip(QStringLiteral("speaker identity not confirmed"));
        return;
    }
    current_candidate = std::make_shared<ci::ImportCandidate>(std::move(*resolved));
    current_replace_name = replace_name;
    set_status(QStringLiteral("Adding ") + name);
    if (ci::rows_for_current_lines(*current_candidate)) {
        commit_current_candidate();
        return;
    }
    current_candidate->prepared_rows.reset();
    auto *worker = new veldran::ImportRowsWorker(current_candidate, cancel_event);
    worker->report_progress_to(_file_progress, PREPARATION_SHARE, 1.0);
    _start_worker(worker, &FileImportJob::_rows_prepared);
}

bool FileImportJob::stopped_in_step()
{
    if (!_finished && cancel_event->is_set()) {
        _finish(true);
    }
    return _finished;
}

void FileImportJob::_rows_prepared(const QVariant &rows)
{
    const SlotScope scope(*this);
    if (_finished) {
        return;
    }
    if (cancel_event->is_set()) {
        _finish(true);
        return;
    }
    current_candidate->prepared_rows = veldran::corpus_rows_of(rows);
    current_candidate->prepared_rows_lines = current_candidate->lines;
    commit_current_candidate();
}

void FileImportJob::commit_current_candidate()
{
    try {
        // The candidate goes once committed: its metadata is taken, not copied.
        const QString name = current_candidate->file_name;
        owner->commit_import_candidate(std::move(*current_candidate), current_replace_name);
        record(name, QStringLiteral("imported"));
    } catch (const std::exception &error) {
        record(current_file_name(), QStringLiteral("problem"), QString::fromStdString(veldran::error_message(error)));
    }
    if (_finished) {
        return;
    }
    current_candidate.reset();
    current_replace_name.reset();
    _complete_current_file();
}

void FileImportJob::_worker_failed(const QString &message)
{
    const SlotScope scope(*this);
    if (_finished) {
        return;
    }
    record(current_file_name(), QStringLiteral("problem"), message);
    current_candidate.reset();
    current_replace_name.reset();
    _complete_current_file();
}

void FileImportJob::_worker_cancelled()
{
    const SlotScope scope(*this);
    if (!_finished) {
        _finish(true);
    }
}

void FileImportJob::start_reading_next_file()
{
    // Those read ahead of an earlier file are the first of them.
    while (!_next_files.empty() && _next_files.front().position <= position) {
        _next_files.pop_front();
    }
    qint64 waiting = 0;
    for (const NextFile &next : _next_files) {
        waiting += next.bytes;
    }
    const int last = std::min(total - 1, position + READ_AHEAD);
    for (int next = position + 1; next <= last; ++next) {
        const QFileInfo info(files[next]);
        if (next_file_at(next) != nullptr || !is_transcript_suffix(info.fileName())) {
            continue;
        }
        const qint64 bytes = std::max<qint64>(0, info.size());
        if (next > position + READ_AHEAD_ANY_SIZE && waiting + bytes > READ_AHEAD_BYTES) {
            break;
        }
        waiting += bytes;
        _next_files.push_back(
            NextFile{next, bytes, std::make_shared<veldran::ProgressMeter>(), false, false, QVariant(), std::nullopt});
        auto *worker = new veldran::ImportPreparationWorker(files[next], cancel_event, owner->shared_state._local_now,
                                                            _prepared_texts);
        worker->report_progress_to(_next_files.back().progress, 0.0, PREPARATION_SHARE);
        connect(worker, &veldran::ImportWorkerBase::prepared, this,
                [this, next](const QVariant &candidate) { next_file_read(next, candidate, std::nullopt); });
        connect(worker, &veldran::ImportWorkerBase::failed, this,
                [this, next](const QString &message) { next_file_read(next, QVariant(), message); });
        _start_worker(worker, nullptr, nullptr);
    }
}

FileImportJob::NextFile *FileImportJob::next_file_at(int file_position)
{
    const auto found = std::find_if(_next_files.begin(), _next_files.end(),
                                    [file_position](const NextFile &next) { return next.position == file_position; });
    return found == _next_files.end() ? nullptr : &*found;
}

bool FileImportJob::take_next_file_read()
{
    NextFile *current = next_file_at(position);
    if (current == nullptr || !current->done) {
        return false;
    }
    NextFile read = std::move(*current);
    _next_files.erase(_next_files.begin() + (current - &_next_files.front()));
    if (read.failure) {
        _worker_failed(*read.failure);
    } else {
        _candidate_prepared(read.candidate);
    }
    return true;
}

void FileImportJob::next_file_read(int file_position, const QVariant &candidate, const std::optional<QString> &failure)
{
    const SlotScope scope(*this);
    NextFile *read = next_file_at(file_position);
    if (_finished || read == nullptr) {
        return;
    }
    // As the current file's worker does, the last report after a cancel ends the job.
    if (cancel_event->is_set()) {
        _finish(true);
        return;
    }
    read->done = true;
    read->candidate = candidate;
    read->failure = failure;
    if (read->awaited) {
        take_next_file_read();
    }
}

void FileImportJob::_start_worker(veldran::ImportWorkerBase *worker,
                                  void (FileImportJob::*prepared_slot)(const QVariant &),
                                  void (FileImportJob::*failed_slot)(const QString &))
{
    // The worker stays on this thread, the job's child, and runs on one of the job's pool
    // threads: a new thread for every file cost the window a thread start and its end.
    worker->setParent(this);
    _workers.insert(worker);
    // A file read ahead has its reports connected by its reader.
    if (prepared_slot != nullptr) {
        connect(worker, &veldran::ImportWorkerBase::prepared, this, prepared_slot);
        connect(worker, &veldran::ImportWorkerBase::failed, this, failed_slot);
    }
    connect(worker, &veldran::ImportWorkerBase::cancelled, this, &FileImportJob::_worker_cancelled);
    _pool->start(
        [this, worker] {
            worker->run();
            // After the worker's one report, which is queued first.
            QMetaObject::invokeMethod(
                this, [this, worker] { worker_ended(worker); }, Qt::QueuedConnection);
        },
        prepared_slot != nullptr ? 1 : 0);
}

void FileImportJob::worker_ended(veldran::ImportWorkerBase *worker)
{
    _workers.remove(worker);
    delete worker;
    // A cancel that came after the worker's last report but before its run ended waited
    // for a report that no worker is left to give.
    if (!_finished && cancel_event->is_set() && _workers.isEmpty()) {
        const SlotScope scope(*this);
        _finish(true);
        return;
    }
    release_if_done();
}

void FileImportJob::_complete_current_file()
{
    ++position;
    const NextFile *read = next_file_at(position);
    _file_progress = read != nullptr ? read->progress : std::make_shared<veldran::ProgressMeter>();
    if (!progress_dialog.isNull()) {
        progress_dialog->setProgress(position, total);
    }
    QTimer::singleShot(0, this, &FileImportJob::_start_next_file);
}

void FileImportJob::cancel(bool notify)
{
    if (_finished) {
        return;
    }
    _notify_cancel = notify;
    cancel_event->set();
    owner->services_shared().update_diagnostic_operation(QStringLiteral("cancelling"));
    set_status(QStringLiteral("Cancelling"));
    if (!progress_dialog.isNull() && progress_dialog->cancel_button != nullptr) {
        progress_dialog->cancel_button->setEnabled(false);
    }
    // A question of this import's file waiting on screen asks about a file that will not be
    // added: it goes with the cancel, as its Escape would, rather than wait for an answer
    // that changes nothing.
    if (owner->import_part().import_area().questioning_for(this)) {
        owner->services_shared().dismiss_open_question();
    }
    if (_workers.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            const SlotScope scope(*this);
            _finish(true);
        });
    }
}

void FileImportJob::shutdown()
{
    if (_finished) {
        return;
    }
    cancel(false);
    _pool->waitForDone();
    const SlotScope scope(*this);
    _finish(true);
}

void FileImportJob::_finish(bool cancelled)
{
    if (_finished) {
        return;
    }
    _finished = true;
    _next_files.clear();
    // Everything after this reads the views as the last text left them.
    owner->import_part().import_area().end_coalesced_corpus_views();
    _progress_timer->stop();
    owner->services_shared().hold_prompt_scrim(false);
    if (cancelled) {
        for (int i = position; i < total; ++i) {
            record(QFileInfo(files[i]).fileName(), QStringLiteral("skipped"), QStringLiteral("cancelled"));
        }
    }
    owner->services_shared().hide_csv_export_progress(progress_dialog);
    owner->import_part().import_area().set_controls_busy(false);
    if (owner->import_part().import_area().file_import_job().data() == this) {
        owner->import_part().import_area().file_import_job() = nullptr;
    }
    // The recovery copies and the speakers' hover figures waited for the import's end.
    owner->project_shared().recovery_after_import();
    const auto imported = std::count_if(outcomes.begin(), outcomes.end(), [](const ci::ImportOutcome &outcome) {
        return outcome.state == QLatin1String("imported");
    });
    if (imported > 0) {
        owner->transcript_shared().schedule_speaker_tooltip_statistics();
    }
    owner->record_performance(QStringLiteral("Import"), elapsed_seconds(), {}, !cancelled, QString(), false,
                              static_cast<double>(imported));
    owner->finish_diagnostic_operation(QStringLiteral("import"),
                                       cancelled ? QStringLiteral("cancelled") : QStringLiteral("completed"));
    owner->services_shared().finish_heavy_operation(QStringLiteral("import"));
    if (cancelled) {
        if (_notify_cancel) {
            owner->show_toast(CANCELLED_TOAST, CANCELLED_TOAST_MS);
        }
    } else {
        owner->show_import_summary(outcomes, total > 1);
    }
    emit finished(!cancelled, outcomes);
    release_if_done();
}

void FileImportJob::release_if_done()
{
    if (_finished && _workers.isEmpty() && _active_slots == 0 && !_delete_scheduled) {
        _delete_scheduled = true;
        deleteLater();
    }
}

PastedImportJob::PastedImportJob(Main *owner_, QString file_name_, QString text_,
                                 VeldranExportProgressPopup *progress_dialog_)
    : FileImportJob(owner_, QStringList{file_name_}, progress_dialog_), file_name(std::move(file_name_)),
      text(std::move(text_))
{
    // The footer shows the import's own time: the waits in its prompts are taken off.
    owner->services_shared().begin_import_prompt_timing();
}

void PastedImportJob::_start_next_file()
{
    const SlotScope scope(*this);
    if (!_take_next_file()) {
        return;
    }
    owner->services_shared().update_diagnostic_operation(QStringLiteral("processing"));
    set_status(QStringLiteral("Preparing pasted text"));
    auto *worker =
        new veldran::PastedImportPreparationWorker(file_name, text, cancel_event, owner->shared_state._local_now);
    worker->report_progress_to(file_progress(), 0.0, PREPARATION_SHARE);
    _start_worker(worker, &PastedImportJob::_candidate_prepared);
}

void PastedImportJob::_finish(bool cancelled)
{
    if (!is_finished()) {
        const double waited = owner->services_shared().finish_import_prompt_timing();
        owner->import_part().import_area().finish_pasted_timing(
            cancelled ? std::nullopt : std::optional<double>(elapsed_seconds()), waited);
    }
    FileImportJob::_finish(cancelled);
}
