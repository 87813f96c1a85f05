/*
 * Sets up SQLite connections for project files, lays down a new file's tables and stamps, and
 * converts values to and from the JSON and text stored in them. A connection goes through
 * connect_project, which opens, hardens and turns on foreign keys before handing it out; on a new
 * file create_schema must run before write_metadata_rows, which fills one of its tables. Text
 * written as JSON passes through json_dump, so non-finite numbers are handled in one place. The
 * save-step hook is the state shared across threads, guarded by a mutex.
 */
#include "storage/vdn_format.h"

#include "storage/save_steps.h"
#include "storage/storage_files.h"
#include "storage/vdn_storage.h"

#include <sqlite3.h>

#include <cmath>
#include <mutex>

namespace veldran::storage {

namespace {

// A rollback journal deleted after each transaction, and a full sync at each commit.
constexpr std::string_view writing_settings = "PRAGMA journal_mode = DELETE;"
                                              "PRAGMA synchronous = FULL;";

// Line texts differ in what may be null: current_text must be present, while previous_text and
// next_text may be missing, as at the ends of a text. NOCASE with UNIQUE makes "Notes" and "NOTES"
// collide as text names, while speaker codes differing in case may coexist. The ON DELETE CASCADE
// clauses act only on connections with foreign keys turned on, as connect_project does.
constexpr std::string_view schema_script = "CREATE TABLE metadata ("
                                           " key TEXT PRIMARY KEY,"
                                           " value TEXT NOT NULL"
                                           ");"
                                           "CREATE TABLE text_files ("
                                           " id INTEGER PRIMARY KEY,"
                                           " display_name TEXT NOT NULL COLLATE NOCASE UNIQUE,"
                                           " sort_order INTEGER NOT NULL UNIQUE"
                                           ");"
                                           "CREATE TABLE speakers ("
                                           " id INTEGER PRIMARY KEY,"
                                           " code TEXT NOT NULL UNIQUE,"
                                           " sort_order INTEGER NOT NULL UNIQUE"
                                           ");"
                                           "CREATE TABLE text_file_speakers ("
                                           " text_file_id INTEGER NOT NULL REFERENCES text_files(id) ON DELETE CASCADE,"
                                           " speaker_id INTEGER NOT NULL REFERENCES speakers(id) ON DELETE CASCADE,"
                                           " first_position INTEGER NOT NULL,"
                                           " PRIMARY KEY (text_file_id, speaker_id)"
                                           ");"
                                           "CREATE TABLE transcript_lines ("
                                           " id INTEGER PRIMARY KEY,"
                                           " text_file_id INTEGER NOT NULL REFERENCES text_files(id) ON DELETE CASCADE,"
                                           " line_number INTEGER NOT NULL,"
                                           " speaker_codes_json TEXT NOT NULL,"
                                           " previous_text TEXT,"
                                           " current_text TEXT NOT NULL,"
                                           " next_text TEXT,"
                                           " UNIQUE (text_file_id, line_number)"
                                           ");"
                                           "CREATE TABLE merged_groups ("
                                           " id INTEGER PRIMARY KEY,"
                                           " kind TEXT NOT NULL CHECK (kind IN ('files', 'speakers')),"
                                           " display_name TEXT NOT NULL,"
                                           " sort_order INTEGER NOT NULL,"
                                           " members_json TEXT NOT NULL"
                                           ");"
                                           "CREATE TABLE clipboard_rows ("
                                           " row_number INTEGER PRIMARY KEY,"
                                           " values_json TEXT NOT NULL"
                                           ");"
                                           "CREATE TABLE project_state ("
                                           " key TEXT PRIMARY KEY,"
                                           " value_json TEXT NOT NULL"
                                           ");";

// Guards step_hook, which one thread may replace while another reaches a step.
std::mutex hook_mutex;
SaveStepHook step_hook;

// Any refusal by SQLite is raised with the general SQLITE_ERROR code, whatever code the call
// returned. The null last argument means the resulting setting is not read back.
void configure(Database &connection, int option, int value)
{
    if (sqlite3_db_config(connection.handle(), option, value, nullptr) != SQLITE_OK) {
        throw SqliteError("Could not configure the database connection.", SQLITE_ERROR);
    }
}

}  // namespace

// An empty hook turns the notifications off, since reach_save_step tests it before calling.
void set_save_step_hook(SaveStepHook hook)
{
    const std::lock_guard<std::mutex> lock(hook_mutex);
    step_hook = std::move(hook);
}

void reach_save_step(SaveStep step)
{
    // The hook is copied under the lock and called after its release, so it may itself call
    // set_save_step_hook without deadlocking on this non-recursive mutex. A hook replaced in
    // between can therefore still run once more. What it throws reaches the caller of the step.
    SaveStepHook hook;
    {
        const std::lock_guard<std::mutex> lock(hook_mutex);
        hook = step_hook;
    }
    if (hook) {
        hook(step);
    }
}

const std::vector<std::string> &required_tables()
{
    static const std::vector<std::string> tables{"clipboard_rows", "merged_groups", "metadata",        "project_state",
                                                 "speakers",       "text_files",    "transcript_lines"};
    return tables;
}

void harden_connection(Database &connection)
{
    configure(connection, SQLITE_DBCONFIG_DEFENSIVE, 1);
    configure(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
    configure(connection, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0);
    configure(connection, SQLITE_DBCONFIG_ENABLE_VIEW, 0);
    connection.exec("PRAGMA cell_size_check = ON");
}

Database connect_project(const QString &path, bool not_through_links)
{
    Database connection(path, not_through_links ? Database::OpenMode::read_write_not_through_links
                                                : Database::OpenMode::read_write);
    harden_connection(connection);
    connection.exec("PRAGMA foreign_keys = ON");
    return connection;
}

void set_writing_settings(Database &connection) { connection.exec(writing_settings); }

void create_schema(Database &connection)
{
    // Plain CREATE TABLE statements fail if a table already exists, so a second call on the same
    // file throws before the stamps are written.
    connection.exec(schema_script);
    connection.set_application_id(APPLICATION_ID);
    connection.set_user_version(SCHEMA_VERSION);
}

void write_metadata_rows(Database &connection)
{
    Statement insert = connection.prepare("INSERT INTO metadata(key, value) VALUES (?, ?)");
    insert.bind(1, "format");
    insert.bind(2, "VELDRAN");
    insert.execute();
    // One prepared statement serves both rows; SQLite refuses new bindings on a statement that has
    // run until it is reset.
    insert.reset();
    insert.bind(1, "schema_version");
    // The version is stored as text here and as a number by create_schema; both come from
    // SCHEMA_VERSION, so they agree.
    insert.bind(2, std::to_string(SCHEMA_VERSION));
    insert.execute();
}

// Rebuilds objects and arrays recursively and leaves the argument untouched: {"a": [1.5, NaN]}
// becomes {"a": [1.5, null]}. Member order survives because the result is an ordered_json too.
ordered_json json_safe(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::number_float: {
        const double number = value.get<double>();
        return std::isfinite(number) ? value : ordered_json(nullptr);
    }
    case ordered_json::value_t::object: {
        ordered_json safe = ordered_json::object();
        for (const auto &member : value.items()) {
            safe[member.key()] = json_safe(member.value());
        }
        return safe;
    }
    case ordered_json::value_t::array: {
        ordered_json safe = ordered_json::array();
        for (const auto &element : value) {
            safe.push_back(json_safe(element));
        }
        return safe;
    }
    default:
        return value;
    }
}

std::string json_dump(const ordered_json &value)
{
    py::DumpOptions options = py::DumpOptions::compact();
    options.ensure_ascii = false;
    return py::dumps(json_safe(value), options);
}

ordered_json json_load(std::string_view text) { return py::loads(text); }

// The string 12 and the number 12 both give 12, without quotes, because only non-strings go
// through json_dump; true gives "true".
QString text_form(const ordered_json &value)
{
    if (value.is_null()) {
        return QString();
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string &>());
    }
    return QString::fromStdString(json_dump(value));
}

QStringList stored_speaker_codes(const QStringList &codes)
{
    QStringList stored;
    stored.reserve(codes.size());
    for (const QString &code : codes) {
        // isEmpty() holds for null and empty strings alike: "A", "", "B", "A" becomes "A", "B",
        // "A".
        if (!code.isEmpty()) {
            stored.append(code);
        }
    }
    return stored;
}

std::string speaker_codes_json(const QStringList &codes)
{
    // Starting from an explicit array makes an empty list "[]" rather than "null", which
    // decode_speaker_codes would refuse as not a list. Empty codes are not filtered here.
    ordered_json array = ordered_json::array();
    for (const QString &code : codes) {
        array.push_back(code.toStdString());
    }
    return json_dump(array);
}

void rethrow_as_invalid_project()
{
    try {
        // Rethrowing lets the handlers below sort the error by type; one that matches none leaves
        // the function as it is. With no exception being handled, this statement would end the
        // program through std::terminate.
        throw;
    } catch (const SqliteError &error) {
        throw InvalidVdnError(error.what(), std::current_exception());
    } catch (const JsonError &error) {
        throw InvalidVdnError(error.what(), std::current_exception());
    } catch (const FileSystemError &error) {
        throw InvalidVdnError(error.what(), std::current_exception());
    }
}

void close_clipboard_source(const ProjectPayload &payload)
{
    // The payload may carry no clipboard source at all, so the pointer is tested first.
    if (payload.clipboard_rows && payload.clipboard_rows->has_close()) {
        payload.clipboard_rows->close();
    }
}

QString ascii_folded(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            // The offset is 32, so "ÄB" becomes "Äb": Ä lies outside A to Z and stays. Folding
            // more letters would make names count as repeats that the column's UNIQUE rule
            // accepts.
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return folded;
}

namespace {

std::string quoted(const QString &text) { return "\"" + text.toStdString() + "\""; }

}  // namespace

std::string repeated_name_message(const char *what, const QString &earlier, const QString &name)
{
    // The second message presumes names that are equal once folded, as read_project ensures by
    // looking them up under ascii_folded keys; this function does not check it.
    if (earlier == name) {
        return std::string("The ") + what + " " + quoted(name) + " is listed twice.";
    }
    return std::string("The ") + what + " names " + quoted(earlier) + " and " + quoted(name) +
           " differ only in letter case; a project cannot hold both.";
}

std::string repeated_line_message(const QString &file_name, std::int64_t line_number)
{
    return "The text file " + quoted(file_name) + " has more than one line numbered " + std::to_string(line_number) +
           ".";
}

}  // namespace veldran::storage
