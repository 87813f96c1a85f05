#include "base/sqlite_long_paths.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldran {
namespace {

constexpr char VFS_NAME[] = "veldran-long-paths";

// The files SQLite's layer makes as journals, whose folder it syncs. A rollback journal and
// a write-ahead log also take their database's permissions; SQLite's layer copies the
// database's name out of theirs to find it.
constexpr int JOURNAL_TYPES = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
constexpr int DATABASE_MODE_TYPES = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL;

sqlite3_vfs *stock = nullptr;

// Whether SQLite's layer would put `name` through one of its buffers too short for it: it
// copies a journal's database name into one of its own limit, and cuts the name at that
// limit to find the folder it syncs.
bool too_long_for_stock(const char *name)
{
    return name != nullptr && std::strlen(name) >= static_cast<std::size_t>(stock->mxPathname);
}

// The database a journal belongs to, found as SQLite's layer finds it: the name up to its
// last "-" that has no "." after it. Empty when there is none; SQLite's layer then gives
// the journal its default permissions.
std::string database_of(const char *journal)
{
    const std::string name(journal);
    const std::size_t mark = name.find_last_of("-.");
    if (mark == std::string::npos || mark == 0 || name[mark] != '-') {
        return {};
    }
    return name.substr(0, mark);
}

// Makes the journal as SQLite's layer makes one whose name it can hold: with its database's
// permissions, whatever the umask, and, for a program run as root, its database's owner,
// so that whoever may write the database may roll the journal back. Fails as SQLite's layer
// does when the database cannot be looked at. A file that cannot be made here is left to
// SQLite's layer, which then fails and says why.
int prepare_journal(const char *name, int flags)
{
    const std::string database = database_of(name);
    if (database.empty()) {
        return SQLITE_OK;
    }
    struct stat owner {};
    if (::stat(database.c_str(), &owner) != 0) {
        return SQLITE_IOERR_FSTAT;
    }
    const bool creating = (flags & SQLITE_OPEN_CREATE) != 0;
    const bool as_root = ::geteuid() == 0;
    if (!creating && !as_root) {
        return SQLITE_OK;
    }
    const mode_t mode = owner.st_mode & 0777;
    const int access = (flags & SQLITE_OPEN_READWRITE) != 0 ? O_RDWR : O_RDONLY;
    const int descriptor = ::open(name, access | O_CLOEXEC | (creating ? O_CREAT : 0), mode);
    if (descriptor < 0) {
        return SQLITE_OK;
    }
    // As in SQLite's layer, a journal whose permissions or owner cannot be set is used as it
    // is.
    struct stat made {};
    if (::fstat(descriptor, &made) == 0 && made.st_size == 0 && (made.st_mode & 0777) != mode) {
        ::fchmod(descriptor, mode);
    }
    if (as_root) {
        [[maybe_unused]] const int owned = ::fchown(descriptor, owner.st_uid, owner.st_gid);
    }
    ::close(descriptor);
    return SQLITE_OK;
}

// Syncs the folder that holds `name`, so that a journal made or removed is there or gone
// after a power cut. A folder that cannot be opened is passed over, as SQLite's layer does.
bool sync_folder_of(const char *name)
{
    const std::string path(name);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return true;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// Every method ignores the layer it is called as (our layers over this one call it as
// theirs) and calls SQLite's as SQLite's own.

int layer_open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *out_flags)
{
    if ((flags & JOURNAL_TYPES) == 0 || !too_long_for_stock(name)) {
        return stock->xOpen(stock, name, file, flags, out_flags);
    }
    int passed = flags;
    if ((flags & DATABASE_MODE_TYPES) != 0) {
        const int prepared = prepare_journal(name, flags);
        if (prepared != SQLITE_OK) {
            file->pMethods = nullptr;
            return prepared;
        }
        // SQLite's layer opens a super-journal as it opens these, but never looks for its
        // database.
        passed = (flags & ~DATABASE_MODE_TYPES) | SQLITE_OPEN_SUPER_JOURNAL;
    }
    const int code = stock->xOpen(stock, name, file, passed, out_flags);
    if (code != SQLITE_OK) {
        return code;
    }
    if (out_flags != nullptr && passed != flags) {
        *out_flags = (*out_flags & ~SQLITE_OPEN_SUPER_JOURNAL) | (flags & DATABASE_MODE_TYPES);
    }
    if ((flags & SQLITE_OPEN_CREATE) != 0) {
        // SQLite's layer syncs the folder at the journal's first sync, through the name cut
        // short: a folder further up, or none. Synced now, the journal is there before any
        // page of its database is written, as SQLite needs it to be.
        sync_folder_of(name);
    }
    return SQLITE_OK;
}

int layer_delete(sqlite3_vfs *, const char *name, int sync_folder)
{
    if (sync_folder == 0 || !too_long_for_stock(name)) {
        return stock->xDelete(stock, name, sync_folder);
    }
    const int code = stock->xDelete(stock, name, 0);
    if (code != SQLITE_OK) {
        return code;
    }
    return sync_folder_of(name) ? SQLITE_OK : SQLITE_IOERR_DIR_FSYNC;
}

int layer_access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return stock->xAccess(stock, name, flags, out);
}

int layer_full_pathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return stock->xFullPathname(stock, name, size, out);
}

void *layer_dl_open(sqlite3_vfs *, const char *name) { return stock->xDlOpen(stock, name); }

void layer_dl_error(sqlite3_vfs *, int size, char *out) { stock->xDlError(stock, size, out); }

void (*layer_dl_sym(sqlite3_vfs *, void *library, const char *symbol))(void)
{
    return stock->xDlSym(stock, library, symbol);
}

void layer_dl_close(sqlite3_vfs *, void *library) { stock->xDlClose(stock, library); }

int layer_randomness(sqlite3_vfs *, int size, char *out) { return stock->xRandomness(stock, size, out); }

int layer_sleep(sqlite3_vfs *, int microseconds) { return stock->xSleep(stock, microseconds); }

int layer_current_time(sqlite3_vfs *, double *out) { return stock->xCurrentTime(stock, out); }

int layer_get_last_error(sqlite3_vfs *, int size, char *out) { return stock->xGetLastError(stock, size, out); }

int layer_current_time_int64(sqlite3_vfs *, sqlite3_int64 *out) { return stock->xCurrentTimeInt64(stock, out); }

int layer_set_system_call(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return stock->xSetSystemCall(stock, name, call);
}

sqlite3_syscall_ptr layer_get_system_call(sqlite3_vfs *, const char *name)
{
    return stock->xGetSystemCall(stock, name);
}

const char *layer_next_system_call(sqlite3_vfs *, const char *name) { return stock->xNextSystemCall(stock, name); }

}  // namespace

sqlite3_vfs *long_path_vfs()
{
    static sqlite3_vfs *const registered = [] {
        static sqlite3_vfs layer{};
        stock = sqlite3_vfs_find(nullptr);
        // The methods of a later version are only called when SQLite's layer has them too.
        layer.iVersion = stock->iVersion;
        layer.szOsFile = stock->szOsFile;
        // The system's own limit, which counts the closing zero as SQLite does not.
        layer.mxPathname = PATH_MAX;
        layer.zName = VFS_NAME;
        layer.xOpen = layer_open;
        layer.xDelete = layer_delete;
        layer.xAccess = layer_access;
        layer.xFullPathname = layer_full_pathname;
        layer.xDlOpen = layer_dl_open;
        layer.xDlError = layer_dl_error;
        layer.xDlSym = layer_dl_sym;
        layer.xDlClose = layer_dl_close;
        layer.xRandomness = layer_randomness;
        layer.xSleep = layer_sleep;
        layer.xCurrentTime = layer_current_time;
        layer.xGetLastError = layer_get_last_error;
        layer.xCurrentTimeInt64 = layer_current_time_int64;
        layer.xSetSystemCall = layer_set_system_call;
        layer.xGetSystemCall = layer_get_system_call;
        layer.xNextSystemCall = layer_next_system_call;
        // Should SQLite refuse it, connections go through SQLite's layer as before.
        sqlite3_vfs_register(&layer, 1);
        return &layer;
    }();
    return registered;
}

sqlite3_vfs *stock_vfs()
{
    long_path_vfs();
    return stock;
}

bool needs_stock_vfs(sqlite3 *connection)
{
    sqlite3_vfs *vfs = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK ||
        vfs != long_path_vfs()) {
        return false;
    }
    // SQLite refuses to read through a read-only connection while a journal waits to be
    // played back, so such a connection never reads one.
    if (sqlite3_db_readonly(connection, "main") != 0) {
        return false;
    }
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr) {
        return false;
    }
    // The page size where, and as, SQLite reads it on opening, before any lock. A new or
    // short file has none yet and takes SQLite's default, as does a value it refuses.
    unsigned char field[2] = {0, 0};
    if (file->pMethods->xRead(file, field, 2, 16) != SQLITE_OK) {
        return false;
    }
    const int page_size = (field[0] << 8) | (field[1] << 16);
    if (page_size < 512 || (page_size & (page_size - 1)) != 0) {
        return false;
    }
    // The buffer is a page and 8 bytes more; the name read into it, the layer's longest
    // path at most, is followed by two zeros.
    return page_size + 8 < vfs->mxPathname + 2;
}

}  // namespace veldran
