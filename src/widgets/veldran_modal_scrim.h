#pragma once

// The in-window dimming layer behind a prompt while it runs modally: it darkens the whole
// window in the window's own rounded outline and keeps the pointer away from the widgets
// beneath. It never takes the keyboard focus. The window keeps one, made on first use;
// whoever shows it sets its geometry, look and stacking.

#include <QColor>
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor surface_;
    double top_radius_;
    double bottom_radius_;
};
