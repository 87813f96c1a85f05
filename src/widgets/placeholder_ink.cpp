#include "widgets/placeholder_ink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QVariant>

namespace {

constexpr char window_ink_property[] = "veldranPlaceholderInk";

}  // namespace

PlaceholderInk &PlaceholderInk::instance()
{
    // The application owns the keeper and deletes it as it goes: a process that makes
    // another application afterwards (the tests do) gets a keeper filtering that one.
    static QPointer<PlaceholderInk> keeper;
    if (keeper.isNull()) {
        keeper = new PlaceholderInk();
    }
    return *keeper;
}

PlaceholderInk::PlaceholderInk() : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

void PlaceholderInk::restore(QLineEdit *edit)
{
    const QWidget *window = edit->window();
    if (window == edit) {
        return;
    }
    const QColor named = window->property(window_ink_property).value<QColor>();
    QPalette palette = edit->palette();
    bool changed = false;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor ink = named.isValid() ? named : window->palette().color(group, QPalette::PlaceholderText);
        if (palette.color(group, QPalette::PlaceholderText) != ink) {
            palette.setColor(group, QPalette::PlaceholderText, ink);
            changed = true;
        }
    }
    // Only a real change is set, so the palette change it sends ends here.
    if (changed) {
        edit->setPalette(palette);
    }
}

void PlaceholderInk::set_window_ink(QWidget *window, const QColor &ink)
{
    window->setProperty(window_ink_property, ink);
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (edit->window() == window) {
            restore(edit);
        }
    }
}

bool PlaceholderInk::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::PaletteChange || type == QEvent::StyleChange ||
        type == QEvent::ParentChange) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            restore(edit);
        }
    }
    return false;
}
