/*
 * Finds or makes the one folder that holds this user's clipboard stores inside a temporary folder.
 * The fixed name is tried first, and its folder is used when it passes is_private_folder().
 * Otherwise a randomly named folder is made once per temporary folder and remembered behind a
 * mutex for the rest of the run. A later run cannot see that memory, so earlier_stand_in_folders()
 * finds such folders again by the form of their name.
 */
#include "models/clipboard_store_folder.h"

#include "storage/storage_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace veldran::models {

namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The stand-in folders made this run, one per temporary folder.
struct StandInFolders {
    std::mutex mutex;
    // Keyed by the temporary folder as the caller spelled it, so the same folder written in two
    // ways gets two entries.
    std::map<QString, QString> folders;

    static StandInFolders &instance()
    {
        static StandInFolders folders;
        return folders;
    }
};

QString stand_in_folder(const QString &temporary_folder, const QString &name)
{
    StandInFolders &stand_ins = StandInFolders::instance();
    const std::lock_guard<std::mutex> guard(stand_ins.mutex);
    const auto found = stand_ins.folders.find(temporary_folder);
    // A remembered folder is checked again on each request: one deleted or changed since is
    // replaced by a new one, and its entry is overwritten.
    if (found != stand_ins.folders.end() && is_private_folder(found->second)) {
        return found->second;
    }
    // mkdtemp makes the folder 0700 under a name nobody could have planted.
    QByteArray pattern = QFile::encodeName(joined(temporary_folder, name + QStringLiteral("-XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr) {
        storage::throw_file_error("Cannot create the clipboard store folder", QFile::decodeName(pattern), errno);
    }
    const QString folder = QFile::decodeName(pattern);
    stand_ins.folders[temporary_folder] = folder;
    return folder;
}

}  // namespace

bool is_private_folder(const QString &folder)
{
    struct stat status {};
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0) {
        return false;
    }
    // The mask 07777 takes in the setuid, setgid and sticky bits, so a folder of mode 02700 is
    // refused although its permission bits are 0700.
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

QString clipboard_store_folder(const QString &temporary_folder)
{
    const QString name = QStringLiteral("veldran-%1").arg(::geteuid());
    const QString folder = joined(temporary_folder, name);
    const QByteArray native = QFile::encodeName(folder);
    // Making the folder and finding it there are one step, so two instances starting together both
    // go on to the check below.
    if (::mkdir(native.constData(), 0700) == 0) {
        // A restrictive umask may have taken the owner's own rights away.
        ::chmod(native.constData(), 0700);
    } else if (errno != EEXIST) {
        storage::throw_file_error("Cannot create the clipboard store folder", folder, errno);
    }
    return is_private_folder(folder) ? folder : stand_in_folder(temporary_folder, name);
}

QStringList earlier_stand_in_folders(const QString &temporary_folder)
{
    // mkdtemp's six characters after the name this user's own folder would have.
    const QRegularExpression stand_in(QStringLiteral("^veldran-%1-[A-Za-z0-9]{6}$").arg(::geteuid()));
    QStringList folders;
    const QStringList names =
        QDir(temporary_folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString folder = joined(temporary_folder, name);
        if (stand_in.match(name).hasMatch() && is_private_folder(folder)) {
            folders << folder;
        }
    }
    return folders;
}

QString clipboard_store_folder() { return clipboard_store_folder(storage::system_temporary_folder()); }

}  // namespace veldran::models
