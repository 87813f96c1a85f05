/*
 * Shows a card of buttons that stand for existing actions, placed as a child widget inside its
 * parent. entries_ ties each action to its row, and the action's changed signal and popup() copy
 * its state to the button. Since the card is no window of its own, it filters the application's
 * events while shown and hides on a press elsewhere. A chosen entry goes through _activate, which
 * closes the card first and triggers the action later from a timer.
 */
#include "shell/calm_fixed_action_popup.h"

#include "base/python_number.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

CalmFixedActionPopup::CalmFixedActionPopup(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("calmFixedActionPopup"));
    // The card is painted by paintEvent alone, whatever the style does with backgrounds.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_StyledBackground, false);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(5, 5, 5, 5);
    layout_->setSpacing(2);
    setMinimumWidth(218);
    // An explicit hide keeps the popup from appearing together with its parent; popup() is what
    // shows it.
    hide();
}

// Adds a button for an action that stays the caller's; the popup owns only the button. Add an
// action once per popup, because entry_for searches by action and stops at the first match.
QAction *CalmFixedActionPopup::addAction(QAction *action)
{
    if (action == nullptr) {
        throw std::invalid_argument("CalmFixedActionPopup requires an existing QAction");
    }
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("calmFixedActionPopupItem"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // In a dialog an auto-default button could become the one that Enter presses.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFixedHeight(30);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const QPointer<QAction> guarded(action);
    connect(button, &QPushButton::clicked, this, [this, guarded]() { _activate(guarded); });
    // The popup is the connection's context, so the hook dies with it; the action is
    // guarded because its owner may destroy it first.
    connect(action, &QAction::changed, this, [this, guarded]() {
        if (!guarded.isNull()) {
            _sync_action(guarded.data());
        }
    });

    // A focused button would hand the arrows to the window's Tab route; the popup keeps
    // them among its own entries.
    button->installEventFilter(this);
    entries_.append({guarded, button, false});
    layout_->addWidget(button);
    // Must come after the append, because _sync_action finds the button through entries_ and does
    // nothing for an unknown action.
    _sync_action(action);
    return action;
}

// The popup owns both the action and the frame. The action gives the line a place in actions() and
// actionGeometry(), while the separator flag keeps it out of syncing and keyboard navigation.
QAction *CalmFixedActionPopup::addSeparator()
{
    auto *action = new QAction(this);
    action->setSeparator(true);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("calmFixedActionPopupSeparator"));
    frame->setFixedHeight(9);
    frame->setFocusPolicy(Qt::NoFocus);
    entries_.append({action, frame, true});
    layout_->addWidget(frame);
    return action;
}

// Returns the actions in the order they were added, separators included. An entry whose action was
// destroyed stays in entries_ but is left out here.
QList<QAction *> CalmFixedActionPopup::actions() const
{
    QList<QAction *> result;
    for (const Entry &entry : entries_) {
        if (!entry.action.isNull()) {
            result.append(entry.action.data());
        }
    }
    return result;
}

// The rectangle is in the popup's own coordinates; a null or unknown action gives an empty one.
QRect CalmFixedActionPopup::actionGeometry(QAction *action) const
{
    const Entry *entry = entry_for(action);
    if (entry == nullptr || entry->widget.isNull()) {
        return QRect(0, 0, 0, 0);
    }
    return entry->widget->geometry();
}

QWidget *CalmFixedActionPopup::action_widget(QAction *action) const
{
    const Entry *entry = entry_for(action);
    return entry != nullptr ? entry->widget.data() : nullptr;
}

// The pointer leads into entries_, so use it before another entry is added.
const CalmFixedActionPopup::Entry *CalmFixedActionPopup::entry_for(const QAction *action) const
{
    // A destroyed action also reads as null, so without this test a null argument would match its
    // leftover entry.
    if (action == nullptr) {
        return nullptr;
    }
    for (const Entry &entry : entries_) {
        if (entry.action.data() == action) {
            return &entry;
        }
    }
    return nullptr;
}

void CalmFixedActionPopup::_sync_action(QAction *action)
{
    const Entry *entry = entry_for(action);
    if (entry == nullptr || entry->separator) {
        return;
    }
    auto *button = qobject_cast<QPushButton *>(entry->widget.data());
    if (button == nullptr) {
        return;
    }
    // No mnemonic is shown, and a doubled ampersand disappears entirely.
    button->setText(action->text().remove(QLatin1Char('&')));
    button->setEnabled(action->isEnabled());
    // While the popup is hidden this only records the state; the button appears when the popup is
    // shown.
    button->setVisible(action->isVisible());
    button->setToolTip(QString());
}

void CalmFixedActionPopup::_activate(const QPointer<QAction> &action)
{
    // The pending flag makes further clicks do nothing until the timer has fired, so a double
    // click triggers the action once.
    if (action.isNull() || activation_pending_ || !action->isEnabled()) {
        return;
    }
    activation_pending_ = true;
    // Closing sends aboutToHide at once, so its slots have run before the action triggers. The
    // flag is already set by then.
    close();
    // No context object: the action still triggers when the popup is destroyed meanwhile.
    const QPointer<CalmFixedActionPopup> popup(this);
    QTimer::singleShot(ACTION_DISPATCH_DELAY_MS, [popup, action]() {
        if (!popup.isNull()) {
            // Cleared before the trigger, so a slot of the action that opens the popup again finds
            // its entries working.
            popup->activation_pending_ = false;
        }
        if (!action.isNull()) {
            action->trigger();
        }
    });
}

// Replaces the whole earlier list. A press on one of these widgets or their children leaves the
// popup open, and the guarded pointers let the widgets be destroyed at any time.
void CalmFixedActionPopup::setDismissalExclusions(const QList<QWidget *> &widgets)
{
    dismissal_exclusions_.clear();
    for (QWidget *widget : widgets) {
        if (widget != nullptr) {
            dismissal_exclusions_.append(widget);
        }
    }
}

void CalmFixedActionPopup::popup(const QPoint &position)
{
    for (const Entry &entry : entries_) {
        if (!entry.action.isNull()) {
            _sync_action(entry.action.data());
        }
    }
    // The previous showing left a fixed size behind. Opening the limits lets the size follow
    // entries that have since been added, shown or hidden.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    const QSize size = sizeHint();
    setFixedSize(size);
    QPoint target = position;
    if (QWidget *parent = parentWidget()) {
        // A child widget is moved in its parent's coordinates, so the global point is mapped and
        // then clamped. In a parent 400 wide, a popup 218 wide asked to open at x 300 lands at
        // 182. If the popup is larger than the parent, the inner max gives 0 and its top left
        // corner stays in view.
        const QPoint local = parent->mapFromGlobal(position);
        target = QPoint(std::max(0, std::min(local.x(), std::max(0, parent->width() - size.width()))),
                        std::max(0, std::min(local.y(), std::max(0, parent->height() - size.height()))));
    }
    move(target);
    // The size is already fixed here, so a slot that changes the entries does not resize this
    // showing.
    emit aboutToShow();
    // Installing again while installed keeps one installation.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    show();
    raise();
    // The popup itself takes the focus and no entry is selected yet, so the first Down goes to the
    // first usable entry.
    setFocus(Qt::PopupFocusReason);
}

void CalmFixedActionPopup::apply_colours(const QColor &card, const QColor &ink, const QColor &muted,
                                         const QColor &border, const QColor &selected, const QColor &selected_ink)
{
    // Card and border are kept because paintEvent draws them; the entries get their colours from
    // the style sheet below.
    card_colour_ = card;
    border_colour_ = border;
    // The selectors depend on the object names set in the constructor, addAction and addSeparator.
    // name() drops the alpha channel, so translucent colours turn opaque in the sheet.
    setStyleSheet(QStringLiteral("QFrame#calmFixedActionPopup { background:transparent; border:none; }\n"
                                 "QPushButton#calmFixedActionPopupItem { color:%1; background:transparent; "
                                 "border:none; border-radius:5px; text-align:left; padding:0 10px; font-size:12px; "
                                 "font-weight:400; }\n"
                                 "QPushButton#calmFixedActionPopupItem:hover, "
                                 "QPushButton#calmFixedActionPopupItem[keyboardFocus=\"true\"]:focus { color:%2; "
                                 "background:%3; }\n"
                                 "QPushButton#calmFixedActionPopupItem:disabled { color:%4; background:transparent; }\n"
                                 "QFrame#calmFixedActionPopupSeparator { background:transparent; border:none; "
                                 "border-top:1px solid %5; margin:4px 8px 0 8px; }")
                      .arg(ink.name(), selected_ink.name(), selected.name(), muted.name(), border.name()));
    update();
}

// Walks up from the widget through its parents and counts root as inside itself. The walk crosses
// window borders, so a dialog whose parent lies in root is inside too. An object that is not a
// widget gives false.
bool CalmFixedActionPopup::_contains_widget(const QWidget *root, const QObject *widget)
{
    const auto *current = qobject_cast<const QWidget *>(widget);
    if (current == nullptr || root == nullptr) {
        return false;
    }
    for (; current != nullptr; current = current->parentWidget()) {
        if (current == root) {
            return true;
        }
    }
    return false;
}

// Finds the widget under the pointer when the watched object is a native window. For other objects
// it returns null and the caller keeps the object it has; over a bare area the top-level widget is
// the answer.
QWidget *CalmFixedActionPopup::press_target(QObject *watched, const QPoint &global_position) const
{
    auto *window = qobject_cast<QWindow *>(watched);
    if (window == nullptr) {
        return nullptr;
    }
    for (QWidget *top_level : QApplication::topLevelWidgets()) {
        if (top_level->windowHandle() == window) {
            QWidget *child = top_level->childAt(top_level->mapFromGlobal(global_position));
            return child != nullptr ? child : top_level;
        }
    }
    return nullptr;
}

// Serves two installations: one on each button for the navigation keys, and one on the
// application, from popup() until hideEvent, for dismissal.
bool CalmFixedActionPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && is_entry_widget(watched)) {
        auto *key_event = static_cast<QKeyEvent *>(event);
        switch (key_event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            keyPressEvent(key_event);
            // With no usable entry the key is not accepted, and returning false then lets the
            // button handle it.
            return key_event->isAccepted();
        default:
            break;
        }
    }
    if (!isVisible()) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = dynamic_cast<QMouseEvent *>(event);
        QObject *target = watched;
        if (mouse != nullptr) {
            // A press within the card is decided by position alone, which also covers the gaps
            // between the buttons.
            if (rect().contains(mapFromGlobal(mouse->globalPos()))) {
                return false;
            }
            // A real click reaches application filters twice: first for the native window,
            // then for the widget under the pointer. The window's turn is judged by that
            // widget, or a click on an exclusion would hide the popup before its widget
            // turn came.
            if (QWidget *widget = press_target(watched, mouse->globalPos())) {
                target = widget;
            }
        }
        if (_contains_widget(this, target)) {
            return false;
        }
        for (const QPointer<QWidget> &exclusion : dismissal_exclusions_) {
            if (!exclusion.isNull() && _contains_widget(exclusion.data(), target)) {
                return false;
            }
        }
        hide();
        // The press is not consumed, so one click both hides the popup and reaches the widget it
        // hit.
        return false;
    }
    if (event->type() == QEvent::ApplicationDeactivate) {
        hide();
    }
    return false;
}

void CalmFixedActionPopup::hideEvent(QHideEvent *event)
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        // Escape, an outside press and a chosen entry all pass through here. The filter goes
        // before the signal, so a slot of aboutToHide that opens the popup again keeps its new
        // installation.
        application->removeEventFilter(this);
    }
    QFrame::hideEvent(event);
    emit aboutToHide();
}

bool CalmFixedActionPopup::is_entry_widget(const QObject *object) const
{
    for (const Entry &entry : entries_) {
        if (!entry.separator && entry.widget.data() == object) {
            return true;
        }
    }
    return false;
}

// Keyboard steps index into this list, so they pass over separators and over hidden, disabled or
// destroyed actions. Visibility is read from the action, not from the button.
QList<QPushButton *> CalmFixedActionPopup::usable_entries() const
{
    QList<QPushButton *> usable;
    for (const Entry &entry : entries_) {
        if (entry.separator || entry.action.isNull() || !entry.action->isVisible() || !entry.action->isEnabled()) {
            continue;
        }
        if (auto *button = qobject_cast<QPushButton *>(entry.widget.data())) {
            usable.append(button);
        }
    }
    return usable;
}

void CalmFixedActionPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    const QList<QPushButton *> usable = usable_entries();
    if (usable.isEmpty()) {
        QFrame::keyPressEvent(event);
        return;
    }
    auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    // -1 stands for no focused entry, whether the focus is on the popup itself or on some other
    // widget.
    const int position = focused != nullptr ? usable.indexOf(focused) : -1;
    const int count = usable.size();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        // Wraps around: with three entries, Down from the last gives mod(3, 3) = 0, and with no
        // focused entry -1 + 1 is 0 as well. Up from the first needs mod(-1, 3) = 2, where the %
        // operator would give -1.
        usable.at(veldran::py::mod(position + 1, count))->setFocus();
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        // With no focused entry the step back starts from the end, not one before it.
        usable.at(position < 0 ? count - 1 : veldran::py::mod(position - 1, count))->setFocus();
        break;
    case Qt::Key_Home:
        usable.first()->setFocus();
        break;
    case Qt::Key_End:
        usable.last()->setFocus();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a focused entry nothing is clicked, yet the key is still accepted below and does
        // not travel on to the parent.
        if (position >= 0) {
            usable.at(position)->click();
        }
        break;
    default:
        QFrame::keyPressEvent(event);
        // Returns before accept(), so that QFrame decides whether the parent gets the key.
        return;
    }
    event->accept();
}

void CalmFixedActionPopup::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel of inset puts the middle of the one-pixel border on pixel centres, so it stays
    // sharp and is not cut off at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bounds, 9.0, 9.0);
    painter.fillPath(path, card_colour_);
    painter.setPen(QPen(border_colour_, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}
