// Emptying the workspace: the one reset to an empty project that deleting every text (the
// corpus area asks first), the new-project command and every project restore go through,
// and for the last two the options and inputs of the project that goes.

#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"

#include "models/clipboard_table_model.h"
#include "models/csv_export_job.h"
#include "widgets/scope_line_edit.h"
#include "window/project/project_state.h"
#include "worker/statistics_workbook_export_job.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTextEdit>

void Main::ProjectShared::clear_all_data()
{
    // Background work that could still reach the old project stops first; a heavy
    // operation already running keeps its slot until it ends.
    _window.services_shared().clear_heavy_operation_queue();
    // An import still reading files would add the rest of them to the next project.
    _window.import_shared().shutdown_file_import();
    _window.services_shared().refresh_heavy_operation_actions();
    if (auto *csv_job = qobject_cast<veldran::models::CsvExportJob *>(_window.clipboard_shared().csv_export_job())) {
        csv_job->cancel(false);
    }
    if (auto *statistics_job =
            qobject_cast<veldran::StatisticsWorkbookExportJob *>(_window.statistics_shared().statistics_export_job())) {
        statistics_job->cancel(false);
    }
    // An addition still running would go on adding the old project's rows to the next one.
    _window.clipboard_shared().cancel_clipboard_add_job();

    // The results of the old corpus go first, with their pager, scope and action buttons.
    _window.concordance_shared().clear_results_conc();
    _window.word_list_shared().clear_wordlist();

    _window.shared_state._syncing_active_selection = true;
    _window.shared_state.active_analysis_scope = default_active_analysis_scope();
    _window.shared_state._last_saved_corpus_revision.reset();
    _window.shared_state.combined_files_lines = veldran::empty_corpus_table();
    _window.shared_state.import_metadata.clear();
    _window.transcript_shared()._transcript_undo_history.clear();

    _window.lineEdit->clear();
    for (const char *option : {"case_sensitive", "search_comments", "partial_final_word", "exclude_exact_matches"}) {
        ProjectState::set_checked_entry(*&_window, option, false);
    }
    if (_window.controls().check_highlight_matched_tokens) {
        _window.controls().check_highlight_matched_tokens->setChecked(true);
    }
    _window.update_apostrophe_setting(false, QStringLiteral("clear"));
    ProjectState::reset_carried_state(*&_window, {"highlight_matched_tokens", "word_list_alpha_ascending",
                                                  "word_list_frequency_descending", "word_list_sort_column",
                                                  "word_list_sort_order"});
    _window.concordance_shared().context_mode = QStringLiteral("characters");
    _window.refresh_calm_context_width_button();
    _window.word_list_shared()._word_list_alpha_ascending = true;
    _window.word_list_shared()._word_list_frequency_descending = true;
    _window.word_list_shared()._word_list_sort_column = 0;
    _window.word_list_shared()._word_list_sort_order = Qt::AscendingOrder;
    _window.radio_sort_alpha->setChecked(true);
    _window.word_list_shared().refresh_word_list_sort_order_button();

    for (QListWidget *list : QList<QListWidget *>{_window.list_FileView_participants, _window.listview_speaker_code,
                                                  _window.listview_lateral_wordlist, _window.listview_WL_active,
                                                  _window.listview_files_conc, _window.listview_files_conc_merged,
                                                  _window.listview_speaker_code_merged}) {
        list->clear();
    }
    // A sidebar filter typed for the old corpus would hide the next one's texts, speakers
    // or words and leave its list looking empty.
    for (QListWidget *list : QList<QListWidget *>{_window.listview_files_conc, _window.listview_speaker_code,
                                                  _window.listview_lateral_wordlist}) {
        if (QLineEdit *filter = _window.corpus_shared().sidebar_filter_for(list)) {
            filter->clear();
        }
    }
    _window.shared_state.actual_speaker_code_names.clear();
    _window.shared_state._syncing_active_selection = false;
    _window.update_search_scope_options();

    const QString dash = QStringLiteral("\u2014");
    _window.label_n_tkn_found->setText(QStringLiteral("Tokens found: ") + dash);
    _window.label_time_taken->setText(QStringLiteral("Time: ") + dash);
    _window.label_itm_sel_conc->setText(QStringLiteral("Text File(s) Searched:"));
    _window.set_word_list_scope_summary(QStringLiteral("Not generated yet"));
    _window.label_tot_n->setText(QStringLiteral("Total words: ") + dash);
    _window.label_tot_unique_n->setText(QStringLiteral("Unique words: ") + dash);

    // A load still running belongs to the corpus just emptied: its result is dropped.
    _window.transcript_shared().drop_file_view_load();
    _window.transcript_shared().clear_file_view();

    _window.table_results_concordance->setModel(nullptr);
    _window.concordance_shared().reset_concordance_sort_state();
    _window.tableWidget_word_list->setModel(nullptr);
    _window.controls().word_list_source_model = nullptr;
    _window.controls()._word_list_proxy_model = nullptr;
    _window.word_list_shared().forget_word_list_generation();

    _window.clipboard_shared().reset_clipboard_model();
    _window.sequences_shared().clear_sequences();

    _window.corpus_shared().forget_corpus_selections();
    _window.word_list_shared().update_word_list_generate_action();
    _window.word_list_shared().update_word_list_empty_state();

    // The timings on the header were those of the old project's runs.
    _window.services_shared().forget_performance_displays();
    _window.shell_shared().refresh_current_workspace_performance();

    // Every cache of the old corpus goes, and the statistics with them.
    _window.mark_corpus_statistics_stale(true);
}

void Main::ProjectShared::clear_for_another_project()
{
    clear_all_data();
    // Kept, the old project's filters, minimums, lengths and widths would be saved into the
    // next one. Which sidebar page is shown is where the user is, as the workspace is; the
    // scope and the rule for apostrophes were just reset, which is not what restoring does.
    ProjectState::apply_initial_state(_window, {"search_left_tab", "active_analysis_scope", "keep_apostrophe_forms"});
    // Not saved, but as much the old project's: a text pasted for it would go into the next.
    _window.import_shared().clear_imported_text();
    _window.transcript_shared().reset_find_options();
}
