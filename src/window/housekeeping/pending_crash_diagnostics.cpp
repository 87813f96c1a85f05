// Stand-in until the owning feature lands.

#include "window/core/main_window.h"

#include <QDir>
#include <QStandardPaths>

QString Main::crash_diagnostics_directory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Diagnostics/Crash Reports"));
}
