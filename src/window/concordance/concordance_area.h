#pragma once

// The concordance area: the search mode the query and the match controls are in, the
// one-shot hints the word list lends the next search, the stages of the search request
// (known by its number, so that the results of a replaced request are dropped) with the
// thread, worker and cancel of the running search, the word context prepared for the
// results on a thread of its own, the order the results are shown in (kept apart from the
// rows, so that a click which sorts nothing can put back the header's indicator) and the
// widths of the results columns, remembered as proportions of their own total and scaled
// to the viewport on every fit. Starting and publishing a search are still the window's;
// the area reaches what it needs of them through its host.

#include "analysis/index/concordance_source_record.h"
#include "analysis/index/word_index_data.h"
#include "window/concordance/concordance_page.h"
#include "window/concordance/concordance_page_rules.h"
#include "window/concordance/concordance_records.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <Qt>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>

class ConcordanceHost;
class ConcordanceTableModel;
class QAbstractItemModel;
class QEvent;
class QHeaderView;
class QObject;
class QRadioButton;
class QTimer;
class QWidget;
class WindowContext;

namespace veldran {
class CancelEvent;
class WorkerCancellation;
namespace models {
class WordListTableModel;
}
namespace window {
class SingleWorkerQueue;
}
}  // namespace veldran

class ConcordanceArea {
public:
    using ColumnProportions = veldran::window::ColumnProportions;

    ConcordanceArea(WindowContext &context, std::unique_ptr<ConcordanceHost> host);
    ConcordanceArea(const ConcordanceArea &) = delete;
    ConcordanceArea &operator=(const ConcordanceArea &) = delete;
    ~ConcordanceArea();

    // The page's controls that only the concordance reads.
    ConcordancePage &page() { return _page; }

    // ---- Search mode -----------------------------------------------------------------------

    // The query holds more than one word: the single-word match options do not apply.
    bool phrase_search_active() const { return _phrase_search_active; }
    void set_phrase_search_active(bool active) { _phrase_search_active = active; }
    // The query is a start and an end marker with the words between them.
    bool between_markers_active() const { return _between_markers_active; }
    void set_between_markers_active(bool active) { _between_markers_active = active; }
    // The single-word match option to check again when a phrase turns back into one word.
    const QPointer<QRadioButton> &single_token_match_option() const { return _single_token_match_option; }
    void set_single_token_match_option(QRadioButton *option) { _single_token_match_option = option; }
    // The context popover's unit until Apply; none before it first opens.
    const std::optional<QString> &context_draft_mode() const { return _calm_context_draft_mode; }
    void set_context_draft_mode(std::optional<QString> mode) { _calm_context_draft_mode = std::move(mode); }

    // ---- One-shot hints from the word list ---------------------------------------------------

    using SpanHint = veldran::analysis_index::Posting;
    using SourceCacheHint = veldran::analysis_index::ByName<veldran::analysis_index::SourceRecordPtr>;

    // What the shown word list proves about the next search, present only during one call
    // of the search command: the files that can match, the spans of the word or of a
    // phrase's first word, and the source records of their files.
    const std::optional<QStringList> &next_candidate_files() const { return _next_concordance_candidate_files; }
    const std::optional<SpanHint> &next_match_spans() const { return _next_concordance_match_spans; }
    const std::optional<SpanHint> &next_phrase_anchor_spans() const { return _next_concordance_phrase_anchor_spans; }
    const std::optional<SourceCacheHint> &next_source_cache() const { return _next_concordance_source_cache; }
    void set_word_hints(std::optional<QStringList> files, std::optional<SpanHint> match_spans,
                        std::optional<SourceCacheHint> source_cache);
    void set_sequence_hints(std::optional<SpanHint> anchor_spans, std::optional<SourceCacheHint> source_cache);
    void clear_next_concordance_hints();

    // The hints the shown word list holds for an exact-word search of `token`, each absent
    // unless the list provably describes the search.
    std::optional<QStringList> word_candidate_files(const QString &token);
    std::optional<SpanHint> word_match_spans(const QString &token);
    // The list's source records of every file of the spans, or none at all.
    std::optional<SourceCacheHint> word_source_cache(const std::optional<SpanHint> &match_spans);
    // The spans of a sequence's first word, when a single-word list of this rule holds them.
    std::optional<SpanHint> sequence_anchor_spans(const std::optional<QString> &sequence);
    // The case rule the shown word list was counted with; none while no list is shown.
    std::optional<bool> word_list_case_sensitive() const;

    // ---- The search request ---------------------------------------------------------------

    // The number of the current request; a result carrying another one is stale.
    int request_id() const { return _concordance_request_id; }
    void set_request_id(int id) { _concordance_request_id = id; }
    // Numbers the next request, so that whatever the current one still delivers is stale.
    int next_request() { return ++_concordance_request_id; }
    // How many texts the session had renamed when the current request read the corpus.
    int request_renames() const { return _concordance_request_renames; }
    void set_request_renames(int renames) { _concordance_request_renames = renames; }
    // From the start of a request until its publication completes or it is cleared.
    bool request_active() const { return _concordance_request_active; }
    void set_request_active(bool active) { _concordance_request_active = active; }
    // The request whose published results wait for the completion timer.
    const std::optional<int> &completion_request_id() const { return _concordance_completion_request_id; }
    void set_completion_request_id(std::optional<int> id) { _concordance_completion_request_id = id; }
    // The user stopped the request; its results, when they still come, are dropped.
    bool cancel_pending() const { return _concordance_cancel_pending; }
    void set_cancel_pending(bool pending) { _concordance_cancel_pending = pending; }
    // The search's worker failed; the thread's end reports it.
    bool failure_pending() const { return _concordance_failure_pending; }
    void set_failure_pending(bool pending) { _concordance_failure_pending = pending; }
    // A search asked for while a cancel was still under way runs when the thread ends.
    bool queued_search() const { return _queued_concordance_search; }
    void set_queued_search(bool queued) { _queued_concordance_search = queued; }
    // A word from the word list that waits for the running search to stop.
    const std::optional<QString> &pending_word_token() const { return _pending_word_concordance_token; }
    void set_pending_word_token(std::optional<QString> token) { _pending_word_concordance_token = std::move(token); }
    std::optional<QString> take_pending_word_token() { return std::exchange(_pending_word_concordance_token, {}); }
    // Monotonic seconds at the start of the running request; a failure's timing takes it.
    std::optional<double> &started_at() { return _concordance_started_at; }
    // Single-shot, made stopped with the area: it ends a publication.
    QTimer *completion_timer() const { return _concordance_completion_timer; }

    // ---- The search thread ---------------------------------------------------------------

    // The thread and worker of the running search, null once its thread ended.
    const QPointer<QThread> &search_thread() const { return _search_thread; }
    const QPointer<QObject> &search_worker() const { return _search_worker; }
    void set_search_thread(QThread *thread) { _search_thread = thread; }
    void set_search_worker(QObject *worker) { _search_worker = worker; }
    // Forgets the thread and worker; the cancel stays for a thread still winding down.
    void release_search()
    {
        _search_thread = nullptr;
        _search_worker = nullptr;
    }
    // The latest search's cancel, reachable after its worker is gone.
    const std::shared_ptr<veldran::WorkerCancellation> &search_cancellation() const { return _search_cancellation; }
    void set_search_cancellation(std::shared_ptr<veldran::WorkerCancellation> cancellation)
    {
        _search_cancellation = std::move(cancellation);
    }
    // Whether the search thread still runs; forgets the worker once the thread is gone.
    bool search_running();
    // Tells the latest search to stop; it looks at the flag between steps.
    void request_search_cancel();

    // ---- Word context of the results -----------------------------------------------------

    using WordContextTarget = veldran::window::WordContextTarget;
    using WordContextOutcome = veldran::window::WordContextOutcome;

    // Shows `word_count` words of context on `model`, at once when it has every source's
    // word positions, else once a preparation on the area's own thread has found them.
    bool start_concordance_word_context_preparation(ConcordanceTableModel *model, int word_count);
    // Installs a finished preparation when it is still for the results, unit and rule on show.
    void poll_concordance_word_context_preparation();
    void cancel_concordance_word_context_preparation();
    // Never waits for the worker.
    void shutdown_concordance_word_context_preparation();
    // A context unit change that waits until the current results are published.
    const std::optional<QString> &pending_context() const { return _pending_concordance_context; }
    void set_pending_context(std::optional<QString> unit) { _pending_concordance_context = std::move(unit); }
    std::optional<QString> take_pending_context() { return std::exchange(_pending_concordance_context, {}); }
    // The preparations' thread, made on first use.
    veldran::window::SingleWorkerQueue &word_context_executor();
    bool has_word_context_thread() const { return _context_token_executor != nullptr; }
    // The running preparation's result slot; null while none runs.
    const std::shared_ptr<WordContextOutcome> &word_context_outcome() const { return _context_token_outcome; }
    // Collects the finished preparation; made stopped with the area.
    QTimer *word_context_timer() const { return _context_token_timer; }

    // ---- Order of the results ----------------------------------------------------------

    // The column the results are sorted by, none in the search's own order, and its direction.
    const std::optional<int> &sort_column() const { return _concordance_sort_column; }
    Qt::SortOrder sort_order() const { return _concordance_sort_order; }
    // A click on `column` sorts it descending when it is sorted ascending now, else ascending;
    // the order is stored and the direction returned.
    Qt::SortOrder sort_by(int column);
    // Back to the search's own order; the header's indicator follows.
    void reset_sort();
    // The header flips its indicator on every click before the command runs: a click that
    // sorts nothing puts back the indicator of the stored order.
    void show_concordance_sort_indicator();
    // The columns whose heading sorts; clicks on the others are swallowed.
    const QSet<int> &sortable_columns() const { return _concordance_sortable_columns; }
    void set_sortable_columns(const QSet<int> &columns) { _concordance_sortable_columns = columns; }
    // A click on a heading: sorts a sortable column unless a search or a job that names rows
    // by position runs, else puts the indicator back.
    void sort_by_header(int column);
    // The rows in `column`'s order, or in the search's own without one.
    void reorder_rows(std::optional<int> column, Qt::SortOrder order);
    // Back to the search's own order unless a job names rows by position.
    void restore_original_order();
    // The stored order, the indicator and the order label back to the search's own.
    void reset_sort_state();

    // ---- Pager and actions bar ---------------------------------------------------------------

    // Turns the page of the results by `direction`; false when there is no other page.
    bool change_page(int direction);
    // The actions bar follows the model's page changes; each model is connected once.
    void connect_pager_model(QAbstractItemModel *model);
    // The search's progress line along the bottom of the actions bar.
    void position_progress();

    // ---- Results header --------------------------------------------------------------------

    // How near a heading's right edge a click still reaches the header, to resize a column.
    static constexpr int HEADER_RESIZE_MARGIN = 5;
    // The header's viewport, whose clicks the window's event chain hands over here.
    const QPointer<QWidget> &header_viewport() const { return _concordance_header_viewport; }
    void set_header_viewport(QWidget *viewport) { _concordance_header_viewport = viewport; }
    // Clicks on the headings that do not sort are swallowed, except near a section's right
    // edge where a column is resized. True when the event is consumed.
    bool filter_header_event(QEvent *event);
    // Whether a click at `x` of the header's viewport may reach the header: near a
    // section's right edge (to resize) or on a sortable column.
    static bool header_click_passes(const QHeaderView *header, int x, const QSet<int> &sortable_columns);

    // ---- Check marks -----------------------------------------------------------------------

    // Checks or clears the results of the page on show, or of every page; true when a
    // check changed. The actions bar follows.
    bool set_page_checked(bool checked);
    bool set_all_checked(bool checked);
    // Checks every result, on every page; true when a check changed.
    bool select_all_results();
    // Checks every result, or clears them all when all are checked.
    void toggle_all_checks();
    // Drops Qt's messages about QVector<int> crossing threads and passes every other
    // message on to the handler installed before; the first toggle installs it.
    static void suppress_qt_warnings(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // ---- Scope of the search under way ---------------------------------------------------

    // "Results from: " and the summary, elided to the scope button's room.
    QString scope_button_text(const QString &summary) const;
    // Shows the summary on the scope button, and again whenever the status row's width
    // changes: the button gives way to the counts, the time and the order beside it.
    void show_scope_summary(const QString &summary);
    void fit_scope_button();
    // From now on, fits the scope button again when the status row is resized.
    void watch_scope_row();
    // The query row in one line where the search card has room for it, else the option bar
    // on a second line below the query field; again whenever the card's width or what its
    // controls need changes.
    void fit_query_row();
    void watch_query_row();

    // What the scope field names while it is being typed: its details and their kind.
    void set_live_scope(QStringList details, QString kind)
    {
        _live_search_scope_details = std::move(details);
        _live_search_scope_kind = std::move(kind);
    }

    // ---- Result column widths ------------------------------------------------------------

    // Reads the stored proportions and follows the header's resizes; once, after the page
    // is built.
    void configure_column_widths();
    std::optional<ColumnProportions> stored_concordance_column_proportions() const;
    // False while the header does not have the results' columns.
    bool fit_concordance_columns_to_viewport();
    // The same fit for rows just set while the table's updates are off: the whole table
    // repaints when they come back on, so the view is spared a second repaint of it.
    bool fit_concordance_columns_to_new_rows();
    // One fit on the next pass of the event loop, however many resizes come before it.
    void schedule_concordance_column_fit();
    // A resize the user made is remembered and saved a moment after the last one.
    void concordance_column_resized();
    void save_concordance_column_proportions();
    // A save still waiting is written now; the window calls it as it closes.
    void flush_concordance_column_save();
    // Back to the default widths, forgetting the stored ones.
    void reset_concordance_column_widths();

    // What the window and its tests may see of the widths' state.
    const std::optional<ColumnProportions> &column_proportions() const { return _concordance_column_proportions; }
    void set_column_proportions(const std::optional<ColumnProportions> &proportions)
    {
        _concordance_column_proportions = proportions;
    }
    bool column_fit_pending() const { return _concordance_column_fit_pending; }
    QTimer *column_save_timer() const { return _concordance_column_save_timer; }

private:
    // The word list model behind the table's proxies, or null.
    veldran::models::WordListTableModel *word_list_result_model() const;
    // The tests every hint shares: comments off, the shown list current, of this scope
    // and rules, and counted at this corpus revision.
    bool word_list_describes_current_search();
    // Those tests and a single-word list counted with the case rule the search uses.
    bool word_list_hints_usable();

    WindowContext &_context;
    std::unique_ptr<ConcordanceHost> _owned_host;
    ConcordanceHost &_host;
    ConcordancePage _page;

    bool _phrase_search_active = false;
    bool _between_markers_active = false;
    QPointer<QRadioButton> _single_token_match_option;
    std::optional<QString> _calm_context_draft_mode;

    std::optional<QStringList> _next_concordance_candidate_files;
    std::optional<SpanHint> _next_concordance_match_spans;
    std::optional<SpanHint> _next_concordance_phrase_anchor_spans;
    std::optional<SourceCacheHint> _next_concordance_source_cache;

    int _concordance_request_id = 0;
    int _concordance_request_renames = 0;
    bool _concordance_request_active = false;
    std::optional<int> _concordance_completion_request_id;
    bool _concordance_cancel_pending = false;
    bool _concordance_failure_pending = false;
    bool _queued_concordance_search = false;
    std::optional<QString> _pending_word_concordance_token;
    QPointer<QThread> _search_thread;
    QPointer<QObject> _search_worker;
    std::shared_ptr<veldran::WorkerCancellation> _search_cancellation;
    std::optional<double> _concordance_started_at;
    QTimer *_concordance_completion_timer = nullptr;

    std::unique_ptr<veldran::window::SingleWorkerQueue> _context_token_executor;  // created on first use
    std::shared_ptr<WordContextOutcome> _context_token_outcome;
    std::shared_ptr<veldran::CancelEvent> _context_token_cancel_event;
    std::optional<WordContextTarget> _context_token_target;
    std::optional<QString> _pending_concordance_context;
    QTimer *_context_token_timer = nullptr;

    std::optional<int> _concordance_sort_column;
    Qt::SortOrder _concordance_sort_order = Qt::AscendingOrder;
    QSet<int> _concordance_sortable_columns;
    QPointer<QWidget> _concordance_header_viewport;

    QStringList _live_search_scope_details;
    QString _live_search_scope_kind = QStringLiteral("files");
    // The last search's scope as the scope button shows it, unshortened, and what watches
    // the status row for it.
    QString _scope_summary;
    std::unique_ptr<QObject> _scope_row_watch;
    std::unique_ptr<QObject> _query_row_watch;

    std::optional<ColumnProportions> _concordance_column_proportions;
    bool _applying_concordance_column_widths = false;
    bool _concordance_column_fit_pending = false;
    // Made stopped with the area; the window is its parent.
    QTimer *_concordance_column_save_timer = nullptr;
};
