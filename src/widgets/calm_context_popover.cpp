/*
 * Paints a rounded, bordered panel in a popup window; with the style's frame and background fills
 * switched off, paintEvent alone draws the surface.
 */
#include "widgets/calm_context_popover.h"

#include "widgets/colour_token.h"

#include <QPainter>

CalmContextPopover::CalmContextPopover(QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      background_(QStringLiteral("#FFFFFF")), border_(QStringLiteral("#D7DCE4"))
{
    setObjectName(QStringLiteral("calmContextPopover"));
    // Without a translucent window the corners outside the rounded shape would show as filled.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setMidLineWidth(0);
}

QColor CalmContextPopover::_colour(const QVariant &value) { return veldran::widgets::card_colour_token(value); }

void CalmContextPopover::set_colours(const QVariant &background, const QVariant &border)
{
    const QColor background_colour = _colour(background);
    const QColor border_colour = _colour(border);
    background_ = background_colour;
    border_ = border_colour;
    update();
}

void CalmContextPopover::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(border_, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(background_);
    // Half a pixel in on each side, the one-pixel border lies on whole pixels and is not cut off
    // at the window's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CORNER_RADIUS, CORNER_RADIUS);
}
