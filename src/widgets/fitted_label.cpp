/*
 * Fits a label's text to its width; painting and the elided text both take their size from the
 * same measured font, so they cannot disagree about it.
 */
#include "widgets/fitted_label.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

QFont FittedLabel::shown_font() const
{
    QFont font = this->font();
    const int room = contentsRect().width();
    int size = QFontInfo(font).pixelSize();
    while (size > FLOOR_PIXEL_SIZE && QFontMetrics(font).horizontalAdvance(text()) > room) {
        --size;
        font.setPixelSize(size);
    }
    return font;
}

QString FittedLabel::shown_text() const
{
    return QFontMetrics(shown_font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize FittedLabel::minimumSizeHint() const
{
    // The row decides the width; the text adapts to it.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void FittedLabel::paintEvent(QPaintEvent *event)
{
    const QFont font = shown_font();
    // setPixelSize runs only when the text is too wide, so an untouched font still compares equal
    // here and QLabel does the whole painting.
    if (font == this->font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown_text(), foregroundRole());
}
