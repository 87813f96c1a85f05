#include "widgets/rounded_clip_outline.h"

#include "widgets/rounded_clip_frame.h"

#include <QPainter>

RoundedClipOutline::RoundedClipOutline(RoundedClipFrame *owner) : QWidget(owner), owner_(owner)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

QPen RoundedClipOutline::contour_pen() const
{
    QPen pen(owner_->border(), 1.0);
    pen.setCosmetic(!owner_->glass_enabled() || owner_->background().lightness() >= 128);
    return pen;
}

void RoundedClipOutline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(contour_pen());
    painter.setBrush(Qt::NoBrush);
    const double radius = owner_->clip_radius();
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
