// One corpus statistics computation: requested, queued or withdrawn, run on its own thread
// over the immutable corpus table of the click, installed only for the corpus revision it
// was computed for, and torn down with its elapsed time.

#include "window/statistics/statistics_area.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/statistics/corpus_statistics.h"
#include "widgets/progress_bar_value.h"
#include "window/common/latest_progress.h"
#include "window/common/posted_layouts.h"
#include "window/common/results_card_parts.h"
#include "window/core/window_context.h"
#include "window/statistics/statistics_host.h"
#include "worker/corpus_statistics_worker.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <utility>

StatisticsArea::StatisticsArea(WindowContext &context, std::unique_ptr<StatisticsHost> host)
    : _context(context), _owned_host(std::move(host)), _host(*_owned_host)
{
}

StatisticsArea::~StatisticsArea() = default;

std::optional<bool> StatisticsArea::generate_corpus_statistics(
    bool force, bool heavy_claimed, const std::optional<veldran::CorpusTablePtr> &request_table, int request_revision,
    bool request_apostrophe)
{
    if (_statistics_generation_running) {
        return std::nullopt;
    }
    if (!heavy_claimed && _host.statistics_run_queued()) {
        _host.withdraw_queued_statistics_run();
        return std::nullopt;
    }
    if (!force && !request_table && results_current()) {
        _host.show_statistics_result(_statistics_cache);
        return true;
    }
    const veldran::CorpusTablePtr corpus = _host.statistics_corpus_table();
    if (!corpus || corpus->empty()) {
        _context.show_toast(QStringLiteral("There is no corpus to analyse."));
        return false;
    }
    // The request keeps the table and revision of the click: a run that waited computes
    // what was asked for, and its result is dropped if the corpus moved on meanwhile.
    const veldran::CorpusTablePtr table = request_table ? *request_table : corpus;
    const int revision = request_table ? request_revision : _host.statistics_corpus_revision();
    const bool apostrophe = request_table ? request_apostrophe : _host.statistics_keep_apostrophe_forms();
    if (!heavy_claimed) {
        const auto starter = [this, table, revision, apostrophe] {
            return generate_corpus_statistics(true, true, table, revision, apostrophe).value_or(false);
        };
        if (!_host.claim_statistics_run(starter)) {
            _host.refresh_statistics_commands();
            return true;
        }
    }
    if (_host.statistics_analyses_shut_down()) {
        if (!heavy_claimed) {
            _host.release_statistics_run();
        }
        return false;
    }

    _statistics_generation_running = true;
    _statistics_generation_failed = false;
    _statistics_generation_apostrophe = apostrophe;
    begin_elapsed_time();
    QProgressBar *progress = _page.statistics_progress.data();

    QWidget *window = _context.context_window();
    auto *thread = new QThread(window);
    veldran::CorpusStatisticsWorker *worker = _host.new_corpus_statistics_worker(table, revision, apostrophe);
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, &veldran::CorpusStatisticsWorker::run);
    if (progress != nullptr) {
        veldran::window::connect_latest_progress(
            worker, &veldran::CorpusStatisticsWorker::progress, progress,
            [progress](int value) { veldran::widgets::set_progress_value(progress, value); });
    }
    // The result and the run's end are shown in one pass: a result that arrives while its
    // thread is still ending waits for that end, or the page is painted with the result and
    // painted again, a moment later, finished.
    QObject::connect(worker, &veldran::CorpusStatisticsWorker::finished, window,
                     [this, thread](const veldran::CorpusStatisticsRecordPtr &record, int record_revision,
                                    const WordIndexPtr &word_count_index) {
                         if (thread != _statistics_thread.data() || thread->isFinished()) {
                             finish_corpus_statistics(record, record_revision, word_count_index);
                         } else {
                             _statistics_delivered = Delivery{record, record_revision, word_count_index};
                         }
                     });
    QObject::connect(
        worker, &veldran::CorpusStatisticsWorker::failed, window, [this](const QString &) { fail_corpus_statistics(); },
        Qt::BlockingQueuedConnection);
    // Ended from the run's own thread as it delivers: queued here, the quit waited behind the
    // result's display, and the thread outlived it by a paint of the page.
    QObject::connect(worker, &veldran::CorpusStatisticsWorker::finished, thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(worker, &veldran::CorpusStatisticsWorker::failed, thread, &QThread::quit);
    QObject::connect(worker, &veldran::CorpusStatisticsWorker::interrupted, thread, &QThread::quit);
    // The worker goes with its thread, which deletes it as it ends: asked once the thread
    // had ended, the deletion waited for a loop that never ran again, and each run's worker
    // kept its corpus rows and word index for the rest of the session.
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, window, [this, thread] { thread_finished(thread); });
    _statistics_thread = thread;
    _statistics_worker = worker;
    thread->start();
    // The page shows the run once it counts: its reports and result reach the page only
    // through this thread's loop, after these steps, and the commands' refresh took about
    // a millisecond that the run's start waited for.
    if (progress != nullptr) {
        veldran::widgets::set_progress_value(progress, 0);
        progress->show();
    }
    _host.refresh_statistics_commands();
    // The tables show the corpus's file names and speaker codes: measured while the run
    // counts, the result's name columns are fitted without shaping every name after it, the
    // tables' headers size their sections from headings measured then too, the headers'
    // fonts are looked up then (about 1.5 ms a font), and the glyphs the result will draw
    // are made then, from the rest of the run's wait.
    QMetaObject::invokeMethod(
        window, [this, table] { prepare_result_ahead(*table); }, Qt::QueuedConnection);
    return true;
}

void StatisticsArea::finish_corpus_statistics(const RecordPtr &result, int revision,
                                              const WordIndexPtr &word_count_index)
{
    if (!install_result(result, revision, word_count_index)) {
        return;
    }
    // The run's thread has mostly ended while the result was shown. Torn down now, one paint
    // shows the result and the page's finished state together; waiting for its queued
    // notice painted the whole page twice.
    if (QThread *thread = _statistics_thread.data(); thread != nullptr && thread->isFinished()) {
        thread_finished(thread);
    }
}

bool StatisticsArea::install_result(const RecordPtr &result, int revision, const WordIndexPtr &word_count_index)
{
    if (!result || revision != _host.statistics_corpus_revision() || _host.statistics_analyses_shut_down()) {
        return false;
    }
    if (const WordIndexPtr &index = word_count_index ? word_count_index : result->_word_count_index) {
        _host.keep_statistics_word_index(index);
    }
    // The page's record never holds an index: the window's caches decide how long one lives.
    RecordPtr installed = result;
    if (result->_word_count_index) {
        auto copy = std::make_shared<veldran::CorpusStatisticsRecord>(*result);
        copy->_word_count_index.reset();
        installed = copy;
    }
    _statistics_cache = installed;
    _statistics_cache_revision = revision;
    _statistics_cache_apostrophe = _statistics_generation_apostrophe;
    _statistics_generated_at = QDateTime::currentDateTime();
    _host.show_statistics_result(installed);
    return true;
}

void StatisticsArea::fail_corpus_statistics()
{
    _statistics_generation_failed = true;
    // Nothing of a failing run reaches a window that is closing.
    if (_host.statistics_analyses_shut_down() || _host.statistics_heavy_operations_shutting_down()) {
        return;
    }
    _context.show_toast(
        QStringLiteral("Statistics could not be generated. Existing statistics and project data were not "
                       "changed."),
        7000);
}

void StatisticsArea::thread_finished(QThread *origin)
{
    // A thread of an earlier run that ends late tears down nothing of the current one.
    if (origin != _statistics_thread.data()) {
        return;
    }
    if (std::optional<Delivery> delivered = std::exchange(_statistics_delivered, std::nullopt)) {
        install_result(delivered->record, delivered->revision, delivered->word_count_index);
    }
    const bool failed = _statistics_generation_failed;
    _statistics_generation_running = false;
    if (!_host.statistics_analyses_shut_down()) {
        finish_elapsed_time(!failed);
    } else if (QTimer *timer = _page.statistics_elapsed_timer.data()) {
        timer->stop();
    }
    _statistics_generation_failed = false;
    if (QProgressBar *progress = _page.statistics_progress.data()) {
        progress->hide();
    }
    _host.refresh_statistics_commands();
    // The result's figures and the commands changed the page's sizes: laid out now, the
    // next paint shows each in its place rather than where the run had it.
    veldran::window::send_posted_layout_requests();
    // The tables' sections were fitted to the result: their rows are painted once, with
    // the page, rather than again by the resize's own timer after it.
    for (const auto *tables : {&_page.statistics_tables, &_page.statistics_detail_tables}) {
        for (const auto &entry : *tables) {
            veldran::window::send_due_timers(entry.second);
        }
    }
    if (_statistics_thread) {
        _statistics_thread->deleteLater();
    }
    _statistics_worker = nullptr;
    _statistics_thread = nullptr;
    _host.release_statistics_run();
}

bool StatisticsArea::results_current() const
{
    return _statistics_cache != nullptr && _statistics_cache_revision == _host.statistics_corpus_revision() &&
           _statistics_cache_apostrophe == _host.statistics_keep_apostrophe_forms();
}

void StatisticsArea::begin_elapsed_time()
{
    _statistics_generation_started_at = _host.statistics_clock_seconds();
    if (QLabel *label = _page.statistics_time_label.data()) {
        label->setText(QStringLiteral("Time: 0.00 seconds"));
    }
    if (QTimer *timer = _page.statistics_elapsed_timer.data()) {
        timer->start();
    }
}

std::optional<double> StatisticsArea::update_elapsed_time()
{
    return veldran::window::show_elapsed_time(_statistics_generation_started_at, _host.statistics_clock_seconds(),
                                              _statistics_last_elapsed_seconds, _page.statistics_time_label);
}

void StatisticsArea::finish_elapsed_time(bool success)
{
    if (QTimer *timer = _page.statistics_elapsed_timer.data()) {
        timer->stop();
    }
    if (!_statistics_generation_started_at) {
        return;
    }
    const double elapsed = update_elapsed_time().value_or(0.0);
    _statistics_generation_started_at.reset();
    _host.record_statistics_time(elapsed, success);
}

void StatisticsArea::forget_elapsed_time()
{
    _statistics_generation_started_at.reset();
    _statistics_last_elapsed_seconds.reset();
}

void StatisticsArea::forget_results() { set_cached_result(nullptr, -1, std::nullopt); }

void StatisticsArea::reset_run()
{
    forget_results();
    _statistics_generation_apostrophe = false;
    _statistics_generation_running = false;
    _statistics_generation_started_at.reset();
}

void StatisticsArea::set_cached_result(const RecordPtr &result, int revision, std::optional<bool> apostrophe)
{
    _statistics_cache = result;
    _statistics_cache_revision = revision;
    _statistics_cache_apostrophe = apostrophe;
    if (!result) {
        _statistics_generated_at.reset();
    }
}

StatisticsHost::~StatisticsHost() = default;
