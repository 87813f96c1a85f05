// The three options of the Settings prompt that are neither appearance nor folders.
// Each write is synced at once: the next start-up reads them before any window exists.

#include "window/core/housekeeping_shared.h"
#include "window/core/main_window.h"
#include "window/core/part_slot.h"
#include "window/housekeeping/housekeeping_part.h"
#include "window/settings/settings_part.h"

#include "window/housekeeping/housekeeping_area.h"

#include <QSettings>
#include <QTimer>

namespace {

// A store that hands values back as text still reads correctly: QVariant::toBool takes an empty
// text, "0" and "false" as false and other texts as true.
bool stored_option(const QString &key)
{
    const auto store = Main::window_preferences();
    return Main::stored_setting(*store, key).toBool();
}

// setValue may leave the change in memory for a while; sync writes it out before this returns.
void store_option(const QString &key, bool enabled)
{
    const auto store = Main::window_preferences();
    store->setValue(key, enabled);
    store->sync();
}

}  // namespace

bool Main::reopen_last_project_enabled() const { return stored_option(REOPEN_LAST_PROJECT_KEY); }

void Main::SettingsPart::set_reopen_last_project_enabled(bool enabled)
{
    store_option(REOPEN_LAST_PROJECT_KEY, enabled);
}

bool Main::crash_diagnostics_prompt_enabled() const { return stored_option(CRASH_DIAGNOSTICS_PROMPT_KEY); }

void Main::SettingsPart::set_crash_diagnostics_prompt_enabled(bool enabled)
{
    store_option(CRASH_DIAGNOSTICS_PROMPT_KEY, enabled);
}

bool Main::automatic_update_checks_enabled() const { return stored_option(AUTOMATIC_UPDATE_CHECK_KEY); }

void Main::set_automatic_update_checks_enabled(bool enabled)
{
    // Stored before the two refreshes, so that one which reads the option finds the new value.
    store_option(AUTOMATIC_UPDATE_CHECK_KEY, enabled);
    housekeeping_part()._housekeeping_area->refresh_update_check_action_enabled();
    // Runs from the event loop, after the caller has returned, and is dropped if the window is
    // destroyed before then.
    QTimer::singleShot(
        0, this,
        veldran::window::part_slot(housekeeping_shared(), &Main::HousekeepingShared::refresh_calm_update_actions));
}
