// One corpus statistics computation: requested, queued or withdrawn, run on its own thread
// over the immutable corpus table of the click, installed only for the corpus revision it
// was computed for, and torn down with its elapsed time.

#include "window/core/main_window.h"
#include "window/shell/results_card_parts.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/statistics/corpus_statistics.h"
#include "base/python_number.h"
#include "worker/corpus_statistics_worker.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// The name under which a run is requested, withdrawn and released; these calls must agree on it,
// or a finished run would not free its own claim.
const QString STATISTICS_KEY = QStringLiteral("statistics");
const QString STATISTICS_LABEL = QStringLiteral("Corpus Statistics");

}  // namespace

// The worker gets no parent, because Qt refuses to move an object with a parent to another thread.
// A path or signature absent from the hand-over is passed as a null QString.
veldran::CorpusStatisticsWorker *Main::new_corpus_statistics_worker(const veldran::CorpusTablePtr &rows, int revision,
                                                                    bool keep_apostrophe)
{
    WordListAnalysisOptions options;
    options.keep_apostrophe_forms = keep_apostrophe;
    const BaselineHandOver hand_over = word_list_baseline_worker_options(options);
    return new veldran::CorpusStatisticsWorker(rows, revision, keep_apostrophe, hand_over.word_count_index,
                                               hand_over.word_count_index_path.value_or(QString()),
                                               hand_over.word_count_index_signature.value_or(QString()),
                                               hand_over.word_list_baseline_cache_key);
}

// Skips the shortcut that shows a current result again, but a run in progress still makes this a
// no-op and a waiting request is still withdrawn.
void Main::refresh_corpus_statistics() { generate_corpus_statistics(true); }

// Returns nullopt when a run is in progress or a waiting request was withdrawn, true when a result
// was shown or a run was started or left waiting, and false when there is no corpus or the
// analyses are shut down. `heavy_claimed` marks the call made by the starter below, which also
// passes the table, revision and apostrophe rule of the click.
std::optional<bool> Main::generate_corpus_statistics(bool force, bool heavy_claimed,
                                                     const std::optional<veldran::CorpusTablePtr> &request_table,
                                                     int request_revision, bool request_apostrophe)
{
    if (_statistics_generation_running) {
        return std::nullopt;
    }
    // A second request while the first still waits takes it back. The starter's call skips this,
    // so that it cannot withdraw itself.
    if (!heavy_claimed && heavy_operation_is_queued(STATISTICS_KEY)) {
        cancel_queued_heavy_operation(STATISTICS_KEY, STATISTICS_LABEL);
        return std::nullopt;
    }
    if (!force && !request_table && _statistics_results_current()) {
        _populate_statistics(_statistics_cache);
        return true;
    }
    if (!combined_files_lines || combined_files_lines->empty()) {
        show_toast(QStringLiteral("There is no corpus to analyse."));
        return false;
    }
    // The request keeps the table and revision of the click: a run that waited computes
    // what was asked for, and its result is dropped if the corpus moved on meanwhile.
    const veldran::CorpusTablePtr table = request_table ? *request_table : combined_files_lines;
    const int revision = request_table ? request_revision : _corpus_revision;
    const bool apostrophe = request_table ? request_apostrophe : keep_apostrophe_forms;
    if (!heavy_claimed) {
        // Captures copies, so that a later change of corpus or apostrophe rule does not alter what
        // the waiting run computes.
        const auto starter = [this, table, revision, apostrophe] {
            return generate_corpus_statistics(true, true, table, revision, apostrophe).value_or(false);
        };
        // Without an immediate grant the call still returns true; the run then begins through
        // `starter`, which comes back with the claim already held and passes over this block.
        if (!request_heavy_operation(STATISTICS_KEY, STATISTICS_LABEL, starter)) {
            _set_statistics_actions(_statistics_cache != nullptr);
            return true;
        }
    }
    // A claim obtained just above is given back here, since no thread will start whose end would
    // release it.
    if (_analyses_shut_down) {
        if (!heavy_claimed) {
            finish_heavy_operation(STATISTICS_KEY);
        }
        return false;
    }

    _statistics_generation_running = true;
    _statistics_generation_failed = false;
    // The worker's signal brings back only the record and revision, so the rule is kept here until
    // the result is installed.
    _statistics_generation_apostrophe = apostrophe;
    begin_statistics_elapsed_time();
    if (statistics_progress) {
        statistics_progress->setValue(0);
        statistics_progress->show();
    }
    _set_statistics_actions(_statistics_cache != nullptr);

    auto *thread = new QThread(this);
    veldran::CorpusStatisticsWorker *worker = new_corpus_statistics_worker(table, revision, apostrophe);
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &veldran::CorpusStatisticsWorker::run);
    if (statistics_progress) {
        connect(worker, &veldran::CorpusStatisticsWorker::progress, statistics_progress.data(),
                &QProgressBar::setValue);
    }
    // Delivered through this thread's event loop ahead of the quit connected below, so the result
    // is in place before the teardown looks at the cache.
    connect(worker, &veldran::CorpusStatisticsWorker::finished, this,
            [this](const veldran::CorpusStatisticsRecordPtr &record, int record_revision) {
                _finish_corpus_statistics(record, record_revision);
            });
    // Blocks the worker's thread until the failure is noted, so that the flag is set before the
    // thread can end and the teardown reads it.
    connect(
        worker, &veldran::CorpusStatisticsWorker::failed, this,
        [this](const QString &error_type) { _fail_corpus_statistics(error_type); }, Qt::BlockingQueuedConnection);
    // The thread's event loop goes on after `run` returns, so each of the three outcomes must quit
    // it. Otherwise the teardown never comes, the running flag stays set and later requests are
    // turned away.
    connect(worker, &veldran::CorpusStatisticsWorker::finished, thread, &QThread::quit);
    connect(worker, &veldran::CorpusStatisticsWorker::failed, thread, &QThread::quit);
    connect(worker, &veldran::CorpusStatisticsWorker::interrupted, thread, &QThread::quit);
    connect(thread, &QThread::finished, this, &Main::_statistics_thread_finished);
    _statistics_thread = thread;
    _statistics_worker = worker;
    thread->start();
    return true;
}

void Main::_finish_corpus_statistics(const std::shared_ptr<const veldran::CorpusStatisticsRecord> &result, int revision)
{
    // A result for revision 4 that arrives when the corpus is at 5 is dropped, and the earlier
    // cached result stays as it was.
    if (!result || revision != _corpus_revision || _analyses_shut_down) {
        return;
    }
    std::shared_ptr<const veldran::CorpusStatisticsRecord> installed = result;
    // The index moves to the window's word caches under its own key. The record is const, so a
    // copy without the index is installed, and the cached statistics do not keep the index alive.
    if (result->_word_count_index) {
        const WordIndexPtr &index = result->_word_count_index;
        const veldran::analysis_index::CacheKey key = index->cache_key();
        _word_count_index_cache[key] = index;
        _word_list_corpus_baseline_cache[key] = {index->corpus_total(), index->corpus_unique()};
        auto copy = std::make_shared<veldran::CorpusStatisticsRecord>(*result);
        copy->_word_count_index.reset();
        installed = copy;
    }
    _statistics_cache = installed;
    _statistics_cache_revision = revision;
    // Takes the rule the run used, not the current setting, which may have changed since the
    // click.
    _statistics_cache_apostrophe = _statistics_generation_apostrophe;
    _statistics_generated_at = QDateTime::currentDateTime();
    _populate_statistics(installed);
}

void Main::_fail_corpus_statistics(const QString &)
{
    // Set ahead of the shutdown check, so the teardown knows of the failure even when no message
    // is shown.
    _statistics_generation_failed = true;
    // Nothing of a failing run reaches a window that is closing.
    if (_analyses_shut_down || _heavy_operation_shutting_down) {
        return;
    }
    show_toast(QStringLiteral("Statistics could not be generated. Existing statistics and project data were not "
                              "changed."),
               7000);
}

void Main::_statistics_thread_finished()
{
    // The end of a thread other than the current one is ignored; a direct call has no sender and
    // goes through.
    QObject *origin = sender();
    if (origin != nullptr && origin != _statistics_thread.data()) {
        return;
    }
    const bool failed = _statistics_generation_failed;
    _statistics_generation_running = false;
    // During shutdown the clock is only stopped, and no performance entry is recorded.
    if (!_analyses_shut_down) {
        finish_statistics_elapsed_time(!failed);
    } else if (statistics_elapsed_timer) {
        statistics_elapsed_timer->stop();
    }
    _statistics_generation_failed = false;
    if (statistics_progress) {
        statistics_progress->hide();
    }
    _set_statistics_actions(_statistics_cache != nullptr);
    if (_statistics_worker) {
        _statistics_worker->deleteLater();
    }
    if (_statistics_thread) {
        _statistics_thread->deleteLater();
    }
    // `deleteLater` leaves the objects alive until the event loop deletes them, so the pointers
    // are cleared by hand rather than left to become null.
    _statistics_worker = nullptr;
    _statistics_thread = nullptr;
    // Comes last, so that a statistics run started by this release finds the running flag and
    // pointers already cleared.
    finish_heavy_operation(STATISTICS_KEY);
}

// Switching the apostrophe rule makes the result stale without discarding it; switching back at
// the same revision makes it current again.
bool Main::_statistics_results_current() const
{
    return _statistics_cache != nullptr && _statistics_cache_revision == _corpus_revision &&
           _statistics_cache_apostrophe == keep_apostrophe_forms;
}

void Main::begin_statistics_elapsed_time()
{
    _statistics_generation_started_at = monotonic_seconds();
    if (statistics_time_label) {
        statistics_time_label->setText(QStringLiteral("Time: 0.00 seconds"));
    }
    if (statistics_elapsed_timer) {
        statistics_elapsed_timer->start();
    }
}

std::optional<double> Main::update_statistics_elapsed_time()
{
    return veldran::window::show_elapsed_time(_statistics_generation_started_at, monotonic_seconds(),
                                              _statistics_last_elapsed_seconds, statistics_time_label);
}

void Main::finish_statistics_elapsed_time(bool success)
{
    if (statistics_elapsed_timer) {
        statistics_elapsed_timer->stop();
    }
    // With no start time there is nothing to record, so a second call after the reset below has no
    // effect.
    if (!_statistics_generation_started_at) {
        return;
    }
    // Must precede the reset, as the final figure is worked out from the start time.
    const double elapsed = update_statistics_elapsed_time().value_or(0.0);
    _statistics_generation_started_at.reset();
    record_performance(QStringLiteral("Statistics"), elapsed, {}, success);
}
