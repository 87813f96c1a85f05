/*
 * Writes JSON values as text and reads text back into values, following the behaviour of Python's
 * json module. Writing walks the value recursively and appends to one output string; reading is a
 * recursive descent over the text with a single position that each parse step moves past what it
 * consumed. Both directions check UTF-8 through the same decoder and report trouble by throwing
 * JsonError. The writer and the reader are created afresh for each call, so calls share no state.
 */
#include "base/python_json.h"

#include "base/python_number.h"
#include "base/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace veldran::py {

namespace {

// Decodes one code point at text[pos], advancing pos; false for malformed UTF-8.
bool decode_utf8(std::string_view text, std::size_t &pos, char32_t &out)
{
    const std::size_t length =
        utf8::decode_at(reinterpret_cast<const unsigned char *>(text.data()), text.size(), pos, out);
    // A malformed sequence has length 0, so pos then stays on the offending byte.
    pos += length;
    return length != 0;
}

// ---- writer --------------------------------------------------------------------------------

void append_u_escape(std::string &out, unsigned value)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    out.push_back(hex[(value >> 12) & 0xF]);
    out.push_back(hex[(value >> 8) & 0xF]);
    out.push_back(hex[(value >> 4) & 0xF]);
    out.push_back(hex[value & 0xF]);
}

// Appends text as a quoted JSON string. ASCII is handled byte by byte and anything above it as a
// whole code point, so malformed UTF-8 is noticed even when the bytes would be copied unchanged.
void encode_string(std::string &out, std::string_view text, bool ensure_ascii)
{
    out.push_back('"');
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            ++pos;
            // The continue statements go on with the next character of the loop; only the default
            // case drops out to the general rule below.
            switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            default:
                break;
            }
            // With ensure_ascii Python escapes everything outside space..tilde, DEL too.
            if (c < 0x20 || (ensure_ascii && c == 0x7F)) {
                append_u_escape(out, c);
            } else {
                out.push_back(static_cast<char>(c));
            }
            continue;
        }
        const std::size_t start = pos;
        char32_t cp = 0;
        if (!decode_utf8(text, pos, cp)) {
            throw JsonError("string is not valid UTF-8");
        }
        if (!ensure_ascii) {
            // The source bytes were just checked by the decoder, so they are copied instead of
            // being encoded again.
            out.append(text.substr(start, pos - start));
        } else if (cp < 0x10000) {
            append_u_escape(out, static_cast<unsigned>(cp));
        } else {
            const char32_t v = cp - 0x10000;
            append_u_escape(out, static_cast<unsigned>(0xD800 + (v >> 10)));
            append_u_escape(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        }
    }
    out.push_back('"');
}

// Serialises one value tree under fixed options. The two separators are settled once at
// construction, and the nesting level travels as an argument, so the object itself does not change
// while writing.
class Writer {
public:
    // When indent is set, the default item separator is a bare comma, because a newline follows it
    // and a space would be left at the line end. A separator given by the caller wins in both
    // cases.
    explicit Writer(const DumpOptions &options)
        : options_(options),
          item_separator_(options.item_separator ? *options.item_separator : std::string(options.indent ? "," : ", ")),
          key_separator_(options.key_separator ? *options.key_separator : std::string(": "))
    {
    }

    // Appends one value to out; the array and object writers call back here for their members. The
    // level matters only for indentation and is that of the value itself, so members are written
    // at level + 1.
    void write(std::string &out, const ordered_json &value, int level)
    {
        using Type = ordered_json::value_t;
        switch (value.type()) {
        case Type::null:
            out += "null";
            return;
        case Type::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Type::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            return;
        // Unsigned numbers need their own case, since values above the signed 64-bit maximum would
        // not survive a read as int64.
        case Type::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            return;
        case Type::number_float:
            write_float(out, value.get<double>());
            return;
        case Type::string:
            encode_string(out, value.get_ref<const std::string &>(), options_.ensure_ascii);
            return;
        case Type::array:
            write_array(out, value, level);
            return;
        case Type::object:
            write_object(out, value, level);
            return;
        case Type::binary:
        case Type::discarded:
            break;
        }
        throw JsonError("value is not JSON serializable");
    }

private:
    void write_float(std::string &out, double x)
    {
        // Finite numbers take their Python repr. The others have no form in standard JSON, so they
        // are written as Python's words for them only when allow_nan permits it.
        if (std::isfinite(x)) {
            out += repr(x);
            return;
        }
        if (!options_.allow_nan) {
            throw JsonError("Out of range float values are not JSON compliant");
        }
        out += std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity");
    }

    // The text between items (and after the opening bracket) at a nesting level.
    std::string newline_indent(int level) const
    {
        // Reads the indent option without testing it, so call this only when indent is set. A
        // negative indent counts as 0 and gives a newline alone; indent 2 at level 3 gives a
        // newline and six spaces.
        const int width = std::max(0, *options_.indent) * level;
        return "\n" + std::string(static_cast<std::size_t>(width), ' ');
    }

    void write_array(std::string &out, const ordered_json &value, int level)
    {
        // An empty array stays on one line even when indentation is on.
        if (value.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        std::string separator = item_separator_;
        if (options_.indent) {
            const std::string inner = newline_indent(level + 1);
            out += inner;
            // The line break becomes part of the separator. With indent 2 at the outermost level,
            // the separator is a comma, a newline and two spaces, so the loop below needs no
            // indentation logic.
            separator += inner;
        }
        bool first = true;
        for (const auto &item : value) {
            if (!first) {
                out += separator;
            }
            first = false;
            write(out, item, level + 1);
        }
        if (options_.indent) {
            // The closing bracket goes back to the level of the array itself, one step left of its
            // items.
            out += newline_indent(level);
        }
        out.push_back(']');
    }

    void write_object(std::string &out, const ordered_json &value, int level)
    {
        if (value.empty()) {
            out += "{}";
            return;
        }
        // Pointers are collected so that sorting reorders neither the value nor copies of it. They
        // stay valid because the value is not modified during writing.
        std::vector<std::pair<const std::string *, const ordered_json *>> members;
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            members.emplace_back(&it.key(), &it.value());
        }
        if (options_.sort_keys) {
            // UTF-8 byte order is code-point order, which is how Python compares str.
            std::stable_sort(members.begin(), members.end(),
                             [](const auto &a, const auto &b) { return *a.first < *b.first; });
        }
        out.push_back('{');
        std::string separator = item_separator_;
        if (options_.indent) {
            const std::string inner = newline_indent(level + 1);
            out += inner;
            separator += inner;
        }
        bool first = true;
        // Members come in insertion order unless sort_keys rearranged the list above.
        for (const auto &[key, member] : members) {
            if (!first) {
                out += separator;
            }
            first = false;
            encode_string(out, *key, options_.ensure_ascii);
            out += key_separator_;
            write(out, *member, level + 1);
        }
        if (options_.indent) {
            out += newline_indent(level);
        }
        out.push_back('}');
    }

    // Held by reference, so the options must outlive the writer.
    const DumpOptions &options_;
    const std::string item_separator_;
    const std::string key_separator_;
};

// ---- reader --------------------------------------------------------------------------------

// Python's own recursion limit stops deeply nested input; this keeps the stack safe.
constexpr int max_depth = 1000;

// Parses one complete document. Every parse method expects pos_ at the first character of its
// construct and leaves it just behind the last one; whitespace between tokens is skipped by the
// callers, not by parse_value.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    ordered_json parse_document()
    {
        // Without this test the mark would be reported as a missing value; the message names the
        // real cause.
        if (text_.size() >= 3 && text_.substr(0, 3) == "\xEF\xBB\xBF") {
            fail("Unexpected UTF-8 BOM (decode using utf-8-sig)", 0);
        }
        skip_whitespace();
        ordered_json value = parse_value(0);
        skip_whitespace();
        // Catches anything left after the first value, including input such as "01", where the
        // number ends after the 0.
        if (pos_ != text_.size()) {
            fail("Extra data", pos_);
        }
        return value;
    }

private:
    [[noreturn]] void fail(const std::string &what, std::size_t at) const
    {
        // Python counts lines, columns and chars in code points.
        std::size_t line = 1;
        std::size_t column = 0;
        std::size_t chars = 0;
        for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text_[i]);
            // Continuation bytes (10xxxxxx) belong to a character already counted at its first
            // byte.
            if ((c & 0xC0) == 0x80) {
                continue;
            }
            ++chars;
            ++column;
            if (c == '\n') {
                ++line;
                column = 0;
            }
        }
        throw JsonError(what + ": line " + std::to_string(line) + " column " + std::to_string(column + 1) + " (char " +
                        std::to_string(chars) + ")");
    }

    void skip_whitespace()
    {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // Near the end of the text substr returns a shorter piece, which simply compares unequal. The
    // position must not lie beyond the end, or substr throws.
    bool starts_with(std::string_view word) const { return text_.substr(pos_, word.size()) == word; }

    // Picks the parser from the first character. A misspelt word such as "nul" leaves the switch
    // and ends in "Expecting value". What follows a complete word is left to the caller, so
    // "nullx" fails there as a missing delimiter or as extra data.
    ordered_json parse_value(int depth)
    {
        if (pos_ >= text_.size()) {
            fail("Expecting value", pos_);
        }
        const char c = text_[pos_];
        switch (c) {
        case '"':
            return ordered_json(parse_string());
        case '{':
            return parse_object(depth + 1);
        case '[':
            return parse_array(depth + 1);
        case 'n':
            if (starts_with("null")) {
                pos_ += 4;
                return ordered_json(nullptr);
            }
            break;
        case 't':
            if (starts_with("true")) {
                pos_ += 4;
                return ordered_json(true);
            }
            break;
        case 'f':
            if (starts_with("false")) {
                pos_ += 5;
                return ordered_json(false);
            }
            break;
        case 'N':
            if (starts_with("NaN")) {
                pos_ += 3;
                return ordered_json(std::numeric_limits<double>::quiet_NaN());
            }
            break;
        case 'I':
            if (starts_with("Infinity")) {
                pos_ += 8;
                return ordered_json(std::numeric_limits<double>::infinity());
            }
            break;
        // A minus sign may begin either -Infinity or a number; only the former returns here, the
        // rest goes on to parse_number.
        case '-':
            if (starts_with("-Infinity")) {
                pos_ += 9;
                return ordered_json(-std::numeric_limits<double>::infinity());
            }
            break;
        default:
            break;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return parse_number();
        }
        fail("Expecting value", pos_);
    }

    // First finds the extent of the number by the JSON grammar, then converts exactly that piece.
    // Whether a fraction or an exponent was seen decides the type: 100 is an integer, while 100.0
    // and 1e2 are floats.
    ordered_json parse_number()
    {
        const std::size_t start = pos_;
        // The bounds test lets the scans below look one place ahead at the end of the text.
        const auto digit = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
        std::size_t i = pos_;
        if (text_[i] == '-') {
            ++i;
        }
        if (!digit(i)) {
            fail("Expecting value", start);
        }
        if (text_[i] == '0') {
            ++i;  // a leading zero stands alone; "01" reads 0 and then fails as extra data
        } else {
            while (digit(i)) {
                ++i;
            }
        }
        bool is_float = false;
        // A point counts only with a digit behind it. In "1.x" the number ends at 1 and the caller
        // then meets the point.
        if (i < text_.size() && text_[i] == '.' && digit(i + 1)) {
            is_float = true;
            i += 1;
            while (digit(i)) {
                ++i;
            }
        }
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            // The exponent is tried with a separate index, so that "1e+" leaves i before the "e"
            // when no digit follows.
            std::size_t j = i + 1;
            if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) {
                ++j;
            }
            if (digit(j)) {
                is_float = true;
                i = j;
                while (digit(i)) {
                    ++i;
                }
            }
        }
        pos_ = i;
        const std::string_view number = text_.substr(start, i - start);
        if (!is_float) {
            // Signed 64 bits are tried first and unsigned only for what does not fit:
            // 9223372036854775807 is stored signed, 9223372036854775808 unsigned. From
            // 18446744073709551616 upwards, and below the signed minimum, the number is refused
            // rather than rounded to a float.
            std::int64_t value = 0;
            auto result = std::from_chars(number.data(), number.data() + number.size(), value);
            if (result.ec == std::errc()) {
                return ordered_json(value);
            }
            if (number[0] != '-') {
                std::uint64_t big = 0;
                result = std::from_chars(number.data(), number.data() + number.size(), big);
                if (result.ec == std::errc()) {
                    return ordered_json(big);
                }
            }
            fail("Integer too large for 64 bits", start);
        }
        double value = 0.0;
        // from_chars ignores the locale, so the decimal point is read the same everywhere.
        const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            value = out_of_range_value(number);
        }
        return ordered_json(value);
    }

    // float() gives an infinity for overflow and a signed zero for underflow, where
    // from_chars only reports the range error.
    static double out_of_range_value(std::string_view number)
    {
        const bool negative = number[0] == '-';
        // Without an exponent the search gives npos, which min turns into the full length, so the
        // mantissa is then the whole number.
        const std::size_t e = std::min(number.find_first_of("eE"), number.size());
        const std::string_view mantissa = number.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
        const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
        const std::string_view whole = mantissa.substr(0, point);
        const std::string_view fraction = point < mantissa.size() ? mantissa.substr(point + 1) : std::string_view();
        // The value lies in [10^(m-1), 10^m) times 10^exponent.
        long m = 0;
        const std::size_t first_whole = whole.find_first_not_of('0');
        if (first_whole != std::string_view::npos) {
            // Leading zeros do not count. For "123.4e400" m is 3, and for "0.001e-400" the branch
            // below finds two zeros before the 1 and gives -2.
            m = static_cast<long>(whole.size() - first_whole);
        } else {
            const std::size_t first_fraction = fraction.find_first_not_of('0');
            // A mantissa of zeros only has no magnitude. Half the minimum keeps the sum with the
            // exponent negative and leaves room for that addition without overflow.
            m = first_fraction == std::string_view::npos ? std::numeric_limits<long>::min() / 2
                                                         : -static_cast<long>(first_fraction);
        }
        long exponent = 0;
        if (e < number.size()) {
            const char *first = number.data() + e + 1;
            const bool negative_exponent = *first == '-';
            if (*first == '+' || *first == '-') {
                ++first;
            }
            // An exponent too long for a long makes from_chars fail, and is capped like a merely
            // huge one. The sign was skipped before and is applied afterwards, so the cap holds in
            // both directions.
            if (std::from_chars(first, number.data() + number.size(), exponent).ec != std::errc() ||
                exponent > 100000000) {
                exponent = 100000000;  // beyond any double either way
            }
            if (negative_exponent) {
                exponent = -exponent;
            }
        }
        // A positive sum means the value is at least 1, so the range error can only have been
        // overflow; otherwise it was underflow. For "1e400" the sum is 401, giving infinity; for
        // "-1e-400" it is -399, giving -0.0.
        const double value = m + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }

    // Reads the four digits from at on without moving pos_. The errors point at at - 1, the "u" of
    // the escape.
    unsigned read_hex4(std::size_t at) const
    {
        if (at + 4 > text_.size()) {
            fail("Invalid \\uXXXX escape", at - 1);
        }
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            const char c = text_[i];
            // Each digit shifts the earlier ones up by four bits, so "00e9" ends as 0xE9.
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail("Invalid \\uXXXX escape", at - 1);
            }
        }
        return value;
    }

    // Reads a string from its opening quote and returns the decoded UTF-8 text without quotes.
    // Values and object keys both come through here, so the same escape and control character
    // rules apply to them.
    std::string parse_string()
    {
        const std::size_t start = pos_;
        ++pos_;  // opening quote
        std::string out;
        while (true) {
            if (pos_ >= text_.size()) {
                // Reported at the opening quote, since the end of the text says nothing about
                // which string was left open.
                fail("Unterminated string starting at", start);
            }
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20) {
                fail("Invalid control character at", pos_);
            }
            if (c >= 0x80) {
                char32_t cp = 0;
                const std::size_t from = pos_;
                if (!decode_utf8(text_, pos_, cp)) {
                    fail("Invalid UTF-8", from);
                }
                // Copied whole once the sequence has proved valid; everything added to out is
                // therefore complete UTF-8.
                out.append(text_.substr(from, pos_ - from));
                continue;
            }
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                ++pos_;
                continue;
            }
            // A backslash as the last byte has no escape letter to read.
            if (pos_ + 1 >= text_.size()) {
                fail("Unterminated string starting at", start);
            }
            const char escape = text_[pos_ + 1];
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out.push_back(escape);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                char32_t cp = read_hex4(pos_ + 2);
                // Moves past the whole escape before looking for a second one; read_hex4 has
                // already made sure these six characters exist.
                pos_ += 6;
                if (cp >= 0xD800 && cp <= 0xDBFF && starts_with("\\u")) {
                    const unsigned low = read_hex4(pos_ + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        pos_ += 6;
                    }
                }
                if (cp >= 0xD800 && cp <= 0xDFFF) {
                    cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
                }
                utf8::append(out, cp);
                // Skips the step of two at the loop's end, which fits only the one-letter escapes.
                continue;
            }
            default:
                fail("Invalid \\escape", pos_);
            }
            pos_ += 2;
        }
    }

    ordered_json parse_array(int depth)
    {
        // The outermost container has depth 1, so 1000 levels are accepted and the next one fails
        // before recursing further.
        if (depth > max_depth) {
            fail("Nesting too deep", pos_);
        }
        ++pos_;  // [
        ordered_json array = ordered_json::array();
        skip_whitespace();
        // The empty array is settled here, because inside the loop a value is required. That is
        // also why a trailing comma fails: "[1,]" reaches parse_value at the bracket.
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return array;
        }
        while (true) {
            skip_whitespace();
            array.push_back(parse_value(depth));
            skip_whitespace();
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return array;
            }
            if (pos_ >= text_.size() || text_[pos_] != ',') {
                fail("Expecting ',' delimiter", pos_);
            }
            ++pos_;
        }
    }

    ordered_json parse_object(int depth)
    {
        if (depth > max_depth) {
            fail("Nesting too deep", pos_);
        }
        ++pos_;  // {
        ordered_json object = ordered_json::object();
        skip_whitespace();
        // As with arrays, only a directly closed object may lack a member; after a comma the loop
        // insists on another key.
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return object;
        }
        while (true) {
            skip_whitespace();
            // Must precede parse_string, which steps over the first character without checking
            // that it is a quote.
            if (pos_ >= text_.size() || text_[pos_] != '"') {
                fail("Expecting property name enclosed in double quotes", pos_);
            }
            std::string key = parse_string();
            skip_whitespace();
            if (pos_ >= text_.size() || text_[pos_] != ':') {
                fail("Expecting ':' delimiter", pos_);
            }
            ++pos_;
            skip_whitespace();
            // A repeated key keeps its first place and takes the last value, as a dict does.
            object[key] = parse_value(depth);
            skip_whitespace();
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return object;
            }
            if (pos_ >= text_.size() || text_[pos_] != ',') {
                fail("Expecting ',' delimiter", pos_);
            }
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// The writer lives only within this call, so the reference it keeps to the options stays valid. If
// it throws, the partial text is discarded.
std::string dumps(const ordered_json &value, const DumpOptions &options)
{
    std::string out;
    Writer(options).write(out, value, 0);
    return out;
}

// Adds the quotes and escapes of a single string to existing output. When malformed UTF-8 makes it
// throw, out keeps what was appended up to that point.
void append_dumped_text(std::string &out, std::string_view text, bool ensure_ascii)
{
    encode_string(out, text, ensure_ascii);
}

ordered_json loads(std::string_view text) { return Reader(text).parse_document(); }

// Python's truth value of the data: zero, null, false and empty texts or containers are false, so
// the string "0" is true.
bool truth(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
        return false;
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case ordered_json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case ordered_json::value_t::number_float:
        // NaN differs from 0.0 and counts as true, as in Python; negative zero counts as false.
        return value.get<double>() != 0.0;
    case ordered_json::value_t::string:
        // The text itself has to be asked, since empty() on a JSON string value returns false
        // whatever its length.
        return !value.get_ref<const std::string &>().empty();
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
    case ordered_json::value_t::binary:
        return !value.empty();
    }
    return false;
}

}  // namespace veldran::py
