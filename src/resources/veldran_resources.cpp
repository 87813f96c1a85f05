#include "resources/veldran_resources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares a function at the current scope, so it must be used outside any
// namespace.
static void register_icons() { Q_INIT_RESOURCE(icons); }

void veldran_init_resources()
{
    // Registering the same data twice would make Qt keep two copies of the tree.
    static std::once_flag registered;
    std::call_once(registered, register_icons);
}
