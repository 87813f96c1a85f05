// Stand-in until the owning feature lands.
// The help, shortcuts card and problem report commands the Help menu runs.

#include "window/core/main_window.h"

void Main::show_planned_help_item(const QString &) {}

QVariant Main::show_keyboard_shortcuts(bool) { return QVariant(); }

void Main::show_problem_report(bool) {}
