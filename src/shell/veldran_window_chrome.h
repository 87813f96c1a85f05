#pragma once

// The window's menu widget: the title bar, and below it an optional in-window menu strip.
// Its height follows what it shows: 30 px, or 59 px with the 29 px strip.

#include <QPointer>
#include <QWidget>

class QCoreApplication;
class QMainWindow;
class QVBoxLayout;
class VeldranTitleBar;

class VeldranWindowChrome : public QWidget {
    Q_OBJECT

public:
    VeldranWindowChrome(QWidget *window, VeldranTitleBar *title_bar);

    VeldranTitleBar *title_bar() const { return title_bar_; }
    QWidget *menu_strip() const { return menu_strip_; }

    // Puts the strip below the title bar, shown unless it was hidden explicitly. A strip
    // it replaces leaves the layout and is hidden, so it cannot linger over the chrome.
    void install_menu_strip(QWidget *strip);
    // Shows or hides the installed strip and fixes the chrome's height to match.
    void set_menu_strip_visible(bool visible);

private:
    VeldranTitleBar *title_bar_;
    QPointer<QWidget> menu_strip_;
    QVBoxLayout *layout_;
};

namespace veldran::shell {

// Fits the frame onto the main window: frameless translucent window flags, the title bar,
// the chrome as menu widget (which deletes the window's former menu bar and its menus),
// and the edge-resize controller on the application. The frame's three parts are stored
// on the window when it implements ShellOwner. Returns the title bar.
VeldranTitleBar *install_veldran_titlebar(QMainWindow *window, QCoreApplication *application);

}  // namespace veldran::shell
