#pragma once

// Helpers of the appearance tests: a window started with a given appearance, and the
// events a pass leaves behind.

#include "window/core/main_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace veldran::test {

// A settings store of the test's own, fixed before any store is opened.
inline void use_temporary_config_home(QTemporaryDir &home)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
}

// "-" for no custom accent.
inline Main::AppearancePreferences startup_appearance(const QString &mode, const QString &accent,
                                                      const QString &style)
{
    return Main::AppearancePreferences{mode, accent == QLatin1String("-") ? std::nullopt : std::optional(accent),
                                       style};
}

inline std::unique_ptr<Main> window_with(const QString &mode, const QString &accent = QStringLiteral("-"),
                                         const QString &style = QStringLiteral("calm"))
{
    return std::make_unique<Main>(nullptr, startup_appearance(mode, accent, style));
}

// Labels scheduled for deletion go now, so that they no longer count as children.
inline void flush_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace veldran::test
