// Whether the project has unsaved changes, and which corpus revision the analyses derived
// from the corpus belong to.

#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"

#include "models/clipboard_table_model.h"
#include "shell/calm_navigation_rail.h"
#include "shell/veldran_title_bar.h"
#include "widgets/scope_line_edit.h"
#include "window/core/main_window_paths.h"
#include "window/core/word_index_caches.h"
#include "window/project/project_area.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

void Main::ProjectPart::configure_project_tracking()
{
    const auto track = [this](const auto *sender, auto signal) {
        if (sender != nullptr) {
            _project_tracking_connections.append(connect(sender, signal, &_window, &Main::mark_project_dirty));
        }
    };

    // The speaker list's own model is left out: filling it is no change of the project,
    // only choosing in it is.
    for (QListWidget *list : QList<QListWidget *>{_window.listview_files_conc, _window.listview_files_conc_merged,
                                                  _window.listview_speaker_code_merged}) {
        const QAbstractItemModel *model = list != nullptr ? list->model() : nullptr;
        track(model, &QAbstractItemModel::rowsInserted);
        track(model, &QAbstractItemModel::rowsRemoved);
        track(model, &QAbstractItemModel::dataChanged);
        track(model, &QAbstractItemModel::modelReset);
    }
    track(_window.lineEdit, &QLineEdit::textChanged);
    track(_window.shared_state.table_results_to_export_model, &veldran::models::ClipboardTableModel::contentChanged);
    // The search and word list options, in the order the project stores them (the
    // apostrophe rule, shared by every workspace, marks the project itself).
    for (QAbstractButton *option : std::initializer_list<QAbstractButton *>{
             _window.radio_equals, _window.radio_starts_with, _window.radio_ends_with, _window.radio_anywhere,
             _window.controls().check_case_sensitive, _window.controls().check_search_comments,
             _window.controls().check_partial_final_word, _window.controls().check_exclude_exact,
             _window.controls().check_highlight_matched_tokens.data(), _window.radio_search_all,
             _window.radio_search_merged, _window.radio_search_selection, _window.controls().radio_search_one_speaker,
             _window.controls().radio_search_speaker_group, _window.radio_sort_alpha, _window.radio_sort_frequency}) {
        track(option, &QAbstractButton::toggled);
    }
    for (QSpinBox *context : std::initializer_list<QSpinBox *>{_window.controls().spin_context_chars,
                                                               _window.controls().spin_context_words}) {
        track(context, QOverload<int>::of(&QSpinBox::valueChanged));
    }
    track(_window.tabWidget, &QTabWidget::currentChanged);
    track(_window.tabWidget_Concordance, &QTabWidget::currentChanged);
    // word_list/ the shown list's filters and its case rule.
    track(_window.controls().word_list_filter_edit, &QLineEdit::textChanged);
    track(qobject_cast<QSpinBox *>(_window.controls().word_list_min_frequency.data()),
          QOverload<int>::of(&QSpinBox::valueChanged));
    track(_window.controls().check_word_list_case_sensitive, &QCheckBox::toggled);
    // sequences/ the shown sequences' filters, their length and their order, all kept with
    // the project.
    track(_window.controls().sequence_filter_edit.data(), &QLineEdit::textChanged);
    track(qobject_cast<QComboBox *>(_window.controls().sequence_filter_mode_combo.data()),
          QOverload<int>::of(&QComboBox::currentIndexChanged));
    track(qobject_cast<QSpinBox *>(_window.controls().sequence_min_frequency.data()),
          QOverload<int>::of(&QSpinBox::valueChanged));
    track(_window.controls().sequence_length_group.data(),
          QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked));
    if (auto *sequences = qobject_cast<QTableView *>(_window.controls().sequence_table.data())) {
        track(sequences->horizontalHeader(), &QHeaderView::sectionClicked);
    }
    for (QListWidget *list :
         QList<QListWidget *>{_window.listview_files_conc, _window.listview_files_conc_merged,
                              _window.listview_speaker_code, _window.listview_speaker_code_merged}) {
        track(list, &QListWidget::itemSelectionChanged);
    }
}

void Main::mark_project_dirty()
{
    if (_window_destroying || shared_state._project_tracking_suspended) {
        return;
    }
    if (!shared_state.project_dirty) {
        shared_state.project_dirty = true;
        project_shared().update_project_title();
    }
    ++shared_state._project_revision;
    // A recovery copy follows the last of a run of changes.
    project_part()._project_area->restart_recovery_idle_timer();
}

void Main::ProjectPart::mark_project_clean()
{
    _window.shared_state.project_dirty = false;
    _project_area->stop_recovery_idle_timer();
    _window.project_shared().update_project_title();
}

void Main::ProjectShared::update_project_title()
{
    const QString file = _window.shared_state.veldran_file_name.value_or(QString());
    const QString name = file.isEmpty() ? QStringLiteral("Untitled") : path_name(file);
    // "[*]" is Qt's placeholder for the modified mark in a window title; doubled, it
    // shows as written.
    QString title = name;
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    _window.setWindowTitle(title + (_window.shared_state.project_dirty ? QStringLiteral(" *") : QString()) +
                           QStringLiteral(" \u2014 VELDRAN"));
    // Each place is used once it exists, so the title is right during construction too.
    if (VeldranTitleBar *title_bar = _window.veldran_title_bar()) {
        title_bar->set_project_state(name, _window.shared_state.project_dirty);
    }
    if (_window.controls().calm_navigation_rail) {
        _window.controls().calm_navigation_rail->set_project(name, _window.shared_state.project_dirty);
    }
}

void Main::mark_corpus_statistics_stale(bool clear, const veldran::ordered_json &index_change)
{
    transcript_shared()._corpus_file_tooltip_cache.clear();
    transcript_shared()._speaker_code_report_cache.clear();
    const int old_revision = shared_state._corpus_revision;
    shared_state._corpus_revision = old_revision + 1;
    concordance_shared()._speaker_scope_file_cache.clear();
    concordance_shared()._speaker_scope_file_cache_revision = shared_state._corpus_revision;

    const bool carried_over = !clear && !index_change.empty() &&
                              concordance_shared().advance_word_indexes_for_corpus_change(
                                  old_revision, shared_state._corpus_revision, index_change);
    if (!carried_over) {
        // Every revision's entries go, not only the old one's: none can serve the new corpus.
        _word_index_caches->corpus_baselines().clear();
        _word_index_caches->indexes().clear();
    }
    if (!controls().calm_statistics_page.isNull()) {
        if (clear) {
            statistics_shared()._clear_statistics();
        } else {
            statistics_shared().refresh_statistics_commands();
        }
    }
    // The generation scope carries the revision: the sequences on screen stay, now read
    // as out of date.
    sequences_shared().update_sequence_actions();
    transcript_shared().schedule_speaker_tooltip_statistics();
}
