#pragma once

// A tinted panel attached to the right edge of a workspace: only its outer corners are
// rounded, and a one-pixel divider runs down the edge it shares with the content.

#include <QColor>
#include <QFrame>
#include <QPainterPath>

class CalmAttachedInspectorFrame : public QFrame {
    Q_OBJECT

public:
    explicit CalmAttachedInspectorFrame(double radius = 11.0, QWidget *parent = nullptr);

    void set_colours(const QColor &background, const QColor &divider);

    double radius() const { return radius_; }
    QColor background() const { return background_; }
    QColor divider() const { return divider_; }

    // The filled outline: square left corners, quadratic right corners of the radius
    // bounded by half the width and half the height.
    static QPainterPath outline(const QSizeF &size, double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double radius_;
    QColor background_;
    QColor divider_;
};
