/*
 * Opens a path with plain system calls, checks the open descriptor rather than the name, and only
 * then hands that descriptor to QFile, so the file checked is the file read.
 */
#include "base/regular_file_reading.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldran {

bool names_a_file_by_stand_ins(const QString &path)
{
    return path.contains(QChar(QChar::ReplacementCharacter)) && !QFileInfo::exists(path);
}

QString name_not_utf8_message() { return QStringLiteral("The file name holds bytes that are not UTF-8"); }

bool open_regular_file_for_reading(QFile &file, const QString &path, QString *error)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        // A missing file is blamed on its name only when that name holds U+FFFD.
        const bool name_lost = errno == ENOENT && path.contains(QChar(QChar::ReplacementCharacter));
        *error = name_lost ? name_not_utf8_message() : qt_error_string(errno);
        return false;
    }
    // Zeroed so that the S_ISDIR test below reads a defined value when fstat fails; that case
    // reports "Not a regular file".
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode);
        ::close(descriptor);
        *error = folder ? qt_error_string(EISDIR) : QStringLiteral("Not a regular file");
        return false;
    }
    // Reads of a regular file never wait on a writer; the flag only kept open() from it.
    (void)::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // AutoCloseHandle makes closing the descriptor the job of the opened file.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace veldran
