#include "widgets/placeholder_line_edit.h"

#include <QStyle>
#include <QStyleOptionFrame>

QSize PlaceholderLineEdit::minimumSizeHint() const
{
    const QSize least = QLineEdit::minimumSizeHint();
    ensurePolished();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // QLineEdit keeps two pixels of its own either side of the text, and one for the cursor.
    const int text = fontMetrics().horizontalAdvance(placeholderText()) + margins.left() + margins.right() + 2 * 2 + 1;
    const QSize framed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, least.height()), this);
    return QSize(std::max(least.width(), framed.width()), least.height());
}
