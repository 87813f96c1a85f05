#include "window/appearance/settings_prompt_access.h"

// A prompt without the Privacy & Storage page has nothing to reset or show.
void SettingsPromptAccess::reset_default_folder_selection() {}

void SettingsPromptAccess::show_privacy_status(const QString &text) { static_cast<void>(text); }
