/*
 * Sets how concordance cells elide and wrap, by column alone. `shape_option` is static and needs
 * no delegate, so the same rules can be applied to an option prepared elsewhere.
 */
#include "widgets/concordance_text_delegate.h"

void ConcordanceTextDelegate::shape_option(QStyleOptionViewItem *option, int column)
{
    switch (column) {
    case LEFT_CONTEXT_COLUMN:
        option->textElideMode = Qt::ElideLeft;
        option->features &= ~QStyleOptionViewItem::WrapText;
        break;
    case SOURCE_COLUMN:
        option->textElideMode = Qt::ElideMiddle;
        option->features &= ~QStyleOptionViewItem::WrapText;
        break;
    default:
        option->textElideMode = Qt::ElideRight;
        break;
    }
}

void ConcordanceTextDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base fills the option first; called afterwards, it could overwrite the elide mode and
    // wrapping set here.
    SingleLayoutTextDelegate::initStyleOption(option, index);
    shape_option(option, index.column());
}
