#pragma once

// A popup that opens under the pointer between the two presses of a double-click (the
// next question of an import, once the first is answered), or one the first press's
// answer uncovers (the import's progress with its Cancel), would take the second press as
// its own, one the user never meant for it. The guard drops a press on a popup when the
// previous press, within the double-click interval, was made before the popup was shown
// or on another window.

#include <QObject>
#include <QPointer>
#include <QWindow>

class ClickThroughGuard : public QObject {
public:
    // The one guard, filtering the application's events from its first use on.
    static ClickThroughGuard &instance();

    // Called as a popup's window is shown: presses made before this one do not count as
    // the popup's.
    void popup_shown(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClickThroughGuard();

    quint64 presses_ = 0;  // presses the windows received
    bool pressed_ = false;
    ulong last_press_time_ = 0;
    QPointer<QWindow> last_press_window_;
    QPointer<QWindow> dropping_;  // the window whose press was dropped, until its release
};
