#include "widgets/click_through_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVariant>

namespace {

constexpr char shown_after_property[] = "veldranShownAfterPresses";

}  // namespace

ClickThroughGuard &ClickThroughGuard::instance()
{
    // The application owns the guard and deletes it as it goes: a process that makes
    // another application afterwards (the tests do) gets a guard filtering that one.
    static QPointer<ClickThroughGuard> guard;
    if (guard.isNull()) {
        guard = new ClickThroughGuard();
    }
    return *guard;
}

ClickThroughGuard::ClickThroughGuard() : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

void ClickThroughGuard::popup_shown(QWindow *window)
{
    if (window != nullptr) {
        window->setProperty(shown_after_property, QVariant::fromValue(presses_));
    }
}

bool ClickThroughGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The window system's presses reach a window before its widgets; counted there, each
    // press counts once, whatever widgets it then travels through.
    const QEvent::Type type = event->type();
    if (!watched->isWindowType() || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
                                     type != QEvent::MouseButtonDblClick)) {
        return false;
    }
    auto *window = static_cast<QWindow *>(watched);
    if (type != QEvent::MouseButtonPress) {
        if (dropping_ == window) {
            if (type == QEvent::MouseButtonRelease) {
                dropping_.clear();
            }
            return true;
        }
        return false;
    }
    const auto *press = static_cast<const QMouseEvent *>(event);
    const QVariant shown_after = window->property(shown_after_property);
    const bool first_since_shown = shown_after.isValid() && shown_after.value<quint64>() == presses_;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A popup uncovered by the first press's answer (the import's progress, shown all
    // along beneath the question) was not shown after it, but was not pressed either.
    const bool came_from_elsewhere = first_since_shown || last_press_window_ != window;
    const bool drop = shown_after.isValid() && came_from_elsewhere && pressed_ &&
                      press->timestamp() >= last_press_time_ &&
                      press->timestamp() - last_press_time_ < static_cast<ulong>(interval);
    ++presses_;
    pressed_ = true;
    last_press_time_ = press->timestamp();
    last_press_window_ = window;
    if (drop) {
        dropping_ = window;
    }
    return drop;
}
