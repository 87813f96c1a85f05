/*
 * Moves only the left edge, so the right edge stays and the items get left_offset less width.
 */
#include "widgets/horizontal_offset_layout.h"

HorizontalOffsetLayout::HorizontalOffsetLayout(int left_offset_, QWidget *parent)
    : QHBoxLayout(parent), left_offset(left_offset_)
{
}

void HorizontalOffsetLayout::setGeometry(const QRect &rect)
{
    QRect shifted = rect;
    shifted.setLeft(rect.left() + left_offset);
    QHBoxLayout::setGeometry(shifted);
}
