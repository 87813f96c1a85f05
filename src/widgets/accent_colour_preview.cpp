/*
 * Shows one colour, which starts as the brand accent; set_colour stores a new one and schedules
 * the repaint that fills the whole widget.
 */
#include "widgets/accent_colour_preview.h"

#include "base/veldran_brand.h"

#include <QPainter>

AccentColourPreview::AccentColourPreview(QWidget *parent)
    : QWidget(parent), _colour(QString::fromLatin1(VELDRAN_ACCENT_COLOR))
{
    setFixedSize(60, 124);
}

void AccentColourPreview::set_colour(const QColor &colour)
{
    _colour = colour;
    update();
}

void AccentColourPreview::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), _colour);
}
