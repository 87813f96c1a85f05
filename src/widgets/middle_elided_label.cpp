/*
 * Shortens the name only as it is painted, to the width of the contents rectangle, while text()
 * stays whole. A name that fits is left to QLabel's own painting, and a shortened one is drawn
 * through the style.
 */
#include "widgets/middle_elided_label.h"

#include <QPainter>
#include <QStyle>

MiddleElidedLabel::MiddleElidedLabel(QWidget *parent) : MiddleElidedLabel(QString(), parent) {}

MiddleElidedLabel::MiddleElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Elided, the name is drawn as plain text; whole, it must not be read as markup either.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString MiddleElidedLabel::shown_text() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    // The lesser of the two widths is taken, so a long name can be squeezed by its layout while a
    // very short one asks for no more than it needs.
    return QSize(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("MMM\u2026"))), hint.height());
}

void MiddleElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shown_text();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // visualAlignment swaps left and right in a right-to-left layout.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
