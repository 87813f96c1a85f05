#pragma once

// Bracket and parenthesis diagnostics of a transcript. Speaker codes open and close within
// one unit; parenthetical comments may span units and nest. Problems are reported, never
// raised, so the import and the review dialog can show every one of them.

#include "base/cancel_event.h"
#include "base/progress_meter.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace veldran::text_processing {

inline const QString NESTED_SPEAKER_CODE_MESSAGE = QStringLiteral("nested [ inside a speaker code");
inline const QString UNOPENED_BRACKET_MESSAGE = QStringLiteral("closing ] has no opening [");
inline const QString EMPTY_SPEAKER_CODE_MESSAGE = QStringLiteral("speaker code is empty");
inline const QString UNOPENED_PARENTHESIS_MESSAGE = QStringLiteral("closing ) has no opening (");
inline const QString UNCLOSED_BRACKET_MESSAGE = QStringLiteral("opening [ has no closing ]");
inline const QString UNCLOSED_PARENTHESIS_MESSAGE = QStringLiteral("opening ( has no closing )");

struct FormatDiagnostic {
    QString unit;    // the unit name given, e.g. "Line" or "Word paragraph/break"
    int number = 0;  // position of the unit, from 1
    int column = 0;  // code-point position of the bracket or parenthesis in its unit, from 1
    QString message;
    QString text;  // the whole unit, as passed in
    // Filled in by the DOCX import: the same place in the wrapped review text.
    std::optional<int> review_line;
    std::optional<int> review_column;

    friend bool operator==(const FormatDiagnostic &a, const FormatDiagnostic &b)
    {
        return a.unit == b.unit && a.number == b.number && a.column == b.column && a.message == b.message &&
               a.text == b.text && a.review_line == b.review_line && a.review_column == b.review_column;
    }
};

// Collects the diagnostics of units fed one at a time, so a caller can validate a
// sequence it reads only once.
class FormatValidator {
public:
    explicit FormatValidator(QString unit_name = QStringLiteral("Line"), const CancelEvent *cancel_event = nullptr);

    // Examines the next unit; polls the cancel event before units 1, 257, 513, …
    void add_unit(const QString &text);
    // The diagnostics of all units added, sorted; the validator is spent afterwards.
    std::vector<FormatDiagnostic> finish();

private:
    struct OpenParenthesis {
        int number;
        int column;
        QString text;
    };

    void add(int number, int column, const QString &message, const QString &text);

    QString unit_name_;
    const CancelEvent *cancel_event_;
    int number_ = 0;
    std::vector<FormatDiagnostic> diagnostics_;
    std::vector<OpenParenthesis> open_parentheses_;
    struct OpenBracket {
        int column;      // in code points, from 1
        int unit_index;  // where it stands in the unit's UTF-16 text
    };
    std::vector<OpenBracket> open_brackets_;
};

// Diagnostics of the units, sorted by number then column, keeping the order in which
// same-position diagnostics were found. Polls cancel_event before units 1, 257, 513, …
// and throws TextProcessingCancelled when it is set; fills the span as the lines are checked.
std::vector<FormatDiagnostic> validate_transcript_format(const QStringList &lines,
                                                         const QString &unit_name = QStringLiteral("Line"),
                                                         const CancelEvent *cancel_event = nullptr,
                                                         ProgressSpan progress = {});

template <typename InputIt>
std::vector<FormatDiagnostic> validate_transcript_format(InputIt first, InputIt last,
                                                         const QString &unit_name = QStringLiteral("Line"),
                                                         const CancelEvent *cancel_event = nullptr)
{
    FormatValidator validator(unit_name, cancel_event);
    for (; first != last; ++first) {
        validator.add_unit(*first);
    }
    return validator.finish();
}

}  // namespace veldran::text_processing
