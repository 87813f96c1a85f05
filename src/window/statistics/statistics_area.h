#pragma once

// The statistics area's run: one corpus statistics computation at a time, queued behind the
// window's other heavy work, run on its own thread over the corpus table of the request,
// and installed only for the corpus revision it was computed for. The area owns the run's
// thread, the cached result and the page's parts that only it reads; the window still
// builds the page and fills it with a result.

#include "analysis/corpus/corpus_table.h"
#include "window/statistics/statistics_page.h"

#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QRegExp>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QModelIndex;
class QStandardItem;
class QTableView;
class StatisticsHost;
class WindowContext;

namespace veldran {
class CorpusStatisticsWorker;
struct CorpusStatisticsRecord;
namespace analysis_index {
class CorpusWordIndex;
}
namespace models {
class StatisticsTableModel;
}
}  // namespace veldran

class StatisticsArea {
public:
    using RecordPtr = std::shared_ptr<const veldran::CorpusStatisticsRecord>;
    using WordIndexPtr = std::shared_ptr<veldran::analysis_index::CorpusWordIndex>;

    StatisticsArea(WindowContext &context, std::unique_ptr<StatisticsHost> host);
    StatisticsArea(const StatisticsArea &) = delete;
    StatisticsArea &operator=(const StatisticsArea &) = delete;
    ~StatisticsArea();

    // False: a current result is only shown again; true: every call computes.
    std::optional<bool> generate_corpus_statistics(
        bool force = false, bool heavy_claimed = false,
        const std::optional<veldran::CorpusTablePtr> &request_table = std::nullopt, int request_revision = 0,
        bool request_apostrophe = false);
    // A run's result arrives: kept and shown when it is for the corpus as it is now.
    // `word_count_index` is the index the result was summed from, kept with the window's
    // others when the result is; null when the corpus was scanned.
    void finish_corpus_statistics(const RecordPtr &result, int revision, const WordIndexPtr &word_count_index = {});
    // The cached result is for the current corpus revision and apostrophe rule.
    bool results_current() const;

    void begin_elapsed_time();
    std::optional<double> update_elapsed_time();
    void finish_elapsed_time(bool success = true);
    // The timing forgets the current and the last run.
    void forget_elapsed_time();
    // Drops the cached result with its revision, rule and time.
    void forget_results();
    // Forgets the run's state, for a page built afresh.
    void reset_run();

    // ---- The page's tables ------------------------------------------------------------------

    // One (display text, sort value) pair per cell.
    using StatisticsRow = std::vector<std::pair<QString, QVariant>>;
    // A read-only cell sorted by `value`, or by its text when no value is given.
    static QStandardItem *statistics_item(const QString &display, const QVariant &value = QVariant());
    // The font of a result's headings.
    static QFont light_heading_font();
    // The font a new model gives its headings; a result's tables take the light one.
    static QFont model_heading_font();
    // The headings of the `kind` table ("texts" or "speakers") and of its detail table.
    static QStringList table_headings(const QString &kind);
    static QStringList detail_headings(const QString &kind);
    veldran::models::StatisticsTableModel *make_model(const QStringList &headers, std::vector<StatisticsRow> rows);
    // Fits the name column of `table` to its names again, after its new model.
    void fit_name_column(const QTableView *table);
    // While a run over `table` counts: its names and the result's headings measured, the
    // headers' fonts loaded and the result's glyphs drawn, so the result shows without them.
    void prepare_result_ahead(const veldran::CorpusTable &table);
    // Measures the corpus's file names and speaker codes for the name columns of the texts
    // and speakers tables, ahead of the result that will show them.
    void measure_names(const QStringList &file_names, const QStringList &speaker_codes);
    // Measures the headings the result's tables and their details will show.
    void measure_headings();
    // Loads the fonts of the tables' headers, which the result's first layout would look up.
    void load_header_fonts();
    // Draws the figures' characters and the corpus's names off screen in each font the page
    // shows, a font a turn while the run counts, so that the result's paint finds their
    // glyphs made.
    void draw_result_glyphs_ahead(const QStringList &file_names, const QStringList &speaker_codes);
    // Gives the table's column the share (or the name) drawing, in the page's colours.
    void install_percentage_delegate(QTableView *table, int column, const QString &key);
    void install_primary_delegate(QTableView *table, const QString &key);
    // Empties a detail table and deletes the rows it showed, which the window owns.
    static void empty_detail_table(QTableView *table);
    // The detail pane of `kind` shows the row of the cached result at `proxy_index`.
    void update_detail(const QString &kind, const QModelIndex &proxy_index);
    // The top five cards show the first rows of `result`, their names in one width.
    void show_top_five(const veldran::CorpusStatisticsRecord &result);
    // A double click on a detail row shows that text or speaker in the other table.
    void activate_detail(const QString &kind, const QModelIndex &index);
    // Both tables show the rows that contain `text`; each keeps a current row and its detail.
    void filter(const QString &text);
    // The literal, case-blind pattern a table's rows are filtered by.
    static QRegExp filter_pattern(const QString &text);
    // The page shows the view of tab `index` (text files, speakers): its filter's prompt,
    // its segment, its detail pane, and the filter applied again.
    void show_tab(int index);
    // Writes the `kind` table (texts, speakers) as it is shown, filtered and sorted, to a CSV
    // file; false when nothing was written.
    bool export_table(const QString &kind);
    // The progress strip runs along the results card's top, inside its rounded corners.
    void position_progress();
    // The overview shows its metrics' icons where it has room for them beside every
    // figure and caption whole, and gives them up where it has not; again whenever its
    // width or what its labels need changes.
    void fit_overview();
    void watch_overview();

    // The page's parts that only the statistics area reads.
    StatisticsPage &page() { return _page; }
    const StatisticsPage &page() const { return _page; }

    // What the window and its tests may see of the area's state.
    const RecordPtr &cached_result() const { return _statistics_cache; }
    int cached_revision() const { return _statistics_cache_revision; }
    std::optional<bool> cached_apostrophe() const { return _statistics_cache_apostrophe; }
    const std::optional<QDateTime> &generated_at() const { return _statistics_generated_at; }
    bool generation_running() const { return _statistics_generation_running; }
    QPointer<QThread> run_thread() const { return _statistics_thread; }
    // The running workbook export; null while none runs.
    QObject *export_job() const { return _export_job.data(); }
    void set_export_job(QObject *job) { _export_job = job; }
    // Forgets `job` when it is the running one; a late word of an older job changes nothing.
    void forget_export_job(const QObject *job)
    {
        if (_export_job.data() == job) {
            _export_job = nullptr;
        }
    }
    // Stands in for a run that installed `result`, or for one that is running.
    void set_cached_result(const RecordPtr &result, int revision, std::optional<bool> apostrophe);
    void set_generation_running(bool running) { _statistics_generation_running = running; }

private:
    // Keeps and shows `result` when it is for the corpus as it is now; false when dropped.
    bool install_result(const RecordPtr &result, int revision, const WordIndexPtr &word_count_index);
    void fail_corpus_statistics();
    void thread_finished(QThread *origin);
    void draw_next_glyphs_ahead();

    // A result delivered while its run's thread was still ending.
    struct Delivery {
        RecordPtr record;
        int revision = -1;
        WordIndexPtr word_count_index;
    };

    WindowContext &_context;
    std::unique_ptr<StatisticsHost> _owned_host;
    StatisticsHost &_host;
    RecordPtr _statistics_cache;
    int _statistics_cache_revision = -1;
    std::optional<bool> _statistics_cache_apostrophe;
    bool _statistics_generation_apostrophe = false;
    bool _statistics_generation_running = false;
    bool _statistics_generation_failed = false;
    std::optional<QDateTime> _statistics_generated_at;
    std::optional<double> _statistics_generation_started_at;
    std::optional<double> _statistics_last_elapsed_seconds;
    QPointer<QThread> _statistics_thread;
    QPointer<veldran::CorpusStatisticsWorker> _statistics_worker;
    std::optional<Delivery> _statistics_delivered;
    // The fonts whose glyphs are still to be drawn ahead of this run's result, and the
    // characters to draw; the fonts drawn with those characters are not drawn again.
    std::vector<QFont> _glyph_fonts_ahead;
    QString _glyph_characters_ahead;
    QSet<QString> _glyphs_drawn_ahead;
    StatisticsPage _page;
    QPointer<QObject> _export_job;
    std::unique_ptr<QObject> _overview_watch;
};
