#pragma once

// What the window's services need of the rest of the window beyond the shared context: the
// crash diagnostics the heavy-operation queue keeps current, the controls whose wording
// shows queued work, the look and the scrim a prompt is shown with, the toasts' observer
// and the settings store's rules.

#include <QPointer>
#include <QString>
#include <QVariant>

class QSettings;
class ShellOwner;
class VeldranModalScrim;

class ServicesHost {
public:
    ServicesHost() = default;
    ServicesHost(const ServicesHost &) = delete;
    ServicesHost &operator=(const ServicesHost &) = delete;
    virtual ~ServicesHost();

    // The diagnostic name of an operation's key or label, "unknown" for one it does not know.
    virtual QString diagnostic_operation_name(const QString &value) const = 0;
    // Rewrites the crash-diagnostics session marker after the queue changed.
    virtual void refresh_crash_diagnostics_marker() = 0;
    // Brings the buttons whose wording shows queued work up to date.
    virtual void refresh_heavy_operation_actions() = 0;
    // What popups take their look from: the mode, the style and the popup surfaces.
    virtual ShellOwner &appearance_owner() = 0;
    // The window's one scrim, which other parts of the window also resize and repaint;
    // null until the first prompt that needs it.
    virtual QPointer<VeldranModalScrim> &modal_scrim() = 0;
    // Sees every toast shown (a test hook the program leaves unset).
    virtual void observe_toast(const QString &message, int duration_ms) = 0;
    // Whether the chosen appearance mode is "light"; the toasts' lane follows it.
    virtual bool light_appearance_chosen() const = 0;
    // A stored value of the window's settings, read by its key's rule.
    virtual QVariant stored_window_setting(const QSettings &store, const QString &key) const = 0;
    // Brings the window's least size to what its layouts settle at on its screen, as it
    // would only be once shown: a window placed before then cannot be made smaller than
    // the least size it had before it knew its screen.
    virtual void settle_least_size() = 0;
};
