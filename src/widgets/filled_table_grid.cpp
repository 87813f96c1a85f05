#include "widgets/filled_table_grid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// The option the view hands the style when it asks for its grid colour, as far as a grid
// colour can depend on it: the view's palette and state without hover or focus, inactive
// unless the view has the focus.
QStyleOptionViewItem grid_option(const QTableView &table)
{
    QStyleOptionViewItem option;
    option.initFrom(&table);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (!table.hasFocus()) {
        option.state &= ~QStyle::State_Active;
    }
    return option;
}

}  // namespace

FilledTableGrid::FilledTableGrid(QTableView *table) : QObject(table), table_(table) {}

void FilledTableGrid::install(QTableView *table)
{
    if (table == nullptr || table->gridStyle() != Qt::SolidLine) {
        return;
    }
    table->setGridStyle(Qt::NoPen);
    table->viewport()->installEventFilter(new FilledTableGrid(table));
}

bool FilledTableGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || passing_on_ || table_ == nullptr || watched != table_->viewport() ||
        !table_->showGrid() || table_->gridStyle() != Qt::NoPen) {
        return false;
    }
    // The view paints its cells first; the lines go over them, as the view draws its own.
    passing_on_ = true;
    QCoreApplication::sendEvent(watched, event);
    passing_on_ = false;
    fill_grid(*static_cast<QPaintEvent *>(event));
    return true;
}

// The view's own grid walk, line for line: per rectangle of the painted region, clipped to
// the rows and columns that exist, one line under each shown row and one beside each shown
// column, both across that rectangle only.
void FilledTableGrid::fill_grid(const QPaintEvent &event) const
{
    const QTableView &table = *table_;
    const QHeaderView *vertical = table.verticalHeader();
    const QHeaderView *horizontal = table.horizontalHeader();
    if (table.model() == nullptr || horizontal->count() == 0 || vertical->count() == 0 ||
        table.itemDelegate() == nullptr) {
        return;
    }
    const QStyleOptionViewItem option = grid_option(table);
    const QColor colour =
        QColor::fromRgba(static_cast<QRgb>(table.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &table)));
    const bool right_to_left = table.isRightToLeft();
    const int last_x = horizontal->length() - horizontal->offset() - (right_to_left ? 0 : 1);
    const int last_y = vertical->length() - vertical->offset() - 1;
    const bool alternate = table.alternatingRowColors();

    QPainter painter(table.viewport());
    for (QRect area : event.region()) {
        area.setBottom(qMin(area.bottom(), last_y));
        if (right_to_left) {
            area.setLeft(qMax(area.left(), table.viewport()->width() - last_x));
        } else {
            area.setRight(qMin(area.right(), last_x));
        }
        if (!area.isValid()) {
            continue;
        }
        int left = horizontal->visualIndexAt(area.left());
        int right = horizontal->visualIndexAt(area.right());
        if (right_to_left) {
            qSwap(left, right);
        }
        if (left == -1) {
            left = 0;
        }
        if (right == -1) {
            right = horizontal->count() - 1;
        }
        int bottom = vertical->visualIndexAt(area.bottom());
        if (bottom == -1) {
            bottom = vertical->count() - 1;
        }
        int top = 0;
        if (alternate && vertical->sectionsHidden()) {
            // With hidden rows and alternating colours the view starts from the first row
            // whose end lies below the scrolled-off part.
            const int offset = vertical->offset();
            int y = 0;
            while ((y += vertical->sectionSize(top)) <= offset && top < bottom) {
                ++top;
            }
        } else {
            top = vertical->visualIndexAt(area.top());
        }
        if (top == -1 || top > bottom) {
            continue;
        }
        while (vertical->isSectionHidden(vertical->logicalIndex(bottom))) {
            --bottom;
        }
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = vertical->logicalIndex(visual);
            if (vertical->isSectionHidden(row)) {
                continue;
            }
            const int y = table.rowViewportPosition(row) + table.rowHeight(row) - 1;
            painter.fillRect(QRect(QPoint(area.left(), y), QPoint(area.right(), y)), colour);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = horizontal->logicalIndex(visual);
            if (horizontal->isSectionHidden(column)) {
                continue;
            }
            int x = table.columnViewportPosition(column);
            if (!right_to_left) {
                x += table.columnWidth(column) - 1;
            }
            painter.fillRect(QRect(QPoint(x, area.top()), QPoint(x, area.bottom())), colour);
        }
    }
}
