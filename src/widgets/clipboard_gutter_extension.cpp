/*
 * Paints a strip whose outline comes from `strip_path`, filled without a pen, and then a divider
 * over its right edge. New colours only schedule a repaint, and the outline is built afresh from
 * the current size at each paint.
 */
#include "widgets/clipboard_gutter_extension.h"

#include <QPainter>

#include <algorithm>

ClipboardGutterExtension::ClipboardGutterExtension(QWidget *parent)
    : QFrame(parent), _background(QStringLiteral("#252C33")), _divider(QStringLiteral("#35424D")), _curve_radius(12.0)
{
    // Whatever lies behind the curve shows through.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAutoFillBackground(false);
}

void ClipboardGutterExtension::set_colours(const QColor &background, const QColor &divider)
{
    _background = background;
    _divider = divider;
    update();
}

QPainterPath ClipboardGutterExtension::strip_path(double width, double height) const
{
    QPainterPath path;
    if (width <= 0.0 || height <= 0.0) {
        return path;
    }
    path.moveTo(0.0, 0.0);
    path.lineTo(width, 0.0);
    path.lineTo(width, height);
    path.lineTo(std::min(_curve_radius, width), height);
    // The `std::min` calls keep a strip narrower than the curve within its own width. At 40 × 20
    // the curve leaves (12, 20) level with the bottom edge and bends up to (0, 0).
    path.cubicTo(std::min(6.0, width), height, std::min(1.5, width), 0.55 * height, 0.0, 0.0);
    path.closeSubpath();
    return path;
}

void ClipboardGutterExtension::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();
    if (w <= 0.0 || h <= 0.0) {
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(_background);
    painter.drawPath(strip_path(w, h));
    painter.setPen(QPen(_divider, 1.0));
    // A one-pixel pen is centred on its line: at width 40, x = 39.5 fills just the last pixel
    // column.
    painter.drawLine(QPointF(w - 0.5, 0.0), QPointF(w - 0.5, h));
}
