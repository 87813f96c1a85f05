#pragma once

// The in-window dimming layer behind a prompt while it runs modally: it darkens the whole
// window in the window's own rounded outline and keeps the pointer away from the widgets
// beneath. It never takes the keyboard focus. The window keeps one, made on first use;
// whoever shows it sets its geometry, look and stacking.
//
// Where it can, the scrim paints the window's last frame under its dimming and covers the
// window opaquely: showing it, and anything the covered window marks for repainting while
// it is up (activation changes above all), then costs one copy of the frame rather than a
// repaint of every widget. It takes that frame from the window's backing store, and only
// when the window has repainted since the scrim was last hidden; otherwise it keeps the
// frame it has, or, with none or at another size, dims the window showing through.

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

class VeldranModalScrim : public QWidget {
    Q_OBJECT

public:
    // Both radii are read once, here: later changes of the title bar or rail do not reach it.
    explicit VeldranModalScrim(QWidget *parent = nullptr);

    // A translucent dark grey in light mode, a near black in dark mode; repaints.
    void set_appearance(bool light);

    QColor surface() const { return surface_; }
    double top_radius() const { return top_radius_; }
    double bottom_radius() const { return bottom_radius_; }

    // Whether it paints a kept frame of the window rather than letting the window show
    // through.
    bool paints_backdrop() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    // Lets the window show through until the next show, for a change of the covered window
    // that must be seen at once.
    void drop_backdrop();
    // Takes the covered window as it is now for the kept frame, painting it bare and the
    // scrim over it in one go: a scrim that stays up across a chain of questions then
    // shows the window's changes between them. Only while up.
    void retake_backdrop();
    // Milliseconds since the kept frame was taken; -1 with none.
    qint64 backdrop_age_milliseconds() const;

    void setVisible(bool visible) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool backdrop_fits() const;

    // Dimmed in place at the first paint over it, once.
    QImage backdrop_;
    bool backdrop_dimmed_ = false;
    QElapsedTimer backdrop_taken_;
    // The window synced its backing store while the scrim was hidden: the store holds the
    // window as it is, without the scrim.
    bool store_is_bare_ = false;
    QColor surface_;
    double top_radius_;
    double bottom_radius_;
};
