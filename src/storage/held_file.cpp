#include "storage/held_file.h"

#include "base/sqlite_long_paths.h"
#include "storage/vdn_format.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldran::storage {
namespace {

constexpr char VFS_NAME[] = "veldran-held";
// Every held file's name starts so; SQLite passes it back to the layer as it was given,
// and derives the names of journals and logs from it, which the layer says do not exist.
constexpr char NAME_PREFIX[] = "veldran-held-";

sqlite3_vfs *base_vfs = nullptr;

struct Registry {
    std::mutex mutex;
    std::map<std::string, int> descriptors;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

bool is_held_name(const char *name)
{
    return name != nullptr && std::strncmp(name, NAME_PREFIX, sizeof NAME_PREFIX - 1) == 0;
}

// The held file is read with a descriptor of its own, so closing one connection never
// touches another's; nothing is locked, since no one writes the held file but a program
// that writes it in place, which the file's stamp shows before each reading.
struct HeldSqliteFile {
    sqlite3_file base;
    int descriptor;
};

HeldSqliteFile *held_of(sqlite3_file *file) { return reinterpret_cast<HeldSqliteFile *>(file); }

int file_close(sqlite3_file *file)
{
    HeldSqliteFile *self = held_of(file);
    if (self->descriptor >= 0) {
        ::close(self->descriptor);
        self->descriptor = -1;
    }
    return SQLITE_OK;
}

int file_read(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    auto *bytes = static_cast<char *>(out);
    int got = 0;
    while (got < amount) {
        const ssize_t read = ::pread(held_of(file)->descriptor, bytes + got, static_cast<size_t>(amount - got),
                                     static_cast<off_t>(offset + got));
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            return SQLITE_IOERR_READ;
        }
        if (read == 0) {
            // SQLite asks for the bytes past the end to be zero.
            std::memset(bytes + got, 0, static_cast<size_t>(amount - got));
            return SQLITE_IOERR_SHORT_READ;
        }
        got += static_cast<int>(read);
    }
    return SQLITE_OK;
}

int file_write(sqlite3_file *, const void *, int, sqlite3_int64) { return SQLITE_READONLY; }
int file_truncate(sqlite3_file *, sqlite3_int64) { return SQLITE_READONLY; }
int file_sync(sqlite3_file *, int) { return SQLITE_OK; }

int file_size(sqlite3_file *file, sqlite3_int64 *size)
{
    struct stat status {};
    if (::fstat(held_of(file)->descriptor, &status) != 0) {
        return SQLITE_IOERR_FSTAT;
    }
    *size = static_cast<sqlite3_int64>(status.st_size);
    return SQLITE_OK;
}

int file_lock(sqlite3_file *, int) { return SQLITE_OK; }
int file_unlock(sqlite3_file *, int) { return SQLITE_OK; }

int file_check_reserved_lock(sqlite3_file *, int *out)
{
    *out = 0;
    return SQLITE_OK;
}

int file_control(sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; }
int file_sector_size(sqlite3_file *) { return 4096; }
int file_device_characteristics(sqlite3_file *) { return SQLITE_IOCAP_IMMUTABLE; }

const sqlite3_io_methods held_methods = [] {
    sqlite3_io_methods methods{};
    methods.iVersion = 1;
    methods.xClose = file_close;
    methods.xRead = file_read;
    methods.xWrite = file_write;
    methods.xTruncate = file_truncate;
    methods.xSync = file_sync;
    methods.xFileSize = file_size;
    methods.xLock = file_lock;
    methods.xUnlock = file_unlock;
    methods.xCheckReservedLock = file_check_reserved_lock;
    methods.xFileControl = file_control;
    methods.xSectorSize = file_sector_size;
    methods.xDeviceCharacteristics = file_device_characteristics;
    return methods;
}();

// Anything but a held file (the temporary files a query may need) is SQLite's own.
int vfs_open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *out_flags)
{
    if (!is_held_name(name)) {
        return base_vfs->xOpen(base_vfs, name, file, flags, out_flags);
    }
    file->pMethods = nullptr;
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || (flags & SQLITE_OPEN_READWRITE) != 0) {
        return SQLITE_CANTOPEN;
    }
    int descriptor = -1;
    {
        Registry &held = registry();
        const std::lock_guard<std::mutex> guard(held.mutex);
        const auto found = held.descriptors.find(name);
        if (found != held.descriptors.end()) {
            descriptor = ::fcntl(found->second, F_DUPFD_CLOEXEC, 0);
        }
    }
    if (descriptor < 0) {
        return SQLITE_CANTOPEN;
    }
    HeldSqliteFile *self = held_of(file);
    self->descriptor = descriptor;
    self->base.pMethods = &held_methods;
    if (out_flags != nullptr) {
        *out_flags = SQLITE_OPEN_READONLY;
    }
    return SQLITE_OK;
}

int vfs_access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    if (is_held_name(name)) {
        *out = 0;
        return SQLITE_OK;
    }
    return base_vfs->xAccess(base_vfs, name, flags, out);
}

int vfs_full_pathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    if (is_held_name(name)) {
        sqlite3_snprintf(size, out, "%s", name);
        return SQLITE_OK;
    }
    return base_vfs->xFullPathname(base_vfs, name, size, out);
}

sqlite3_vfs *registered_vfs()
{
    static sqlite3_vfs vfs = [] {
        // Ours, even when this comes before any connection has made it SQLite's default.
        base_vfs = long_path_vfs();
        // The rest of SQLite's own layer (time, randomness, sleeping, libraries) does not
        // look at the layer it is called through.
        sqlite3_vfs layer = *base_vfs;
        layer.iVersion = 2;
        layer.pNext = nullptr;
        layer.pAppData = nullptr;
        layer.zName = VFS_NAME;
        layer.szOsFile = std::max(base_vfs->szOsFile, static_cast<int>(sizeof(HeldSqliteFile)));
        layer.xOpen = vfs_open;
        layer.xAccess = vfs_access;
        layer.xFullPathname = vfs_full_pathname;
        return layer;
    }();
    static const int registered = sqlite3_vfs_register(&vfs, 0);
    (void)registered;
    return &vfs;
}

}  // namespace

std::shared_ptr<const HeldFile> HeldFile::open(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    registered_vfs();
    static std::atomic<unsigned long long> next{0};
    std::string name = NAME_PREFIX + std::to_string(++next);
    {
        Registry &held = registry();
        const std::lock_guard<std::mutex> guard(held.mutex);
        held.descriptors.emplace(name, descriptor);
    }
    return std::shared_ptr<const HeldFile>(new HeldFile(descriptor, std::move(name)));
}

HeldFile::HeldFile(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)), uri_("file:" + name_ + "?mode=ro&immutable=1&vfs=" + VFS_NAME)
{
}

HeldFile::~HeldFile()
{
    {
        Registry &held = registry();
        const std::lock_guard<std::mutex> guard(held.mutex);
        held.descriptors.erase(name_);
    }
    ::close(descriptor_);
}

std::optional<FileStamp> HeldFile::stamp() const { return file_stamp_of_descriptor(descriptor_); }

Database HeldFile::connect() const
{
    Database connection;
    connection.open_uri(uri_, SQLITE_OPEN_READONLY);
    harden_connection(connection);
    return connection;
}

}  // namespace veldran::storage
