/*
 * Scans each unit once from left to right and matches square brackets and parentheses on two
 * stacks, turning every mismatch into a diagnostic. The bracket stack lasts for one unit, while
 * the parenthesis stack carries over to later ones. Units must therefore be fed in order, and
 * finish() called once after the last, since only then is a parenthesis known to be unclosed.
 */
#include "analysis/text/transcript_validation.h"

#include "analysis/text/text_processing_cancel.h"
#include "base/python_text.h"

#include <algorithm>

namespace veldran::text_processing {

FormatValidator::FormatValidator(QString unit_name, const CancelEvent *cancel_event)
    : unit_name_(std::move(unit_name)), cancel_event_(cancel_event)
{
}

void FormatValidator::add(int number, int column, const QString &message, const QString &text)
{
    diagnostics_.push_back(FormatDiagnostic{unit_name_, number, column, message, text, std::nullopt, std::nullopt});
}

void FormatValidator::add_unit(const QString &text)
{
    const int number = ++number_;
    if (number % 256 == 1) {
        _check_cancelled(cancel_event_);
    }
    // Brackets left open by the previous unit were reported at its end; keeping them would let a
    // "]" here close one of them.
    open_brackets_.clear();
    // Read in UTF-16 as it is held, counting columns in code points: the characters looked
    // for all lie in the BMP, and no whitespace lies outside it.
    const QChar *const units = text.constData();
    const int size = text.size();
    int column = 0;
    for (int i = 0; i < size; ++i) {
        ++column;
        const QChar unit = units[i];
        // A surrogate pair takes two units but one column: in a text of one such pair and "]", the
        // bracket is at index 2, column 2. A lone surrogate counts as one column.
        if (unit.isHighSurrogate() && i + 1 < size && units[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        switch (unit.unicode()) {
        case u'[':
            // The nested bracket is still pushed, so in "[a[b]]" both closers find an opener and
            // only column 3 is reported.
            if (!open_brackets_.empty()) {
                add(number, column, NESTED_SPEAKER_CODE_MESSAGE, text);
            }
            open_brackets_.push_back(OpenBracket{column, i});
            break;
        case u']': {
            if (open_brackets_.empty()) {
                add(number, column, UNOPENED_BRACKET_MESSAGE, text);
                break;
            }
            const OpenBracket opening = open_brackets_.back();
            open_brackets_.pop_back();
            // For "[]" the loop runs zero times and the code counts as empty, as "[ ]" does.
            bool blank = true;
            for (int k = opening.unit_index + 1; k < i; ++k) {
                if (!py::is_space(static_cast<char32_t>(units[k].unicode()))) {
                    blank = false;
                    break;
                }
            }
            if (blank) {
                add(number, opening.column, EMPTY_SPEAKER_CODE_MESSAGE, text);
            }
            break;
        }
        case u'(':
            open_parentheses_.push_back(OpenParenthesis{number, column, text});
            break;
        case u')':
            // A comment may close one opened on any earlier unit.
            if (!open_parentheses_.empty()) {
                // The innermost opener is closed first, so "((a)" leaves column 1 to be reported.
                open_parentheses_.pop_back();
            } else {
                add(number, column, UNOPENED_PARENTHESIS_MESSAGE, text);
            }
            break;
        default:
            break;
        }
    }
    for (const OpenBracket &open : open_brackets_) {
        add(number, open.column, UNCLOSED_BRACKET_MESSAGE, text);
    }
}

std::vector<FormatDiagnostic> FormatValidator::finish()
{
    for (const OpenParenthesis &open : open_parentheses_) {
        add(open.number, open.column, UNCLOSED_PARENTHESIS_MESSAGE, open.text);
    }
    open_parentheses_.clear();
    // Unclosed openers are added late, so sorting restores reading order. Stability matters for
    // "[[": column 2 keeps its nested message ahead of its unclosed one.
    std::stable_sort(diagnostics_.begin(), diagnostics_.end(),
                     [](const FormatDiagnostic &a, const FormatDiagnostic &b) {
                         return a.number != b.number ? a.number < b.number : a.column < b.column;
                     });
    return std::move(diagnostics_);
}

std::vector<FormatDiagnostic> validate_transcript_format(const QStringList &lines, const QString &unit_name,
                                                         const CancelEvent *cancel_event, ProgressSpan progress)
{
    FormatValidator validator(unit_name, cancel_event);
    for (int index = 0; index < lines.size(); ++index) {
        if (index % 256 == 0) {
            progress.report(index, lines.size());
        }
        validator.add_unit(lines.at(index));
    }
    // Completes the span when the last report fell short of the total.
    progress.report(lines.size(), lines.size());
    return validator.finish();
}

}  // namespace veldran::text_processing
