#include "widgets/held_layout_list_widget.h"

HeldLayoutListWidget::HeldLayoutListWidget(QWidget *parent) : QListWidget(parent) {}

void HeldLayoutListWidget::hold_layout(bool held)
{
    _held = held;
    if (!held) {
        lay_out_appended_rows();
    }
}

void HeldLayoutListWidget::lay_out_appended_rows()
{
    if (has_waiting_rows()) {
        scheduleDelayedItemsLayout();
    }
}

void HeldLayoutListWidget::doItemsLayout()
{
    // Every row is laid out now, the waiting ones too.
    _first_waiting_row = -1;
    QListWidget::doItemsLayout();
}

void HeldLayoutListWidget::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // Only rows after all the others leave the rows laid out before where they are; rows
    // put anywhere else, or in another mode, move others and are laid out at once.
    const bool appended =
        !parent.isValid() && model() != nullptr && end == model()->rowCount() - 1 && viewMode() == QListView::ListMode;
    if (!_held || !appended) {
        QListWidget::rowsInserted(parent, start, end);
        return;
    }
    if (!has_waiting_rows()) {
        _first_waiting_row = start;
    }
    // What the view does for any rows besides their layout.
    QAbstractItemView::rowsInserted(parent, start, end);
}

void HeldLayoutListWidget::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QVector<int> &roles)
{
    // A waiting row, given its number in the list's first order as it comes, has no place
    // yet that its data could change: its layout waits with it.
    if (_held && has_waiting_rows() && topLeft.isValid() && !topLeft.parent().isValid() &&
        topLeft.row() >= _first_waiting_row) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    QListWidget::dataChanged(topLeft, bottomRight, roles);
}
