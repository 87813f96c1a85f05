// Importing transcripts: starting a file import and the interactive steps every imported
// text passes on the interface thread before its rows are built and committed.

#include "window/core/main_window.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "widgets/transcript_review_dialog.h"
#include "widgets/veldran_duplicate_text_prompt.h"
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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace ci = veldran::corpus_import;
using veldran::code_points_of;
using veldran::qstring_from_code_points;

// ---- Starting a file import -----------------------------------------------------------------

void Main::shutdown_file_import_job()
{
    if (auto *job = qobject_cast<FileImportJob *>(_import_area->file_import_job().data())) {
        job->shutdown();
    }
}

bool Main::project_importing() const { return !_import_area->file_import_job().isNull(); }

bool Main::file_import_cancelling() const
{
    const auto *job = qobject_cast<const FileImportJob *>(_import_area->file_import_job().data());
    return job != nullptr && job->cancel_event->is_set();
}

bool Main::upload_files()
{
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Select Files"), file_dialog_directory(),
        QStringLiteral("Text and Word Files (*.txt *.docx);;Text Files (*.txt);;Word Documents (*.docx);;"));
    if (!files.isEmpty()) {
        remember_output_directory(files.first());
    }
    return start_file_import(files);
}

bool Main::start_file_import(const QStringList &files, bool _heavy_claimed)
{
    if (files.isEmpty()) {
        return false;
    }
    if (!_import_area->file_import_job().isNull()) {
        show_toast(QStringLiteral("A file import is already in progress."));
        return false;
    }
    if (!_heavy_claimed) {
        const QString display_label = QStringLiteral("File import");
        const HeavyOperationStarter starter = [this, files] { return start_file_import(files, true); };
        if (!request_heavy_operation(QStringLiteral("import"), display_label, starter)) {
            return true;
        }
        return _import_area->run_claimed_starter(display_label, starter);
    }
    ExportProgressOptions options;
    options.title = QStringLiteral("Adding Texts to the Corpus");
    options.verb = QStringLiteral("Preparing");
    options.cancellable = true;
    options.unit = QStringLiteral("files");
    auto *popup = new VeldranExportProgressPopup(files.size(), this, options);
    auto *job = new FileImportJob(this, files, popup);
    _import_area->file_import_job() = job;
    job->start();
    return true;
}

// ---- Pasted import --------------------------------------------------------------------------

bool Main::start_pasted_import(bool, bool _heavy_claimed, const std::optional<QString> &file_name,
                               const std::optional<QString> &file_content)
{
    if (!_import_area->file_import_job().isNull()) {
        show_toast(QStringLiteral("An import is already in progress."));
        return false;
    }
    const auto refuse_name = [this](const QString &message) {
        display_info_box(message);
        lineEdit_FileName->setFocus();
        lineEdit_FileName->selectAll();
        return false;
    };
    QString name;
    if (file_name) {
        name = *file_name;
    } else {
        const QString typed = lineEdit_FileName->text();
        const ci::NameCheck check = ci::normalize_corpus_name(typed);
        if (check.error) {
            return refuse_name(veldran::py::strip(typed).isEmpty()
                                   ? QStringLiteral("Please insert a name for this text file before importing it.")
                                   : *check.error);
        }
        if (typed != check.name) {
            lineEdit_FileName->setText(check.name);
        }
        name = check.name;
    }
    const QString text = file_content ? *file_content : plainTextEdit->toPlainText();
    if (veldran::py::strip(text).isEmpty()) {
        display_info_box(QStringLiteral("Please paste some text before importing the file."));
        plainTextEdit->setFocus();
        return false;
    }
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
        const HeavyOperationStarter starter = [this, name, text] {
            return start_pasted_import(false, true, name, text);
        };
        if (!request_heavy_operation(QStringLiteral("import"), display_label, starter)) {
            return true;
        }
        return _import_area->run_claimed_starter(display_label, starter);
    }
    ExportProgressOptions options;
    options.title = QStringLiteral("Adding Text to the Corpus");
    options.verb = QStringLiteral("Preparing");
    options.cancellable = true;
    options.unit = QStringLiteral("file");
    auto *popup = new VeldranExportProgressPopup(1, this, options);
    auto *job = new PastedImportJob(this, name, text, popup);
    _import_area->file_import_job() = job;
    job->start();
    return true;
}

void Main::clear_imported_text()
{
    plainTextEdit->clear();
    lineEdit_FileName->clear();
    _import_area->forget_timings();
    _import_area->update_time_label();
}

// ---- Duplicate text step --------------------------------------------------------------------

std::optional<QString> Main::existing_content_name(const QStringList &lines, const std::optional<QString> &exclude_name)
{
    // Compared as the stored UTF-8 text: every import tests its text against every stored
    // hash, and turning each into a QString first was felt with thousands of texts.
    const std::string wanted = transcript_content_hash(lines).toStdString();
    if (const ImportArea::ListedTextIndex &index = _import_area->listed_text_index(); index.hashes_complete) {
        const auto found = index.by_content_hash.find(wanted);
        if (found != index.by_content_hash.end()) {
            for (const QString &name : found->second) {
                if (!exclude_name || name != *exclude_name) {
                    return name;
                }
            }
        }
        return std::nullopt;
    }
    // The hashes stored on the way are not in the index.
    _import_area->forget_listed_text_index();
    for (int row = 0; row < listview_files_conc->count(); ++row) {
        const QString name = listview_files_conc->item(row)->text();
        if (exclude_name && name == *exclude_name) {
            continue;
        }
        veldran::ordered_json *record = import_metadata.get(name);
        const std::string *stored = nullptr;
        if (record != nullptr && record->is_object()) {
            const auto found = record->find("content_sha256");
            if (found != record->end() && found->is_string()) {
                stored = &found->get_ref<const std::string &>();
            }
        }
        if (stored == nullptr || stored->empty()) {
            const std::string computed =
                transcript_content_hash(corpus_text(name).split(QLatin1Char('\n'))).toStdString();
            if (record == nullptr || !record->is_object()) {
                import_metadata.insert_or_assign(name, veldran::ordered_json::object());
                record = import_metadata.get(name);
            }
            (*record)["content_sha256"] = computed;
            stored = &(*record)["content_sha256"].get_ref<const std::string &>();
        }
        if (*stored == wanted) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<Main::ImportCandidate, std::optional<QString>>> Main::resolve_external_import_conflict(
    ImportCandidate candidate)
{
    const std::optional<QString> same_name = _import_area->existing_file_name(candidate.file_name);
    const std::optional<QString> same_content = existing_content_name(candidate.lines, same_name);
    const std::optional<QString> conflict = same_name ? same_name : same_content;
    if (!conflict) {
        return std::make_pair(std::move(candidate), std::optional<QString>());
    }
    const QString reason =
        same_name
            ? QStringLiteral("A text named \u201C") + *same_name + QStringLiteral("\u201D already exists.")
            : QStringLiteral("This transcript is identical to \u201C") + *same_content + QStringLiteral("\u201D.");
    const QVariant result = execute_veldran_popup(new VeldranDuplicateTextPrompt(reason, this));
    const QString answer = result.toString();
    if (answer == VeldranDuplicateTextPrompt::REPLACE) {
        candidate.file_name = *conflict;
        return std::make_pair(std::move(candidate), conflict);
    }
    if (answer != VeldranDuplicateTextPrompt::RENAME) {
        return std::nullopt;
    }
    const QPair<QString, bool> entered =
        request_text_input(QStringLiteral("Import Text"), QStringLiteral("New text-file name:"), candidate.file_name);
    if (!entered.second) {
        return std::nullopt;
    }
    const ci::NameCheck check = ci::normalize_corpus_name(entered.first);
    if (check.error) {
        display_info_box(*check.error);
        return std::nullopt;
    }
    if (_import_area->existing_file_name(check.name)) {
        display_info_box(QStringLiteral("The text-file name \u201C") + check.name +
                         QStringLiteral("\u201D is already in use."));
        return std::nullopt;
    }
    candidate.file_name = check.name;
    return std::make_pair(std::move(candidate), std::optional<QString>());
}

// ---- Formatting error step ------------------------------------------------------------------

QString Main::resolve_formatting_errors(const FormatDiagnostics &errors, const QString &file_name,
                                        const QString &review_text, const QString &source_display_name)
{
    if (errors.empty()) {
        return QStringLiteral("import");
    }
    const QString source = source_display_name.isEmpty() ? file_name : source_display_name;
    const ImportArea::FormattingErrorChoice choice = _import_area->ask_formatting_error_choice(errors, source);
    if (choice.action == QLatin1String("import")) {
        return QStringLiteral("import");
    }
    if (choice.action != QLatin1String("review")) {
        return QStringLiteral("cancel");
    }
    const std::optional<QString> corrected =
        review_transcript(file_name, review_text, QStringLiteral("Continue Import"), choice.selected_error_index);
    if (!corrected) {
        return QStringLiteral("cancel");
    }
    _last_reviewed_text = *corrected;
    return QStringLiteral("import");
}

std::optional<QString> Main::review_transcript(const QString &file_name, const QString &text, const QString &apply_text,
                                               int error_index)
{
    QPointer<TranscriptReviewDialog> dialog =
        new TranscriptReviewDialog(file_name, text, this, apply_text, error_index);
    const QVariant result = execute_veldran_popup(dialog);
    if (dialog.isNull() || result.toInt() != int(QDialog::Accepted)) {
        return std::nullopt;
    }
    return dialog->corrected_text;
}

QString Main::formatting_error_report(const FormatDiagnostics &errors, const QString &source_name)
{
    return ci::formatting_error_report(errors, source_name);
}

namespace {

bool is_code_character(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('\'') ||
           c == QChar(0x2019);
}

}  // namespace

void Main::prepare_import_text_review(const QString &file_name, const QString &text, const FormatDiagnostics &errors,
                                      int focus_error_index)
{
    lineEdit_FileName->setText(file_name);
    plainTextEdit->setPlainText(text);
    tabWidget_Concordance->setCurrentWidget(tab_8);
    if (errors.empty()) {
        return;
    }
    const auto &error = errors[static_cast<size_t>(std::clamp(focus_error_index, 0, int(errors.size()) - 1))];
    const int line_number = std::max(1, error.review_line.value_or(error.number));
    const QTextBlock block = plainTextEdit->document()->findBlockByNumber(line_number - 1);
    if (!block.isValid()) {
        plainTextEdit->setFocus();
        return;
    }
    // Columns count code points; the editor's positions count UTF-16 units.
    const std::u32string line = code_points_of(block.text());
    const auto length = static_cast<int>(line.size());
    const int column = std::max(0, error.review_column.value_or(error.column) - 1);
    int start = std::min(column, std::max(0, length - 1));
    int end = std::min(length, start + 1);
    if (length > 0) {
        const auto code_character = [&line](int at) {
            const QString one = qstring_from_code_points(std::u32string(1, line[static_cast<size_t>(at)]));
            return one.size() == 1 && is_code_character(one.at(0));
        };
        const char32_t at = line[static_cast<size_t>(start)];
        if (at == U']' || at == U')') {
            while (start > 0 && code_character(start - 1)) {
                --start;
            }
        } else if (at == U'[' || at == U'(') {
            while (end < length && code_character(end)) {
                ++end;
            }
        }
    }
    const auto utf16_offset = [&line](int code_points) {
        return qstring_from_code_points(std::u32string_view(line).substr(0, static_cast<size_t>(code_points))).size();
    };
    QTextCursor cursor(plainTextEdit->document());
    cursor.setPosition(block.position() + utf16_offset(start));
    cursor.setPosition(block.position() + utf16_offset(end), QTextCursor::KeepAnchor);
    plainTextEdit->setTextCursor(cursor);
    plainTextEdit->centerCursor();
    plainTextEdit->setFocus();
}

void Main::apply_reviewed_text(ImportCandidate &candidate)
{
    if (_last_reviewed_text) {
        candidate.lines = _last_reviewed_text->split(QLatin1Char('\n'));
        candidate.metadata["corrected_in_veldran"] = true;
        candidate.errors.clear();
    }
    candidate.metadata["imported_with_formatting_errors"] = !candidate.errors.empty();
}

// ---- Missing speaker attribution step -------------------------------------------------------

bool Main::candidate_has_unattributed_opening(ImportCandidate &candidate)
{
    if (!candidate.has_unattributed_opening) {
        ci::candidate_speaker_codes(candidate);
    }
    return candidate.has_unattributed_opening.value_or(false);
}

QStringList Main::assign_speaker_to_entire_transcript(const QStringList &lines, const QString &code)
{
    return ci::assign_speaker_to_entire_transcript(lines, code);
}

QStringList Main::transcript_speaker_codes(const QStringList &lines) { return ci::transcript_speaker_codes(lines); }

std::pair<QString, std::optional<QString>> Main::ask_missing_speaker_decision(const ImportCandidate &candidate,
                                                                              bool opening)
{
    // One wording for a text without any code and for an unattributed opening: the user
    // decides about the same thing, text that belongs to nobody.
    Q_UNUSED(candidate)
    Q_UNUSED(opening)
    const QVariant decision = request_decision(
        QStringLiteral("Speaker Not Assigned"), QStringLiteral("VELDRAN found text that is not linked to a speaker."),
        QStringLiteral("If imported as is, it will appear under \u2018No speaker assigned\u2019 in speaker-based "
                       "searches and statistics. Assigning a code changes only VELDRAN's copy. The original file "
                       "remains unchanged."),
        {{QStringLiteral("Assign Speaker Code\u2026"), QStringLiteral("assign")},
         {QStringLiteral("Import Anyway"), QStringLiteral("without")},
         {QStringLiteral("Cancel Import"), QStringLiteral("cancel")}},
        QStringLiteral("assign"), QStringLiteral("cancel"), QStringLiteral("warning"));
    if (decision.toString() == QLatin1String("without")) {
        return {QStringLiteral("without"), std::nullopt};
    }
    if (decision.toString() != QLatin1String("assign")) {
        return {QStringLiteral("cancel"), std::nullopt};
    }
    for (;;) {
        const QPair<QString, bool> entered = request_text_input(
            QStringLiteral("Assign Speaker Code"), QStringLiteral("Speaker code for the entire transcript:"));
        if (!entered.second) {
            return {QStringLiteral("cancel"), std::nullopt};
        }
        const ci::SpeakerCodeCheck check = ci::validate_new_speaker_code(entered.first, {});
        if (!check.error) {
            return {QStringLiteral("assign"), check.code};
        }
        display_info_box(*check.error);
    }
}

std::optional<Main::ImportCandidate> Main::resolve_missing_speaker_attribution(ImportCandidate &candidate)
{
    const QStringList codes = ci::candidate_speaker_codes(candidate);
    const bool unattributed = candidate_has_unattributed_opening(candidate);
    if (!codes.isEmpty() && !unattributed) {
        return candidate;
    }
    const auto [decision, code] = ask_missing_speaker_decision(candidate, !codes.isEmpty());
    if (decision == QLatin1String("cancel")) {
        return std::nullopt;
    }
    ImportCandidate copy = candidate;
    if (!copy.metadata.is_object()) {
        copy.metadata = veldran::ordered_json::object();
    }
    if (decision == QLatin1String("assign")) {
        copy.lines = assign_speaker_to_entire_transcript(copy.lines, *code);
        copy.review_text = copy.lines.join(QLatin1Char('\n'));
        copy.metadata[codes.isEmpty() ? "assigned_whole_text_speaker_code"
                                      : "assigned_unattributed_opening_speaker_code"] = code->toStdString();
        copy.metadata["speakerless_import"] = false;
        copy.metadata["contains_unattributed_text"] = false;
        copy.speaker_codes = transcript_speaker_codes(copy.lines);
        copy.has_unattributed_opening = false;
    } else {
        copy.metadata["speakerless_import"] = codes.isEmpty();
        copy.metadata["contains_unattributed_text"] = true;
        copy.speaker_codes = codes;
    }
    return copy;
}

// ---- Speaker code conflict step -------------------------------------------------------------

std::optional<Main::ImportCandidate> Main::resolve_speaker_code_conflicts(ImportCandidate &candidate,
                                                                          const std::optional<QString> &replace_name)
{
    const QStringList incoming = ci::candidate_speaker_codes(candidate);
    QSet<QString> listed;
    for (int row = 0; row < listview_speaker_code->count(); ++row) {
        listed.insert(ci::casefold_text(listview_speaker_code->item(row)->text()));
    }
    QStringList overlapping;
    for (const QString &code : incoming) {
        const QString key = ci::casefold_text(code);
        if (listed.contains(key) && !overlapping.contains(key)) {
            overlapping << key;
        }
    }
    if (overlapping.isEmpty()) {
        return candidate;
    }
    const std::vector<ci::SpeakerCodeIndexEntry> index = corpus_speaker_code_index(replace_name, overlapping);
    if (index.empty()) {
        return candidate;
    }
    const auto entry_of = [&index](const QString &key) -> const ci::SpeakerCodeIndexEntry * {
        const auto found = std::find_if(index.begin(), index.end(),
                                        [&key](const ci::SpeakerCodeIndexEntry &entry) { return entry.key == key; });
        return found == index.end() ? nullptr : &*found;
    };

    ImportCandidate copy = candidate;
    veldran::ordered_json resolutions = veldran::ordered_json::array();
    QSet<QString> processed;
    for (const QString &code : incoming) {
        const QString key = ci::casefold_text(code);
        if (processed.contains(key)) {
            continue;
        }
        processed.insert(key);
        const ci::SpeakerCodeIndexEntry *entry = entry_of(key);
        if (entry == nullptr) {
            continue;
        }
        auto [decision, resulting] = ask_speaker_code_identity(code, entry->canonical, entry->files, copy);
        if (decision == QLatin1String("cancel")) {
            return std::nullopt;
        }
        if (decision == QLatin1String("different")) {
            QStringList unavailable;
            for (const ci::SpeakerCodeIndexEntry &indexed : index) {
                unavailable << indexed.key;
            }
            for (const QString &own : ci::candidate_speaker_codes(copy)) {
                const QString own_key = ci::casefold_text(own);
                if (own_key != key) {
                    unavailable << own_key;
                }
            }
            resulting = _import_area->choose_new_speaker_code(code, unavailable);
            if (!resulting) {
                return std::nullopt;
            }
        }
        if (*resulting != code) {
            copy.lines = ci::replace_transcript_speaker_code(copy.lines, code, *resulting);
            QStringList codes = ci::candidate_speaker_codes(copy);
            for (QString &cached : codes) {
                if (ci::casefold_text(cached) == key) {
                    cached = *resulting;
                }
            }
            copy.speaker_codes = codes;
        }
        veldran::ordered_json files = veldran::ordered_json::array();
        for (const QString &file : entry->files) {
            files.push_back(file.toStdString());
        }
        veldran::ordered_json resolution = veldran::ordered_json::object();
        resolution["imported_code"] = code.toStdString();
        resolution["resolution"] = decision.toStdString();
        resolution["resulting_code"] = resulting->toStdString();
        resolution["existing_files"] = std::move(files);
        resolutions.push_back(std::move(resolution));
    }
    if (!resolutions.empty()) {
        if (!copy.metadata.is_object()) {
            copy.metadata = veldran::ordered_json::object();
        }
        copy.metadata["speaker_code_resolutions"] = std::move(resolutions);
    }
    return copy;
}

std::pair<QString, std::optional<QString>> Main::ask_speaker_code_identity(const QString &code,
                                                                           const QString &existing_code,
                                                                           const QStringList &existing_files,
                                                                           const ImportCandidate &candidate)
{
    const QString incoming_name = candidate.file_name.isEmpty() ? QStringLiteral("Untitled") : candidate.file_name;
    QStringList names;
    for (const QString &name : existing_files) {
        if (!name.isEmpty() && !veldran::py::is_space(name) && !names.contains(name)) {
            names << name;
        }
    }
    const auto quoted = [](const QString &name) { return QStringLiteral("\u201C") + name + QStringLiteral("\u201D"); };
    QString summary;
    if (names.isEmpty()) {
        summary = QStringLiteral("another corpus text");
    } else if (names.size() == 1) {
        summary = quoted(names[0]);
    } else if (names.size() == 2) {
        summary = quoted(names[0]) + QStringLiteral(" and ") + quoted(names[1]);
    } else {
        const int others = names.size() - 2;
        summary = quoted(names[0]) + QStringLiteral(", ") + quoted(names[1]) + QStringLiteral(", and ") +
                  QString::number(others) + QStringLiteral(" other ") +
                  (others == 1 ? QStringLiteral("text") : QStringLiteral("texts"));
    }
    const QString question =
        names.size() == 1
            ? QStringLiteral("Does \u201C") + code + QStringLiteral("\u201D identify the same person in both texts?")
            : QStringLiteral("Does \u201C") + code +
                  QStringLiteral("\u201D identify the same person in the incoming and existing texts?");
    const QString statement = QStringLiteral("The speaker code \u201C") + code +
                              QStringLiteral("\u201D appears in the incoming text \u201C") + incoming_name +
                              QStringLiteral("\u201D and is already used in ") + summary + QStringLiteral(".");
    for (;;) {
        const QVariant decision =
            request_decision(QStringLiteral("Speaker Code Already in Corpus"), statement, question,
                             {{QStringLiteral("Same Person"), QStringLiteral("same")},
                              {QStringLiteral("Different Person \u2014 Change Code"), QStringLiteral("different")},
                              {QStringLiteral("Review Occurrences"), QStringLiteral("review")},
                              {QStringLiteral("Cancel Import"), QStringLiteral("cancel")}},
                             QVariant(), QStringLiteral("cancel"), QStringLiteral("question"));
        const QString answer = decision.toString();
        if (answer == QLatin1String("same")) {
            return {QStringLiteral("same"), existing_code};
        }
        if (answer == QLatin1String("different")) {
            return {QStringLiteral("different"), std::nullopt};
        }
        if (answer != QLatin1String("review")) {
            return {QStringLiteral("cancel"), std::nullopt};
        }
        show_expandable_summary(
            QStringLiteral("Occurrences of ") + existing_code,
            QStringLiteral("Review where \u201C") + existing_code + QStringLiteral("\u201D appears before deciding."),
            QString(),
            ci::speaker_code_occurrence_report(*combined_files_lines, existing_code, existing_files, candidate.lines,
                                               candidate.file_name),
            {{QStringLiteral("OK"), int(QMessageBox::Ok)}}, int(QMessageBox::Ok), int(QMessageBox::Ok));
    }
}
