#include "widgets/content_share_column.h"

#include "widgets/statistics_header_view.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <utility>

ContentShareColumn::ContentShareColumn(QTableView *table, int column, double share)
    : QObject(table), table_(table), column_(column), share_(share),
      row_height_(table->verticalHeader()->defaultSectionSize())
{
    table->setTextElideMode(Qt::ElideMiddle);
    table->installEventFilter(this);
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
        const int padding = cell_padding();
        int needed = 0;
        int widest = 0;
        const QAbstractItemModel *names = names_model(*model);
        const int rows = names->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QString name = names->index(row, column_).data().toString();
            auto found = advances_.constFind(name);
            if (found == advances_.constEnd()) {
                found = advances_.insert(name, metrics.horizontalAdvance(name));
            }
            needed = std::max(needed, *found + padding);
            widest = std::max(widest, *found);
        }
        needed_ = needed;
        widest_name_ = widest;
        measure_others(*names);
        needed_model_ = model;
        needed_header_font_ = header->font();
        needed_style_ = table_->style();
    }
    const int room = table_->viewport()->width();
    const std::vector<int> least = least_widths(room);
    int others = 0;
    for (int column = 0; column < static_cast<int>(least.size()); ++column) {
        others += column == column_ ? 0 : least[static_cast<std::size_t>(column)];
    }
    const int needed = std::max(*needed_, least[static_cast<std::size_t>(column_)]);
    // The other columns keep at least their least width, so that the row never scrolls.
    const int most = std::min(static_cast<int>(std::floor(share_ * room)), room - others);
    return std::max(header->minimumSectionSize(), std::min(needed, most));
}

int ContentShareColumn::cell_padding() const
{
    return 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 8;
}

int ContentShareColumn::heading_width(int column, bool sorted) const
{
    QHeaderView *header = table_->horizontalHeader();
    if (const auto *painted = qobject_cast<const StatisticsHeaderView *>(header)) {
        return painted->heading_width(column, sorted);
    }
    const QString heading = table_->model()->headerData(column, Qt::Horizontal).toString();
    return QFontMetrics(header->font()).horizontalAdvance(heading) + cell_padding() +
           (sorted ? table_->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) : 0);
}

std::vector<int> ContentShareColumn::least_widths(int room) const
{
    // Each heading keeps the room for the indicator a click on it puts beside it, where
    // there is room for that in every column; else only the sorted one does.
    int all_sorted = 0;
    for (const int width : least_sorted_) {
        all_sorted += width;
    }
    const int sorted = table_->horizontalHeader()->sortIndicatorSection();
    std::vector<int> least = least_plain_;
    for (std::size_t column = 0; column < least.size(); ++column) {
        if (all_sorted <= room || static_cast<int>(column) == sorted) {
            least[column] = least_sorted_[column];
        }
    }
    return least;
}

const QAbstractItemModel *ContentShareColumn::names_model(const QAbstractItemModel &model)
{
    // A sorting proxy that hides no row or column, and writes no text of its own, shows
    // its source's names in another order: read there, each of thousands of rows is
    // spared the proxy's mapping.
    if (const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(&model);
        proxy != nullptr && proxy->sourceModel() != nullptr && proxy->sourceModel()->rowCount() == model.rowCount() &&
        proxy->sourceModel()->columnCount() == model.columnCount()) {
        return proxy->sourceModel();
    }
    return &model;
}

void ContentShareColumn::measure_others(const QAbstractItemModel &names) const
{
    const int least = table_->horizontalHeader()->minimumSectionSize();
    const QFontMetrics metrics(table_->font());
    const int padding = cell_padding();
    least_plain_.assign(static_cast<std::size_t>(names.columnCount()), 0);
    least_sorted_.assign(static_cast<std::size_t>(names.columnCount()), 0);
    for (int column = 0; column < names.columnCount(); ++column) {
        int own = 0;
        if (column == column_) {
            // The names' own width is theirs to take up to their share; the heading is not.
        } else if (const auto kept = kept_widths_.constFind(column); kept != kept_widths_.constEnd()) {
            own = *kept;
        } else {
            // Figures: the longest text is the widest, near enough, and one is measured.
            QString longest;
            for (int row = 0; row < names.rowCount(); ++row) {
                const QString text = names.index(row, column).data().toString();
                if (text.size() > longest.size()) {
                    longest = text;
                }
            }
            own = std::max(least, longest.isEmpty() ? 0 : metrics.horizontalAdvance(longest) + padding);
        }
        // The heading whole beside the figures, with the sort indicator and without.
        least_plain_[static_cast<std::size_t>(column)] = std::max(own, heading_width(column, false));
        least_sorted_[static_cast<std::size_t>(column)] = std::max(own, heading_width(column, true));
    }
}

void ContentShareColumn::keep_width(int column, int width)
{
    kept_widths_.insert(column, width);
    needed_.reset();
    fit();
}

void ContentShareColumn::fit_rows()
{
    const QAbstractItemModel *model = names_model(*table_->model());
    const int width = table_->horizontalHeader()->sectionSize(column_);
    QAbstractItemDelegate *delegate = table_->itemDelegateForColumn(column_);
    if (delegate == nullptr) {
        delegate = table_->itemDelegate();
    }
    int height = row_height_;
    const int padding = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1);
    // Every name fits the column whole: a resize of the window need not read each row's.
    if (table_->wordWrap() && delegate != nullptr && widest_name_ + padding > width) {
        QStyleOptionViewItem option;
        option.initFrom(table_->viewport());
        option.widget = table_;
        option.font = table_->font();
        option.textElideMode = table_->textElideMode();
        option.features |= QStyleOptionViewItem::WrapText;
        option.showDecorationSelected =
            table_->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, table_) != 0;
        option.rect = QRect(0, 0, width, row_height_);
        // Only a name wider than the column wraps; the others are measured already.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column_);
            const QString name = index.data().toString();
            const auto found = advances_.constFind(name);
            if (found != advances_.constEnd() && *found + padding <= width) {
                continue;
            }
            height = std::max(height, delegate->sizeHint(option, index).height());
        }
    }
    if (table_->verticalHeader()->defaultSectionSize() != height) {
        table_->verticalHeader()->setDefaultSectionSize(height);
    }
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
    const int names = fitted_width();
    // Each other column keeps its least width, its heading whole, and takes an even part
    // of what is left beyond the names; the columns share alike in equal parts of the
    // width, a heading longer than its part was cut though another column had room to
    // spare. A table too narrow for them all gives way, each in proportion, rather than
    // scroll sideways.
    const int room = table_->viewport()->width();
    const std::vector<int> least = least_widths(room);
    const int rest = std::max(0, room - names);
    int others = 0;
    int last = -1;
    for (int column = 0; column < header->count(); ++column) {
        if (column != column_) {
            others += least[static_cast<std::size_t>(column)];
            last = column;
        }
    }
    const int count = header->count() - 1;
    const int extra = count > 0 && rest > others ? (rest - others) / count : 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column == column_) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            continue;
        }
        const int own = least[static_cast<std::size_t>(column)];
        const int width =
            rest >= others ? own + extra : static_cast<int>(static_cast<long long>(own) * rest / std::max(1, others));
        // The last takes what the others leave to the pixel, and so follows a scroll bar
        // that comes or goes.
        header->setSectionResizeMode(column, column == last ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (column != last) {
            header->resizeSection(column, width);
        }
    }
    header->resizeSection(column_, names);
    fit_rows();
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
    } else if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && table_ != nullptr &&
               watched == table_) {
        // Another font wraps the names at other places: the rows take their height anew.
        fit();
    }
    return QObject::eventFilter(watched, event);
}
