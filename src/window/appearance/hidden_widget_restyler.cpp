/*
 * Keeps one record and one event filter for each widget passed over while hidden, and spends both
 * at its next Show event by handing the widget to the restyle callback.
 */
#include "window/appearance/hidden_widget_restyler.h"

#include <QEvent>

HiddenWidgetRestyler::HiddenWidgetRestyler(QObject *parent) : QObject(parent) {}

void HiddenWidgetRestyler::watch(QWidget *widget, bool derive_sheet)
{
    const auto found = watched_.find(widget);
    if (found != watched_.end()) {
        // Several passes may skip it; it takes what any of them would have given it.
        found->derive_sheet = found->derive_sheet || derive_sheet;
        return;
    }
    watched_.insert(widget, Watched{widget, derive_sheet});
    widget->installEventFilter(this);
}

void HiddenWidgetRestyler::forget(QWidget *widget)
{
    if (watched_.remove(widget) > 0) {
        widget->removeEventFilter(this);
    }
}

void HiddenWidgetRestyler::forget_all()
{
    for (const Watched &entry : qAsConst(watched_)) {
        // A widget destroyed while watched leaves its record behind with a null pointer.
        if (entry.widget != nullptr) {
            entry.widget->removeEventFilter(this);
        }
    }
    watched_.clear();
}

bool HiddenWidgetRestyler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show) {
        return false;
    }
    const auto found = watched_.find(watched);
    if (found == watched_.end()) {
        return false;
    }
    // Copied because the erase below invalidates the iterator; with record and filter gone first,
    // a Show sent during the restyling cannot start it again.
    const Watched entry = *found;
    watched_.erase(found);
    watched->removeEventFilter(this);
    if (entry.widget != nullptr && restyle_) {
        restyle_(entry.widget, entry.derive_sheet);
    }
    // Returning false lets the widget still receive its Show event.
    return false;
}
