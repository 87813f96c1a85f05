#pragma once

// Cutting long imported lines at the whitespace nearest a target length, never inside a
// word. DOCX blocks and pasted lines are wrapped this way before corpus rows are built.

#include "analysis/text/packed_token_spans.h"
#include "base/cancel_event.h"
#include "base/error.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace veldran::text_processing {

// A bad argument of a text operation, with a fixed English message that callers show
// unchanged ("target_characters must be at least 1", "side must be 'left' or 'right'",
// the two DOCX failures). A kind of ValueError, so one handler catches every
// invalid-argument error of the module; failure reports name it "ValueError".
class InvalidArgumentError : public ValueError {
public:
    explicit InvalidArgumentError(const std::string &message = std::string(),
                                  ::veldran::CodeLocation where = ::veldran::current_location())
        : ValueError(message, std::move(where))
    {
    }
};

constexpr int DEFAULT_WRAP_TARGET_CHARACTERS = 108;

// Splits text into lines of about target_characters code points, cutting at the whitespace
// nearest the target on either side (a tie goes left). The result is never empty (a blank
// text gives one empty line), no line begins or ends with whitespace, and a word longer
// than the target stays whole. Polls cancel_event once per cut. Throws InvalidArgumentError
// ("target_characters must be at least 1") before anything else when the target is below 1.
// Where each line wrap_at_nearest_space gives lies in text, in code points: the lines
// without copies of them. A blank text gives one empty range at 0.
struct TextRange {
    size_t begin = 0;
    size_t end = 0;
};
std::vector<TextRange> wrapped_line_ranges(std::u32string_view text,
                                           long long target_characters = DEFAULT_WRAP_TARGET_CHARACTERS,
                                           const CancelEvent *cancel_event = nullptr);
// The same lines of a QString, their ranges in UTF-16 units, without a code-point copy
// of the text: for texts too long to hold twice.
std::vector<TextRange> wrapped_utf16_line_ranges(const QString &text,
                                                 long long target_characters = DEFAULT_WRAP_TARGET_CHARACTERS,
                                                 const CancelEvent *cancel_event = nullptr);
std::vector<std::u32string> wrap_at_nearest_space(std::u32string_view text,
                                                  long long target_characters = DEFAULT_WRAP_TARGET_CHARACTERS,
                                                  const CancelEvent *cancel_event = nullptr);
QStringList wrap_at_nearest_space(const QString &text, long long target_characters = DEFAULT_WRAP_TARGET_CHARACTERS,
                                  const CancelEvent *cancel_event = nullptr);

}  // namespace veldran::text_processing
