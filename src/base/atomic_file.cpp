/*
 * Writes a file by way of a temporary neighbour and a final rename. The constructor settles the
 * real target and the folder, creates the temporary and records its device and inode; bytes then
 * pass through a memory buffer to the descriptor, or another library writes the file by name.
 * commit() flushes, syncs, closes, checks the identity, validates and renames, in that order. The
 * descriptor and the committed and discarded flags are the shared state: they decide which calls
 * still work and whether discard() may remove anything. The free functions at the end run the
 * whole sequence for one file.
 */
#include "base/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace veldran {

// With a -> b -> c.txt, two rounds move `current` on and the third returns c.txt. A target that
// does not exist is no link either, so a dangling link gives the path it points to. `absolute` is
// kept apart so that a loop returns the starting path, not some link in its middle.
QString followed_link_target(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString current = absolute;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(current);
        if (!link.isSymLink()) {
            return current;
        }
        // Absolute, a relative link read from the folder that holds it.
        current = link.symLinkTarget();
    }
    return absolute;
}

namespace {

// Larger writes go straight through; smaller ones are gathered to save system calls.
constexpr std::size_t buffer_size = 64 * 1024;

// The result is a temporary that lives to the end of the full expression, so constData() may be
// used inside a single system call but must not be stored without keeping the array too.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

std::string shown(const QString &path) { return QDir::toNativeSeparators(path).toStdString(); }

// Takes the number as an argument instead of reading errno, which later calls such as close or
// unlink may change; callers save it first.
std::string system_message(int errno_value) { return std::generic_category().message(errno_value); }

std::string random_part() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

// The hook is built on first use, so a writer made during static initialisation still finds a
// constructed, empty function.
std::function<void(const QString &)> &temporary_created_hook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

}  // namespace

int create_private_folders(const QString &folder, QString *failed_path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    // Walks up to the first path that exists, collecting parents before children: with only
    // /home/u present, /home/u/a/b gives /home/u/a, then /home/u/a/b. exists() follows links and
    // is false for a dangling one, so the separate link test stops the walk there instead of
    // listing the link as a folder to make.
    for (QString current = absolute; !QFileInfo(current).exists() && !QFileInfo(current).isSymLink();) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current) {
            break;
        }
        current = parent;
    }
    for (const QString &path : missing) {
        // EEXIST is accepted because another process may have made the folder since the walk; the
        // check after the loop still catches a path that turned out not to be a folder.
        if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST) {
            if (failed_path != nullptr) {
                *failed_path = path;
            }
            return errno;
        }
    }
    if (!QFileInfo(absolute).isDir()) {
        if (failed_path != nullptr) {
            *failed_path = absolute;
        }
        return ENOTDIR;
    }
    return 0;
}

namespace {

// A folder of this user's that an earlier version made readable to others is closed;
// a link the user set up, and anyone else's folder, are left as they are.
void close_own_folder(const QString &folder)
{
    // lstat looks at the name itself, so a link is seen as a link and fails the S_ISDIR test. The
    // mask 07777 takes in the set-group and sticky bits, so a folder with 02700 counts as
    // different from 0700 too.
    struct stat status {};
    const QByteArray path = native(folder);
    if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 07777) != 0700) {
        (void)::chmod(path.constData(), 0700);
    }
}

}  // namespace

// When a constructor throws, the destructor does not run. Errors before the open have no temporary
// to remove, and the failing fstat after it goes through fail(), which removes the file itself.
// The body reads `options_`, as `options` has been moved from.
AtomicFileWriter::AtomicFileWriter(const QString &target_path, AtomicWriteOptions options)
    : options_(std::move(options))
{
    // The program's own private files never follow a link: one there is not the user's.
    const QFileInfo target(options_.owner_only ? target_path : followed_link_target(target_path));
    target_path_ = target.absoluteFilePath();
    const QString folder = target.absolutePath();
    const QString name = target.fileName();
    // A path that ends in a slash has an empty file name.
    if (name.isEmpty()) {
        throw AtomicWriteError("Cannot write " + shown(target_path) + ": the path names no file", EISDIR);
    }

    // `existing` holds meaningful values only when `target_exists` is true; later the group and
    // the permissions are taken from it under that condition.
    struct stat existing {};
    const bool target_exists = ::stat(native(target_path_).constData(), &existing) == 0;
    if (target_exists && S_ISDIR(existing.st_mode)) {
        throw AtomicWriteError("Cannot write " + shown(target_path_) + ": it is a folder", EISDIR);
    }
    // An existing private folder goes through here as well: nothing is created, but it is
    // confirmed to be a folder and then closed to others. With create_folders off and the folder
    // missing, both branches are skipped and the open below reports the error.
    if (options_.owner_only && (options_.create_folders || QDir(folder).exists())) {
        QString failed;
        const int error = create_private_folders(folder, &failed);
        if (error != 0) {
            throw AtomicWriteError("Could not create the folder " + shown(failed) + ": " + system_message(error),
                                   error);
        }
        close_own_folder(folder);
    } else if (options_.create_folders && !QDir(folder).exists() && !QDir().mkpath(folder)) {
        throw AtomicWriteError("Could not create the folder " + shown(folder), 0);
    }

    const bool fixed_name = !options_.temporary_name.isEmpty();
    // A clash with a random name is astronomically unlikely; a few retries cover it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temporary_name =
            fixed_name ? options_.temporary_name
                       : temporary_file_name(options_.hidden ? QStringLiteral(".") : QString(), name,
                                             QString::fromStdString(random_part()), options_.suffix);
        temporary_path_ = QDir(folder).filePath(temporary_name);
        // O_EXCL makes the open fail on any existing name, even a dangling link, so the descriptor
        // belongs to a file made by this call.
        fd_ = ::open(native(temporary_path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     options_.owner_only ? 0600 : static_cast<mode_t>(options_.new_file_mode & 07777));
        if (fd_ >= 0) {
            break;
        }
        const int error = errno;
        // Only a generated name is worth another try; a fixed one would meet the same file again,
        // so its clash is reported at once.
        if (error == EEXIST && !fixed_name) {
            continue;
        }
        temporary_path_.clear();
        throw AtomicWriteError("Could not create a temporary file in " + shown(folder) + ": " + system_message(error),
                               error);
    }
    if (fd_ < 0) {
        temporary_path_.clear();
        throw AtomicWriteError("Could not create a temporary file in " + shown(folder), EEXIST);
    }
    // fchmod is not subject to the umask, unlike the mode given to open. A new file that is not
    // private takes neither branch and keeps what the umask left: 0666 under a umask of 022
    // becomes 0644.
    if (options_.owner_only) {
        (void)::fchmod(fd_, 0600);
    } else if (target_exists) {
        // The replacement stays with the old file's group, so that a project shared through
        // a group folder stays readable to the group; a group the user is not in is refused,
        // and the file then has the user's. Before the permissions: a change of group may
        // clear the set-group bit.
        (void)::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        // The replacement keeps the permissions the user gave the old file.
        (void)::fchmod(fd_, existing.st_mode & 07777);
    }
    // Read through the descriptor, not the name, so it describes the file just created. It comes
    // after the mode changes, so `created_mode_` is what the file really has.
    struct stat created {};
    if (::fstat(fd_, &created) != 0) {
        const int error = errno;
        fail("Could not read the temporary file " + shown(temporary_path_), error);
    }
    device_ = created.st_dev;
    inode_ = created.st_ino;
    created_mode_ = created.st_mode & 07777;
    reach_temporary_created(temporary_path_);
}

void set_temporary_created_hook(std::function<void(const QString &temporary_path)> hook)
{
    temporary_created_hook() = std::move(hook);
}

void reach_temporary_created(const QString &path)
{
    if (temporary_created_hook()) {
        temporary_created_hook()(path);
    }
}

namespace {

std::string replaced_message(const QString &temporary_path)
{
    return "The temporary file " + shown(temporary_path) +
           " was replaced by something else while it was written; nothing was saved";
}

}  // namespace

int AtomicFileWriter::reopen_temporary(int flags) const
{
    int fd = -1;
    do {
        // O_NOFOLLOW turns a link under the name into ELOOP. O_NONBLOCK keeps a FIFO from blocking
        // the open: for writing without a reader it fails with ENXIO, for reading it opens and is
        // refused by the regular-file test below.
        fd = ::open(native(temporary_path_).constData(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENXIO) {
            throw AtomicWriteError(replaced_message(temporary_path_), error);
        }
        throw AtomicWriteError("Could not open " + shown(temporary_path_) + ": " + system_message(error), error);
    }
    struct stat status {};
    // The test is made on the opened descriptor, so the name can no longer be switched between the
    // check and the use.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_dev != device_ || status.st_ino != inode_) {
        ::close(fd);
        throw AtomicWriteError(replaced_message(temporary_path_), 0);
    }
    // Opened without waiting (a FIFO planted under the name); the file is regular.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void AtomicFileWriter::set_temporary_mode(unsigned mode) const
{
    // Changing the mode needs ownership, not write access, so a read-only descriptor is enough,
    // and the change lands on the file whose identity was just checked.
    const int fd = reopen_temporary(O_RDONLY);
    const int result = ::fchmod(fd, static_cast<mode_t>(mode & 07777));
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        throw AtomicWriteError(
            "Could not set the permissions of " + shown(temporary_path_) + ": " + system_message(error), error);
    }
}

QString AtomicFileWriter::checked_path_without_links() const
{
    check_temporary();
    // Only the folder is resolved; the file name is put back as it was, having been checked not to
    // be a link. canonicalPath() is empty when the folder cannot be resolved, and the unresolved
    // path is then returned.
    const QString folder = QDir(QFileInfo(temporary_path_).absolutePath()).canonicalPath();
    return folder.isEmpty() ? temporary_path_ : QDir(folder).filePath(QFileInfo(temporary_path_).fileName());
}

// A library that is given the temporary path must write into the existing file. One that deletes
// it or renames a new file over it changes the inode, and this check then throws.
void AtomicFileWriter::check_temporary() const
{
    struct stat status {};
    if (::lstat(native(temporary_path_).constData(), &status) != 0) {
        const int error = errno;
        throw AtomicWriteError(replaced_message(temporary_path_), error);
    }
    if (!S_ISREG(status.st_mode) || status.st_dev != device_ || status.st_ino != inode_) {
        throw AtomicWriteError(replaced_message(temporary_path_), 0);
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!committed_) {
        discard();
    }
}

// The number is passed by value because discard() closes and unlinks, which may change errno
// before the message is made.
void AtomicFileWriter::fail(const std::string &what, int errno_value)
{
    discard();
    throw AtomicWriteError(what + ": " + system_message(errno_value), errno_value);
}

void AtomicFileWriter::write(const char *data, std::size_t size)
{
    if (committed_ || discarded_ || fd_ < 0) {
        throw AtomicWriteError("Cannot write " + shown(temporary_path_) + ": the file is already closed", EBADF);
    }
    // With 60000 bytes held, 5000 more make 65000 and are only appended. 6000 would make 66000,
    // over 65536, so the held bytes go out first and the 6000 start a new buffer. A block of 70000
    // is written directly, but still after the flush, or the bytes would land out of order.
    if (buffer_.size() + size <= buffer_size) {
        buffer_.append(data, size);
        return;
    }
    flush_buffer();
    if (size <= buffer_size) {
        buffer_.append(data, size);
        return;
    }
    write_all(data, size);
}

// The buffer is cleared only after everything is written; on an error write_all throws, and
// discard() has already emptied it.
void AtomicFileWriter::flush_buffer()
{
    write_all(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void AtomicFileWriter::write_all(const char *data, std::size_t remaining)
{
    while (remaining > 0) {
        // One call may take fewer bytes than offered: if 65536 of 100000 are written, the loop
        // goes on with the remaining 34464. A replacement function must set errno when it returns
        // a negative number, as write does.
        const ssize_t written =
            options_.write_function ? options_.write_function(fd_, data, remaining) : ::write(fd_, data, remaining);
        if (written < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            fail("Could not write " + shown(temporary_path_), error);
        }
        // Zero bytes written for a non-empty request is treated as an I/O error, as the loop might
        // otherwise never end.
        if (written == 0) {
            fail("Could not write " + shown(temporary_path_), EIO);
        }
        data += written;
        remaining -= static_cast<std::size_t>(written);
    }
}

void AtomicFileWriter::close_handle()
{
    if (fd_ < 0) {
        return;
    }
    flush_buffer();
    // `fd_` is reset before the close so that fail(), through discard(), does not close the same
    // number again; by then it could belong to another file.
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports an error.
    if (::close(fd) != 0) {
        const int error = errno;
        if (error != EINTR) {
            fail("Could not write " + shown(temporary_path_), error);
        }
    }
}

void AtomicFileWriter::commit()
{
    if (committed_) {
        return;
    }
    // A failed write or commit has already discarded the temporary, so trying again needs a new
    // writer.
    if (discarded_) {
        throw AtomicWriteError("Cannot replace " + shown(target_path_) + ": the write was abandoned", 0);
    }
    if (fd_ >= 0) {
        flush_buffer();
    }
    // The contents are synced before the rename; otherwise a crash could leave the target's name
    // on data that never reached the disk. If the handle was closed earlier for another library,
    // the file is opened again just for this. That call does not go through fail(), hence the
    // discard in the catch.
    if (options_.sync_file) {
        const bool own = fd_ < 0;
        int fd = fd_;
        if (own) {
            try {
                fd = reopen_temporary(O_RDONLY);
            } catch (...) {
                discard();
                throw;
            }
        }
        const int result = ::fsync(fd);
        const int error = errno;
        if (own) {
            ::close(fd);
        }
        if (result != 0) {
            fail("Could not sync " + shown(temporary_path_), error);
        }
    }
    // Closed before the validation, which opens the file by its path, and does nothing if the
    // handle is closed already.
    close_handle();
    try {
        // Checked before the validation reads it and again right before the rename: what
        // is renamed over the target is the file written, never a link or another's file.
        check_temporary();
        if (options_.validate) {
            options_.validate(temporary_path_);
        }
        check_temporary();
    } catch (...) {
        discard();
        throw;
    }
    // Asked before the rename, only to word a possible error.
    const bool replacing = QFileInfo::exists(target_path_);
    if (::rename(native(temporary_path_).constData(), native(target_path_).constData()) != 0) {
        const int error = errno;
        // A name too long for the folder fails only here, where nothing was there to replace.
        fail((replacing ? "Could not replace " : "Could not create ") + shown(target_path_), error);
    }
    // Set right after the rename, before the folder sync: if that sync throws, the destructor must
    // treat the new file as in place.
    committed_ = true;
    if (options_.sync_folder) {
        const QString folder = QFileInfo(target_path_).absolutePath();
        const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            const int error = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            throw AtomicWriteError("Could not sync the folder " + shown(folder) + ": " + system_message(error), error);
        }
        ::close(fd);
    }
}

// With the prefix ".", 32 random digits and ".tmp", the fixed part takes 1 + 1 + 32 + 4 = 38 bytes
// and leaves 217 for the name. An ASCII name of 300 characters keeps 217; one of three-byte
// characters keeps 72, or 216 bytes, since a character is never split. If no room is left, the
// name is dropped and the fixed part is returned whole.
QString temporary_file_name(const QString &prefix, const QString &name, const QString &random, const QString &suffix,
                            qsizetype reserved)
{
    constexpr qsizetype name_max = 255;
    const qsizetype fixed = (prefix + QLatin1Char('.') + random + suffix).toUtf8().size() + reserved;
    qsizetype room = name_max - fixed;
    QString kept;
    // Goes by code points, so a surrogate pair counts as one character of four bytes and is kept
    // or cut as a whole.
    for (const uint code_point : name.toUcs4()) {
        const qsizetype bytes = code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
        if (bytes > room) {
            break;
        }
        room -= bytes;
        kept += QString::fromUcs4(&code_point, 1);
    }
    return prefix + kept + QLatin1Char('.') + random + suffix;
}

// May be called repeatedly: the flags let the unlink happen once at most, and not after a commit.
// Otherwise a later call could remove a new file that had since taken the name.
void AtomicFileWriter::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    if (!committed_ && !discarded_ && !temporary_path_.isEmpty()) {
        // Another library may already have removed it; a missing file is fine.
        ::unlink(native(temporary_path_).constData());
        // A database written into it that failed part way (a full disk) leaves its journal
        // or log beside it; the temporary name is ours alone, and so are these.
        for (const char *companion : {"-journal", "-wal", "-shm"}) {
            ::unlink(native(temporary_path_ + QLatin1String(companion)).constData());
        }
    }
    discarded_ = true;
}

// If the write or the commit throws, the local writer is destroyed and takes its temporary file
// with it.
void write_file_atomically(const QString &path, std::string_view bytes, const AtomicWriteOptions &options)
{
    AtomicFileWriter writer(path, options);
    writer.write(bytes);
    writer.commit();
}

void write_file_atomically(const QString &path, const QByteArray &bytes, const AtomicWriteOptions &options)
{
    // The size is passed along, so zero bytes inside the array are written and do not end the
    // text.
    write_file_atomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), options);
}

// The callback may close the handle and let a library write the path, since commit() copes with a
// closed handle. If it discards the writer and still returns true, commit() throws.
bool write_file_atomically(const QString &path, const std::function<bool(AtomicFileWriter &)> &write,
                           const AtomicWriteOptions &options)
{
    AtomicFileWriter writer(path, options);
    if (!write(writer)) {
        writer.discard();
        return false;
    }
    writer.commit();
    return true;
}

}  // namespace veldran
