// Stand-in until the owning feature lands.
// The update commands the VELDRAN menu runs and the poll of a running check.

#include "window/core/main_window.h"

void Main::check_for_updates(bool) {}

void Main::open_available_update_page(bool) {}

void Main::poll_update_check() {}
