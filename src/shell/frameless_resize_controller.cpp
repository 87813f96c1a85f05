/*
 * Turns a pointer position into a bit set of edges, which then selects the cursor, the Qt::Edges
 * given to the window system and the sides moved by hand. eventFilter drives it all, and between
 * events a non-zero edges_ means that a manual resize is in progress. The press must store edges_,
 * start_geometry_ and start_position_ before a move can compute a rectangle from them; a release
 * ends the drag by zeroing edges_. The hover cursor is set on the widget under the pointer, and
 * cursor_widget_ remembers which one has to give it back.
 */
#include "shell/frameless_resize_controller.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

FramelessResizeController::FramelessResizeController(QWidget *window) : QObject(window), window_(window) {}

int FramelessResizeController::edge_at(const QPoint &local_position, const QSize &size)
{
    // In a window 100 wide, x up to 6 is LEFT and x from 94 is RIGHT, positions beyond the window
    // included. The two axes are tested apart, so a corner carries two bits: top left is 1 | 2 =
    // 3.
    int edges = 0;
    if (local_position.x() <= EDGE) {
        edges |= LEFT;
    } else if (local_position.x() >= size.width() - EDGE) {
        edges |= RIGHT;
    }
    if (local_position.y() <= EDGE) {
        edges |= TOP;
    } else if (local_position.y() >= size.height() - EDGE) {
        edges |= BOTTOM;
    }
    return edges;
}

int FramelessResizeController::edge_at(const QPoint &global_position) const
{
    if (window_->isMaximized() || window_->isFullScreen()) {
        return 0;
    }
    return edge_at(window_->mapFromGlobal(global_position), window_->size());
}

Qt::CursorShape FramelessResizeController::cursor_for_edges(int edges)
{
    // Corners are matched as exact sets and must come first: the single-bit masks below would also
    // match them and give a corner a straight cursor.
    if (edges == (LEFT | TOP) || edges == (RIGHT | BOTTOM)) {
        return Qt::SizeFDiagCursor;
    }
    if (edges == (RIGHT | TOP) || edges == (LEFT | BOTTOM)) {
        return Qt::SizeBDiagCursor;
    }
    if ((edges & (LEFT | RIGHT)) != 0) {
        return Qt::SizeHorCursor;
    }
    if ((edges & (TOP | BOTTOM)) != 0) {
        return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}

Qt::Edges FramelessResizeController::qt_edges(int edges)
{
    Qt::Edges result;
    if ((edges & LEFT) != 0) {
        result |= Qt::LeftEdge;
    }
    if ((edges & TOP) != 0) {
        result |= Qt::TopEdge;
    }
    if ((edges & RIGHT) != 0) {
        result |= Qt::RightEdge;
    }
    if ((edges & BOTTOM) != 0) {
        result |= Qt::BottomEdge;
    }
    return result;
}

QRect FramelessResizeController::resized_geometry(const QRect &start_geometry, const QPoint &start_position, int edges,
                                                  const QSize &minimum, const QPoint &global_position)
{
    // Always from the press and the whole displacement since, never step by step.
    QRect geometry = start_geometry;
    // QRect::right() is left + width - 1, hence the ones below. With left 100, width 400 and
    // minimum width 300, right is 499, so the left side stops at 499 - 300 + 1 = 200 however far
    // it is dragged, and the right side stops at 100 + 300 - 1 = 399.
    const QPoint delta = global_position - start_position;
    if ((edges & LEFT) != 0) {
        geometry.setLeft(std::min(geometry.right() - minimum.width() + 1, geometry.left() + delta.x()));
    }
    if ((edges & RIGHT) != 0) {
        geometry.setRight(std::max(geometry.left() + minimum.width() - 1, geometry.right() + delta.x()));
    }
    if ((edges & TOP) != 0) {
        geometry.setTop(std::min(geometry.bottom() - minimum.height() + 1, geometry.top() + delta.y()));
    }
    if ((edges & BOTTOM) != 0) {
        geometry.setBottom(std::max(geometry.top() + minimum.height() - 1, geometry.bottom() + delta.y()));
    }
    return geometry;
}

QRect FramelessResizeController::resized_geometry(const QPoint &global_position) const
{
    return resized_geometry(start_geometry_, start_position_, edges_, window_->minimumSize(), global_position);
}

void FramelessResizeController::set_resize_cursor(QWidget *widget, Qt::CursorShape cursor)
{
    // The previous widget gives its cursor back before another takes one, so at most one widget is
    // remembered as holding a resize cursor.
    if (widget != cursor_widget_.data()) {
        clear_resize_cursor();
        cursor_widget_ = widget;
    }
    widget->setCursor(cursor);
}

void FramelessResizeController::clear_resize_cursor()
{
    // The guarded copy reads null if the widget has been destroyed meanwhile, so unsetCursor is
    // called on a live widget or not at all.
    QPointer<QWidget> previous = cursor_widget_;
    cursor_widget_ = nullptr;
    if (!previous.isNull()) {
        previous->unsetCursor();
    }
    window_->unsetCursor();
}

bool FramelessResizeController::eventFilter(QObject *watched, QEvent *event)
{
    // Cheap exits first: this filter sees every event of the application. Only widgets
    // of the window itself count; popups and dialogs it owns are windows of their own, and
    // a press on them beyond the window's edge must reach them.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr || widget->window() != window_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        edges_ = edge_at(mouse->globalPos());
        if (edges_ == 0) {
            clear_resize_cursor();
            return false;
        }
        QWindow *handle = window_->windowHandle();
        // Once the system has taken the resize, edges_ goes back to 0; otherwise the next move
        // with the button down would also start setting the geometry here.
        if (handle != nullptr && handle->startSystemResize(qt_edges(edges_))) {
            edges_ = 0;
            clear_resize_cursor();
            return true;
        }
        start_geometry_ = window_->geometry();
        start_position_ = mouse->globalPos();
        // The press is consumed, so a control lying under the edge band is not clicked when a
        // resize begins.
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (edges_ != 0 && (mouse->buttons() & Qt::LeftButton)) {
            window_->setGeometry(resized_geometry(mouse->globalPos()));
            return true;
        }
        const int hover_edges = edge_at(mouse->globalPos());
        if (hover_edges != 0) {
            set_resize_cursor(widget, cursor_for_edges(hover_edges));
        } else {
            clear_resize_cursor();
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        edges_ = 0;
        clear_resize_cursor();
        return false;
    case QEvent::Leave:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // During a manual drag the pointer may leave the widget, so the cursor stays until the
        // release.
        if (edges_ == 0) {
            clear_resize_cursor();
        }
        return false;
    default:
        return false;
    }
}
