#pragma once

#include <QIcon>
#include <QString>

// The application icon in its three embedded sizes (16, 32 and 64 pixels square). The
// application object and the main window both use it; an image that is not embedded
// simply leaves its size out.
QIcon veldran_application_icon();

// The resource path of the embedded application icon of one size.
QString veldran_application_icon_path(int size);
