// The one offered release: kept in memory and in the settings store, shown in the menu
// entry and on the rail, and held back while the user snoozed or skipped its version.

#include "window/core/main_window.h"

#include "base/veldran_version.h"
#include "services/update_manifest.h"

#include <QAction>
#include <QDesktopServices>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

using veldran::services::UpdateManifest;

namespace {

// A key that is not stored reads as empty text.
QString stored_text(const QSettings &store, const QString &key) { return store.value(key).toString().trimmed(); }

// Reads the value as text first, so a number and its written form both work. Missing, malformed,
// infinite and NaN values become 0.0, which the suppression test takes as no reminder.
double stored_number(const QSettings &store, const QString &key)
{
    bool ok = false;
    const double value = store.value(key).toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Trimmed like stored_text, so that stray spaces cannot make equal versions differ.
QString version_of(const UpdateManifest &manifest) { return QString::fromStdString(manifest.version).trimmed(); }

}  // namespace

// Memory and store take the release before suppression is tested, so a false result means that the
// notice is held back, not that the release was rejected. open_available_update_page still works
// on it.
bool Main::set_available_update(const UpdateManifest &manifest, bool persist, bool respect_suppression)
{
    _available_update_manifest = std::make_shared<UpdateManifest>(manifest);
    if (persist) {
        const auto store = window_preferences();
        store->setValue(AVAILABLE_UPDATE_MANIFEST_KEY, QString::fromStdString(manifest.to_json().dump()));
        store->sync();
    }
    if (respect_suppression && update_notification_suppressed(*_available_update_manifest)) {
        hide_available_update_notification();
        return false;
    }
    const QString version = QString::fromStdString(manifest.version);
    if (!action_update_available.isNull()) {
        action_update_available->setText(QStringLiteral("Update available \u00b7 ") + version);
        action_update_available->setVisible(true);
        // Needs either address, matching the fallback in open_available_update_page; with neither,
        // the entry is visible but disabled.
        action_update_available->setEnabled(!manifest.download_page.empty() || !manifest.release_notes_url.empty());
    }
    if (!calm_navigation_rail.isNull()) {
        calm_navigation_rail->set_update_available(true, version);
    }
    return true;
}

// This test also cleans up: a skip of another version and a snooze that has run out or belongs to
// another version are deleted. With "2.1" skipped and "2.2" offered, the skip key goes and the
// snooze is examined next.
bool Main::update_notification_suppressed(const UpdateManifest &manifest, std::optional<double> now)
{
    const QString version = version_of(manifest);
    const auto store = window_preferences();
    const QString skipped = stored_text(*store, UPDATE_SKIPPED_VERSION_KEY);
    // A skip has no time limit and wins over any snooze.
    if (skipped == version) {
        return true;
    }
    bool changed = false;
    if (!skipped.isEmpty()) {
        store->remove(UPDATE_SKIPPED_VERSION_KEY);
        changed = true;
    }
    const QString snoozed = stored_text(*store, UPDATE_SNOOZED_VERSION_KEY);
    const double remind_after = stored_number(*store, UPDATE_REMIND_AFTER_KEY);
    // The clock is read even when `now` is given, because the argument of value_or is evaluated
    // first.
    const double current = now.value_or(update_clock_seconds());
    // The comparison is strict. A one-day snooze set at 1000 stores 87400: at 87399 the notice is
    // held back, at 87400 it shows and both snooze keys are removed.
    if (snoozed == version && remind_after > current) {
        // The removal of an old skip still has to be written out before this early return.
        if (changed) {
            store->sync();
        }
        return true;
    }
    if (!snoozed.isEmpty() || remind_after != 0.0) {
        store->remove(UPDATE_SNOOZED_VERSION_KEY);
        store->remove(UPDATE_REMIND_AFTER_KEY);
        changed = true;
    }
    if (changed) {
        store->sync();
    }
    return false;
}

// Returns false without touching the store when no release is held or its version is blank. The
// release stays in memory; only its notice is hidden.
bool Main::snooze_available_update(double days)
{
    const QString version = _available_update_manifest ? version_of(*_available_update_manifest) : QString();
    if (version.isEmpty()) {
        return false;
    }
    // Fractions are dropped and one day is the minimum: 2.9 gives 2, while 0, -3 and NaN give 1.
    const double whole_days = std::isfinite(days) ? std::max(1.0, std::trunc(days)) : 1.0;
    {
        const auto store = window_preferences();
        store->setValue(UPDATE_SNOOZED_VERSION_KEY, version);
        store->setValue(UPDATE_REMIND_AFTER_KEY, update_clock_seconds() + whole_days * 24 * 60 * 60);
        // A skip of the same version would outlast the reminder, since the suppression test looks
        // at skips first.
        store->remove(UPDATE_SKIPPED_VERSION_KEY);
        store->sync();
    }
    hide_available_update_notification();
    show_toast(QStringLiteral("We\u2019ll remind you about version ") + version + QStringLiteral(" tomorrow"));
    return true;
}

// Replaces a snooze by a skip, which holds until the suppression test meets another version. The
// release itself stays in memory and in the store.
bool Main::skip_available_update_version()
{
    const QString version = _available_update_manifest ? version_of(*_available_update_manifest) : QString();
    if (version.isEmpty()) {
        return false;
    }
    {
        const auto store = window_preferences();
        store->setValue(UPDATE_SKIPPED_VERSION_KEY, version);
        store->remove(UPDATE_SNOOZED_VERSION_KEY);
        store->remove(UPDATE_REMIND_AFTER_KEY);
        store->sync();
    }
    hide_available_update_notification();
    show_toast(QStringLiteral("Version ") + version + QStringLiteral(" will be skipped"));
    return true;
}

// Forgets the release in memory and in the store; the skip and snooze keys stay.
void Main::clear_available_update()
{
    _available_update_manifest.reset();
    {
        const auto store = window_preferences();
        store->remove(AVAILABLE_UPDATE_MANIFEST_KEY);
        store->sync();
    }
    hide_available_update_notification();
}

// True means that a usable cached release was taken up, even if its notice is suppressed, because
// the result of set_available_update is not passed on.
bool Main::restore_cached_available_update()
{
    QString cached;
    {
        const auto store = window_preferences();
        cached = store->value(AVAILABLE_UPDATE_MANIFEST_KEY).toString();
    }
    if (cached.isEmpty()) {
        return false;
    }
    UpdateManifest record;
    try {
        // Bad JSON and a manifest that fails validation both throw; the cached text is then
        // dropped, so the next start does not meet it again.
        record = veldran::services::validate_manifest(veldran::ordered_json::parse(cached.toStdString()));
    } catch (const std::exception &) {
        clear_available_update();
        return false;
    }
    bool newer = false;
    try {
        // A cached release stops being an offer once the running version has caught up with it.
        // Versions that cannot be compared count as not newer, and the cache is cleared.
        newer = veldran::services::is_newer_version(record.version, VELDRAN_VERSION);
    } catch (const std::exception &) {
        newer = false;
    }
    if (!newer) {
        clear_available_update();
        return false;
    }
    // Not persisted again, as the record has just come from the store; a skip or snooze still
    // applies.
    set_available_update(record, false, true);
    return true;
}

// Changes only the controls; the release in memory and the stored keys are untouched.
void Main::hide_available_update_notification()
{
    if (!action_update_available.isNull()) {
        action_update_available->setVisible(false);
    }
    if (!calm_navigation_rail.isNull()) {
        calm_navigation_rail->set_update_available(false);
    }
}

bool Main::open_available_update_page(bool checked)
{
    static_cast<void>(checked);
    if (!_available_update_manifest) {
        return false;
    }
    // The download page comes first and the release notes are the fallback. The reference points
    // into the held manifest, which has to stay in place until the address is built below.
    const std::string &destination = !_available_update_manifest->download_page.empty()
                                         ? _available_update_manifest->download_page
                                         : _available_update_manifest->release_notes_url;
    if (destination.empty()) {
        return false;
    }
    // toggle_menu would open a closed rail, so it is called only while the rail is expanded.
    if (!calm_navigation_rail.isNull() && calm_navigation_rail->is_expanded()) {
        calm_navigation_rail->toggle_menu();
    }
    return open_update_address(QUrl(QString::fromStdString(destination)));
}

bool Main::open_update_address(const QUrl &url) { return QDesktopServices::openUrl(url); }

// Sets the rail's action sections anew from the current ones; without a rail nothing happens.
void Main::refresh_calm_update_actions()
{
    if (!calm_navigation_rail.isNull()) {
        calm_navigation_rail->set_action_sections(calm_application_action_sections());
    }
}
