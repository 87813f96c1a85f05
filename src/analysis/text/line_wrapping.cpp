#include "analysis/text/line_wrapping.h"

#include "base/code_point_text.h"

#include "analysis/text/text_processing_cancel.h"
#include "base/python_text.h"

namespace veldran::text_processing {

std::vector<TextRange> wrapped_line_ranges(std::u32string_view text, long long target_characters,
                                           const CancelEvent *cancel_event)
{
    if (target_characters < 1) {
        throw InvalidArgumentError("target_characters must be at least 1");
    }
    std::u32string_view remaining = py::strip(text);
    if (remaining.empty()) {
        return {TextRange{0, 0}};
    }
    const auto offset_of = [text](std::u32string_view part) { return static_cast<size_t>(part.data() - text.data()); };
    const size_t target = static_cast<size_t>(target_characters);
    std::vector<TextRange> ranges;
    while (remaining.size() > target) {
        _check_cancelled(cancel_event);
        // The last whitespace at or before the target, and the first one after it.
        size_t left_boundary = std::u32string_view::npos;
        for (size_t i = target + 1; i-- > 0;) {
            if (py::is_space(remaining[i])) {
                left_boundary = i;
                break;
            }
        }
        size_t right_boundary = std::u32string_view::npos;
        for (size_t i = target + 1; i < remaining.size(); ++i) {
            if (py::is_space(remaining[i])) {
                right_boundary = i;
                break;
            }
        }
        if (left_boundary == std::u32string_view::npos && right_boundary == std::u32string_view::npos) {
            break;  // no whitespace at all: the rest stays whole
        }
        size_t boundary;
        if (left_boundary == std::u32string_view::npos) {
            boundary = right_boundary;
        } else if (right_boundary == std::u32string_view::npos) {
            boundary = left_boundary;
        } else {
            boundary = (target - left_boundary <= right_boundary - target) ? left_boundary : right_boundary;
        }
        const std::u32string_view line = py::rstrip(remaining.substr(0, boundary));
        remaining = py::lstrip(remaining.substr(boundary));
        if (!line.empty()) {
            ranges.push_back(TextRange{offset_of(line), offset_of(line) + line.size()});
        }
    }
    if (!remaining.empty()) {
        ranges.push_back(TextRange{offset_of(remaining), offset_of(remaining) + remaining.size()});
    }
    return ranges;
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
    for (const std::u32string &line : wrap_at_nearest_space(code_points_of(text), target_characters, cancel_event)) {
        lines.append(qstring_from_code_points(line));
    }
    return lines;
}

}  // namespace veldran::text_processing
