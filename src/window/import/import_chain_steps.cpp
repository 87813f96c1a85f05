// The import chain's steps that need nothing of the window beyond its prompts, the corpus
// and the heavy-operation slot: starting a claimed import, the formatting error prompt, a
// new speaker code, whether a code names the person it names in the corpus, and the
// duplicate step's name lookup.

#include "window/import/import_area.h"

#include "base/error.h"
#include "base/python_text.h"
#include "window/import/import_host.h"

#include <QMessageBox>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <vector>

namespace ci = veldran::corpus_import;

namespace {

// Shared, like the actions below, by the question and its preparation ahead of time, so that both
// describe the same prompt.
const QString SPEAKER_CODE_IDENTITY_TITLE = QStringLiteral("Speaker Code Already in Corpus");

// The second string of each pair is the answer ask_speaker_code_identity compares against; a
// changed value there would fall through to cancel.
PromptActions speaker_code_identity_actions()
{
    return {{QStringLiteral("Same Person"), QStringLiteral("same")},
            {QStringLiteral("Different Person \u2014 Change Code"), QStringLiteral("different")},
            {QStringLiteral("Review Occurrences"), QStringLiteral("review")},
            {QStringLiteral("Cancel Import"), QStringLiteral("cancel")}};
}

}  // namespace

namespace veldran::window {

// Returns the distinct, non-blank names in the order they first appear. A kept list is reused when
// the new names begin with the names it was built from, so only those added since are looked at.
// The reference holds until the next call, which may move or drop lists; callers here copy it.
const QStringList &DistinctNameLists::of(const veldran::corpus_import::ListedNames &names)
{
    const auto found = std::find_if(lists_.begin(), lists_.end(), [&](const Listed &listed) {
        // An entry built from no names is passed over, since any list begins with an empty one.
        return !listed.from.isEmpty() && names.begins_with(listed.from);
    });
    // The list taken on last goes last, and the one least lately taken on gives way.
    if (found == lists_.end()) {
        if (lists_.size() >= KEPT_LISTS) {
            lists_.erase(lists_.begin());
        }
        lists_.push_back(Listed{});
    } else {
        // Moves the match to the end and keeps the order of the others: with A, B, C kept and A
        // matched, the order becomes B, C, A. The front is thus the one to drop.
        std::rotate(found, std::next(found), lists_.end());
    }
    Listed &listed = lists_.back();
    take_on(listed, names);
    return listed.kept;
}

// Extends a kept list by the names after those it has already seen. It relies on names beginning
// with listed.from, because the table and kept_at hold positions that are read from names.
void DistinctNameLists::take_on(Listed &listed, const veldran::corpus_import::ListedNames &names)
{
    // The names seen are kept in a flat table of their places in the list rather than a
    // set of nodes made and freed each time.
    const int from = listed.from.size();
    std::size_t buckets = std::max<std::size_t>(16, listed.seen.size());
    // The size starts at 16 and doubles, so it stays a power of two, which the masking below
    // needs. It is at least twice the number of names, so a free slot always ends a probe. Twenty
    // names need 40 slots and get 64.
    while (buckets < 2 * static_cast<std::size_t>(names.size())) {
        buckets *= 2;
    }
    if (buckets != listed.seen.size()) {
        // A name's slot depends on the table size, so the kept names are entered again after a
        // change. They are known to be distinct, so a free slot is enough and no names are
        // compared.
        listed.seen.assign(buckets, -1);
        for (const int place : listed.kept_at) {
            std::size_t slot = qHash(names[place]) & (buckets - 1);
            while (listed.seen[slot] >= 0) {
                slot = (slot + 1) & (buckets - 1);
            }
            listed.seen[slot] = place;
        }
    }
    for (int index = from; index < names.size(); ++index) {
        const QString &name = names[index];
        if (name.isEmpty() || veldran::py::is_space(name)) {
            continue;
        }
        std::size_t slot = qHash(name) & (buckets - 1);
        bool repeated = false;
        // Steps on past different names that landed in the same place. Without a repeat it ends on
        // a free slot, which is where the name goes; after a repeat the slot is not used.
        while (listed.seen[slot] >= 0 && !repeated) {
            repeated = names[listed.seen[slot]] == name;
            slot = (slot + 1) & (buckets - 1);
        }
        if (!repeated) {
            listed.seen[slot] = index;
            // Kept beside the names so that the table can be rebuilt from positions when it grows.
            listed.kept_at.push_back(index);
            listed.kept << name;
        }
    }
    // Set last, because its old size marked where to start. It is also what the next call tests
    // its names against.
    listed.from = names;
}

}  // namespace veldran::window

// Expects the import slot to be claimed already. A true result leaves the slot with the running
// import; a false one or a caught failure gives it back, so the next import can start.
bool ImportArea::run_claimed_starter(const QString &display_label, const std::function<bool()> &starter)
{
    // The queue guards the starters it runs; one run at once is guarded here, or a failure
    // would keep the slot for good.
    std::optional<QString> failure;
    bool started = false;
    try {
        started = starter();
    } catch (const std::exception &error) {
        failure = QString::fromStdString(veldran::error_message(error));
    }
    if (failure) {
        if (!_file_import_job.isNull()) {
            // Deleted through the event loop instead of at once, as the job may still have events
            // under way. The pointer is cleared right after, so nothing here reaches the job
            // again.
            _file_import_job->deleteLater();
        }
        _file_import_job = nullptr;
        // The slot is given back before the failure is reported, so it is not held while the user
        // is being told.
        _host.release_import_slot();
        _host.report_import_start_failure(QStringLiteral("VELDRAN could not start ") + display_label +
                                          QStringLiteral(".\n\n") + *failure);
        return false;
    }
    if (!started) {
        _host.release_import_slot();
    }
    return started;
}

ImportArea::FormattingErrorChoice ImportArea::ask_formatting_error_choice(const FormatDiagnostics &errors,
                                                                          const QString &source_name)
{
    const auto [action, selected] = _host.ask_formatting_errors(errors, source_name);
    return FormattingErrorChoice{action, selected};
}

// Asks until a code passes validation against the unavailable ones, or the user gives up, which
// gives an empty result. For "AB" the suggestion is "AB_2", and it is the same in every round,
// even if that code is taken.
std::optional<QString> ImportArea::choose_new_speaker_code(const QString &incoming_code, const QStringList &unavailable)
{
    const QString prompt_text = QStringLiteral("New code for the person currently identified as \u201C") +
                                incoming_code + QStringLiteral("\u201D:");
    const QString suggestion = incoming_code + QStringLiteral("_2");
    for (;;) {
        const QPair<QString, bool> entered = _host.ask_unique_speaker_code(prompt_text, suggestion);
        if (!entered.second || questioned_import_cancelled()) {
            return std::nullopt;
        }
        const ci::SpeakerCodeCheck check = ci::validate_new_speaker_code(entered.first, unavailable);
        if (!check.error) {
            return check.code;
        }
        _host.show_import_notice(*check.error);
        if (questioned_import_cancelled()) {
            return std::nullopt;
        }
    }
}

// Looks the name up casefolded and returns the stored spelling, which the caller needs to address
// the existing text: "INTERVIEW.txt" finds "interview.txt".
std::optional<QString> ImportArea::existing_file_name(const QString &proposed_name) const
{
    const ListedTextIndex &index = listed_text_index();
    const auto found = index.by_folded_name.constFind(ci::casefold_text(proposed_name));
    if (found == index.by_folded_name.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// Names up to two of the texts that use the code and counts the rest, after dropping repeats and
// blanks. Four names give the first two "and 2 other texts"; three give "and 1 other text". If no
// usable name is left, it speaks of another corpus text.
QString ImportArea::speaker_code_identity_statement(const QString &code, const ci::ListedNames &existing_files,
                                                    const ci::ImportCandidate &candidate)
{
    const QString incoming_name = candidate.file_name.isEmpty() ? QStringLiteral("Untitled") : candidate.file_name;
    const QStringList names = _distinct_names.of(existing_files);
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
    return QStringLiteral("The speaker code \u201C") + code +
           QStringLiteral("\u201D appears in the incoming text \u201C") + incoming_name +
           QStringLiteral("\u201D and is already used in ") + summary + QStringLiteral(".");
}

// Passes the same title, statements, actions, default, cancel answer and icon kind as
// ask_speaker_code_identity. A change to one of the calls belongs in the other too, or what was
// prepared no longer fits what is asked.
void ImportArea::foresee_speaker_code_identity(const QStringList &statements)
{
    _host.foresee_import_decisions(SPEAKER_CODE_IDENTITY_TITLE, statements, speaker_code_identity_actions(), QVariant(),
                                   QStringLiteral("cancel"), QStringLiteral("question"));
}

// Returns "same" with the corpus's spelling, "different" without a code, which the caller then
// asks for, or "cancel". "review" is handled inside: it shows the occurrences and puts the
// question again.
std::pair<QString, std::optional<QString>> ImportArea::ask_speaker_code_identity(const QString &code,
                                                                                 const QString &existing_code,
                                                                                 const ci::ListedNames &existing_files,
                                                                                 const ci::ImportCandidate &candidate)
{
    // A copy, since building the statement below calls the name lists again and a reference might
    // not outlast that.
    const QStringList names = _distinct_names.of(existing_files);
    const QString question =
        names.size() == 1
            ? QStringLiteral("Does \u201C") + code + QStringLiteral("\u201D identify the same person in both texts?")
            : QStringLiteral("Does \u201C") + code +
                  QStringLiteral("\u201D identify the same person in the incoming and existing texts?");
    // Built once, outside the loop, because a review changes neither the names nor the code.
    const QString statement = speaker_code_identity_statement(code, existing_files, candidate);
    for (;;) {
        const QVariant decision = _host.request_import_decision(SPEAKER_CODE_IDENTITY_TITLE, statement, question,
                                                                speaker_code_identity_actions(), QVariant(),
                                                                QStringLiteral("cancel"), QStringLiteral("question"));
        if (questioned_import_cancelled()) {
            return {QStringLiteral("cancel"), std::nullopt};
        }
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
        _host.show_import_details(
            QStringLiteral("Occurrences of ") + existing_code,
            QStringLiteral("Review where \u201C") + existing_code + QStringLiteral("\u201D appears before deciding."),
            ci::speaker_code_occurrence_report(_host.import_corpus(), existing_code, existing_files.to_list(),
                                               candidate.lines, candidate.file_name),
            QMessageBox::Information);
        // The question comes back only to an import still going: one closed under the
        // occurrences (the session ended) would ask it with no window behind it.
        if (questioned_import_cancelled()) {
            return {QStringLiteral("cancel"), std::nullopt};
        }
    }
}
