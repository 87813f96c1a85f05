// Where the window was when it closed, and bringing it and its popups back onto the
// screens that are there, at start-up and whenever the screens change.

#include "window/services/services_area.h"

#include "shell/veldran_title_bar.h"
#include "widgets/screen_areas.h"
#include "widgets/veldran_popup_window.h"
#include "window/common/window_placement.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/services/services_host.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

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
    for (const veldran::widgets::ScreenArea &screen : veldran::widgets::screen_areas()) {
        areas.append(screen.available);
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
    // The application lists its primary screen first.
    const QVector<veldran::widgets::ScreenArea> screens = veldran::widgets::screen_areas();
    if (screens.isEmpty()) {
        return;
    }
    QWidget *window = _context.context_window();
    const QRect target = veldran::window::centred_geometry(window->size(), screens.first().available);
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

// ---- Changes of the screens -----------------------------------------------------------------

void ServicesArea::follow_the_screens()
{
    _screen_watch = std::make_unique<QObject>();
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (application == nullptr) {
        return;
    }
    const auto watch = [this](QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, _screen_watch.get(), [this] { screens_changed(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, _screen_watch.get(),
                         [this] { screens_changed(); });
    };
    for (QScreen *screen : QGuiApplication::screens()) {
        watch(screen);
    }
    QObject::connect(application, &QGuiApplication::screenAdded, _screen_watch.get(), [this, watch](QScreen *screen) {
        watch(screen);
        screens_changed();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, _screen_watch.get(), [this] { screens_changed(); });
}

void ServicesArea::screens_changed()
{
    // One change of the display reports itself several times (a screen's size, then its
    // free area, the others' places), and the toolkit gives the windows of a screen that
    // went another only after saying so: the windows are placed once, after all of it.
    if (_screens_change_pending) {
        return;
    }
    _screens_change_pending = true;
    QMetaObject::invokeMethod(
        _screen_watch.get(),
        [this] {
            _screens_change_pending = false;
            keep_windows_on_the_screens();
        },
        Qt::QueuedConnection);
}

void ServicesArea::keep_windows_on_the_screens()
{
    const QVector<veldran::widgets::ScreenArea> screens = veldran::widgets::screen_areas();
    // Between the last screen going and the next coming there is nothing to keep to.
    if (screens.isEmpty()) {
        return;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    // A list or menu left off the screens would hold the pointer where nobody can reach it
    // to close it.
    for (QWidget *open_list : windows) {
        if (!open_list->isVisible() || open_list->windowType() != Qt::Popup) {
            continue;
        }
        const QRect shown = open_list->frameGeometry();
        if (std::any_of(screens.begin(), screens.end(), [&shown](const veldran::widgets::ScreenArea &screen) {
                return screen.geometry.contains(shown);
            })) {
            continue;
        }
        if (auto *combo = qobject_cast<QComboBox *>(open_list->parentWidget())) {
            combo->hidePopup();
        } else {
            open_list->close();
        }
    }
    for (QWidget *widget : windows) {
        auto *popup = qobject_cast<VeldranPopupWindow *>(widget);
        if (popup != nullptr && popup->isVisible()) {
            popup->keep_on_screen();
        }
    }

    QWidget *window = _context.context_window();
    if (!window->isVisible() || window->isMaximized() || window->isFullScreen()) {
        return;
    }
    // A window still whole on a screen stays where the user has it. One the change left
    // partly off its screen moves back onto it, whole, when it fits there; otherwise, and
    // when nothing of it is on a screen any more, it is placed as at start-up, which keeps
    // its title strip, what it is dragged back by, within reach.
    const QRect frame = window->frameGeometry();
    if (veldran::widgets::whole_on_a_screen(frame, screens)) {
        return;
    }
    const bool on_a_screen =
        std::any_of(screens.begin(), screens.end(), [&frame](const veldran::widgets::ScreenArea &screen) {
            return screen.available.intersects(frame);
        });
    const QRect available = veldran::widgets::available_area_near(frame.center(), screens);
    if (on_a_screen && !available.isEmpty() && frame.width() <= available.width() &&
        frame.height() <= available.height()) {
        window->move(veldran::widgets::clamp_into_area(window->pos(), frame.size(), available));
        return;
    }
    const QRect title_strip(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), VeldranTitleBar::HEIGHT)));
    if (!on_a_screen || !veldran::window::visible_geometry(title_strip, available_screen_areas())) {
        bring_onto_a_screen(frame);
    }
}
