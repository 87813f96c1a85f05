/*
 * Lays out and draws a label's text through QTextLayout, so that a long word can break inside
 * itself. heightForWidth() and paintEvent() both go through lay_out(), which keeps the height
 * promised to the layout equal to the height drawn, while around() converts between the widget's
 * size and the text's. sizeHint() measures the name on a single line, and minimumSizeHint() caps
 * that width.
 */
#include "widgets/wrapping_name_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

WrappingNameLabel::WrappingNameLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // A name is shown as typed, even one that Qt would guess is markup.
    setTextFormat(Qt::PlainText);
    // Tells the layouts that the height follows the width.
    setWordWrap(true);
    setText(text);
}

int WrappingNameLabel::lay_out(QTextLayout &layout, int width) const
{
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setFont(font());
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // heightForWidth() can pass zero or less when the margins use up the width, so a line is
        // given at least 1.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so that the last line is not cut: 33.2 gives 34.
    return static_cast<int>(std::ceil(height));
}

QSize WrappingNameLabel::around() const
{
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right() + 2 * margin(), margins.top() + margins.bottom() + 2 * margin());
}

int WrappingNameLabel::heightForWidth(int width) const
{
    QTextLayout layout(text());
    return lay_out(layout, width - around().width()) + around().height();
}

QSize WrappingNameLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
                 static_cast<int>(std::ceil(metrics.height()))) +
           around();
}

// A name shorter than four letters' width keeps its one-line width; the height is then the one for
// the chosen width.
QSize WrappingNameLabel::minimumSizeHint() const
{
    // A few letters a line: the name takes more lines rather than widen its row.
    const int width =
        std::min(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) + around().width());
    return QSize(width, heightForWidth(width));
}

void WrappingNameLabel::paintEvent(QPaintEvent * /*event*/)
{
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout(text());
    const int height = lay_out(layout, room.width());
    // Top is the fallback. With 40 of room and 24 of text, centred text starts 8 down and bottom
    // text 16 down.
    int top = room.top();
    if (alignment() & Qt::AlignVCenter) {
        top += (room.height() - height) / 2;
    } else if (alignment() & Qt::AlignBottom) {
        top += room.height() - height;
    }
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, QPointF(room.left(), top));
}
