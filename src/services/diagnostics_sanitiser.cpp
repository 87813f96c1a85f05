/*
 * Turns a local diagnostics snapshot into the JSON of an outbound report, copying values through
 * checks driven by field tables. sanitize_diagnostics checks the top-level keys, then section()
 * takes each plain section: its keys must match the table exactly, and check_fields sends each
 * value through checked() and stores the result under the field's wire key. The history of
 * operations and the background failure hold nested data, so they have functions of their own that
 * reuse the same checks. A failed check here throws InvalidValueError, and no partial report is
 * returned. The tables are constant once built, and no other state is kept between calls.
 */
#include "services/diagnostics_sanitiser.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace veldran::services {

namespace {

// Selects the validator that checked() calls, and with it which of the limits in Field count. A
// new kind needs a case there, or its values come out as null.
enum class Kind { Identifier, Flag, Choice, Integer, Number };

// One row of a section table. The strings are borrowed pointers, so they must outlive the tables,
// as literals do. The order of the first four members matters: the builders below fill them by
// position.
struct Field {
    const char *key;       // in the local snapshot
    const char *wire_key;  // in the outbound report
    Kind kind;
    // Read for Kind::Choice alone.
    Words choices = {};
    const char *label = "";
    std::int64_t minimum = 0;
    std::int64_t maximum = DEFAULT_INTEGER_MAXIMUM;
    // Passed on for Integer and Number; setting it on the other kinds has no effect.
    bool optional = false;
    // A separate pair of limits for Kind::Number; the integer pair above is ignored for that kind,
    // and this one for Integer.
    double number_minimum = 0.0;
    double number_maximum = DEFAULT_NUMBER_MAXIMUM;
};

// A null wire_key means that the report uses the same name as the snapshot. This is the one
// builder that lets the two names differ.
Field identifier(const char *key, const char *label, const char *wire_key = nullptr)
{
    Field f{key, wire_key ? wire_key : key, Kind::Identifier};
    f.label = label;
    return f;
}
Field flag(const char *key, const char *label)
{
    Field f{key, key, Kind::Flag};
    f.label = label;
    return f;
}
Field word(const char *key, Words choices, const char *label)
{
    Field f{key, key, Kind::Choice, choices};
    f.label = label;
    return f;
}
// Both limits must be given, so each count states its own range: the screen count row, for
// example, passes 0 and 32 on to integer().
Field whole(const char *key, const char *label, std::int64_t minimum, std::int64_t maximum, bool optional = false)
{
    Field f{key, key, Kind::Integer};
    f.label = label;
    f.minimum = minimum;
    f.maximum = maximum;
    f.optional = optional;
    return f;
}
// Leaves the number limits at their defaults, 0.0 to DEFAULT_NUMBER_MAXIMUM.
Field seconds(const char *key, const char *label, bool optional = false)
{
    Field f{key, key, Kind::Number};
    f.label = label;
    f.optional = optional;
    return f;
}

constexpr std::int64_t MAX = DEFAULT_INTEGER_MAXIMUM;

const Words WORKSPACES{"clipboard",  "concordance", "import",  "sequences",
                       "statistics", "transcript",  "unknown", "word_list"};
const Words ACTIONS{"clipboard_add",
                    "clipboard_clear",
                    "clipboard_export",
                    "concordance",
                    "csv_export",
                    "import",
                    "navigate",
                    "none",
                    "open",
                    "recovery",
                    "save",
                    "sequences",
                    "statistics",
                    "statistics_export",
                    "transcript",
                    "unknown",
                    "word_list"};
// The same names as RECENT_OPERATIONS plus "idle", since the current operation may be none at all.
// A name added to one list normally belongs in the other too.
const Words OPERATIONS{"clipboard_add", "clipboard_clear", "clipboard_export",
                       "concordance",   "csv_export",      "import",
                       "open",          "recovery",        "save",
                       "sequences",     "statistics",      "statistics_export",
                       "transcript",    "unknown",         "word_list",
                       "idle"};
// Has no "idle": an entry of the history stands for an operation that ran.
const Words RECENT_OPERATIONS{"clipboard_add", "clipboard_clear", "clipboard_export",
                              "concordance",   "csv_export",      "import",
                              "open",          "recovery",        "save",
                              "sequences",     "statistics",      "statistics_export",
                              "transcript",    "unknown",         "word_list"};
const Words STAGES{"cancelling", "idle",      "processing", "publishing", "queued",
                   "reading",    "searching", "starting",   "unknown",    "writing"};
const Words STATUSES{"cancelled", "completed", "failed", "idle", "running"};
const Words SEARCH_MODES{"begins_with",  "between_markers", "contains", "ends_with",
                         "exact_phrase", "exact_word",      "none",     "unknown"};
const Words SCOPE_TYPES{"entire_corpus",  "selected_files", "selected_speakers",
                        "speaker_groups", "text_groups",    "unknown"};
const Words APPEARANCE_MODES{"dark", "light", "system", "unknown"};
const Words VISUAL_STYLES{"aurora", "classic", "high_contrast", "unknown"};

const Words DIAGNOSTIC_KEYS_V2{"analysis",          "corpus",  "operation", "project",
                               "recent_operations", "runtime", "storage",   "workspace"};
// The version 2 keys plus "background_failure". Each key here needs its matching step in
// sanitize_diagnostics, or a section would be accepted and then left out of the report.
const Words DIAGNOSTIC_KEYS_V3{"analysis", "corpus",  "operation", "project",           "recent_operations",
                               "runtime",  "storage", "workspace", "background_failure"};
// Must stay equal to the keys of recent_operation_fields() plus "phases", which is checked by
// hand. A field added to that table but not here would be looked up in records that were never
// required to have it.
const Words RECENT_OPERATION_KEYS{"corpus_rows",  "corpus_words", "elapsed_seconds", "operation", "phases",
                                  "result_count", "speakers",     "success",         "text_files"};
const Words BACKGROUND_FAILURE_KEYS{"error_type", "operation", "stack", "timestamp"};
const Words FRAME_KEYS{"file", "function", "line"};

// Built by hand because seconds() has no way to set the number limits: the scale must have the
// range 0.5 to 8.0 instead of one starting at zero.
Field scale()
{
    Field f{"display_scale", "display_scale", Kind::Number};
    f.label = "display scale";
    f.number_minimum = 0.5;
    f.number_maximum = 8.0;
    return f;
}

// Like the other tables, built at the first call and kept until the program ends, so the returned
// reference stays valid.
const std::vector<Field> &runtime_fields()
{
    // Two rows rename their key on the way out: the runtime version and the Qt binding version are
    // read under their LOCAL names and written under their WIRE names.
    static const std::vector<Field> fields{
        identifier(LOCAL_RUNTIME_VERSION_KEY, "Python version", WIRE_RUNTIME_VERSION_KEY),
        identifier("qt_version", "Qt version"),
        identifier(LOCAL_QT_BINDING_VERSION_KEY, "PyQt version", WIRE_QT_BINDING_VERSION_KEY),
        identifier("architecture", "architecture"),
        flag("packaged", "packaged state"),
        word("appearance_mode", APPEARANCE_MODES, "appearance mode"),
        word("visual_style", VISUAL_STYLES, "visual style"),
        scale(),
        whole("screen_count", "screen count", 0, 32),
    };
    return fields;
}

const std::vector<Field> &workspace_fields()
{
    static const std::vector<Field> fields{
        word("current_workspace", WORKSPACES, "current workspace"),
        word("last_action", ACTIONS, "last action"),
    };
    return fields;
}

const std::vector<Field> &operation_fields()
{
    static const std::vector<Field> fields{
        word("name", OPERATIONS, "operation name"),
        word("stage", STAGES, "operation stage"),
        word("status", STATUSES, "operation status"),
        seconds("elapsed_seconds", "operation time", true),
        whole("queued_operations", "queued-operation count", 0, 100),
        flag("cancellation_requested", "cancellation state"),
    };
    return fields;
}

// Describes a search by settings, counts and fixed words. No row takes free text, so the query
// itself has no place in the section, just its length in characters and words.
const std::vector<Field> &analysis_fields()
{
    static const std::vector<Field> fields{
        word("search_mode", SEARCH_MODES, "search mode"),
        whole("query_character_count", "query character count", 0, 100000),
        whole("query_word_count", "query word count", 0, 10000),
        flag("case_sensitive", "case-sensitive setting"),
        flag("join_apostrophes", "apostrophe setting"),
        flag("include_comments", "comment setting"),
        flag("exclude_exact", "exclude-exact setting"),
        flag("partial_final_word", "partial-word setting"),
        whole("between_max_words", "marker word limit", 0, 100000, true),
        word("scope_type", SCOPE_TYPES, "scope type"),
        whole("selected_file_count", "selected file count", 0, 10000000),
        whole("selected_speaker_count", "selected speaker count", 0, 10000000),
        whole("result_count", "result count", 0, MAX, true),
        whole("word_list_ngram_size", "word-list unit size", 1, 10),
        whole("sequence_length", "sequence length", 2, 4, true),
        whole("minimum_frequency", "minimum frequency", 1, 10000000, true),
        flag("comparison_mode", "comparison setting"),
        flag("filter_active", "filter state"),
    };
    return fields;
}

const std::vector<Field> &corpus_fields()
{
    static const std::vector<Field> fields{
        whole("rows", "corpus row count", 0, MAX),
        whole("words", "corpus word count", 0, MAX, true),
        whole("text_files", "text-file count", 0, MAX),
        whole("speakers", "speaker count", 0, MAX),
    };
    return fields;
}

const std::vector<Field> &project_fields()
{
    static const std::vector<Field> fields{
        flag("loaded", "project-loaded state"),
        flag("unsaved_changes", "unsaved state"),
        whole("project_size_bytes", "project size", 0, MAX, true),
        whole("schema_version", "project schema", 0, 1000),
    };
    return fields;
}

// The version decides which key set section() demands: five keys for version 2, eight for version
// 3. A snapshot with the three cleanup counts therefore fails as version 2, because 8 is not 5.
const std::vector<Field> &storage_fields(int version)
{
    static const std::vector<Field> v2{
        whole("analysis_cache_entries", "analysis-cache count", 0, 1000000),
        flag("word_index_ready", "word-index state"),
        whole("index_builds_active", "index-build count", 0, 100),
        whole("clipboard_rows", "clipboard row count", 0, MAX),
        flag("recovery_pending", "recovery state"),
    };
    // Starts from a copy of v2, so v2 has to be declared first. A row added to v2 enters both
    // versions.
    static const std::vector<Field> v3 = [] {
        std::vector<Field> fields = v2;
        fields.push_back(whole("analysis_cache_cleanup_removed_entries", "analysis-cache cleanup count", 0, 1000000));
        fields.push_back(
            whole("analysis_cache_cleanup_reclaimed_bytes", "analysis-cache reclaimed bytes", 0, 1000000000000));
        fields.push_back(whole("analysis_cache_cleanup_error_count", "analysis-cache cleanup error count", 0, 1000000));
        return fields;
    }();
    return version == 3 ? v3 : v2;
}

// "phases" has no row here because its keys vary from record to record; recent_operations()
// handles it.
const std::vector<Field> &recent_operation_fields()
{
    static const std::vector<Field> fields{
        word("operation", RECENT_OPERATIONS, "performance operation"),
        seconds("elapsed_seconds", "performance time"),
        flag("success", "performance status"),
        whole("corpus_rows", "performance corpus rows", 0, MAX),
        whole("corpus_words", "performance corpus words", 0, MAX, true),
        whole("text_files", "performance text-file count", 0, MAX),
        whole("speakers", "performance speaker count", 0, MAX),
        whole("result_count", "performance result count", 0, MAX, true),
    };
    return fields;
}

Json checked(const Field &field, const Json &value)
{
    switch (field.kind) {
    case Kind::Identifier:
        return safe_runtime_text(value, field.label);
    case Kind::Flag:
        return boolean(value, field.label);
    case Kind::Choice:
        return choice(value, field.choices, field.label);
    case Kind::Integer:
        return integer(value, field.label, field.minimum, field.maximum, field.optional);
    case Kind::Number:
        return number(value, field.label, field.number_minimum, field.number_maximum, field.optional);
    }
    // Reached only if kind holds a value outside the enumeration; each case above returns.
    return nullptr;
}

// Collects the local names, not the wire names, since they are compared with the snapshot. The
// views point at the characters behind field.key, not into the Field objects.
std::vector<std::string_view> keys_of(const std::vector<Field> &fields)
{
    std::vector<std::string_view> keys;
    for (const Field &field : fields) {
        keys.emplace_back(field.key);
    }
    return keys;
}

// Expects the caller to have checked the key set already: at() on a missing key throws the JSON
// library's own exception instead of InvalidValueError.
void check_fields(Json &out, const Json &value, const std::vector<Field> &fields)
{
    for (const Field &field : fields) {
        out[field.wire_key] = checked(field, value.at(field.key));
    }
}

// The key-set check of a section, then its fields in table order.
void section(Json &result, const Json &snapshot, const char *name, const std::vector<Field> &fields)
{
    const Json &value = snapshot.at(name);
    const std::vector<std::string_view> keys = keys_of(fields);
    // Equal size plus every expected key present means no key is missing and none is extra, as
    // long as a table names no key twice. For the two workspace fields, a third key fails the size
    // test and a misspelt one fails contains(). is_object() comes first so that arrays and plain
    // values are turned away.
    const bool exact = value.is_object() && value.size() == keys.size() &&
                       std::all_of(keys.begin(), keys.end(),
                                   [&value](std::string_view key) { return value.contains(std::string(key)); });
    if (!exact) {
        throw InvalidValueError(label_message(name));
    }
    Json out = Json::object();
    check_fields(out, value, fields);
    result[name] = std::move(out);
}

// Keeps the order of the records. An empty array gives an empty array, while one bad record
// rejects the whole history instead of being skipped.
Json recent_operations(const Json &value)
{
    if (!value.is_array() || value.size() > MAX_RECENT_OPERATIONS) {
        throw InvalidValueError("The diagnostic performance history is not valid.");
    }
    Json records = Json::array();
    for (const Json &record : value) {
        exact_mapping(record, RECENT_OPERATION_KEYS, "performance record");
        const Json &phases = record.at("phases");
        if (!phases.is_object() || phases.size() > MAX_OPERATION_PHASES) {
            throw InvalidValueError("The diagnostic operation phases are not valid.");
        }
        Json checked_phases = Json::object();
        for (const auto &[name, time] : phases.items()) {
            // Phase names come from no fixed list, yet they become keys of the report, so the name
            // is tested as well as the time.
            if (!is_safe_identifier(name)) {
                throw InvalidValueError("The diagnostic operation phase is not valid.");
            }
            checked_phases[name] = number(time, "operation phase time");
        }
        Json out = Json::object();
        out["phases"] = std::move(checked_phases);
        check_fields(out, record, recent_operation_fields());
        records.push_back(std::move(out));
    }
    return records;
}

Json background_failure(const Json &value)
{
    // An empty object means that there was no failure to report and passes through as it is. This
    // must come before the key check, which asks for the four keys of a real failure.
    if (value.is_object() && value.empty()) {
        return Json::object();
    }
    constexpr const char *INVALID = "The diagnostic background failure is not valid.";
    exact_mapping(value, BACKGROUND_FAILURE_KEYS, "background failure");
    const Json &stack = value.at("stack");
    if (!stack.is_array() || stack.size() > MAX_BACKGROUND_FAILURE_FRAMES) {
        throw InvalidValueError(INVALID);
    }
    Json frames = Json::array();
    for (const Json &frame : stack) {
        // The same size-and-presence test as in section(), written out for the three keys of a
        // frame.
        const bool exact = frame.is_object() && frame.size() == 3 && frame.contains("file") &&
                           frame.contains("function") && frame.contains("line");
        if (!exact) {
            throw InvalidValueError(INVALID);
        }
        const std::string file = plain_text(frame.at("file"), 100);
        // Accepts a bare file name only: "main.py" passes, "src/main.py" is rejected, and so is a
        // path with backslashes. The failure is thrown, not repaired by cutting the folders off.
        if (file.find_first_of("/\\") != std::string::npos) {
            throw InvalidValueError(INVALID);
        }
        Json out = Json::object();
        out["file"] = file;
        out["function"] = plain_text(frame.at("function"), 120);
        out["line"] = integer(frame.at("line"), "background-failure line", 0, 10000000);
        frames.push_back(std::move(out));
    }
    Json out = Json::object();
    out["stack"] = std::move(frames);
    // Uses the list with "idle", so a failure outside a running operation can be recorded too.
    out["operation"] = choice(value.at("operation"), OPERATIONS, "background operation");
    out["error_type"] = plain_text(value.at("error_type"), 80);
    out["timestamp"] = plain_text(value.at("timestamp"), 40);
    return out;
}

}  // namespace

// Returns a newly built object and leaves the snapshot unchanged; exceptions from the checks pass
// through to the caller.
Json sanitize_diagnostics(const Json &value, int report_version)
{
    // Any version other than 3 is treated as 2, so 1 or 4 selects the version 2 keys and tables.
    const int version = report_version == 3 ? 3 : 2;
    // Has to run before the sections, whose at() calls rely on these keys being present.
    exact_mapping(value, version == 3 ? DIAGNOSTIC_KEYS_V3 : DIAGNOSTIC_KEYS_V2, "snapshot");
    Json result = Json::object();
    section(result, value, "runtime", runtime_fields());
    section(result, value, "workspace", workspace_fields());
    section(result, value, "operation", operation_fields());
    section(result, value, "analysis", analysis_fields());
    section(result, value, "corpus", corpus_fields());
    section(result, value, "project", project_fields());
    section(result, value, "storage", storage_fields(version));
    result["recent_operations"] = recent_operations(value.at("recent_operations"));
    if (version == 3) {
        result["background_failure"] = background_failure(value.at("background_failure"));
    }
    return result;
}

}  // namespace veldran::services
