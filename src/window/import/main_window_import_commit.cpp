// The corpus rows of one text: replacing them in place, their undo history, the speaker
// list, the refresh of everything derived from the corpus, and the commit of an import.

#include "base/error.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/import/import_part.h"

#include "analysis/sequences/speaker_statistics.h"
#include "base/item_roles_and_limits.h"
#include "base/python_text.h"
#include "models/clipboard_table_model.h"
#include "window/import/import_area.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTableView>

#include <exception>

namespace ci = veldran::corpus_import;

namespace {

constexpr size_t TRANSCRIPT_UNDO_LIMIT = 10;

// Appends the names the speaker list lacks when it already holds the others first, in
// order, after the no-speaker item the list leads with once it has texts: an import's
// commit mostly adds a few codes to a long list, and building and laying out the whole
// list again for every text was a good part of the commit. False, changing nothing, when
// the list holds anything else.
bool extend_speaker_code_items(QListWidget &list, bool has_texts, const QStringList &speaker_names)
{
    const int first_code = has_texts ? 1 : 0;
    const int listed = list.count() - first_code;
    if (listed < 0 || listed > speaker_names.size()) {
        return false;
    }
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem *item = list.item(row);
        const bool no_speaker = item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid();
        if (no_speaker != (row < first_code) || (!no_speaker && item->text() != speaker_names.at(row - first_code))) {
            return false;
        }
    }
    // As a refilled list would be: nothing selected or current, and no signal of it, as
    // clearing the list gives none.
    {
        const QSignalBlocker quiet(&list);
        list.setCurrentItem(nullptr);
        list.clearSelection();
    }
    list.addItems(speaker_names.mid(listed));
    return true;
}

}  // namespace

QString Main::ImportShared::corpus_text(const QString &file_name) const
{
    return _window.shared_state.combined_files_lines->corpus_text(file_name);
}

QString Main::transcript_content_hash(const QStringList &lines) { return ci::transcript_content_hash(lines); }

void Main::replace_corpus_rows(const QString &file_name, const QStringList &lines,
                               const veldran::CorpusTablePtr &prepared_rows)
{
    if (!shared_state.combined_files_lines->contains_text(file_name)) {
        throw veldran::CorpusTextNotFoundError(veldran::corpus_text_not_found_message(file_name).toStdString());
    }
    const veldran::CorpusTable rows = prepared_rows ? *prepared_rows : veldran::build_corpus_rows(file_name, lines);
    shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        shared_state.combined_files_lines->with_text_replaced(file_name, rows));
}

void Main::ImportShared::record_transcript_undo(const QString &file_name, const QString &reason)
{
    if (!_window.shared_state.combined_files_lines->contains_text(file_name)) {
        return;
    }
    TranscriptUndoSnapshot entry;
    entry.text = corpus_text(file_name);
    if (const veldran::window::ImportMetadataRecord *metadata = _window.shared_state.import_metadata.get(file_name)) {
        entry.metadata = *metadata;
    }
    entry.reason = reason;
    entry.recorded_at = _window.shared_state._local_now().toString(Qt::ISODate);
    std::vector<TranscriptUndoSnapshot> &history = _window.transcript_shared()._transcript_undo_history[file_name];
    history.push_back(std::move(entry));
    if (history.size() > TRANSCRIPT_UNDO_LIMIT) {
        history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(TRANSCRIPT_UNDO_LIMIT));
    }
}

QStringList Main::ImportShared::get_speaker_names() const
{
    return _window.shared_state.combined_files_lines->speaker_codes();
}

QStringList Main::ImportShared::listed_speaker_code_names() const
{
    QStringList names;
    for (int row = 0; row < _window.listview_speaker_code->count(); ++row) {
        const QListWidgetItem *item = _window.listview_speaker_code->item(row);
        if (!item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()) {
            names << item->text();
        }
    }
    return names;
}

void Main::ImportShared::add_speaker_code_items(const QStringList &speaker_names)
{
    if (_window.listview_files_conc->count() > 0) {
        auto *item = new QListWidgetItem(veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_LABEL);
        item->setData(SPEAKER_SCOPE_VALUE_ROLE, veldran::speaker_statistics::NO_SPEAKER_ASSIGNED_SCOPE);
        QFont font = item->font();
        font.setItalic(true);
        item->setFont(font);
        item->setToolTip(QStringLiteral("Text not associated with a speaker code"));
        _window.listview_speaker_code->addItem(item);
    }
    _window.listview_speaker_code->addItems(speaker_names);
}

namespace {

QListWidgetItem *append_corpus_file_item(QListWidget &list, const QString &file_name)
{
    auto *item = new QListWidgetItem(file_name);
    // The name last accepted: an in-place rename reads it as the old name.
    item->setData(Qt::UserRole, file_name);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    list.addItem(item);
    return item;
}

}  // namespace

QListWidgetItem *Main::ImportShared::add_corpus_file_item(const QString &file_name)
{
    QListWidgetItem *item = append_corpus_file_item(*_window.listview_files_conc, file_name);
    // The scope reads the whole list: a list being filled updates it once, when filled.
    if (_window.controls().field_search_scope != nullptr &&
        !_window.corpus_shared().sidebar_list_filling(_window.listview_files_conc)) {
        _window.update_search_scope_options();
    }
    _window.word_list_shared().update_word_list_generate_action();
    return item;
}

void Main::refresh_after_corpus_change(const QString &file_name, const std::optional<QStringList> &speaker_names)
{
    const QStringList names = speaker_names ? *speaker_names : import_shared().get_speaker_names();
    {
        // Refilling the list is no user's deselection: a speaker scope must survive it and be
        // reconciled below, not reset by the emptied list's selection signal.
        const bool syncing = shared_state._syncing_active_selection;
        shared_state._syncing_active_selection = true;
        if (!extend_speaker_code_items(*listview_speaker_code, listview_files_conc->count() > 0, names)) {
            listview_speaker_code->clear();
            import_shared().add_speaker_code_items(names);
        }
        shared_state._syncing_active_selection = syncing;
    }
    shared_state.actual_speaker_code_names = names;
    corpus_shared().retain_available_merge_members(listview_speaker_code_merged, names);
    // The speaker list above is read by the next text's questions and commit, and the rest
    // below by whatever comes next; the scope and the emptied views only show. The first
    // text of an import empties the results at once, and no analysis runs until it ends.
    import_part()._import_area->corpus_views_changed([this] {
        listview_files_conc->lay_out_appended_rows();
        update_search_scope_options();
        // Results that are being added to the clipboard stay; the rest of the refresh goes on.
        concordance_shared().clear_results_conc();
        word_list_shared().clear_wordlist();
        concordance_shared().last_concordance_request.reset();
    });

    // The clipboard's rows taken from the changed text go; each model once. A clipboard
    // that cannot be changed must not keep the rest of the refresh (the transcript view,
    // the corpus revision) behind the new text: its error is told once all is done.
    QString clipboard_failure;
    QSet<const QAbstractItemModel *> seen_models;
    const QList<QAbstractItemModel *> models{shared_state.table_results_to_export_model,
                                             table_results_to_export->model()};
    for (QAbstractItemModel *model : models) {
        if (model == nullptr || seen_models.contains(model)) {
            continue;
        }
        seen_models.insert(model);
        if (model->columnCount() <= 5) {
            continue;
        }
        const int source_column = model_column(model, QStringLiteral("Source"));
        if (source_column < 0) {
            continue;
        }
        if (auto *clipboard = qobject_cast<veldran::models::ClipboardTableModel *>(model)) {
            try {
                clipboard->remove_matching_text(source_column, file_name);
            } catch (const std::exception &error) {
                clipboard_failure = QString::fromStdString(veldran::error_message(error));
            }
            continue;
        }
        for (int row = model->rowCount() - 1; row >= 0; --row) {
            if (model->index(row, source_column).data(Qt::DisplayRole).toString() == file_name) {
                model->removeRow(row);
            }
        }
    }

    if (transcript_shared().shown_transcript_name() == file_name) {
        transcript_shared().load_file_view(file_name);
    }

    veldran::ordered_json index_change = veldran::ordered_json::object();
    index_change["kind"] = "replace_files";
    index_change["file_names"] = veldran::ordered_json::array({file_name.toStdString()});
    mark_corpus_statistics_stale(false, index_change);

    if (!clipboard_failure.isNull()) {
        services_shared().display_file_status(
            QStringLiteral("VELDRAN could not remove the Clipboard rows taken from \u201c%1\u201d.\n\n%2")
                .arg(file_name, clipboard_failure));
    }
}

// The candidate is taken by value: its lines and rows are shared, and an import moves it in,
// so the text's record takes the metadata rather than a copy of it.
void Main::commit_import_candidate(ImportCandidate candidate, const std::optional<QString> &replace_name)
{
    veldran::ordered_json metadata = std::move(candidate.metadata);
    const bool replacing = replace_name && !replace_name->isEmpty();
    const QString target = replacing ? *replace_name : candidate.file_name;
    const int revision_before = shared_state._corpus_revision;
    veldran::CorpusTablePtr rows = ci::rows_for_current_lines(candidate);
    if (rows && !rows->empty() && rows->file_names() != QStringList{target}) {
        rows = std::make_shared<const veldran::CorpusTable>(rows->with_text_renamed(rows->file_name(0), target));
    }

    // Once the table is swapped the project holds the new text: it is dirty even when a
    // later step fails, or closing would skip the save question and lose the text.
    struct DirtyOnceSwapped {
        Main &window;
        bool swapped = false;
        ~DirtyOnceSwapped()
        {
            if (swapped) {
                window.mark_project_dirty();
            }
        }
    } dirty{*this};

    // A saved index of the corpus before the change can then be carried over it.
    prepare_word_indexes_for_corpus_change();
    std::optional<QStringList> speaker_list;
    if (replacing) {
        import_shared().record_transcript_undo(*replace_name, QStringLiteral("replacement"));
        replace_corpus_rows(*replace_name, candidate.lines, rows);
        dirty.swapped = true;
        shared_state.import_metadata.erase(*replace_name);
    } else {
        QStringList names = import_shared().listed_speaker_code_names();
        QSet<QString> known;
        for (const QString &name : names) {
            known.insert(ci::casefold_text(name));
        }
        // The codes are read from the lines alone: a copy of the whole candidate, its
        // metadata and rows, only to list them was felt in every commit.
        QStringList incoming = candidate.speaker_codes.value_or(QStringList());
        if (!candidate.speaker_codes) {
            ImportCandidate lines_of;
            lines_of.lines = candidate.lines;
            incoming = ci::candidate_speaker_codes(lines_of);
        }
        for (const QString &code : incoming) {
            const QString key = ci::casefold_text(code);
            if (!known.contains(key)) {
                names << code;
                known.insert(key);
            }
        }
        speaker_list = names;
        const veldran::CorpusTable text_rows = rows ? *rows : veldran::build_corpus_rows(target, candidate.lines);
        shared_state.combined_files_lines =
            std::make_shared<const veldran::CorpusTable>(shared_state.combined_files_lines->appended(text_rows));
        dirty.swapped = true;
        // The scope reads the whole list, and the refresh below updates it anyway.
        append_corpus_file_item(*listview_files_conc, target);
        word_list_shared().update_word_list_generate_action();
    }
    veldran::window::ImportMetadataRecord record = metadata.is_object()
                                                       ? veldran::window::ImportMetadataRecord(std::move(metadata))
                                                       : veldran::window::ImportMetadataRecord();
    // The resolutions the steps left for the record come last, as set into the metadata.
    record.hold_resolutions(std::move(candidate.held_resolutions));
    record.set("content_sha256", import_part()._import_area->content_hash(candidate.lines).toStdString());
    shared_state.import_metadata.insert_or_assign(target, std::move(record));
    refresh_after_corpus_change(target, speaker_list);
    import_part()._import_area->carry_listed_text_index(revision_before,
                                                        replacing ? std::nullopt : std::optional<QString>(target));
}
