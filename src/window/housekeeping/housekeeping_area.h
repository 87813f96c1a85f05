#pragma once

// The housekeeping area: looking for a newer release and the one release on offer. It
// owns the update-check thread and its poll, and reads and writes the update keys of the
// settings store; the window shows an offer through HousekeepingHost.

#include "services/update_manifest.h"

#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class HousekeepingHost;
class WindowContext;

namespace veldran::housekeeping {
struct UpdateCheckOutcome;
}
namespace veldran::window {
class SingleWorkerQueue;
}

class HousekeepingArea {
public:
    // The area keeps the host it is given for its lifetime.
    HousekeepingArea(WindowContext &context, std::unique_ptr<HousekeepingHost> host);
    HousekeepingArea(const HousekeepingArea &) = delete;
    HousekeepingArea &operator=(const HousekeepingArea &) = delete;
    ~HousekeepingArea();

    // Where checks read the release manifest: the build's address (empty: checks are
    // refused) and latest.json beside the program for VELDRAN_DEV_LAUNCHER=1.
    QString update_manifest_url;
    QString development_manifest_path;

    // The cached offer first, then the automatic check when it is on and due.
    bool start_launch_update_check();
    bool start_automatic_update_check();
    bool automatic_update_check_is_due(std::optional<double> now = std::nullopt) const;
    void remember_update_check_time(std::optional<double> checked_at = std::nullopt);
    // "Check for Updates…" is enabled while automatic checks are off and none runs.
    void refresh_update_check_action_enabled();
    // One check at a time; false when one runs or no address is configured.
    bool start_update_check(bool automatic = false);
    void poll_update_check();
    // Stops polling and lets a running read end on its own; its outcome is never taken.
    void shutdown_update_checker();

    bool set_available_update(const veldran::services::UpdateManifest &manifest, bool persist = true,
                              bool respect_suppression = true);
    bool update_notification_suppressed(const veldran::services::UpdateManifest &manifest,
                                        std::optional<double> now = std::nullopt);
    bool snooze_available_update(double days = 1);
    bool skip_available_update_version();
    void clear_available_update();
    bool restore_cached_available_update();
    void hide_available_update_notification();
    bool open_available_update_page();

    // What the window and its tests may see of the area's state.
    bool update_check_running() const { return static_cast<bool>(_update_check_future); }
    bool update_check_is_automatic() const { return _update_check_automatic; }
    bool has_update_check_thread() const { return static_cast<bool>(_update_check_executor); }
    QTimer *update_poll_timer() const { return _update_check_timer.get(); }
    const veldran::services::UpdateManifest *offered_update() const { return _available_update_manifest.get(); }

private:
    void refresh_application_menu_soon();

    WindowContext &_context;
    std::unique_ptr<HousekeepingHost> _owned_host;
    HousekeepingHost &_host;
    // The offered release; null while none is offered.
    std::shared_ptr<veldran::services::UpdateManifest> _available_update_manifest;
    std::unique_ptr<veldran::window::SingleWorkerQueue> _update_check_executor;
    std::shared_ptr<veldran::housekeeping::UpdateCheckOutcome> _update_check_future;  // set while a check runs
    bool _update_check_automatic = false;
    std::unique_ptr<QTimer> _update_check_timer;  // polls for the outcome of a running check
};
