#pragma once

// The controls one area builds and others read or steer: the appearance styles them, the
// Tab route and the event filter compare with them, the project state and the crash
// snapshot read them. Each stays null until the area that builds it has run.

#include "widgets/transcript_text_edit.h"
#include "window/core/main_window.h"

class CalmChevronToolButton;
class CalmMatchComboBox;
class CalmNavigationRail;
class CalmProjectHeader;
class CalmResultsCard;
class CalmWordListHeader;
class ElegantSpinBox;
class FlipActionButton;
class QAbstractButton;
class QAbstractSpinBox;
class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QShortcut;
class QStackedWidget;
class QTabWidget;
class ScopeLineEdit;
class StatisticsPrimaryDelegate;
class VeldranModalScrim;
class WordListSidebarDelegate;

class Main::SharedControls {
public:
    explicit SharedControls(Main & /*window*/) {}
    SharedControls(const SharedControls &) = delete;
    SharedControls &operator=(const SharedControls &) = delete;

    // The Import workspace's parts the themes and drops reach; each absent until built.
    QPointer<QFrame> calm_import_editor_card;
    QPointer<QFrame> calm_import_toolbar;
    QPointer<QFrame> calm_import_toolbar_divider;
    QPointer<QFrame> calm_import_footer_divider;
    QPointer<QFrame> calm_import_footer;
    // Widgets of other features that the appearance styles, set where their features build
    // them; the first pass runs before the shell is built and skips those still null.
    QPointer<QWidget> sidebar_scroll;
    QPointer<QWidget> main_tabs_container;
    QPointer<QWidget> scope_details_list;
    QPointer<QWidget> btn_execute_search;
    QPointer<QWidget> btn_update_context;
    QPointer<QWidget> btn_update_context_words;
    QPointer<QWidget> btn_edit_file_view_transcript;
    QPointer<QWidget> btn_compare_word_lists;
    QPointer<QWidget> sequence_table;
    QPointer<QAbstractButton> check_highlight_matched_tokens;
    // Widgets the event filter compares with, set where their features build them during
    // construction.
    QPointer<QAbstractSpinBox> word_list_min_frequency;
    // Made by the wiring.
    WordListSidebarDelegate *word_list_sidebar_delegate = nullptr;
    // The header's controls and the sort order that other areas reach; the controls are
    // made once by arrange_word_list_header. The rest of the page is the area's
    // (WordListShared::word_list_page()).
    QRadioButton *radio_search_one_speaker = nullptr;
    QRadioButton *radio_search_speaker_group = nullptr;
    ScopeLineEdit *word_list_filter_edit = nullptr;
    QCheckBox *check_word_list_case_sensitive = nullptr;
    QAction *action_word_list_apostrophes = nullptr;
    QCheckBox *check_keep_apostrophes_word_list = nullptr;
    QPushButton *btn_word_list_apostrophe_action = nullptr;
    QPointer<QPushButton> calm_word_apostrophe_rule_button;
    QPointer<QAbstractItemModel> word_list_source_model;
    QPointer<QAbstractItemModel> _word_list_proxy_model;
    // The rail in the central grid's first column, made by configure_calm_shell.
    QPointer<CalmNavigationRail> calm_navigation_rail;
    // Widgets the Tab route and the keyboard set-up reach, set where their features build
    // them during construction.
    QPointer<QWidget> calm_corpus_card;
    QPointer<QWidget> calm_concordance_page;
    QPointer<QWidget> calm_context_popover;
    QPointer<QWidget> scope_popover;
    QPointer<QWidget> file_view_speakers_popover;
    QPointer<QWidget> calm_active_selection_reset;
    QPointer<QWidget> calm_query_clear_button;
    QPointer<QWidget> calm_context_reset_button;
    QPointer<QWidget> calm_generate_word_list_button;
    QPointer<QWidget> calm_generate_sequences_button;
    QPointer<QWidget> file_view_find_previous;
    QPointer<QWidget> file_view_find_next;
    QPointer<QWidget> file_view_go_to_line;
    QPointer<QWidget> file_view_zoom_out;
    QPointer<QWidget> file_view_zoom_reset;
    QPointer<QWidget> file_view_zoom_in;
    QPointer<QAbstractButton> calm_context_words_button;
    QPointer<QAbstractButton> calm_context_characters_button;
    QPointer<QWidget> calm_context_value_spin;
    QPointer<QWidget> calm_context_apply_button;
    // The corpus card's active selection block and navigator.
    QPointer<QFrame> calm_active_selection_card;
    QPointer<QLabel> calm_active_selection_count;
    QPointer<QLabel> calm_active_selection_preview;
    QPointer<QFrame> calm_navigator_card;
    QPointer<QLabel> calm_corpus_empty_state;
    // Every selected-row accent delegate, in installation order; the theme recolours them.
    QList<QPointer<StatisticsPrimaryDelegate>> _calm_selected_row_delegates;
    // The sidebar pages' filter fields (texts, speakers, words).
    QList<QPointer<QLineEdit>> _calm_sidebar_filters;
    // Shell parts the switch keeps in step, set by the shell and the workspace builders
    // during construction.
    QPointer<CalmProjectHeader> calm_project_header;
    QPointer<QStackedWidget> calm_content_stack;  // page 0 the concordance page, page 1 the tabs
    QPointer<QWidget> calm_workspace_body;
    QPointer<QWidget> calm_sequences_page;
    QPointer<QWidget> calm_statistics_page;
    // The entries the menus make that other areas show state on or fill.
    QPointer<QAction> action_check_for_updates;
    QPointer<QAction> action_automatic_update_checks;
    QPointer<QAction> action_update_available;
    QPointer<QAction> action_user_guide;
    QPointer<QAction> action_keyboard_shortcuts;
    QPointer<QAction> action_report_problem;
    QList<QAction *> recent_project_actions;
    QPointer<QAction> action_clear_recent_projects;
    QPointer<QLineEdit> sequence_filter_edit;
    QPointer<CalmMatchComboBox> sequence_filter_mode_combo;
    QPointer<ElegantSpinBox> sequence_min_frequency;
    QPointer<QButtonGroup> sequence_length_group;
    QPointer<QPushButton> sequence_apostrophe_rule_button;
    QPointer<QAbstractItemModel> sequence_source_model;
    QPointer<QPushButton> statistics_generate_button;
    QPointer<QPushButton> statistics_apostrophe_rule_button;
    QPointer<QLineEdit> statistics_filter_edit;
    QPointer<QTabWidget> statistics_tabs;
    // The transcript editor; the form's view it replaced is gone and its pointer null.
    QPointer<TranscriptTextEdit> file_view_text;
    QShortcut *file_view_find_shortcut = nullptr;
    QShortcut *file_view_find_next_shortcut = nullptr;
    QShortcut *file_view_find_previous_shortcut = nullptr;
    // The window's one scrim, made by the first prompt that needs it; the appearance and
    // the window's resizing reach it too.
    QPointer<VeldranModalScrim> veldran_modal_scrim;
    // Single-shot; created with the window, so every use tolerates their absence in tests
    // that clear them.
    QPointer<QTimer> word_list_browse_timer;
    QPointer<ElegantSpinBox> calm_marker_limit_spin;
    QPointer<QFrame> calm_concordance_pager;
    QPointer<QPushButton> calm_add_to_clipboard_button;
    QPointer<CalmChevronToolButton> calm_export_results_button;
    QCheckBox *check_partial_final_word = nullptr;
    QCheckBox *check_exclude_exact = nullptr;
    QCheckBox *check_case_sensitive = nullptr;
    QCheckBox *check_search_comments = nullptr;
    ScopeLineEdit *field_search_scope = nullptr;
    ElegantSpinBox *spin_context_words = nullptr;
    ElegantSpinBox *spin_context_chars = nullptr;
    // The tiles that replaced the form's action buttons, in the order of the flip table.
    QList<QPointer<FlipActionButton>> _flip_action_buttons;
    // The cards and the shell the appearance styles, set where their areas build them; the
    // first pass runs before the shell is built and skips those still null.
    QPointer<CalmResultsCard> calm_results_card;
    QPointer<CalmWordListHeader> calm_word_list_header;
    QPointer<QWidget> calm_workspace_shell;
};
