#pragma once

// The project file: one SQLite database with the extension ".veldran". The corpus lives
// in normalised tables (text files, speakers, transcript lines); merge groups, clipboard
// rows and the workspace state are stored as JSON texts that keep member order and keep
// integers apart from floats.
//
// Writers never change a project file in place: they write a hidden temporary file beside
// the target, commit and sync it, validate it as if it were being opened, and rename it
// over the target, so the target always holds either the complete old project or the
// complete new one. Readers never write: an older schema is migrated on a scratch copy.
// Every operation runs on its caller's thread, opens its own connections and closes them
// before it returns; nothing is kept between calls.

#include "analysis/corpus/corpus_table.h"
#include "base/cancel_event.h"
#include "base/error.h"
#include "base/python_json.h"
#include "storage/project_clipboard_rows.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace veldran {
class Database;
class ProgressMeter;
}  // namespace veldran

namespace veldran::storage {

// The schema version written and loaded; stored as the file's user version.
inline constexpr int SCHEMA_VERSION = 1;
// The lowest stored version that opening accepts; versions from it up to SCHEMA_VERSION
// are migrated on a copy.
inline constexpr int MIN_SUPPORTED_SCHEMA_VERSION = 1;
// The SQLite application id of a project: the bytes "VEL1".
inline constexpr std::int32_t APPLICATION_ID = 1447382065;
// The first 16 bytes of every SQLite 3 database, the terminating zero included.
inline constexpr char SQLITE_HEADER[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                           'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The project file extension with its leading dot, in lower case.
inline const QString PROJECT_EXTENSION = QStringLiteral(".veldran");
// The filter of the open and save dialogs.
inline const QString PROJECT_FILE_FILTER = QStringLiteral("VELDRAN Projects (*") + PROJECT_EXTENSION + QLatin1Char(')');
inline const QString PROJECT_TYPE_NAME = QStringLiteral("VELDRAN Project");
inline const QString PROJECT_MIME_TYPE = QStringLiteral("application/vnd.tormelbrackin.veldran-project");
// The six values the writer takes from each corpus row, and the columns of the corpus a
// load builds, in this order.
inline const QStringList &CORPUS_ROW_COLUMNS = CorpusTable::column_names();

// ---- Errors ---------------------------------------------------------------------------------

// Base of the storage errors a user should see; the window shows their messages. The
// error that led to one, when there was such an error, is kept as its cause.
class VdnError : public Error {
public:
    explicit VdnError(const std::string &message, std::exception_ptr cause = nullptr,
                      CodeLocation where = current_location())
        : Error(message, std::move(where)), cause_(std::move(cause))
    {
    }
    const char *type_name() const noexcept override { return "VdnError"; }
    const std::exception_ptr &cause() const noexcept { return cause_; }

private:
    std::exception_ptr cause_;
};

// The file is not a valid current project, or a payload cannot be stored.
class InvalidVdnError : public VdnError {
public:
    using VdnError::VdnError;
    const char *type_name() const noexcept override { return "InvalidVdnError"; }
};

// The file's schema is newer than this program's.
class UnsupportedVdnVersionError : public VdnError {
public:
    explicit UnsupportedVdnVersionError(int version, CodeLocation where = current_location());
    const char *type_name() const noexcept override { return "UnsupportedVdnVersionError"; }
    int version() const noexcept { return version_; }

private:
    int version_;
};

// An older project cannot be converted safely.
class VdnMigrationError : public VdnError {
public:
    using VdnError::VdnError;
    const char *type_name() const noexcept override { return "VdnMigrationError"; }
};

// The caller of a load asked it to stop (LoadOptions::cancel_requested): no failure of the
// file, and nothing for the user to be told.
VELDRAN_DECLARE_ERROR(ProjectLoadCancelled, Error);

// ---- The project payload --------------------------------------------------------------------

// The record exchanged between the window and storage. For saving, a default member
// counts as empty; as loaded, every member is filled.
struct ProjectPayload {
    int schema_version = SCHEMA_VERSION;
    QStringList file_names;     // the text files, in list order
    QStringList speaker_names;  // the speaker codes, in list order
    CorpusTable corpus_rows;
    // Merge group records: JSON objects with "display_name", "id", "name", "kind" and
    // "members" ("members" a JSON array).
    std::vector<ordered_json> file_merges;
    std::vector<ordered_json> speaker_merges;
    // Null: no rows. Loaded: a ClipboardRowList, or a ProjectClipboardRows view.
    std::shared_ptr<ClipboardRows> clipboard_rows;
    // The workspace state: a JSON object (any other value counts as empty when saving).
    ordered_json project_state = ordered_json::object();
    // Set by loading a file that was migrated: the schema version the file had.
    std::optional<int> upgraded_from;
};

// ---- Inspection and validation --------------------------------------------------------------

// Checks the file's header, runs SQLite's quick check, and checks the application id and
// the schema version's range, in that order, without writing anything. Returns the schema
// version. Throws InvalidVdnError or UnsupportedVdnVersionError.
int inspect_project(const QString &path);

// Requires exactly SCHEMA_VERSION (VdnMigrationError otherwise) and every table a load
// reads (InvalidVdnError). Without `inspected_version` the file is inspected first; with
// it the caller stands for having inspected this file.
void validate_project(const QString &path, std::optional<int> inspected_version = std::nullopt);

// ---- Saving ---------------------------------------------------------------------------------

// Writes the whole payload as a new file beside `path` and moves it over `path` once it
// is committed, synced and validated; missing folders are created. A failure leaves
// `path` as it was and no temporary file behind. Once the temporary file exists, a
// clipboard source that has a close operation is closed, on success and on failure.
// Errors pass unwrapped: InvalidVdnError for a payload that cannot be stored, SqliteError,
// FileSystemError or AtomicWriteError for the rest.
void save_project(const QString &path, const ProjectPayload &payload);

// The fast save for a corpus that has not changed since `source_path` was written: copies
// that file beside `path`, replaces only the merge groups, clipboard rows and project
// state, then syncs, validates and renames like save_project. Returns false, changing
// nothing, when the stored text file names or speaker codes differ from the payload's in
// order or in any character; the caller then runs the full save. Every other failure is
// raised. The source may be the destination itself.
bool save_project_from_existing(const QString &source_path, const QString &path, const ProjectPayload &payload);

// Removes from `folder` the temporary files of every save killed part way, of whichever
// project, that no running save holds and that are more than a minute old, with their
// journals. For a folder that holds only this program's files, as its recovery copies do:
// there, a copy of a project never saved has a new name in each session, so no later save
// of the same name would ever remove its leftovers.
void remove_abandoned_save_temporaries(const QString &folder);

// ---- Loading --------------------------------------------------------------------------------

struct LoadOptions {
    explicit LoadOptions(bool stream = false, CancelCallback cancel = {})
        : stream_clipboard(stream), cancel_requested(std::move(cancel))
    {
    }

    // Clipboard rows as a ProjectClipboardRows view of the file instead of a list (not
    // after a migration, whose copy is gone when the load returns).
    bool stream_clipboard = false;
    // Polled, from the load's threads, while the file is checked and read: once it answers
    // true, the load stops soon and raises ProjectLoadCancelled, whatever else it met.
    CancelCallback cancel_requested;
    // Where the reading of the texts has come, for a window to show while it waits.
    ProgressMeter *progress = nullptr;
};

// Reads a project. A file of an older supported schema is migrated on a scratch copy that
// is deleted before returning; the file itself is never written. Throws the errors of
// inspection, validation and migration, and InvalidVdnError for a file that validates but
// cannot be read (with the SQLite or JSON error as its cause).
ProjectPayload load_project(const QString &path, const LoadOptions &options = LoadOptions());

// ---- Migration ------------------------------------------------------------------------------

// A step converts an open project from schema n to n + 1 inside a transaction that the
// migration holds; the version stamps are written after it.
using MigrationStep = std::function<void(Database &connection)>;
using MigrationTable = std::map<int, MigrationStep>;

// The registered steps, by the version they start from. None yet.
const MigrationTable &migrations();

// Copies the file into the system's temporary folder, runs the steps from
// `starting_version` up to SCHEMA_VERSION on the copy, validates it and returns its path;
// the caller deletes it. The file itself is only read. Throws VdnMigrationError, the
// validation errors, or a FileSystemError when the copy cannot even be created.
QString migrate_project_copy(const QString &path, int starting_version);

// ---- Rules that tests vary ------------------------------------------------------------------

// The version range and the steps that inspection, loading and migration go by. The
// public functions above use the program's own; tests reach schemas that do not exist yet.
struct SchemaRules {
    int minimum_supported = MIN_SUPPORTED_SCHEMA_VERSION;
    const MigrationTable *steps = nullptr;  // null: migrations()
};
int inspect_project(const QString &path, const SchemaRules &rules);
ProjectPayload load_project(const QString &path, const LoadOptions &options, const SchemaRules &rules);
QString migrate_project_copy(const QString &path, int starting_version, const MigrationTable &steps);

}  // namespace veldran::storage
