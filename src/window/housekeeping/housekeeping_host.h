#pragma once

// What the housekeeping area needs of the rest of the window beyond the shared context:
// the clock and the desktop hand-over that tests stand in for, and the places outside the
// area that show an offered release (the menu entry and the rail).

#include <QString>

class QUrl;

class HousekeepingHost {
public:
    HousekeepingHost() = default;
    HousekeepingHost(const HousekeepingHost &) = delete;
    HousekeepingHost &operator=(const HousekeepingHost &) = delete;
    virtual ~HousekeepingHost();

    // Wall-clock seconds since the epoch.
    virtual double update_clock_seconds() const = 0;
    // Hands an address to the desktop.
    virtual bool open_update_address(const QUrl &url) = 0;
    // Whether automatic checks are on in the settings store (on unless stored).
    virtual bool automatic_update_checks_enabled() const = 0;
    // Whether the menu option for automatic checks is checked.
    virtual bool automatic_update_option_checked() const = 0;
    // "Check for Updates…" follows `enabled`.
    virtual void set_update_check_action_enabled(bool enabled) = 0;
    // The menu entry and the rail show `version` as offered, or hide the offer;
    // `openable` says whether the offer has a page to open.
    virtual void show_update_offer(bool shown, const QString &version, bool openable) = 0;
    // The rail's application menu closes when it is open.
    virtual void close_application_menu() = 0;
    // The rail's application menu is rebuilt around the check action's current state.
    virtual void refresh_calm_update_actions() = 0;
};
