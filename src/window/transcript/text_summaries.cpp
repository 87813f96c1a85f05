// The information summary of one text and the summary of a formatting check over many: what
// the text list's commands show once they have their figures.

#include "window/transcript/transcript_area.h"

#include "analysis/text/text_tokens.h"
#include "window/core/window_context.h"

#include <QMessageBox>
#include <QSet>
#include <QStringList>
#include <QVariant>

namespace {

// Builds the wording of two read-only reports: the detail lines for one corpus text and the result
// dialog of a formatting check. The detail lines join figures counted from the text and corpus as
// the host holds them now with fields from the import record, which may be missing, so the two
// JSON helpers turn each field into a printable value or a default. The dialog takes finished
// results from its caller and counts nothing anew. Its only effect beyond display is to pass the
// problematic texts to the host's review, one by one, when the user asks for it.
QString problems_text(size_t count)
{
    return count == 0 ? QStringLiteral("No problems found")
                      : QString::number(count) + QStringLiteral(" possible problem(s)");
}

// Judges a value by its type, so records holding something other than a boolean still give a yes
// or no: 0 and "" are false, while 2 and any non-empty string, even "0", are true.
bool truthy(const veldran::ordered_json &metadata, const char *key)
{
    if (!metadata.contains(key)) {
        return false;
    }
    const veldran::ordered_json &value = metadata[key];
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        return value.get<double>() != 0.0;
    }
    if (value.is_string()) {
        return !value.get<std::string>().empty();
    }
    // Arrays and objects end up here and count as true once they hold an element.
    return !value.is_null() && !value.empty();
}

QString text_of(const veldran::ordered_json &metadata, const char *key, const QString &fallback)
{
    // Null is treated like a missing key, but an empty string is a recorded value and comes back
    // empty, without the fallback.
    if (!metadata.contains(key) || metadata[key].is_null()) {
        return fallback;
    }
    const veldran::ordered_json &value = metadata[key];
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    }
    // Numbers and containers appear as their JSON text, so 3 becomes "3".
    return QString::fromStdString(value.dump());
}

}  // namespace

QStringList TranscriptArea::text_information_lines(const QString &file_name) const
{
    const QString text = _host->corpus_text(file_name);
    // Empty parts are kept, so "a\nb\n" counts as 3 lines and an empty text as 1.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto [words, unique_words] = veldran::text_processing::word_statistics(text, _host->keep_apostrophe_forms());
    QStringList codes;
    // The set answers whether a code was met before; the list keeps the order of first appearance.
    // Codes A, B, A give a count of 2 and "A, B", and codes differing only in case count
    // separately.
    QSet<QString> seen;
    const veldran::CorpusTablePtr rows = _host->corpus_rows();
    for (const veldran::CorpusTable::SegmentPtr &segment : rows->segments()) {
        if (segment->file_name != file_name) {
            continue;
        }
        for (const QStringList &cell : segment->speaker_lists()) {
            for (const QString &code : cell) {
                if (!code.isNull() && !seen.contains(code)) {
                    seen.insert(code);
                    codes << code;
                }
            }
        }
    }
    const size_t problems = veldran::text_processing::validate_transcript_format(lines).size();
    const std::optional<veldran::ordered_json> found = _host->import_metadata(file_name);
    // A missing or non-object record becomes an empty object, so the lookups below all reach their
    // defaults.
    const veldran::ordered_json metadata = found && found->is_object() ? *found : veldran::ordered_json::object();
    const auto yes_no = [&metadata](const char *key) {
        return truthy(metadata, key) ? QStringLiteral("Yes") : QStringLiteral("No");
    };
    // The upper-casing covers the fallback too, so an unrecorded source type reads "UNKNOWN". The
    // empty entry separates the import record from the counted figures.
    return {
        QStringLiteral("Corpus name: ") + file_name,
        QStringLiteral("Original filename: ") + text_of(metadata, "original_filename", QStringLiteral("Not recorded")),
        QStringLiteral("Source type: ") + text_of(metadata, "source_type", QStringLiteral("unknown")).toUpper(),
        QStringLiteral("Import method: ") + text_of(metadata, "import_method", QStringLiteral("Not recorded")),
        QStringLiteral("Imported: ") + text_of(metadata, "imported_at", QStringLiteral("Not recorded")),
        QStringLiteral("Last edited in VELDRAN: ") + text_of(metadata, "last_edited_at", QStringLiteral("Never")),
        QStringLiteral("Long lines wrapped during import: ") + yes_no("wrapped_long_lines"),
        QStringLiteral("Corrected in VELDRAN: ") + yes_no("corrected_in_veldran"),
        QStringLiteral("Formatting: ") + problems_text(problems),
        QString(),
        QStringLiteral("Lines: ") + QString::number(lines.size()),
        QStringLiteral("Total words: ") + QString::number(words),
        QStringLiteral("Unique words: ") + QString::number(unique_words),
        QStringLiteral("Speakers: ") + QString::number(codes.size()),
        QStringLiteral("Speaker codes: ") +
            (codes.isEmpty() ? QStringLiteral("None") : codes.join(QStringLiteral(", "))),
    };
}

void TranscriptArea::show_formatting_summary(const QStringList &valid, const QStringList &problematic,
                                             const FormattingCheckResults &results)
{
    QStringList sections;
    if (!valid.isEmpty()) {
        sections << QStringLiteral("No problems (%1):\n").arg(valid.size()) + valid.join(QLatin1Char('\n'));
    }
    if (!problematic.isEmpty()) {
        QStringList rows;
        for (const QString &name : problematic) {
            const std::vector<veldran::text_processing::FormatDiagnostic> *problems = results.get(name);
            // Both values go in through one call, so a "%2" inside a file name is not taken for
            // the count's placeholder. A name without an entry in the results shows 0.
            rows << QStringLiteral("%1 — %2 problem(s)")
                        .arg(name, QString::number(problems != nullptr ? problems->size() : 0));
        }
        sections << QStringLiteral("Needs review (%1):\n").arg(problematic.size()) + rows.join(QLatin1Char('\n'));
    }
    PromptActions actions;
    if (!problematic.isEmpty()) {
        actions.append({QStringLiteral("Review Problems"), QStringLiteral("review")});
    }
    actions.append({QStringLiteral("Close"), QStringLiteral("close")});
    // The "review" key is passed on only under the same condition that added its action above;
    // keep the two in step.
    const QVariant chosen = _context.show_expandable_summary(
        QStringLiteral("Formatting Check Complete"),
        QStringLiteral("Checked %1 text files.").arg(valid.size() + problematic.size()), QString(),
        sections.join(QStringLiteral("\n\n")), actions,
        problematic.isEmpty() ? QStringLiteral("close") : QStringLiteral("review"), QStringLiteral("close"),
        problematic.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
    // Any other answer, an invalid variant included, ends here without a review.
    if (chosen.toString() != QLatin1String("review")) {
        return;
    }
    // The result of each review is ignored, so declining one text still leads on to the next.
    for (const QString &name : problematic) {
        _host->review_and_apply_text(name);
    }
}
