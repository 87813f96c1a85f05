#pragma once

// The full-window cue while a project file is dragged over the window: the window's
// outline filled with a translucent surface tinted by the accent, and "Open VELDRAN
// Project" in the middle. It takes neither focus nor the pointer, so the drag keeps
// reaching the drop targets beneath it.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class ProjectDropOverlay : public QWidget {
    Q_OBJECT

public:
    static const QString MESSAGE;

    // Both radii are read once, here, from the parent window's title bar and the rail.
    explicit ProjectDropOverlay(QWidget *parent = nullptr);

    // The mode's base ("#F2F2F7" light, "#12181F" dark) mixed with the accent darkened by
    // 118 (18 % light, 20 % dark), at alpha 228 or 232. An accent that is not a valid
    // colour gives the brand accent. Repaints.
    void set_appearance(bool light, const QColor &accent);
    // The window's outline on `bounds` shrunk by `inset` on every side; a corner whose
    // radius the inset exceeds is square.
    QPainterPath shell_path(const QRectF &bounds, double inset = 0.0) const;

    bool light() const { return light_; }
    QColor accent() const { return accent_; }
    QColor surface() const { return surface_; }
    double top_radius() const { return top_radius_; }
    double bottom_radius() const { return bottom_radius_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool light_ = false;
    QColor accent_;
    double top_radius_;
    double bottom_radius_;
    QColor surface_;
};
