#include "widgets/settings_prompt_owner.h"

SettingsPromptOwner::~SettingsPromptOwner() = default;
