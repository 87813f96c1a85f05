#pragma once

// Restore edge and corner resizing for the frameless window. As an application-wide event
// filter it watches the mouse over the window's own widgets, shows a resize cursor in a
// 6 px band along the edges and, on a left press there, hands the resize to the window
// system or, when the system does not take it, resizes the window itself without going
// below its minimum size. A maximised or full-screen window is never resized.

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

class FramelessResizeController : public QObject {
    Q_OBJECT

public:
    static constexpr int EDGE = 6;
    static constexpr int LEFT = 1;
    static constexpr int TOP = 2;
    static constexpr int RIGHT = 4;
    static constexpr int BOTTOM = 8;

    explicit FramelessResizeController(QWidget *window);

    QWidget *served_window() const { return window_; }
    int edges() const { return edges_; }
    QRect start_geometry() const { return start_geometry_; }
    QPoint start_position() const { return start_position_; }
    QWidget *cursor_widget() const { return cursor_widget_; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The edge set under a global position: left before right, top before bottom, bounds
    // included; 0 while the window is maximised or full screen.
    int edge_at(const QPoint &global_position) const;
    // The same for a position in a window of `size`.
    static int edge_at(const QPoint &local_position, const QSize &size);
    static Qt::CursorShape cursor_for_edges(int edges);
    static Qt::Edges qt_edges(int edges);
    // The window rectangle of the manual resize in progress for the pointer's position.
    QRect resized_geometry(const QPoint &global_position) const;
    // The same from the state of the press: the sides opposite the dragged edges stay, and
    // the size never falls below the minimum.
    static QRect resized_geometry(const QRect &start_geometry, const QPoint &start_position, int edges,
                                  const QSize &minimum, const QPoint &global_position);

    void set_resize_cursor(QWidget *widget, Qt::CursorShape cursor);
    // Release a temporary edge cursor even if the pointer changed child.
    void clear_resize_cursor();

private:
    QWidget *window_;
    int edges_ = 0;
    QRect start_geometry_;
    QPoint start_position_;
    QPointer<QWidget> cursor_widget_;
};
