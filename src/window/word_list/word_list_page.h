#pragma once

// The Word List page's controls that only the word list reads: the header's options, the
// overview card with its single and comparison pages, and the results card. The header
// and the results card fill them in as they build the page; every pointer is null before.

#include "window/word_list/word_list_records.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <map>

class CalmResultsCard;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QWidget;
class StatisticsPrimaryDelegate;

struct WordListPage {
    using OverviewShareRow = veldran::window::OverviewShareRow;

    // The header's controls; made once by arrange_word_list_header.
    QButtonGroup *word_list_scope_buttons = nullptr;
    QGroupBox *word_list_scope_group = nullptr;
    QGroupBox *word_list_filter_group = nullptr;
    QLabel *word_list_minimum_frequency_label = nullptr;
    QCheckBox *check_word_list_numbers = nullptr;
    QCheckBox *check_word_list_alphanumeric = nullptr;
    QCheckBox *check_word_list_one_character = nullptr;
    QComboBox *word_list_unit_combo = nullptr;
    QToolButton *word_list_token_rules_button = nullptr;
    QAction *action_word_list_numbers = nullptr;
    QAction *action_word_list_alphanumeric = nullptr;
    QAction *action_word_list_one_character = nullptr;
    QWidget *word_list_middle_column = nullptr;
    QPushButton *btn_word_list_sort_order = nullptr;
    QGroupBox *word_list_sort_group = nullptr;
    QLabel *word_list_apostrophe_label = nullptr;
    QLabel *word_list_scope_hover_text = nullptr;
    // The overview card, and the hover card that shows the whole scope.
    QPointer<QWidget> word_list_summary_group;
    QPointer<QWidget> word_list_scope_hover;
    QLabel *label_word_list_ttr = nullptr;
    QLabel *label_word_list_average_length = nullptr;
    QLabel *label_word_list_hapax = nullptr;
    QLabel *label_word_list_hapax_percentage = nullptr;
    QLabel *word_list_corpus_heading = nullptr;
    QLabel *word_list_vocabulary_heading = nullptr;
    QLabel *word_list_hapax_heading = nullptr;
    QLabel *word_list_overview_title = nullptr;
    QFrame *word_list_overview_header_divider = nullptr;
    QStackedWidget *word_list_overview_stack = nullptr;
    QWidget *word_list_overview_single = nullptr;
    QWidget *word_list_overview_single_content = nullptr;
    QWidget *word_list_overview_comparison = nullptr;
    QMap<QString, QLabel *> word_list_overview_values;
    // The comparison page: the A and B markers, each scope's cells by statistic ("words",
    // "unique", "average_length" shown; "files", "speakers", "footer" hidden), the two
    // value cells of each distribution row, and the three difference cells.
    QList<QLabel *> word_list_overview_comparison_labels;
    std::map<QString, std::map<QString, QLabel *>> word_list_overview_comparison_stats;
    std::map<QString, QList<QLabel *>> word_list_overview_comparison_distribution;
    QLabel *word_list_overview_comparison_note = nullptr;
    QLabel *word_list_overview_comparison_unique_delta = nullptr;
    QLabel *word_list_overview_comparison_length_delta = nullptr;
    // The four progress rows of the single page, by key ("corpus_share_overview",
    // "vocabulary_coverage_overview", "hapax_overview", "diversity_overview").
    std::map<QString, OverviewShareRow> word_list_share_rows;

    // The results card: Generate, filter, rules, status, time, key, table.
    QPointer<CalmResultsCard> calm_word_list_results_card;
    QPointer<QProgressBar> calm_word_list_progress;
    QPointer<QLabel> calm_word_list_status_label;
    QPointer<QLabel> calm_word_list_time_label;
    QPointer<QPushButton> calm_word_list_export_button;
    QPointer<QPushButton> calm_word_list_clear_button;
    QPointer<QWidget> calm_word_list_comparison_key;
    QPointer<QLabel> calm_word_list_scope_a;
    QPointer<QLabel> calm_word_list_scope_b;
    QPointer<QLabel> calm_word_list_versus;
    QPointer<QFrame> calm_word_list_primary_actions;
    QPointer<QLabel> calm_word_list_handling_label;
    QPointer<QFrame> calm_word_rule_divider;
    QPointer<StatisticsPrimaryDelegate> calm_word_list_primary_delegate;
    QPointer<QLabel> word_list_empty_label;
    QPointer<QPushButton> calm_word_case_rule_button;
    // Ticks the time display while a run is timed.
    QTimer *word_list_elapsed_timer = nullptr;
    // Applies a burst of minimum frequency changes once; made by the wiring.
    QTimer *word_list_minimum_filter_timer = nullptr;
};
