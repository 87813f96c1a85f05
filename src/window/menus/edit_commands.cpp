// Undo to Select All belong to no widget: each goes to the focused widget, or the nearest
// widget around it, that has a slot of the command's name. Qt's text widgets declare all
// six as slots and item views selectAll, which is what makes the lookup by name work.

#include "window/menus/menus_area.h"

#include "window/core/window_context.h"
#include "window/menus/menus_host.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace {

bool offers_command(const QWidget *widget, const QString &method_name)
{
    const QByteArray signature = method_name.toLatin1() + QByteArrayLiteral("()");
    return widget->metaObject()->indexOfSlot(signature.constData()) >= 0;
}

bool in_menus(const QWidget *widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<const QMenuBar *>(widget) != nullptr || qobject_cast<const QMenu *>(widget) != nullptr) {
            return true;
        }
    }
    return false;
}

// Alt and a menu's letter move the keyboard focus into the menu strip and its menu until
// the menu closes; the edit commands are still meant for the widget the user was in.
QPointer<QWidget> &focus_before_menus()
{
    static QPointer<QWidget> widget;
    return widget;
}

}  // namespace

void MenusArea::note_focus_change(QWidget *old, QWidget *now)
{
    if (now == nullptr || !in_menus(now)) {
        focus_before_menus() = nullptr;
    } else if (old != nullptr && !in_menus(old)) {
        focus_before_menus() = old;
    }
}

QAction *MenusArea::make_focused_edit_action(const QString &title, const QKeySequence &shortcut,
                                             const QString &method_name)
{
    QWidget *const window = _context.context_window();
    auto *action = new QAction(title, window);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, window,
                     [this, method_name] { invoke_focused_edit_command(method_name); });
    return action;
}

QWidget *MenusArea::focused_command_target(const QString &method_name)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus != nullptr && in_menus(focus)) {
        focus = focus_before_menus();
    }
    for (QWidget *widget = focus; widget != nullptr; widget = widget->parentWidget()) {
        if (offers_command(widget, method_name)) {
            return widget;
        }
    }
    return nullptr;
}

void MenusArea::invoke_focused_edit_command(const QString &method_name)
{
    QWidget *target = focused_command_target(method_name);
    if (target == nullptr) {
        return;
    }
    // Select All on the results checks every result on every page, not the cells of one page.
    if (method_name == QLatin1String("selectAll") && _host->select_all_results_instead(target)) {
        return;
    }
    // A line edit's cut, paste, undo and redo slots change even a read-only field, whose
    // own keys refuse them.
    const auto *line = qobject_cast<const QLineEdit *>(target);
    if (line != nullptr && line->isReadOnly() && method_name != QLatin1String("copy") &&
        method_name != QLatin1String("selectAll")) {
        return;
    }
    QMetaObject::invokeMethod(target, method_name.toLatin1().constData());
}

void MenusArea::refresh_edit_menu_actions()
{
    const MenuWidgets &w = _widgets;
    const QList<QPair<QPointer<QAction>, QString>> actions = {
        {w.action_edit_undo, QStringLiteral("undo")},   {w.action_edit_redo, QStringLiteral("redo")},
        {w.action_edit_cut, QStringLiteral("cut")},     {w.action_edit_copy, QStringLiteral("copy")},
        {w.action_edit_paste, QStringLiteral("paste")}, {w.action_edit_select_all, QStringLiteral("selectAll")},
    };
    for (const auto &[action, method_name] : actions) {
        if (!action.isNull()) {
            action->setEnabled(focused_command_target(method_name) != nullptr);
        }
    }
}
