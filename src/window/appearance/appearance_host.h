#pragma once

// What the appearance area needs of the rest of the window beyond the shared context: the
// window's chosen appearance, and the settings table's reading rules.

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
    virtual const veldran::appearance::AppearanceState &appearance_state() const = 0;
    // The value stored under `key`, read by that key's rule, or its default.
    virtual QVariant stored_setting(const QSettings &store, const QString &key) const = 0;
};
