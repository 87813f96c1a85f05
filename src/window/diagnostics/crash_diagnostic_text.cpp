/*
 * Turns the JSON of a crash report into plain text lines, ending in one joined string or in a
 * CrashDiagnosticTextError. Values are fetched with `member` or `section`, which put a fallback in
 * place of an absent key, and are then rendered by a few helpers: `as_stored` takes whatever is
 * there, while `whole` and `two_decimals` demand a number or a numeric string and throw otherwise.
 * The header comes first, then the state blocks if the report has a diagnostics object, and the
 * technical stack last. Lines are gathered in a local list, so a throw leaves no partial text
 * behind.
 */
#include "window/diagnostics/crash_diagnostic_text.h"

#include "base/python_number.h"
#include "base/python_text.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace veldran::diagnostics {

namespace {

const QString DASH = QStringLiteral(" \u2014 ");

// Shape errors leave through here. `[[noreturn]]` lets a branch that ends in `fail` stand without
// a return value, as the last line of `whole` does.
[[noreturn]] void fail(const char *what) { throw CrashDiagnosticTextError(what); }

// Renders a JSON value of any type in Python's spelling: null becomes None, true becomes True, and
// an array or object is dumped as text. A string is shown without quotes, so the string "5" and
// the number 5 look the same in the report.
QString as_stored(const ordered_json &value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return QStringLiteral("None");
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    }
    // Unsigned is asked first because the JSON library's `is_number_integer` is also true for
    // unsigned values; read as int64, one above 9223372036854775807 would come out negative.
    if (value.is_number_unsigned()) {
        return QString::number(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return QString::number(value.get<std::int64_t>());
    }
    if (value.is_number_float()) {
        return QString::fromStdString(py::repr(value.get<double>()));
    }
    return QString::fromStdString(py::dumps(value));
}

// `value` must hold a string, since `get<std::string>` throws the JSON library's own type error on
// anything else; both callers test `is_string` first.
std::string stripped(const ordered_json &value)
{
    return py::strip(QString::fromStdString(value.get<std::string>())).toStdString();
}

long long whole(const ordered_json &value)
{
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_integer() || value.is_number_unsigned()) {
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double x = value.get<double>();
        // The limit of 9.0e18 lies under 2^63, about 9.22e18, so the cast below stays in range.
        // Casting NaN, an infinity or a value beyond that range to an integer is undefined in C++.
        if (!std::isfinite(x) || std::fabs(x) > 9.0e18) {
            fail("A whole number of the report is not valid.");
        }
        return static_cast<long long>(std::trunc(x));
    }
    if (value.is_string()) {
        const std::string text = stripped(value);
        std::size_t i = 0;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        // At most 18 characters may follow the sign: the largest such number, 999999999999999999,
        // fits in 64 bits, so `stoll` cannot overflow. A lone sign or an empty text has `i ==
        // text.size()` and fails here too. Leading zeros count towards the 18.
        if (i == text.size() || text.size() - i > 18) {
            fail("A whole number of the report is not valid.");
        }
        // `stoll` stops silently at the first character that is not a digit, so "12abc" would pass
        // as 12 without this check of the whole rest.
        for (std::size_t j = i; j < text.size(); ++j) {
            if (text[j] < '0' || text[j] > '9') {
                fail("A whole number of the report is not valid.");
            }
        }
        return std::stoll(text);
    }
    fail("A whole number of the report is not valid.");
}

QString whole_text(const ordered_json &value) { return QString::number(whole(value)); }

QString grouped(const ordered_json &value) { return QString::fromStdString(py::group_thousands(whole(value))); }

// Gives a number with two decimals: 3 becomes "3.00", true becomes "1.00" and " 1e3 " becomes
// "1000.00". Unlike `whole`, it takes fractions and exponents in strings; null, arrays and objects
// throw.
QString two_decimals(const ordered_json &value)
{
    double x = 0.0;
    if (value.is_boolean()) {
        x = value.get<bool>() ? 1.0 : 0.0;
    } else if (value.is_number()) {
        x = value.get<double>();
    } else if (value.is_string()) {
        const std::string text = stripped(value);
        bool digits = false;
        // Only the characters of a decimal number may appear, and at least one must be a digit.
        // This keeps out forms that C's strtod also reads, such as "nan", "inf" and the
        // hexadecimal "0x10". The break matters: without it a later digit would set `digits` to
        // true again.
        for (const char c : text) {
            if (c >= '0' && c <= '9') {
                digits = true;
            } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
                digits = false;
                break;
            }
        }
        char *end = nullptr;
        // The character check ignores order, so "1-2" gets this far; parsing then stops at the
        // minus, `*end` is '-' rather than the terminator, and the next test rejects it. `end`
        // points into `text`, which must stay unchanged until then.
        x = digits ? veldran::py::strtod_c(text.c_str(), &end) : 0.0;
        if (!digits || end == nullptr || *end != '\0') {
            fail("A number of the report is not valid.");
        }
    } else {
        fail("A number of the report is not valid.");
    }
    return QString::fromStdString(py::format_fixed(x, 2));
}

// Follows Python truthiness rather than asking for a boolean: 0, null and an empty string read
// False, while the string "false" reads True because it is not empty.
QString truth(const ordered_json &value) { return py::truth(value) ? QStringLiteral("True") : QStringLiteral("False"); }

// The fallback serves only an absent key; a stored null is returned as null. The result is a copy,
// and callers that bind it to a const reference rely on C++ extending the temporary's life to the
// end of their scope.
ordered_json member(const ordered_json &object, const char *key, const ordered_json &fallback)
{
    const auto found = object.find(key);
    return found == object.end() ? fallback : *found;
}

// An absent section becomes an empty object, so each later `member` lookup in it takes its
// fallback. A section that is present with another type, null included, fails the whole report.
ordered_json section(const ordered_json &diagnostics, const char *key)
{
    const auto found = diagnostics.find(key);
    if (found == diagnostics.end()) {
        return ordered_json::object();
    }
    if (!found->is_object()) {
        fail("A section of the report is not valid.");
    }
    return *found;
}

// Gives one line per frame, for example "  main.cpp:12 — run". A stack that is not an array gives
// no lines, and elements that are not objects are dropped, so a caller that wants such a stack
// refused must check it beforehand.
QStringList frame_lines(const ordered_json &stack)
{
    static const ordered_json unknown = "?";
    QStringList lines;
    if (!stack.is_array()) {
        return lines;
    }
    for (const ordered_json &frame : stack) {
        if (frame.is_object()) {
            lines.append(QStringLiteral("  ") + as_stored(member(frame, "file", unknown)) + QLatin1Char(':') +
                         as_stored(member(frame, "line", unknown)) + DASH +
                         as_stored(member(frame, "function", unknown)));
        }
    }
    return lines;
}

}  // namespace

QString crash_diagnostic_text(const ordered_json &report)
{
    // Without this check an array or a number would pass for an empty report: `find` on a
    // non-object yields `end()`, and each header line would show its fallback.
    if (!report.is_object()) {
        fail("The report is not valid.");
    }
    // Wraps a literal as JSON, so that a fallback takes the same path through `as_stored` or
    // `two_decimals` as a stored value.
    const auto text = [](const char *value) { return ordered_json(value); };
    const ordered_json null_value = nullptr;
    const ordered_json zero = 0;
    const ordered_json no = false;
    QStringList lines{
        QStringLiteral("VELDRAN version: ") + as_stored(member(report, "veldran_version", text("Unknown"))),
        QStringLiteral("System: ") + as_stored(member(report, "system", text("Unknown"))),
        QStringLiteral("Time: ") + as_stored(member(report, "created_at", text("Unknown"))),
        QStringLiteral("Reason: ") + as_stored(member(report, "reason", text("Unexpected shutdown"))),
        QStringLiteral("Error type: ") + as_stored(member(report, "error_type", text("Unavailable"))),
    };
    const ordered_json &stack = member(report, "stack", ordered_json::array());
    // An absent stack has already become an empty array, so a null seen here was stored and is
    // refused, as numbers and booleans are. A string or an object goes on to `frame_lines`, which
    // finds no frames in it.
    if (stack.is_null() || stack.is_number() || stack.is_boolean()) {
        fail("The stack of the report is not valid.");
    }
    const QStringList stack_lines = frame_lines(stack);

    // Diagnostics that are absent or not an object skip everything down to the technical stack
    // instead of failing; the text is then the five header lines and the stack. Inside the object
    // the rules are stricter, since `section` throws.
    const auto diagnostics = report.find("diagnostics");
    if (diagnostics != report.end() && diagnostics->is_object()) {
        const ordered_json runtime = section(*diagnostics, "runtime");
        const ordered_json workspace = section(*diagnostics, "workspace");
        const ordered_json operation = section(*diagnostics, "operation");
        const ordered_json analysis = section(*diagnostics, "analysis");
        const ordered_json corpus = section(*diagnostics, "corpus");
        const ordered_json project = section(*diagnostics, "project");
        const ordered_json storage = section(*diagnostics, "storage");
        const ordered_json &failure = member(*diagnostics, "background_failure", ordered_json::object());
        // Null, an empty object or an absent key means no failure and prints "None" below.
        // Anything truthy must be an object, because its members are looked up for the state block
        // and again for the failure locations.
        const bool has_failure = py::truth(failure);
        if (has_failure && !failure.is_object()) {
            fail("The background failure of the report is not valid.");
        }
        const ordered_json &recent = member(*diagnostics, "recent_operations", ordered_json::array());

        // Elapsed time and result count keep null apart from zero: null or an absent key reads
        // "Unavailable", whereas 0 reads "0.00 seconds" and "0".
        const ordered_json &elapsed = member(operation, "elapsed_seconds", null_value);
        const QString elapsed_text =
            elapsed.is_null() ? QStringLiteral("Unavailable") : two_decimals(elapsed) + QStringLiteral(" seconds");
        const ordered_json &results = member(analysis, "result_count", null_value);
        const QString result_text = results.is_null() ? QStringLiteral("Unavailable") : grouped(results);
        const ordered_json unknown = "unknown";
        // Only 1 takes the singular, so 0 gives "0 words" and 1 gives "1 word".
        const auto plural = [](long long n, const char *one, const char *many) {
            return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
        };
        const long long characters = whole(member(analysis, "query_character_count", zero));
        const long long words = whole(member(analysis, "query_word_count", zero));

        // The helper chosen for a line decides what odd data does to it. `whole_text` and
        // `grouped` throw on null or free text, `truth` reduces a value to True or False, and
        // `as_stored` prints it whatever it is, so a null project size reads "None bytes". Helper
        // and fallback must match: a strict count needs `zero`, because `null_value` would make
        // the whole report fail whenever the key is absent.
        lines << QString() << QStringLiteral("Application state:")
              << QStringLiteral("  Workspace: ") + as_stored(member(workspace, "current_workspace", unknown))
              << QStringLiteral("  Last action: ") + as_stored(member(workspace, "last_action", unknown))
              << QStringLiteral("  Active operation: ") + as_stored(member(operation, "name", text("idle")))
              << QStringLiteral("  Stage / status: ") + as_stored(member(operation, "stage", unknown)) +
                     QStringLiteral(" / ") + as_stored(member(operation, "status", unknown))
              << QStringLiteral("  Elapsed: ") + elapsed_text
              << QStringLiteral("  Queued operations: ") + whole_text(member(operation, "queued_operations", zero))
              << QStringLiteral("  Cancellation requested: ") + truth(member(operation, "cancellation_requested", no))
              << QStringLiteral("  Last background failure: ") +
                     (has_failure ? as_stored(member(failure, "operation", unknown)) + QStringLiteral(" / ") +
                                        as_stored(member(failure, "error_type", text("UnknownError")))
                                  : QStringLiteral("None"))
              << QString() << QStringLiteral("Analysis settings (content excluded):")
              << QStringLiteral("  Search type: ") + as_stored(member(analysis, "search_mode", unknown))
              << QStringLiteral("  Query size: ") + plural(characters, "character", "characters") +
                     QStringLiteral(" / ") + plural(words, "word", "words")
              << QStringLiteral("  Scope: ") + as_stored(member(analysis, "scope_type", unknown))
              << QStringLiteral("  Selected files: ") + whole_text(member(analysis, "selected_file_count", zero))
              << QStringLiteral("  Selected speakers: ") + whole_text(member(analysis, "selected_speaker_count", zero))
              << QStringLiteral("  Results: ") + result_text
              << QStringLiteral("  Case sensitive: ") + truth(member(analysis, "case_sensitive", no))
              << QStringLiteral("  Join at apostrophes: ") + truth(member(analysis, "join_apostrophes", no))
              << QStringLiteral("  Include comments: ") + truth(member(analysis, "include_comments", no))
              << QStringLiteral("  Exclude exact matches: ") + truth(member(analysis, "exclude_exact", no))
              << QStringLiteral("  Partial final word: ") + truth(member(analysis, "partial_final_word", no))
              << QStringLiteral("  Between-marker limit: ") +
                     as_stored(member(analysis, "between_max_words", null_value))
              << QStringLiteral("  Word-list unit size: ") +
                     as_stored(member(analysis, "word_list_ngram_size", null_value))
              << QStringLiteral("  Sequence length: ") + as_stored(member(analysis, "sequence_length", null_value))
              << QStringLiteral("  Minimum frequency: ") + as_stored(member(analysis, "minimum_frequency", null_value))
              << QStringLiteral("  Comparison mode: ") + truth(member(analysis, "comparison_mode", no))
              << QStringLiteral("  Filter active: ") + truth(member(analysis, "filter_active", no)) << QString()
              << QStringLiteral("Corpus and project scale:")
              << QStringLiteral("  Corpus rows: ") + grouped(member(corpus, "rows", zero))
              << QStringLiteral("  Corpus words: ") + as_stored(member(corpus, "words", null_value))
              << QStringLiteral("  Text files: ") + grouped(member(corpus, "text_files", zero))
              << QStringLiteral("  Speakers: ") + grouped(member(corpus, "speakers", zero))
              << QStringLiteral("  Saved project loaded: ") + truth(member(project, "loaded", no))
              << QStringLiteral("  Unsaved changes: ") + truth(member(project, "unsaved_changes", no))
              << QStringLiteral("  Project size: ") + as_stored(member(project, "project_size_bytes", null_value)) +
                     QStringLiteral(" bytes")
              << QStringLiteral("  Project schema: ") + as_stored(member(project, "schema_version", null_value))
              << QString() << QStringLiteral("Runtime and storage:")
              << QStringLiteral("  C++ compiler: ") + as_stored(member(runtime, "runtime_version", unknown))
              << QStringLiteral("  Qt / Qt build: ") + as_stored(member(runtime, "qt_version", unknown)) +
                     QStringLiteral(" / ") + as_stored(member(runtime, "qt_binding_version", unknown))
              << QStringLiteral("  Architecture: ") + as_stored(member(runtime, "architecture", unknown))
              << QStringLiteral("  Packaged build: ") + truth(member(runtime, "packaged", no))
              << QStringLiteral("  Appearance: ") + as_stored(member(runtime, "appearance_mode", unknown)) +
                     QStringLiteral(" / ") + as_stored(member(runtime, "visual_style", unknown))
              << QStringLiteral("  Display scale: ") + as_stored(member(runtime, "display_scale", null_value))
              << QStringLiteral("  Screens: ") + as_stored(member(runtime, "screen_count", null_value))
              << QStringLiteral("  Analysis indexes ready: ") +
                     whole_text(member(storage, "analysis_cache_entries", zero))
              << QStringLiteral("  Word index ready: ") + truth(member(storage, "word_index_ready", no))
              << QStringLiteral("  Index builds active: ") + whole_text(member(storage, "index_builds_active", zero))
              << QStringLiteral("  Clipboard rows: ") + grouped(member(storage, "clipboard_rows", zero))
              << QStringLiteral("  Recovery pending: ") + truth(member(storage, "recovery_pending", no))
              << QStringLiteral("  Analysis cache cleanup: ") +
                     whole_text(member(storage, "analysis_cache_cleanup_removed_entries", zero)) +
                     QStringLiteral(" entries / ") +
                     grouped(member(storage, "analysis_cache_cleanup_reclaimed_bytes", zero)) +
                     QStringLiteral(" bytes reclaimed; errors: ") +
                     whole_text(member(storage, "analysis_cache_cleanup_error_count", zero));

        lines << QString() << QStringLiteral("Recent operations:");
        // Truthiness is tested before the type, so null and an empty array read "Unavailable",
        // while a non-empty object or string is refused.
        if (!py::truth(recent)) {
            lines << QStringLiteral("  Unavailable");
        } else {
            if (!recent.is_array()) {
                fail("The recent operations of the report are not valid.");
            }
            // `member` on a non-object would quietly return fallbacks and print a line of
            // unknowns, so the entries are checked before the first one is formatted.
            for (const ordered_json &entry : recent) {
                if (!entry.is_object()) {
                    fail("The recent operations of the report are not valid.");
                }
            }
            for (const ordered_json &entry : recent) {
                // An operation "search" with 1.234 seconds, success true and 10 results reads "
                // search: 1.23 seconds (completed, results: 10)". An absent time prints as 0.00,
                // but a stored null time throws in `two_decimals`. An absent success flag counts
                // as failed.
                QString line =
                    QStringLiteral("  ") + as_stored(member(entry, "operation", unknown)) + QStringLiteral(": ") +
                    two_decimals(member(entry, "elapsed_seconds", text("0.0"))) + QStringLiteral(" seconds (") +
                    (py::truth(member(entry, "success", no)) ? QStringLiteral("completed") : QStringLiteral("failed")) +
                    QStringLiteral(", results: ") + as_stored(member(entry, "result_count", null_value)) +
                    QLatin1Char(')');
                const ordered_json &phases = member(entry, "phases", ordered_json::object());
                if (py::truth(phases)) {
                    if (!phases.is_object()) {
                        fail("The phases of a recent operation are not valid.");
                    }
                    QStringList parts;
                    // `ordered_json` preserves insertion order, so phases appear as the report
                    // holds them: {"read": 0.5, "count": 1.25} adds " — read 0.50s, count 1.25s"
                    // to the line.
                    for (auto phase = phases.begin(); phase != phases.end(); ++phase) {
                        parts.append(QString::fromStdString(phase.key()) + QLatin1Char(' ') +
                                     two_decimals(phase.value()) + QLatin1Char('s'));
                    }
                    line += DASH + parts.join(QStringLiteral(", "));
                }
                lines << line;
            }
        }
        if (has_failure) {
            lines << QString() << QStringLiteral("Last background failure locations:");
            const ordered_json &failure_stack = member(failure, "stack", ordered_json::array());
            // The falsy test comes first, so 0, false and null read "Unavailable" and only a
            // non-zero number or true reaches the refusal below. The main stack is held to a
            // stricter rule, which refuses null and all numbers and booleans.
            if (!py::truth(failure_stack)) {
                lines << QStringLiteral("  Unavailable");
            } else if (failure_stack.is_number() || failure_stack.is_boolean()) {
                fail("The background failure stack of the report is not valid.");
            } else {
                lines << frame_lines(failure_stack);
            }
        }
    }
    lines << QString() << QStringLiteral("Technical stack:");
    // Empty covers an absent stack, an empty array and a stack without a single object frame.
    if (stack_lines.isEmpty()) {
        lines << QStringLiteral("  Unavailable");
    } else {
        lines << stack_lines;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace veldran::diagnostics
