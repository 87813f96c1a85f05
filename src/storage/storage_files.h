#pragma once

// File-system steps of project storage, on POSIX calls: exclusive creation, copies that
// keep permissions and times, syncing a file and its folder, and quiet removal. Failures
// raise FileSystemError carrying the system's error number.

#include "base/error.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veldran::storage {

// An operating-system failure: a missing, unreadable or unwritable file or folder.
class FileSystemError : public Error {
public:
    FileSystemError(const std::string &message, int errno_value, CodeLocation where = current_location())
        : Error(message, std::move(where)), errno_value_(errno_value)
    {
    }
    const char *type_name() const noexcept override { return "FileSystemError"; }
    int errno_value() const noexcept { return errno_value_; }

private:
    int errno_value_;
};

// "<what> <path>: <system message>", raised as FileSystemError.
[[noreturn]] void throw_file_error(const std::string &what, const QString &path, int errno_value);

// The path as the system takes it.
std::string native_path(const QString &path);

// Creates the folder and its missing parents; an existing folder is fine.
void create_folders(const QString &folder);

// Creates `path`, which must not exist, with the given permission bits (before the
// umask) and closes it. Throws FileSystemError; errno_value() is EEXIST when the name is
// taken by anything, a dangling link included.
void create_file_exclusively(const QString &path, unsigned mode);
// The same, returning the open descriptor (for writing; the caller closes it), so that what
// is written reaches the file created even should its name be taken over meanwhile.
int open_new_file(const QString &path, unsigned mode);

// A hidden name in `folder` that no entry holds: "." + stem + "." + 32 random hex digits +
// suffix, created exclusively and empty, readable and writable by its owner only.
QString create_hidden_temporary(const QString &folder, const QString &stem, const QString &suffix);
// The same, leaving the file open for writing in `descriptor` (the caller closes it).
QString create_hidden_temporary(const QString &folder, const QString &stem, const QString &suffix, int *descriptor);

// Replaces the contents of the existing file `destination` by those of `source`, then
// gives it the source's access and modification times and its permission bits, or
// `mode` when one is given.
// A destination that is a link is refused.
void copy_file_over(const QString &source, const QString &destination, std::optional<unsigned> mode = std::nullopt);
// The same onto the open file `destination_descriptor` (from its current offset; an empty
// file is wholly replaced); `destination` names it in errors.
void copy_file_into(const QString &source, int destination_descriptor, const QString &destination,
                    std::optional<unsigned> mode = std::nullopt);

// Throws FileSystemError unless `path` still names, itself and not through a link, the file
// open as `descriptor`: in a folder others may write, a file's name can be given to another.
void require_same_file(int descriptor, const QString &path);

// The permission bits of a file, and setting them.
unsigned permission_bits(const QString &path);
void set_permission_bits(const QString &path, unsigned mode);

// Opens the closed file again without changing it and syncs it to stable storage.
void sync_file(const QString &path);

// Syncs a folder so that a rename inside it survives a crash; every failure is ignored,
// since some platforms refuse to open or sync folders.
void sync_folder_quietly(const QString &folder);

// Removes one file; a failure (a file already gone included) is ignored.
void remove_quietly(const QString &path) noexcept;

// The file name without its last extension, as pathlib's stem: "a.b.veldran" gives
// "a.b", ".veldran" stays ".veldran".
QString path_stem(const QString &path);

// The system's temporary folder: the first of TMPDIR, TEMP, TMP, /tmp, /var/tmp,
// /usr/tmp and the current folder in which a file can be made now.
QString system_temporary_folder();
// Every one of those folders in which a file can be made now, in that order: a file that
// a full folder cannot hold may still go to the next.
QStringList system_temporary_folders();

}  // namespace veldran::storage
