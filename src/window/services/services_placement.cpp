// Where the window was when it closed, and bringing it back onto a screen that is there.

#include "window/services/services_area.h"

#include "window/common/window_placement.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/services/services_host.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

void ServicesArea::save_window_placement()
{
    QWidget *window = _context.context_window();
    const auto store = _context.context_preferences();
    store->setValue(WindowConstants::WINDOW_GEOMETRY_KEY, window->saveGeometry());
    store->setValue(WindowConstants::WINDOW_MAXIMIZED_KEY, window->isMaximized());
    store->sync();
}

void ServicesArea::restore_window_placement()
{
    const auto store = _context.context_preferences();
    const QVariant geometry = _host->stored_window_setting(*store, WindowConstants::WINDOW_GEOMETRY_KEY);
    const bool restored = geometry.isValid() && _context.context_window()->restoreGeometry(geometry.toByteArray());
    _restore_window_maximized = _host->stored_window_setting(*store, WindowConstants::WINDOW_MAXIMIZED_KEY).toBool();
    if (!restored) {
        center_on_primary_screen();
        return;
    }
    // A stored size that no screen here can hold (a record from a larger display, or one
    // edited by hand) is cut before the first show: shown, the display would first make
    // room for the whole of it, which at tens of thousands of pixels a side takes seconds
    // and gigabytes. A maximised window is shown at its screen's size anyway.
    if (!_restore_window_maximized) {
        bring_onto_a_screen(_context.context_window()->geometry());
    }
}

namespace {

QVector<QRect> available_screen_areas()
{
    QVector<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

}  // namespace

void ServicesArea::bring_onto_a_screen(const QRect &placed)
{
    QWidget *window = _context.context_window();
    const std::optional<QRect> target = veldran::window::visible_geometry(placed, available_screen_areas());
    if (!target) {
        center_on_primary_screen();
        return;
    }
    if (*target != window->geometry()) {
        window->setGeometry(*target);
    }
}

void ServicesArea::center_on_primary_screen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QWidget *window = _context.context_window();
    const QRect target = veldran::window::centred_geometry(window->size(), screen->availableGeometry());
    if (window->size() != target.size()) {
        window->resize(target.size());
    }
    window->move(target.topLeft());
}

void ServicesArea::ensure_window_is_visible()
{
    QWidget *window = _context.context_window();
    // Shown, the window's layouts know its screen: a window that opened wider than a small
    // screen may now be brought within it.
    _host->settle_least_size();
    if (window->isMaximized()) {
        return;
    }
    bring_onto_a_screen(window->frameGeometry());
}
