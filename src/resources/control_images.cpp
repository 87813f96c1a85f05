#include "resources/control_images.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares a function at the current scope, so it must be used outside any
// namespace.
static void register_control_images() { Q_INIT_RESOURCE(controls); }

void veldran_init_control_images()
{
    static std::once_flag registered;
    std::call_once(registered, register_control_images);
}
