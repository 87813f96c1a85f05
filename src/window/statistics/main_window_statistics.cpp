// The window's statistics run operations hand over to the statistics area; the window lends
// the area its corpus, its heavy-operation slot and the page that shows the result.

#include "window/core/appearance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/statistics/statistics_part.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/statistics/corpus_statistics.h"
#include "widgets/plain_text_tooltip.h"
#include "window/common/results_card_parts.h"
#include "window/core/word_index_caches.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_host.h"
#include "worker/corpus_statistics_worker.h"

namespace {

// The same key asks for, looks up, withdraws and gives back the heavy-operation slot; a call under
// another key would miss this run. The display code writes the literal "statistics" out again to
// ask whether a run is queued, so the two must change together.
const QString STATISTICS_KEY = QStringLiteral("statistics");
const QString STATISTICS_LABEL = QStringLiteral("Corpus Statistics");

}  // namespace

// Borrowed, not shared: the pointer is good only while the record is kept elsewhere, so look at it
// and let it go rather than hold it across a clear or a new run. Null means there is no result
// yet.
const veldran::CorpusStatisticsRecord *Main::StatisticsShared::cached_corpus_statistics() const
{
    return _window.statistics_part()._statistics_area->cached_result().get();
}

// Null when no export is under way; the page's export button is held disabled while this is set.
QObject *Main::StatisticsShared::statistics_export_job() const
{
    return _window.statistics_part()._statistics_area->export_job();
}

// The true is the force argument; the request arguments keep their defaults, and the answer is
// dropped.
void Main::refresh_corpus_statistics() { generate_corpus_statistics(true); }

// A plain hand-over: the three-way answer (true, false or no value) comes back as the area gave
// it. An absent request_table is not the same as one holding a null table, so keep the optional
// when passing it on.
std::optional<bool> Main::generate_corpus_statistics(bool force, bool heavy_claimed,
                                                     const std::optional<veldran::CorpusTablePtr> &request_table,
                                                     int request_revision, bool request_apostrophe)
{
    return statistics_part()._statistics_area->generate_corpus_statistics(force, heavy_claimed, request_table,
                                                                          request_revision, request_apostrophe);
}

void Main::finish_statistics_elapsed_time(bool success)
{
    statistics_part()._statistics_area->finish_elapsed_time(success);
}

// The apostrophe rule goes in twice: into the options, so the baseline is looked up under this
// run's rule, and to the worker itself. A path or signature the hand-over lacks becomes an empty
// string. The worker is made without a parent, so the caller must see to its end.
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

// Lends the statistics area the window's corpus, its heavy-operation slot, the word-count
// caches and the page's parts; the worker comes from the window, where a test may replace it.
class Main::StatisticsPart::HostAdapter final : public StatisticsHost {
public:
    // Keeps a reference only, so the window must outlive the adapter.
    explicit HostAdapter(Main &window) : _window(window) {}

    // Read from the window's shared state at each call, as are the revision and the apostrophe
    // rule below, so a corpus change between two calls shows up in the second.
    veldran::CorpusTablePtr statistics_corpus_table() const override
    {
        return _window.shared_state.combined_files_lines;
    }
    int statistics_corpus_revision() const override { return _window.shared_state._corpus_revision; }
    bool statistics_keep_apostrophe_forms() const override { return _window.shared_state.keep_apostrophe_forms; }
    // One of two separate shutdown answers: this is the window's own flag, the next asks the
    // service that runs the heavy operations.
    bool statistics_analyses_shut_down() const override { return _window._analyses_shut_down; }
    bool statistics_heavy_operations_shutting_down() const override
    {
        return _window.services_shared().heavy_operations_shutting_down();
    }

    bool statistics_run_queued() const override
    {
        return _window.services_shared().heavy_operation_is_queued(STATISTICS_KEY);
    }
    void withdraw_queued_statistics_run() override
    {
        _window.cancel_queued_heavy_operation(STATISTICS_KEY, STATISTICS_LABEL);
    }
    // The starter is moved on, so the caller's copy is spent after this call whatever the answer.
    bool claim_statistics_run(std::function<bool()> starter) override
    {
        return _window.request_heavy_operation(STATISTICS_KEY, STATISTICS_LABEL, std::move(starter));
    }
    // The counterpart of claim_statistics_run: it names the run by key alone, so it must be the
    // key that was claimed.
    void release_statistics_run() override { _window.services_shared().finish_heavy_operation(STATISTICS_KEY); }

    veldran::CorpusStatisticsWorker *new_corpus_statistics_worker(const veldran::CorpusTablePtr &rows, int revision,
                                                                  bool keep_apostrophe_forms) override
    {
        return _window.new_corpus_statistics_worker(rows, revision, keep_apostrophe_forms);
    }
    // The index files itself under its own cache key, which is read before anything else, so it
    // must not be null.
    void keep_statistics_word_index(const WordIndexPtr &index) override
    {
        const veldran::analysis_index::CacheKey key = index->cache_key();
        _window._word_index_caches->keep_index(key, index);
    }

    std::optional<std::array<QColor, 3>> statistics_percentage_colours() const override
    {
        return _window.appearance_shared().statistics_percentage_colours();
    }
    // This and the next two getters may return null, once the widget is gone or before it is
    // there.
    QTabWidget *statistics_tabs() const override { return _window.controls().statistics_tabs.data(); }
    QLineEdit *statistics_filter_edit() const override { return _window.controls().statistics_filter_edit.data(); }
    QWidget *statistics_card() const override { return _window.statistics_part().calm_statistics_card.data(); }
    QString statistics_plain_tooltip(const QString &text) const override
    {
        return veldran::widgets::plain_text_tooltip(text);
    }
    // The column limit is set to the table's own width, so no column is cut: a table of five
    // columns exports five.
    bool export_statistics_table(QAbstractItemModel *table, const QString &title) override
    {
        veldran::models::CsvExportOptions options;
        options.maximum_columns = table->columnCount();
        return _window.export_model_to_csv(table, _window.suggested_csv_filename(title), options);
    }
    void show_statistics_result(const std::shared_ptr<const veldran::CorpusStatisticsRecord> &result) override
    {
        _window.statistics_part()._populate_statistics(result);
    }
    void refresh_statistics_commands() override { _window.statistics_shared().refresh_statistics_commands(); }
    void record_statistics_time(double elapsed_seconds, bool success) override
    {
        _window.record_performance(QStringLiteral("Statistics"), elapsed_seconds, {}, success);
    }
    double statistics_clock_seconds() const override { return Main::DiagnosticsShared::monotonic_seconds(); }

private:
    Main &_window;
};

// The area owns its adapter, and both refer to the same window.
std::unique_ptr<StatisticsArea> Main::StatisticsPart::make_statistics_area()
{
    return std::make_unique<StatisticsArea>(_window, std::make_unique<HostAdapter>(_window));
}

// Says there are results only if a record is cached; _populate_statistics instead passes true
// outright for the record it has in hand.
void Main::StatisticsShared::refresh_statistics_commands()
{
    _window.statistics_part()._set_statistics_actions(cached_corpus_statistics() != nullptr);
}
