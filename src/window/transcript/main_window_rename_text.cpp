// Renaming a corpus text from its list item: the corpus rows, metadata, history, groups,
// selections, result rows and the transcript view all follow the new name.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/transcript/transcript_part.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "storage/import/import_pipeline.h"
#include "window/transcript/transcript_area.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

QStringList Main::renamed_file_selection(const QStringList &selection, const QString &old_name, const QString &new_name)
{
    QStringList renamed;
    renamed.reserve(selection.size());
    for (const QString &name : selection) {
        renamed << (name == old_name ? new_name : name);
    }
    return renamed;
}

void Main::TranscriptShared::rename_corpus_file(QListWidgetItem *item)
{
    const QVariant stored = item->data(Qt::UserRole);
    if (!stored.isValid() || stored.type() != QVariant::String) {
        item->setData(Qt::UserRole, item->text());
        return;
    }
    const QString old_name = stored.toString();
    const veldran::corpus_import::NameCheck check = veldran::corpus_import::normalize_corpus_name(item->text());
    const QString new_name = check.error ? QString() : check.name;
    if (!check.error && new_name == old_name) {
        if (item->text() != new_name) {
            const QSignalBlocker blocker(_window.listview_files_conc);
            item->setText(new_name);
        }
        return;
    }
    bool taken = false;
    const QString folded = veldran::corpus_import::casefold_text(new_name);
    for (int row = 0; row < _window.listview_files_conc->count() && !check.error; ++row) {
        QListWidgetItem *other = _window.listview_files_conc->item(row);
        if (other != item && veldran::corpus_import::casefold_text(other->text()) == folded) {
            taken = true;
            break;
        }
    }
    if (check.error || taken) {
        {
            const QSignalBlocker blocker(_window.listview_files_conc);
            item->setText(old_name);
        }
        // The typed name is handed over before its editor closes, and the editor cannot be
        // closed from inside its own hand-over: it shows the stored name instead while the
        // refusal is read, not the name refused.
        for (QLineEdit *editor : _window.listview_files_conc->viewport()->findChildren<QLineEdit *>()) {
            if (editor->isVisible()) {
                editor->setText(old_name);
            }
        }
        _window.services_shared().display_file_status(
            check.error ? *check.error
                        : QStringLiteral("The file name \"%1\" is already used in this concordance.").arg(new_name));
        return;
    }

    // The list still shows the typed name: mapped back to the old one, the corpus's
    // signature is the one its saved index was written under, so that index is loaded and
    // follows the rename below.
    _window.prepare_word_indexes_for_corpus_change(QHash<QString, QString>{{new_name, old_name}});
    {
        const QSignalBlocker blocker(_window.listview_files_conc);
        item->setText(new_name);
        item->setData(Qt::UserRole, new_name);
        if (_window.shared_state.active_analysis_scope.mode == QLatin1String("selected_files")) {
            _window.shared_state.active_analysis_scope.details =
                renamed_file_selection(_window.shared_state.active_analysis_scope.details, old_name, new_name);
            _window.shared_state.active_analysis_scope.source_labels =
                _window.shared_state.active_analysis_scope.details;
        }
        _window.update_search_scope_options();
    }
    _window.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        _window.shared_state.combined_files_lines->with_text_renamed(old_name, new_name));
    if (const auto found = _window.shared_state.import_metadata.find(old_name);
        found != _window.shared_state.import_metadata.end()) {
        veldran::window::ImportMetadataRecord metadata = found->second;
        _window.shared_state.import_metadata.erase(old_name);
        _window.shared_state.import_metadata.insert_or_assign(new_name, std::move(metadata));
    }
    if (const auto found = _transcript_undo_history.find(old_name); found != _transcript_undo_history.end()) {
        auto history = found->second;
        _transcript_undo_history.erase(old_name);
        _transcript_undo_history.insert_or_assign(new_name, std::move(history));
    }
    for (int row = 0; row < _window.listview_files_conc_merged->count(); ++row) {
        QListWidgetItem *group = _window.listview_files_conc_merged->item(row);
        group->setData(GROUP_MEMBERS_ROLE,
                       renamed_file_selection(CorpusShared::merge_item_members(group), old_name, new_name));
        _window.corpus_shared().update_group_item_display(group);
    }
    _window.update_search_scope_options();
    if (_window.shared_state.conc_selected_files) {
        _window.shared_state.conc_selected_files =
            renamed_file_selection(*_window.shared_state.conc_selected_files, old_name, new_name);
    }
    if (_window.shared_state.wordlist_selected_files) {
        _window.shared_state.wordlist_selected_files =
            renamed_file_selection(*_window.shared_state.wordlist_selected_files, old_name, new_name);
    }
    if (_window.shared_state.active_selection[0]) {
        _window.shared_state.active_selection[0] =
            renamed_file_selection(*_window.shared_state.active_selection[0], old_name, new_name);
    }
    // Re-runs and context changes pass the request again: it names the renamed corpus. A
    // new request replaces the old one, which others may still hold.
    if (_window.concordance_shared().last_concordance_request) {
        ConcordanceRequest request = *_window.concordance_shared().last_concordance_request;
        request.corpus = _window.shared_state.combined_files_lines;
        if (request.file_names) {
            request.file_names = renamed_file_selection(*request.file_names, old_name, new_name);
        }
        const auto candidates = request.options.find("_candidate_file_names");
        if (candidates != request.options.end() && candidates->is_array()) {
            veldran::ordered_json renamed = veldran::ordered_json::array();
            for (const veldran::ordered_json &name : *candidates) {
                if (name.is_string() && QString::fromStdString(name.get<std::string>()) == old_name) {
                    renamed.push_back(new_name.toStdString());
                } else {
                    renamed.push_back(name);
                }
            }
            *candidates = std::move(renamed);
        }
        _window.concordance_shared().last_concordance_request = std::move(request);
    }
    if (_window.concordance_shared().last_completed_scope &&
        _window.concordance_shared().last_completed_scope->detail_kind == QLatin1String("files")) {
        const CompletedSearchScope scope = *_window.concordance_shared().last_completed_scope;
        const QStringList details = renamed_file_selection(scope.details, old_name, new_name);
        QString summary = scope.summary;
        if (scope.mode == QLatin1String("selected_files") && details.size() == 1) {
            summary = details.front();
        }
        _window.set_completed_search_scope(summary, details, QStringLiteral("files"), scope.mode, scope.merge_tab);
    }
    for (int row = 0; row < _window.listview_WL_active->count(); ++row) {
        if (_window.listview_WL_active->item(row)->text() == old_name) {
            _window.listview_WL_active->item(row)->setText(new_name);
        }
    }
    QSet<const QAbstractItemModel *> seen_models;
    for (QAbstractItemModel *model :
         {_window.table_results_concordance->model(), _window.table_results_to_export->model(),
          static_cast<QAbstractItemModel *>(_window.shared_state.table_results_to_export_model)}) {
        // The Clipboard's view shows the Clipboard's model: each is changed once.
        const int column =
            model != nullptr && !seen_models.contains(model) ? model_column(model, QStringLiteral("Source")) : -1;
        if (column < 0) {
            continue;
        }
        seen_models.insert(model);
        if (auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model)) {
            // Lines still under the new name were taken from a text since deleted: they
            // would point into this one, at lines it may not have, as a text imported
            // under that name takes none of them either.
            clipboard->remove_matching_text(column, new_name);
            clipboard->bulk_replace_text(column, old_name, new_name);
        } else if (auto *results = qobject_cast<ConcordanceTableModel *>(model)) {
            results->rename_source(old_name, new_name);
        } else if (auto *items = qobject_cast<QStandardItemModel *>(model)) {
            for (int row = 0; row < items->rowCount(); ++row) {
                QStandardItem *source = items->item(row, column);
                if (source != nullptr && source->text() == old_name) {
                    source->setText(new_name);
                }
            }
        }
    }
    _window.label_itm_sel_conc->setText(_window.label_itm_sel_conc->text().replace(old_name, new_name));
    // The word list's scope summary keeps whether it had a hover text of its own: a rename
    // gives none to a summary that had none.
    if (_word_list_scope_summary_text.contains(old_name)) {
        std::optional<QString> hover;
        if (_window.word_list_shared()._word_list_scope_has_details) {
            hover = QString(_window.word_list_shared()._word_list_scope_summary_tooltip).replace(old_name, new_name);
        }
        _window.set_word_list_scope_summary(QString(_word_list_scope_summary_text).replace(old_name, new_name), hover);
    }
    // The shown text keeps showing under its new name: the title is rebuilt from the plain
    // name (a replacement inside its markup could hit a tag), and later reloads and edits
    // find it by that name.
    if (_window.transcript_part()._transcript_area->active_file_name() == old_name) {
        _window.transcript_part()._transcript_area->active_file_name() = new_name;
        _window.transcript_part()._transcript_area->show_title(new_name);
    }
    if (_window.transcript_part()._transcript_area->pending_highlight() &&
        _window.transcript_part()._transcript_area->pending_highlight()->source == old_name) {
        _window.transcript_part()._transcript_area->pending_highlight()->source = new_name;
    }
    veldran::ordered_json change = veldran::ordered_json::object();
    change["kind"] = "rename_file";
    change["old_name"] = old_name.toStdString();
    change["new_name"] = new_name.toStdString();
    _window.shared_state._text_renames.append({old_name, new_name});
    _window.mark_corpus_statistics_stale(false, change);
    _window.mark_project_dirty();
}
