// The one offered release: kept in memory and in the settings store, shown in the menu
// entry and on the rail, and held back while the user snoozed or skipped its version.

#include "window/housekeeping/housekeeping_area.h"

#include "base/veldran_version.h"
#include "services/update_manifest.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/housekeeping/housekeeping_host.h"

#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <cmath>

using veldran::services::UpdateManifest;

namespace {

// Keeps one offered update and decides whether the user sees it. A manifest comes in through
// set_available_update, from a caller or from the cached copy, and is shown unless its version is
// skipped or still snoozed. Snoozing and skipping act on the manifest in memory, and each removes
// the other's settings. Hiding the offer leaves the manifest in place, while clearing drops it
// from memory and settings.
QString stored_text(const QSettings &store, const QString &key) { return store.value(key).toString().trimmed(); }

// Missing, unreadable or non-finite values become 0.0, which the suppression check treats as no
// reminder time.
double stored_number(const QSettings &store, const QString &key)
{
    bool ok = false;
    const double value = store.value(key).toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString version_of(const UpdateManifest &manifest) { return QString::fromStdString(manifest.version).trimmed(); }

}  // namespace

// Returns whether the offer was shown. Without respect_suppression even a skipped version is
// shown.
bool HousekeepingArea::set_available_update(const UpdateManifest &manifest, bool persist, bool respect_suppression)
{
    // Stored before the suppression check, so a held-back offer can still be opened, snoozed or
    // skipped.
    _available_update_manifest = std::make_shared<UpdateManifest>(manifest);
    if (persist) {
        const auto store = _context.context_preferences();
        store->setValue(WindowConstants::AVAILABLE_UPDATE_MANIFEST_KEY,
                        QString::fromStdString(manifest.to_json().dump()));
        store->sync();
    }
    if (respect_suppression && update_notification_suppressed(*_available_update_manifest)) {
        hide_available_update_notification();
        return false;
    }
    _host.show_update_offer(true, QString::fromStdString(manifest.version),
                            !manifest.download_page.empty() || !manifest.release_notes_url.empty());
    return true;
}

// This check also tidies the store: a skip or snooze that no longer applies is removed. If 1.4 was
// skipped and 1.5 is checked, the skip of 1.4 is forgotten.
bool HousekeepingArea::update_notification_suppressed(const UpdateManifest &manifest, std::optional<double> now)
{
    const QString version = version_of(manifest);
    const auto store = _context.context_preferences();
    const QString skipped = stored_text(*store, WindowConstants::UPDATE_SKIPPED_VERSION_KEY);
    if (skipped == version) {
        return true;
    }
    bool changed = false;
    if (!skipped.isEmpty()) {
        store->remove(WindowConstants::UPDATE_SKIPPED_VERSION_KEY);
        changed = true;
    }
    const QString snoozed = stored_text(*store, WindowConstants::UPDATE_SNOOZED_VERSION_KEY);
    const double remind_after = stored_number(*store, WindowConstants::UPDATE_REMIND_AFTER_KEY);
    // The host clock is read even when now is given, because value_or evaluates its argument
    // first.
    const double current = now.value_or(_host.update_clock_seconds());
    // The comparison is strict, so a snooze ends at the very second stored in remind_after.
    if (snoozed == version && remind_after > current) {
        if (changed) {
            // The outdated skip may already have been removed above, and this return would
            // otherwise bypass the sync at the end.
            store->sync();
        }
        return true;
    }
    if (!snoozed.isEmpty() || remind_after != 0.0) {
        store->remove(WindowConstants::UPDATE_SNOOZED_VERSION_KEY);
        store->remove(WindowConstants::UPDATE_REMIND_AFTER_KEY);
        changed = true;
    }
    if (changed) {
        store->sync();
    }
    return false;
}

bool HousekeepingArea::snooze_available_update(double days)
{
    const QString version = _available_update_manifest ? version_of(*_available_update_manifest) : QString();
    if (version.isEmpty()) {
        return false;
    }
    // Fractions are dropped and the least is one day: 2.9 gives 2, while 0.5, -3 and NaN give 1.
    // Two days add 172800 seconds to the clock.
    const double whole_days = std::isfinite(days) ? std::max(1.0, std::trunc(days)) : 1.0;
    {
        const auto store = _context.context_preferences();
        store->setValue(WindowConstants::UPDATE_SNOOZED_VERSION_KEY, version);
        store->setValue(WindowConstants::UPDATE_REMIND_AFTER_KEY,
                        _host.update_clock_seconds() + whole_days * 24 * 60 * 60);
        // The suppression check looks at the skip first, so a leftover one for this version would
        // outlast the snooze.
        store->remove(WindowConstants::UPDATE_SKIPPED_VERSION_KEY);
        store->sync();
    }
    hide_available_update_notification();
    _context.show_toast(QStringLiteral("We\u2019ll remind you about version ") + version + QStringLiteral(" tomorrow"));
    return true;
}

// A skip has no end time; it holds until another version is checked, snoozed or skipped.
bool HousekeepingArea::skip_available_update_version()
{
    const QString version = _available_update_manifest ? version_of(*_available_update_manifest) : QString();
    if (version.isEmpty()) {
        return false;
    }
    {
        const auto store = _context.context_preferences();
        store->setValue(WindowConstants::UPDATE_SKIPPED_VERSION_KEY, version);
        store->remove(WindowConstants::UPDATE_SNOOZED_VERSION_KEY);
        store->remove(WindowConstants::UPDATE_REMIND_AFTER_KEY);
        store->sync();
    }
    hide_available_update_notification();
    _context.show_toast(QStringLiteral("Version ") + version + QStringLiteral(" will be skipped"));
    return true;
}

// The skip and snooze settings are left alone, so the user's choice still counts if the same
// version is offered again.
void HousekeepingArea::clear_available_update()
{
    _available_update_manifest.reset();
    {
        const auto store = _context.context_preferences();
        store->remove(WindowConstants::AVAILABLE_UPDATE_MANIFEST_KEY);
        store->sync();
    }
    hide_available_update_notification();
}

// Returns true when a usable, newer manifest was restored, even if suppression keeps the offer
// hidden.
bool HousekeepingArea::restore_cached_available_update()
{
    QString cached;
    {
        const auto store = _context.context_preferences();
        cached = store->value(WindowConstants::AVAILABLE_UPDATE_MANIFEST_KEY).toString();
    }
    if (cached.isEmpty()) {
        return false;
    }
    UpdateManifest record;
    try {
        record = veldran::services::validate_manifest(veldran::ordered_json::parse(cached.toStdString()));
    } catch (const std::exception &) {
        // A cached text that fails to parse or validate is deleted, so it is not tried again at
        // the next restore.
        clear_available_update();
        return false;
    }
    bool newer = false;
    try {
        newer = veldran::services::is_newer_version(record.version, VELDRAN_VERSION);
    } catch (const std::exception &) {
        // Versions that cannot be compared count as not newer, which drops the cached offer below.
        // The same happens once the running version has caught up with it.
        newer = false;
    }
    if (!newer) {
        clear_available_update();
        return false;
    }
    // The manifest was just read from the store, so it is not written back.
    set_available_update(record, false, true);
    return true;
}

void HousekeepingArea::hide_available_update_notification() { _host.show_update_offer(false, QString(), false); }

bool HousekeepingArea::open_available_update_page()
{
    if (!_available_update_manifest) {
        return false;
    }
    // The download page comes first and the release notes are the fallback. The reference points
    // into the held manifest, which must stay in place until the address is built.
    const std::string &destination = !_available_update_manifest->download_page.empty()
                                         ? _available_update_manifest->download_page
                                         : _available_update_manifest->release_notes_url;
    if (destination.empty()) {
        return false;
    }
    _host.close_application_menu();
    return _host.open_update_address(QUrl(QString::fromStdString(destination)));
}
