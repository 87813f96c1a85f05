// Deleting the selected texts and carrying the deletion into everything that names them.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/corpus/corpus_part.h"

#include <QListWidget>
#include <QMessageBox>
#include <QSet>
#include <QSignalBlocker>

void Main::CorpusPart::delete_selected_items()
{
    const QList<QListWidgetItem *> selected = _window.listview_files_conc->selectedItems();
    if (selected.isEmpty()) {
        _window.services_shared().display_file_status(QStringLiteral("Please select an item to delete."));
        return;
    }
    // An addition copies rows of the corpus's texts while it runs or waits; deleting texts
    // under it would leave it feeding rows of texts that no longer exist.
    if (_window.services_shared().heavy_operation_is_active(QStringLiteral("clipboard_add")) ||
        _window.services_shared().heavy_operation_is_queued(QStringLiteral("clipboard_add"))) {
        _window.show_toast(
            QStringLiteral("Texts cannot be deleted while a VELDRAN Clipboard addition is queued or running."), 5000);
        return;
    }
    if (_window.ask_yes_no(
            QStringLiteral("Confirm Text File Deletion"),
            QStringLiteral("Are you sure you want to delete the selected text file(s) from your VELDRAN "
                           "concordance?\n\nThe selected text files will also be removed from every merged "
                           "text-file group."),
            QMessageBox::No) != QMessageBox::Yes) {
        return;
    }

    QStringList deleted;
    QSet<QString> deleted_set;
    for (const QListWidgetItem *item : selected) {
        if (!deleted_set.contains(item->text())) {
            deleted_set.insert(item->text());
            deleted << item->text();
        }
    }
    // Before anything changes: a saved index is found by the signature of the corpus it
    // was written for, and only then can the deletion carry it to the next revision.
    _window.prepare_word_indexes_for_corpus_change();

    {
        // Every selected row taken out would tell each listener of the selection apart, and
        // each of them reads the whole list: a thousand texts of twenty thousand held the
        // window for many seconds. They hear once, of the list as the last removal leaves it.
        const QSignalBlocker held_back(_window.listview_files_conc);
        for (QListWidgetItem *item : selected) {
            delete _window.listview_files_conc->takeItem(_window.listview_files_conc->row(item));
        }
    }
    emit _window.listview_files_conc->itemSelectionChanged();
    _window.shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(
        _window.shared_state.combined_files_lines->without_texts(deleted_set));
    for (const QString &name : deleted) {
        _window.shared_state.import_metadata.erase(name);
        _window.transcript_shared()._transcript_undo_history.erase(name);
    }

    QStringList remaining;
    QSet<QString> listed;
    for (int row = 0; row < _window.listview_files_conc->count(); ++row) {
        const QString name = _window.listview_files_conc->item(row)->text();
        if (!listed.contains(name)) {
            listed.insert(name);
            remaining << name;
        }
    }
    _window.corpus_shared().retain_available_merge_members(_window.listview_files_conc_merged, remaining);

    const QStringList speakers = _window.import_shared().get_speaker_names();
    _window.listview_speaker_code->clear();
    _window.import_shared().add_speaker_code_items(speakers);
    _window.shared_state.actual_speaker_code_names = speakers;
    _window.corpus_shared().retain_available_merge_members(_window.listview_speaker_code_merged, speakers);

    _window.corpus_shared().forget_corpus_selections();

    _window.concordance_shared().clear_results_conc();
    _window.word_list_shared().clear_wordlist();
    _window.transcript_shared().clear_file_view();

    veldran::ordered_json change = veldran::ordered_json::object();
    change["kind"] = "delete_files";
    change["file_names"] = veldran::ordered_json::array();
    for (const QString &name : deleted) {
        change["file_names"].push_back(name.toStdString());
    }
    _window.mark_corpus_statistics_stale(false, change);
    _window.mark_project_dirty();
}

void Main::CorpusShared::forget_corpus_selections()
{
    _window.shared_state.conc_selected_files.reset();
    _window.shared_state.conc_selected_speakers.reset();
    _window.shared_state.wordlist_selected_files.reset();
    _window.shared_state.wordlist_selected_speakers.reset();
    _window.concordance_shared().last_concordance_request.reset();
    for (QWidget *button :
         {_window.controls().btn_update_context.data(), _window.controls().btn_update_context_words.data()}) {
        if (button != nullptr) {
            button->setEnabled(false);
        }
    }
}
