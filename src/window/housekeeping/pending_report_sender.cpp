// Stand-in until the owning feature lands.

#include "window/core/main_window.h"

void Main::shutdown_crash_report_sender() {}
