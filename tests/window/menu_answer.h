#pragma once

// Context menus are run modally by the window; a test reads the next one when it opens
// and answers it, and opens it by a real context-menu event on the view's viewport.

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWidget>

#include <memory>

// What the menu showed: each entry as its text, "-" for a separator, a leading "!" for a
// disabled entry; empty when no menu opened.
struct MenuReading {
    QStringList entries;
    QStringList shortcuts;  // per entry with a shortcut: "text=shortcut"
    bool opened = false;
    QImage image;  // the open menu as drawn
};

// Reads the next popup menu once it is open, then chooses the entry shown as `choice`, or
// dismisses it with Escape when `choice` is empty or names no enabled entry.
inline std::shared_ptr<MenuReading> answer_next_menu(const QString &choice)
{
    auto reading = std::make_shared<MenuReading>();
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [reading, choice, poll](int attempts) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            if (attempts > 0) {
                QTimer::singleShot(5, [poll, attempts]() { (*poll)(attempts - 1); });
            }
            return;
        }
        reading->opened = true;
        reading->image = menu->grab().toImage();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) {
                reading->entries << QStringLiteral("-");
                continue;
            }
            reading->entries << (action->isEnabled() ? QString() : QStringLiteral("!")) + action->text();
            if (!action->shortcut().isEmpty()) {
                reading->shortcuts << action->text() + QLatin1Char('=') + action->shortcut().toString();
            }
            if (action->text() == choice && action->isEnabled()) {
                chosen = action;
            }
        }
        if (chosen != nullptr) {
            menu->setActiveAction(chosen);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        } else {
            menu->close();
        }
    };
    QTimer::singleShot(0, [poll]() { (*poll)(20); });
    return reading;
}

// A right-click's context-menu request at `position` of the view's viewport.
inline void request_context_menu(QAbstractScrollArea *view, const QPoint &position)
{
    QWidget *viewport = view->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &event);
}

// The view's in-place editor shown now, or null (a closed one may linger until deleted).
inline QWidget *in_place_editor(const QAbstractScrollArea *view)
{
    for (QWidget *child : view->viewport()->findChildren<QWidget *>()) {
        if (child->isVisible() && child->inherits("QLineEdit")) {
            return child;
        }
    }
    return nullptr;
}
inline bool in_place_editor_open(const QAbstractScrollArea *view) { return in_place_editor(view) != nullptr; }

// A double-click as a person makes it: press, release, then the double-click and release.
inline void double_click(QWidget *widget, const QPoint &position)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, position);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, position);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, position);
}

// Renames a list's row as a person does: a double-click opens its editor, the new name is
// typed over the old one and Return ends the edit. False when no editor opened.
inline bool rename_in_place(QListWidget *list, int row, const QString &name)
{
    double_click(list->viewport(), list->visualItemRect(list->item(row)).center());
    auto *editor = qobject_cast<QLineEdit *>(in_place_editor(list));
    if (editor == nullptr) {
        return false;
    }
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

// The statement of a decision prompt or notice as the user reads it (the label shows it
// emphasised, as markup; the breaks a long word is given show nothing).
inline QString shown_statement(const QLabel *label)
{
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText().remove(QChar(0x200B));
}
