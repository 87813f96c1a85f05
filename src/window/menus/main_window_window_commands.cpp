// The window's own commands: zoom, centre, full screen, bring forward, and the refresh of
// their menu entries each time a View or Window menu opens.

#include "window/core/main_window.h"
#include "window/core/window_display_forms.h"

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

void Main::toggle_window_zoom(bool)
{
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void Main::center_window_on_current_screen(bool)
{
    if (isFullScreen()) {
        return;
    }
    if (isMinimized()) {
        showNormal();
    }
    QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
    if (screen == nullptr) {
        // A centre off every screen belongs to the one the window is on.
        screen = this->screen();
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    move(available.left() + floor_half(available.width() - frame.width()),
         available.top() + floor_half(available.height() - frame.height()));
}

void Main::show_main_window(bool)
{
    const Qt::WindowStates state = windowState();
    if (state.testFlag(Qt::WindowMinimized)) {
        // A maximised or full-screen window comes back as it was.
        setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    show();
    raise();
    activateWindow();
}

void Main::toggle_menu_full_screen(bool)
{
    if (VeldranTitleBar *title_bar = veldran_title_bar()) {
        title_bar->toggle_full_screen();
    }
}

void Main::refresh_window_menu_actions()
{
    const bool full_screen = isFullScreen();
    const VeldranTitleBar *title_bar = veldran_title_bar();
    const bool pending = title_bar != nullptr && title_bar->full_screen_transition_pending();
    if (!action_center_window.isNull()) {
        action_center_window->setEnabled(!full_screen && !pending);
    }
    if (!action_full_screen.isNull()) {
        action_full_screen->setEnabled(!pending);
        action_full_screen->setText(full_screen ? QStringLiteral("Exit Full Screen")
                                                : QStringLiteral("Enter Full Screen"));
    }
    if (!windows_menu_bar.isNull()) {
        actionMaximize->setText(isMaximized() ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
        actionMaximize->setEnabled(!full_screen && !pending);
    }
    QTimer::singleShot(0, this, [this] { remove_native_full_screen_menu_icon(); });
}

bool Main::remove_native_full_screen_menu_icon()
{
    bool changed = false;
    if (menuView.isNull()) {
        return changed;
    }
    for (QAction *action : menuView->actions()) {
        if (!casefolded(action->text()).contains(QStringLiteral("full screen"))) {
            continue;
        }
        if (!action->icon().isNull() || action->isIconVisibleInMenu()) {
            changed = true;
        }
        action->setIcon(QIcon());
        action->setIconVisibleInMenu(false);
    }
    return changed;
}
