#pragma once

// The Concordance page's controls that only the concordance reads: the query row's match
// control and options, the results card's pager, selection and export menus and progress
// bar, the context popover's parts, and the classic header's groups, scope row and order
// indicator. The page and the header fill them in as they build; every pointer is null
// before. The controls other areas reach (the context button, the scope arrow, the match
// options the project saves) stay the window's.

#include <QPointer>

class CalmChevronToolButton;
class CalmMatchComboBox;
class CenteredCheckBoxDelegate;
class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class StatisticsPrimaryDelegate;

struct ConcordancePage {
    // The query row: made once by the page's builder.
    QPointer<QFrame> calm_query_control;
    QHBoxLayout *calm_query_row = nullptr;
    QPointer<QFrame> calm_match_control;
    QPointer<CalmMatchComboBox> calm_match_combo;
    QPointer<QPushButton> calm_case_option_button;
    QPointer<QPushButton> calm_comments_option_button;
    QPointer<QPushButton> calm_apostrophe_option_button;
    QPointer<QWidget> calm_marker_limit_control;
    QPointer<QLabel> calm_marker_limit_label;
    QPointer<QFrame> calm_scope_pill;
    // The option bar, in the query row or, when the search card is too narrow for one row,
    // alone in the second row below it.
    QPointer<QFrame> calm_search_options;
    QHBoxLayout *calm_query_second_row = nullptr;

    // The results card: delegates, actions bar, pager, export and selection menus, progress.
    QPointer<QFrame> calm_results_actions;
    QPointer<CenteredCheckBoxDelegate> calm_results_checkbox_delegate;
    QPointer<StatisticsPrimaryDelegate> calm_concordance_primary_delegate;
    QPointer<QPushButton> calm_concordance_previous_page;
    QPointer<QLabel> calm_concordance_page_label;
    QPointer<QPushButton> calm_concordance_next_page;
    QPointer<QMenu> calm_export_results_menu;
    QPointer<QAction> calm_export_selected_action;
    QPointer<QAction> calm_export_full_action;
    QPointer<QPushButton> calm_clear_results_button;
    QPointer<QProgressBar> calm_concordance_progress;
    QPointer<QLabel> calm_results_selection_label;
    QPointer<CalmChevronToolButton> calm_select_results_button;
    QPointer<QMenu> calm_results_selection_menu;
    QPointer<QAction> calm_select_current_page_action;
    QPointer<QAction> calm_select_all_results_action;
    QPointer<QAction> calm_deselect_current_page_action;
    QPointer<QAction> calm_deselect_all_results_action;

    // The context popover.
    QPointer<QLabel> calm_context_units_label;
    QPointer<QButtonGroup> calm_context_unit_group;
    QPointer<QLabel> calm_context_value_label;

    // The classic header: made once by configure_context_controls.
    QGroupBox *search_group = nullptr;
    QGroupBox *match_group = nullptr;
    QGroupBox *context_group = nullptr;
    QVBoxLayout *concordance_options_layout = nullptr;
    QHBoxLayout *phrase_status_layout = nullptr;
    QHBoxLayout *search_primary_flags_layout = nullptr;
    QHBoxLayout *search_token_flags_layout = nullptr;
    QVBoxLayout *search_flags_layout = nullptr;
    QLabel *phrase_search_label = nullptr;
    QCheckBox *check_keep_apostrophes = nullptr;
    QLabel *label_search_in = nullptr;
    QWidget *search_status_container = nullptr;
    QVBoxLayout *search_status_layout = nullptr;
    QHBoxLayout *search_status_row = nullptr;
    QToolButton *btn_scope_details = nullptr;
    QWidget *concordance_order_stack = nullptr;
    QWidget *concordance_order_original_page = nullptr;
    QLabel *label_concordance_original_order = nullptr;
    QWidget *concordance_order_sorted_page = nullptr;
    QLabel *label_concordance_order = nullptr;
    QPushButton *btn_restore_concordance_order = nullptr;
    QLabel *label_context_words = nullptr;
    QLabel *label_context_per_side = nullptr;
};
