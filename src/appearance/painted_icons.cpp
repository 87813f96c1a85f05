/*
 * Draws the icons with QPainter in logical coordinates. The search and import pixmap functions
 * hand paint_line_icon a lambda that picks its strokes by `kind`; the helper owns the canvas, the
 * pen and the painter's lifetime, so the lambda only draws. The icon functions wrap finished
 * pixmaps in a QIcon, and the accent swatch, which fills its shape, sets up its own painter at
 * pixel ratio 1. QPixmap needs a running QGuiApplication, so these functions must not run before
 * one exists.
 */
#include "appearance/painted_icons.h"

#include "appearance/colour_blending.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>

namespace veldran::appearance {

namespace {

// A transparent canvas of `logical` × `logical` units at device pixel ratio 2, painted
// with an outline pen of width 1.25 in `colour` and no brush.
QPixmap paint_line_icon(int logical, const QColor &colour, const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(logical * 2, logical * 2);
    // The ratio has to be set before the painter opens: the drawing code then works in logical
    // units, so x = 7.5 on a 15-unit canvas lands at device pixel 15 of 30.
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    // Without this the painter would still be active on the pixmap while it is returned, since
    // locals are destroyed only after the return value is made.
    painter.end();
    return pixmap;
}

}  // namespace

QPixmap calm_search_option_pixmap(const QString &kind, const QColor &colour)
{
    return paint_line_icon(15, colour, [&kind](QPainter &painter) {
        if (kind == QLatin1String("case")) {
            QFont font = QGuiApplication::font();
            font.setPixelSize(8);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.drawText(QRectF(0, 0, 15, 15), Qt::AlignCenter | Qt::AlignVCenter, QStringLiteral("Aa"));
        } else if (kind == QLatin1String("comments")) {
            // The bubble spans y 2.0 to 10.5, and the open tail starts at 10.2 and ends at 10.4,
            // so both ends meet its lower edge. The round pen cap turns each drawPoint below into
            // a dot.
            painter.drawRoundedRect(QRectF(1.6, 2.0, 11.8, 8.5), 2, 2);
            QPainterPath tail;
            tail.moveTo(5.0, 10.2);
            tail.lineTo(3.8, 13.0);
            tail.lineTo(7.2, 10.4);
            painter.drawPath(tail);
            painter.drawPoint(QPointF(5.0, 6.2));
            painter.drawPoint(QPointF(7.5, 6.2));
            painter.drawPoint(QPointF(10.0, 6.2));
        } else if (kind == QLatin1String("links")) {
            QPainterPath left;
            // The links span x 1.4 to 8.8 and 6.2 to 13.6, so they overlap by 2.6; the bar at y
            // 7.2 runs along their common middle (4.3 + 5.8 / 2).
            left.addRoundedRect(QRectF(1.4, 4.3, 7.4, 5.8), 2.8, 2.8);
            QPainterPath right;
            right.addRoundedRect(QRectF(6.2, 4.3, 7.4, 5.8), 2.8, 2.8);
            painter.drawPath(left);
            painter.drawPath(right);
            painter.drawLine(QPointF(5.5, 7.2), QPointF(9.5, 7.2));
        }
    });
}

QIcon calm_search_option_icon(const QString &kind, const QColor &off_colour, const QColor &on_colour)
{
    QIcon icon;
    icon.addPixmap(calm_search_option_pixmap(kind, off_colour), QIcon::Normal, QIcon::Off);
    // Three states show the same picture: painted once.
    const QPixmap on = calm_search_option_pixmap(kind, on_colour);
    icon.addPixmap(on, QIcon::Normal, QIcon::On);
    icon.addPixmap(on, QIcon::Active, QIcon::Off);
    icon.addPixmap(on, QIcon::Active, QIcon::On);
    return icon;
}

QPixmap calm_import_action_pixmap(const QString &kind, const QColor &colour)
{
    return paint_line_icon(16, colour, [&kind](QPainter &painter) {
        if (kind == QLatin1String("plus")) {
            painter.drawLine(QPointF(8.0, 3.4), QPointF(8.0, 12.6));
            painter.drawLine(QPointF(3.4, 8.0), QPointF(12.6, 8.0));
            return;
        }
        QPainterPath eraser;
        eraser.moveTo(2.0, 10.2);
        eraser.lineTo(8.8, 3.4);
        // The control point is the corner where the two straight edges would meet, 0.7 beyond each
        // end of the curve on both axes; the second curve is built the same way.
        eraser.quadTo(9.5, 2.7, 10.2, 3.4);
        eraser.lineTo(13.2, 6.4);
        eraser.quadTo(13.9, 7.1, 13.2, 7.8);
        eraser.lineTo(8.1, 12.9);
        eraser.lineTo(4.7, 12.9);
        eraser.closeSubpath();
        painter.drawPath(eraser);
        painter.drawLine(QPointF(5.7, 6.5), QPointF(10.2, 11.0));
        painter.drawLine(QPointF(7.9, 13.7), QPointF(14.1, 13.7));
    });
}

QIcon calm_import_action_icon(const QString &kind, const QColor &colour)
{
    return QIcon(calm_import_action_pixmap(kind, colour));
}

QPixmap accent_swatch_pixmap(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(QStringLiteral("#707070")), 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(readable_text_color(colour), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath check;
    check.moveTo(4, 8);
    check.lineTo(7, 11);
    check.lineTo(12, 5);
    painter.drawPath(check);
    painter.end();
    return pixmap;
}

QIcon accent_swatch_icon(const QColor &colour) { return QIcon(accent_swatch_pixmap(colour)); }

}  // namespace veldran::appearance
