// Stand-in until the owning feature lands.

#include "window/core/main_window.h"

void Main::start_launch_update_check() {}
