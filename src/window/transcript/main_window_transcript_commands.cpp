// The text list's transcript commands: editing a text after review, undoing its changes,
// replacing it from a new file, its information summary and the formatting checks.

#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_part.h"

#include "analysis/text/transcript_validation.h"
#include "base/error.h"
#include "storage/import/import_pipeline.h"
#include "widgets/formatting_error_dialog.h"
#include "window/transcript/transcript_area.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>

namespace ci = veldran::corpus_import;

namespace {

// Thrown by apply_corpus_text_changes and shown to the user as it stands by
// review_and_apply_corpus_file.
const QString APPLY_REFUSED_MESSAGE = QStringLiteral("Cannot apply transcript text with formatting errors");

}  // namespace

// Cancelling the dialog gives an empty string, which callers take as giving up.
QString Main::choose_open_file(const QString &title, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(this, title, directory, filter);
}

// ---- Editing and undo ----------------------------------------------------------------------

bool Main::TranscriptShared::edit_selected_corpus_text()
{
    const QStringList names = _window.concordance_shared().selected_corpus_file_names();
    // Covers an empty selection as well as several texts, so front() below has an element to
    // return.
    if (names.size() != 1) {
        _window.services_shared().display_info_box(QStringLiteral("Select exactly one text file to edit."));
        return false;
    }
    return _window.review_and_apply_corpus_file(names.front());
}

// Lets the user review the current text and applies the outcome. The error index is passed on to
// the review, so a formatting check can lead to the problem picked there. True comes back only if
// the corpus was changed.
bool Main::review_and_apply_corpus_file(const QString &file_name, int error_index)
{
    const std::optional<QString> corrected = import_shared().review_transcript(
        file_name, import_shared().corpus_text(file_name), QStringLiteral("Apply Changes"), error_index);
    // No text back means the user left the review, which needs no message.
    if (!corrected) {
        return false;
    }
    // The user pressed Apply: an apply that did nothing must say so, not pass for success.
    try {
        if (transcript_part().apply_corpus_text_changes(file_name, *corrected)) {
            return true;
        }
        services_shared().display_info_box(
            QStringLiteral("“%1” is no longer in the corpus, so the changes were not applied.").arg(file_name));
    } catch (const std::invalid_argument &error) {
        services_shared().display_info_box(QString::fromStdString(veldran::error_message(error)));
    }
    return false;
}

// Refuses in two ways, both before anything is changed: an exception for text with formatting
// errors, false for a text no longer in the corpus. Callers must handle both. On success, undo
// entry, rows, metadata and views are updated in that order.
bool Main::TranscriptPart::apply_corpus_text_changes(const QString &file_name, const QString &text)
{
    // Empty text gives one empty line, not an empty list.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (!veldran::text_processing::validate_transcript_format(lines).empty()) {
        throw std::invalid_argument(APPLY_REFUSED_MESSAGE.toStdString());
    }
    // Checked before the undo entry is recorded, so a text that is gone gains no history.
    if (!_window.shared_state.combined_files_lines->contains_text(file_name)) {
        return false;
    }
    _window.prepare_word_indexes_for_corpus_change();
    // Must precede both the new rows and the new metadata, because undoing restores the text and
    // the metadata from this entry.
    _window.import_shared().record_transcript_undo(file_name, QStringLiteral("transcript edit"));
    _window.replace_corpus_rows(file_name, lines);
    // The rows are swapped: from here on the project holds the user's edit.
    _window.mark_project_dirty();
    const veldran::window::ImportMetadataRecord *existing = _window.shared_state.import_metadata.get(file_name);
    // Starting from a copy of the record keeps details such as the source type; only the three
    // fields below are replaced.
    veldran::window::ImportMetadataRecord metadata =
        existing != nullptr && existing->is_object() ? *existing : veldran::window::ImportMetadataRecord();
    metadata.set("corrected_in_veldran", true);
    metadata.set("last_edited_at", _window.shared_state._local_now().toString(Qt::ISODate).toStdString());
    metadata.set("content_sha256", transcript_content_hash(lines).toStdString());
    _window.shared_state.import_metadata.insert_or_assign(file_name, std::move(metadata));
    _window.refresh_after_corpus_change(file_name);
    _window.mark_project_dirty();
    return true;
}

// Takes back the newest entry of the selected text's history, so repeated calls step further back.
// Nothing is recorded for the undo itself, so it cannot be reversed from this history. The entry
// is removed only after the confirmation and the check that the text still exists; declining keeps
// it.
bool Main::TranscriptShared::undo_last_transcript_change()
{
    const QStringList names = _window.concordance_shared().selected_corpus_file_names();
    if (names.size() != 1) {
        _window.services_shared().display_info_box(
            QStringLiteral("Select exactly one text file whose last change should be undone."));
        return false;
    }
    const QString name = names.front();
    auto history = _transcript_undo_history.find(name);
    // A text never changed and one whose changes have all been undone are treated alike.
    if (history == _transcript_undo_history.end() || history->second.empty()) {
        _window.services_shared().display_info_box(
            QStringLiteral("There is no transcript change to undo in this session."));
        return false;
    }
    // A copy, not a reference: the entry may go while the prompt is open, and it is removed below
    // before its text is used.
    const TranscriptUndoSnapshot snapshot = history->second.back();
    const QString reason = snapshot.reason.isEmpty() ? QStringLiteral("change") : snapshot.reason;
    if (_window.ask_yes_no(QStringLiteral("Undo Transcript Change"),
                           QStringLiteral("Undo the last %1 to “%2”?").arg(reason, name)) != QMessageBox::Yes) {
        return false;
    }
    if (!_window.shared_state.combined_files_lines->contains_text(name)) {
        // The text went since the change was recorded: nothing to restore it into.
        _window.services_shared().display_info_box(QStringLiteral("“%1” is no longer in the corpus.").arg(name));
        return false;
    }
    _window.prepare_word_indexes_for_corpus_change();
    // The prompt ran an event loop: look the history up again before changing it.
    history = _transcript_undo_history.find(name);
    // If the history was emptied during the prompt there is nothing to remove, yet the copied
    // snapshot is still restored.
    if (history != _transcript_undo_history.end() && !history->second.empty()) {
        history->second.pop_back();
    }
    _window.replace_corpus_rows(name, snapshot.text.split(QLatin1Char('\n')));
    _window.mark_project_dirty();
    // The older metadata returns with the older text; otherwise the edit time and content hash
    // would go on describing the undone version. A snapshot without an object gives an empty
    // record.
    _window.shared_state.import_metadata.insert_or_assign(
        name, snapshot.metadata.is_object() ? snapshot.metadata : veldran::window::ImportMetadataRecord());
    _window.refresh_after_corpus_change(name);
    _window.mark_project_dirty();
    return true;
}

// ---- Replacement ---------------------------------------------------------------------------

bool Main::TranscriptShared::replace_selected_corpus_text()
{
    const QStringList names = _window.concordance_shared().selected_corpus_file_names();
    if (names.size() != 1) {
        _window.services_shared().display_info_box(QStringLiteral("Select exactly one text file to replace."));
        return false;
    }
    const QString name = names.front();
    const QString path = _window.choose_open_file(
        QStringLiteral("Replace ") + name, _window.file_dialog_directory(),
        QStringLiteral("Text and Word Files (*.txt *.docx);;Text Files (*.txt);;Word Documents (*.docx)"));
    if (path.isEmpty()) {
        return false;
    }
    // Done before the file is read, so the folder is passed on even if the preparation fails.
    _window.services_shared().remember_output_directory(path);
    ImportCandidate candidate;
    try {
        // Reading and preparing a file can throw. Nothing in the corpus has changed by then, so a
        // message is all that is needed.
        candidate = ci::prepare_import_candidate(path, nullptr, _window.shared_state._local_now);
    } catch (const std::exception &error) {
        _window.show_standard_message(QMessageBox::Critical, QStringLiteral("Text Could Not Be Replaced"),
                                      QStringLiteral("VELDRAN could not prepare this replacement.\n\n") +
                                          QString::fromStdString(veldran::error_message(error)));
        return false;
    }
    // Compares the lines as read from the file; a text corrected in the review below is not
    // compared again here. A duplicate is allowed if the user insists.
    if (const std::optional<QString> twin = _window.existing_content_name(candidate.lines, name)) {
        const QString question = QStringLiteral("This replacement is identical to “%1”.\n\nDo you still want to "
                                                "replace “%2”?")
                                     .arg(*twin, name);
        if (_window.ask_yes_no(QStringLiteral("Duplicate Transcript"), question) != QMessageBox::Yes) {
            return false;
        }
    }
    // Cleared first, because a text found here afterwards is taken as the correction made in this
    // very check. One left from an earlier review would otherwise replace the new file's lines.
    _window.import_shared()._last_reviewed_text.reset();
    if (_window.resolve_formatting_errors(candidate.errors, name, candidate.review_text, QFileInfo(path).fileName()) !=
        QLatin1String("import")) {
        return false;
    }
    // The reviewed text takes the place of the file's lines. Codes, opening and rows worked out
    // from the earlier lines no longer fit it and are dropped, along with the errors.
    if (_window.import_shared()._last_reviewed_text) {
        candidate.lines = _window.import_shared()._last_reviewed_text->split(QLatin1Char('\n'));
        candidate.errors.clear();
        candidate.speaker_codes.reset();
        candidate.has_unattributed_opening.reset();
        candidate.prepared_rows.reset();
        candidate.metadata["corrected_in_veldran"] = true;
    }
    // Comes after the review has had its chance to clear the errors: a file with 3 errors taken as
    // it is gives true, the same file corrected in the review gives false.
    candidate.metadata["imported_with_formatting_errors"] = !candidate.errors.empty();
    candidate.metadata["replaced_at"] = _window.shared_state._local_now().toString(Qt::ISODate).toStdString();
    // The candidate takes the name of the text it replaces: choosing "second.docx" for "first"
    // leaves the corpus entry called "first".
    candidate.file_name = name;
    // This step and the next each return the candidate to go on with, or nothing if the
    // replacement is to stop. The corpus stays untouched until the commit, so stopping needs no
    // clean-up.
    std::optional<ImportCandidate> attributed = _window.import_shared().resolve_missing_speaker_attribution(candidate);
    if (!attributed) {
        return false;
    }
    std::optional<ImportCandidate> resolved = _window.resolve_speaker_code_conflicts(*attributed, name);
    if (!resolved) {
        return false;
    }
    if (_window.ask_yes_no(
            QStringLiteral("Replace Corpus Text"),
            QStringLiteral("Replace “%1” with the prepared transcript?\n\nIts VELDRAN name and merged-group "
                           "membership will be preserved.")
                .arg(name)) != QMessageBox::Yes) {
        return false;
    }
    // Several prompts have run since the text was selected, and it may have been removed
    // meanwhile. The check stands right before the commit, with no further prompt in between.
    if (!_window.shared_state.combined_files_lines->contains_text(name)) {
        _window.services_shared().display_info_box(QStringLiteral("“%1” is no longer in the corpus.").arg(name));
        return false;
    }
    _window.commit_import_candidate(*resolved, name);
    _window.show_standard_message(QMessageBox::Information, QStringLiteral("Text Replaced"),
                                  QStringLiteral("“%1” was replaced successfully.").arg(name));
    return true;
}

// ---- Text information ----------------------------------------------------------------------

void Main::TranscriptShared::show_selected_text_information()
{
    const QStringList names = _window.concordance_shared().selected_corpus_file_names();
    if (names.size() != 1) {
        _window.services_shared().display_info_box(
            QStringLiteral("Select exactly one text file to view its information."));
        return;
    }
    const QString name = names.front();
    // The summary reads entries 8, 10 and 11 by position and cuts 12, 7 and 13 leading characters
    // from them. At least 12 entries are therefore needed, and a change to their order or labels
    // in text_information_lines must be matched here.
    const QStringList details = _window.transcript_part()._transcript_area->text_information_lines(name);
    // The summary row repeats three of the details: lines, words and the formatting result.
    const QString summary = details.at(10).mid(7) + QStringLiteral(" lines · ") + details.at(11).mid(13) +
                            QStringLiteral(" words · ") + details.at(8).mid(12);
    _window.show_expandable_summary(
        QStringLiteral("Text Information"), QStringLiteral("Information for “%1”").arg(name), summary,
        details.join(QLatin1Char('\n')), PromptActions{{QStringLiteral("OK"), int(QMessageBox::Ok)}},
        int(QMessageBox::Ok), int(QMessageBox::Ok));
}

// ---- Formatting checks ---------------------------------------------------------------------

Main::FormattingCheckResults Main::TranscriptShared::check_selected_corpus_formatting()
{
    const QStringList names = _window.concordance_shared().selected_corpus_file_names();
    // Unlike the commands above, this one takes any number of texts; only an empty selection is
    // turned away, with empty results.
    if (names.isEmpty()) {
        _window.services_shared().display_info_box(
            QStringLiteral("Select one or more text files before checking formatting."));
        return {};
    }
    return _window.check_corpus_file_names(names);
}

// Takes the names from the rows of the file list. Passing true asks for the summary even when the
// corpus holds a single text, where a check of one selected text would open its own dialog.
Main::FormattingCheckResults Main::TranscriptPart::check_entire_corpus_formatting()
{
    QStringList names;
    for (int row = 0; row < _window.listview_files_conc->count(); ++row) {
        names << _window.listview_files_conc->item(row)->text();
    }
    if (names.isEmpty()) {
        _window.services_shared().display_info_box(QStringLiteral("There are no text files in the corpus to check."));
        return {};
    }
    return _window.check_corpus_file_names(names, true);
}

// Validates each text as it now stands and then reports in one of two ways: a single text gets a
// plain message or the error dialog, anything else the summary. The results are returned in either
// case.
Main::FormattingCheckResults Main::check_corpus_file_names(const QStringList &file_names, bool always_summary)
{
    FormattingCheckResults results;
    for (const QString &name : file_names) {
        // A name given twice is validated once.
        if (results.contains(name)) {
            continue;
        }
        results.insert_or_assign(name, veldran::text_processing::validate_transcript_format(
                                           import_shared().corpus_text(name).split(QLatin1Char('\n'))));
    }
    QStringList valid;
    QStringList problematic;
    // A text is valid when its list of problems is empty, so each checked name lands in exactly
    // one of the two lists.
    for (const auto &[name, problems] : results) {
        (problems.empty() ? valid : problematic) << name;
    }
    // Counts the names as given, not the distinct ones, so the same name passed twice leads to the
    // summary.
    if (file_names.size() == 1 && !always_summary) {
        const QString name = file_names.front();
        if (problematic.isEmpty()) {
            show_standard_message(QMessageBox::Information, QStringLiteral("Formatting Check Complete"),
                                  QStringLiteral("No formatting problems were found in “%1”.").arg(name));
            return results;
        }
        // The dialog is a child of the window and runs an event loop, so it may be deleted before
        // the call returns. The guarded pointer then turns null, and the check below keeps its
        // members from being read.
        QPointer<FormattingErrorDialog> dialog = new FormattingErrorDialog(*results.get(name), name, this);
        // The dialog is shared with importing; here the text is already in the corpus, so that
        // button simply leaves it as it is.
        dialog->import_button->setText(QStringLiteral("Leave Unchanged"));
        execute_veldran_popup(dialog);
        if (!dialog.isNull() && dialog->result_action == QLatin1String("review")) {
            // The review opens at the error picked in the dialog. The results returned afterwards
            // are still those found before any correction, so a caller wanting the new state has
            // to check again.
            review_and_apply_corpus_file(name, dialog->selected_error_index);
        }
        return results;
    }
    transcript_part()._transcript_area->show_formatting_summary(valid, problematic, results);
    return results;
}
