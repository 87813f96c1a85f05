#pragma once

// Helpers of the appearance tests: a window started with a given appearance, and the
// events a pass leaves behind.

#include "window/core/main_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <optional>

namespace veldran::test {

// A settings store of the test's own, fixed before any store is opened.
inline void use_temporary_config_home(QTemporaryDir &home)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
}

// "-" for no custom accent.
inline Main::AppearancePreferences startup_appearance(const QString &mode, const QString &accent, const QString &style)
{
    return Main::AppearancePreferences{mode, accent == QLatin1String("-") ? std::nullopt : std::optional(accent),
                                       style};
}

inline std::unique_ptr<Main> window_with(const QString &mode, const QString &accent = QStringLiteral("-"),
                                         const QString &style = QStringLiteral("calm"))
{
    return std::make_unique<Main>(nullptr, startup_appearance(mode, accent, style));
}

// The menu a menu bar's overflow button opens: the toolkit makes it the first time the bar is
// laid out too narrow for its menus, whatever the look, so it tells the window's history.
inline bool is_menu_bar_overflow_menu(const QWidget *widget)
{
    const auto *bar = qobject_cast<const QMenuBar *>(widget->parentWidget());
    if (bar == nullptr) {
        return false;
    }
    const auto *overflow = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    return overflow != nullptr && overflow->menu() == widget;
}

// Labels scheduled for deletion go now, so that they no longer count as children.
inline void flush_deferred_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace veldran::test
