// Looking for a newer release: once after launch when the option is on and a day has
// passed, and on demand. The manifest is read on the update-check thread; the window polls
// for the outcome and never waits for it.

#include "window/core/main_window.h"

#include "base/veldran_version.h"
#include "services/update_manifest.h"
#include "window/housekeeping/update_check_outcome.h"
#include "window/services/single_worker_queue.h"

#include <QAction>
#include <QDateTime>
#include <QSettings>
#include <QTimer>

#include <cmath>

using veldran::housekeeping::UpdateCheckOutcome;
using veldran::services::UpdateManifest;

namespace {

// Decides whether a check may run, reads the manifest on a worker thread and reports the result in
// the window. Automatic checks pass the option and interval tests first, while a check on demand
// goes straight to start_update_check. The shared pointer _update_check_future is both the link to
// the worker's outcome and the mark that a check is running: start_update_check sets it, and
// poll_update_check takes it back once the outcome is ready. Window state is touched only on the
// window's side; the worker writes nothing but the outcome.
constexpr int update_poll_interval_ms = 40;

// Only the exact value "1" counts. It makes an automatic check due at any time and has the
// manifest loaded from development_manifest_path.
bool development_launcher() { return qEnvironmentVariable("VELDRAN_DEV_LAUNCHER") == QLatin1String("1"); }

// A stored time read as seconds: numbers and number texts alike; anything else is 0.
double stored_seconds(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return 0.0;
    }
    bool ok = false;
    const double seconds = value.toString().trimmed().toDouble(&ok);
    // Texts such as "nan" and "inf" parse successfully, hence the finite test: with either as the
    // last check time, the interval comparison would stay false and no automatic check would come
    // due again.
    return ok && std::isfinite(seconds) ? seconds : 0.0;
}

}  // namespace

double Main::update_clock_seconds() const { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// The cached update is restored whether or not a check follows; the return value tells only
// whether one was started.
bool Main::start_launch_update_check()
{
    restore_cached_available_update();
    return start_automatic_update_check();
}

bool Main::start_automatic_update_check()
{
    if (!automatic_update_checks_enabled() || !automatic_update_check_is_due()) {
        return false;
    }
    return start_update_check(true);
}

bool Main::automatic_update_check_is_due(std::optional<double> now) const
{
    if (development_launcher()) {
        return true;
    }
    const double current = now.value_or(update_clock_seconds());
    const auto store = window_preferences();
    const double last = stored_seconds(store->value(LAST_UPDATE_CHECK_KEY, 0));
    // A missing or unreadable time arrives here as 0 and makes the check due.
    if (last <= 0) {
        return true;
    }
    return current - last >= AUTOMATIC_UPDATE_CHECK_INTERVAL_SECONDS;
}

void Main::remember_update_check_time(std::optional<double> checked_at)
{
    const auto store = window_preferences();
    store->setValue(LAST_UPDATE_CHECK_KEY, checked_at.value_or(update_clock_seconds()));
    store->sync();
}

// The action is available only while automatic checks are off and no check is running, so this has
// to be called after _update_check_future changes, not before.
void Main::refresh_update_check_action_enabled()
{
    QAction *check = action_check_for_updates;
    if (check == nullptr) {
        return;
    }
    const bool automatic = !action_automatic_update_checks.isNull() && action_automatic_update_checks->isChecked();
    check->setEnabled(!automatic && !_update_check_future);
}

bool Main::check_for_updates(bool checked)
{
    static_cast<void>(checked);
    return start_update_check(false);
}

// Returns true only when a read was handed to the worker. Refusals of an automatic check are
// silent.
bool Main::start_update_check(bool automatic)
{
    if (_update_check_future) {
        return false;
    }
    if (update_manifest_url.isEmpty()) {
        if (!automatic) {
            show_notice(QStringLiteral("Check for Updates"),
                        QStringLiteral("The update-information address is not configured yet."));
        }
        return false;
    }
    if (!_update_check_executor) {
        _update_check_executor =
            std::make_unique<veldran::window::SingleWorkerQueue>(QStringLiteral("veldran-update-check_0"));
    }
    _update_check_automatic = automatic;
    // Written when the check starts, not when it succeeds, so a failed read also waits out the
    // interval before the next automatic attempt.
    remember_update_check_time();
    if (!automatic) {
        show_toast(QStringLiteral("Checking for updates\u2026"), 10000);
    }
    auto outcome = std::make_shared<UpdateCheckOutcome>();
    const bool development = development_launcher();
    const QString source = development ? development_manifest_path : update_manifest_url;
    // The thread gets its own copies: it may outlive the window.
    _update_check_executor->submit([outcome, development, source] {
        std::optional<UpdateManifest> record;
        QString error;
        try {
            record = development ? veldran::services::load_development_manifest(source)
                                 : veldran::services::fetch_update_manifest(source);
        } catch (const std::exception &failure) {
            error = QString::fromUtf8(failure.what());
        } catch (...) {
            // No exception may leave the worker's task, and each failure has to reach the ready
            // flag below, or the window would poll without end.
            error = QStringLiteral("Unknown error.");
        }
        {
            const std::lock_guard<std::mutex> guard(outcome->mutex);
            outcome->record = std::move(record);
            outcome->error = error;
        }
        // Stored last, with release order: a poll that reads true with acquire order also sees the
        // finished record and error.
        outcome->ready.store(true, std::memory_order_release);
    });
    _update_check_future = outcome;
    refresh_update_check_action_enabled();
    QTimer::singleShot(0, this, &Main::refresh_calm_update_actions);
    // Created and connected once, then reused; connecting on each check would make one tick poll
    // several times.
    if (_update_check_timer == nullptr) {
        _update_check_timer = new QTimer(this);
        _update_check_timer->setInterval(update_poll_interval_ms);
        connect(_update_check_timer, &QTimer::timeout, this, &Main::poll_update_check);
    }
    _update_check_timer->start();
    return true;
}

void Main::poll_update_check()
{
    if (!_update_check_future || !_update_check_future->ready.load(std::memory_order_acquire)) {
        return;
    }
    // Taken and cleared before any message is shown. Should events run during a notice, another
    // tick finds nothing to report twice, and a new check can start; the automatic flag is copied
    // below for the same reason.
    const std::shared_ptr<UpdateCheckOutcome> outcome = std::move(_update_check_future);
    _update_check_future.reset();
    if (_update_check_timer != nullptr) {
        _update_check_timer->stop();
    }
    refresh_update_check_action_enabled();
    QTimer::singleShot(0, this, &Main::refresh_calm_update_actions);
    const bool automatic = _update_check_automatic;
    _update_check_automatic = false;

    std::optional<UpdateManifest> record;
    QString error;
    {
        const std::lock_guard<std::mutex> guard(outcome->mutex);
        record = outcome->record;
        error = outcome->error;
    }
    if (!record) {
        if (!automatic) {
            show_notice(QStringLiteral("Unable to Check for Updates"),
                        QStringLiteral("VELDRAN could not reach or read the update information.\n\n") + error,
                        QMessageBox::Warning);
        }
        return;
    }
    // An equal or older release also withdraws an update offered earlier.
    if (!veldran::services::is_newer_version(record->version, VELDRAN_VERSION)) {
        clear_available_update();
        if (!automatic) {
            show_notice(QStringLiteral("VELDRAN Is Up to Date"), QStringLiteral("You are using the latest version (") +
                                                                     QString::fromLatin1(VELDRAN_VERSION) +
                                                                     QStringLiteral(")."));
        }
        return;
    }
    set_available_update(*record, true, automatic);
    if (!automatic) {
        show_toast(QStringLiteral("VELDRAN ") + QString::fromStdString(record->version) +
                   QStringLiteral(" is available \u2014 open the V menu"));
    }
}

void Main::shutdown_update_checker()
{
    // The timer and the worker queue are made by the first check, so either may still be null
    // here.
    if (_update_check_timer != nullptr) {
        _update_check_timer->stop();
    }
    if (_update_check_executor) {
        _update_check_executor->shutdown();
        _update_check_executor.reset();
    }
}
