// Every operation the window declares, with its kind: static (no window needed), an
// override of a Qt virtual, a slot in the window's meta-object, or a plain member. Each row
// calls the operation with its required arguments only, so that a missing default fails
// the row; the calls are compiled in an unevaluated context and never run.

#include "window/core/main_window.h"

#include <QMetaMethod>
#include <QStandardItemModel>
#include <QtTest>

#include <type_traits>
#include <utility>

namespace {

// The kind is stated by hand in each table row and pasted behind Kind::, so a misspelled one does
// not compile. It travels through the test data as an int and is cast back in declared_operations,
// whose switch needs a case for each kind: a kind added here without one would leave its rows with
// no check but that the call compiles.
enum class Kind { Static, Override, Slot, Plain };

// Tells at compile time whether Probe<M> names a valid type. This general form is the answer no,
// taken when the specialization below cannot be formed. The refusal is silent, so a missing
// member, a wrong argument and an absent default all look the same: false. M has to be a template
// parameter, because an invalid call in a probe written for Main directly would be a compile error
// instead of an answer.
template <template <class> class Probe, class M, class = void>
struct compiles : std::false_type {
};
// std::void_t turns any valid type into void, which matches the default of the third parameter, so
// this form is preferred whenever the probe can be formed. For popup_menu_position the probe on a
// window is a call with a menu and a point; if the declaration gained a third argument without a
// default, the call would be invalid and the answer would fall back to false.
template <template <class> class Probe, class M>
struct compiles<Probe, M, std::void_t<Probe<M>>> : std::true_type {
};

// The class named in a pointer to member function, or void for any other type. The address of a
// static member is an ordinary function pointer and so ends here; void is never equal to the
// window's class, which makes such a member count as not declared by it. The two forms below match
// member functions without further qualifiers: in C++17 noexcept is part of the type, so a
// noexcept member also gives void.
template <class T>
struct member_class {
    using type = void;
};
// For an inherited member the language gives the address the type of the class that declares it,
// whichever class it is named through. If the window did not declare closeEvent, the address taken
// as &Main::closeEvent would be a pointer to a member of a base, such as void
// (QWidget::*)(QCloseEvent *), and C would be QWidget. That difference is what shows whether an
// override is there.
template <class R, class C, class... A>
struct member_class<R (C::*)(A...)> {
    using type = C;
};
// A const member function has a type of its own that the form above does not match. Without this
// one, an override of a const virtual such as sizeHint would give void and be taken for an
// inherited member.
template <class R, class C, class... A>
struct member_class<R (C::*)(A...) const> {
    using type = C;
};

}  // namespace

// One row per declared operation: its name, its kind, the argument kinds of its slot
// signature (int, float, str, list; any other word is a value or object pointer), then the
// types of its required arguments.
// moc reads this file without the window's headers: it sees neither the table nor the probes.
#ifndef Q_MOC_RUN
// clang-format off
#define MAIN_DECLARED_OPERATIONS(X) \
    X(showEvent, Override, nullptr, std::declval<QShowEvent *>()) \
    X(_set_roving_button_focus, Static, nullptr, std::declval<const veldran::shell::WidgetList &>(), std::declval<int>()) \
    X(focusNextPrevChild, Override, nullptr, std::declval<bool>()) \
    X(window_preferences, Static, nullptr) \
    X(default_documents_directory, Static, nullptr) \
    X(analysis_cache_directory, Static, nullptr) \
    X(request_heavy_operation, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>(), std::declval<Main::HeavyOperationStarter>()) \
    X(cancel_queued_heavy_operation, Plain, nullptr, std::declval<const QString &>()) \
    X(safe_export_filename_component, Static, nullptr, std::declval<const QString &>()) \
    X(suggested_csv_filename, Plain, nullptr, std::declval<const QString &>()) \
    X(suggested_xlsx_filename, Plain, nullptr, std::declval<const QString &>()) \
    X(system_default_appearance_mode, Static, nullptr) \
    X(stored_appearance_preferences, Static, nullptr) \
    X(apply_popup_menu_mask, Static, nullptr, std::declval<QMenu *>()) \
    X(popup_menu_position, Plain, nullptr, std::declval<QMenu *>(), std::declval<const QPoint &>()) \
    X(apply_combo_popup_container_mask, Static, nullptr, std::declval<QWidget *>()) \
    X(show_toast, Plain, nullptr, std::declval<const QString &>()) \
    X(record_performance, Plain, nullptr, std::declval<const QString &>(), std::declval<double>()) \
    X(mark_project_dirty, Plain, nullptr) \
    X(mark_corpus_statistics_stale, Plain, nullptr) \
    X(blend_colors, Static, nullptr, std::declval<const QColor &>(), std::declval<const QColor &>(), std::declval<double>()) \
    X(normalize_custom_accent, Static, nullptr, std::declval<const QVariant &>()) \
    X(normalize_visual_style, Static, nullptr, std::declval<const QVariant &>()) \
    X(readable_text_color, Static, nullptr, std::declval<const QColor &>()) \
    X(appearance_surface_roles, Plain, nullptr) \
    X(calm_search_option_icon, Static, nullptr, std::declval<const QString &>(), std::declval<const QColor &>(), std::declval<const QColor &>()) \
    X(calm_import_action_icon, Static, nullptr, std::declval<const QString &>(), std::declval<const QColor &>()) \
    X(curated_accent_palette, Static, nullptr) \
    X(picker_settings, Static, nullptr) \
    X(accent_color_dialog_choice, Plain, nullptr) \
    X(show_settings, Plain, nullptr) \
    X(choose_accent_color, Plain, nullptr) \
    X(set_toolbar_popup_visual_state, Plain, nullptr, std::declval<QToolButton *>()) \
    X(show_appearance_menu, Plain, nullptr) \
    X(show_check_formatting_menu, Plain, nullptr) \
    X(transparent_light_control_style, Static, nullptr, std::declval<const QWidget *>(), std::declval<const QString &>()) \
    X(light_component_style, Plain, nullptr, std::declval<const QWidget *>()) \
    X(themed_stylesheet, Plain, nullptr, std::declval<const QString &>()) \
    X(apply_model_appearance, Plain, nullptr, std::declval<QAbstractItemModel *>()) \
    X(update_matched_token_highlighting, Plain, nullptr) \
    X(_appearance_signature, Plain, nullptr) \
    X(apply_appearance, Plain, nullptr, std::declval<const QString &>()) \
    X(sync_clipboard_pager, Plain, nullptr) \
    X(update_calm_clipboard_count, Plain, nullptr) \
    X(format_clipboard_size, Static, nullptr, std::declval<std::optional<std::int64_t>>()) \
    X(estimated_clipboard_items_bytes, Static, nullptr, std::declval<const QList<const QStandardItem *> &>()) \
    X(schedule_clipboard_size_refresh, Plain, nullptr) \
    X(_calm_reparent, Static, nullptr, std::declval<QWidget *>(), std::declval<QWidget *>()) \
    X(_prepare_calm_sidebar_list, Plain, nullptr, std::declval<QAbstractItemView *>()) \
    X(set_calm_sidebar_panel, Plain, nullptr, std::declval<int>()) \
    X(refresh_calm_context_width_button, Plain, nullptr) \
    X(set_calm_context_popover_mode, Plain, nullptr, std::declval<const QString &>()) \
    X(show_calm_concordance_export_menu, Plain, nullptr) \
    X(handle_calm_select_results_button, Plain, nullptr) \
    X(_configure_calm_match_modes, Plain, nullptr) \
    X(_sync_calm_match_combo, Plain, nullptr) \
    X(sync_calm_results_actions, Plain, nullptr) \
    X(sync_concordance_pager, Plain, nullptr) \
    X(update_import_clipboard_monitor, Plain, nullptr) \
    X(schedule_import_clipboard_prefetch, Plain, nullptr) \
    X(finish_import_clipboard_prefetch, Plain, nullptr) \
    X(prepare_word_indexes_for_corpus_change, Plain, nullptr) \
    X(_new_statistics_table, Plain, nullptr, std::declval<QWidget *>()) \
    X(update_statistics_status_indicator, Plain, nullptr) \
    X(refresh_corpus_statistics, Plain, nullptr) \
    X(finish_statistics_elapsed_time, Plain, nullptr) \
    X(generate_corpus_statistics, Plain, nullptr) \
    X(_statistics_item, Static, nullptr, std::declval<const QString &>()) \
    X(_install_statistics_model, Plain, nullptr, std::declval<const QString &>(), std::declval<QStandardItemModel *>()) \
    X(show_statistics_export_menu, Plain, nullptr) \
    X(mark_sequence_generation_stale, Plain, nullptr) \
    X(finish_sequence_elapsed_time, Plain, nullptr) \
    X(generate_sequences, Plain, nullptr) \
    X(finish_sequence_thread, Slot, "") \
    X(finish_sequence_cancellation, Plain, nullptr) \
    X(update_sequences, Slot, "int,int,object,object", std::declval<qint64>(), std::declval<qint64>(), std::declval<const std::shared_ptr<const veldran::sequence_analysis::SequencePreparedView> &>(), std::declval<const std::shared_ptr<const veldran::sequence_analysis::SequenceRows> &>()) \
    X(apply_sequence_filters, Plain, nullptr) \
    X(recovery_directory, Static, nullptr) \
    X(normalized_project_path, Static, nullptr, std::declval<const std::optional<QString> &>()) \
    X(_consume_recovery_future, Plain, nullptr) \
    X(clear_recovery_snapshot, Plain, nullptr) \
    X(recovery_candidates, Plain, nullptr) \
    X(choose_recovery, Plain, nullptr) \
    X(sidebar_frequency_sort_key, Static, nullptr, std::declval<const QListWidgetItem *>()) \
    X(workspace_tab_for_key, Plain, nullptr, std::declval<const std::optional<QString> &>()) \
    X(quiet_glass_control_qss, Static, nullptr, std::declval<const QStringList &>(), std::declval<const Main::QuietGlassControlOptions &>()) \
    X(_apply_current_calm_workspace_theme_qss, Plain, nullptr) \
    X(configure_windows_menu_strip, Plain, nullptr, std::declval<const Main::WindowsMenuStripOptions &>()) \
    X(focused_command_target, Static, nullptr, std::declval<const QString &>()) \
    X(comparable_project_path, Static, nullptr, std::declval<const QString &>()) \
    X(clear_recent_projects, Plain, nullptr) \
    X(_remove_private_storage_tree, Static, nullptr, std::declval<const QString &>()) \
    X(_diagnostic_model_count, Static, nullptr, std::declval<const QAbstractItemModel *>()) \
    X(_diagnostic_operation_name, Static, nullptr, std::declval<const QString &>()) \
    X(diagnostic_result_count, Plain, nullptr) \
    X(begin_diagnostic_operation, Plain, nullptr, std::declval<const QString &>()) \
    X(finish_diagnostic_operation, Plain, nullptr, std::declval<const QString &>()) \
    X(note_background_failure, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(handle_analysis_worker_failure, Slot, "str,str,object", std::declval<const QString &>(), std::declval<const QString &>(), std::declval<const QVariantList &>()) \
    X(_write_json_atomically, Static, nullptr, std::declval<const QString &>(), std::declval<const veldran::ordered_json &>()) \
    X(crash_diagnostics_directory, Static, nullptr) \
    X(crash_diagnostics_session_marker, Static, nullptr) \
    X(_safe_crash_report_time, Static, nullptr) \
    X(crash_diagnostic_text, Static, nullptr, std::declval<const veldran::ordered_json &>()) \
    X(show_clear_local_research_data_prompt, Plain, nullptr) \
    X(toggle_window_zoom, Plain, nullptr) \
    X(remove_native_full_screen_menu_icon, Plain, nullptr) \
    X(center_window_on_current_screen, Plain, nullptr) \
    X(show_main_window, Plain, nullptr) \
    X(toggle_menu_full_screen, Plain, nullptr) \
    X(show_keyboard_shortcuts, Plain, nullptr) \
    X(problem_report_category_label, Static, nullptr, std::declval<const veldran::ordered_json &>()) \
    X(show_problem_report, Plain, nullptr) \
    X(automatic_update_check_is_due, Plain, nullptr) \
    X(remember_update_check_time, Plain, nullptr) \
    X(check_for_updates, Plain, nullptr) \
    X(start_update_check, Plain, nullptr) \
    X(set_available_update, Plain, nullptr, std::declval<const veldran::services::UpdateManifest &>()) \
    X(update_notification_suppressed, Plain, nullptr, std::declval<const veldran::services::UpdateManifest &>()) \
    X(snooze_available_update, Plain, nullptr) \
    X(open_available_update_page, Plain, nullptr) \
    X(request_text_input, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(request_unique_speaker_code, Plain, nullptr, std::declval<const QString &>()) \
    X(request_decision, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(notice_icon_name, Static, nullptr, std::declval<int>()) \
    X(show_notice, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(show_expandable_summary, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(execute_veldran_popup, Plain, nullptr, std::declval<VeldranPopupWindow *>()) \
    X(ask_yes_no, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(reorder_concordance_rows, Plain, nullptr) \
    X(concordance_clipboard_values, Plain, nullptr, std::declval<QAbstractItemModel *>(), std::declval<std::int64_t>()) \
    X(add_concordance_rows_to_clipboard, Plain, nullptr, std::declval<const veldran::models::ConcordanceResultRows &>()) \
    X(start_clipboard_add_job, Plain, nullptr, std::declval<QAbstractItemModel *>(), std::declval<const veldran::models::ConcordanceResultRows &>()) \
    X(concordance_clipboard_record, Plain, nullptr, std::declval<QAbstractItemModel *>(), std::declval<std::int64_t>()) \
    X(clipboard_row_key, Plain, nullptr, std::declval<QAbstractItemModel *>(), std::declval<std::int64_t>()) \
    X(clear_clipboard, Plain, nullptr) \
    X(update_clipboard_empty_state, Plain, nullptr) \
    X(update_clipboard, Slot, "QStandardItemModel", std::declval<veldran::models::ClipboardTableModel *>()) \
    X(scaled_concordance_column_widths, Static, nullptr, std::declval<const veldran::window::ColumnProportions &>(), std::declval<int>()) \
    X(concordance_column_resized, Plain, nullptr) \
    X(default_active_analysis_scope, Static, nullptr) \
    X(unique_scope_members, Static, nullptr, std::declval<const QStringList &>()) \
    X(active_scope_source_list, Plain, nullptr) \
    X(set_active_analysis_scope, Plain, nullptr, std::declval<const Main::AnalysisScope &>()) \
    X(update_corpus_empty_state, Plain, nullptr) \
    X(update_search_scope_options, Plain, nullptr) \
    X(update_concordance_search_action, Plain, nullptr) \
    X(set_completed_search_scope, Plain, nullptr, std::declval<const QString &>(), std::declval<const QStringList &>(), std::declval<const QString &>(), std::declval<const QString &>()) \
    X(scope_preview_tooltip, Static, nullptr, std::declval<const QString &>(), std::declval<const std::optional<QStringList> &>(), std::declval<const QString &>()) \
    X(select_list_items_by_text, Static, nullptr, std::declval<QListWidget *>(), std::declval<const std::optional<QStringList> &>()) \
    X(model_column, Static, nullptr, std::declval<const QAbstractItemModel *>(), std::declval<const QString &>()) \
    X(release_result_models, Static, nullptr) \
    X(dispose_result_models, Static, nullptr, std::declval<QAbstractItemView *>()) \
    X(cancel_concordance_browse, Plain, nullptr) \
    X(populate_table, Plain, nullptr, std::declval<const QString &>(), std::declval<const veldran::CorpusTablePtr &>(), std::declval<const std::optional<QStringList> &>(), std::declval<const std::optional<QStringList> &>()) \
    X(receive_concordance_results, Slot, "int,int,float,object", std::declval<qint64>(), std::declval<qint64>(), std::declval<double>(), std::declval<QObject *>()) \
    X(update_concordance_screen, Slot, "int,float,object", std::declval<qint64>(), std::declval<double>(), std::declval<QAbstractItemModel *>()) \
    X(update_search_mode, Plain, nullptr) \
    X(update_phrase_status_label, Plain, nullptr) \
    X(update_apostrophe_setting, Plain, nullptr, std::declval<bool>()) \
    X(update_exclude_exact_availability, Plain, nullptr) \
    X(build_corpus_rows, Static, nullptr, std::declval<const QString &>(), std::declval<const QStringList &>()) \
    X(corpus_source_format_label, Static, nullptr, std::declval<const std::optional<QString> &>()) \
    X(speaker_code_tooltip, Plain, nullptr, std::declval<const QString &>()) \
    X(check_corpus_file_names, Plain, nullptr, std::declval<const QStringList &>()) \
    X(write_transcript_export, Static, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(replace_corpus_rows, Plain, nullptr, std::declval<const QString &>(), std::declval<const QStringList &>()) \
    X(review_and_apply_corpus_file, Plain, nullptr, std::declval<const QString &>()) \
    X(refresh_after_corpus_change, Plain, nullptr, std::declval<const QString &>()) \
    X(transcript_content_hash, Static, nullptr, std::declval<const QStringList &>()) \
    X(resolve_formatting_errors, Plain, nullptr, std::declval<const Main::FormatDiagnostics &>(), std::declval<const QString &>(), std::declval<const QString &>()) \
    X(attach_docx_review_locations, Static, nullptr, std::declval<Main::FormatDiagnostics &>(), std::declval<const QStringList &>(), std::declval<const std::vector<QStringList> &>()) \
    X(start_file_import, Plain, nullptr, std::declval<const QStringList &>()) \
    X(prepare_import_candidate, Plain, nullptr, std::declval<const QString &>()) \
    X(prepare_pasted_import_candidate, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(existing_content_name, Plain, nullptr, std::declval<const QStringList &>()) \
    X(transcript_speaker_codes, Static, nullptr, std::declval<const QStringList &>()) \
    X(ask_missing_speaker_decision, Plain, nullptr, std::declval<Main::ImportCandidate &>()) \
    X(assign_speaker_to_entire_transcript, Static, nullptr, std::declval<const QStringList &>(), std::declval<const QString &>()) \
    X(corpus_speaker_code_index, Plain, nullptr) \
    X(replace_transcript_speaker_code, Static, nullptr, std::declval<const QStringList &>(), std::declval<const QString &>(), std::declval<const QString &>()) \
    X(validate_new_speaker_code, Static, nullptr, std::declval<const QString &>(), std::declval<const QStringList &>()) \
    X(resolve_speaker_code_conflicts, Plain, nullptr, std::declval<Main::ImportCandidate &>()) \
    X(commit_import_candidate, Plain, nullptr, std::declval<const Main::ImportCandidate &>()) \
    X(show_import_summary, Plain, nullptr, std::declval<const std::vector<Main::ImportOutcome> &>()) \
    X(start_pasted_import, Plain, nullptr) \
    X(save, Plain, nullptr) \
    X(save_as, Plain, nullptr) \
    X(choose_vdn_save_path, Plain, nullptr) \
    X(collect_project_payload, Plain, nullptr) \
    X(load_state, Plain, nullptr) \
    X(word_list_scope_target, Plain, nullptr) \
    X(guide_word_list_scope_selection, Plain, nullptr) \
    X(set_word_list_scope_summary, Plain, nullptr, std::declval<const QString &>()) \
    X(schedule_word_list_option_refresh, Plain, nullptr) \
    X(handle_word_list_generation_progress_signal, Slot, "int", std::declval<int>()) \
    X(handle_word_list_result_signal, Slot, "int,int,list,object", std::declval<qint64>(), std::declval<qint64>(), std::declval<const QStringList &>(), std::declval<const std::shared_ptr<const veldran::word_list_analysis::WordListPayload> &>()) \
    X(handle_word_list_comparison_result_signal, Slot, "str,str,int,int,object", std::declval<const QString &>(), std::declval<const QString &>(), std::declval<qint64>(), std::declval<qint64>(), std::declval<const std::shared_ptr<const veldran::word_list_analysis::WordComparisonPayload> &>()) \
    X(finish_word_list_thread, Slot, "") \
    X(apply_word_list_view_filters, Plain, nullptr) \
    X(run_word_list_comparison, Plain, nullptr, std::declval<const Main::WordListComparisonEntry &>(), std::declval<const Main::WordListComparisonEntry &>()) \
    X(update_word_list_comparison, Slot, "str,str,int,int,object", std::declval<const QString &>(), std::declval<const QString &>(), std::declval<qint64>(), std::declval<qint64>(), std::declval<const std::shared_ptr<const veldran::word_list_analysis::WordComparisonPayload> &>()) \
    X(word_list, Plain, nullptr) \
    X(update_word_list, Slot, "int,int,list,object", std::declval<qint64>(), std::declval<qint64>(), std::declval<const QStringList &>(), std::declval<const std::shared_ptr<const veldran::word_list_analysis::WordListPayload> &>()) \
    X(word_list_baseline_cache_key, Plain, nullptr) \
    X(word_list_baseline_worker_options, Plain, nullptr) \
    X(corpus_word_index_signature, Plain, nullptr) \
    X(schedule_word_list_browse_search, Plain, nullptr, std::declval<QListWidgetItem *>()) \
    X(normalized_word_list_typeahead_text, Static, nullptr, std::declval<const QString &>()) \
    X(word_list_typeahead_edit_distance, Static, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(update_file_view_search_matches, Plain, nullptr) \
    X(apply_file_view_highlights, Plain, nullptr) \
    X(matching_token_offset, Static, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(load_selected_file_when_file_view_opens, Plain, nullptr) \
    X(finish_file_view_thread, Slot, "") \
    X(update_file_view, Slot, "int,int,int,list,str", std::declval<qint64>(), std::declval<qint64>(), std::declval<qint64>(), std::declval<const QStringList &>(), std::declval<const QString &>()) \
    X(update_context_results, Plain, nullptr) \
    X(refresh_create_group_action, Plain, nullptr) \
    X(dropped_local_files, Static, nullptr, std::declval<const QMimeData *>()) \
    X(show_corpus_drop_overlay, Plain, nullptr) \
    X(compact_group_preview, Static, nullptr, std::declval<const QStringList &>()) \
    X(group_count_text, Static, nullptr, std::declval<const QString &>(), std::declval<int>()) \
    X(merge_item_text, Plain, nullptr, std::declval<const QStringList &>()) \
    X(add_merge_item, Plain, nullptr, std::declval<QListWidget *>(), std::declval<const QStringList &>()) \
    X(find_group_by_members, Plain, nullptr, std::declval<QListWidget *>(), std::declval<const QStringList &>()) \
    X(validate_group_name, Plain, nullptr, std::declval<const QString &>()) \
    X(rename_group_item, Plain, nullptr, std::declval<QListWidgetItem *>()) \
    X(renamed_speaker_selection, Static, nullptr, std::declval<const QStringList &>(), std::declval<const QString &>(), std::declval<const QString &>()) \
    X(prompt_rename_speaker_code, Plain, nullptr, std::declval<QListWidgetItem *>()) \
    X(rename_speaker_code_everywhere, Plain, nullptr, std::declval<const QString &>(), std::declval<const QString &>()) \
    X(renamed_file_selection, Static, nullptr, std::declval<const QStringList &>(), std::declval<const QString &>(), std::declval<const QString &>()) \
    X(normalize_corpus_name, Static, nullptr, std::declval<const QString &>()) \
    X(eventFilter, Override, nullptr, std::declval<QObject *>(), std::declval<QEvent *>()) \
    X(Handel_Buttons, Plain, nullptr) \
    X(closeEvent, Override, nullptr, std::declval<QCloseEvent *>()) \
    X(export_clipboard, Plain, nullptr) \
    X(model_csv_snapshot, Static, nullptr, std::declval<QAbstractItemModel *>()) \
    X(write_csv_atomic, Static, nullptr, std::declval<const QString &>(), std::declval<const QStringList &>(), std::declval<const std::vector<QStringList> &>()) \
    X(export_model_to_csv, Plain, nullptr, std::declval<QAbstractItemModel *>(), std::declval<const QString &>()) \
    X(start_csv_export_job, Plain, nullptr, std::declval<const QString &>(), std::declval<QAbstractItemModel *>(), std::declval<const QString &>()) \
    X(hide, Plain, nullptr)
// clang-format on
#endif

// The compiler answers and the test compares: the probes ask whether each call is valid, the data
// slot writes the answers into rows, and the test slot holds them against the stated kind. Only
// the Slot rows look anything up at run time, in the window's meta-object. The probes are members,
// not free templates, because friendship is granted to a class by name; a renamed class would lose
// it, and with it the access to protected and private operations.
class TestMainDeclarations : public QObject {
    Q_OBJECT

#ifndef Q_MOC_RUN
public:
    // The window's own operations, protected and private ones included (a friend of the
    // window may name them): a call without a window, a call on a window, and the class
    // that declares the member the name takes the address of.
#define DECLARE_PROBES(NAME, KIND, SIGNATURE, ...)                                                                     \
    template <class M>                                                                                                 \
    using NAME##_on_class = decltype(M::NAME(__VA_ARGS__));                                                            \
    template <class M>                                                                                                 \
    using NAME##_on_window = decltype(std::declval<M &>().NAME(__VA_ARGS__));                                          \
    template <class M>                                                                                                 \
    using NAME##_address = decltype(&M::NAME);                                                                         \
    template <class M>                                                                                                 \
    static constexpr bool NAME##_declared_by_window()                                                                  \
    {                                                                                                                  \
        if constexpr (compiles<NAME##_address, M>::value) {                                                            \
            return std::is_same_v<typename member_class<NAME##_address<M>>::type, M>;                                  \
        } else {                                                                                                       \
            return false;                                                                                              \
        }                                                                                                              \
    }
    // For each row this makes three probe aliases and a function whose names begin with the
    // operation's, such as hide_on_class and hide_on_window. A name can therefore stand in the
    // table only once; a second row for an overload would define the same names again and not
    // compile. An overloaded name also has no single address, so its address probe gives false,
    // and so does its declared_by_window, which matters to an Override row alone.
    MAIN_DECLARED_OPERATIONS(DECLARE_PROBES)
#undef DECLARE_PROBES
#endif

private slots:
    void declared_operations_data();
    void declared_operations();
};

// The answers of the probes are constants by the time this runs, so adding a row calls nothing on
// the window. Writing them into columns, where a static_assert would keep the test from building,
// lets each wrong declaration fail under its own row name while the others are still checked.
void TestMainDeclarations::declared_operations_data()
{
    // The columns are filled by position in ADD_ROW and read by name in declared_operations, so a
    // change of order, type or name has to be made in both. The three bool columns are alike in
    // type, and two of them swapped would still build.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("on_class");
    QTest::addColumn<bool>("on_window");
    QTest::addColumn<bool>("declared_by_window");
// The row name is the operation's own name as text, and the test uses it again to look the slot
// up. A signature of nullptr becomes a null QString and the "" of a slot without arguments an
// empty one; both count as empty, and only the Slot rows read the signature.
#define ADD_ROW(NAME, KIND, SIGNATURE, ...)                                                                            \
    QTest::newRow(#NAME) << static_cast<int>(Kind::KIND) << QString::fromLatin1(SIGNATURE)                             \
                         << compiles<NAME##_on_class, Main>::value << compiles<NAME##_on_window, Main>::value          \
                         << NAME##_declared_by_window<Main>();
    // With blend_colors static, as the table states, its row holds on_class true, on_window true,
    // since a static member can also be called through an object, and declared_by_window false,
    // since its address is an ordinary function pointer.
    MAIN_DECLARED_OPERATIONS(ADD_ROW)
#undef ADD_ROW
}

namespace {

// Compares type names as text. They come normalized: a const QString & parameter is recorded as
// QString, so references to const need no case of their own. A kind not tested for here, such as
// object or QStandardItemModel, is accepted with any type, so a misspelled kind would leave only
// the number of arguments checked.
bool argument_fits(const QByteArray &type, const QString &kind)
{
    if (kind == QLatin1String("int")) {
        // A 64-bit argument may be reported under its alias or under the basic name, so both
        // spellings are listed. The kind says nothing of width or sign: a request id declared
        // qint64 and a plain int both fit it.
        return type == "int" || type == "qlonglong" || type == "qint64" || type == "uint" || type == "qulonglong";
    }
    if (kind == QLatin1String("float")) {
        return type == "double" || type == "float" || type == "qreal";
    }
    if (kind == QLatin1String("str")) {
        return type == "QString";
    }
    if (kind == QLatin1String("list")) {
        // The plain names serve declarations that use the Qt shorthands, and the prefixes catch
        // lists with any element type: QList<int> fits, and the element is not compared. A list
        // behind a shared pointer does not start with any of these, so it has to be stated as
        // object.
        return type == "QStringList" || type == "QVariantList" || type.startsWith("QList<") ||
               type.startsWith("QVector<") || type.startsWith("std::vector<");
    }
    // A record, payload or model: any value or object pointer.
    return true;
}

// The slots of the window named `name` whose arguments fit `kinds`, in the order given.
QStringList fitting_slots(const QByteArray &name, const QStringList &kinds)
{
    QStringList found;
    const QMetaObject &meta = Main::staticMetaObject;
    // methodOffset is the index of the first method that the window's own class adds, so slots
    // inherited from its bases are passed over. A row for an operation that only a base has as a
    // slot finds nothing.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Signals and methods that are merely invokable are ruled out by the method type. For a
        // slot with default arguments moc records an extra entry for each shorter call, so a slot
        // f(int, int = 0) is found with two kinds as well as with one. The count is compared here,
        // before the loop, so that the index below is valid in both lists.
        if (method.methodType() != QMetaMethod::Slot || method.name() != name ||
            method.parameterCount() != kinds.size()) {
            continue;
        }
        // Starts as true, so a slot without arguments fits an empty list of kinds. For
        // update_concordance_screen with int,float,object, a qint64 fits int, a double fits float
        // and the model pointer fits object; one mismatch is enough to clear the flag, and it
        // stays cleared for the arguments that follow.
        bool fits = true;
        for (int argument = 0; argument < kinds.size(); ++argument) {
            fits = fits && argument_fits(method.parameterTypes().at(argument), kinds.at(argument));
        }
        if (fits) {
            found.append(QString::fromLatin1(method.methodSignature()));
        }
    }
    return found;
}

}  // namespace

// Runs once for each row. QVERIFY2 leaves the function when it fails, so a row reports the first
// thing wrong with it, and the order of the checks decides which message that is. No window is
// made: apart from the meta-object lookup, the row already holds all that is compared.
void TestMainDeclarations::declared_operations()
{
    QFETCH(int, kind);
    QFETCH(QString, signature);
    QFETCH(bool, on_class);
    QFETCH(bool, on_window);
    QFETCH(bool, declared_by_window);

    const QByteArray name = QTest::currentDataTag();
    // This has to come before the switch. A call that does not compile leaves on_class false, and
    // that is all a Plain row asks for, so a removed operation or one that lost a default argument
    // would otherwise pass there.
    QVERIFY2(on_class || on_window, "no call with only the required arguments compiles");
    switch (static_cast<Kind>(kind)) {
    case Kind::Static:
        // on_class is what separates static members from the rest, because on_window is true for
        // them as well. A member that lost its static keyword still compiles on a window and fails
        // here.
        QVERIFY2(on_class, "needs a window, but is declared without one");
        break;
    case Kind::Override:
        // Checked first for the sake of the message: a static member gives void as its class, so
        // the next line would also fail and would call it inherited.
        QVERIFY2(!on_class, "static, but declared as an override");
        // A call on the window compiles just as well with the base's version, so on_window cannot
        // show that the override is missing; the class that declares the member can. With
        // focusNextPrevChild taken out of the window, the call would still find an inherited one,
        // and this line would fail.
        QVERIFY2(declared_by_window, "inherited, not overridden by the window");
        break;
    case Kind::Slot: {
        QVERIFY2(!on_class, "static, but declared as a slot");
        // Splitting an empty string gives a list with one empty entry, not an empty list. Without
        // the test for empty, finish_sequence_thread, whose signature is "", would be looked up as
        // a slot with one argument of any type. A signature of int,int,list,object gives four
        // kinds.
        const QStringList kinds = signature.isEmpty() ? QStringList() : signature.split(QLatin1Char(','));
        // The compiled call shows that the member exists, not that moc knows it as a slot; a
        // member moved out of a slots section would still compile and fail only here. String-based
        // connections and QMetaObject::invokeMethod find a slot through the same meta-object.
        QVERIFY2(
            !fitting_slots(name, kinds).isEmpty(),
            qPrintable(QStringLiteral("no slot %1(%2) in the meta-object").arg(QString::fromLatin1(name), signature)));
        break;
    }
    case Kind::Plain:
        // Nothing here tells a plain member from a slot or an override: a member that is one of
        // these has to be marked so in the table for the further checks to run. What the line does
        // catch is a member that became static.
        QVERIFY2(!on_class, "static, but declared on a window");
        break;
    }
}

// No application object is created, and none is needed while the test only reads constants and the
// static meta-object. A row that built a window would need QTEST_MAIN, since Qt does not allow a
// widget before the QApplication.
QTEST_APPLESS_MAIN(TestMainDeclarations)

#include "test_main_declarations.moc"
