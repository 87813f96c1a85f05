// The steps every imported text passes on the interface thread before its rows are built
// and committed: the duplicate check by name and content, the formatting review, a speaker
// for text that has none, and the speaker codes that are already in the corpus; the same
// chain run over files on this thread, and the summary an import ends with.

#include "window/import/import_area.h"

#include "base/error.h"
#include "base/python_text.h"
#include "widgets/veldran_duplicate_text_prompt.h"
#include "window/core/main_window_form.h"
#include "window/import/import_host.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QSet>

#include <algorithm>

namespace ci = veldran::corpus_import;

namespace {

// The flag is filled as a side effect of listing the codes, so the list itself is dropped here. An
// unset flag means the lines have not been looked at since they were read or corrected; if listing
// still leaves it unset, the answer is false.
bool candidate_has_unattributed_opening(ci::ImportCandidate &candidate)
{
    if (!candidate.has_unattributed_opening) {
        ci::candidate_speaker_codes(candidate);
    }
    return candidate.has_unattributed_opening.value_or(false);
}

}  // namespace

// Keeps the hash of the last list asked about. The test is whether both lists share the same data,
// which costs nothing however long the text is; an equal list with data of its own is hashed
// again. Holding a copy in _hashed_lines keeps that data alive, and a writer elsewhere detaches
// from it, so a shared list is certain to be the text that was hashed.
QString ImportArea::content_hash(const QStringList &lines) const
{
    if (_hashed_value.isNull() || !lines.isSharedWith(_hashed_lines)) {
        _hashed_value = ci::transcript_content_hash(lines);
        hold_hashed_lines(lines);
    }
    return _hashed_value;
}

// Takes a hash worked out elsewhere, so that content_hash need not compute it again. Nothing
// checks the pair: a hash that does not belong to these lines would be returned for them and
// decide the duplicate check.
void ImportArea::remember_content_hash(const QStringList &lines, const QString &hash) const
{
    hold_hashed_lines(lines);
    _hashed_value = hash;
}

// Changes the list without touching _hashed_value, so both callers set the two together. Between
// the two assignments the value may belong to another text.
void ImportArea::hold_hashed_lines(const QStringList &lines) const
{
    // Mostly the last holder of the text before, committed by now.
    if (!lines.isSharedWith(_hashed_lines)) {
        // The old list has to be handed over before the assignment below drops this reference to
        // it. Where both share their data there is nothing to let go.
        _released_lines.take(_hashed_lines);
    }
    _hashed_lines = lines;
}

// Gives the first listed text whose stored hash equals that of the lines, leaving out
// exclude_name. With a complete index this is one lookup; otherwise the rows are walked and
// missing hashes are worked out and stored, which makes the next walk cheaper.
std::optional<QString> ImportArea::existing_content_name(const QStringList &lines,
                                                         const std::optional<QString> &exclude_name)
{
    // Compared as the stored UTF-8 text: every import tests its text against every stored
    // hash, and turning each into a QString first was felt with thousands of texts.
    const std::string wanted = content_hash(lines).toStdString();
    if (const ListedTextIndex &index = listed_text_index(); index.hashes_complete) {
        const auto found = index.by_content_hash.find(wanted);
        if (found != index.by_content_hash.end()) {
            // Several texts may share one hash. If "a.txt" and "b.txt" do and "a.txt" is excluded,
            // the answer is "b.txt".
            for (const QString &name : found->second) {
                if (!exclude_name || name != *exclude_name) {
                    return name;
                }
            }
        }
        // With all hashes in the index, a miss is final and the walk below is not needed.
        return std::nullopt;
    }
    // The hashes stored on the way are not in the index.
    forget_listed_text_index();
    veldran::OrderedMap<QString, veldran::window::ImportMetadataRecord> &import_metadata =
        _host.import_metadata_table();
    for (int row = 0; row < _host.listed_text_count(); ++row) {
        const QString name = _host.listed_text_name(row);
        if (exclude_name && name == *exclude_name) {
            continue;
        }
        veldran::window::ImportMetadataRecord *record = import_metadata.get(name);
        // Points into the metadata record instead of copying the hash. It stays null for a missing
        // record, a record that is no object, and a member that is absent or not a string; all of
        // these lead to computing the hash below.
        const std::string *stored = nullptr;
        if (record != nullptr && record->is_object()) {
            const auto found = record->fields().find("content_sha256");
            if (found != record->fields().end() && found->is_string()) {
                stored = &found->get_ref<const std::string &>();
            }
        }
        if (stored == nullptr || stored->empty()) {
            // The stored text is split at line feeds so that it is hashed in the same form as the
            // incoming list of lines.
            const std::string computed =
                ci::transcript_content_hash(_host.import_corpus().corpus_text(name).split(QLatin1Char('\n')))
                    .toStdString();
            // A record that is no object cannot hold the member, so it is replaced by a fresh one.
            // The pointer is fetched again because the one from before is null or refers to the
            // replaced value.
            if (record == nullptr || !record->is_object()) {
                import_metadata.insert_or_assign(name, veldran::window::ImportMetadataRecord());
                record = import_metadata.get(name);
            }
            record->set("content_sha256", computed);
            stored = &record->fields()["content_sha256"].get_ref<const std::string &>();
        }
        if (*stored == wanted) {
            // The walk stops at the first match, so rows after it may still lack a hash and are
            // filled in by a later walk.
            return name;
        }
    }
    return std::nullopt;
}

// An empty result means the text is not imported. Otherwise the pair holds the candidate under its
// final name and the name of the stored text it replaces, which is empty for a new text. A clash
// of names goes before equal content, both in what the user is told and in what Replace acts on.
std::optional<std::pair<ci::ImportCandidate, std::optional<QString>>> ImportArea::resolve_external_import_conflict(
    ImportCandidate candidate)
{
    const std::optional<QString> same_name = existing_file_name(candidate.file_name);
    const std::optional<QString> same_content = existing_content_name(candidate.lines, same_name);
    const std::optional<QString> conflict = same_name ? same_name : same_content;
    if (!conflict) {
        return std::make_pair(std::move(candidate), std::optional<QString>());
    }
    const QString reason =
        same_name
            ? QStringLiteral("A text named \u201C") + *same_name + QStringLiteral("\u201D already exists.")
            : QStringLiteral("This transcript is identical to \u201C") + *same_content + QStringLiteral("\u201D.");
    const QVariant result = _host.ask_duplicate_text(reason);
    // The import may have been cancelled while the question was open, so this is asked before the
    // answer is read.
    if (questioned_import_cancelled()) {
        return std::nullopt;
    }
    const QString answer = result.toString();
    if (answer == VeldranDuplicateTextPrompt::REPLACE) {
        // The candidate takes the stored name, in its stored spelling. An incoming "INTERVIEW.txt"
        // that clashes with "interview.txt" goes on as "interview.txt", and a text matched by
        // content takes the name of its twin.
        candidate.file_name = *conflict;
        return std::make_pair(std::move(candidate), conflict);
    }
    // Any other answer, including an empty one from a closed prompt, gives the import up.
    if (answer != VeldranDuplicateTextPrompt::RENAME) {
        return std::nullopt;
    }
    const QPair<QString, bool> entered = _host.request_import_text(
        QStringLiteral("Import Text"), QStringLiteral("New text-file name:"), candidate.file_name);
    if (!entered.second || questioned_import_cancelled()) {
        return std::nullopt;
    }
    const ci::NameCheck check = ci::normalize_corpus_name(entered.first);
    if (check.error) {
        _host.show_import_notice(*check.error);
        return std::nullopt;
    }
    // The name is looked up after normalizing, as it would be stored. Content is not compared
    // again: the user has already been told of the match and chose a new name. An unusable name
    // ends this import instead of asking once more.
    if (existing_file_name(check.name)) {
        _host.show_import_notice(QStringLiteral("The text-file name \u201C") + check.name +
                                 QStringLiteral("\u201D is already in use."));
        return std::nullopt;
    }
    candidate.file_name = check.name;
    return std::make_pair(std::move(candidate), std::optional<QString>());
}

// Answers "import" or "cancel". A corrected text is not returned but left in the host's
// last_reviewed_text, where apply_reviewed_text picks it up; the caller must empty that before
// this call and apply it after.
QString ImportArea::resolve_formatting_errors(const FormatDiagnostics &errors, const QString &file_name,
                                              const QString &review_text, const QString &source_display_name)
{
    if (errors.empty()) {
        return QStringLiteral("import");
    }
    // The prompt names the source the user picked where one is given, since file_name may have
    // been changed by the duplicate step.
    const QString source = source_display_name.isEmpty() ? file_name : source_display_name;
    const FormattingErrorChoice choice = ask_formatting_error_choice(errors, source);
    if (questioned_import_cancelled()) {
        return QStringLiteral("cancel");
    }
    if (choice.action == QLatin1String("import")) {
        // Importing as is leaves last_reviewed_text alone, so the errors stay on the candidate and
        // are noted in its metadata.
        return QStringLiteral("import");
    }
    if (choice.action != QLatin1String("review")) {
        return QStringLiteral("cancel");
    }
    // The review is given the error selected in the prompt. No text back means it was left without
    // continuing, which cancels the import.
    const std::optional<QString> corrected = _host.review_import_text(
        file_name, review_text, QStringLiteral("Continue Import"), choice.selected_error_index);
    if (!corrected) {
        return QStringLiteral("cancel");
    }
    _host.last_reviewed_text() = *corrected;
    return QStringLiteral("import");
}

// Runs after the formatting step whether or not there was a review, as the metadata flag at its
// end is set in both cases. It relies on last_reviewed_text belonging to this candidate: a text
// left from the file before would replace these lines.
void ImportArea::apply_reviewed_text(ci::ImportCandidate &candidate)
{
    if (_host.last_reviewed_text()) {
        candidate.lines = _host.last_reviewed_text()->split(QLatin1Char('\n'));
        // The codes listed from the lines as read are not the corrected text's.
        candidate.speaker_codes.reset();
        candidate.has_unattributed_opening.reset();
        candidate.metadata["corrected_in_veldran"] = true;
        candidate.errors.clear();
    }
    // Has to follow the clearing above. A text with three errors imported as is gets true; the
    // same text after a review has no errors left and gets false.
    candidate.metadata["imported_with_formatting_errors"] = !candidate.errors.empty();
}

// The first part is "assign", "without" or "cancel", and a code comes with "assign" alone. Answers
// other than the first two count as cancel, so a closed prompt does not import anything.
std::pair<QString, std::optional<QString>> ImportArea::ask_missing_speaker_decision(
    const ci::ImportCandidate &candidate, bool opening)
{
    // One wording for a text without any code and for an unattributed opening: the user
    // decides about the same thing, text that belongs to nobody.
    Q_UNUSED(candidate)
    Q_UNUSED(opening)
    const QVariant decision = _host.request_import_decision(
        QStringLiteral("Speaker Not Assigned"), QStringLiteral("VELDRAN found text that is not linked to a speaker."),
        QStringLiteral("If imported as is, it will appear under \u2018No speaker assigned\u2019 in speaker-based "
                       "searches and statistics. Assigning a code changes only VELDRAN's copy. The original file "
                       "remains unchanged."),
        {{QStringLiteral("Assign Speaker Code\u2026"), QStringLiteral("assign")},
         {QStringLiteral("Import Anyway"), QStringLiteral("without")},
         {QStringLiteral("Cancel Import"), QStringLiteral("cancel")}},
        QStringLiteral("assign"), QStringLiteral("cancel"), QStringLiteral("warning"));
    if (questioned_import_cancelled()) {
        return {QStringLiteral("cancel"), std::nullopt};
    }
    if (decision.toString() == QLatin1String("without")) {
        return {QStringLiteral("without"), std::nullopt};
    }
    if (decision.toString() != QLatin1String("assign")) {
        return {QStringLiteral("cancel"), std::nullopt};
    }
    // Asks again after a code that fails validation, until one passes or the user gives up.
    for (;;) {
        const QPair<QString, bool> entered =
            _host.request_import_text(QStringLiteral("Assign Speaker Code"),
                                      QStringLiteral("Speaker code for the entire transcript:"), QString());
        if (!entered.second || questioned_import_cancelled()) {
            return {QStringLiteral("cancel"), std::nullopt};
        }
        // No codes are ruled out here. Whether the code is already used in the corpus is settled
        // later, by resolve_speaker_code_conflicts.
        const ci::SpeakerCodeCheck check = ci::validate_new_speaker_code(entered.first, {});
        if (!check.error) {
            return {QStringLiteral("assign"), check.code};
        }
        _host.show_import_notice(*check.error);
        // Closed meanwhile (the session ended under the notice): nobody is left to ask.
        if (questioned_import_cancelled()) {
            return {QStringLiteral("cancel"), std::nullopt};
        }
    }
}

// Passes the candidate through when it has codes and no unattributed opening; otherwise the user
// decides, and the result is a changed copy. The caller's candidate keeps its lines and metadata,
// though its cached codes may be filled in. An empty result means cancelled.
std::optional<ci::ImportCandidate> ImportArea::resolve_missing_speaker_attribution(ci::ImportCandidate &candidate)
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
    ci::ImportCandidate copy = candidate;
    // Members can be set by name on a JSON object but not on, say, an array, so other values are
    // replaced first.
    if (!copy.metadata.is_object()) {
        copy.metadata = veldran::ordered_json::object();
    }
    if (decision == QLatin1String("assign")) {
        copy.lines = ci::assign_speaker_to_entire_transcript(copy.lines, *code);
        copy.review_text = copy.lines.join(QLatin1Char('\n'));
        // The member is chosen by the codes found before the assignment. A text without codes gets
        // "assigned_whole_text_speaker_code"; one with codes further down gets the opening's
        // member.
        copy.metadata[codes.isEmpty() ? "assigned_whole_text_speaker_code"
                                      : "assigned_unattributed_opening_speaker_code"] = code->toStdString();
        copy.metadata["speakerless_import"] = false;
        copy.metadata["contains_unattributed_text"] = false;
        // The lines have changed, so the cached codes are listed anew and the opening now counts
        // as attributed. Stale values would mislead the conflict step that follows.
        copy.speaker_codes = ci::transcript_speaker_codes(copy.lines);
        copy.has_unattributed_opening = false;
    } else {
        // Speakerless means no code at all. A text whose opening is unattributed but which has
        // codes later gets false here and true for the next member.
        copy.metadata["speakerless_import"] = codes.isEmpty();
        copy.metadata["contains_unattributed_text"] = true;
        copy.speaker_codes = codes;
    }
    return copy;
}

// Asks, for each incoming code that other corpus texts use, whether it means the same person, and
// respells the code to match the answer. Codes are compared casefolded, so "Ann" and "ANN" lead to
// one question. An empty result means the user cancelled, and changes made for earlier codes go
// with the dropped copy.
std::optional<ci::ImportCandidate> ImportArea::resolve_speaker_code_conflicts(
    ci::ImportCandidate &candidate, const std::optional<QString> &replace_name, bool hold_resolutions)
{
    const QStringList incoming = ci::candidate_speaker_codes(candidate);
    // The listed codes serve as a quick filter: without an overlap the corpus index is not
    // consulted.
    QSet<QString> listed;
    const QListWidget *speakers = _host.import_form().listview_speaker_code;
    for (int row = 0; row < speakers->count(); ++row) {
        listed.insert(ci::casefold_text(speakers->item(row)->text()));
    }
    QStringList overlapping;
    for (const QString &code : incoming) {
        const QString key = ci::casefold_text(code);
        // With "Ann", "ANN" and "Ben" incoming and "ann" listed, the result is the single key
        // "ann".
        if (listed.contains(key) && !overlapping.contains(key)) {
            overlapping << key;
        }
    }
    if (overlapping.isEmpty()) {
        return candidate;
    }
    // The text about to be replaced is left out, so a code used nowhere else raises no question.
    const std::vector<ci::SpeakerCodeIndexEntry> index = corpus_speaker_code_index(replace_name, overlapping);
    if (index.empty()) {
        return candidate;
    }
    const auto entry_of = [&index](const QString &key) -> const ci::SpeakerCodeIndexEntry * {
        const auto found = std::find_if(index.begin(), index.end(),
                                        [&key](const ci::SpeakerCodeIndexEntry &entry) { return entry.key == key; });
        return found == index.end() ? nullptr : &*found;
    };

    // The questions after the first are made ready while the first waits on the user.
    QStringList statements;
    QSet<QString> processed;
    // Goes through the codes in the same order and with the same skipping as the asking loop
    // below, so the statements match the questions to come. Statements take nothing but the file
    // name from the candidate, and that does not change between the loops.
    for (const QString &code : incoming) {
        const QString key = ci::casefold_text(code);
        if (processed.contains(key)) {
            continue;
        }
        processed.insert(key);
        if (const ci::SpeakerCodeIndexEntry *entry = entry_of(key)) {
            statements << speaker_code_identity_statement(code, entry->files, candidate);
        }
    }
    if (statements.size() > 1) {
        // The first question is asked straight away, so preparation starts with the second.
        foresee_speaker_code_identity(statements.mid(1));
    }

    ci::ImportCandidate copy = candidate;
    std::vector<ci::SpeakerCodeResolution> resolutions;
    processed.clear();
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
            // A new code must not fall together with an indexed code or with another code of this
            // text. The codes are read from the copy, so earlier choices count: if "AB" became
            // "AB_2", then for "CD" the keys "ab", "cd" and "ab_2" are taken.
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
            resulting = choose_new_speaker_code(code, unavailable);
            if (!resulting) {
                return std::nullopt;
            }
        }
        // Every spelling of the code the text holds, not only the one asked about, is the
        // person decided on: a text whose first spelling is already the corpus's own keeps
        // its other spellings apart otherwise, as a speaker of their own.
        QStringList codes = ci::candidate_speaker_codes(copy);
        // Nothing is rewritten when all spellings already equal the result. With the result "ANN",
        // a text holding "ANN" and "Ann" is respelled because of the second.
        const bool respelled = std::any_of(codes.begin(), codes.end(), [&](const QString &own) {
            return own != *resulting && ci::casefold_text(own) == key;
        });
        if (respelled) {
            copy.lines = ci::replace_transcript_speaker_code(copy.lines, code, *resulting);
            // The list is corrected in place to agree with the new lines, which saves reading them
            // again; later rounds and later steps use it.
            for (QString &cached : codes) {
                if (ci::casefold_text(cached) == key) {
                    cached = *resulting;
                }
            }
            copy.speaker_codes = codes;
        }
        // Recorded even where no line changed, with the incoming spelling, the answer, the code it
        // became and the texts that used it.
        resolutions.push_back(ci::SpeakerCodeResolution{code, decision, *resulting, entry->files});
    }
    if (!resolutions.empty()) {
        if (!copy.metadata.is_object()) {
            copy.metadata = veldran::ordered_json::object();
        }
        // Held, they go last into the metadata: only a new member goes there.
        if (hold_resolutions && !copy.metadata.contains("speaker_code_resolutions")) {
            copy.held_resolutions = std::move(resolutions);
        } else {
            // Also taken when the member already exists: assigning to it keeps its place, so there
            // is no reason to hold the resolutions back.
            copy.metadata["speaker_code_resolutions"] = ci::speaker_code_resolutions_json(resolutions);
        }
    }
    return copy;
}

// Brings the kept index up to date with the corpus before reading it, so the entries reflect texts
// committed since the last call.
std::vector<ci::SpeakerCodeIndexEntry> ImportArea::corpus_speaker_code_index(
    const std::optional<QString> &exclude_file, const std::optional<QStringList> &wanted_codes) const
{
    auto &index = _speaker_code_index;
    index.update(_host.import_corpus());
    return index.entries(exclude_file, wanted_codes);
}

// A summary handler, when set, takes the place of the window's own message. Without one, a summary
// of neither kind below shows nothing.
void ImportArea::show_import_summary(const std::vector<ci::ImportOutcome> &outcomes, bool force)
{
    if (const SummaryHandler &handler = _summary_handler) {
        handler(outcomes, force);
        return;
    }
    const ci::ImportSummary summary = ci::import_summary(outcomes, force);
    if (summary.kind == ci::ImportSummary::Kind::Notice) {
        _host.show_import_notice(summary.notice);
    } else if (summary.kind == ci::ImportSummary::Kind::Summary) {
        _host.show_import_details(QStringLiteral("Import Summary"), summary.statement, summary.details,
                                  summary.has_problems ? QMessageBox::Warning : QMessageBox::Information);
    }
}

// Runs the files one after another, with each leaving one outcome: imported, skipped or problem. A
// cancelled step skips that file and goes on to the next. An empty result stands for an empty list
// of files.
std::optional<std::vector<ci::ImportOutcome>> ImportArea::import_text_files(const QStringList &files)
{
    if (files.isEmpty()) {
        return std::nullopt;
    }
    std::vector<ci::ImportOutcome> outcomes;
    for (const QString &path : files) {
        const QString name = QFileInfo(path).fileName();
        const auto skip = [&outcomes, &name](const QString &detail) {
            outcomes.push_back(ci::ImportOutcome{name, QStringLiteral("skipped"), detail});
        };
        // The suffix is folded, so "Notes.TXT" is accepted like "Notes.txt".
        const QString suffix = ci::casefold_text(ci::split_last_extension(name).suffix);
        if (suffix != QLatin1String(".txt") && suffix != QLatin1String(".docx")) {
            skip(QStringLiteral("unsupported file type"));
            continue;
        }
        ci::ImportCandidate prepared;
        try {
            prepared = ci::prepare_import_candidate(path, nullptr, _host.import_local_now());
        } catch (const veldran::Error &error) {
            // The reading, decoding and naming failures the user can act on; anything
            // else ends the import.
            outcomes.push_back(ci::ImportOutcome{name, QStringLiteral("problem"),
                                                 QString::fromStdString(veldran::error_message(error))});
            continue;
        }
        auto conflict = resolve_external_import_conflict(std::move(prepared));
        if (!conflict) {
            skip(QStringLiteral("cancelled"));
            continue;
        }
        ImportCandidate candidate = std::move(conflict->first);
        const std::optional<QString> replace_name = conflict->second;
        // Must come before the formatting step, or a correction made for an earlier file would be
        // applied to this one.
        _host.last_reviewed_text().reset();
        if (resolve_formatting_errors(candidate.errors, candidate.file_name, candidate.review_text, name) !=
            QLatin1String("import")) {
            skip(QStringLiteral("review cancelled"));
            continue;
        }
        // The order from here on matters: corrected lines decide which codes are missing, and a
        // code assigned in the next step is itself checked against the corpus after it.
        apply_reviewed_text(candidate);
        auto attributed = resolve_missing_speaker_attribution(candidate);
        if (!attributed) {
            skip(QStringLiteral("speaker choice cancelled"));
            continue;
        }
        auto resolved = resolve_speaker_code_conflicts(*attributed, replace_name);
        if (!resolved) {
            skip(QStringLiteral("speaker identity not confirmed"));
            continue;
        }
        // Committed before the next file is prepared. The outcome carries the name the text was
        // stored under, while skipped files are listed by their own file name.
        _host.commit_import(*resolved, replace_name);
        outcomes.push_back(ci::ImportOutcome{resolved->file_name, QStringLiteral("imported"), QString()});
    }
    QCoreApplication::processEvents();
    // With more than one file the summary is forced; for a single file import_summary is left to
    // decide.
    show_import_summary(outcomes, files.size() > 1);
    return outcomes;
}
