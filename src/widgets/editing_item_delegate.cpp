#include "widgets/editing_item_delegate.h"

QWidget *EditingItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor != nullptr) {
        editing_ = index;
    }
    return editor;
}

void EditingItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editing_ == index) {
        editing_ = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void EditingItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (editing_.isValid() && editing_ == index) {
        option->text.clear();
    }
}
