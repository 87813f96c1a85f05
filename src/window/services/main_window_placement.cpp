// Where the window was when it closed, and bringing it back onto a screen that is there.

#include "window/core/main_window.h"

#include "window/common/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

void Main::save_window_placement()
{
    const auto store = window_preferences();
    // Geometry and maximized state are stored separately, so that restoring can read the state
    // even when the geometry is refused; sync writes both at once.
    store->setValue(WINDOW_GEOMETRY_KEY, saveGeometry());
    store->setValue(WINDOW_MAXIMIZED_KEY, isMaximized());
    store->sync();
}

void Main::restore_window_placement()
{
    const auto store = window_preferences();
    const QVariant geometry = stored_setting(*store, WINDOW_GEOMETRY_KEY);
    const bool restored = geometry.isValid() && restoreGeometry(geometry.toByteArray());
    // Only noted here, the window is not maximized yet. An invalid value reads as false.
    _restore_window_maximized = stored_setting(*store, WINDOW_MAXIMIZED_KEY).toBool();
    if (!restored) {
        center_on_primary_screen();
    }
}

void Main::center_on_primary_screen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // Works from the part of the screen that panels and docks leave free. The size is set before
    // the position, and only when fitting changed it.
    const QRect target = veldran::window::centred_geometry(size(), screen->availableGeometry());
    if (size() != target.size()) {
        resize(target.size());
    }
    move(target.topLeft());
}

void Main::ensure_window_is_visible()
{
    if (isMaximized()) {
        return;
    }
    QVector<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    // The frame is measured, title bar included, against all screens. No result means centring on
    // the primary screen instead.
    const std::optional<QRect> target = veldran::window::visible_geometry(frameGeometry(), areas);
    if (!target) {
        center_on_primary_screen();
        return;
    }
    if (*target != geometry()) {
        setGeometry(*target);
    }
}
