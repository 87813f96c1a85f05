#pragma once

// What the appearance area needs of the rest of the window beyond the shared context: the
// window's chosen appearance and the pass that applies it, the Settings prompt the custom
// entry runs, and the settings table's reading rules.

#include "appearance/appearance_state.h"

#include <QString>
#include <QVariant>

class QSettings;

class AppearanceHost {
public:
    AppearanceHost() = default;
    AppearanceHost(const AppearanceHost &) = delete;
    AppearanceHost &operator=(const AppearanceHost &) = delete;
    virtual ~AppearanceHost();

    // The window's appearance_mode, custom_accent_color and visual_style.
    virtual veldran::appearance::AppearanceState &appearance_state() = 0;
    // The whole window's appearance pass to `mode`, storing the preferences.
    virtual void apply_appearance(const QString &mode) = 0;
    // Runs the Settings prompt on its appearance page.
    virtual void choose_accent_color(bool checked) = 0;
    // The value stored under `key`, read by that key's rule, or its default.
    virtual QVariant stored_setting(const QSettings &store, const QString &key) const = 0;
};
