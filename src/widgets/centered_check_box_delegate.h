#pragma once

// Paints an item view cell's check box at the exact centre of the cell with the style's
// own indicator, and takes clicks on that painted box. Size hints, editors and keys stay
// the base delegate's.

#include <QStyledItemDelegate>

class CenteredCheckBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style's indicator size, centred on the cell with QRect's integer centre.
    static QRect indicator_rect(const QStyleOptionViewItem &option);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
