#pragma once

// The window's own code of the concordance: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/concordance/listed_text_names.h"
#include "window/core/main_window.h"
#include "window/core/window_part.h"
#include <QSet>

class ConcordanceArea;

class CalmChevronToolButton;
class ConcordanceTableModel;

class Main::ConcordancePart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    // 20 lower-case hexadecimal digits naming the open project's cache files without
    // revealing its path; none while no project file is open.
    std::optional<QString> analysis_cache_project_digest() const;
    // The cache files a cleanup must keep: those the cached word indexes were saved to or
    // loaded from, and every cache file of the open project.
    QSet<QString> protected_analysis_cache_paths() const;
    void schedule_analysis_cache_cleanup();
    void shutdown_analysis_cache_cleanup();
    // The open project's cache file for the key's policy; none without a project file.
    std::optional<QString> word_count_index_cache_path(const veldran::analysis_index::CacheKey &key) const;
    // Starts a background write of a whole index when the project file holds the current
    // corpus: true when started, already scheduled or not needed.
    bool persist_word_count_index(const WordIndexPtr &index);
    // Adds learned postings to the file the index was loaded from or saved to.
    bool persist_word_count_postings(const WordIndexPtr &index, const QString &token);
    bool persist_word_count_postings(const WordIndexPtr &index, const std::vector<std::optional<QString>> &tokens);
    int running_word_count_index_writers();
    // Whether the text list was empty at the last check; none before the first.
    std::optional<bool> _corpus_was_empty;
    // The record the list's selection makes; none when nothing is selected or the list is
    // not one of the four scope lists.
    std::optional<AnalysisScope> active_scope_from_list(QListWidget *list_widget) const;
    QString shortened_scope_name(const QString &prefix, const QString &name) const;
    // The text list's names for a scope of every text.
    ListedTextNames listed_text_names;
    // The texts in which any of the named speakers has a line, cached per corpus revision.
    QStringList speaker_scope_file_names(const std::optional<QStringList> &speaker_names);
    // True while a request is in flight or the thread of an ended one still runs.
    bool concordance_request_active();
    void conc_results_all();
    void conc_results_active_selection();
    // 0 when there is nothing to add, else 1 once the rows are handed to the clipboard.
    int transfer_checked_rows();
    // Buttons and signals of this flow; once, after the page is built.
    void configure_concordance_run();
    void activate_word_list_search();
    void search_word_list();
    // An exact-word search of `token` with the hints the shown word list holds for it.
    void run_word_concordance(const std::optional<QString> &token);
    QPointer<CalmChevronToolButton> calm_context_width_button;
    void position_calm_query_clear_button();
    // The area that owns the concordance state; the operations below hand over to it.
    ConcordanceArea &concordance_area() { return *_concordance_area; }
    const ConcordanceArea &concordance_area() const { return *_concordance_area; }
    std::unique_ptr<ConcordanceArea> _concordance_area;
    // Wires the results table's header, selection, context menu and filter; once, after
    // the page is built.
    void configure_concordance_results();
    // The classic header of the concordance page, built once.
    void configure_context_controls();
    QToolButton *btn_scope_arrow = nullptr;
    // The concordance model shown in the results table, or null.
    ConcordanceTableModel *concordance_results_model() const;
    std::unique_ptr<ConcordanceArea> make_concordance_area();
    std::unique_ptr<WordIndexCaches> make_word_index_caches();

    static WordListGenerationScope generation_scope_of(const AnalysisScope &scope,
                                                       const WordListAnalysisOptions &options);
    // The scope field's text for a record's mode, details and labels; `shorten` fits one
    // name. An unknown mode reads as the entire corpus.
    static QString search_scope_field_text(const QString &mode, const QStringList &details,
                                           const QStringList &source_labels,
                                           const std::function<QString(const QString &, const QString &)> &shorten);
    // The "Results from" line of a search over the scope.
    static QString active_selection_search_summary(const AnalysisScope &scope);

    // The cache files a cleanup must keep: those the cached word indexes were saved to or
    // loaded from, and every cache file of the open project.
    bool start_analysis_cache_cleanup();
    void clear_live_search_scope();
    // The end of a search thread: frees the slot and runs what waited for it.
    void finish_concordance_thread();
    void finish_concordance_publication();
    void toggle_scope_details();
    void execute_concordance_search();
    void run_word_list_browse_search();
    void toggle_calm_context_popover();
    void apply_calm_context_width();
    // False when there is nothing to export; otherwise what the export returns.
    QVariant export_conc_results();

private:
    void reset_conc_screen();
    void locate_scope_detail(const QListWidgetItem *detail_item);
};
