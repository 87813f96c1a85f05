// Stand-in until the owning feature lands.

#include "window/core/main_window.h"

void Main::show_clear_local_research_data_prompt(SettingsPromptAccess * /*settings_dialog*/) {}
