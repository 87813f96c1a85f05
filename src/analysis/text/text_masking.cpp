/*
 * Finds parenthetical comments and speaker codes and overwrites them with spaces, one per
 * character, so offsets keep their meaning. For a CodePointText a read-only scan comes first, and
 * the editing step runs only when that scan found something; otherwise the argument is handed
 * back. The overloads share the same scanners and differ in storage: width-specific views for
 * CodePointText, the string's own buffer for std::u32string, and a conversion to code points and
 * back for QString. Wherever both masks apply, comments are blanked before speaker codes are
 * looked for, and listing the codes follows the same order.
 */
#include "analysis/text/text_masking.h"

#include <utility>

namespace veldran::text_processing {
namespace {

using Range = std::pair<size_t, size_t>;  // [first, second)

// The comment stretches of a text, in order, polling the cancel event once per scan
// step: one step per parenthesis consumed, plus a final step that finds nothing.
template <typename Units>
std::vector<Range> comment_ranges(const Units &units, const CancelEvent *cancel_event)
{
    std::vector<Range> ranges;
    const size_t n = units.size;
    size_t search_from = 0;
    size_t comment_start = 0;
    // Zero means outside any comment, where a ")" is skipped over. In "a(b(c)d)e" the depth
    // becomes 1 at index 1, 2 at index 3, 1 at index 5 and 0 at index 7, which yields the single
    // range [1, 8).
    size_t depth = 0;
    while (search_from < n) {
        _check_cancelled(cancel_event);
        size_t i = search_from;
        if (depth == 0) {
            while (i < n && units[i] != U'(') {
                ++i;
            }
            if (i >= n) {
                break;
            }
            comment_start = i;
            depth = 1;
            search_from = i + 1;
            continue;
        }
        while (i < n && units[i] != U'(' && units[i] != U')') {
            ++i;
        }
        if (i >= n) {
            break;
        }
        search_from = i + 1;
        if (units[i] == U'(') {
            ++depth;
        } else if (--depth == 0) {
            // search_from already stands one past the closing parenthesis, so it serves as the
            // exclusive end.
            ranges.emplace_back(comment_start, search_from);
        }
    }
    // A comment still open here runs to the end of the text, even if its "(" is the last
    // character: "a(" gives [1, 2).
    if (depth > 0) {
        ranges.emplace_back(comment_start, n);
    }
    return ranges;
}

// Only "(" matters for this test: a text that holds nothing but ")" can never raise the depth
// above zero.
template <typename Units>
bool contains_open_parenthesis(const Units &units)
{
    for (size_t i = 0; i < units.size; ++i) {
        if (units[i] == U'(') {
            return true;
        }
    }
    return false;
}

template <typename Units>
std::vector<Range> comment_ranges_if_any(const Units &units, const CancelEvent *cancel_event)
{
    // A text without "(" is passed on without consulting the cancel event.
    if (!contains_open_parenthesis(units)) {
        return {};
    }
    return comment_ranges(units, cancel_event);
}

// Writable views of the two kinds of text the masks edit in place.
struct U32Writable {
    // Held by reference: the string must outlive the view and keep its length while size is in
    // use.
    std::u32string &text;
    size_t size;
    char32_t operator[](size_t i) const { return text[i]; }
    void set(size_t i, char32_t c) { text[i] = c; }
};

// A comment may span several lines, so each character is tested: "(a", a line feed and "b)" become
// two spaces, the line feed and two spaces.
template <typename Writable>
void blank_keeping_line_feeds(Writable &text, const Range &range)
{
    for (size_t i = range.first; i < range.second; ++i) {
        if (text[i] != U'\n') {
            text.set(i, U' ');
        }
    }
}

// No line feed test is needed here, because scan_speaker_code gives up a candidate at a line feed
// and so never reports a range that contains one.
template <typename Writable>
void blank(Writable &text, const Range &range)
{
    for (size_t i = range.first; i < range.second; ++i) {
        text.set(i, U' ');
    }
}

template <typename Writable>
void apply_comment_mask(Writable &text, const std::vector<Range> &ranges)
{
    for (const Range &r : ranges) {
        blank_keeping_line_feeds(text, r);
    }
}

// Overload resolution prefers this non-template for a std::u32string. The wrapper supplies the
// size field and the set() that the template uses and a string does not have.
void apply_comment_mask(std::u32string &text, const std::vector<Range> &ranges)
{
    U32Writable writable{text, text.size()};
    apply_comment_mask(writable, ranges);
}

// Blanks the speaker codes of text in place; true when there was one. A code ends
// before anything the mask writes after it, so editing behind the scan is safe.
template <typename Writable>
bool apply_speaker_mask(Writable &text)
{
    bool any = false;
    SPEAKER_CODE_PATTERN.for_each_units(text, [&](const SpeakerCodeSpan &span) {
        blank(text, {span.start, span.end});
        any = true;
    });
    return any;
}

bool apply_speaker_mask(std::u32string &text)
{
    U32Writable writable{text, text.size()};
    return apply_speaker_mask(writable);
}

QString to_q(const std::u32string &text) { return veldran::qstring_from_code_points(text); }

// Stops at the first code found. The scanner needs somewhere to put the offsets, which are not
// used here.
bool has_speaker_code(const CodePointText &text)
{
    return text.visit([](const auto &units) {
        size_t s = 0;
        size_t e = 0;
        return detail::scan_speaker_code(units, 0, units.size, s, e);
    });
}

// Expects comments to be blanked already. "[AB]" at offset 0 has the span [0, 4) and the inner
// range [1, 3), giving "AB"; "[]" gives an empty string. A span always covers both brackets, so
// the length cannot underflow.
std::vector<std::u32string> inner_texts(std::u32string_view masked)
{
    std::vector<std::u32string> codes;
    SPEAKER_CODE_PATTERN.for_each_units(units_of(masked), [&](const SpeakerCodeSpan &span) {
        codes.emplace_back(masked.substr(span.inner_start(), span.inner_end() - span.inner_start()));
    });
    return codes;
}

}  // namespace

// --- SpeakerCodeIterator and SpeakerCodePattern ------------------------------------------

SpeakerCodeIterator::SpeakerCodeIterator(CodePointText text, size_t pos, size_t endpos)
    : text_(text.single_width_copy()), pos_(pos), endpos_(endpos > text_.size() ? text_.size() : endpos)
{
}

// Writes to span only when a code is found; after a false return it holds what the caller had in
// it.
bool SpeakerCodeIterator::next(SpeakerCodeSpan &span)
{
    if (pos_ >= endpos_) {
        return false;
    }
    const bool found = text_.visit(
        [&](const auto &units) { return detail::scan_speaker_code(units, pos_, endpos_, span.start, span.end); });
    if (!found) {
        // Moving to the end makes every later call return false at once instead of scanning the
        // same stretch again.
        pos_ = endpos_;
        return false;
    }
    pos_ = span.end;
    return true;
}

std::optional<SpeakerCodeSpan> SpeakerCodeIterator::next()
{
    SpeakerCodeSpan span;
    if (next(span)) {
        return span;
    }
    return std::nullopt;
}

// A pos at or beyond the end position, or beyond the text, gives nullopt: the scanner clamps
// endpos to the text's size and its loop then never starts.
std::optional<SpeakerCodeSpan> SpeakerCodePattern::search(const CodePointText &text, size_t pos, size_t endpos) const
{
    SpeakerCodeSpan span;
    const bool found = text.visit(
        [&](const auto &units) { return detail::scan_speaker_code(units, pos, endpos, span.start, span.end); });
    if (found) {
        return span;
    }
    return std::nullopt;
}

std::optional<SpeakerCodeSpan> SpeakerCodePattern::search(std::u32string_view text, size_t pos, size_t endpos) const
{
    SpeakerCodeSpan span;
    if (detail::scan_speaker_code(units_of(text), pos, endpos, span.start, span.end)) {
        return span;
    }
    return std::nullopt;
}

SpeakerCodeIterator SpeakerCodePattern::finditer(const CodePointText &text, size_t pos, size_t endpos) const
{
    return SpeakerCodeIterator(text, pos, endpos);
}

std::vector<SpeakerCodeSpan> SpeakerCodePattern::find_spans(const CodePointText &text) const
{
    std::vector<SpeakerCodeSpan> spans;
    for_each(text, [&](const SpeakerCodeSpan &span) { spans.push_back(span); });
    return spans;
}

std::vector<SpeakerCodeSpan> SpeakerCodePattern::find_spans(std::u32string_view text) const
{
    std::vector<SpeakerCodeSpan> spans;
    for_each_units(units_of(text), [&](const SpeakerCodeSpan &span) { spans.push_back(span); });
    return spans;
}

// --- Comment masking ----------------------------------------------------------------------

CodePointText mask_parenthetical_comments(const CodePointText &text, const CancelEvent *cancel_event)
{
    const std::vector<Range> ranges =
        text.visit([&](const auto &units) { return comment_ranges_if_any(units, cancel_event); });
    if (ranges.empty()) {
        return text;
    }
    return text.edited([&](auto units) { apply_comment_mask(units, ranges); });
}

// Flattens the ranges into start, end, start, end: "a(b)c(d)" gives 1, 4, 5, 8. Offsets are stored
// in 32 bits, so the text has to be shorter than 2^32 code points.
std::vector<uint32_t> parenthetical_comment_spans(const CodePointText &text)
{
    const std::vector<Range> ranges = text.visit([&](const auto &units) { return comment_ranges_if_any(units, nullptr); });
    std::vector<uint32_t> spans;
    spans.reserve(ranges.size() * 2);
    for (const Range &range : ranges) {
        spans.push_back(static_cast<uint32_t>(range.first));
        spans.push_back(static_cast<uint32_t>(range.second));
    }
    return spans;
}

std::u32string mask_parenthetical_comments(std::u32string_view text, const CancelEvent *cancel_event)
{
    // The copy is a temporary, so this call picks the rvalue overload, which edits that copy in
    // place.
    return mask_parenthetical_comments(std::u32string(text), cancel_event);
}

std::u32string mask_parenthetical_comments(std::u32string &&text, const CancelEvent *cancel_event)
{
    // All ranges are collected before the first character is written, so a cancellation thrown by
    // the scan leaves text unmodified.
    apply_comment_mask(text, comment_ranges_if_any(units_of(text), cancel_event));
    return std::move(text);
}

QString mask_parenthetical_comments(const QString &text, const CancelEvent *cancel_event)
{
    // Without a "(" there is not even an unclosed comment, so the conversion to code points and
    // back can be skipped.
    if (!text.contains(QLatin1Char('('))) {
        return text;
    }
    return to_q(mask_parenthetical_comments(std::u32string_view(code_points_of(text)), cancel_event));
}

// --- Speaker-code masking -------------------------------------------------------------------

CodePointText mask_speaker_codes(const CodePointText &text)
{
    // A "[" alone is not enough to start an edit: it must be closed on the same line.
    if (!has_speaker_code(text)) {
        return text;
    }
    return text.edited([](auto units) { apply_speaker_mask(units); });
}

std::u32string mask_speaker_codes(std::u32string_view text)
{
    std::u32string out(text);
    apply_speaker_mask(out);
    return out;
}

QString mask_speaker_codes(const QString &text)
{
    // A "[" is necessary for a code but does not prove one. This test only spares the conversion;
    // the mask itself decides.
    if (!text.contains(QLatin1Char('['))) {
        return text;
    }
    return to_q(mask_speaker_codes(std::u32string_view(code_points_of(text))));
}

// --- Both -------------------------------------------------------------------------------------

CodePointText mask_annotations(const CodePointText &text)
{
    const std::vector<Range> ranges =
        text.visit([&](const auto &units) { return comment_ranges_if_any(units, nullptr); });
    if (ranges.empty()) {
        return mask_speaker_codes(text);
    }
    return text.edited([&](auto units) {
        // Comments must go first. In "(a [b) c]" the comment covers [0, 6) and takes the "[" with
        // it, so " c]" stays visible. Blanking codes first would remove the ")" too, and the
        // comment would then run to the end of the text.
        apply_comment_mask(units, ranges);
        apply_speaker_mask(units);
    });
}

std::u32string mask_annotations(std::u32string_view text)
{
    // The comment mask returns a string owned by this function, so the codes can be blanked in it
    // without another copy.
    std::u32string out = mask_parenthetical_comments(text, nullptr);
    apply_speaker_mask(out);
    return out;
}

QString mask_annotations(const QString &text)
{
    if (!text.contains(QLatin1Char('(')) && !text.contains(QLatin1Char('['))) {
        return text;
    }
    return to_q(mask_annotations(std::u32string_view(code_points_of(text))));
}

// --- Listing codes ----------------------------------------------------------------------------

std::vector<std::u32string> find_speaker_codes(const CodePointText &text)
{
    // A comment inside a code leaves its spaces in the listed text: "[a(b)c]" gives "a", three
    // spaces and "c". The masked string is a temporary, and inner_texts copies each code out of it
    // before it is destroyed.
    return inner_texts(mask_parenthetical_comments(text).to_utf32());
}

std::vector<std::u32string> find_speaker_codes(std::u32string_view text)
{
    return inner_texts(mask_parenthetical_comments(text, nullptr));
}

QStringList find_speaker_codes(const QString &text)
{
    QStringList codes;
    if (!text.contains(QLatin1Char('['))) {
        return codes;
    }
    for (const std::u32string &code : find_speaker_codes(std::u32string_view(code_points_of(text)))) {
        codes.append(to_q(code));
    }
    return codes;
}

}  // namespace veldran::text_processing
