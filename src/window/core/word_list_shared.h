#pragma once

// What the word_list/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"
#include "window/core/word_list_shared.h"

struct WordListPage;

class Main::WordListShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    // The Word List page's controls, which other areas restyle and read.
    WordListPage &word_list_page() const;

    int _word_list_sort_column = 0;
    Qt::SortOrder _word_list_sort_order = Qt::AscendingOrder;
    // The directions the sort button flips between for each sort key.
    bool _word_list_alpha_ascending = true;
    bool _word_list_frequency_descending = true;
    // What other areas read and steer of the run.
    bool word_list_cancel_pending() const;
    bool word_list_generation_stale() const;
    // What the list on show was counted for; none before the first run or after a clear.
    const std::optional<WordListGenerationScope> &word_list_generated_scope() const;
    bool word_list_comparison_shown() const;
    void note_word_list_run_failed();
    std::optional<double> &word_list_generation_started_at();
    // The corpus went away: no run counts and no list is on show.
    void forget_word_list_generation();
    QString _word_list_scope_summary_tooltip;
    bool _word_list_scope_has_details = false;
    // The result card of the Word List workspace, after the header.
    void _configure_calm_word_list_results();
    void clear_wordlist();
    void mark_word_list_generation_stale();
    void update_word_list_generate_action();
    QString word_list_scope_mode() const;
    void set_word_list_scope_mode(const QString &mode);
    void style_word_list_scope_hover();
    // The scope card, which styles itself for each mode; none before it is built.
    QWidget *word_list_scope_card() const;
    void style_word_list_sort_order_button();
    void refresh_word_list_sidebar(const std::vector<std::pair<QString, std::optional<std::int64_t>>> &entries);
    // The table's word list model or proxy; null for anything else.
    QAbstractItemModel *word_list_proxy_model() const;
    void update_word_list_empty_state();
    void refresh_word_list_sort_order_button();
    bool _word_list_keyboard_navigating = false;
};
