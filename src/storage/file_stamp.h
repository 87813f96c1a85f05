#pragma once

// What tells one file at a path from another put there since, or from itself written to
// since: its device, inode, size and modification time.

#include <QFile>
#include <QString>

#include <optional>

#include <sys/stat.h>

namespace veldran::storage {

struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modified_ns = 0;
    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modified_ns == other.modified_ns;
    }
};

inline FileStamp file_stamp_of_status(const struct stat &status)
{
    return FileStamp{static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
                     static_cast<long long>(status.st_size),
                     static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

// None when the path names nothing that can be looked at.
inline std::optional<FileStamp> file_stamp(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return file_stamp_of_status(status);
}

// The file an open descriptor reads, wherever its path has gone.
inline std::optional<FileStamp> file_stamp_of_descriptor(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return file_stamp_of_status(status);
}

}  // namespace veldran::storage
