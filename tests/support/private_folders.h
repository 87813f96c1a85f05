#pragma once

// Points the program's settings, data, cache and recovery folders into a test's own
// temporary folder, so that a window test never reads or writes the user's.

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace veldran::test {

inline void use_private_folders(const QTemporaryDir &home)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home.filePath(QStringLiteral("recovery"))));
}

}  // namespace veldran::test
