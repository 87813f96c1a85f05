/*
 * Wraps POSIX file calls so that a failure becomes a FileSystemError with the path, the system's
 * reason and the errno value; the functions named "quietly" ignore failures instead. New files are
 * created exclusively, and the copying and identity checks work on open descriptors, so a name
 * that is replaced meanwhile does not redirect the writing. A caller that receives a descriptor
 * owns it and must close it, while one passed in is only borrowed. The last part picks temporary
 * folders by really creating a file in each candidate.
 */
#include "storage/storage_files.h"

#include "base/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace veldran::storage {

namespace {

// Repeats an open that a signal interrupted. O_CLOEXEC keeps the descriptor out of programs
// started later. On failure the result is negative and errno still holds the reason, so callers
// must read it before making another call.
int open_retrying(const char *path, int flags, mode_t mode = 0)
{
    for (;;) {
        const int fd = ::open(path, flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

// Closes a descriptor when the scope ends, on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        // A failed open may be wrapped too: callers construct first and test get() afterwards.
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same number twice, and the second close could hit an unrelated file
    // opened in between.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Copies every byte, in the kernel where it can.
void copy_contents(int from, int to, const QString &source, const QString &destination)
{
    bool kernel_copy = true;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        if (kernel_copy) {
            // The null offsets make the kernel use and advance both descriptors' own positions. If
            // a later call fails, the read and write loop below therefore carries on where the
            // kernel stopped.
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
            if (copied > 0) {
                continue;
            }
            if (copied == 0) {
                return;
            }
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            // These errors mean that the kernel or this pair of files does not support the call,
            // for example EXDEV for two file systems, so the plain loop takes over for the rest of
            // the copy. Other errors, such as a full disk, are real failures.
            if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM) {
                kernel_copy = false;
                continue;
            }
            throw_file_error("Could not copy to", destination, error);
        }
        const ssize_t read_bytes = ::read(from, buffer.data(), buffer.size());
        if (read_bytes < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw_file_error("Could not read", source, errno);
        }
        if (read_bytes == 0) {
            return;
        }
        const char *data = buffer.data();
        auto remaining = static_cast<std::size_t>(read_bytes);
        // write may accept less than it was given: of 65536 bytes it may take 40000, and the next
        // round offers the remaining 25536.
        while (remaining > 0) {
            const ssize_t written = ::write(to, data, remaining);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw_file_error("Could not write", destination, errno);
            }
            data += written;
            remaining -= static_cast<std::size_t>(written);
        }
    }
}

}  // namespace

void throw_file_error(const std::string &what, const QString &path, int errno_value)
{
    throw FileSystemError(what + " " + QDir::toNativeSeparators(path).toStdString() + ": " +
                              std::generic_category().message(errno_value),
                          errno_value);
}

// c_str() of the result is valid only while the string lives, so callers use it within the same
// expression.
std::string native_path(const QString &path) { return QFile::encodeName(path).toStdString(); }

void create_folders(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir()) {
        return;
    }
    if (!QDir().mkpath(folder)) {
        // mkpath hides the reason; the first missing ancestor's mkdir gives it.
        QString probe = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        // Climbs until the parent is an existing folder, or stops at the root, which is its own
        // parent. If /a exists and /a/b/c was asked for, the probe ends at /a/b.
        while (!QFileInfo(QFileInfo(probe).absolutePath()).isDir() && probe != QFileInfo(probe).absolutePath()) {
            probe = QFileInfo(probe).absolutePath();
        }
        // If this mkdir succeeds after all, there is no errno to report and EIO stands in; the
        // function still throws.
        const int error = ::mkdir(native_path(probe).c_str(), 0777) == 0 ? EIO : errno;
        throw_file_error("Could not create the folder", folder, error);
    }
}

// O_EXCL makes the call fail with EEXIST if the name is taken, even by a dangling symbolic link.
// The mode is narrowed by the process's umask.
int open_new_file(const QString &path, unsigned mode)
{
    const int fd = open_retrying(native_path(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(mode));
    if (fd < 0) {
        throw_file_error("Could not create", path, errno);
    }
    reach_temporary_created(path);
    return fd;
}

void create_file_exclusively(const QString &path, unsigned mode) { ::close(open_new_file(path, mode)); }

QString create_hidden_temporary(const QString &folder, const QString &stem, const QString &suffix)
{
    int fd = -1;
    const QString path = create_hidden_temporary(folder, stem, suffix, &fd);
    ::close(fd);
    return path;
}

QString create_hidden_temporary(const QString &folder, const QString &stem, const QString &suffix, int *descriptor)
{
    // A clash of 128 random bits is not expected; a few tries cover a hostile folder.
    int last_error = EEXIST;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The stem "report" and the suffix ".tmp" give ".report.<32 hex digits>.tmp"; the suffix
        // brings its own dot.
        const QString name =
            QLatin1Char('.') + stem + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + suffix;
        const QString path = QDir(folder).filePath(name);
        // Mode 0600 keeps the content private to the owner until a caller sets other permissions.
        const int fd = open_retrying(native_path(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            *descriptor = fd;
            reach_temporary_created(path);
            return path;
        }
        last_error = errno;
        // Only a taken name is worth another try; a missing or unwritable folder would fail the
        // same way with every name.
        if (last_error != EEXIST) {
            break;
        }
    }
    throw_file_error("Could not create a temporary file in", folder, last_error);
}

void copy_file_over(const QString &source, const QString &destination, std::optional<unsigned> mode)
{
    // Without O_CREAT the destination must already exist, and O_NOFOLLOW refuses a symbolic link
    // in its place. The file is rewritten in place, so it keeps its inode and its hard links.
    const Descriptor to(open_retrying(native_path(destination).c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW));
    if (to.get() < 0) {
        throw_file_error("Could not open", destination, errno);
    }
    copy_file_into(source, to.get(), destination, mode);
}

// Writing starts at the descriptor's current position and nothing is truncated, so the caller
// passes a descriptor on an empty file. It stays open afterwards.
void copy_file_into(const QString &source, int destination_descriptor, const QString &destination,
                    std::optional<unsigned> mode)
{
    const Descriptor from(open_retrying(native_path(source).c_str(), O_RDONLY));
    if (from.get() < 0) {
        throw_file_error("Could not open", source, errno);
    }
    struct stat source_status {};
    if (::fstat(from.get(), &source_status) != 0) {
        throw_file_error("Could not read", source, errno);
    }
    // Opening a folder read-only succeeds, so it has to be refused here, before any byte is
    // copied.
    if (S_ISDIR(source_status.st_mode)) {
        throw_file_error("Could not read", source, EISDIR);
    }
    const int to = destination_descriptor;
    copy_contents(from.get(), to, source, destination);
    // The mask strips the file type: 0100644 becomes 0644. fchmod is not subject to the umask, so
    // the bits arrive exactly.
    if (::fchmod(to, static_cast<mode_t>(mode ? *mode : source_status.st_mode & 07777)) != 0) {
        throw_file_error("Could not set the permissions of", destination, errno);
    }
    // The times come last because writing the contents changes the modification time. They were
    // read before the copy, so the access time is the one from before it.
    const std::array<timespec, 2> times{source_status.st_atim, source_status.st_mtim};
    if (::futimens(to, times.data()) != 0) {
        throw_file_error("Could not set the times of", destination, errno);
    }
}

void require_same_file(int descriptor, const QString &path)
{
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0) {
        throw_file_error("Could not read", path, errno);
    }
    // Device and inode together identify a file. lstat does not follow links, so a symbolic link
    // leading to the very same file is refused as well, and so is a name that has vanished.
    if (::lstat(native_path(path).c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
        throw FileSystemError("The file " + QDir::toNativeSeparators(path).toStdString() +
                                  " was replaced by something else while it was written",
                              0);
    }
}

unsigned permission_bits(const QString &path)
{
    struct stat status {};
    if (::stat(native_path(path).c_str(), &status) != 0) {
        throw_file_error("Could not read the permissions of", path, errno);
    }
    // Keeps the setuid, setgid and sticky bits along with the nine permission bits.
    return status.st_mode & 07777;
}

void set_permission_bits(const QString &path, unsigned mode)
{
    if (::chmod(native_path(path).c_str(), static_cast<mode_t>(mode)) != 0) {
        throw_file_error("Could not set the permissions of", path, errno);
    }
}

// fsync flushes the file's data whichever descriptor wrote it, so a fresh read-only one is enough.
void sync_file(const QString &path)
{
    const Descriptor fd(open_retrying(native_path(path).c_str(), O_RDONLY));
    if (fd.get() < 0) {
        throw_file_error("Could not open", path, errno);
    }
    if (::fsync(fd.get()) != 0) {
        throw_file_error("Could not sync", path, errno);
    }
}

// Syncing the folder makes a new or renamed entry in it last through a power loss. Not every file
// system supports this, so a failure is ignored.
void sync_folder_quietly(const QString &folder)
{
    const Descriptor fd(open_retrying(native_path(folder).c_str(), O_RDONLY | O_DIRECTORY));
    if (fd.get() >= 0) {
        (void)::fsync(fd.get());
    }
}

// A failed unlink goes unreported, so cleaning up does not replace the error that led to it.
void remove_quietly(const QString &path) noexcept
{
    if (!path.isEmpty()) {
        (void)::unlink(native_path(path).c_str());
    }
}

QString path_stem(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "report.tar.gz" gives "report.tar", while ".profile" and "name." are returned whole because
    // a leading or final dot marks no suffix.
    return dot > 0 && dot < name.size() - 1 ? name.left(dot) : name;
}

namespace {

// Whether a file can be made in `folder` now, as a probe made and removed at once.
bool takes_temporary_files(const QString &folder)
{
    // QDir takes an empty path as the current folder, so without this test the probe would be made
    // there.
    if (folder.isEmpty()) {
        return false;
    }
    // mkstemp overwrites the X characters in place, so the buffer must be writable, and the unlink
    // below uses the finished name.
    QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".veldran-probe-XXXXXX")));
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    (void)::unlink(probe.constData());
    return true;
}

QStringList temporary_folder_candidates()
{
    // As Python's tempfile chooses: the first of TMPDIR, TEMP and TMP, then the system's
    // own folders and the current one, that takes a file. A stale TMPDIR (a folder since
    // removed, or one this user cannot write) gave an empty path, and the files went to
    // the root of the file system or nowhere.
    QStringList candidates;
    for (const char *name : {"TMPDIR", "TEMP", "TMP"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) {
            candidates << value;
        }
    }
    candidates << QStringLiteral("/tmp") << QStringLiteral("/var/tmp") << QStringLiteral("/usr/tmp")
               << QDir::currentPath();
    // The fixed folders are always added, so the list is never empty and callers may take its
    // front.
    return candidates;
}

// The candidates in which a file can be made now, in order, each once; only the first when
// `first_only`, so that the usual question probes no more folders than it needs.
QStringList usable_temporary_folders(bool first_only)
{
    QStringList folders;
    for (const QString &candidate : temporary_folder_candidates()) {
        // canonicalPath resolves symbolic links, so two names of one folder compare equal, and it
        // is empty for a missing folder, which the probe then refuses. With TMPDIR set to a usable
        // /tmp, that folder is listed once.
        const QString folder = QDir(QDir(candidate).absolutePath()).canonicalPath();
        if (!folders.contains(folder) && takes_temporary_files(folder)) {
            folders << folder;
            if (first_only) {
                break;
            }
        }
    }
    return folders;
}

}  // namespace

QStringList system_temporary_folders() { return usable_temporary_folders(false); }

QString system_temporary_folder()
{
    const QStringList folders = usable_temporary_folders(true);
    if (!folders.isEmpty()) {
        return folders.front();
    }
    // None takes a file: the first use says so, naming the folder asked for.
    return QDir::cleanPath(QDir(temporary_folder_candidates().front()).absolutePath());
}

}  // namespace veldran::storage
