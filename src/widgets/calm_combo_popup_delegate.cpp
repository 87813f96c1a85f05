/*
 * Clears the focus flag on a copy of the style option, since the original is const, before the
 * standard delegate paints it.
 */
#include "widgets/calm_combo_popup_delegate.h"

CalmComboPopupDelegate::CalmComboPopupDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void CalmComboPopupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem without_focus(option);
    without_focus.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, without_focus, index);
}
