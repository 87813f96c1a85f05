/*
 * Fills its whole area with one colour; the height is fixed at 1, so a layout can stretch the line
 * only sideways.
 */
#include "widgets/calm_hairline_frame.h"

#include <QPainter>

CalmHairlineFrame::CalmHairlineFrame(QWidget *parent) : QFrame(parent), line_colour_(QStringLiteral("#D7DCE4"))
{
    setFixedHeight(1);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void CalmHairlineFrame::set_colour(const QColor &colour)
{
    line_colour_ = colour;
    update();
}

void CalmHairlineFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), line_colour_);
}
