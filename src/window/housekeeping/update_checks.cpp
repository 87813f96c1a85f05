// Looking for a newer release: once after launch when the option is on and a day has
// passed, and on demand. The manifest is read on the update-check thread; the window polls
// for the outcome and never waits for it.

#include "window/housekeeping/housekeeping_area.h"

#include "base/error.h"
#include "base/veldran_version.h"
#include "services/update_manifest.h"
#include "window/common/single_worker_queue.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/housekeeping/housekeeping_host.h"
#include "window/housekeeping/update_check_outcome.h"

#include <QSettings>
#include <QTimer>

#include <cmath>
#include <utility>

using veldran::housekeeping::UpdateCheckOutcome;
using veldran::services::UpdateManifest;

namespace {

// Runs the update check for the window through two interfaces: the host supplies the clock, the
// option state and the menu actions, and the context supplies preferences, notices and toasts. A
// started check passes a shared outcome to the worker and keeps a second reference in
// _update_check_future, which also blocks a further check. The timer then polls until the worker
// marks the outcome ready, and poll_update_check clears the state and reports. Shutting down stops
// the polling before it ends the worker queue.
constexpr int update_poll_interval_ms = 40;

// Compared as exact text, so "true" or "yes" does not switch development mode on.
bool development_launcher() { return qEnvironmentVariable("VELDRAN_DEV_LAUNCHER") == QLatin1String("1"); }

// A stored time read as seconds: numbers and number texts alike; anything else is 0.
double stored_seconds(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return 0.0;
    }
    bool ok = false;
    const double seconds = value.toString().trimmed().toDouble(&ok);
    // A text like " 1700.5 " gives 1700.5. Infinity and NaN parse too but are turned into 0, which
    // the due test reads as never checked; left as they are, they would keep its comparison false
    // for good.
    return ok && std::isfinite(seconds) ? seconds : 0.0;
}

}  // namespace

// _host refers to the object held by _owned_host, so the host passed in must not be null, and
// _owned_host has to be initialised before _host.
HousekeepingArea::HousekeepingArea(WindowContext &context, std::unique_ptr<HousekeepingHost> host)
    : update_manifest_url(veldran::services::update_manifest_url()),
      development_manifest_path(veldran::services::development_manifest_path()), _context(context),
      _owned_host(std::move(host)), _host(*_owned_host), _update_check_timer(std::make_unique<QTimer>())
{
    _update_check_timer->setInterval(update_poll_interval_ms);
    // The timer is also the receiver of its own signal. It is destroyed with the area, which ends
    // the connection, so no tick can reach an area that is gone.
    QObject::connect(_update_check_timer.get(), &QTimer::timeout, _update_check_timer.get(),
                     [this] { poll_update_check(); });
}

// Defaulted here, where the types behind the owning pointers are complete, as deleting them
// requires.
HousekeepingArea::~HousekeepingArea() = default;

// With the timer as context, a call still waiting when the area is destroyed is dropped instead of
// using a dead host.
void HousekeepingArea::refresh_application_menu_soon()
{
    // After the current event: the menu may be the one whose action started the check.
    QTimer::singleShot(0, _update_check_timer.get(), [this] { _host.refresh_calm_update_actions(); });
}

bool HousekeepingArea::start_launch_update_check()
{
    restore_cached_available_update();
    return start_automatic_update_check();
}

bool HousekeepingArea::start_automatic_update_check()
{
    // The option is tested first, so with automatic checks off the preferences are not even read.
    if (!_host.automatic_update_checks_enabled() || !automatic_update_check_is_due()) {
        return false;
    }
    return start_update_check(true);
}

// A caller may pass its own time in seconds; otherwise the host's clock is used. With a last check
// at 1000 and now at 1600, the 600 seconds between them are compared with the interval.
bool HousekeepingArea::automatic_update_check_is_due(std::optional<double> now) const
{
    if (development_launcher()) {
        return true;
    }
    const double current = now.value_or(_host.update_clock_seconds());
    const auto store = _context.context_preferences();
    const double last = stored_seconds(store->value(WindowConstants::LAST_UPDATE_CHECK_KEY, 0));
    if (last <= 0) {
        return true;
    }
    return current - last >= WindowConstants::AUTOMATIC_UPDATE_CHECK_INTERVAL_SECONDS;
}

// Synced at once, so the time is on record even if the program ends before the check does.
void HousekeepingArea::remember_update_check_time(std::optional<double> checked_at)
{
    const auto store = _context.context_preferences();
    store->setValue(WindowConstants::LAST_UPDATE_CHECK_KEY, checked_at.value_or(_host.update_clock_seconds()));
    store->sync();
}

void HousekeepingArea::refresh_update_check_action_enabled()
{
    // Reads _update_check_future as the running mark, so callers set or clear that pointer first.
    _host.set_update_check_action_enabled(!_host.automatic_update_option_checked() && !_update_check_future);
}

// One check at a time: while an outcome is pending, a second request returns false without a
// message, whoever made it.
bool HousekeepingArea::start_update_check(bool automatic)
{
    if (_update_check_future) {
        return false;
    }
    if (update_manifest_url.isEmpty()) {
        if (!automatic) {
            _context.show_notice(QStringLiteral("Check for Updates"),
                                 QStringLiteral("The update-information address is not configured yet."));
        }
        return false;
    }
    // Made on first use and kept for later checks. Shutting down resets it.
    if (!_update_check_executor) {
        _update_check_executor =
            std::make_unique<veldran::window::SingleWorkerQueue>(QStringLiteral("veldran-update-check_0"));
    }
    _update_check_automatic = automatic;
    // Checks on demand are recorded too, so one of them puts off the next automatic check by a
    // full interval.
    remember_update_check_time();
    if (!automatic) {
        _context.show_toast(QStringLiteral("Checking for updates\u2026"), 10000);
    }
    auto outcome = std::make_shared<UpdateCheckOutcome>();
    const bool development = development_launcher();
    const QString source = development ? development_manifest_path : update_manifest_url;
    // The thread gets its own copies: it may outlive the window, whose close cancels the
    // fetch rather than leave it waiting on the network.
    _update_check_executor->submit([outcome, development, source, cancel = _update_check_executor->cancel_event()] {
        std::optional<UpdateManifest> record;
        QString error;
        try {
            // The task holds cancel itself, which keeps the raw pointer given to the fetch valid
            // for the whole read. The development manifest is loaded without a timeout or a
            // cancel.
            record = development ? veldran::services::load_development_manifest(source)
                                 : veldran::services::fetch_update_manifest(
                                       source, veldran::services::DEFAULT_MANIFEST_TIMEOUT_SECONDS, cancel.get());
        } catch (const std::exception &failure) {
            error = QString::fromStdString(veldran::error_message(failure));
        } catch (...) {
            error = QStringLiteral("Unknown error.");
        }
        {
            const std::lock_guard<std::mutex> guard(outcome->mutex);
            outcome->record = std::move(record);
            outcome->error = error;
        }
        // Set after success and failure alike, and only once the lock is released, so the poll
        // that sees it can copy the fields without waiting.
        outcome->ready.store(true, std::memory_order_release);
    });
    _update_check_future = outcome;
    refresh_update_check_action_enabled();
    refresh_application_menu_soon();
    _update_check_timer->start();
    return true;
}

void HousekeepingArea::poll_update_check()
{
    // The timer may tick many times before the worker is done; those ticks end here without taking
    // the lock.
    if (!_update_check_future || !_update_check_future->ready.load(std::memory_order_acquire)) {
        return;
    }
    const std::shared_ptr<UpdateCheckOutcome> outcome = std::move(_update_check_future);
    // Cleared before the refresh below, which would otherwise still see a running check and leave
    // the action disabled.
    _update_check_future.reset();
    _update_check_timer->stop();
    refresh_update_check_action_enabled();
    refresh_application_menu_soon();
    const bool automatic = _update_check_automatic;
    _update_check_automatic = false;

    std::optional<UpdateManifest> record;
    QString error;
    {
        const std::lock_guard<std::mutex> guard(outcome->mutex);
        record = outcome->record;
        error = outcome->error;
    }
    // A missing record is the sign of failure; the error text is shown only to a user who asked
    // for the check.
    if (!record) {
        if (!automatic) {
            _context.show_notice(QStringLiteral("Unable to Check for Updates"),
                                 QStringLiteral("VELDRAN could not reach or read the update information.\n\n") + error,
                                 QMessageBox::Warning);
        }
        return;
    }
    if (!veldran::services::is_newer_version(record->version, VELDRAN_VERSION)) {
        clear_available_update();
        if (!automatic) {
            _context.show_notice(QStringLiteral("VELDRAN Is Up to Date"),
                                 QStringLiteral("You are using the latest version (") +
                                     QString::fromLatin1(VELDRAN_VERSION) + QStringLiteral(")."));
        }
        return;
    }
    // An automatic find is stored without the toast, which only a check on demand brings up.
    set_available_update(*record, true, automatic);
    if (!automatic) {
        _context.show_toast(QStringLiteral("VELDRAN ") + QString::fromStdString(record->version) +
                            QStringLiteral(" is available \u2014 open the V menu"));
    }
}

void HousekeepingArea::shutdown_update_checker()
{
    // No null test is needed for the timer, which exists from construction on. A read that
    // finishes after this point writes to an outcome it shares ownership of, and no tick picks it
    // up.
    _update_check_timer->stop();
    if (_update_check_executor) {
        _update_check_executor->shutdown();
        _update_check_executor.reset();
    }
}

HousekeepingHost::~HousekeepingHost() = default;
