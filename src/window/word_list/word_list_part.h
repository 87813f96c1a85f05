#pragma once

// The window's own code of the word list: the controls it builds on the window, the state
// only it keeps and the helpers only it calls. Only this folder, core/ and the tests include
// this header; the part reaches the rest of the window through `_window`.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class WordListArea;

class QKeyEvent;
namespace veldran::models {
class WordListTableModel;
}  // namespace veldran::models

class Main::WordListPart : public WindowPart {
public:
    using WindowPart::WindowPart;
    // The area's host: forwards what the area asks of the window.
    class HostAdapter;

    void connect_word_list_controls();
    void generate_word_list();
    std::optional<double> update_word_list_elapsed_time();
    void handle_word_list_generation_progress(QObject *worker, int value);
    void handle_word_list_result(QObject *worker, qint64 unique_words, qint64 total_words, const QStringList &word_list,
                                 const std::shared_ptr<const veldran::word_list_analysis::WordListPayload> &payload);
    void handle_word_list_comparison_result(
        QObject *worker, const QString &label_a, const QString &label_b, qint64 total_a, qint64 total_b,
        const std::shared_ptr<const veldran::word_list_analysis::WordComparisonPayload> &payload);
    bool cancel_word_list_generation();
    void finish_word_list_generation();
    void finish_word_list_cancellation();
    void finish_word_list_failure();
    void shutdown_word_list_run();
    // Starts the worker of a claimed run; an error here gives the lane back.
    void start_word_list_worker(const veldran::WorkerFields &fields, bool comparison, bool heavy_claimed);
    veldran::models::WordListTableModel *_word_list_model_from_payload(
        const std::shared_ptr<const veldran::word_list_analysis::WordListPayload> &payload);
    void reset_word_list_statistics();
    void install_word_list_model(QAbstractItemModel *model);
    void release_word_list_models();
    // Takes the list off the table for a new run, its freeing left until the run has ended.
    void retire_word_list_models();
    // Prepares the whole corpus without generating.
    void show_all_text_files_word_list();
    // Replaces the list by an empty state whose scope label reads `message`.
    void show_word_list_selection_prompt(const QString &message);
    // Deselect the sidebar's scope lists item by item; items and current item stay.
    void SET_SELECTED_TO_FALSE();
    void SET_SELECTED_TO_FALSE_TextFiles();
    void SET_SELECTED_TO_FALSE_Merged();
    void SET_SELECTED_TO_FALSE_Spks();
    void SET_SELECTED_TO_FALSE_Spks_Merged();
    void refresh_word_list_sidebar_from_proxy();
    void toggle_word_list_sort_order();
    void hide_word_list_comparison_key();
    void show_word_list_comparison_key(const QString &label_a, const QString &label_b);
    bool start_word_list_comparison(const WordListComparisonEntry &a, const WordListComparisonEntry &b,
                                    bool _heavy_claimed = false);
    // Single-shot; created with the window, so every use tolerates their absence in tests
    // that clear them.
    QPointer<QTimer> word_list_typeahead_timer;
    // The sidebar's type-ahead (word_list/main_window_word_list_typeahead.cpp). True when
    // the key was used; the caller then consumes the event.
    bool handle_word_list_typeahead_key(QKeyEvent *event);
    void cancel_word_list_typeahead();
    std::unique_ptr<WordListArea> make_word_list_area();

    static QString word_list_scope_hover_html(const QString &summary);

    // Revealing a page never generates: the Generate action and the empty state follow.
    void show_default_word_list_for_main_tab(int _index);
    void show_default_word_list_for_sidebar_tab(int _index);
    void word_list_scope_changed(bool checked);
    void sort_word_list_by_header(int column);
    void update_word_list_sort(bool checked);
    // The sidebar's type-ahead (word_list/main_window_word_list_typeahead.cpp). True when
    // the key was used; the caller then consumes the event.
    void finish_word_list_typeahead();

    // The area that owns the run's state, its timing and the page's own controls; the
    // operations below hand over to it.
    WordListArea &word_list_area() { return *_word_list_area; }
    std::unique_ptr<WordListArea> _word_list_area;

    void arrange_word_list_header();

private:
    std::vector<WordListComparisonEntry> word_list_comparison_scope_entries() const;
    void show_word_list_comparison();
    QVariant download_word_list();
    bool select_word_list_typeahead_match();
    int word_list_typeahead_match_row(const QString &typed) const;
    const WordListArea &word_list_area() const { return *_word_list_area; }
};
