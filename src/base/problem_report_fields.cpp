/*
 * Renders report values as text and decides whether a reply address has an acceptable form. A JSON
 * value becomes UTF-8 text and then code points, while a QString goes straight to code points;
 * both end in the same address check. No state is kept between calls.
 */
#include "base/problem_report_fields.h"

#include "base/python_number.h"
#include "base/python_text.h"
#include "base/utf8.h"

#include <algorithm>

namespace veldran {

bool is_problem_report_category(std::string_view key)
{
    return std::any_of(PROBLEM_REPORT_CATEGORIES.begin(), PROBLEM_REPORT_CATEGORIES.end(),
                       [key](const ProblemReportCategory &category) { return category.key == key; });
}

std::string report_value_text(const ordered_json &value)
{
    // The JSON type decides, not the look of the text: the number 0 gives the empty text, the
    // string "0" stays "0".
    switch (value.type()) {
    case ordered_json::value_t::null:
        return {};
    case ordered_json::value_t::boolean:
        return value.get<bool>() ? "True" : "";
    case ordered_json::value_t::number_integer: {
        const auto n = value.get<std::int64_t>();
        return n == 0 ? std::string() : std::to_string(n);
    }
    case ordered_json::value_t::number_unsigned: {
        const auto n = value.get<std::uint64_t>();
        return n == 0 ? std::string() : std::to_string(n);
    }
    case ordered_json::value_t::number_float: {
        const double x = value.get<double>();
        // Negative zero equals 0.0 and also gives the empty text; NaN does not, so it goes to
        // repr.
        return x == 0.0 ? std::string() : py::repr(x);
    }
    case ordered_json::value_t::string:
        return value.get<std::string>();
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
        return value.empty() ? std::string() : py::dumps(value);
    default:
        return {};
    }
}

std::u32string decode_report_text(std::string_view utf8_text)
{
    std::u32string out;
    out.reserve(utf8_text.size());
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8_text.data());
    std::size_t i = 0;
    while (i < utf8_text.size()) {
        char32_t c = 0;
        const std::size_t length = utf8::decode_at(bytes, utf8_text.size(), i, c);
        if (length == 0) {
            // Only one byte is skipped after a failure, so a good character right behind a broken
            // one survives: E2 82 41 gives two U+FFFD and then "A".
            out.push_back(U'\uFFFD');
            ++i;
        } else {
            out.push_back(c);
            i += length;
        }
    }
    return out;
}

std::string encode_report_text(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        utf8::append(out, c);
    }
    return out;
}

namespace {

bool is_ascii_alnum(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

bool is_local_part_character(char32_t c)
{
    return is_ascii_alnum(c) || std::u32string_view(U".!#$%&'*+/=?^_`{|}~-").find(c) != std::u32string_view::npos;
}

bool valid_domain_label(std::u32string_view label)
{
    // The empty test must come first, since front() and back() need a character. Hyphens may stand
    // only inside a label: "a-b" passes, "-ab" does not.
    if (label.empty() || label.size() > 63 || !is_ascii_alnum(label.front()) || !is_ascii_alnum(label.back())) {
        return false;
    }
    return std::all_of(label.begin(), label.end(), [](char32_t c) { return is_ascii_alnum(c) || c == U'-'; });
}

bool valid_email_text(std::u32string_view text)
{
    text = py::strip(text);
    if (text.empty()) {
        return true;
    }
    const std::size_t at = text.find(U'@');
    // The index of the first '@' is also the length of the local part, so 1 to 64 characters are
    // allowed. A second '@' lands in the domain and fails there.
    if (at == std::u32string_view::npos || at == 0 || at > 64) {
        return false;
    }
    const std::u32string_view local = text.substr(0, at);
    if (!std::all_of(local.begin(), local.end(), is_local_part_character)) {
        return false;
    }
    std::u32string_view domain = text.substr(at + 1);
    std::size_t labels = 0;
    while (true) {
        const std::size_t dot = domain.find(U'.');
        if (!valid_domain_label(domain.substr(0, dot))) {
            return false;
        }
        ++labels;
        if (dot == std::u32string_view::npos) {
            break;
        }
        domain.remove_prefix(dot + 1);
    }
    // "a@localhost" has one label and is refused.
    return labels >= 2;
}

}  // namespace

bool valid_problem_report_email(const ordered_json &value)
{
    return valid_email_text(decode_report_text(report_value_text(value)));
}

bool valid_problem_report_email(const QString &value)
{
    // Surrogate pairs become single code points here; a null QString yields none and passes as
    // blank.
    const QVector<uint> ucs4 = value.toUcs4();
    std::u32string text;
    text.reserve(static_cast<std::size_t>(ucs4.size()));
    for (const uint c : ucs4) {
        text.push_back(static_cast<char32_t>(c));
    }
    return valid_email_text(text);
}

}  // namespace veldran
