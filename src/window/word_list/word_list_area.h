#pragma once

// The word list area's run: one list or comparison at a time in the lane "word_list". The
// area owns the running worker, its thread and cancel, the stages a run passes through, the
// scope the list on show was counted for, the run's timing and the page's own controls; the
// window builds the page and the request, starts the worker and shows what the run delivers.

#include "window/word_list/word_list_page.h"
#include "window/word_list/word_list_records.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QBoxLayout;
class QEvent;
class QObject;
class QFontMetrics;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class WindowContext;
class WordListHost;

namespace veldran {
class Worker;
class WorkerCancellation;
namespace models {
struct WordListTablePreparation;
}
}  // namespace veldran

class WordListArea {
public:
    using WordListGenerationScope = veldran::window::WordListGenerationScope;
    using TablePreparationPtr = std::shared_ptr<veldran::models::WordListTablePreparation>;

    static constexpr int WORD_LIST_MINIMUM_FILTER_DELAY_MS = 50;

    WordListArea(WindowContext &context, std::unique_ptr<WordListHost> host);
    WordListArea(const WordListArea &) = delete;
    WordListArea &operator=(const WordListArea &) = delete;
    ~WordListArea();

    // The page's controls that only the word list reads.
    WordListPage &page() { return _page; }
    // Builds the overview card's stack inside `summary`: the single list's page and the
    // comparison's page, the single one first.
    void build_overview_pages(QWidget *summary);
    // A run starts: no stage pending, the clock running, the progress bar at zero.
    void begin_feedback();
    // The run's progress, 0 to 100, on the bar and the status text.
    void show_generation_progress(int value);
    // A run delivered: its time recorded, the bar and the status text gone.
    void finish_feedback();
    // What the table shows while it has no rows to show; empty once it has.
    static QString word_list_empty_text(bool running, bool has_model, bool has_rows, bool filtered);
    // The longest code-point prefix of `text` that fits `width` with "  ⓘ"; "...  ⓘ" alone
    // when nothing fits.
    static QString elide_word_list_scope(const QString &text, const QFontMetrics &metrics, int width);

    // The minimum frequency waiting for its timer, or none.
    std::optional<int> &pending_minimum_frequency() { return _pending_word_list_minimum_frequency; }
    // A burst of minimum frequency changes applies the filters once, when the page's timer
    // fires; without the timer (before the wiring) at once. Below 1 counts as 1.
    void schedule_minimum_filter(int value);
    // The timer fired: the waiting minimum frequency, if any, applies now.
    void apply_pending_minimum_filter();
    // A minimum frequency waiting for its timer never applies.
    void drop_pending_minimum_filter();
    // The empty text covers the table's viewport, above the rows.
    void position_empty_label();
    // The page's compact buttons carry their own light or dark set: the recorded dark
    // sheets would only be derived, and these colours are fixed per mode.
    void style_action_button(QPushButton *button);
    // A fit of the scope label is scheduled and has not started yet.
    bool scope_elision_pending() const { return _word_list_scope_elision_pending; }
    void set_scope_elision_pending(bool pending) { _word_list_scope_elision_pending = pending; }
    // What was typed into the sidebar list to find a word; empty when nothing is.
    QString &typeahead_text() { return _word_list_typeahead_text; }
    const QString &typeahead_text() const { return _word_list_typeahead_text; }

    // The scope label shows the summary, elided to its width with a marker when the
    // summary has a hover text or does not fit; then its tooltip carries the whole scope.
    void update_scope_elision();
    // "<b>Scope:</b><br>" and the summary wrapped at 48, escaped.
    static QString scope_hover_html(const QString &summary);

    // The window's event filter hands these steps its events in its own order; each is
    // true when it consumed the event. Return in the minimum frequency field settles the
    // typed value and applies the filters once, now.
    bool filter_minimum_frequency_return(QObject *watched, QEvent *event);
    // Resizing the scope label or the overview card refits the label once per turn; the
    // label's tooltip shows the hover card, leaving or hiding it hides the card.
    bool filter_scope_label(QObject *watched, QEvent *event);

    // ---- The stages of a run ----------------------------------------------------------

    bool generation_running() const { return _word_list_generation_running; }
    void set_generation_running(bool running) { _word_list_generation_running = running; }
    // The user stopped the run; what it still delivers is dropped.
    bool cancel_pending() const { return _word_list_cancel_pending; }
    void set_cancel_pending(bool pending) { _word_list_cancel_pending = pending; }
    // Generate was pressed again while the stopped run winds down: it starts once it has.
    bool restart_requested() const { return _word_list_restart_requested; }
    void set_restart_requested(bool requested) { _word_list_restart_requested = requested; }
    // The run's worker failed; the thread's end reports it.
    bool failure_pending() const { return _word_list_failure_pending; }
    void set_failure_pending(bool pending) { _word_list_failure_pending = pending; }
    // None of the three: a new run starts from a clean slate.
    void clear_pending_stages();
    // The list on show was counted for another scope or other rules than the live ones.
    bool generation_stale() const { return _word_list_generation_stale; }
    void set_generation_stale(bool stale) { _word_list_generation_stale = stale; }
    // Stale exactly when a list was generated and `live` differs from what it was counted for.
    void mark_stale_against(const WordListGenerationScope &live);
    // What the list on show was counted for; none before the first run or after a clear.
    const std::optional<WordListGenerationScope> &generated_scope() const { return _word_list_generated_scope; }
    void set_generated_scope(std::optional<WordListGenerationScope> scope)
    {
        _word_list_generated_scope = std::move(scope);
    }
    // No list on show: nothing generated, nothing stale.
    void forget_generated_scope();
    // The two scopes' labels while a comparison is running or on show.
    const std::optional<std::pair<QString, QString>> &comparison_scopes() const { return _word_list_comparison_scopes; }
    void set_comparison_scopes(std::optional<std::pair<QString, QString>> scopes)
    {
        _word_list_comparison_scopes = std::move(scopes);
    }
    // The overview card shows a generated list's figures.
    bool overview_generated() const { return _word_list_overview_generated; }
    void set_overview_generated(bool generated) { _word_list_overview_generated = generated; }
    // A change of the sidebar's selection, or of the options, marks the list on show stale
    // once the event loop runs; a second request before then changes nothing.
    void request_selection_refresh();
    void request_options_refresh();

    // ---- The current run ----------------------------------------------------------------

    void track_run(veldran::Worker *worker, QThread *thread, std::shared_ptr<veldran::WorkerCancellation> cancellation);
    // Forgets the run's worker, thread and cancel once its thread is gone.
    void release_run();
    // The worker deletes itself before its delivery is handled: its cancel, which the area
    // keeps, names the run. Current while it is the running one and not stopped.
    bool is_current_run(const veldran::WorkerCancellation *run) const;
    // Whether a delivery of `worker` is still wanted.
    bool accepts_delivery(const QObject *worker) const;
    // Whether the running worker can still be told to stop: both it and its cancel remain.
    bool run_can_cancel() const;
    // Tells the running worker to stop; it looks at the flag between steps.
    void request_worker_cancel();
    QPointer<QThread> run_thread() const { return word_list_thread; }
    // Closing: a run still going is cancelled and waited for, so nothing of it arrives later.
    void shutdown_run();
    // What the run's thread prepared for the table of the list being delivered; taking it
    // leaves none.
    void set_table_preparation(TablePreparationPtr prepared) { _word_list_table_preparation = std::move(prepared); }
    TablePreparationPtr take_table_preparation();
    // The corpus revision the latest run counted. A list published after a rename or an
    // edit made while it ran describes the corpus before it: its hints name texts by
    // names they no longer carry.
    void set_run_corpus_revision(int revision) { _word_list_run_corpus_revision = revision; }
    std::optional<int> run_corpus_revision() const { return _word_list_run_corpus_revision; }
    // The list a new run took off the table. Freeing a long list takes a core for a while:
    // it is kept until the run has ended, so the freeing does not share the machine with it.
    void retire_models(const std::vector<QAbstractItemModel *> &models);
    // The retired models, left for the caller to release.
    std::vector<QAbstractItemModel *> take_retired_models();

    // ---- Timing ---------------------------------------------------------------------------

    // Starts timing a run, keeping the time shown before it.
    void begin_timing();
    std::optional<double> update_elapsed_time();
    // Stops the clock and records the run's time once.
    void finish_elapsed_time();
    // A stopped run leaves the time of the run before it on show.
    void restore_time_after_cancellation();
    // Nothing timed and the time display blank: the state of a cleared page.
    void reset_timing();
    // Set while a run is timed; a failure's timing takes it.
    std::optional<double> &generation_started_at() { return _word_list_generation_started_at; }

private:
    // The hover card with the whole scope, beneath the label or above it where there is no
    // room, inside the screen.
    void show_scope_hover();
    // The overview card's builders: each names its widgets for the workspace theme and
    // registers the ones that later receive figures under the metric's key.
    void add_overview_hero(QBoxLayout *parent_layout, QWidget *parent, const QString &key, const QString &title);
    void add_overview_ruled_metric(QBoxLayout *parent_layout, QWidget *parent, const QString &key,
                                   const QString &title);
    void add_overview_progress(QBoxLayout *parent_layout, QWidget *parent, const QString &key, const QString &title);
    static QFrame *add_overview_rule(QBoxLayout *parent_layout, QWidget *parent);
    std::pair<QFrame *, QVBoxLayout *> comparison_section(const QString &title, const QString &object_name);
    static QLabel *comparison_cell(const QString &text, QWidget *parent, const QString &object_name, int height);
    QFrame *add_metric_section(const QString &title, const QString &object_name,
                               const std::vector<std::tuple<QString, QString, QString>> &metrics);
    // The comparison's sections narrow their margins and spacing where the page has no room
    // for them as built; again whenever its width or what its cells need changes.
    void fit_overview_comparison();

    WindowContext &_context;
    std::unique_ptr<WordListHost> _host;
    WordListPage _page;
    std::unique_ptr<QObject> _comparison_watch;
    bool _word_list_generation_running = false;
    bool _word_list_cancel_pending = false;
    bool _word_list_restart_requested = false;
    bool _word_list_failure_pending = false;
    bool _word_list_generation_stale = false;
    bool _word_list_refresh_pending = false;
    bool _word_list_options_refresh_pending = false;
    bool _word_list_overview_generated = false;
    std::optional<WordListGenerationScope> _word_list_generated_scope;
    std::optional<std::pair<QString, QString>> _word_list_comparison_scopes;
    std::optional<double> _word_list_generation_started_at;
    std::optional<double> _word_list_last_elapsed_seconds;
    std::optional<QString> _word_list_time_before_generation;
    QPointer<QThread> word_list_thread;
    QPointer<veldran::Worker> word_list_worker;
    // The running worker's cancel, reachable after the worker is gone.
    std::shared_ptr<veldran::WorkerCancellation> _word_list_cancellation;
    TablePreparationPtr _word_list_table_preparation;
    std::optional<int> _word_list_run_corpus_revision;
    std::vector<QPointer<QAbstractItemModel>> _word_list_retired_models;
    std::optional<int> _pending_word_list_minimum_frequency;
    bool _word_list_scope_elision_pending = false;
    QString _word_list_typeahead_text = QStringLiteral("");
};
