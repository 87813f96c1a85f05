#include "widgets/reserved_width_label.h"

ReservedWidthLabel::ReservedWidthLabel(const QString &text, const QString &widest_text, int extra, QWidget *parent)
    : QLabel(text, parent), widest_text_(widest_text), extra_(extra)
{
}

QSize ReservedWidthLabel::minimumSizeHint() const
{
    QSize least = QLabel::minimumSizeHint();
    least.setWidth(std::max(least.width(), fontMetrics().horizontalAdvance(widest_text_) + extra_));
    return least;
}
