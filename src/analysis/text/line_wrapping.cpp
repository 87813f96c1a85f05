#include "analysis/text/line_wrapping.h"

#include "analysis/text/text_processing_cancel.h"
#include "base/python_text.h"

namespace veldran::text_processing {

namespace {

// One code point of UTF-32 or UTF-16 text at a unit position and the units it takes; an
// unpaired surrogate is one code point, as code_points_of makes it.
struct CodePoint {
    char32_t value;
    size_t units;
};
CodePoint code_point_at(const char32_t *text, size_t, size_t at) { return {text[at], 1}; }
CodePoint code_point_at(const char16_t *text, size_t size, size_t at)
{
    const char32_t high = text[at];
    if (high >= 0xD800 && high <= 0xDBFF && at + 1 < size && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
        return {0x10000 + ((high - 0xD800) << 10) + (text[at + 1] - 0xDC00), 2};
    }
    return {high, 1};
}

// The cutting, walking the text forwards so that UTF-16 needs no code-point copy: lengths
// and distances count code points, the ranges are in units. Whitespace is never a
// surrogate, so stripping goes unit by unit.
template <typename Unit>
std::vector<TextRange> ranges_in_units(const Unit *text, size_t size, long long target_characters,
                                       const CancelEvent *cancel_event)
{
    if (target_characters < 1) {
        throw InvalidArgumentError("target_characters must be at least 1");
    }
    size_t begin = 0;
    size_t end = size;
    while (begin < end && py::is_space(text[begin])) {
        ++begin;
    }
    while (end > begin && py::is_space(text[end - 1])) {
        --end;
    }
    if (begin == end) {
        return {TextRange{0, 0}};
    }
    size_t remaining_points = 0;
    for (size_t at = begin; at < end; at += code_point_at(text, size, at).units) {
        ++remaining_points;
    }
    const size_t target = static_cast<size_t>(target_characters);
    constexpr size_t none = static_cast<size_t>(-1);
    std::vector<TextRange> ranges;
    while (remaining_points > target) {
        _check_cancelled(cancel_event);
        // The last whitespace at or before the target and the first one after it, as unit
        // positions and code-point indices. Past the target the walk stops once a space
        // could no longer be nearer than the one before it (a tie goes left).
        size_t left_unit = none;
        size_t left_index = 0;
        size_t right_unit = none;
        size_t right_index = 0;
        size_t index = 0;
        for (size_t at = begin; at < end; ++index) {
            if (index > target && left_unit != none && index - target >= target - left_index) {
                break;
            }
            const CodePoint c = code_point_at(text, size, at);
            if (py::is_space(c.value)) {
                if (index <= target) {
                    left_unit = at;
                    left_index = index;
                } else {
                    right_unit = at;
                    right_index = index;
                    break;
                }
            }
            at += c.units;
        }
        if (left_unit == none && right_unit == none) {
            break;  // no whitespace at all: the rest stays whole
        }
        size_t boundary = left_unit;
        size_t boundary_index = left_index;
        if (left_unit == none || (right_unit != none && target - left_index > right_index - target)) {
            boundary = right_unit;
            boundary_index = right_index;
        }
        size_t line_end = boundary;
        while (line_end > begin && py::is_space(text[line_end - 1])) {
            --line_end;
        }
        if (line_end > begin) {
            ranges.push_back(TextRange{begin, line_end});
        }
        remaining_points -= boundary_index;
        begin = boundary;
        while (begin < end && py::is_space(text[begin])) {
            ++begin;
            --remaining_points;
        }
    }
    if (begin < end) {
        ranges.push_back(TextRange{begin, end});
    }
    return ranges;
}

}  // namespace

std::vector<TextRange> wrapped_line_ranges(std::u32string_view text, long long target_characters,
                                           const CancelEvent *cancel_event)
{
    return ranges_in_units(text.data(), text.size(), target_characters, cancel_event);
}

std::vector<TextRange> wrapped_utf16_line_ranges(const QString &text, long long target_characters,
                                                 const CancelEvent *cancel_event)
{
    return ranges_in_units(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()),
                           target_characters, cancel_event);
}

std::vector<std::u32string> wrap_at_nearest_space(std::u32string_view text, long long target_characters,
                                                  const CancelEvent *cancel_event)
{
    std::vector<std::u32string> wrapped_lines;
    for (const TextRange &range : wrapped_line_ranges(text, target_characters, cancel_event)) {
        wrapped_lines.emplace_back(text.substr(range.begin, range.end - range.begin));
    }
    return wrapped_lines;
}

QStringList wrap_at_nearest_space(const QString &text, long long target_characters, const CancelEvent *cancel_event)
{
    QStringList lines;
    for (const TextRange &range : wrapped_utf16_line_ranges(text, target_characters, cancel_event)) {
        lines.append(text.mid(static_cast<int>(range.begin), static_cast<int>(range.end - range.begin)));
    }
    return lines;
}

}  // namespace veldran::text_processing
