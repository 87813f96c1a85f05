#pragma once

// A database file kept open so that it can still be read as it was opened after the path
// has come to name something else: another window's save renames a new file over it, a
// sync puts its own copy there, a user deletes it. The open descriptor keeps the old file
// readable for as long as this is held, and SQLite reads it through a file layer of our
// own that reads that descriptor, never the path. Writing the held file itself in place
// is the one change it cannot hide; its stamp shows it.

#include "base/sqlite_database.h"
#include "storage/file_stamp.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace veldran::storage {

class HeldFile {
public:
    // Null when the path cannot be opened for reading, or names no regular file.
    static std::shared_ptr<const HeldFile> open(const QString &path);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // The held file as it is now, not what its path names.
    std::optional<FileStamp> stamp() const;
    // A read-only connection to the held file.
    Database connect() const;
    // A "file:" URI of the held file, read-only, for ATTACH on a connection opened with
    // URIs.
    const std::string &uri() const { return uri_; }

private:
    HeldFile(int descriptor, std::string name);

    int descriptor_;
    std::string name_;
    std::string uri_;
};

}  // namespace veldran::storage
