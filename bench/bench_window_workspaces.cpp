// The Word List, Sequences and Statistics workspaces as the user runs them: a click on
// Generate in a shown window until the results are on screen, for a project opened as from
// the command line, with the corpus's word index handed over untimed as a first word list
// leaves it. A timer on the interface thread notes the longest time the window could not
// answer the user. Beside each, the engine alone does the same work on the same
// transcripts with the index built, in the same run.

#include "bench_application.h"
#include "bench_common.h"
#include "stall_meter.h"
#include "word_list_retention.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/statistics/corpus_statistics.h"
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_payload.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace veldran::bench {
namespace {

// Clicks `button` and lets events through until `done`; then one more pass paints. The
// loop sleeps until an event comes, as the application's own does: with a time limit
// processEvents never waits, and the interface thread would spin a core beside the run.
void click_until(QAbstractButton *button, const std::function<bool()> &done)
{
    button->click();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
}

// The time from the click to the published result, and the longest stall meanwhile.
struct ClickTiming {
    double seconds = 0;
    double stall = 0;
};

ClickTiming timed_click_until(QAbstractButton *button, const std::function<bool()> &done)
{
    StallMeter stalls;
    stalls.start();
    const Stopwatch watch;
    click_until(button, done);
    ClickTiming timing;
    timing.seconds = watch.seconds();
    timing.stall = stalls.stop_milliseconds();
    return timing;
}

void print_figure(double seconds, double stall, const char *counts)
{
    std::printf("{\"seconds\": %.6f, %s, \"note\": \"longest interface stall %.1f ms (target under 100 ms)\"}\n",
                seconds, counts, stall);
}

// Opening a workspace is a change of the project, and its recovery copy follows an idle
// pause: let it be written first, or the timed run shares the machine with it.
void settle_recovery_copy(Main &window)
{
    QElapsedTimer waiting;
    waiting.start();
    const QTimer *idle = window.project_part().project_area().idle_timer();
    while (idle != nullptr && idle->isActive() && waiting.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    window._consume_recovery_future(true);
    QCoreApplication::processEvents();
}

// The figure shown in a legacy summary label, "Total words: 1234".
long long label_number(const QLabel *label) { return label->text().section(QLatin1Char(' '), -1).toLongLong(); }

int window_word_list(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> opened = window_with_project(input.path, true);
    if (!opened) {
        return 1;
    }
    Main &window = *opened;
    adopt_corpus_word_index(window, word_list_retention(*window.shared_state.combined_files_lines));
    window.tabWidget_Concordance->setCurrentWidget(window.tab_6);
    auto *generate = qobject_cast<QPushButton *>(window.controls().calm_generate_word_list_button.data());
    QAbstractItemModel *shown = nullptr;
    const auto published = [&] {
        return window.tableWidget_word_list->model() != nullptr && window.tableWidget_word_list->model() != shown &&
               !window.word_list_part().word_list_area().generation_running() &&
               window.word_list_part().word_list_area().run_thread().isNull();
    };
    click_until(generate, published);
    shown = window.tableWidget_word_list->model();
    settle_recovery_copy(window);

    const ClickTiming timing = timed_click_until(generate, published);
    char counts[128];
    std::snprintf(counts, sizeof counts, "\"tokens\": %lld, \"unique\": %lld", label_number(window.label_tot_n),
                  label_number(window.label_tot_unique_n));
    print_figure(timing.seconds, timing.stall, counts);
    return 0;
}

int window_sequences(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> opened = window_with_project(input.path, true);
    if (!opened) {
        return 1;
    }
    Main &window = *opened;
    adopt_corpus_word_index(window, word_list_retention(*window.shared_state.combined_files_lines));
    window.tabWidget_Concordance->setCurrentWidget(window.controls().calm_sequences_page);
    auto *generate = qobject_cast<QPushButton *>(window.controls().calm_generate_sequences_button.data());
    QAbstractItemModel *shown = nullptr;
    const auto published = [&] {
        return window.controls().sequence_source_model && window.controls().sequence_source_model.data() != shown &&
               !window.sequences_part().sequences_area().generation_running() &&
               window.sequences_part().sequences_area().thread() == nullptr;
    };
    const ClickTiming timing = timed_click_until(generate, published);
    char counts[128];
    std::snprintf(counts, sizeof counts, "\"rows\": %d, \"occurrences\": %lld",
                  window.controls().sequence_source_model->rowCount(),
                  window.controls().sequence_source_model->property("word_list_total").toLongLong());
    print_figure(timing.seconds, timing.stall, counts);
    return 0;
}

int window_statistics(const Input &input)
{
    const WindowApplication application;
    const std::unique_ptr<Main> opened = window_with_project(input.path, true);
    if (!opened) {
        return 1;
    }
    Main &window = *opened;
    adopt_corpus_word_index(window, word_list_retention(*window.shared_state.combined_files_lines));
    window.tabWidget_Concordance->setCurrentWidget(window.controls().calm_statistics_page);
    // The user sees the page before clicking its button: its first paint is not the click's.
    QCoreApplication::processEvents();
    settle_recovery_copy(window);
    const ClickTiming timing = timed_click_until(window.controls().statistics_generate_button, [&window] {
        return window.statistics_part().statistics_area().cached_result() != nullptr &&
               window.statistics_part().statistics_area().run_thread().isNull();
    });
    const CorpusStatisticsOverview &overview = window.statistics_part().statistics_area().cached_result()->overview;
    char counts[160];
    std::snprintf(counts, sizeof counts, "\"words\": %lld, \"unique\": %lld, \"texts\": %lld, \"speakers\": %lld",
                  static_cast<long long>(overview.words), static_cast<long long>(overview.unique),
                  static_cast<long long>(overview.texts), static_cast<long long>(overview.speakers));
    print_figure(timing.seconds, timing.stall, counts);
    return 0;
}

// ---- The engine alone, on the project's transcripts, with the word index built ---------------

// The corpus as the window holds it once the project is open.
std::shared_ptr<const CorpusTable> project_corpus(const Input &input, analysis_index::CacheKey *key)
{
    const WindowApplication application;
    const std::unique_ptr<Main> window = window_with_project(input.path, false);
    if (!window) {
        return nullptr;
    }
    window->update_apostrophe_setting(true, QStringLiteral("restore"));
    *key = window->word_list_baseline_cache_key();
    return window->shared_state.combined_files_lines;
}

int engine_word_list(const Input &input)
{
    analysis_index::CacheKey key;
    const auto table = project_corpus(input, &key);
    if (!table) {
        return 1;
    }
    word_list_analysis::WordListAnalysisMixin engine;
    auto &settings = engine.word_list_settings();
    settings.org_df = table;
    settings.keep_apostrophe_forms = true;
    settings.word_list_baseline_cache_key = key;
    settings.word_count_index = analysis_index::CorpusWordIndex::build(*table, key, word_list_retention(*table));
    std::int64_t total = -1;
    std::int64_t unique = -1;
    engine.word_list_hooks().word_list_attributes = [&](std::int64_t unique_words, std::int64_t total_words,
                                                        const QStringList &,
                                                        std::shared_ptr<const word_list_analysis::WordListPayload>) {
        unique = unique_words;
        total = total_words;
    };
    const Stopwatch watch;
    engine.process_word_list();
    std::printf("{\"seconds\": %.6f, \"tokens\": %lld, \"unique\": %lld}\n", watch.seconds(),
                static_cast<long long>(total), static_cast<long long>(unique));
    return total < 0 ? 1 : 0;
}

class SequenceRun : public sequence_analysis::SequenceAnalysisMixin {
public:
    long long rows = -1;
    long long occurrences = -1;

protected:
    void report_sequence_progress(int) override {}
    void report_sequence_attributes(int64_t, int64_t total,
                                    std::shared_ptr<const sequence_analysis::SequencePreparedView> view,
                                    std::shared_ptr<const sequence_analysis::SequenceRows>) override
    {
        rows = static_cast<long long>(view->visible_indices.size());
        occurrences = total;
    }
    void report_sequence_cancelled() override {}
};

int engine_sequences(const Input &input)
{
    analysis_index::CacheKey key;
    const auto table = project_corpus(input, &key);
    if (!table) {
        return 1;
    }
    SequenceRun run;
    run.org_df = table;
    run.ngram_size = 2;
    run.sequence_minimum_frequency = 2;
    run.keep_apostrophe_forms = true;
    run.word_list_baseline_cache_key = key;
    run.word_count_index = analysis_index::CorpusWordIndex::build(*table, key, word_list_retention(*table));
    const Stopwatch watch;
    run.process_sequences();
    std::printf("{\"seconds\": %.6f, \"rows\": %lld, \"occurrences\": %lld}\n", watch.seconds(), run.rows,
                run.occurrences);
    return run.rows < 0 ? 1 : 0;
}

int engine_statistics(const Input &input)
{
    analysis_index::CacheKey key;
    const auto table = project_corpus(input, &key);
    if (!table) {
        return 1;
    }
    CorpusStatisticsEngine engine(table, 1, true,
                                  analysis_index::CorpusWordIndex::build(*table, key, word_list_retention(*table)),
                                  QString(), QString(), key);
    const Stopwatch watch;
    std::optional<CorpusStatisticsRecord> record = engine._indexed_result({});
    if (!record) {
        record = engine.full_scan({});
    }
    const double seconds = watch.seconds();
    std::printf("{\"seconds\": %.6f, \"words\": %lld, \"unique\": %lld, \"texts\": %lld, \"speakers\": %lld}\n",
                seconds, static_cast<long long>(record->overview.words),
                static_cast<long long>(record->overview.unique), static_cast<long long>(record->overview.texts),
                static_cast<long long>(record->overview.speakers));
    return 0;
}

const Registration window_word_list_registration("window_word_list", window_word_list);
const Registration window_sequences_registration("window_sequences", window_sequences);
const Registration window_statistics_registration("window_statistics", window_statistics);
const Registration engine_word_list_registration("word_list_indexed_project", engine_word_list);
const Registration engine_sequences_registration("sequences_indexed_project", engine_sequences);
const Registration engine_statistics_registration("statistics_indexed_project", engine_statistics);

}  // namespace
}  // namespace veldran::bench
