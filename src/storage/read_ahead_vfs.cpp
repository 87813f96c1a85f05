#include "storage/read_ahead_vfs.h"

#include "base/sqlite_long_paths.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace veldran::storage {
namespace {

// The file control that asks for reading ahead; any number SQLite does not use itself.
constexpr int READ_AHEAD_OPERATION = 0x56524131;

sqlite3_vfs *underlying_vfs = nullptr;

// Blocks of the file read ahead: large enough that a system call per block costs nothing
// beside the copying, and few enough that the window stays in the processor's caches
// rather than being fresh memory the kernel must hand out and clear. The window is
// aligned to a memory page: the kernel copies a misaligned block several times slower.
constexpr sqlite3_int64 BLOCK_SIZE = sqlite3_int64{256} << 10;
constexpr int SLOTS = 16;
// How many blocks past the reader's the window holds, in the way it is going.
constexpr int AHEAD = SLOTS / 2;

// The blocks next to the reader's read on a thread of their own, through a second handle
// opened by SQLite's own layer: closing it then never drops the locks the process holds
// on the file, and its reads and errors are kept apart from the reader's. The window
// follows the reader up or down the file (SQLite's check walks its trees from the last
// page down, then reads the tables' rows from the first page up).
class ReadAhead {
public:
    // Null when no thread can be had; the caller then reads the file as usual.
    static std::unique_ptr<ReadAhead> start(const char *name)
    {
        auto ahead = std::unique_ptr<ReadAhead>(new ReadAhead);
        ahead->file_ = static_cast<sqlite3_file *>(::operator new(static_cast<std::size_t>(underlying_vfs->szOsFile)));
        std::memset(ahead->file_, 0, static_cast<std::size_t>(underlying_vfs->szOsFile));
        int flags = 0;
        if (underlying_vfs->xOpen(underlying_vfs, name, ahead->file_, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB,
                                  &flags) != SQLITE_OK) {
            return nullptr;
        }
        if (ahead->file_->pMethods->xFileSize(ahead->file_, &ahead->size_) != SQLITE_OK || ahead->size_ <= 0) {
            return nullptr;
        }
        ahead->blocks_ = (ahead->size_ + BLOCK_SIZE - 1) / BLOCK_SIZE;
        ahead->bytes_.reset(static_cast<char *>(std::aligned_alloc(4096, static_cast<std::size_t>(SLOTS * BLOCK_SIZE))));
        if (!ahead->bytes_) {
            return nullptr;
        }
        try {
            ahead->thread_ = std::thread([raw = ahead.get()] { raw->run(); });
        } catch (const std::exception &) {
            return nullptr;
        }
        return ahead;
    }

    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            stop_ = true;
        }
        moved_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        if (file_ != nullptr) {
            if (file_->pMethods != nullptr) {
                file_->pMethods->xClose(file_);
            }
            ::operator delete(file_);
        }
    }

    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // True when the bytes came from the window; false when the caller is to read the file.
    bool read(void *out, int amount, sqlite3_int64 offset)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const char *bytes = locate(guard, amount, offset);
        if (bytes == nullptr) {
            return false;
        }
        std::memcpy(out, bytes, static_cast<std::size_t>(amount));
        return true;
    }

private:
    // The bytes in the window; the reader's position moves the window whether they are there
    // or not.
    const char *locate(std::unique_lock<std::mutex> &guard, int amount, sqlite3_int64 offset)
    {
        if (offset < 0 || amount <= 0 || offset + amount > size_) {
            return nullptr;
        }
        const sqlite3_int64 block = offset / BLOCK_SIZE;
        if ((offset + amount - 1) / BLOCK_SIZE != block) {
            return nullptr;
        }
        Slot &slot = slots_[static_cast<std::size_t>(block % SLOTS)];
        if (block != reader_block_) {
            // A step to the next block sets the way the reader goes; SQLite's check leaves
            // its way now and then for a tree's inner page, read once, and comes back to
            // it, so a read elsewhere leaves the window where it was.
            const sqlite3_int64 step = block - reader_block_;
            const sqlite3_int64 along = (block - stream_block_) * direction_;
            if (step == 1 || step == -1) {
                direction_ = static_cast<int>(step);
                stream_block_ = block;
            } else if (stream_block_ >= 0 && along >= -1 && along <= AHEAD) {
                stream_block_ = block;
            }
            reader_block_ = block;
            moved_.notify_one();
        }
        // A block being read for the reader is waited for; one not yet asked for is read
        // from the file at once.
        made_.wait(guard, [&] { return slot.filling != block; });
        if (slot.block != block) {
            return nullptr;
        }
        return bytes_.get() + (block % SLOTS) * BLOCK_SIZE + (offset - block * BLOCK_SIZE);
    }

    struct Slot {
        sqlite3_int64 block = -1;    // the block the slot holds
        sqlite3_int64 filling = -1;  // the block being read into it
    };

    ReadAhead() = default;

    // The first block from the reader's way on, in its direction, that the window lacks;
    // none until the reader has stepped from one block to the next.
    sqlite3_int64 wanted_block() const
    {
        if (stream_block_ < 0) {
            return -1;
        }
        for (int step = 0; step <= AHEAD; ++step) {
            const sqlite3_int64 block = stream_block_ + direction_ * step;
            if (block < 0 || block >= blocks_) {
                break;
            }
            const Slot &slot = slots_[static_cast<std::size_t>(block % SLOTS)];
            if (slot.block != block && slot.filling != block && failed_ != block) {
                return block;
            }
        }
        return -1;
    }

    // A block that cannot be read whole (the end of the file moved, or a read failed) is
    // left to the reader, who gets the outcome the file gives then.
    void run()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        while (true) {
            sqlite3_int64 block = -1;
            moved_.wait(guard, [&] { return stop_ || (block = wanted_block()) >= 0; });
            if (stop_) {
                return;
            }
            Slot &slot = slots_[static_cast<std::size_t>(block % SLOTS)];
            slot.block = -1;
            slot.filling = block;
            guard.unlock();
            const sqlite3_int64 at = block * BLOCK_SIZE;
            const int amount = static_cast<int>(std::min(BLOCK_SIZE, size_ - at));
            const bool read = file_->pMethods->xRead(file_, bytes_.get() + (block % SLOTS) * BLOCK_SIZE, amount,
                                                     at) == SQLITE_OK;
            guard.lock();
            slot.filling = -1;
            if (read) {
                slot.block = block;
            } else {
                failed_ = block;
            }
            made_.notify_all();
        }
    }

    sqlite3_file *file_ = nullptr;
    sqlite3_int64 size_ = 0;
    sqlite3_int64 blocks_ = 0;
    struct Free {
        void operator()(char *bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, Free> bytes_;
    std::mutex mutex_;
    std::condition_variable moved_;
    std::condition_variable made_;
    std::array<Slot, SLOTS> slots_;
    sqlite3_int64 reader_block_ = -1;
    int direction_ = 1;
    sqlite3_int64 stream_block_ = -1;
    sqlite3_int64 failed_ = -1;

    bool stop_ = false;
    std::thread thread_;
};

struct MainFileState {
    const char *name = nullptr;
    bool asked = false;
    // Set for good once the file is written, locked for writing or read beside a log.
    bool refused = false;
    std::unique_ptr<ReadAhead> ahead;

    void drop(bool for_good)
    {
        ahead.reset();
        asked = false;
        refused = refused || for_good;
    }
};

// SQLite allocates the layer's file with room for the underlying file after it.
struct LayeredFile {
    sqlite3_file base;
    sqlite3_file *real;
    MainFileState *main;  // null for journals, logs and other files
};

LayeredFile *layered(sqlite3_file *file) { return reinterpret_cast<LayeredFile *>(file); }
sqlite3_file *real_of(sqlite3_file *file) { return layered(file)->real; }

int file_close(sqlite3_file *file)
{
    LayeredFile *self = layered(file);
    if (self->main != nullptr) {
        self->main->ahead.reset();
    }
    const int code = self->real->pMethods->xClose(self->real);
    delete self->main;
    self->main = nullptr;
    return code;
}

int file_read(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    LayeredFile *self = layered(file);
    if (self->main != nullptr && self->main->ahead && self->main->ahead->read(out, amount, offset)) {
        return SQLITE_OK;
    }
    return self->real->pMethods->xRead(self->real, out, amount, offset);
}

int file_write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    LayeredFile *self = layered(file);
    if (self->main != nullptr) {
        self->main->drop(true);
    }
    return self->real->pMethods->xWrite(self->real, data, amount, offset);
}

int file_truncate(sqlite3_file *file, sqlite3_int64 size)
{
    LayeredFile *self = layered(file);
    if (self->main != nullptr) {
        self->main->drop(true);
    }
    return self->real->pMethods->xTruncate(self->real, size);
}

int file_sync(sqlite3_file *file, int flags) { return real_of(file)->pMethods->xSync(real_of(file), flags); }

int file_size(sqlite3_file *file, sqlite3_int64 *size)
{
    return real_of(file)->pMethods->xFileSize(real_of(file), size);
}

int file_lock(sqlite3_file *file, int level)
{
    LayeredFile *self = layered(file);
    if (self->main != nullptr && level > SQLITE_LOCK_SHARED) {
        self->main->drop(true);
    }
    const int code = self->real->pMethods->xLock(self->real, level);
    // Under the shared lock no one may write the file: what is copied stays what the
    // file holds until the lock is let go.
    if (code == SQLITE_OK && level == SQLITE_LOCK_SHARED && self->main != nullptr && self->main->asked &&
        !self->main->refused && !self->main->ahead) {
        self->main->ahead = ReadAhead::start(self->main->name);
    }
    return code;
}

int file_unlock(sqlite3_file *file, int level)
{
    LayeredFile *self = layered(file);
    if (self->main != nullptr && level == SQLITE_LOCK_NONE) {
        self->main->drop(false);
    }
    return self->real->pMethods->xUnlock(self->real, level);
}

int file_check_reserved_lock(sqlite3_file *file, int *out)
{
    return real_of(file)->pMethods->xCheckReservedLock(real_of(file), out);
}

int file_control(sqlite3_file *file, int operation, void *argument)
{
    LayeredFile *self = layered(file);
    if (operation == READ_AHEAD_OPERATION) {
        if (self->main == nullptr) {
            return SQLITE_NOTFOUND;
        }
        self->main->asked = true;
        return SQLITE_OK;
    }
    if (operation == SQLITE_FCNTL_MMAP_SIZE) {
        // Kept from the underlying file, which would map itself.
        return SQLITE_OK;
    }
    return self->real->pMethods->xFileControl(self->real, operation, argument);
}

int file_sector_size(sqlite3_file *file) { return real_of(file)->pMethods->xSectorSize(real_of(file)); }

int file_device_characteristics(sqlite3_file *file)
{
    return real_of(file)->pMethods->xDeviceCharacteristics(real_of(file));
}

int file_shm_map(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    LayeredFile *self = layered(file);
    if (self->main != nullptr) {
        self->main->drop(true);
    }
    if (self->real->pMethods->iVersion < 2 || self->real->pMethods->xShmMap == nullptr) {
        return SQLITE_IOERR_SHMMAP;
    }
    return self->real->pMethods->xShmMap(self->real, region, size, extend, out);
}

int file_shm_lock(sqlite3_file *file, int offset, int count, int flags)
{
    return real_of(file)->pMethods->xShmLock(real_of(file), offset, count, flags);
}

void file_shm_barrier(sqlite3_file *file) { real_of(file)->pMethods->xShmBarrier(real_of(file)); }

int file_shm_unmap(sqlite3_file *file, int delete_flag)
{
    return real_of(file)->pMethods->xShmUnmap(real_of(file), delete_flag);
}

// The file is never mapped (see file_control), so that a file cut short or failing while
// it is read gives an error rather than a fault. Pages in place out of the window were
// tried: SQLite's handling of them cost more than the copy they save.
int file_fetch(sqlite3_file *, sqlite3_int64, int, void **out)
{
    *out = nullptr;
    return SQLITE_OK;
}

int file_unfetch(sqlite3_file *, sqlite3_int64, void *) { return SQLITE_OK; }

const sqlite3_io_methods layered_methods = {
    3,
    file_close,
    file_read,
    file_write,
    file_truncate,
    file_sync,
    file_size,
    file_lock,
    file_unlock,
    file_check_reserved_lock,
    file_control,
    file_sector_size,
    file_device_characteristics,
    file_shm_map,
    file_shm_lock,
    file_shm_barrier,
    file_shm_unmap,
    file_fetch,
    file_unfetch,
};

int vfs_open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *out_flags)
{
    LayeredFile *self = layered(file);
    self->base.pMethods = nullptr;
    self->real = reinterpret_cast<sqlite3_file *>(self + 1);
    self->main = nullptr;
    const int code = underlying_vfs->xOpen(underlying_vfs, name, self->real, flags, out_flags);
    if (code != SQLITE_OK) {
        // SQLite closes a file whose open failed only when it has methods.
        if (self->real->pMethods != nullptr) {
            self->real->pMethods->xClose(self->real);
        }
        return code;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr) {
        self->main = new (std::nothrow) MainFileState;
        if (self->main != nullptr) {
            self->main->name = name;
        }
    }
    self->base.pMethods = &layered_methods;
    return SQLITE_OK;
}

int vfs_delete(sqlite3_vfs *, const char *name, int sync)
{
    return underlying_vfs->xDelete(underlying_vfs, name, sync);
}

int vfs_access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return underlying_vfs->xAccess(underlying_vfs, name, flags, out);
}

int vfs_full_pathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return underlying_vfs->xFullPathname(underlying_vfs, name, size, out);
}

void *vfs_dl_open(sqlite3_vfs *, const char *name) { return underlying_vfs->xDlOpen(underlying_vfs, name); }

void vfs_dl_error(sqlite3_vfs *, int size, char *out) { underlying_vfs->xDlError(underlying_vfs, size, out); }

void (*vfs_dl_sym(sqlite3_vfs *, void *library, const char *symbol))(void)
{
    return underlying_vfs->xDlSym(underlying_vfs, library, symbol);
}

void vfs_dl_close(sqlite3_vfs *, void *library) { underlying_vfs->xDlClose(underlying_vfs, library); }

int vfs_randomness(sqlite3_vfs *, int size, char *out)
{
    return underlying_vfs->xRandomness(underlying_vfs, size, out);
}

int vfs_sleep(sqlite3_vfs *, int microseconds) { return underlying_vfs->xSleep(underlying_vfs, microseconds); }

int vfs_current_time(sqlite3_vfs *, double *out) { return underlying_vfs->xCurrentTime(underlying_vfs, out); }

int vfs_get_last_error(sqlite3_vfs *, int size, char *out)
{
    return underlying_vfs->xGetLastError(underlying_vfs, size, out);
}

int vfs_current_time_int64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return underlying_vfs->xCurrentTimeInt64(underlying_vfs, out);
}

const char *const VFS_NAME = "veldran-read-ahead";

sqlite3_vfs *registered_vfs()
{
    static sqlite3_vfs vfs = [] {
        // Ours, even when this comes before any connection has made it SQLite's default.
        underlying_vfs = long_path_vfs();
        sqlite3_vfs layer{};
        layer.iVersion = 2;
        layer.szOsFile = static_cast<int>(sizeof(LayeredFile)) + underlying_vfs->szOsFile;
        layer.mxPathname = underlying_vfs->mxPathname;
        layer.zName = VFS_NAME;
        layer.xOpen = vfs_open;
        layer.xDelete = vfs_delete;
        layer.xAccess = vfs_access;
        layer.xFullPathname = vfs_full_pathname;
        layer.xDlOpen = vfs_dl_open;
        layer.xDlError = vfs_dl_error;
        layer.xDlSym = vfs_dl_sym;
        layer.xDlClose = vfs_dl_close;
        layer.xRandomness = vfs_randomness;
        layer.xSleep = vfs_sleep;
        layer.xCurrentTime = vfs_current_time;
        layer.xGetLastError = vfs_get_last_error;
        layer.xCurrentTimeInt64 = vfs_current_time_int64;
        return layer;
    }();
    static const int registered = sqlite3_vfs_register(&vfs, 0);
    (void)registered;
    return &vfs;
}

}  // namespace

const char *read_ahead_vfs_name() { return registered_vfs()->zName; }

std::string read_ahead_uri(const QString &path) { return file_uri(path) + "?mode=ro&vfs=" + read_ahead_vfs_name(); }

void read_ahead_next_transaction(Database &connection)
{
    sqlite3_file_control(connection.handle(), "main", READ_AHEAD_OPERATION, nullptr);
}

}  // namespace veldran::storage
