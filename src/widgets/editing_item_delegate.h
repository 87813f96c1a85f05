#pragma once

// An item delegate that leaves an item's text out while an editor is open over it. A
// list whose viewport takes a transparent style sheet passes it on to the editor, so the
// old name would show through what the user types; the list's own background, which the
// theme paints, stays visible behind the editor instead.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class EditingItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    mutable QPersistentModelIndex editing_;
};
