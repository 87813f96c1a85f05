// Stand-in until the owning feature lands.

#include "window/core/main_window.h"

void Main::rebuild_recent_projects_menu() {}
