#pragma once

// Shows a focus ring only while the keyboard is used. Style sheets draw the ring with
// `[keyboardFocus="true"]:focus` rules; this application-wide filter is what sets and
// clears that property: a navigation key turns keyboard navigation on and marks the focus
// widget, a mouse, touch or tablet press turns it off and clears the mark, and focus moves
// carry the mark along. It never consumes an event.

#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;

class VeldranKeyboardFocusFilter : public QObject {
    Q_OBJECT

public:
    // Tab, Backtab (Shift+Tab), the four arrows, Home and End.
    static const QSet<int> NAVIGATION_KEYS;

    explicit VeldranKeyboardFocusFilter(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    bool keyboard_navigation_active() const { return keyboard_navigation_active_; }
    QWidget *decorated_widget() const { return decorated_widget_; }

    // Sets the widget's keyboardFocus property to `visible` and re-polishes it, unless the
    // property already holds that value. A null widget or a menu bar is ignored.
    static void _decorate(QWidget *widget, bool visible);
    // Takes the mark off the decorated widget, if it still exists, and forgets it.
    void _clear_decoration();

private:
    bool keyboard_navigation_active_ = false;
    QPointer<QWidget> decorated_widget_;
};
