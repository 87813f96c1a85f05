#pragma once

// Every file the program writes is first written to a temporary file beside the target
// and then renamed over it, so that a crash, a full disk, an error or a cancel never
// leaves a half-written file under the target's name: the target holds either its old
// contents or the complete new ones. The temporary file is created exclusively (it must
// not exist before) and removed on every way out that does not end in the rename.
//
// Two ways to write:
// - stream bytes through AtomicFileWriter::write (exports, big files), or
// - close the handle and let another library write the temporary path by name (SQLite
//   databases, ZIP archives), then commit.
// write_file_atomically wraps both for the common one-shot and callback cases.

#include "base/error.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace veldran {

// A failed create, write, sync or rename. errno_value is the system's error number, or 0
// when the failure was not a system call's.
class AtomicWriteError : public Error {
public:
    explicit AtomicWriteError(const std::string &message, int errno_value = 0, CodeLocation where = current_location())
        : Error(message, std::move(where)), errno_value_(errno_value)
    {
    }
    const char *type_name() const noexcept override { return "AtomicWriteError"; }
    int errno_value() const noexcept { return errno_value_; }

private:
    int errno_value_;
};

struct AtomicWriteOptions {
    // fsync the temporary file before the rename (projects, recovery copies, CSV).
    bool sync_file = false;
    // fsync the folder after the rename, so that the rename itself survives a crash.
    bool sync_folder = false;
    // Create a missing target folder (and its parents) instead of failing.
    bool create_folders = false;
    // The file holds the user's own research data (whole transcripts, diagnostics): it is
    // readable by its owner only, whatever a file it replaces allowed, and so is its folder,
    // as is every folder made for it.
    bool owner_only = false;
    // The permissions a file that replaces none is created with (before the umask); a file
    // that replaces another keeps the permissions the user gave that one.
    unsigned new_file_mode = 0666;
    // Temporary name: [.]<target file name>.<32 lowercase hex digits><suffix>.
    bool hidden = true;
    QString suffix = QStringLiteral(".tmp");
    // A fixed temporary file name in the target's folder instead of the generated one.
    QString temporary_name;
    // Called with the finished temporary file's path before the rename; throwing stops
    // the write and leaves the target untouched (validation of a written database).
    std::function<void(const QString &temporary_path)> validate;
    // Replaces write(2) in tests, to force short writes and failures such as ENOSPC.
    std::function<ssize_t(int fd, const void *data, std::size_t size)> write_function;
};

// The file a write to `path` replaces: where `path` is a symbolic link (or a chain of them),
// the file it leads to, which may not exist yet; otherwise `path` itself. A user who keeps a
// link to a project in a shared or synced folder expects the save to reach that file and
// the link to stay a link. Absolute; a chain that loops or runs past 40 links is `path`.
QString followed_link_target(const QString &path);

// Creates `folder` and its missing parents, each new one 0700. 0 when `folder` is a folder
// afterwards, else the errno of the step that failed, with that step's path in
// `failed_path`.
int create_private_folders(const QString &folder, QString *failed_path = nullptr);

// The name of a temporary file written beside `name`: `prefix`, the name, ".", `random`
// and `suffix`. A long name is cut, at a character, so that the whole keeps within the
// 255 bytes a file name may take, less `reserved` for a name made from it (a database's
// journal): any name the file system accepts can be written to.
QString temporary_file_name(const QString &prefix, const QString &name, const QString &random, const QString &suffix,
                            qsizetype reserved = 0);

class AtomicFileWriter {
public:
    // Creates the temporary file. Throws AtomicWriteError when the target is a folder,
    // the folder is missing (and create_folders is off) or the file cannot be created.
    explicit AtomicFileWriter(const QString &target_path, AtomicWriteOptions options = AtomicWriteOptions());
    // Removes the temporary file unless commit succeeded.
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    const QString &target_path() const noexcept { return target_path_; }
    const QString &temporary_path() const noexcept { return temporary_path_; }

    // Appends bytes (buffered). Throws AtomicWriteError; the writer is then unusable and
    // only removes its temporary file.
    void write(const char *data, std::size_t size);
    void write(std::string_view data) { write(data.data(), data.size()); }
    void write(const QByteArray &data) { write(data.constData(), static_cast<std::size_t>(data.size())); }

    // Flushes and closes the handle so that another library can open the temporary path.
    void close_handle();

    // The open handle (-1 once closed), for a library that writes through a descriptor of
    // its own making; nothing written through write() may still be buffered.
    int descriptor() const noexcept { return fd_; }

    // The permission bits the temporary file was given at its creation: the replaced
    // file's, or a new file's.
    unsigned created_mode() const noexcept { return created_mode_; }

    // In a folder that others may write, anyone can put a link or a file of their own under
    // the temporary's name once it exists. These reach only the very file this writer
    // created, never through a link, and throw AtomicWriteError when the name leads
    // elsewhere.
    // Opens the temporary file again (the caller closes the descriptor).
    int reopen_temporary(int flags) const;
    // Sets the temporary file's permission bits.
    void set_temporary_mode(unsigned mode) const;
    // Throws unless the temporary name still names the file created.
    void check_temporary() const;
    // After that check, the temporary's path with any link in its folder's path resolved,
    // for a library that opens it by name and refuses links anywhere in the path (SQLite's
    // SQLITE_OPEN_NOFOLLOW).
    QString checked_path_without_links() const;

    // Flushes, syncs when asked, validates, renames over the target and syncs the folder
    // when asked. On failure the temporary file is removed and the target is untouched
    // (a failed folder sync comes after the rename and is still reported).
    void commit();

    // Removes the temporary file, and what SQLite left beside it, and gives up; the target
    // is untouched.
    void discard() noexcept;

    bool committed() const noexcept { return committed_; }

private:
    void flush_buffer();
    void write_all(const char *data, std::size_t size);
    [[noreturn]] void fail(const std::string &what, int errno_value);

    QString target_path_;
    QString temporary_path_;
    AtomicWriteOptions options_;
    int fd_ = -1;
    // The temporary file's identity, recorded when it was created.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    unsigned created_mode_ = 0;
    std::string buffer_;
    bool committed_ = false;
    bool discarded_ = false;
};

// Called with the path of each file a writer has just created exclusively and goes on to
// write (a temporary file, a backup, a scratch copy), before anything is written to it. For
// tests only: null (the default) does nothing. Not thread-safe to change while one is made.
void set_temporary_created_hook(std::function<void(const QString &temporary_path)> hook);
// Runs that hook, if one is set; every such writer calls it.
void reach_temporary_created(const QString &path);

// Writes bytes to path atomically.
void write_file_atomically(const QString &path, std::string_view bytes,
                           const AtomicWriteOptions &options = AtomicWriteOptions());
void write_file_atomically(const QString &path, const QByteArray &bytes,
                           const AtomicWriteOptions &options = AtomicWriteOptions());
inline void write_file_atomically(const QString &path, const char *bytes,
                                  const AtomicWriteOptions &options = AtomicWriteOptions())
{
    write_file_atomically(path, std::string_view(bytes), options);
}

// Runs `write` on a fresh writer and commits when it returns true. When it returns false
// (cancelled) or throws, the temporary file is removed, the target is untouched, and the
// exception goes on to the caller. Returns whether the target was replaced.
bool write_file_atomically(const QString &path, const std::function<bool(AtomicFileWriter &)> &write,
                           const AtomicWriteOptions &options = AtomicWriteOptions());

}  // namespace veldran
