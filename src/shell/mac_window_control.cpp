/*
 * Paints a round window button from state kept in the object: a colour and kind given at
 * construction, and a hover flag set from outside. The flag setter only schedules a repaint;
 * paintEvent reads the state afresh, draws the disc and adds the glyph when the flag is on.
 */
#include "shell/mac_window_control.h"

#include <QPainter>
#include <QPainterPath>

const QHash<QString, QColor> MacWindowControl::SYMBOL_COLOURS = {
    {QStringLiteral("close"), QColor(QStringLiteral("#6B3932"))},
    {QStringLiteral("minimize"), QColor(QStringLiteral("#736625"))},
    {QStringLiteral("zoom"), QColor(QStringLiteral("#406035"))},
};

MacWindowControl::MacWindowControl(const QColor &colour, const QString &control_kind, QWidget *parent)
    : QAbstractButton(parent), colour_(colour), control_kind_(control_kind)
{
    setFixedSize(14, 14);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void MacWindowControl::set_group_hovered(bool hovered)
{
    if (hovered == group_hovered_) {
        return;
    }
    group_hovered_ = hovered;
    update();
}

void MacWindowControl::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = colour_;
    if (isDown()) {
        // A factor of 125 divides the HSV value by 1.25, so a value of 250 becomes 200 while the
        // button is held down.
        fill = fill.darker(125);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    if (!group_hovered_) {
        return;
    }
    painter.translate(0.0, -0.5);
    const QColor glyph = SYMBOL_COLOURS.value(control_kind_);
    painter.setPen(QPen(glyph, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (control_kind_ == QLatin1String("close")) {
        painter.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
        painter.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(glyph);
    if (control_kind_ == QLatin1String("minimize")) {
        painter.drawRoundedRect(QRectF(3, 6, 8, 2), 0.65, 0.65);
        return;
    }
    // Kinds other than close and minimize end here. The slanted sides lie on x + y = 12 and x + y
    // = 14, which leaves a diagonal gap of about 1.4 pixels between the triangles.
    QPainterPath upper;
    upper.moveTo(4, 4);
    upper.lineTo(8, 4);
    upper.lineTo(4, 8);
    upper.closeSubpath();
    QPainterPath lower;
    lower.moveTo(9, 9);
    lower.lineTo(5, 9);
    lower.lineTo(9, 5);
    lower.closeSubpath();
    painter.drawPath(upper);
    painter.drawPath(lower);
}
