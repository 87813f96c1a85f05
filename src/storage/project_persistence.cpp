/*
 * Writes a project snapshot, with a backup first when an upgraded file is about to be replaced.
 * BackupNames yields candidate names one after another; upgrade_backup_path tests them, while
 * backup_project_before_upgrade claims one by creating it. save_project_snapshot runs the backup,
 * then the fast or the full save, and closes the clipboard source once saving has been tried.
 */
#include "storage/project_persistence.h"

#include "storage/storage_files.h"
#include "storage/vdn_format.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace veldran::storage {

namespace {

// The names of upgrade backups beside one destination, in the order they are tried.
class BackupNames {
public:
    BackupNames(const QString &destination, int schema_version, QDateTime now)
        : folder_(QFileInfo(destination).dir()), base_(path_stem(destination) + QStringLiteral(".before-v") +
                                                       QString::number(schema_version) + QStringLiteral("-upgrade")),
          now_(std::move(now))
    {
    }

    QString next()
    {
        const int attempt = attempt_++;
        if (attempt == 0) {
            return folder_.filePath(base_ + PROJECT_EXTENSION);
        }
        // Fixed at the second attempt and kept, so that later names differ only in their counter
        // even if the clock moves on.
        if (timestamp_.isEmpty()) {
            timestamp_ =
                (now_.isValid() ? now_ : QDateTime::currentDateTime()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        }
        // Attempt 1 has the bare timestamp and attempt 2 adds "-2", so no name ends in "-1".
        const QString counter = attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt);
        return folder_.filePath(base_ + QLatin1Char('-') + timestamp_ + counter + PROJECT_EXTENSION);
    }

private:
    QDir folder_;
    QString base_;
    QDateTime now_;
    QString timestamp_;
    int attempt_ = 0;
};

// Anything under the name, a dangling link included.
bool name_taken(const QString &path)
{
    struct stat status {};
    return ::lstat(native_path(path).c_str(), &status) == 0;
}

}  // namespace

// Reserves nothing: the name may be taken as soon as this returns, which is why the backup itself
// does not rely on it.
QString upgrade_backup_path(const QString &destination, int schema_version, const QDateTime &now)
{
    BackupNames names(destination, schema_version, now);
    QString candidate = names.next();
    while (name_taken(candidate)) {
        candidate = names.next();
    }
    return candidate;
}

QString backup_project_before_upgrade(const QString &source, const QString &destination, int schema_version,
                                      const QDateTime &now)
{
    BackupNames names(destination, schema_version, now);
    for (;;) {
        const QString candidate = names.next();
        int fd = -1;
        try {
            fd = open_new_file(candidate, 0600);
        } catch (const FileSystemError &error) {
            // Only a taken name is worth another try. Any other error, such as a missing folder,
            // would meet every candidate alike and keep the loop going for ever.
            if (error.errno_value() == EEXIST) {
                continue;
            }
            throw;
        }
        try {
            // Through the handle it was created with: in a folder others may write, the name
            // could lead to another file by now.
            copy_file_into(source, fd, candidate);
            // Comes after the copying, so that the path returned is one that still led to the
            // filled file at the end.
            require_same_file(fd, candidate);
        } catch (...) {
            ::close(fd);
            // A half-written backup is no backup; the name was ours alone.
            remove_quietly(candidate);
            throw;
        }
        ::close(fd);
        return candidate;
    }
}

QString save_project_snapshot(const QString &filepath, ProjectPayload payload, const CorpusTable &corpus_frame,
                              const QString &upgrade_source, int schema_version, const QString &reuse_source)
{
    // Must finish before anything is written to filepath, since the save may replace the very file
    // being backed up. A failure here leaves the destination untouched.
    if (!upgrade_source.isEmpty()) {
        backup_project_before_upgrade(upgrade_source, filepath, schema_version);
    }
    payload.corpus_rows = corpus_frame;
    try {
        // A false result from the fast save falls through to the full save; an exception does not,
        // but goes to the handler and ends the save. With an upgrade source the fast save is not
        // tried, even if a reuse source is given.
        if (!reuse_source.isEmpty() && upgrade_source.isEmpty() &&
            save_project_from_existing(reuse_source, filepath, payload)) {
            // Still inside the try: should this close throw, the handler closes again, so closing
            // has to bear repetition.
            close_clipboard_source(payload);
            return filepath;
        }
        save_project(filepath, payload);
    } catch (...) {
        close_clipboard_source(payload);
        throw;
    }
    close_clipboard_source(payload);
    return filepath;
}

}  // namespace veldran::storage
