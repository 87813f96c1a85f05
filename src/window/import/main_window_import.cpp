// Importing transcripts: "Add files", starting and stopping a file or pasted import, the
// review dialog the formatting step and the transcript commands share, and the window's
// declared import steps, which the import area carries out.

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/import/import_part.h"

#include "base/python_text.h"
#include "widgets/exact_plain_text.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_export_progress_popup.h"
#include "window/import/file_import_job.h"
#include "window/import/import_area.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ci = veldran::corpus_import;

// ---- Starting a file import -----------------------------------------------------------------

void ImportArea::shutdown_file_import_job()
{
    // With no job held the cast gives null and the call does nothing.
    if (auto *job = qobject_cast<FileImportJob *>(_file_import_job.data())) {
        job->shutdown();
    }
}

// No questioned job counts as not cancelled. A job that has finished counts as cancelled even if
// its cancel event was never set, since its question has nothing left to answer.
bool ImportArea::questioned_import_cancelled() const
{
    const auto *job = qobject_cast<const FileImportJob *>(_questioned_import.data());
    return job != nullptr && (job->is_finished() || job->cancel_event->is_set());
}

void Main::ImportShared::shutdown_file_import() { _window.import_part()._import_area->shutdown_file_import_job(); }

void Main::ImportShared::clear_imported_text() { _window.import_part()._import_area->clear_imported_text(); }

// True for a pasted import as well, since start_pasted_import keeps its job in the same place.
bool Main::ImportShared::project_importing() const
{
    return !_window.import_part()._import_area->file_import_job().isNull();
}

bool Main::ImportShared::import_question_waiting() const
{
    // A file's steps run on the interface thread and let events through only while one of
    // their questions is on screen.
    const ImportArea &area = *_window.import_part()._import_area;
    return !area.file_import_job().isNull() && area.questioning_for(area.file_import_job().data());
}

bool Main::ImportShared::file_import_cancelling() const
{
    const auto *job = qobject_cast<const FileImportJob *>(_window.import_part()._import_area->file_import_job().data());
    return job != nullptr && job->cancel_event->is_set();
}

// A dismissed dialog gives an empty list: the remembered directory stays as it was, and the host
// still gets the list and decides the result.
bool ImportArea::upload_files()
{
    const QStringList files = QFileDialog::getOpenFileNames(
        _host.import_dialog_parent(), QStringLiteral("Select Files"), _host.import_dialog_directory(),
        QStringLiteral("Text and Word Files (*.txt *.docx);;Text Files (*.txt);;Word Documents (*.docx);;"));
    if (!files.isEmpty()) {
        _host.remember_import_directory(files.first());
    }
    return _host.import_files(files);
}

// Runs in two passes. The first, unclaimed, makes the checks and asks for the heavy operation; the
// starter then calls it again with _heavy_claimed true, and only that pass builds the job. The
// checks are made in both passes because things may have changed in between. False means refused
// here.
bool Main::start_file_import(const QStringList &files, bool _heavy_claimed)
{
    if (files.isEmpty()) {
        return false;
    }
    // The texts would join the project an open is about to replace.
    if (project_shared().refuse_while_project_opens()) {
        return false;
    }
    if (!import_part()._import_area->file_import_job().isNull()) {
        show_toast(QStringLiteral("A file import is already in progress."));
        return false;
    }
    if (!_heavy_claimed) {
        const QString display_label = QStringLiteral("File import");
        // The file list is captured by value, so the starter can still run after this call has
        // returned.
        const HeavyOperationStarter starter = [this, files] { return start_file_import(files, true); };
        // A false answer is still reported as true: the starter has been handed over, and this
        // method itself has refused nothing.
        if (!request_heavy_operation(QStringLiteral("import"), display_label, starter)) {
            return true;
        }
        return import_part()._import_area->run_claimed_starter(display_label, starter);
    }
    ExportProgressOptions options;
    options.title = QStringLiteral("Adding Texts to the Corpus");
    options.verb = QStringLiteral("Preparing");
    options.cancellable = true;
    options.unit = QStringLiteral("files");
    auto *popup = new VeldranExportProgressPopup(files.size(), this, options);
    FileImportJob *job = new_file_import_job(files, popup);
    // Stored before start, so that code running during start already sees an import under way and
    // a second one is refused.
    import_part()._import_area->file_import_job() = job;
    job->start();
    return true;
}

// Only builds the job. The caller has to store it in the import area and start it, in that order.
FileImportJob *Main::new_file_import_job(const QStringList &files, VeldranExportProgressPopup *popup)
{
    return new FileImportJob(this, files, popup);
}

// ---- Pasted import --------------------------------------------------------------------------

bool Main::start_pasted_import(bool, bool _heavy_claimed, const std::optional<QString> &file_name,
                               const std::optional<QString> &file_content)
{
    // These checks, and those for blank text and a taken name below, also run on the claimed pass,
    // so a name that joined the corpus while the import waited is still caught.
    if (project_shared().refuse_while_project_opens()) {
        return false;
    }
    if (!import_part()._import_area->file_import_job().isNull()) {
        show_toast(QStringLiteral("An import is already in progress."));
        return false;
    }
    // Leaves the whole name selected, so that typing replaces it, and returns false so that a
    // caller can refuse and return in one statement.
    const auto refuse_name = [this](const QString &message) {
        services_shared().display_info_box(message);
        lineEdit_FileName->setFocus();
        lineEdit_FileName->selectAll();
        return false;
    };
    QString name;
    // A name passed in is used as it stands. On the claimed pass it is the one the first pass
    // already normalized.
    if (file_name) {
        name = *file_name;
    } else {
        const QString typed = lineEdit_FileName->text();
        const ci::NameCheck check = ci::normalize_corpus_name(typed);
        if (check.error) {
            // A name that is blank or only whitespace gets a plain request for a name; other
            // failures show the check's own message.
            return refuse_name(veldran::py::strip(typed).isEmpty()
                                   ? QStringLiteral("Please insert a name for this text file before importing it.")
                                   : *check.error);
        }
        // The field is made to show the name the import will use, and is left untouched when the
        // two already agree.
        if (typed != check.name) {
            lineEdit_FileName->setText(check.name);
        }
        name = check.name;
    }
    const QString text = file_content ? *file_content : exact_plain_text(*plainTextEdit->document());
    // Stripping serves this test alone; the text goes on to the import with its leading and
    // trailing whitespace.
    if (veldran::py::strip(text).isEmpty()) {
        services_shared().display_info_box(QStringLiteral("Please paste some text before importing the file."));
        plainTextEdit->setFocus();
        return false;
    }
    // Names are compared case-folded, so "interview" is refused when "Interview" is listed. The
    // message quotes the listed spelling, which shows the user what it clashed with.
    const QString folded = ci::casefold_text(name);
    for (int row = 0; row < listview_files_conc->count(); ++row) {
        const QString listed = listview_files_conc->item(row)->text();
        if (ci::casefold_text(veldran::py::strip(listed)) == folded) {
            return refuse_name(QStringLiteral("A text file named \"") + listed +
                               QStringLiteral("\" already exists in the corpus. Please choose a different name."));
        }
    }
    if (!_heavy_claimed) {
        const QString display_label = QStringLiteral("Text import");
        // Name and text are captured as they are now. The second pass gets both as arguments and
        // does not read the inputs, so later edits there do not change what is imported.
        const HeavyOperationStarter starter = [this, name, text] {
            return start_pasted_import(false, true, name, text);
        };
        if (!request_heavy_operation(QStringLiteral("import"), display_label, starter)) {
            return true;
        }
        return import_part()._import_area->run_claimed_starter(display_label, starter);
    }
    ExportProgressOptions options;
    options.title = QStringLiteral("Adding Text to the Corpus");
    options.verb = QStringLiteral("Preparing");
    options.cancellable = true;
    options.unit = QStringLiteral("file");
    auto *popup = new VeldranExportProgressPopup(1, this, options);
    auto *job = new PastedImportJob(this, name, text, popup);
    // Shares the slot with file imports, which is how each kind refuses to start while the other
    // is running.
    import_part()._import_area->file_import_job() = job;
    job->start();
    return true;
}

// Returns nothing unless the dialog was accepted, so a caller can tell a dismissed review from one
// accepted without changes.
std::optional<QString> Main::ImportShared::review_transcript(const QString &file_name, const QString &text,
                                                             const QString &apply_text, int error_index)
{
    // The window is the dialog's parent and may destroy it while the popup is running. The guarded
    // pointer then turns null, and the test below must come before corrected_text is read.
    QPointer<TranscriptReviewDialog> dialog =
        new TranscriptReviewDialog(file_name, text, &_window, apply_text, error_index);
    const QVariant result = _window.execute_veldran_popup(dialog);
    if (dialog.isNull() || result.toInt() != int(QDialog::Accepted)) {
        return std::nullopt;
    }
    return dialog->corrected_text;
}

// Looks only at the window's direct children, from the last to the first, so of several reviews
// with unapplied changes the one latest in child order is returned. Null means there is none.
TranscriptReviewDialog *Main::ImportShared::review_with_unapplied_changes() const
{
    const QList<TranscriptReviewDialog *> reviews =
        _window.findChildren<TranscriptReviewDialog *>(QString(), Qt::FindDirectChildrenOnly);
    for (auto review = reviews.crbegin(); review != reviews.crend(); ++review) {
        if ((*review)->has_unapplied_changes()) {
            return *review;
        }
    }
    return nullptr;
}

QStringList Main::assign_speaker_to_entire_transcript(const QStringList &lines, const QString &code)
{
    return ci::assign_speaker_to_entire_transcript(lines, code);
}

QStringList Main::transcript_speaker_codes(const QStringList &lines) { return ci::transcript_speaker_codes(lines); }

// This and the methods below go straight to the area held by the import part, so that part must
// exist before any of them is called.
void Main::update_import_clipboard_monitor() { import_part()._import_area->update_clipboard_monitor(); }

void Main::schedule_import_clipboard_prefetch() { import_part()._import_area->schedule_clipboard_prefetch(); }

void Main::finish_import_clipboard_prefetch() { import_part()._import_area->finish_clipboard_prefetch(); }

std::optional<QString> Main::existing_content_name(const QStringList &lines, const std::optional<QString> &exclude_name)
{
    return import_part()._import_area->existing_content_name(lines, exclude_name);
}

QString Main::resolve_formatting_errors(const FormatDiagnostics &errors, const QString &file_name,
                                        const QString &review_text, const QString &source_display_name)
{
    return import_part()._import_area->resolve_formatting_errors(errors, file_name, review_text, source_display_name);
}

std::pair<QString, std::optional<QString>> Main::ask_missing_speaker_decision(const ImportCandidate &candidate,
                                                                              bool opening)
{
    return import_part()._import_area->ask_missing_speaker_decision(candidate, opening);
}

// The candidate is passed on by non-const reference, so the area can change the caller's own
// object as well as return one. Callers should not count on it staying as it was.
std::optional<Main::ImportCandidate> Main::ImportShared::resolve_missing_speaker_attribution(ImportCandidate &candidate)
{
    return _window.import_part()._import_area->resolve_missing_speaker_attribution(candidate);
}

std::optional<Main::ImportCandidate> Main::resolve_speaker_code_conflicts(ImportCandidate &candidate,
                                                                          const std::optional<QString> &replace_name)
{
    return import_part()._import_area->resolve_speaker_code_conflicts(candidate, replace_name);
}
