// The popup's window, card, result, keys, Tab route and title-strip dragging.

#include "widgets/veldran_popup_window.h"

#include "widgets/click_through_guard.h"
#include "widgets/placeholder_ink.h"
#include "widgets/screen_areas.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Tells which widgets initial_keyboard_focus_widget prefers to the default button. A widget of
// another class can join them by setting the property. The caller has ruled out null beforehand.
bool is_form_field(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           veldran::shell::_property_is_set(widget, "veldranKeyboardFocusable");
}

}  // namespace

VeldranPopupWindow::VeldranPopupWindow(const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), popup_background_(QStringLiteral("#F2F2F7")),
      popup_title_background_(QStringLiteral("#E3E5E9")), popup_border_(QStringLiteral("#AEB3BA"))
{
    // Without effect on Linux; it keeps other platforms from adding a shadow of their own.
    setWindowFlags(windowFlags() | Qt::NoDropShadowWindowHint);
    // The window is a plain rectangle to the system; with a translucent background the corners
    // outside the rounded shape drawn by paintEvent stay see-through. The two settings after it
    // keep a style sheet or the palette from filling them.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    setWindowModality(Qt::WindowModal);
    // The object outlives its closing, so the result can still be read and reopen() can make it
    // ready again; deleting it is left to its parent or its creator.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("veldranPopupWindow"));
    ClickThroughGuard::instance();
    PlaceholderInk::instance();

    title_label = new QLabel(title, this);
    title_label->setObjectName(QStringLiteral("veldranPopupTitle"));
    title_label->setAlignment(Qt::AlignCenter);
    title_label->setFixedHeight(TITLE_HEIGHT);
    add_popup_drag_handle(title_label);

    body_layout = new QVBoxLayout();
    body_layout->setContentsMargins(18, 12, 18, 14);
    body_layout->setSpacing(6);

    // One pixel inside the painted outline.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(title_label);
    layout->addLayout(body_layout);
}

VeldranPopupWindow::~VeldranPopupWindow() = default;

// ---- Hooks ----------------------------------------------------------------------------------

QList<QPushButton *> VeldranPopupWindow::action_buttons() const { return {}; }

// With no default button, the first focus falls to a form field or else to the first candidate.
QPushButton *VeldranPopupWindow::default_button() const { return nullptr; }

bool VeldranPopupWindow::is_resizable_popup() const { return false; }

veldran::shell::WidgetList VeldranPopupWindow::keyboard_focus_widgets()
{
    // Run at each request, so that buttons added since the last one have their focus policy before
    // the candidates are gathered.
    prepare_keyboard_navigation();
    return veldran::shell::_keyboard_focus_candidates(this);
}

// Picks a form field first, then the default button, then the first candidate, and null if there
// is none. A popup with a line edit and an OK button starts in the line edit; one with just Cancel
// and a default OK starts on OK.
QWidget *VeldranPopupWindow::initial_keyboard_focus_widget()
{
    const veldran::shell::WidgetList widgets = keyboard_focus_widgets();
    for (const QPointer<QWidget> &widget : widgets) {
        if (!widget.isNull() && is_form_field(widget)) {
            return widget;
        }
    }
    QPushButton *preferred = default_button();
    // A disabled default button, or one that is not among the candidates, is passed over for the
    // first candidate.
    if (preferred != nullptr && preferred->isEnabled() && widgets.contains(QPointer<QWidget>(preferred))) {
        return preferred;
    }
    for (const QPointer<QWidget> &widget : widgets) {
        if (!widget.isNull()) {
            return widget;
        }
    }
    return nullptr;
}

void VeldranPopupWindow::finish_with(const QVariant &result)
{
    // The first result wins: an Escape that follows a button click changes nothing and sends no
    // second signal until reopen() is called.
    if (finished_) {
        return;
    }
    // Result and flag are stored before hiding and signalling, so a slot on finished() reads the
    // final result, and a nested call while hiding returns at once.
    result_ = result;
    finished_ = true;
    hide();
    emit finished();
}

// Clears the previous answer without showing the popup. Without this step a reused popup would
// ignore each finish_with, as finished_ would still be set.
void VeldranPopupWindow::reopen()
{
    result_ = QVariant();
    finished_ = false;
}

// ---- Keyboard -------------------------------------------------------------------------------

void VeldranPopupWindow::prepare_keyboard_navigation()
{
    // The search goes through all levels of children. A button's own focus policy is overwritten
    // here, so setting NoFocus does not keep it out of the Tab route; one of the two properties
    // does.
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (veldran::shell::_property_is_set(button, "veldranSkipTab") ||
            veldran::shell::_property_is_set(button, "veldranManagedFocusGroup")) {
            continue;
        }
        button->setFocusPolicy(Qt::StrongFocus);
    }
    veldran::shell::_let_tab_leave_views_and_editors(this);
}

bool VeldranPopupWindow::focusNextPrevChild(bool next)
{
    // Never handed to QWidget: Tab stays inside the popup, in screen order.
    return veldran::shell::_move_keyboard_focus(this, keyboard_focus_widgets(), next);
}

void VeldranPopupWindow::keyPressEvent(QKeyEvent *event)
{
    // A bare action key is tried before Escape and ends the handling if it was used.
    if (trigger_bare_action_key(event)) {
        return;
    }
    // Escape finishes whatever modifiers are held. Return and Enter are left to the
    // focused control: the popup has no default action of its own.
    if (event->key() == Qt::Key_Escape) {
        finish_with(escape_result_);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Window events --------------------------------------------------------------------------

void VeldranPopupWindow::showEvent(QShowEvent *event)
{
    // The base call and the native window come first: windowHandle() has something to return once
    // the popup is being shown. The focus policies are set at each show because a subclass adds
    // its buttons after the base constructor has run.
    QWidget::showEvent(event);
    ClickThroughGuard::instance().popup_shown(windowHandle());
    prepare_keyboard_navigation();
}

void VeldranPopupWindow::closeEvent(QCloseEvent *event)
{
    // Closing by the window system counts as Escape. After finish_with the flag is already set, so
    // finished() is not sent twice. Here the signal goes out while the window is still visible,
    // whereas finish_with hides it first.
    if (!finished_) {
        result_ = escape_result_;
        finished_ = true;
        emit finished();
    }
    event->accept();
}

// Paints from back to front: the rounded surface, the title strip with its lower line, then the
// outline on top, so that the strip does not cover the border.
void VeldranPopupWindow::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A one-pixel line along these bounds falls on pixel centres.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath surface;
    surface.addRoundedRect(bounds, popup_radius_, popup_radius_);

    painter.setPen(Qt::NoPen);
    painter.fillPath(surface, popup_background_);

    painter.save();
    // The strip is a plain rectangle; the clip cuts its upper corners to the rounded surface.
    painter.setClipPath(surface);
    // QRect::bottom() is the last row inside the rectangle, hence the 1. For a title 30 pixels
    // high below the layout's margin of 1, bottom() is 30 and title_bottom 31, and the line at
    // 30.5 fills pixel row 30, the title's last.
    const int title_bottom = title_label->geometry().bottom() + 1;
    painter.fillRect(QRect(0, 0, width(), title_bottom), popup_title_background_);
    painter.setPen(QPen(popup_border_, 1.0));
    painter.drawLine(QPointF(0.5, title_bottom - 0.5), QPointF(width() - 0.5, title_bottom - 0.5));
    // Drops the clip before the outline is drawn; the clip runs along the middle of that line and
    // would cut off its outer half.
    painter.restore();

    painter.setPen(QPen(popup_border_, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(surface);
}

// ---- Event filter and dragging ----------------------------------------------------------------

void VeldranPopupWindow::add_popup_drag_handle(QWidget *handle)
{
    // Null and repeated handles are ignored. The list holds guarded pointers, so a handle that is
    // deleted needs no removal.
    if (handle == nullptr || popup_drag_handles_.contains(QPointer<QWidget>(handle))) {
        return;
    }
    popup_drag_handles_.append(handle);
    handle->installEventFilter(this);
}

bool VeldranPopupWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses of each filtered object are offered to the action keys first; mouse events
    // matter for registered handles alone. Returning true keeps the event from the watched widget.
    if (event->type() == QEvent::KeyPress && trigger_bare_action_key(static_cast<QKeyEvent *>(event))) {
        return true;
    }
    auto *handle = qobject_cast<QWidget *>(watched);
    if (handle != nullptr && popup_drag_handles_.contains(QPointer<QWidget>(handle)) &&
        handle_drag_event(handle, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A drag passes through two states: a press is pending until the pointer has travelled far enough,
// then popup_drag_offset_ is set and the popup follows. Returning false leaves the event to the
// handle itself.
bool VeldranPopupWindow::handle_drag_event(QWidget *handle, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton) {
            return false;
        }
        // The drag starts once the pointer travels, not at the press: a window manager that
        // is handed the pointer at a press keeps it, so a mere click on the title moves the
        // popup and the next click, on one of its buttons, never reaches it.
        popup_pending_press_ = PendingPress{press->globalPos(), press->spontaneous()};
        press->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto *move_event = static_cast<QMouseEvent *>(event);
        if (!(move_event->buttons() & Qt::LeftButton)) {
            return false;
        }
        // The distance is the sum of both axes. With a start distance of 10, a move by (6, 3)
        // gives 9 and stays pending, while (6, 4) gives 10 and starts the drag.
        if (!popup_drag_offset_) {
            if (!popup_pending_press_ || (move_event->globalPos() - popup_pending_press_->global).manhattanLength() <
                                             QApplication::startDragDistance()) {
                return false;
            }
            // Copied before the reset, so the system move is tried once per press. Events sent by
            // the program are not spontaneous; they skip it and move the popup directly.
            const PendingPress press = *popup_pending_press_;
            popup_pending_press_.reset();
            // The window system moves the window where it offers to; the offscreen and some
            // X11 window managers refuse, and the popup follows the pointer itself.
            if (press.spontaneous && begin_system_move()) {
                move_event->accept();
                return true;
            }
            // Measured from the press, not from the present position, so the popup makes up the
            // distance travelled before the start. Pressed at (500, 300) with the frame at (400,
            // 290), the offset is (100, 10); a pointer at (520, 305) puts the frame at (420, 295),
            // if the screen allows it.
            popup_drag_offset_ = press.global - frameGeometry().topLeft();
            // Moves keep arriving when the pointer leaves the handle; the release below has to
            // give the grab back.
            handle->grabMouse();
        }
        move(drag_position(move_event->globalPos(), *popup_drag_offset_, size(), veldran::widgets::screen_areas()));
        setAttribute(Qt::WA_Moved, true);
        move_event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Any button ends a drag, and a release without one is swallowed as well.
        popup_pending_press_.reset();
        popup_drag_offset_.reset();
        // A mere click, or a move taken over by the system, has grabbed nothing, so the grab is
        // checked first.
        if (QWidget::mouseGrabber() == handle) {
            handle->releaseMouse();
        }
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

bool VeldranPopupWindow::begin_system_move()
{
    QWindow *handle_window = windowHandle();
    return handle_window != nullptr && handle_window->startSystemMove();
}

QPoint VeldranPopupWindow::drag_position(const QPoint &global, const QPoint &offset, const QSize &size,
                                         const QVector<veldran::widgets::ScreenArea> &screens)
{
    const QRect available = veldran::widgets::available_area_near(global, screens);
    // Without a usable screen area the popup follows the pointer unbounded.
    if (!available.isValid()) {
        return global - offset;
    }
    return veldran::widgets::clamp_into_area(global - offset, size, available);
}

void VeldranPopupWindow::fix_size_on_screen(int width, int height, const QPoint &origin,
                                            std::initializer_list<std::pair<QWidget *, int>> shrinkable)
{
    // The screen is chosen by the centre of the intended rectangle; a height of at least 1 keeps
    // that rectangle from being empty.
    const QRect available = veldran::widgets::available_area_near(
        QRect(origin, QSize(width, std::max(1, height))).center(), veldran::widgets::screen_areas());
    for (const auto &[widget, least] : shrinkable) {
        if (available.isEmpty() || height <= available.height() || widget == nullptr || widget->isHidden()) {
            continue;
        }
        // Widgets give up height in the order listed, none below its least. For a height of 900 on
        // 800 available, a widget of 300 with least 240 gives 60, and the next, of 200 with least
        // 100, gives the remaining 40. If they cannot give enough, the popup stays too tall.
        const int given = std::min(height - available.height(), std::max(0, widget->height() - least));
        if (given > 0) {
            // The smaller height is fixed on the widget, and a later call here does not give it
            // back.
            widget->setFixedHeight(widget->height() - given);
            height -= given;
        }
    }
    // Sized before it is moved, because the clamping reads the new size().
    setFixedSize(width, height);
    move(available.isEmpty() ? origin : veldran::widgets::clamp_into_area(origin, size(), available));
}

void VeldranPopupWindow::keep_on_screen()
{
    const QVector<veldran::widgets::ScreenArea> screens = veldran::widgets::screen_areas();
    const QRect frame = frameGeometry();
    // A popup wholly on one screen keeps its place; otherwise the screen near its centre decides,
    // and with no usable area it stays where it is.
    if (veldran::widgets::whole_on_a_screen(frame, screens)) {
        return;
    }
    const QRect available = veldran::widgets::available_area_near(frame.center(), screens);
    if (!available.isEmpty()) {
        fit_into_area(available);
    }
}

void VeldranPopupWindow::fit_into_area(const QRect &available)
{
    // Moves the popup without resizing it, and measures it with its frame.
    move(veldran::widgets::clamp_into_area(pos(), frameGeometry().size(), available));
}
