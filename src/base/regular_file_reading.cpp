#include "base/regular_file_reading.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldran {

bool open_regular_file_for_reading(QFile &file, const QString &path, QString *error)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        // A name whose bytes are not UTF-8 reaches here with stand-ins for them, naming
        // another file: "No such file" would say the user's file is not there.
        const bool name_lost = errno == ENOENT && path.contains(QChar(QChar::ReplacementCharacter));
        *error = name_lost ? QStringLiteral("The file name holds bytes that are not UTF-8") : qt_error_string(errno);
        return false;
    }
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
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace veldran
