// Emptying the workspace: the one reset to an empty project that deleting every text (the
// corpus area asks first), the new-project command and every project restore go through.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"

#include "models/clipboard_table_model.h"
#include "models/csv_export_job.h"
#include "window/project/project_state.h"
#include "worker/statistics_workbook_export_job.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTextEdit>

void Main::clear_all_data()
{
    // Background work that could still reach the old project stops first; a heavy
    // operation already running keeps its slot until it ends.
    clear_heavy_operation_queue();
    refresh_heavy_operation_actions();
    if (auto *csv_job = qobject_cast<veldran::models::CsvExportJob *>(csv_export_job())) {
        csv_job->cancel(false);
    }
    if (auto *statistics_job = qobject_cast<veldran::StatisticsWorkbookExportJob *>(statistics_export_job())) {
        statistics_job->cancel(false);
    }

    // The results of the old corpus go first, with their pager, scope and action buttons.
    clear_results_conc();
    clear_wordlist();

    _syncing_active_selection = true;
    active_analysis_scope = default_active_analysis_scope();
    _last_saved_corpus_revision.reset();
    combined_files_lines = veldran::empty_corpus_table();
    import_metadata.clear();
    _transcript_undo_history.clear();

    lineEdit->clear();
    for (const char *option : {"case_sensitive", "search_comments", "partial_final_word", "exclude_exact_matches"}) {
        ProjectState::set_checked_entry(*this, option, false);
    }
    if (controls().check_highlight_matched_tokens) {
        controls().check_highlight_matched_tokens->setChecked(true);
    }
    update_apostrophe_setting(false, QStringLiteral("clear"));
    ProjectState::reset_carried_state(*this, {"highlight_matched_tokens", "word_list_alpha_ascending",
                                              "word_list_frequency_descending", "word_list_sort_column",
                                              "word_list_sort_order"});
    context_mode = QStringLiteral("characters");
    refresh_calm_context_width_button();
    _word_list_alpha_ascending = true;
    _word_list_frequency_descending = true;
    _word_list_sort_column = 0;
    _word_list_sort_order = Qt::AscendingOrder;
    radio_sort_alpha->setChecked(true);
    refresh_word_list_sort_order_button();

    for (QListWidget *list :
         {list_FileView_participants, listview_speaker_code, listview_lateral_wordlist, listview_WL_active,
          listview_files_conc, listview_files_conc_merged, listview_speaker_code_merged}) {
        list->clear();
    }
    actual_speaker_code_names.clear();
    _syncing_active_selection = false;
    update_search_scope_options();

    const QString dash = QStringLiteral("\u2014");
    label_n_tkn_found->setText(QStringLiteral("Tokens found: ") + dash);
    label_time_taken->setText(QStringLiteral("Time: ") + dash);
    label_itm_sel_conc->setText(QStringLiteral("Text File(s) Searched:"));
    set_word_list_scope_summary(QStringLiteral("Not generated yet"));
    label_tot_n->setText(QStringLiteral("Total words: ") + dash);
    label_tot_unique_n->setText(QStringLiteral("Unique words: ") + dash);

    // A load still running belongs to the corpus just emptied: its result is dropped.
    drop_file_view_load();
    clear_file_view();

    table_results_concordance->setModel(nullptr);
    reset_concordance_sort_state();
    tableWidget_word_list->setModel(nullptr);
    controls().word_list_source_model = nullptr;
    controls()._word_list_proxy_model = nullptr;
    forget_word_list_generation();

    reset_clipboard_model();
    clear_sequences();

    forget_corpus_selections();
    update_word_list_generate_action();
    update_word_list_empty_state();

    // The timings on the header were those of the old project's runs.
    forget_performance_displays();
    refresh_current_workspace_performance();

    // Every cache of the old corpus goes, and the statistics with them.
    mark_corpus_statistics_stale(true);
}
