// The statistics page's tables: their models and cells, the delegates that draw the shares
// and names, the detail pane that follows the current row, and the filter over both.

#include "window/statistics/statistics_area.h"

#include "analysis/statistics/corpus_statistics.h"
#include "widgets/content_share_column.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "window/core/window_context.h"
#include "window/core/window_display_forms.h"
#include "window/statistics/statistics_formats.h"
#include "window/statistics/statistics_host.h"

#include <QApplication>
#include <QLabel>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

namespace text = veldran::statistics_text;

QStandardItem *StatisticsArea::statistics_item(const QString &display, const QVariant &value)
{
    auto *item = new QStandardItem(display);
    item->setEditable(false);
    item->setData(value.isValid() ? value : QVariant(display), Qt::UserRole);
    return item;
}

QStandardItemModel *StatisticsArea::make_model(const QStringList &headers, const std::vector<StatisticsRow> &rows)
{
    auto *model = new QStandardItemModel(0, headers.size(), _context.context_window());
    model->setSortRole(Qt::UserRole);
    model->setHorizontalHeaderLabels(headers);
    QFont font = QApplication::font();
    font.setBold(false);
    font.setWeight(QFont::Normal);
    for (int column = 0; column < headers.size(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, font, Qt::FontRole);
    }
    for (const StatisticsRow &row : rows) {
        QList<QStandardItem *> items;
        for (const auto &cell : row) {
            items << statistics_item(cell.first, cell.second);
        }
        model->appendRow(items);
    }
    return model;
}

// A table keeps the delegate it was given: the detail table is filled again on every row
// change, and a new delegate each time would pile up for as long as the window lives.
void StatisticsArea::install_percentage_delegate(QTableView *table, int column, const QString &key)
{
    auto *delegate = qobject_cast<StatisticsPercentageDelegate *>(table->itemDelegateForColumn(column));
    if (delegate == nullptr) {
        delegate = new StatisticsPercentageDelegate(table);
        table->setItemDelegateForColumn(column, delegate);
    }
    if (const auto colours_shown = _host.statistics_percentage_colours()) {
        const auto &colours = *colours_shown;
        delegate->set_colours(colours[0], colours[1], colours[2]);
    }
    _page.statistics_percentage_delegates[key] = delegate;
}

void StatisticsArea::install_primary_delegate(QTableView *table, const QString &key)
{
    auto *delegate = qobject_cast<StatisticsPrimaryDelegate *>(table->itemDelegateForColumn(0));
    if (delegate == nullptr) {
        delegate = new StatisticsPrimaryDelegate(table);
        table->setItemDelegateForColumn(0, delegate);
    }
    if (const auto colours = _host.statistics_percentage_colours()) {
        delegate->set_colour((*colours)[1]);
    }
    _page.statistics_primary_delegates[key] = delegate;
}

void StatisticsArea::update_detail(const QString &kind, const QModelIndex &proxy_index)
{
    const veldran::CorpusStatisticsRecord *cache = _statistics_cache.get();
    if (cache == nullptr || !proxy_index.isValid()) {
        return;
    }
    QSortFilterProxyModel *proxy = _page._statistics_proxies.value(kind, nullptr);
    if (proxy == nullptr || proxy_index.model() != proxy) {
        return;
    }
    const QModelIndex source = proxy->mapToSource(proxy_index);
    const QString name = source.sibling(source.row(), 0).data(Qt::DisplayRole).toString();
    const bool texts = kind == QLatin1String("texts");
    const veldran::StatisticsDetails &details = texts ? cache->text_details : cache->speaker_details;
    std::vector<StatisticsRow> rows;
    if (const auto *breakdown = details.get(name)) {
        for (const veldran::StatisticsBreakdownRow &entry : *breakdown) {
            rows.push_back({{entry.name, entry.name},
                            {text::grouped(entry.words), entry.words},
                            {text::percent(entry.share), entry.share}});
        }
    }
    QStandardItemModel *model = make_model({texts ? QStringLiteral("Speaker") : QStringLiteral("Text file"),
                                            QStringLiteral("Words"), QStringLiteral("Share")},
                                           rows);
    QTableView *table = _page.statistics_detail_tables.value(kind, nullptr);
    if (table != nullptr) {
        QAbstractItemModel *previous = table->model();
        table->setModel(model);
        if (previous != nullptr) {
            previous->deleteLater();
        }
        table->setSortingEnabled(true);
        table->sortByColumn(1, Qt::DescendingOrder);
        fit_name_columns();
    }
    if (QLabel *name_label = _page.statistics_detail_names.value(kind, nullptr)) {
        name_label->setText(name);
        name_label->setToolTip(name);
    }
    std::optional<text::SummaryFigures> figures;
    if (texts) {
        for (const veldran::TextFileStatistics &entry : cache->texts) {
            if (entry.name == name) {
                figures = text::SummaryFigures{entry.words, entry.share, entry.speakers, cache->overview.speakers,
                                               entry.speaker_coverage};
                break;
            }
        }
    } else {
        for (const veldran::SpeakerStatistics &entry : cache->speakers) {
            if (entry.name == name) {
                figures = text::SummaryFigures{entry.words, entry.share, entry.texts, cache->overview.texts,
                                               entry.text_coverage};
                break;
            }
        }
    }
    if (figures) {
        if (QLabel *summary = _page.statistics_detail_summaries.value(kind, nullptr)) {
            summary->setText(text::detail_summary(*figures, texts));
        }
    }
    if (table != nullptr) {
        const QString key = kind + QStringLiteral("_detail");
        install_percentage_delegate(table, 2, key);
        install_primary_delegate(table, key);
    }
}

void StatisticsArea::filter(const QString &filter_text)
{
    const QRegExp pattern(filter_text, Qt::CaseInsensitive, QRegExp::FixedString);
    for (const auto &entry : _page._statistics_proxies) {
        const QString &kind = entry.first;
        QSortFilterProxyModel *proxy = entry.second.data();
        if (proxy == nullptr) {
            continue;
        }
        proxy->setFilterRegExp(pattern);
        if (proxy->rowCount() == 0) {
            if (QLabel *name = _page.statistics_detail_names.value(kind, nullptr)) {
                name->setText(veldran::window_forms::DASH);
                name->setToolTip(QString());
            }
            if (QLabel *summary = _page.statistics_detail_summaries.value(kind, nullptr)) {
                summary->clear();
            }
            if (QTableView *detail = _page.statistics_detail_tables.value(kind, nullptr)) {
                detail->setModel(nullptr);
            }
            continue;
        }
        QTableView *table = _page.statistics_tables.value(kind, nullptr);
        if (table == nullptr) {
            continue;
        }
        QModelIndex current = table->currentIndex();
        if (!current.isValid()) {
            current = proxy->index(0, 0);
            table->setCurrentIndex(current);
        }
        update_detail(kind, current);
    }
}

void StatisticsArea::fit_name_columns()
{
    for (const QPointer<ContentShareColumn> &column : _page.statistics_name_columns) {
        if (column != nullptr) {
            column->fit();
        }
    }
}
