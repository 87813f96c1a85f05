// The window's update operations hand over to the housekeeping area; the window shows what
// the area offers in its menu entry and on the rail.

#include "window/core/main_window.h"

#include "window/housekeeping/housekeeping_area.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

using veldran::services::UpdateManifest;

double Main::update_clock_seconds() const { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

bool Main::start_launch_update_check() { return _housekeeping_area->start_launch_update_check(); }

bool Main::start_automatic_update_check() { return _housekeeping_area->start_automatic_update_check(); }

bool Main::automatic_update_check_is_due(std::optional<double> now) const
{
    return _housekeeping_area->automatic_update_check_is_due(now);
}

void Main::remember_update_check_time(std::optional<double> checked_at)
{
    _housekeeping_area->remember_update_check_time(checked_at);
}

void Main::refresh_update_check_action_enabled() { _housekeeping_area->refresh_update_check_action_enabled(); }

bool Main::check_for_updates(bool checked)
{
    static_cast<void>(checked);
    return _housekeeping_area->start_update_check(false);
}

bool Main::start_update_check(bool automatic) { return _housekeeping_area->start_update_check(automatic); }

void Main::poll_update_check() { _housekeeping_area->poll_update_check(); }

void Main::shutdown_update_checker() { _housekeeping_area->shutdown_update_checker(); }

bool Main::set_available_update(const UpdateManifest &manifest, bool persist, bool respect_suppression)
{
    return _housekeeping_area->set_available_update(manifest, persist, respect_suppression);
}

bool Main::update_notification_suppressed(const UpdateManifest &manifest, std::optional<double> now)
{
    return _housekeeping_area->update_notification_suppressed(manifest, now);
}

bool Main::snooze_available_update(double days) { return _housekeeping_area->snooze_available_update(days); }

bool Main::skip_available_update_version() { return _housekeeping_area->skip_available_update_version(); }

void Main::clear_available_update() { _housekeeping_area->clear_available_update(); }

bool Main::restore_cached_available_update() { return _housekeeping_area->restore_cached_available_update(); }

void Main::hide_available_update_notification() { _housekeeping_area->hide_available_update_notification(); }

bool Main::open_available_update_page(bool checked)
{
    static_cast<void>(checked);
    return _housekeeping_area->open_available_update_page();
}

bool Main::open_update_address(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool Main::automatic_update_option_checked() const
{
    return !action_automatic_update_checks.isNull() && action_automatic_update_checks->isChecked();
}

void Main::set_update_check_action_enabled(bool enabled)
{
    if (action_check_for_updates != nullptr) {
        action_check_for_updates->setEnabled(enabled);
    }
}

void Main::show_update_offer(bool shown, const QString &version, bool openable)
{
    if (!action_update_available.isNull()) {
        if (shown) {
            action_update_available->setText(QStringLiteral("Update available \u00b7 ") + version);
        }
        action_update_available->setVisible(shown);
        if (shown) {
            action_update_available->setEnabled(openable);
        }
    }
    if (!calm_navigation_rail.isNull()) {
        calm_navigation_rail->set_update_available(shown, version);
    }
}

void Main::close_application_menu()
{
    if (!calm_navigation_rail.isNull() && calm_navigation_rail->is_expanded()) {
        calm_navigation_rail->toggle_menu();
    }
}

void Main::refresh_calm_update_actions()
{
    if (!calm_navigation_rail.isNull()) {
        calm_navigation_rail->set_action_sections(calm_application_action_sections());
    }
}
