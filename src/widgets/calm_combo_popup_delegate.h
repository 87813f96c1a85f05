#pragma once

#include <QStyledItemDelegate>

// Paints the items of a combo box's popup list as the standard delegate does, but never
// with a focus rectangle: the highlighted item's rounded fill is the only mark.
class CalmComboPopupDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CalmComboPopupDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
