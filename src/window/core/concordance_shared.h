#pragma once

// What the concordance/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/window_part.h"

struct ConcordancePage;

class QModelIndex;
class QThread;

class Main::ConcordanceShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // The Concordance page's controls, which other areas restyle and read.
    ConcordancePage &concordance_page() const;

    std::optional<ConcordanceRequest> last_concordance_request;
    WordListAnalysisOptions current_word_list_analysis_options() const;
    // The live generation scope: the reconciled analysis scope and the visible rules.
    WordListGenerationScope word_list_generation_scope();
    WordListRequest capture_word_list_request();
    // Takes a finished list's totals (and index) only while they belong to the current
    // corpus revision and the rules visible now; anything else is ignored silently.
    void cache_word_list_baseline_payload(const std::optional<veldran::analysis_index::CacheKey> &baseline_cache_key,
                                          const std::optional<CorpusTotals> &corpus_baseline,
                                          const WordIndexPtr &word_count_index);
    // After a successful save: every cached index of the current revision.
    void persist_current_word_count_indexes();
    void shutdown_word_count_index_cache();
    // After the revision was raised: applies the change to every cached index of
    // `old_revision` and re-keys it, or answers false and the caller drops them all.
    bool advance_word_indexes_for_corpus_change(int old_revision, int new_revision,
                                                const veldran::ordered_json &index_change);
    // The card's count line, preview, tooltip and reset control from the scope record.
    void update_active_selection_block();
    // The default scope, the four scope lists cleared without their signals.
    void clear_active_analysis_selection();
    // Each selected item's no-speaker value when it has one, else its text; repeats kept.
    static QStringList selected_scope_names(const QListWidget *list_widget);
    // The selection slot of the four scope lists.
    void set_active_selection_from_list(QListWidget *list_widget);
    // A copy of the current record checked against the lists; nothing is stored.
    AnalysisScope reconcile_active_analysis_scope() const;
    // The saved record made current and shown as the selection of its one source list.
    void restore_active_analysis_scope(const std::optional<AnalysisScope> &scope);
    void refresh_word_list_apostrophe_action_button();
    void toggle_word_list_apostrophe_mode();
    // The selected texts, else the current one, else none.
    QStringList selected_corpus_file_names() const;
    bool clear_results_conc();
    // As clear_results_conc; a search running meanwhile read the corpus as it was, and runs
    // again once it has stopped.
    bool clear_results_conc_and_rerun_search();
    void activate_detailed_word_search(const QModelIndex &index);
    // An exact-word search of `token` with the hints the shown word list holds for it.
    void activate_sequence_concordance(const QModelIndex &index);
    QWidget *_build_calm_concordance_page(QWidget *parent);
    bool sync_result_table_header(QAbstractItemView *table);
    // Whether the user's widths are remembered, and back to the default ones.
    bool concordance_column_widths_remembered() const;
    void reset_concordance_column_widths();
    // What other areas read of the search request: its stage and its start.
    bool concordance_cancel_pending() const;
    // The search mode the project saves and the diagnostics describe.
    bool concordance_between_markers_active() const;
    void set_concordance_between_markers_active(bool active);
    bool concordance_publication_waiting() const;
    std::optional<double> &concordance_started_at();
    QString context_mode = QStringLiteral("characters");
    std::optional<CompletedSearchScope> last_completed_scope;
    QString live_search_scope_mode = QStringLiteral("all");
    // The concordance model shown in the results table, or null.
    bool concordance_search_running();
    // Checks every result, on every page; true when a check changed.
    bool select_all_concordance_results();
    void reset_concordance_sort_state();
    void stop_thread(QThread *thread);
    // Text files per speaker code, for narrowing searches by speaker.
    QHash<QString, QStringList> _speaker_scope_file_cache;
    // -1 never matches a corpus revision, so the first use builds the cache.
    int _speaker_scope_file_cache_revision = -1;
    bool concordance_page_visible() const;
};
