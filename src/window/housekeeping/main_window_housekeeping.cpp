// The window's update operations hand over to the housekeeping area; the window shows what
// the area offers in its menu entry and on the rail.

#include "window/core/housekeeping_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/housekeeping/housekeeping_part.h"

#include "window/housekeeping/housekeeping_area.h"
#include "window/housekeeping/housekeeping_host.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

using veldran::services::UpdateManifest;

// What the housekeeping area asks of the window: the clock and the desktop hand-over
// (virtual on the window, for the tests), and the menu entry and the rail that show an offer.
class Main::HousekeepingPart::HostAdapter final : public HousekeepingHost {
public:
    // Keeps a plain reference, so the window has to outlive the adapter and the area that owns it.
    explicit HostAdapter(Main &window) : _window(window) {}

    // The calls below go through the window's own methods, so a test's override of the clock or
    // the hand-over also reaches the area.
    double update_clock_seconds() const override { return _window.update_clock_seconds(); }
    bool open_update_address(const QUrl &url) override { return _window.open_update_address(url); }
    bool automatic_update_checks_enabled() const override { return _window.automatic_update_checks_enabled(); }
    bool automatic_update_option_checked() const override
    {
        // A menu option that does not exist counts as unchecked.
        return !_window.controls().action_automatic_update_checks.isNull() &&
               _window.controls().action_automatic_update_checks->isChecked();
    }
    void set_update_check_action_enabled(bool enabled) override
    {
        if (_window.controls().action_check_for_updates != nullptr) {
            _window.controls().action_check_for_updates->setEnabled(enabled);
        }
    }
    // Hiding leaves the entry's text and enabled state as they were; the next offer sets both
    // again. Menu entry and rail are tested separately, so one can be updated without the other.
    void show_update_offer(bool shown, const QString &version, bool openable) override
    {
        if (!_window.controls().action_update_available.isNull()) {
            if (shown) {
                _window.controls().action_update_available->setText(QStringLiteral("Update available \u00b7 ") +
                                                                    version);
            }
            _window.controls().action_update_available->setVisible(shown);
            if (shown) {
                _window.controls().action_update_available->setEnabled(openable);
            }
        }
        if (!_window.controls().calm_navigation_rail.isNull()) {
            _window.controls().calm_navigation_rail->set_update_available(shown, version);
        }
    }
    void close_application_menu() override
    {
        // Only an expanded rail is toggled, as the same call on a closed one would open it.
        if (!_window.controls().calm_navigation_rail.isNull() &&
            _window.controls().calm_navigation_rail->is_expanded()) {
            _window.controls().calm_navigation_rail->toggle_menu();
        }
    }
    // The rebuild starts in the area, passes through this adapter to HousekeepingShared and ends
    // at the rail.
    void refresh_calm_update_actions() override { _window.housekeeping_shared().refresh_calm_update_actions(); }

private:
    Main &_window;
};

// The area owns the adapter, while both refer to the window. The forwarding methods below use
// `_housekeeping_area` without a null test, so the area has to be made and stored before any of
// them runs.
std::unique_ptr<HousekeepingArea> Main::HousekeepingPart::make_housekeeping_area()
{
    return std::make_unique<HousekeepingArea>(_window, std::make_unique<HostAdapter>(_window));
}

// Milliseconds become seconds with a fraction: 1500 ms gives 1.5. Reminder times are stored in the
// settings and compared after a restart, which calls for wall-clock time; it can jump when the
// system clock is set.
double Main::update_clock_seconds() const { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

bool Main::HousekeepingPart::start_launch_update_check() { return _housekeeping_area->start_launch_update_check(); }

// An empty `now` is handed on as it is, leaving the choice of the current time to the area.
bool Main::automatic_update_check_is_due(std::optional<double> now) const
{
    return housekeeping_part()._housekeeping_area->automatic_update_check_is_due(now);
}

void Main::remember_update_check_time(std::optional<double> checked_at)
{
    housekeeping_part()._housekeeping_area->remember_update_check_time(checked_at);
}

// Takes the `checked` flag and ignores it. The fixed false marks the check as asked for by the
// user, not automatic.
bool Main::check_for_updates(bool checked)
{
    static_cast<void>(checked);
    return housekeeping_part()._housekeeping_area->start_update_check(false);
}

// False means that no check was started, for instance because one is already running.
bool Main::start_update_check(bool automatic)
{
    return housekeeping_part()._housekeeping_area->start_update_check(automatic);
}

// Does not wait for a read that is under way; its outcome is dropped.
void Main::shutdown_update_checker() { housekeeping_part()._housekeeping_area->shutdown_update_checker(); }

// The result says whether the notice is shown; false can also mean a release that is held but
// snoozed or skipped.
bool Main::set_available_update(const UpdateManifest &manifest, bool persist, bool respect_suppression)
{
    return housekeeping_part()._housekeeping_area->set_available_update(manifest, persist, respect_suppression);
}

// More than a query: asking can delete skip or snooze keys that no longer apply, so an extra call
// may change the settings.
bool Main::update_notification_suppressed(const UpdateManifest &manifest, std::optional<double> now)
{
    return housekeeping_part()._housekeeping_area->update_notification_suppressed(manifest, now);
}

bool Main::snooze_available_update(double days)
{
    return housekeeping_part()._housekeeping_area->snooze_available_update(days);
}

// HousekeepingShared is a class of its own, so it reaches the area through its window reference.
bool Main::HousekeepingShared::skip_available_update_version()
{
    return _window.housekeeping_part()._housekeeping_area->skip_available_update_version();
}

// The `checked` flag has no influence. The area picks the address and calls back through the
// adapter to close the menu and to open the page.
bool Main::open_available_update_page(bool checked)
{
    static_cast<void>(checked);
    return housekeeping_part()._housekeeping_area->open_available_update_page();
}

// The last step of opening an offer, reached from the area through the adapter. True means that
// the desktop took the request, not that a page has appeared.
bool Main::open_update_address(const QUrl &url) { return QDesktopServices::openUrl(url); }

void Main::HousekeepingShared::refresh_calm_update_actions()
{
    // Without a rail the sections are not even built. They come from the shell's shared code at
    // the moment of the call, so a state change of the check action has to be made before this
    // runs to show up.
    if (!_window.controls().calm_navigation_rail.isNull()) {
        _window.controls().calm_navigation_rail->set_action_sections(
            _window.shell_shared().calm_application_action_sections());
    }
}
