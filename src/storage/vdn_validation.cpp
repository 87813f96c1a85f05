// Inspection and validation: read-only checks that a file is a project this program can
// open, each refusal with a message for the user, in a fixed order.

#include "storage/read_ahead_vfs.h"
#include "storage/storage_files.h"
#include "storage/vdn_format.h"
#include "storage/vdn_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace veldran::storage {

namespace {

const char *const NOT_A_CURRENT_PROJECT = "This is not a current SQLite-based VELDRAN project.";

// The first bytes of the file, at most `size`; an operating-system failure is raised as
// FileSystemError. A pipe, socket or device under a project's name is no project: opened
// the usual way, a pipe would hold the window until something wrote into it.
std::string read_head(const QString &path, std::size_t size)
{
    const std::string name = native_path(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw_file_error("Could not open", path, errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw InvalidVdnError(NOT_A_CURRENT_PROJECT);
    }
    std::string head(size, '\0');
    std::size_t filled = 0;
    int error = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, head.data() + filled, size - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (error != 0) {
        throw_file_error("Could not read", path, error);
    }
    head.resize(filled);
    return head;
}

// The file named by its absolute path with every link resolved, so that the read-only
// connection opens exactly the file whose header was read.
QString resolved_path(const QString &path)
{
    char resolved[PATH_MAX];
    if (::realpath(native_path(path).c_str(), resolved) == nullptr) {
        throw_file_error("Could not open", path, errno);
    }
    return QFile::decodeName(resolved);
}

int checked_version(std::int64_t version, const SchemaRules &rules)
{
    if (version > SCHEMA_VERSION) {
        throw UnsupportedVdnVersionError(static_cast<int>(version));
    }
    if (version < rules.minimum_supported) {
        throw InvalidVdnError("The VELDRAN project has no supported format version.");
    }
    return static_cast<int>(version);
}

struct StoredColumn {
    std::string name;
    std::string type;  // as declared, upper case
};

std::vector<StoredColumn> columns_of(Database &connection, const std::string &table)
{
    std::vector<StoredColumn> columns;
    Statement info = connection.prepare("SELECT name, upper(type) FROM pragma_table_xinfo(?)");
    info.bind(1, table);
    while (info.step()) {
        columns.push_back(StoredColumn{info.column_text(0), info.column_text(1)});
    }
    return columns;
}

// The columns each table has when this program creates it.
const std::unordered_map<std::string, std::vector<StoredColumn>> &expected_columns()
{
    static const std::unordered_map<std::string, std::vector<StoredColumn>> expected = [] {
        Database reference(QStringLiteral(":memory:"));
        create_schema(reference);
        std::unordered_map<std::string, std::vector<StoredColumn>> columns;
        for (const std::string &table : required_tables()) {
            columns.emplace(table, columns_of(reference, table));
        }
        return columns;
    }();
    return expected;
}

// Columns this program does not read are left alone; what SQLite would compute was refused
// by the inspection, before a row was read.
void check_columns(Database &connection)
{
    for (const auto &[table, expected] : expected_columns()) {
        const std::vector<StoredColumn> present = columns_of(connection, table);
        for (const StoredColumn &column : expected) {
            const auto found = std::find_if(present.begin(), present.end(),
                                            [&](const StoredColumn &other) { return other.name == column.name; });
            if (found == present.end()) {
                throw InvalidVdnError("The table " + table + " has no column " + column.name + ".");
            }
            if (found->type != column.type) {
                throw InvalidVdnError("The column " + table + "." + column.name + " is not of type " + column.type +
                                      ".");
            }
        }
    }
}

// The SQLite header's stamps are big-endian 32-bit fields of the first page.
constexpr std::size_t HEADER_BYTES = 100;
constexpr std::size_t USER_VERSION_OFFSET = 60;
constexpr std::size_t APPLICATION_ID_OFFSET = 68;

std::int32_t header_field(const std::string &header, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(header[offset + i]);
    }
    return static_cast<std::int32_t>(value);
}

// Bytes 18 and 19 of the header are 2 for a file in write-ahead log mode. Such a file is
// read as immutable, from its own pages alone, unless its log beside it holds commits: opened
// the usual way, even read-only, SQLite makes a log and an index file beside it and leaves
// them. A log that holds commits is another program's, which has the file open or ended
// before it copied them in: they are part of the project, read the usual way through the
// files that program left.
bool read_as_immutable(const std::string &header, const QString &path)
{
    return header.size() >= 20 && (header[18] == 2 || header[19] == 2) &&
           QFileInfo(path + QStringLiteral("-wal")).size() == 0;
}

Database reading_connection(const QString &path, bool immutable, bool read_ahead)
{
    std::string uri = read_ahead ? read_ahead_uri(path) : file_uri(path) + "?mode=ro";
    if (immutable) {
        uri += "&immutable=1";
    }
    Database connection;
    connection.open_uri(uri, SQLITE_OPEN_READONLY);
    harden_connection(connection);
    return connection;
}

// Every few thousand steps of SQLite's work, asks whether the caller gave up; a statement
// it stops fails with SQLITE_INTERRUPT. The callback must outlive the connection.
void poll_cancel(Database &connection, const CancelCallback &cancel_requested)
{
    if (!cancel_requested) {
        return;
    }
    sqlite3_progress_handler(
        connection.handle(), 4096,
        [](void *callback) { return (*static_cast<const CancelCallback *>(callback))() ? 1 : 0; },
        const_cast<CancelCallback *>(&cancel_requested));
}

}  // namespace

Database read_only_connection(const QString &path)
{
    bool immutable = false;
    try {
        immutable = read_as_immutable(read_head(path, HEADER_BYTES), path);
    } catch (const FileSystemError &) {
        // SQLite says why it cannot open the file, as it did before anything was read.
    }
    return reading_connection(path, immutable, false);
}

UnsupportedVdnVersionError::UnsupportedVdnVersionError(int version, CodeLocation where)
    : VdnError("Unsupported VELDRAN schema version: " + std::to_string(version), nullptr, std::move(where)),
      version_(version)
{
}

int inspect_project(const QString &path) { return inspect_project(path, SchemaRules()); }

int inspect_project(const QString &path, const SchemaRules &rules)
{
    ProjectInspection inspection(path, rules);
    return inspection.finish();
}

ProjectInspection::ProjectInspection(const QString &path, const SchemaRules &rules, CancelCallback cancel_requested)
    : cancel_requested_(std::move(cancel_requested))
{
    std::string header;
    try {
        header = read_head(path, HEADER_BYTES);
        if (header.size() < sizeof SQLITE_HEADER ||
            std::memcmp(header.data(), SQLITE_HEADER, sizeof SQLITE_HEADER) != 0) {
            throw InvalidVdnError(NOT_A_CURRENT_PROJECT);
        }
        resolved_path_ = resolved_path(path);
        immutable_ = read_as_immutable(header, resolved_path_);
    } catch (...) {
        rethrow_as_invalid_project();
    }
    // The stamps are fields of the header (what SQLite's pragmas read too), so a file whose
    // schema is refused is still told apart from another program's database.
    try {
        if (header.size() < HEADER_BYTES) {
            throw InvalidVdnError(NOT_A_CURRENT_PROJECT);
        }
        if (header_field(header, APPLICATION_ID_OFFSET) != APPLICATION_ID) {
            throw InvalidVdnError("The file is an SQLite database, but not a VELDRAN project.");
        }
        version_ = checked_version(header_field(header, USER_VERSION_OFFSET), rules);
    } catch (...) {
        stamp_failure_ = std::current_exception();
    }
    // What SQLite computes as it checks or reads a row could make each row of a small file
    // cost any amount of work and memory: the schema is vetted first, and a file whose
    // schema computes values is never checked.
    try {
        Database connection = connect();
        if (const std::optional<std::string> computed = computed_schema_part(connection)) {
            schema_failure_ = std::make_exception_ptr(InvalidVdnError(*computed));
        }
    } catch (const SchemaFunctionError &error) {
        schema_failure_ = std::make_exception_ptr(InvalidVdnError(
            "The project's schema calls functions, which no VELDRAN project does.", std::current_exception()));
    } catch (...) {
        opening_failure_ = std::current_exception();
    }
    if (schema_failure_ || opening_failure_) {
        return;
    }
    checking_ = true;
    check_ = std::thread([this] { run_check(); });
}

void ProjectInspection::run_check()
{
    std::exception_ptr failure;
    try {
        Database connection = reading_connection(resolved_path_, immutable_, true);
        // Let go before the connection closes, so that a cancel never interrupts a closed one.
        const auto unpublish = qScopeGuard([this] {
            const std::lock_guard<std::mutex> lock(check_mutex_);
            check_handle_ = nullptr;
        });
        // The check tests every cell of every page itself, so the same test made again
        // as each page is read only slows it down (by about a seventh).
        connection.exec("PRAGMA cell_size_check = OFF");
        // The check holds only a few pages at a time: a small page cache reuses buffers
        // that stay in the processor's caches, where the default 2 MB one cycles
        // through memory (about a thirtieth of the check).
        connection.exec("PRAGMA cache_size = 64");
        // A check constraint is no part of the file's structure, and SQLite versions that
        // test them in the check would run the file's own expressions on every row.
        connection.exec("PRAGMA ignore_check_constraints = ON");
        poll_cancel(connection, cancel_requested_);
        {
            const std::lock_guard<std::mutex> lock(check_mutex_);
            check_handle_ = connection.handle();
        }
        Statement check = connection.prepare("PRAGMA quick_check");
        // The check reads every page once or twice, mostly in the file's order: read
        // ahead on another thread, its pages cost no system call each.
        read_ahead_next_transaction(connection);
        const std::string verdict = check.step() ? check.column_text(0) : std::string();
        if (verdict != "ok") {
            throw InvalidVdnError("Database integrity check failed: " + verdict);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> lock(check_mutex_);
        check_failure_ = failure;
        checking_ = false;
    }
    check_ended_.notify_all();
}

void ProjectInspection::wait_for_check()
{
    if (!check_.joinable()) {
        return;
    }
    {
        std::unique_lock<std::mutex> lock(check_mutex_);
        while (checking_) {
            if (!cancel_requested_) {
                check_ended_.wait(lock);
                continue;
            }
            // Within one page walk the check asks no progress callback, so a cancel reaches
            // it by interrupting its connection; again each time, in case one arrived just
            // before the check began.
            if (cancel_requested_() && check_handle_ != nullptr) {
                sqlite3_interrupt(check_handle_);
            }
            check_ended_.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    check_.join();
}

ProjectInspection::~ProjectInspection() { wait_for_check(); }

Database ProjectInspection::connect() const
{
    Database connection = reading_connection(resolved_path_, immutable_, false);
    poll_cancel(connection, cancel_requested_);
    return connection;
}

bool ProjectInspection::cancelled() const { return cancel_requested_ && cancel_requested_(); }

int ProjectInspection::version()
{
    if (stamp_failure_ || schema_failure_ || opening_failure_) {
        finish();
    }
    return version_;
}

int ProjectInspection::finish()
{
    wait_for_check();
    if (cancelled()) {
        throw ProjectLoadCancelled(LOAD_CANCELLED_MESSAGE);
    }
    try {
        // In the order the checks are listed: a damaged file is refused as damaged even when
        // its stamps are wrong too, and a file of another program or version as such even
        // when its schema would have been refused.
        for (const std::exception_ptr &failure : {opening_failure_, check_failure_, stamp_failure_, schema_failure_}) {
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
    } catch (...) {
        rethrow_as_invalid_project();
    }
    return version_;
}

void validate_project(const QString &path, std::optional<int> inspected_version)
{
    std::optional<ProjectInspection> inspection;
    int version = 0;
    if (inspected_version) {
        version = *inspected_version;
    } else {
        inspection.emplace(path, SchemaRules());
        version = inspection->finish();
    }
    if (version != SCHEMA_VERSION) {
        throw VdnMigrationError("VELDRAN schema " + std::to_string(version) + " must be migrated to schema " +
                                std::to_string(SCHEMA_VERSION) + ".");
    }
    Database connection = inspection ? inspection->connect() : read_only_connection(path);
    check_tables(connection);
}

void check_tables(Database &connection)
{
    std::vector<std::string> present;
    try {
        Statement tables = connection.prepare("SELECT name FROM sqlite_master WHERE type='table'");
        while (tables.step()) {
            present.push_back(tables.column_text(0));
        }
    } catch (...) {
        rethrow_as_invalid_project();
    }
    std::string missing;
    for (const std::string &table : required_tables()) {
        if (std::find(present.begin(), present.end(), table) == present.end()) {
            missing += (missing.empty() ? "" : ", ") + table;
        }
    }
    if (!missing.empty()) {
        throw InvalidVdnError("The VELDRAN project is incomplete (missing: " + missing + ").");
    }
    try {
        check_columns(connection);
    } catch (const InvalidVdnError &) {
        throw;
    } catch (...) {
        rethrow_as_invalid_project();
    }
}

}  // namespace veldran::storage
