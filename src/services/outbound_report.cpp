/*
 * Turns a local crash record or a filled-in problem form into a new JSON object for sending, and
 * that object into the text of the request body. Both builders check member by member and throw
 * InvalidValueError at the first bad one, so a caller gets a complete object or none. The crash
 * path tolerates unknown members, which it drops, and fills in some absent ones; the problem path
 * demands an exact set of keys. Texts pass through the shared validators and diagnostics through
 * the sanitiser, and nothing is kept between calls.
 */
#include "services/outbound_report.h"

#include "base/problem_report_fields.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "services/diagnostics_sanitiser.h"

#include <algorithm>
#include <cmath>

namespace veldran::services {

namespace {

// Takes names such as ValueError or socket.timeout and refuses 3Error or .x. The test for empty
// text must come first, because front() and begin() + 1 need at least one character.
bool is_error_type(std::string_view text)
{
    const auto head = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    return !text.empty() && text.size() <= 80 && head(text.front()) &&
           std::all_of(text.begin() + 1, text.end(),
                       [&head](char c) { return head(c) || (c >= '0' && c <= '9') || c == '.'; });
}

std::string lowered(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

// str() of a non-text value.
std::string printed_text(const Json &value)
{
    if (value.is_null()) {
        return "None";
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "True" : "False";
    }
    const std::string text = report_value_text(value);
    // A number whose text comes back empty is given its zero form, so it does not print as
    // nothing.
    return text.empty() && value.is_number() ? (value.is_number_float() ? "0.0" : "0") : text;
}

// The identifier read as text: a non-text by its printed form, null as text that never
// matches. Python's lower() would also fold non-ASCII letters, none of which can match.
std::string identifier_text(const Json &value)
{
    return lowered(value.is_string() ? value.get<std::string>() : printed_text(value));
}

// The fallback stands in for an absent key alone: a key that is present with null gives null. The
// result is a copy, independent of the object.
Json member_or(const Json &object, const char *key, Json fallback)
{
    const auto found = object.find(key);
    return found == object.end() ? fallback : *found;
}

// int() of a frame's line: the one lenient number of a crash report.
std::int64_t line_number(const Json &value)
{
    constexpr const char *INVALID = "The diagnostic line number is not valid.";
    long double n = 0;
    if (value.is_boolean()) {
        n = value.get<bool>() ? 1 : 0;
    } else if (value.is_number_unsigned()) {
        // Unsigned values are taken first because is_number_integer() is also true for them, and
        // reading one above the int64_t range as signed would change its value.
        n = static_cast<long double>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        n = static_cast<long double>(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        const double x = value.get<double>();
        if (!std::isfinite(x)) {
            throw InvalidValueError(INVALID);
        }
        // The fraction is cut towards zero: 12.9 becomes 12, and -0.5 becomes zero, which passes
        // the range check below.
        n = std::trunc(static_cast<long double>(x));
    } else if (value.is_string()) {
        const std::u32string text(py::strip(decode_report_text(value.get<std::string>())));
        std::size_t i = 0;
        bool negative = false;
        if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) {
            negative = text[i] == U'-';
            ++i;
        }
        std::size_t digits = 0;
        for (; i < text.size(); ++i) {
            // An underscore is skipped only between digits: 1_000 reads as 1000, while _1, 1__0
            // and 12_ fall through to the digit test and are refused.
            if (text[i] == U'_' && digits > 0 && i + 1 < text.size() && text[i + 1] != U'_') {
                continue;
            }
            if (!unicode::is_decimal(text[i])) {
                throw InvalidValueError(INVALID);
            }
            n = n * 10 + unicode::decimal_value(text[i]);
            ++digits;
            // Stops a long run of digits while n is still small enough to be exact. The real
            // limit, 10000000, is applied at the end to whatever kind of value was read.
            if (n > 1e12L) {
                throw InvalidValueError(INVALID);
            }
        }
        if (digits == 0) {
            throw InvalidValueError(INVALID);
        }
        n = negative ? -n : n;
    } else {
        throw InvalidValueError(INVALID);
    }
    if (n < 0 || n > 10000000) {
        throw InvalidValueError(INVALID);
    }
    return static_cast<std::int64_t>(n);
}

// exact_mapping compares the count as well as the names, so these keys must stay distinct, and a
// problem report must hold all eleven, even those whose value is null. A key added here makes
// records without it fail.
const Words PROBLEM_REPORT_KEYS{"report_type", "report_version", "report_id",       "category", "description", "steps",
                                "reply_email", "created_at",     "veldran_version", "system",   "diagnostics"};

}  // namespace

// Upper-case digits are refused, which is why the builders lower an identifier before they ask.
// The receipt in a service reply is tested without that step.
bool is_session_identifier(std::string_view text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Json build_outbound_report(const Json &local_report)
{
    if (!local_report.is_object()) {
        throw InvalidValueError("The diagnostic report is not valid.");
    }
    const Json version = member_or(local_report, "report_version", nullptr);
    // Python compares 2.0 == 2 and True == 1; a report version is only ever written as an
    // integer, so anything else is refused rather than guessed at.
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1 || version.get<std::int64_t>() > 3) {
        throw InvalidValueError("The diagnostic report version is not supported.");
    }
    const std::string session = identifier_text(member_or(local_report, "session_id", ""));
    if (!is_session_identifier(session)) {
        throw InvalidValueError("The diagnostic report identifier is not valid.");
    }
    // An absent type is reported as Unavailable, which itself passes is_error_type.
    const std::string error_type = plain_text(member_or(local_report, "error_type", "Unavailable"), 80);
    if (!is_error_type(error_type)) {
        throw InvalidValueError("The diagnostic error type is not valid.");
    }
    // A record with no stack gives an empty list and is accepted. A stack of 41 frames is refused,
    // not cut to 40.
    const Json stack = member_or(local_report, "stack", Json::array());
    if (!stack.is_array() || stack.size() > MAX_STACK_FRAMES) {
        throw InvalidValueError("The diagnostic stack is not valid.");
    }
    Json frames = Json::array();
    for (const Json &frame : stack) {
        if (!frame.is_object()) {
            throw InvalidValueError("The diagnostic stack is not valid.");
        }
        const std::string file = plain_text(member_or(frame, "file", nullptr), 100);
        // Both separators are refused on any platform, so no folder name travels with the file:
        // main.py passes, src/main.py does not.
        if (file.find_first_of("/\\") != std::string::npos) {
            throw InvalidValueError("Diagnostic filenames must not contain paths.");
        }
        Json out = Json::object();
        out["file"] = file;
        out["function"] = plain_text(member_or(frame, "function", nullptr), 120);
        out["line"] = line_number(member_or(frame, "line", nullptr));
        frames.push_back(std::move(out));
    }
    Json report = Json::object();
    report["created_at"] = plain_text(member_or(local_report, "created_at", nullptr), 40);
    report["veldran_version"] = plain_text(member_or(local_report, "veldran_version", nullptr), 40);
    report["system"] = plain_text(member_or(local_report, "system", nullptr), 120);
    report["reason"] = plain_text(member_or(local_report, "reason", nullptr), 80);
    report["report_version"] = version;
    report["session_id"] = session;
    report["error_type"] = error_type;
    report["stack"] = std::move(frames);
    const std::int64_t n = version.get<std::int64_t>();
    if (n >= 2) {
        // Version 1 goes out without this member. Later versions carry it, and the sanitiser is
        // told which one applies; the cast loses nothing, since n is 2 or 3 here.
        report["diagnostics"] =
            sanitize_diagnostics(member_or(local_report, "diagnostics", nullptr), static_cast<int>(n));
    }
    return report;
}

Json build_outbound_problem_report(const Json &local_report)
{
    constexpr const char *INVALID = "The problem report is not valid.";
    try {
        exact_mapping(local_report, PROBLEM_REPORT_KEYS, "problem report");
    } catch (const InvalidValueError &) {
        // The message from exact_mapping would read "The diagnostic problem report is not valid.",
        // so it is replaced. Past this point at() finds the keys it asks for.
        throw InvalidValueError(INVALID);
    }
    const Json &type = local_report.at("report_type");
    if (!type.is_string() || type.get<std::string>() != "manual_problem") {
        throw InvalidValueError(INVALID);
    }
    const Json &version = local_report.at("report_version");
    if (!version.is_number_integer() || version.get<std::int64_t>() != 1) {
        throw InvalidValueError("The problem report version is not supported.");
    }
    const std::string report_id = identifier_text(local_report.at("report_id"));
    if (!is_session_identifier(report_id)) {
        throw InvalidValueError("The problem report identifier is not valid.");
    }
    const Json &category = local_report.at("category");
    if (!category.is_string() || !is_problem_report_category(category.get<std::string>())) {
        throw InvalidValueError("The problem category is not valid.");
    }
    // The address is read by its printed form, not by truth: null reads "None" and false
    // "False", neither an address, while only the empty text means no address.
    const Json &email = local_report.at("reply_email");
    const std::string email_text = email.is_string() ? email.get<std::string>() : printed_text(email);
    if (!valid_problem_report_email(Json(email_text))) {
        throw InvalidValueError("The optional reply email address is not valid.");
    }
    Json report = Json::object();
    report["report_type"] = "manual_problem";
    report["report_version"] = 1;
    report["report_id"] = report_id;
    report["category"] = category;
    // The test above saw the text as given; the report carries it stripped. With no address the
    // member is still present, as empty text.
    report["reply_email"] = encode_report_text(py::strip(decode_report_text(email_text)));
    report["created_at"] = plain_text(local_report.at("created_at"), 40);
    report["veldran_version"] = plain_text(local_report.at("veldran_version"), 40);
    report["system"] = plain_text(local_report.at("system"), 120);
    report["description"] = multiline_text(local_report.at("description"), 3000);
    report["steps"] = multiline_text(local_report.at("steps"), 2000, true);
    const Json &diagnostics = local_report.at("diagnostics");
    // Null is passed on as null. Anything else is sanitised as version 3, although the problem
    // report's own version is 1.
    report["diagnostics"] = diagnostics.is_null() ? Json(nullptr) : sanitize_diagnostics(diagnostics, 3);
    return report;
}

std::string serialise_report(const Json &report)
{
    // Python's ASCII escaping covers everything outside U+0020..U+007E, DEL included,
    // with lower-case hexadecimal and surrogate pairs: exactly the wire form.
    py::DumpOptions options = py::DumpOptions::compact();
    options.sort_keys = true;
    options.ensure_ascii = true;
    return py::dumps(report, options);
}

}  // namespace veldran::services
