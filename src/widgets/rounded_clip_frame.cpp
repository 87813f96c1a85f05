#include "widgets/rounded_clip_frame.h"

#include "widgets/rounded_clip_outline.h"

#include <QPainter>

#include <algorithm>

RoundedClipFrame::RoundedClipFrame(double radius, QWidget *parent)
    : QFrame(parent), clip_radius_(std::max(0, static_cast<int>(radius))), background_(QStringLiteral("#FFFFFF")),
      border_(QStringLiteral("#D7DCE4"))
{
}

void RoundedClipFrame::set_colours(const QColor &background, const QColor &border)
{
    background_ = background;
    border_ = border;
    update();
    if (foreground_outline_) {
        foreground_outline_->update();
    }
}

void RoundedClipFrame::set_glass(bool enabled, bool light)
{
    glass_enabled_ = enabled;
    glass_light_ = light;
    update();
}

void RoundedClipFrame::set_foreground_outline(bool enabled)
{
    foreground_outline_enabled_ = enabled;
    if (enabled) {
        if (!foreground_outline_) {
            foreground_outline_ = new RoundedClipOutline(this);
        }
        _position_foreground_outline();
        foreground_outline_->show();
        foreground_outline_->raise();
    } else if (foreground_outline_) {
        foreground_outline_->hide();
    }
    update();
}

void RoundedClipFrame::_position_foreground_outline()
{
    if (!foreground_outline_) {
        return;
    }
    foreground_outline_->setGeometry(rect());
    foreground_outline_->raise();
}

QPen RoundedClipFrame::contour_pen() const
{
    QPen pen(border_, 1.0);
    pen.setCosmetic(background_.lightness() >= 128);
    return pen;
}

void RoundedClipFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    _position_foreground_outline();
}

void RoundedClipFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(foreground_outline_enabled_ ? QPen(Qt::NoPen) : contour_pen());
    painter.setBrush(background_);
    const double radius = clip_radius_;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
