// The window's own commands: zoom, centre, full screen, bring forward, and the refresh of
// their menu entries each time a View or Window menu opens.

#include "window/menus/menus_area.h"

#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/core/window_display_forms.h"
#include "window/menus/menus_host.h"

#include "base/code_point_text.h"
#include "base/unicode.h"
#include "shell/veldran_title_bar.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace {

using veldran::window_forms::casefolded;

// Python's floor division of a pixel difference by two: -3 gives -2, not -1.
int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

// Reads the live window state instead of a remembered flag, so a zoom made by other means is
// toggled correctly too.
void MenusArea::toggle_window_zoom()
{
    QWidget *const window = _context.context_window();
    if (window->isMaximized()) {
        window->showNormal();
    } else {
        window->showMaximized();
    }
}

// Full screen is left alone, since such a window has no position of its own to change.
void MenusArea::center_window_on_current_screen()
{
    QWidget *const window = _context.context_window();
    if (window->isFullScreen()) {
        return;
    }
    // Restored before anything is measured, so that the frame used below is the one the user will
    // see. showNormal also drops a maximised state.
    if (window->isMinimized()) {
        window->showNormal();
    }
    QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (screen == nullptr) {
        // A centre off every screen belongs to the one the window is on.
        screen = window->screen();
    }
    // The available area leaves out docks and task bars, and the frame includes the title bar,
    // which is also what move() places. A 1280 px frame in 1920 px starts 320 px in; one of 1445
    // px in 1440 px starts 3 px before the left edge.
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    window->move(available.left() + floor_half(available.width() - frame.width()),
                 available.top() + floor_half(available.height() - frame.height()));
}

void MenusArea::show_main_window()
{
    QWidget *const window = _context.context_window();
    const Qt::WindowStates state = window->windowState();
    if (state.testFlag(Qt::WindowMinimized)) {
        // A maximised or full-screen window comes back as it was.
        window->setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    // Shown first, because a hidden window can be neither raised nor activated.
    window->show();
    window->raise();
    window->activateWindow();
}

void MenusArea::toggle_menu_full_screen()
{
    if (VeldranTitleBar *title_bar = _host->window_title_bar()) {
        title_bar->toggle_full_screen();
    }
}

// While the title bar reports a full-screen change under way, the entries handled here are
// disabled, so no second change starts on top of it. Without a title bar nothing counts as
// pending.
void MenusArea::refresh_window_menu_actions()
{
    QWidget *const window = _context.context_window();
    const MenuWidgets &w = _widgets;
    const bool full_screen = window->isFullScreen();
    const VeldranTitleBar *title_bar = _host->window_title_bar();
    const bool pending = title_bar != nullptr && title_bar->full_screen_transition_pending();
    if (!w.action_center_window.isNull()) {
        w.action_center_window->setEnabled(!full_screen && !pending);
    }
    if (!w.action_full_screen.isNull()) {
        w.action_full_screen->setEnabled(!pending);
        w.action_full_screen->setText(full_screen ? QStringLiteral("Exit Full Screen")
                                                  : QStringLiteral("Enter Full Screen"));
    }
    if (!w.windows_menu_bar.isNull()) {
        QAction *const maximize = _host->window_form().actionMaximize;
        maximize->setText(window->isMaximized() ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
        maximize->setEnabled(!full_screen && !pending);
    }
    // Runs once control is back in the event loop, after the handlers of the menu's opening; the
    // timer is dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [this] { remove_native_full_screen_menu_icon(); });
}

// Returns true when a matching entry had an icon or still allowed one, so a repeated call gives
// false unless something set them again.
bool MenusArea::remove_native_full_screen_menu_icon()
{
    bool changed = false;
    if (_widgets.menuView.isNull()) {
        return changed;
    }
    for (QAction *action : _widgets.menuView->actions()) {
        // Matched by text, so both "Enter Full Screen" and "Exit Full Screen" are caught, whoever
        // added the entry. The searched words must stay lower case to match the folded text.
        if (!casefolded(action->text()).contains(QStringLiteral("full screen"))) {
            continue;
        }
        if (!action->icon().isNull() || action->isIconVisibleInMenu()) {
            changed = true;
        }
        action->setIcon(QIcon());
        // Keeps an icon that is set again later out of the menu.
        action->setIconVisibleInMenu(false);
    }
    return changed;
}
