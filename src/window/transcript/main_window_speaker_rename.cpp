// Renaming a speaker code throughout the corpus: the prompt, the report of where the code
// is a speaker marker, and the rename of transcripts, groups, selections and clipboard rows.

#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/transcript/transcript_part.h"

#include "base/item_roles_and_limits.h"
#include "base/unicode.h"
#include "models/clipboard_table_model.h"
#include "storage/import/import_pipeline.h"
#include "window/transcript/transcript_area.h"

#include <QHash>
#include <QListWidget>
#include <QListWidgetItem>
#include <QRegularExpression>

namespace ci = veldran::corpus_import;

// Both sides are compared case-folded, so every case variant of the old code is replaced, and the
// new code goes in exactly as spelled. Other entries keep their spelling and place, and nothing is
// merged or dropped. With old "Ann" and new "Eve", the list "INT", "ANN", "Bob" becomes "INT",
// "Eve", "Bob".
QStringList Main::renamed_speaker_selection(const QStringList &selection, const QString &old_code,
                                            const QString &new_code)
{
    const QString old_key = ci::casefold_text(old_code);
    QStringList renamed;
    renamed.reserve(selection.size());
    for (const QString &value : selection) {
        renamed << (ci::casefold_text(value) == old_key ? new_code : value);
    }
    return renamed;
}

// An absent selection stays absent: turning it into an empty list would lose the difference
// between no selection and a selection of nobody.
std::optional<QStringList> Main::renamed_speaker_selection(const std::optional<QStringList> &selection,
                                                           const QString &old_code, const QString &new_code)
{
    if (!selection) {
        return std::nullopt;
    }
    return renamed_speaker_selection(*selection, old_code, new_code);
}

// Collects the new code and the user's consent, then leaves the work to
// rename_speaker_code_everywhere. True comes back only when that rename went through; cancelling,
// a refused code, an unchanged code and a declined confirmation all give false with nothing
// changed.
bool Main::prompt_rename_speaker_code(QListWidgetItem *item)
{
    // A row with a value under SPEAKER_SCOPE_VALUE_ROLE is not a plain speaker code, so it cannot
    // be renamed; the loop below leaves such rows out for the same reason.
    if (item == nullptr || item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()) {
        return false;
    }
    // Copied before the prompt opens. Afterwards the item is only compared by address and never
    // read, because it may no longer exist.
    const QString old_code = item->text();
    const QPair<QString, bool> typed = request_text_input(
        QStringLiteral("Rename Speaker Code"),
        QStringLiteral("Rename “%1” throughout the corpus.\n\nNew speaker code:").arg(old_code), old_code);
    if (!typed.second) {
        return false;
    }
    // The prompt ran an event loop: the item may have gone with a refill of the list.
    QStringList unavailable;
    // The row being renamed is left out, so its own code is not handed to the check as one already
    // taken.
    for (int row = 0; row < listview_speaker_code->count(); ++row) {
        const QListWidgetItem *other = listview_speaker_code->item(row);
        if (other != item && !other->data(SPEAKER_SCOPE_VALUE_ROLE).isValid()) {
            unavailable << other->text();
        }
    }
    const ci::SpeakerCodeCheck check = ci::validate_new_speaker_code(typed.first, unavailable);
    // The check can come back with an error or simply without a code; the fallback message covers
    // the second case.
    if (check.error || !check.code) {
        services_shared().display_info_box(check.error.value_or(QStringLiteral("Please enter a speaker code.")));
        return false;
    }
    const QString new_code = *check.code;
    // An exact comparison: changing only the case, such as "ann" to "Ann", counts as a rename and
    // goes on.
    if (new_code == old_code) {
        return false;
    }
    const QString question =
        QStringLiteral("Rename “%1” to “%2” throughout the VELDRAN corpus?\n\nEvery matching speaker marker will be "
                       "updated. Speaker groups and VELDRAN Clipboard entries will also be updated.\n\nThe original "
                       "TXT or Word files will not be changed.")
            .arg(old_code, new_code);
    if (ask_yes_no(QStringLiteral("Confirm Speaker Code Rename"), question) != QMessageBox::Yes) {
        return false;
    }
    return rename_speaker_code_everywhere(old_code, new_code);
}

// Walks every line once and counts the code's bracketed markers that stand outside parentheses,
// listing each file at its first hit. For code "A", the line "[A] yes (so [A] said) [a]" gives 2:
// the middle marker is met at depth 1 and skipped, the last one matches despite its case.
Main::SpeakerCodeReport Main::TranscriptPart::speaker_code_corpus_report(const QString &code)
{
    // The revision is part of the key, so a report made before a corpus change is not found once
    // the revision has risen. The code is folded, so "Ann" and "ANN" share one report, in line
    // with the case-insensitive search below.
    const QString key = QString::number(_window.shared_state._corpus_revision) + QChar(0x1f) + ci::casefold_text(code);
    const auto cached = _window.transcript_shared()._speaker_code_report_cache.constFind(key);
    if (cached != _window.transcript_shared()._speaker_code_report_cache.constEnd()) {
        return *cached;
    }
    // The marker comes first, so parentheses inside the code's own marker open no comment.
    const QRegularExpression events(QStringLiteral("(?<marker>\\[") + QRegularExpression::escape(code) +
                                        QStringLiteral("\\])|(?<open>\\()|(?<close>\\))"),
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::UseUnicodePropertiesOption);
    SpeakerCodeReport report;
    QSet<QString> listed;
    // Depth is kept by file name, not by line or segment: a parenthesis opened in one line still
    // encloses markers in later lines and segments of that file until it is closed.
    QHash<QString, int> depths;
    for (const veldran::CorpusTable::SegmentPtr &segment : _window.shared_state.combined_files_lines->segments()) {
        // A name met for the first time starts at 0. The reference holds for the whole segment
        // because nothing else is inserted into the hash meanwhile.
        int &depth = depths[segment->file_name];
        for (const QString &line : segment->current_lines()) {
            if (line.isNull()) {
                continue;
            }
            QRegularExpressionMatchIterator matches = events.globalMatch(line);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                // A named group that took no part in the match has a start of -1, so this tells
                // which alternative matched; what remains for the last branch is the marker.
                if (match.capturedStart(QStringLiteral("open")) >= 0) {
                    ++depth;
                } else if (match.capturedStart(QStringLiteral("close")) >= 0) {
                    // A stray closing parenthesis must not push the depth below 0. In "a) (b [A])
                    // [A]" the depth runs 0, 1, 0 and only the last marker counts; unclamped it
                    // would run -1, 0, -1, counting the enclosed marker and missing the last.
                    depth = std::max(0, depth - 1);
                } else if (depth == 0) {
                    ++report.count;
                    if (!listed.contains(segment->file_name)) {
                        listed.insert(segment->file_name);
                        report.files << segment->file_name;
                    }
                }
            }
        }
    }
    // One report is kept at a time, so those of earlier revisions do not pile up.
    _window.transcript_shared()._speaker_code_report_cache.clear();
    _window.transcript_shared()._speaker_code_report_cache.insert(key, report);
    return report;
}

// Checks the codes, prepares all new texts, and only then changes rows, groups, selections and
// clipboard, refills the speaker list and drops results built on the old texts. It asks for no
// confirmation, so that is up to the caller. False means that no text was rewritten.
bool Main::rename_speaker_code_everywhere(const QString &old_code_given, const QString &new_code_given,
                                          const std::optional<QStringList> &affected_files,
                                          const std::optional<std::int64_t> &occurrences)
{
    // Composing the characters gives an accented letter one form whether it arrived as a single
    // character or as a letter plus a combining mark, so the folded key is the same for both.
    const QString old_code =
        QString::fromStdU32String(veldran::unicode::nfc(old_code_given.toStdU32String())).trimmed();
    const QString old_key = ci::casefold_text(old_code);
    QStringList unavailable;
    for (int row = 0; row < listview_speaker_code->count(); ++row) {
        const QListWidgetItem *item = listview_speaker_code->item(row);
        // There is no list item to leave out here, so the old code is recognised by its folded
        // key. All its case variants are excluded, which keeps a change of case possible.
        if (!item->data(SPEAKER_SCOPE_VALUE_ROLE).isValid() && ci::casefold_text(item->text()) != old_key) {
            unavailable << item->text();
        }
    }
    const ci::SpeakerCodeCheck check = ci::validate_new_speaker_code(new_code_given, unavailable);
    if (check.error || !check.code) {
        services_shared().display_info_box(check.error.value_or(QStringLiteral("Please enter a speaker code.")));
        return false;
    }
    const QString new_code = *check.code;
    // Nothing to do is no error, so this ends without a message.
    if (old_code.isEmpty() || new_code == old_code) {
        return false;
    }
    SpeakerCodeReport report;
    // The caller's figures are used only as a pair; with either one missing, the corpus is
    // scanned.
    if (affected_files && occurrences) {
        report = SpeakerCodeReport{*affected_files, *occurrences};
    } else {
        report = transcript_part().speaker_code_corpus_report(old_code);
    }
    // In a scanned report, a code that occurs only inside parentheses has a count of 0, so the
    // rename stops here although the text does contain it.
    if (report.files.isEmpty() || report.count == 0) {
        services_shared().display_info_box(
            QStringLiteral("The speaker code “%1” was not found in the corpus.").arg(old_code));
        return false;
    }
    // Every new transcript is made before the first change: a failure here changes nothing.
    std::vector<std::pair<QString, QStringList>> replacements;
    for (const QString &name : report.files) {
        replacements.emplace_back(
            name, ci::replace_transcript_speaker_code(import_shared().corpus_text(name).split(QLatin1Char('\n')),
                                                      old_code, new_code));
    }

    // This comes before the first row is replaced, the same order that editing and undoing a
    // transcript follow.
    prepare_word_indexes_for_corpus_change();
    // Read now because the refill further down clears the list and its selection with it.
    const QStringList remembered = ConcordanceShared::selected_scope_names(listview_speaker_code);
    const QString reason = QStringLiteral("speaker-code rename %1 → %2").arg(old_code, new_code);
    // Describes the rename for the index: both codes and the texts touched. It is handed over only
    // when everything has succeeded.
    veldran::ordered_json index_change = veldran::ordered_json::object();
    index_change["kind"] = "rename_speaker";
    index_change["old_code"] = old_code.toStdString();
    index_change["new_code"] = new_code.toStdString();
    index_change["file_names"] = veldran::ordered_json::array();
    for (const QString &name : report.files) {
        index_change["file_names"].push_back(name.toStdString());
    }

    // Once a text is rewritten, caches describe old text and the project holds changes: a
    // failure from here on still raises the revision and marks the project changed.
    struct ChangedOnceRewritten {
        Main &window;
        bool rewritten = false;
        bool finished = false;
        // Runs when the function is left by an exception as well as by a return. Before the first
        // rewrite there is nothing to report, and once finished is set the normal path has taken
        // over.
        ~ChangedOnceRewritten()
        {
            if (rewritten && !finished) {
                window.mark_corpus_statistics_stale(true);
                window.mark_project_dirty();
            }
        }
    } guard{*this};

    // Taken once, so all texts of one rename carry the same edit time.
    const std::string edited_at = shared_state._local_now().toString(Qt::ISODate).toStdString();
    for (const auto &[name, lines] : replacements) {
        // Recorded while the old rows and metadata are still in place: the call receives a name
        // and a reason but no text.
        import_shared().record_transcript_undo(name, reason);
        replace_corpus_rows(name, lines);
        // Set inside the loop, so a failure in the metadata step of the very first text already
        // counts as a change.
        guard.rewritten = true;
        const veldran::window::ImportMetadataRecord *existing = shared_state.import_metadata.get(name);
        // Works on a copy, so fields not set below survive the edit. A missing record, or one that
        // is no object, starts afresh.
        veldran::window::ImportMetadataRecord metadata =
            existing != nullptr && existing->is_object() ? *existing : veldran::window::ImportMetadataRecord();
        metadata.set("corrected_in_veldran", true);
        metadata.set("last_edited_at", edited_at);
        metadata.set("content_sha256", transcript_content_hash(lines).toStdString());
        shared_state.import_metadata.insert_or_assign(name, std::move(metadata));
    }

    for (int row = 0; row < listview_speaker_code_merged->count(); ++row) {
        QListWidgetItem *group = listview_speaker_code_merged->item(row);
        // The member list is stored first and the display refreshed after it, so that the row is
        // redrawn with the new code in place.
        group->setData(GROUP_MEMBERS_ROLE,
                       renamed_speaker_selection(CorpusShared::merge_item_members(group), old_code, new_code));
        corpus_shared().update_group_item_display(group);
    }
    shared_state.conc_selected_speakers =
        renamed_speaker_selection(shared_state.conc_selected_speakers, old_code, new_code);
    shared_state.wordlist_selected_speakers =
        renamed_speaker_selection(shared_state.wordlist_selected_speakers, old_code, new_code);
    if (shared_state.active_selection[1]) {
        shared_state.active_selection[1] =
            renamed_speaker_selection(shared_state.active_selection[1], old_code, new_code);
    }
    // Only in this mode are the details speaker codes to be renamed. The labels repeat the
    // details, so both are set together.
    if (shared_state.active_analysis_scope.mode == QLatin1String("selected_speakers")) {
        shared_state.active_analysis_scope.details =
            renamed_speaker_selection(shared_state.active_analysis_scope.details, old_code, new_code);
        shared_state.active_analysis_scope.source_labels = shared_state.active_analysis_scope.details;
    }

    QAbstractItemModel *clipboard_model = shared_state.table_results_to_export_model;
    // The column is found by its heading, with "Code" given as an alternative to "Speaker".
    // Without a clipboard model the -1 goes unused, since the replacement below is skipped too.
    const int speaker_column = clipboard_model == nullptr ? -1
                                                          : model_column(clipboard_model, QStringLiteral("Speaker"),
                                                                         QStringList{QStringLiteral("Code")});
    if (shared_state.table_results_to_export_model != nullptr) {
        shared_state.table_results_to_export_model->bulk_replace_text(speaker_column, old_code, new_code, true);
    }

    // Read after all rows are rewritten, so the new code is among the names. The same list then
    // serves the refill, the stored names and the check of group members.
    const QStringList codes = import_shared().get_speaker_names();
    {
        // The refill is no user's deselection: the selections carried above must survive it.
        const bool syncing = shared_state._syncing_active_selection;
        shared_state._syncing_active_selection = true;
        listview_speaker_code->clear();
        import_shared().add_speaker_code_items(codes);
        // The remembered names pass through the rename as well; otherwise the renamed speaker
        // would be looked up under a code the list no longer shows.
        select_list_items_by_text(listview_speaker_code, renamed_speaker_selection(remembered, old_code, new_code));
        // The earlier value is restored instead of false, so a sync already under way around this
        // call stays in force.
        shared_state._syncing_active_selection = syncing;
    }
    shared_state.actual_speaker_code_names = codes;
    // Needs the groups renamed beforehand, because the codes passed here are those read after the
    // rename.
    corpus_shared().retain_available_merge_members(listview_speaker_code_merged, codes);

    shared_state._speaker_renames.append({old_code, new_code});
    // A search running through the rename reads the lines as they were: it stops with the
    // results, and the user's Search runs again on the renamed corpus.
    concordance_shared().last_concordance_request.reset();
    concordance_shared().clear_results_conc_and_rerun_search();
    word_list_shared().clear_wordlist();
    update_search_scope_options();
    // The open text is reloaded only if it was rewritten; any other text on view still shows its
    // current lines.
    if (transcript_part()._transcript_area->active_file_name() &&
        report.files.contains(*transcript_part()._transcript_area->active_file_name())) {
        transcript_shared().load_file_view(*transcript_part()._transcript_area->active_file_name());
    }
    if (shared_state.table_results_to_export_model != nullptr) {
        update_clipboard(shared_state.table_results_to_export_model);
    }
    mark_corpus_statistics_stale(false, index_change);
    // Set as soon as the statistics are marked stale, so the guard does not mark them a second
    // time.
    guard.finished = true;
    mark_project_dirty();
    show_toast(QStringLiteral("Renamed speaker “%1” to “%2” in %3 text file(s).")
                   .arg(old_code, new_code, QString::number(report.files.size())),
               5000);
    return true;
}
