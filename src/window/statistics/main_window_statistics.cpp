// The window's statistics run operations hand over to the statistics area; the window lends
// the area its corpus, its heavy-operation slot and the page's parts that show the run.

#include "window/core/main_window.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/statistics/corpus_statistics.h"
#include "window/common/results_card_parts.h"
#include "window/core/word_index_caches.h"
#include "window/statistics/statistics_area.h"
#include "worker/corpus_statistics_worker.h"

namespace {

const QString STATISTICS_KEY = QStringLiteral("statistics");
const QString STATISTICS_LABEL = QStringLiteral("Corpus Statistics");

}  // namespace

const veldran::CorpusStatisticsRecord *Main::cached_corpus_statistics() const
{
    return _statistics_area->cached_result().get();
}

QPointer<QThread> Main::statistics_run_thread() const { return _statistics_area->run_thread(); }

void Main::refresh_corpus_statistics() { generate_corpus_statistics(true); }

std::optional<bool> Main::generate_corpus_statistics(bool force, bool heavy_claimed,
                                                     const std::optional<veldran::CorpusTablePtr> &request_table,
                                                     int request_revision, bool request_apostrophe)
{
    return _statistics_area->generate_corpus_statistics(force, heavy_claimed, request_table, request_revision,
                                                        request_apostrophe);
}

void Main::finish_statistics_elapsed_time(bool success) { _statistics_area->finish_elapsed_time(success); }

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

veldran::CorpusTablePtr Main::statistics_corpus_table() const { return combined_files_lines; }

int Main::statistics_corpus_revision() const { return _corpus_revision; }

bool Main::statistics_keep_apostrophe_forms() const { return keep_apostrophe_forms; }

bool Main::statistics_analyses_shut_down() const { return _analyses_shut_down; }

bool Main::statistics_heavy_operations_shutting_down() const { return heavy_operations_shutting_down(); }

bool Main::statistics_run_queued() const { return heavy_operation_is_queued(STATISTICS_KEY); }

void Main::withdraw_queued_statistics_run() { cancel_queued_heavy_operation(STATISTICS_KEY, STATISTICS_LABEL); }

bool Main::claim_statistics_run(std::function<bool()> starter)
{
    return request_heavy_operation(STATISTICS_KEY, STATISTICS_LABEL, std::move(starter));
}

void Main::release_statistics_run() { finish_heavy_operation(STATISTICS_KEY); }

void Main::keep_statistics_word_index(const WordIndexPtr &index)
{
    const veldran::analysis_index::CacheKey key = index->cache_key();
    _word_index_caches->keep_index(key, index);
}

QProgressBar *Main::statistics_progress_bar() const { return statistics_progress.data(); }

QLabel *Main::statistics_timing_label() const { return statistics_time_label.data(); }

QTimer *Main::statistics_timing_timer() const { return statistics_elapsed_timer.data(); }

std::optional<double> Main::show_statistics_elapsed_time(const std::optional<double> &started_at,
                                                         std::optional<double> &last)
{
    return veldran::window::show_elapsed_time(started_at, monotonic_seconds(), last, statistics_time_label);
}

void Main::show_statistics_result(const std::shared_ptr<const veldran::CorpusStatisticsRecord> &result)
{
    _populate_statistics(result);
}

void Main::refresh_statistics_commands() { _set_statistics_actions(cached_corpus_statistics() != nullptr); }

void Main::record_statistics_time(double elapsed_seconds, bool success)
{
    record_performance(QStringLiteral("Statistics"), elapsed_seconds, {}, success);
}

double Main::statistics_clock_seconds() const { return monotonic_seconds(); }
