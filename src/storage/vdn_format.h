#pragma once

// The pieces of the project file format that every writer and reader shares: the
// connection settings, the schema, and the JSON conventions of the stored texts.

#include "base/cancel_event.h"
#include "base/python_json.h"
#include "base/sqlite_database.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace veldran::storage {

struct ProjectPayload;
struct SchemaRules;

// The tables a load reads, in name order; `text_file_speakers` is not among them.
const std::vector<std::string> &required_tables();

// Gives a connection SQLite's settings for files that may come from someone else: the
// schema is not trusted (its triggers, views and defaults may only call harmless
// functions), defensive mode forbids writes that could corrupt the file on purpose, and
// triggers and views, which the format never uses, do not run at all.
void harden_connection(Database &connection);

// A read-write connection to an existing file, hardened, with foreign keys enforced. With
// `not_through_links` a path with a link anywhere in it is refused: a file being written in
// a folder others may write is reached only under its own name.
Database connect_project(const QString &path, bool not_through_links = false);

// The journal and sync settings of a connection that writes a new project file; outside
// any transaction.
void set_writing_settings(Database &connection);

// Gives an empty database the eight tables, the application id and the schema version,
// and the metadata rows. Meant for the caller's transaction, so that a new file costs
// one commit.
void create_schema(Database &connection);
void write_metadata_rows(Database &connection);

// NaN and the infinities become null, everywhere inside the value.
ordered_json json_safe(const ordered_json &value);
// Compact JSON with non-ASCII characters written as themselves, members in their order
// and floats that read back as floats.
std::string json_dump(const ordered_json &value);
// The JSON reader of stored texts; JsonError carries the reader's message.
ordered_json json_load(std::string_view text);

// A text name as the NOCASE collation of the `display_name` column compares it: the 26
// ASCII letters folded, nothing else.
QString ascii_folded(const QString &text);
// What a save and a load alike say of a name held twice (`what` names its kind: "text
// file"), the same or apart only in letter case, and of a line number a text holds twice.
std::string repeated_name_message(const char *what, const QString &earlier, const QString &name);
std::string repeated_line_message(const QString &file_name, std::int64_t line_number);
// The text form of a stored name or label: a string as itself, anything else as its JSON
// text, a missing value as the empty text.
QString text_form(const ordered_json &value);

// The codes a line carries, as stored: null and empty codes dropped, order and repeats kept.
QStringList stored_speaker_codes(const QStringList &codes);

// A JSON array of the codes, compact.
std::string speaker_codes_json(const QStringList &codes);

// Inside a catch block: raises the error being handled as InvalidVdnError with its text,
// keeping it as the cause, when it is an SQLite, JSON or operating-system error; any other
// error, storage errors included, is raised again unchanged. For readers, whose every
// failure to read a file means the file is not a valid project.
[[noreturn]] void rethrow_as_invalid_project();

// validate_project's checks of the tables and their columns, on a connection to the file.
void check_tables(Database &connection);

// inspect_project's checks with SQLite's quick check on a thread of its own, so that a
// load reads the rows while the file is checked. The header is checked at once (its
// refusal raised from the constructor), and the schema is vetted before the check starts:
// a schema that SQLite would compute values of as it checks or reads rows is refused
// without a row being touched. version() gives the schema version from the file's stamps
// and finish() waits for the check. Either raises the first refusal in inspect_project's
// order, so a damaged file is refused as damaged whatever else was read from it meanwhile.
//
// With `cancel_requested`, which may be called on any of the inspection's threads, the
// check and every connection of connect() stop soon after it answers true, and finish()
// raises ProjectLoadCancelled.
class ProjectInspection {
public:
    ProjectInspection(const QString &path, const SchemaRules &rules, CancelCallback cancel_requested = {});
    ~ProjectInspection();
    ProjectInspection(const ProjectInspection &) = delete;
    ProjectInspection &operator=(const ProjectInspection &) = delete;

    // The file with every link resolved: the file whose header was read.
    const QString &checked_path() const { return resolved_path_; }
    // A read-only, hardened connection to that file, which leaves nothing beside it and
    // stops when the cancel is asked for; it must not outlive the inspection.
    Database connect() const;
    int version();
    int finish();

private:
    void run_check();
    void wait_for_check();
    bool cancelled() const;

    QString resolved_path_;
    bool immutable_ = false;  // a file in write-ahead log mode whose log holds nothing
    CancelCallback cancel_requested_;
    std::exception_ptr opening_failure_;  // SQLite could not read the schema: damage
    std::exception_ptr stamp_failure_;
    std::exception_ptr schema_failure_;
    int version_ = 0;

    std::thread check_;
    std::mutex check_mutex_;
    std::condition_variable check_ended_;
    // Guarded by check_mutex_: whether the check runs, its connection meanwhile, its refusal.
    bool checking_ = false;
    sqlite3 *check_handle_ = nullptr;
    std::exception_ptr check_failure_;
};

// A read-only connection to a project like ProjectInspection::connect()'s, for a file no
// inspection looked at first.
Database read_only_connection(const QString &path);

// What ProjectLoadCancelled says.
inline const char *const LOAD_CANCELLED_MESSAGE = "Opening the project was cancelled.";

// Closes the payload's clipboard source when it has a close operation.
void close_clipboard_source(const ProjectPayload &payload);

}  // namespace veldran::storage
