#include "widgets/content_share_column.h"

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
        const int padding = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 8;
        const QFontMetrics heading(header->font());
        // The heading's text and the sort arrow beside it.
        int needed = heading.horizontalAdvance(model->headerData(column_, Qt::Horizontal).toString()) + padding +
                     table_->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        const QAbstractItemModel *names = names_model(*model);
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
        others_ = others_width(*names);
        needed_model_ = model;
        needed_header_font_ = header->font();
        needed_style_ = table_->style();
    }
    const int needed = *needed_;
    const int room = table_->viewport()->width();
    // The other columns keep at least their least width, so that the row never scrolls.
    const int most = std::min(static_cast<int>(std::floor(share_ * room)), room - others_);
    return std::max(header->minimumSectionSize(), std::min(needed, most));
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

int ContentShareColumn::others_width(const QAbstractItemModel &names) const
{
    QHeaderView *header = table_->horizontalHeader();
    const int least = header->minimumSectionSize();
    const QFontMetrics metrics(table_->font());
    const QFontMetrics heading(header->font());
    const int padding = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 8;
    int others = 0;
    for (int column = 0; column < names.columnCount(); ++column) {
        if (column == column_) {
            continue;
        }
        if (const auto kept = kept_widths_.constFind(column); kept != kept_widths_.constEnd()) {
            others += *kept;
            continue;
        }
        // Figures: the longest text is the widest, near enough, and one is measured; the
        // heading keeps its room too.
        QString longest;
        for (int row = 0; row < names.rowCount(); ++row) {
            const QString text = names.index(row, column).data().toString();
            if (text.size() > longest.size()) {
                longest = text;
            }
        }
        const int title = heading.horizontalAdvance(names.headerData(column, Qt::Horizontal).toString()) + padding;
        others += std::max({least, title, longest.isEmpty() ? 0 : metrics.horizontalAdvance(longest) + padding});
    }
    return others;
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
    if (table_->wordWrap() && delegate != nullptr) {
        const int padding = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1);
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
    // A kept column takes its even part of what the names leave, as the stretching ones
    // do, and never less than its own width, unless the table is too narrow for that and
    // the stretching columns' least widths: a row never scrolls sideways.
    const int rest = std::max(0, table_->viewport()->width() - names);
    int kept_count = 0;
    for (int column = 0; column < header->count(); ++column) {
        kept_count += kept_widths_.contains(column) && column != column_ ? 1 : 0;
    }
    const int stretching = header->count() - 1 - kept_count;
    const int even = header->count() > 1 ? rest / (header->count() - 1) : 0;
    const int most = kept_count > 0 ? std::max(0, rest - stretching * header->minimumSectionSize()) / kept_count : 0;
    for (int column = 0; column < header->count(); ++column) {
        const auto kept = kept_widths_.constFind(column);
        if (kept != kept_widths_.constEnd()) {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, std::max(even, std::min(*kept, most)));
        } else {
            header->setSectionResizeMode(column, column == column_ ? QHeaderView::Interactive : QHeaderView::Stretch);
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
