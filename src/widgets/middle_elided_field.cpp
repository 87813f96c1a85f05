/*
 * Holds the whole value in value_ and puts either it or a shortened copy into the line edit's
 * text. A new value, a focus change, a show, a resize and a change of font or style all lead to
 * show_value, which picks the form from the field's visibility and focus at that moment. While the
 * field is shortened, text() differs from value().
 */
#include "widgets/middle_elided_field.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

MiddleElidedField::MiddleElidedField(QWidget *parent) : QLineEdit(parent) { setReadOnly(true); }

void MiddleElidedField::set_value(const QString &value)
{
    value_ = value;
    show_value();
}

void MiddleElidedField::show_value()
{
    QString shown = value_;
    // Shortened only where it is shown, at the width its layout gives it.
    if (isVisible() && !hasFocus()) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        const QMargins margins = textMargins();
        // The field keeps two pixels either side of its text.
        const int room = contents.width() - margins.left() - margins.right() - 4;
        shown = fontMetrics().elidedText(value_, Qt::ElideMiddle, std::max(0, room));
    }
    // Setting an equal text again would still lose the selection and move the cursor.
    if (text() != shown) {
        setText(shown);
        // setText leaves the cursor at the end, which would scroll a long value away from its
        // start.
        setCursorPosition(0);
    }
}

void MiddleElidedField::focusInEvent(QFocusEvent *event)
{
    // The whole value goes in first, because the base class may select all the text on focus and a
    // later setText would drop that selection.
    show_value();
    QLineEdit::focusInEvent(event);
}

void MiddleElidedField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    show_value();
}

void MiddleElidedField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    show_value();
}

void MiddleElidedField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    show_value();
}

void MiddleElidedField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // Either change can alter the text's width or the room for it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        show_value();
    }
}
