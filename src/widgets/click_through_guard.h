#pragma once

// A popup that opens under the pointer between the two presses of a double-click (the
// next question of an import, once the first is answered) would take the second press
// as its own answer, one the user never saw. The guard drops a popup's first press when
// it follows the previous press, made before the popup was shown, within the
// double-click interval.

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
    QPointer<QWindow> dropping_;  // the window whose press was dropped, until its release
};
