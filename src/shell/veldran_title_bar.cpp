/*
 * Draws and runs the custom title bar of a frameless-style window: labels, window buttons,
 * dragging, and maximize and full-screen changes. The colours come from the window's ShellOwner;
 * apply_appearance stores two of them for paintEvent and puts the others into the style sheet. A
 * left press is only remembered, and becomes a drag in mouseMoveEvent once the pointer has
 * travelled far enough, first through the system's move and otherwise by moving the window by
 * hand. The bar also filters the window's own events, so state changes and resizes from elsewhere
 * refresh it too.
 */
#include "shell/veldran_title_bar.h"

#include "shell/shell_owner.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

// The window must not be null, since its title is read and its signals are connected right here.
VeldranTitleBar::VeldranTitleBar(QWidget *window) : QWidget(window), window_(window)
{
    setObjectName(QStringLiteral("veldranTitleBar"));
    setFixedHeight(HEIGHT);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    title_label = new QLabel(window_->windowTitle(), this);
    title_label->setObjectName(QStringLiteral("veldranWindowTitle"));
    title_label->setAlignment(Qt::AlignCenter);
    // Presses on the label fall through to the bar, so the window can also be dragged by its
    // title. The status label does the same.
    title_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    status_label = new QLabel(QStringLiteral("Saved"), this);
    status_label->setObjectName(QStringLiteral("veldranSaveStatus"));
    status_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    more_button = new QToolButton(this);
    more_button->setObjectName(QStringLiteral("veldranTitleMore"));
    more_button->setText(QStringLiteral("\u2022\u2022\u2022"));
    more_button->setToolTip(QStringLiteral("Open project actions"));
    more_button->setFocusPolicy(Qt::NoFocus);
    more_button->setFixedSize(28, 24);
    more_button->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 0, 9, 0);
    layout->setSpacing(7);

    close_button = new QToolButton(this);
    minimize_button = new QToolButton(this);
    zoom_button = new QToolButton(this);
    minimize_button->setText(QStringLiteral("\u2212"));
    zoom_button->setText(QStringLiteral("\u25A1"));
    // The red hover rule in the style sheet selects this exact text; change one and the other must
    // follow.
    close_button->setText(QStringLiteral("\u00D7"));
    for (QToolButton *button : {minimize_button, zoom_button, close_button}) {
        button->setFixedSize(38, HEIGHT - 2);
        button->setFocusPolicy(Qt::NoFocus);
    }

    // As wide as the three window buttons, so the title stays centred on the window.
    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("veldranTitleSide"));
    // Three buttons of 38 pixels make 114, so this width must change with theirs.
    side->setFixedWidth(114);
    layout->addWidget(side);
    layout->addWidget(title_label, 1);
    layout->addWidget(status_label);
    layout->addWidget(minimize_button);
    layout->addWidget(zoom_button);
    layout->addWidget(close_button);

    close_button->setToolTip(QStringLiteral("Close"));
    minimize_button->setToolTip(QStringLiteral("Minimize"));
    zoom_button->setToolTip(QStringLiteral("Maximize or restore"));

    // close() sends the window a close event, so the window can still refuse to close.
    connect(close_button, &QToolButton::clicked, window_, &QWidget::close);
    connect(minimize_button, &QToolButton::clicked, window_, &QWidget::showMinimized);
    connect(zoom_button, &QToolButton::clicked, this, &VeldranTitleBar::toggle_maximized);
    // The window title and set_project_state write the same label, and whichever comes last is
    // shown.
    connect(window_, &QWidget::windowTitleChanged, title_label, &QLabel::setText);

    // Sends the window's events through eventFilter below, where state changes and resizes are
    // picked up.
    window_->installEventFilter(this);
    apply_appearance();
}

void VeldranTitleBar::set_project_state(const QString &project_name, bool dirty)
{
    // An empty name with dirty set gives "Untitled — VELDRAN" and "Unsaved".
    const QString name = project_name.isEmpty() ? QStringLiteral("Untitled") : project_name;
    title_label->setText(name + QStringLiteral(" \u2014 VELDRAN"));
    status_label->setText(dirty ? QStringLiteral("Unsaved") : QStringLiteral("Saved"));
}

QString VeldranTitleBar::effective_mode() const
{
    // The owner is looked up on each call, so a changed mode takes effect at the next
    // apply_appearance without being stored here.
    if (const ShellOwner *owner = shell_owner_of(window_)) {
        return owner->effective_appearance_mode();
    }
    return QStringLiteral("dark");
}

VeldranTitleBar::Colours VeldranTitleBar::colours_for(bool light, const QString &visual_style)
{
    const QColor save_state(light ? QStringLiteral("#4B535E") : QStringLiteral("#A5AEB8"));
    // Only aurora has its own pair of palettes. Any other style text, calm and clarity included,
    // takes the neutral pair below.
    if (visual_style == QLatin1String("aurora")) {
        if (light) {
            return {QColor(231, 236, 252, 226), QColor(QStringLiteral("#C5D0EE")), QColor(QStringLiteral("#20263A")),
                    save_state};
        }
        return {QColor(27, 33, 55, 232), QColor(QStringLiteral("#4A587D")), QColor(QStringLiteral("#F4F6FF")),
                save_state};
    }
    if (light) {
        return {QColor(227, 229, 233, 232), QColor(QStringLiteral("#AEB3BA")), QColor(QStringLiteral("#1C1C1E")),
                save_state};
    }
    return {QColor(59, 66, 65, 232), QColor(QStringLiteral("#151719")), QColor(QStringLiteral("#F7F7F8")), save_state};
}

QString VeldranTitleBar::style_sheet_for(const Colours &colours)
{
    // The close button is matched by its text: built from UTF-16 so "×" stays one character.
    return QStringLiteral(
               "QWidget#veldranTitleBar { background: transparent; border: none; }\n"
               "QLabel#veldranWindowTitle { background: transparent; color: %1; border: none; "
               "font-weight: normal; }\n"
               "QLabel#veldranSaveStatus { background: transparent; color: %2; border: none; font-size: 11px; }\n"
               "QFrame#veldranTitleSide { background: transparent; border: none; }\n"
               "QToolButton#veldranTitleMore { background: transparent; color: %1; border: none; "
               "border-radius: 8px; font-weight: 700; }\n"
               "QToolButton#veldranTitleMore:hover { background-color: rgba(128, 128, 128, 45); }\n"
               "QToolButton { background: transparent; color: %1; border: none; font-size: 15px; }\n"
               "QToolButton:hover { background-color: rgba(128, 128, 128, 45); }\n"
               "QToolButton:pressed { background-color: rgba(128, 128, 128, 85); }\n"
               "QToolButton[text=\"\u00D7\"]:hover { background-color: #C42B1C; color: white; }")
        .arg(colours.ink.name(), colours.save_state.name());
}

void VeldranTitleBar::apply_appearance()
{
    const bool light = effective_mode() == QLatin1String("light");
    const ShellOwner *owner = shell_owner_of(window_);
    const QString style = owner != nullptr ? owner->visual_style() : QStringLiteral("calm");
    const Colours colours = colours_for(light, style);
    // Surface and border are painted by hand and are not part of the sheet. They are stored before
    // the repaint requested at the end, which is needed even when the sheet is unchanged.
    surface_colour_ = colours.surface;
    border_colour_ = colours.border;
    // The sheet follows the mode and style, not the accent: an unchanged one is left alone
    // rather than polishing the bar and its buttons again.
    const QString sheet = style_sheet_for(colours);
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
    apply_window_mask();
}

void VeldranTitleBar::apply_window_mask()
{
    // The rounded corners are the antialiased surface over a translucent window, never a
    // hard-edged mask.
    window_->clearMask();
    // The corners depend on the window state as well as the size, so the whole bar is painted
    // again.
    update();
}

void VeldranTitleBar::toggle_maximized()
{
    if (window_->isMaximized()) {
        window_->showNormal();
    } else {
        window_->showMaximized();
    }
}

// Only the top corners are rounded; the bottom edge stays straight. The curves meet the edges one
// radius from each corner, so the width should be at least twice the radius to keep them from
// overlapping.
QPainterPath VeldranTitleBar::surface_path(const QSizeF &size, bool square)
{
    QPainterPath path;
    if (square) {
        path.addRect(QRectF(QPointF(0, 0), size));
        return path;
    }
    const double radius = CORNER_RADIUS;
    const double width = size.width();
    const double height = size.height();
    path.moveTo(radius, 0);
    path.lineTo(width - radius, 0);
    path.quadTo(width, 0, width, radius);
    path.lineTo(width, height);
    path.lineTo(0, height);
    path.lineTo(0, radius);
    path.quadTo(0, 0, radius, 0);
    path.closeSubpath();
    return path;
}

void VeldranTitleBar::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The state is read at paint time, so a maximized or full-screen window gets square corners
    // that fill the screen's edge.
    const bool square = window_->isMaximized() || window_->isFullScreen();
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface_colour_);
    painter.drawPath(surface_path(QSizeF(rect().size()), square));
    painter.setPen(QPen(border_colour_, 1));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- Window commands ------------------------------------------------------------------------

void VeldranTitleBar::toggle_full_screen()
{
    // Requests made while one is under way are dropped; finish_window_state_transition clears the
    // flag and enables the button again.
    if (full_screen_transition_pending_) {
        return;
    }
    full_screen_transition_pending_ = true;
    zoom_button->setEnabled(false);
    // A zero delay lets the current event handler return before the window changes state.
    QTimer::singleShot(0, this, &VeldranTitleBar::perform_full_screen_transition);
}

void VeldranTitleBar::perform_full_screen_transition()
{
    // The direction is chosen when the timer fires, from the state the window has by then.
    if (window_->isFullScreen()) {
        window_->showNormal();
    } else {
        window_->showFullScreen();
    }
    // Not cancelled when the state change ends the transition first: running the end
    // again only re-applies the appearance.
    QTimer::singleShot(FULL_SCREEN_TRANSITION_FALLBACK_MS, this, &VeldranTitleBar::finish_window_state_transition);
}

void VeldranTitleBar::finish_window_state_transition()
{
    // Also reached after plain maximizing or minimizing, when no transition was pending, so each
    // step here must bear repeating.
    full_screen_transition_pending_ = false;
    zoom_button->setEnabled(true);
    apply_appearance();
}

QPoint VeldranTitleBar::restored_window_origin(int press_x, int title_width, int restored_width, const QPoint &global)
{
    // Keeps the pointer at the same fraction of the bar. A press at 300 of 1200 gives 0.25, so
    // with a restored width of 800 the window's left edge lands 200 pixels left of the pointer.
    // The max avoids dividing by zero.
    const double horizontal_ratio = press_x / static_cast<double>(std::max(1, title_width));
    // Truncated toward zero, as int() does.
    const int restored_x = static_cast<int>(restored_width * horizontal_ratio);
    return {global.x() - restored_x, global.y() - RESTORE_POINTER_OFFSET};
}

void VeldranTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // With no press pending, moving on with the button still held does not drag the window out
        // of its new state.
        pending_press_.reset();
        toggle_maximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void VeldranTitleBar::mousePressEvent(QMouseEvent *event)
{
    // A full-screen window cannot be dragged, so its presses take the default path.
    if (event->button() != Qt::LeftButton || window_->isFullScreen()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The move starts once the pointer travels, not at the press: a window manager that
    // is handed the pointer at a press keeps it, so the release, a double click and the
    // next click elsewhere never reach the window, and a mere click moves the window.
    pending_press_ = PendingPress{event->globalPos(), event->pos().x()};
    event->accept();
}

void VeldranTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // A move event reports no single button, so the held ones are read from buttons().
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Set only while the window is being moved by hand; a move run by the system leaves it empty.
    if (drag_offset_) {
        window_->move(event->globalPos() - *drag_offset_);
        event->accept();
        return;
    }
    // The distance is the sum of both axes: with a threshold of 10, moving 6 across and 4 down
    // starts the drag.
    if (pending_press_ &&
        (event->globalPos() - pending_press_->global).manhattanLength() >= QApplication::startDragDistance()) {
        start_drag(event->globalPos());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void VeldranTitleBar::start_drag(const QPoint &global)
{
    // Needs a pending press, which mouseMoveEvent has checked. It is copied out before the reset,
    // because its position is used further down.
    const PendingPress press = *pending_press_;
    pending_press_.reset();
    const bool restored = window_->isMaximized();
    if (restored) {
        // Taken before showNormal, because the press position belongs to the maximized width.
        const int title_width = width();
        window_->showNormal();
        window_->move(restored_window_origin(press.x, title_width, window_->width(), global));
    }
    // The system's move keeps the pointer where it finds it, a drag distance from the
    // press at most; a move by hand keeps it where it took the title bar.
    if (begin_system_move()) {
        return;
    }
    // A restored window was just placed under the current pointer, so the offset is measured from
    // there. Otherwise it is measured from the press, and the move below makes up the distance
    // travelled: window at 100, press at 150 and pointer at 160 give an offset of 50 and a new
    // left edge of 110.
    drag_offset_ = (restored ? global : press.global) - window_->frameGeometry().topLeft();
    window_->move(global - *drag_offset_);
}

bool VeldranTitleBar::begin_system_move()
{
    // The handle is null until the window has a native surface, and startSystemMove returns false
    // where the platform cannot do it; both lead to the move by hand.
    QWindow *handle = window_->windowHandle();
    return handle != nullptr && handle->startSystemMove();
}

void VeldranTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Clearing both ends a manual drag and forgets a press that never became one.
    pending_press_.reset();
    drag_offset_.reset();
    QWidget::mouseReleaseEvent(event);
}

bool VeldranTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        if (event->type() == QEvent::WindowStateChange) {
            // Deferred to the event loop, so the appearance is applied after the window has
            // handled the change itself.
            QTimer::singleShot(0, this, &VeldranTitleBar::finish_window_state_transition);
        } else if (event->type() == QEvent::Resize) {
            // A resize changes neither mode nor style, so the lighter refresh without the style
            // sheet is enough.
            apply_window_mask();
        }
    }
    return QWidget::eventFilter(watched, event);
}
