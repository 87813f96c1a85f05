#include "shell/veldran_keyboard_focus_filter.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <QWidget>

const QSet<int> VeldranKeyboardFocusFilter::NAVIGATION_KEYS = {
    Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
};

VeldranKeyboardFocusFilter::VeldranKeyboardFocusFilter(QObject *parent) : QObject(parent) {}

bool VeldranKeyboardFocusFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The press arrives before Qt moves the focus: the mark goes on the widget that
        // holds the focus now (an arrow in a list marks the list); a Tab's move follows
        // as focus events.
        const auto *key_event = static_cast<QKeyEvent *>(event);
        if (!NAVIGATION_KEYS.contains(key_event->key())) {
            break;
        }
        keyboard_navigation_active_ = true;
        QWidget *focus = QApplication::focusWidget();
        if (focus == nullptr) {
            break;
        }
        if (focus != decorated_widget_) {
            _clear_decoration();
        }
        decorated_widget_ = focus;
        _decorate(focus, true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        keyboard_navigation_active_ = false;
        _clear_decoration();
        break;
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget == nullptr) {
            break;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool visible =
            keyboard_navigation_active_ || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (decorated_widget_ != widget) {
            _clear_decoration();
        }
        decorated_widget_ = visible ? widget : nullptr;
        _decorate(widget, visible);
        break;
    }
    case QEvent::FocusOut:
        if (watched != nullptr && watched == decorated_widget_.data()) {
            _clear_decoration();
        }
        break;
    default:
        break;
    }
    return false;
}

void VeldranKeyboardFocusFilter::_decorate(QWidget *widget, bool visible)
{
    // A menu bar shows the keyboard with its highlighted item, and a re-polish makes it
    // forget that item: the open menu would close and Left/Right would find nothing.
    if (widget == nullptr || qobject_cast<QMenuBar *>(widget) != nullptr) {
        return;
    }
    if (widget->property("keyboardFocus").toBool() == visible) {
        return;
    }
    // A boolean value: style sheets compare it with the text "true".
    widget->setProperty("keyboardFocus", visible);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void VeldranKeyboardFocusFilter::_clear_decoration()
{
    QPointer<QWidget> previous = decorated_widget_;
    decorated_widget_ = nullptr;
    if (!previous.isNull()) {
        _decorate(previous.data(), false);
    }
}
