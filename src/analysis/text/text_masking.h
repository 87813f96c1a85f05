#pragma once

// Hiding parenthetical comments and square-bracket speaker codes from counting without
// moving anything: every mask returns a text of the same length, annotation characters
// turned into spaces and line feeds kept, so offsets, line starts and line numbers found
// in a masked text hold in the unmasked one.
//
// A speaker code is "[", then any run of characters other than "]" and line feed, then
// "]"; codes are found leftmost first without overlap and never cross a line feed. A
// comment runs from a "(" outside any comment to the ")" that brings the nesting depth
// back to zero, or to the end of the text when it never closes.

#include "analysis/text/text_processing_cancel.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::text_processing {

// A speaker code's span, brackets included, end exclusive, in code points.
struct SpeakerCodeSpan {
    size_t start = 0;
    size_t end = 0;

    // Offsets of the inner text (without the two brackets).
    size_t inner_start() const { return start + 1; }
    size_t inner_end() const { return end - 1; }

    friend bool operator==(const SpeakerCodeSpan &a, const SpeakerCodeSpan &b)
    {
        return a.start == b.start && a.end == b.end;
    }
};

namespace detail {

// Leftmost speaker code in [pos, endpos) of units; no character outside is read.
template <typename Units>
inline bool scan_speaker_code(const Units &units, size_t pos, size_t endpos, size_t &start, size_t &end)
{
    if (endpos > units.size) {
        endpos = units.size;
    }
    size_t i = pos;
    while (i < endpos) {
        while (i < endpos && units[i] != U'[') {
            ++i;
        }
        if (i >= endpos) {
            return false;
        }
        size_t j = i + 1;
        while (j < endpos && units[j] != U']' && units[j] != U'\n') {
            ++j;
        }
        if (j < endpos && units[j] == U']') {
            start = i;
            end = j + 1;
            return true;
        }
        // Every "[" before the line feed (or the end) fails the same way.
        i = j + 1;
    }
    return false;
}

}  // namespace detail

// A lazy sequence of speaker codes of one text, left to right. It holds a copy of the
// text (copies of CodePointText share storage).
class SpeakerCodeIterator {
public:
    SpeakerCodeIterator() = default;
    SpeakerCodeIterator(CodePointText text, size_t pos = 0, size_t endpos = npos);

    std::optional<SpeakerCodeSpan> next();
    bool next(SpeakerCodeSpan &span);
    const CodePointText &text() const { return text_; }

private:
    CodePointText text_;
    size_t pos_ = 0;
    size_t endpos_ = 0;
};

// The speaker-code rule as a compiled-pattern-like object: searches honour a start and
// an end position, and a match never runs past the end position.
class SpeakerCodePattern {
public:
    std::optional<SpeakerCodeSpan> search(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    std::optional<SpeakerCodeSpan> search(std::u32string_view text, size_t pos = 0, size_t endpos = npos) const;
    SpeakerCodeIterator finditer(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    // All matches, in order.
    std::vector<SpeakerCodeSpan> find_spans(const CodePointText &text) const;
    std::vector<SpeakerCodeSpan> find_spans(std::u32string_view text) const;

    // Calls f(SpeakerCodeSpan) per code, in order, over a width-specific view.
    template <typename Units, typename F>
    void for_each_units(const Units &units, F &&f, size_t pos = 0, size_t endpos = npos) const
    {
        SpeakerCodeSpan span;
        while (detail::scan_speaker_code(units, pos, endpos, span.start, span.end)) {
            f(span);
            pos = span.end;
        }
    }
    template <typename F>
    void for_each(const CodePointText &text, F &&f) const
    {
        text.visit([&](const auto &units) { for_each_units(units, f); });
    }
};

inline constexpr SpeakerCodePattern SPEAKER_CODE_PATTERN{};

// The comment-masked text: comments blanked, speaker codes kept. The cancel event is
// polled once per parenthesis consumed (TextProcessingCancelled); a text without "(" is
// returned as it is without polling.
CodePointText mask_parenthetical_comments(const CodePointText &text, const CancelEvent *cancel_event = nullptr);
std::u32string mask_parenthetical_comments(std::u32string_view text, const CancelEvent *cancel_event = nullptr);
// The same, masking the text where it stands rather than in a copy.
std::u32string mask_parenthetical_comments(std::u32string &&text, const CancelEvent *cancel_event = nullptr);
QString mask_parenthetical_comments(const QString &text, const CancelEvent *cancel_event = nullptr);

// Start and end (exclusive) of every comment of the text, one after the other: the
// stretches mask_parenthetical_comments blanks.
std::vector<uint32_t> parenthetical_comment_spans(const CodePointText &text);

// The text with every speaker code replaced by spaces.
CodePointText mask_speaker_codes(const CodePointText &text);
std::u32string mask_speaker_codes(std::u32string_view text);
QString mask_speaker_codes(const QString &text);

// The searchable text: comments blanked, then speaker codes.
CodePointText mask_annotations(const CodePointText &text);
std::u32string mask_annotations(std::u32string_view text);
QString mask_annotations(const QString &text);

// The inner texts of the speaker codes outside comments, in order.
std::vector<std::u32string> find_speaker_codes(const CodePointText &text);
std::vector<std::u32string> find_speaker_codes(std::u32string_view text);
QStringList find_speaker_codes(const QString &text);

}  // namespace veldran::text_processing
