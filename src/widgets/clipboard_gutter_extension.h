#pragma once

// Continues the clipboard table's row-number gutter below the table: a strip in the
// header's colour whose lower-left edge curves into the card's corner, with a one-pixel
// divider down its right edge that continues the line between the numbers and the cells.
// It holds no rows and never scrolls; the host gives it the header's width.

#include <QColor>
#include <QFrame>
#include <QPainterPath>

class ClipboardGutterExtension : public QFrame {
    Q_OBJECT

public:
    explicit ClipboardGutterExtension(QWidget *parent = nullptr);

    // Anything QColor takes: a name, "#RRGGBB" text or a colour.
    void set_colours(const QColor &background, const QColor &divider);

    QColor background() const { return _background; }
    QColor divider() const { return _divider; }
    double curve_radius() const { return _curve_radius; }

    // The filled outline for a strip of `width` × `height`; empty when either is not positive.
    QPainterPath strip_path(double width, double height) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _background;
    QColor _divider;
    double _curve_radius;
};
