#pragma once

// The frameless window's own 30 px title bar: the title in the middle, the save state at
// the right, the minimise, maximise-or-restore and close buttons, and a painted, partly
// transparent surface whose top corners are rounded while the window is neither maximised
// nor full screen. Dragging it moves the window (through the window system when it takes
// the move, by hand otherwise), a double click zooms, and full screen goes through a
// guarded transition. It reads the window's mode and style through the owner interface.

#include <QColor>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

class VeldranTitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int HEIGHT = 30;
    static constexpr int CORNER_RADIUS = 10;
    // A window restored by dragging its title bar sits this far above the pointer.
    static constexpr int RESTORE_POINTER_OFFSET = 12;
    // The latest end of a full-screen transition, should the window never report it.
    static constexpr int FULL_SCREEN_TRANSITION_FALLBACK_MS = 800;

    // The colours of one mode and style.
    struct Colours {
        QColor surface;
        QColor border;
        QColor ink;
        QColor save_state;
    };

    explicit VeldranTitleBar(QWidget *window);

    QLabel *title_label = nullptr;
    QLabel *status_label = nullptr;
    QToolButton *more_button = nullptr;
    QToolButton *minimize_button = nullptr;
    QToolButton *zoom_button = nullptr;
    QToolButton *close_button = nullptr;

    QWidget *served_window() const { return window_; }
    QColor surface_colour() const { return surface_colour_; }
    QColor border_colour() const { return border_colour_; }
    bool full_screen_transition_pending() const { return full_screen_transition_pending_; }
    std::optional<QPoint> drag_offset() const { return drag_offset_; }
    bool press_pending() const { return pending_press_.has_value(); }

    // "<name> — VELDRAN" ("Untitled" for an empty name) and "Saved" or "Unsaved".
    void set_project_state(const QString &project_name, bool dirty = false);
    // The window's effective mode; "dark" when the window does not say.
    QString effective_mode() const;
    // Colours and style sheet for the window's mode and style, then a repaint.
    void apply_appearance();
    void apply_window_mask();
    void toggle_maximized();
    // Switches full screen on the next turn of the event loop; a request while a switch is
    // pending is dropped, and the zoom button waits for the switch to end.
    void toggle_full_screen();
    void perform_full_screen_transition();
    void finish_window_state_transition();

    static Colours colours_for(bool light, const QString &visual_style);
    static QString style_sheet_for(const Colours &colours);
    // The painted surface: square while maximised or full screen, else with quadratic top
    // corners of CORNER_RADIUS.
    static QPainterPath surface_path(const QSizeF &size, bool square);
    // Where a maximised window goes when its title bar, pressed at `press_x` of a title
    // bar `title_width` wide, is dragged to `global` and the window comes back
    // `restored_width` wide: the pointer keeps its relative place and sits
    // RESTORE_POINTER_OFFSET below the top edge.
    static QPoint restored_window_origin(int press_x, int title_width, int restored_width, const QPoint &global);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // Hands the window to the window system's own move; false when it refuses, and the
    // title bar then moves the window itself.
    virtual bool begin_system_move();
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A left press that becomes a drag once the pointer travels the drag distance.
    struct PendingPress {
        QPoint global;
        int x = 0;
    };
    void start_drag(const QPoint &global);

    QWidget *window_;
    std::optional<PendingPress> pending_press_;
    std::optional<QPoint> drag_offset_;
    bool full_screen_transition_pending_ = false;
    QColor surface_colour_{59, 66, 65, 232};
    QColor border_colour_{QStringLiteral("#151719")};
};
