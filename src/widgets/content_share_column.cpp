#include "widgets/content_share_column.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <utility>

ContentShareColumn::ContentShareColumn(QTableView *table, int column, double share)
    : QObject(table), table_(table), column_(column), share_(share)
{
    table->setTextElideMode(Qt::ElideMiddle);
    table->viewport()->installEventFilter(this);
    watch_model();
    fit();
}

int ContentShareColumn::fitted_width() const
{
    QAbstractItemModel *model = table_ != nullptr ? table_->model() : nullptr;
    if (model == nullptr || column_ >= model->columnCount()) {
        return 0;
    }
    QHeaderView *header = table_->horizontalHeader();
    keep_font();
    if (!needed_ || needed_model_ != model || needed_header_font_ != header->font() ||
        needed_style_ != table_->style()) {
        // The longest name of all rows, not only of those scrolled into view.
        const QFontMetrics metrics(table_->font());
        const int padding = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 8;
        const QFontMetrics heading(header->font());
        // The heading's text and the sort arrow beside it.
        int needed = heading.horizontalAdvance(model->headerData(column_, Qt::Horizontal).toString()) + padding +
                     table_->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        // A sorting proxy that hides no row or column, and writes no text of its own, shows
        // its source's names in another order: read there, each of thousands of rows is
        // spared the proxy's mapping.
        const QAbstractItemModel *names = model;
        if (const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model);
            proxy != nullptr && proxy->sourceModel() != nullptr &&
            proxy->sourceModel()->rowCount() == model->rowCount() &&
            proxy->sourceModel()->columnCount() == model->columnCount()) {
            names = proxy->sourceModel();
        }
        const int rows = names->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QString name = names->index(row, column_).data().toString();
            auto found = advances_.constFind(name);
            if (found == advances_.constEnd()) {
                found = advances_.insert(name, metrics.horizontalAdvance(name));
            }
            needed = std::max(needed, *found + padding);
        }
        needed_ = needed;
        needed_model_ = model;
        needed_header_font_ = header->font();
        needed_style_ = table_->style();
    }
    const int needed = *needed_;
    const int room = table_->viewport()->width();
    // The other columns keep at least their least width, so that the row never scrolls.
    const int others = (model->columnCount() - 1) * header->minimumSectionSize();
    const int most = std::min(static_cast<int>(std::floor(share_ * room)), room - others);
    return std::max(header->minimumSectionSize(), std::min(needed, most));
}

QTableView *ContentShareColumn::table() const { return table_; }

void ContentShareColumn::keep_font() const
{
    if (advances_font_ != table_->font()) {
        advances_.clear();
        needed_.reset();
        advances_font_ = table_->font();
    }
}

void ContentShareColumn::measure_ahead(const QStringList &names)
{
    if (table_ == nullptr) {
        return;
    }
    keep_font();
    const QFontMetrics metrics(table_->font());
    for (const QString &name : names) {
        if (!advances_.contains(name)) {
            advances_.insert(name, metrics.horizontalAdvance(name));
        }
    }
    measured_ahead_ = true;
}

void ContentShareColumn::fit()
{
    if (table_ == nullptr || table_->model() == nullptr || column_ >= table_->model()->columnCount()) {
        return;
    }
    QHeaderView *header = table_->horizontalHeader();
    // A table given another model gives it to its header first: a resize met in between
    // finds the old model on the table and the header's sections being rebuilt, which
    // changing would corrupt. The new model is fitted once the table has it.
    if (header->model() != table_->model() || header->count() != table_->model()->columnCount()) {
        return;
    }
    watch_model();
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionResizeMode(column, column == column_ ? QHeaderView::Interactive : QHeaderView::Stretch);
    }
    header->resizeSection(column_, fitted_width());
}

void ContentShareColumn::watch_model()
{
    QAbstractItemModel *model = table_ != nullptr ? table_->model() : nullptr;
    if (model == watched_model_.data()) {
        return;
    }
    if (watched_model_ != nullptr) {
        disconnect(watched_model_, nullptr, this, nullptr);
    }
    watched_model_ = model;
    needed_.reset();
    // Another model's names: the measured ones of the last would only pile up, unless they
    // were measured for this one.
    if (!std::exchange(measured_ahead_, false)) {
        advances_.clear();
    }
    if (model != nullptr) {
        const auto refit = [this] {
            forget_needed();
            fit();
        };
        connect(model, &QAbstractItemModel::modelReset, this, refit);
        connect(model, &QAbstractItemModel::layoutChanged, this, refit);
        connect(model, &QAbstractItemModel::rowsInserted, this, refit);
        connect(model, &QAbstractItemModel::rowsRemoved, this, refit);
        // A name or the heading changed in place: looked for again at the next fit, as
        // before.
        connect(model, &QAbstractItemModel::dataChanged, this, &ContentShareColumn::forget_needed);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ContentShareColumn::forget_needed);
    }
}

bool ContentShareColumn::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the filter also sees the events of the table's own destruction, when
    // the table is no longer one and must not be asked for its viewport.
    if (event->type() == QEvent::Resize && table_ != nullptr && watched == table_->viewport()) {
        fit();
    }
    return QObject::eventFilter(watched, event);
}
