#pragma once

// Folders nested deep enough that a path through them has the length a test needs: the
// limits on a whole path (SQLite's, the system's) are reached long before the limit on one
// folder's name.

#include <QDir>
#include <QFile>
#include <QString>

namespace veldran::test {

// Makes nested folders of long names under `root` whose path is exactly `bytes` long in the
// file system's encoding, and returns that path; empty when it cannot be made.
inline QString deep_folder(const QString &root, int bytes)
{
    constexpr int name_bytes = 220;
    QString path = root;
    int left = bytes - static_cast<int>(QFile::encodeName(root).size());
    for (int level = 1; left > 0; ++level) {
        // "/" and a name; the last takes what is left, kept long enough to be one.
        const int length = left > name_bytes + 31 ? name_bytes : left - 1;
        if (length < 1) {
            return QString();
        }
        const QString label = QStringLiteral("level %1 ").arg(level);
        path += QLatin1Char('/') + (label + QString(name_bytes, QLatin1Char('f'))).left(length);
        left -= length + 1;
    }
    if (left != 0 || !QDir().mkpath(path)) {
        return QString();
    }
    return path;
}

}  // namespace veldran::test
