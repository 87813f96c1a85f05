/*
 * Assembles one multi-size icon from embedded images whose paths repeat the size, so 16 gives a
 * name ending 16x16.
 */
#include "window/shell/main_window_icon.h"

#include <QSize>

QString veldran_application_icon_path(int size) { return QStringLiteral(":/icons/veldran_icon_%1x%1.png").arg(size); }

QIcon veldran_application_icon()
{
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        icon.addFile(veldran_application_icon_path(size), QSize(size, size));
    }
    return icon;
}
