// The statistics page's tables: their models and cells, the delegates that draw the shares
// and names, the top five cards, the detail pane that follows the current row and leads
// to the other table, the filter over both, either table's export, the view tabs and the
// run's progress strip.

#include "window/statistics/statistics_area.h"

#include "analysis/statistics/corpus_statistics.h"
#include "base/python_number.h"
#include "models/statistics_table_model.h"
#include "shell/calm_results_card.h"
#include "widgets/content_share_column.h"
#include "widgets/glyphs_ahead.h"
#include "widgets/progress_bar_value.h"
#include "widgets/size_watch.h"
#include "widgets/statistics_header_view.h"
#include "widgets/statistics_metric_icon.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "window/core/window_context.h"
#include "window/core/window_display_forms.h"
#include "window/statistics/statistics_formats.h"
#include "window/statistics/statistics_host.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegExp>
#include <QSet>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace text = veldran::statistics_text;

namespace {

// The corpus's file names in its order. A file's rows come in segments one after another;
// a name met again further on is left to the caller.
QStringList segment_file_names(const veldran::CorpusTable &table)
{
    QStringList names;
    const QString *last = nullptr;
    for (const veldran::CorpusTable::SegmentPtr &segment : table.segments()) {
        if (last == nullptr || *last != segment->file_name) {
            names << segment->file_name;
            last = &segment->file_name;
        }
    }
    return names;
}

}  // namespace

QStandardItem *StatisticsArea::statistics_item(const QString &display, const QVariant &value)
{
    auto *item = new QStandardItem(display);
    item->setEditable(false);
    item->setData(value.isValid() ? value : QVariant(display), Qt::UserRole);
    return item;
}

QFont StatisticsArea::light_heading_font()
{
    QFont font = model_heading_font();
    font.setWeight(QFont::Light);
    return font;
}

QFont StatisticsArea::model_heading_font()
{
    QFont font = QApplication::font();
    font.setBold(false);
    font.setWeight(QFont::Normal);
    return font;
}

QStringList StatisticsArea::table_headings(const QString &kind)
{
    const bool texts = kind == QLatin1String("texts");
    return {texts ? QStringLiteral("Text file") : QStringLiteral("Speaker"), QStringLiteral("Words"),
            QStringLiteral("Corpus share"), texts ? QStringLiteral("Speakers") : QStringLiteral("Texts"),
            QStringLiteral("Unique words")};
}

QStringList StatisticsArea::detail_headings(const QString &kind)
{
    return {kind == QLatin1String("texts") ? QStringLiteral("Speaker") : QStringLiteral("Text file"),
            QStringLiteral("Words"), QStringLiteral("Share")};
}

veldran::models::StatisticsTableModel *StatisticsArea::make_model(const QStringList &headers,
                                                                  std::vector<StatisticsRow> rows)
{
    auto *model = new veldran::models::StatisticsTableModel(headers, std::move(rows), _context.context_window());
    // Every table names its rows first and holds their shares third; its other figures
    // are counts.
    for (int column = 1; column < headers.size(); ++column) {
        model->set_column_format(column, column == 2 ? text::percent_value : text::grouped_value);
    }
    const QFont font = model_heading_font();
    for (int column = 0; column < headers.size(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, font, Qt::FontRole);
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

void StatisticsArea::empty_detail_table(QTableView *table)
{
    if (table == nullptr) {
        return;
    }
    QAbstractItemModel *previous = table->model();
    table->setModel(nullptr);
    if (previous != nullptr) {
        previous->deleteLater();
    }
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
            rows.push_back({{entry.name, entry.name}, {QString(), entry.words}, {QString(), entry.share}});
        }
    }
    QAbstractItemModel *model = make_model(detail_headings(kind), std::move(rows));
    QTableView *table = _page.statistics_detail_tables.value(kind, nullptr);
    if (table != nullptr) {
        QAbstractItemModel *previous = table->model();
        // A sorting view sorts a new model by its header's indicator at once: the first
        // time by the names, falling, which reversed the names of equal words before the
        // sort by words kept them so. The rows come in ordered; only the words sort them.
        table->setSortingEnabled(false);
        table->setModel(model);
        if (previous != nullptr) {
            previous->deleteLater();
        }
        table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
        table->setSortingEnabled(true);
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

void StatisticsArea::show_tab(int index)
{
    const bool speakers = index == 1;
    QLineEdit *filter_edit = _host.statistics_filter_edit();
    if (filter_edit != nullptr) {
        filter_edit->setPlaceholderText(speakers ? QStringLiteral("Filter speakers\u2026")
                                                 : QStringLiteral("Filter text files\u2026"));
    }
    if (_page.statistics_view_tabs && _page.statistics_view_tabs->currentIndex() != (speakers ? 1 : 0)) {
        const QSignalBlocker blocker(_page.statistics_view_tabs.data());
        _page.statistics_view_tabs->setCurrentIndex(speakers ? 1 : 0);
    }
    if (_page.statistics_detail_stack) {
        _page.statistics_detail_stack->setCurrentIndex(speakers ? 1 : 0);
    }
    filter(filter_edit != nullptr ? filter_edit->text() : QString());
}

void StatisticsArea::position_progress()
{
    auto *card = qobject_cast<CalmResultsCard *>(_host.statistics_card());
    if (_page.statistics_progress.isNull() || card == nullptr) {
        return;
    }
    const int inset =
        std::max(2, static_cast<int>(veldran::py::round_half_even(static_cast<double>(card->corner_radius()))));
    _page.statistics_progress->setGeometry(inset, 2, std::max(0, card->width() - 2 * inset),
                                           _page.statistics_progress->height());
    _page.statistics_progress->raise();
}

void StatisticsArea::fit_overview()
{
    QWidget *overview = _page.calm_statistics_overview;
    QLayout *card_layout = overview != nullptr ? overview->layout() : nullptr;
    QLayout *metrics = card_layout != nullptr && card_layout->count() > 0 ? card_layout->itemAt(0)->layout() : nullptr;
    if (metrics == nullptr) {
        return;
    }
    // The icons' room: each icon and the spacing beside it in its cell.
    QSet<QWidget *> cells;
    int icons = 0;
    for (const auto &entry : _page.statistics_overview_icons) {
        QWidget *icon = entry.second;
        if (icon != nullptr && icon->parentWidget() != nullptr && icon->parentWidget()->layout() != nullptr) {
            cells.insert(icon->parentWidget());
            icons += icon->width() + icon->parentWidget()->layout()->spacing();
        }
    }
    // The row's least width without them, from what its labels need: the layouts' own
    // measure lags behind an icon just shown or hidden.
    const QMargins outer = card_layout->contentsMargins();
    int without = outer.left() + outer.right();
    int placed = 0;
    for (int index = 0; index < metrics->count(); ++index) {
        QWidget *widget = metrics->itemAt(index)->widget();
        if (widget == nullptr) {
            continue;
        }
        int own = std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
        if (cells.contains(widget)) {
            const QMargins inner = widget->layout()->contentsMargins();
            own = 0;
            for (const QLabel *label : widget->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (qobject_cast<const StatisticsMetricIcon *>(label) == nullptr) {
                    own = std::max(own, label->minimumSizeHint().width());
                }
            }
            own += inner.left() + inner.right();
        }
        without += own + (placed++ > 0 ? metrics->spacing() : 0);
    }
    // With the rail open on a laptop screen the five captions lost their ends to the icons.
    overview->setMinimumWidth(without);
    // Fitted where it is shown, at the width its page gives it.
    if (!overview->isVisible()) {
        return;
    }
    const bool room = overview->width() >= without + icons;
    for (const auto &entry : _page.statistics_overview_icons) {
        if (entry.second != nullptr && entry.second->isHidden() == room) {
            entry.second->setVisible(room);
        }
    }
}

void StatisticsArea::watch_overview()
{
    if (_page.calm_statistics_overview != nullptr) {
        _overview_watch = veldran::widgets::watch_size(
            _page.calm_statistics_overview, [this] { fit_overview(); }, true);
        fit_overview();
    }
}

bool StatisticsArea::export_table(const QString &kind)
{
    if (export_job() != nullptr) {
        _context.show_toast(QStringLiteral("A Statistics export is already in progress."));
        return false;
    }
    if (kind != QLatin1String("texts") && kind != QLatin1String("speakers")) {
        return false;
    }
    QSortFilterProxyModel *proxy = _page._statistics_proxies.value(kind, nullptr);
    if (proxy == nullptr) {
        return false;
    }
    const QString table_name =
        kind == QLatin1String("texts") ? QStringLiteral("Text Files") : QStringLiteral("Speakers");
    return _host.export_statistics_table(proxy, QStringLiteral("Corpus Statistics \u2014 ") + table_name);
}

QRegExp StatisticsArea::filter_pattern(const QString &filter_text)
{
    return QRegExp(filter_text, Qt::CaseInsensitive, QRegExp::FixedString);
}

void StatisticsArea::filter(const QString &filter_text)
{
    const QRegExp pattern = filter_pattern(filter_text);
    for (const auto &entry : _page._statistics_proxies) {
        const QString &kind = entry.first;
        QSortFilterProxyModel *proxy = entry.second.data();
        if (proxy == nullptr) {
            continue;
        }
        // An unchanged filter leaves each table's current row, and so its detail, as it was:
        // a result just shown has filled both details already.
        // Set again, the same pattern would only sort and filter every row once more.
        const bool unchanged = proxy->filterRegExp() == pattern;
        if (!unchanged) {
            proxy->setFilterRegExp(pattern);
        }
        if (proxy->rowCount() == 0) {
            if (QLabel *name = _page.statistics_detail_names.value(kind, nullptr)) {
                name->setText(veldran::window_forms::DASH);
                name->setToolTip(QString());
            }
            if (QLabel *summary = _page.statistics_detail_summaries.value(kind, nullptr)) {
                summary->clear();
            }
            // Let go of, not only taken off: each filter that emptied a table kept another
            // table's worth of rows.
            empty_detail_table(_page.statistics_detail_tables.value(kind, nullptr));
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
        } else if (unchanged) {
            continue;
        }
        update_detail(kind, current);
    }
}

void StatisticsArea::prepare_result_ahead(const veldran::CorpusTable &table)
{
    // Both lists walk the whole corpus: made once for the measures and the glyphs.
    const QStringList file_names = segment_file_names(table);
    const QStringList speaker_codes = table.speaker_codes();
    measure_names(file_names, speaker_codes);
    measure_headings();
    load_header_fonts();
    draw_result_glyphs_ahead(file_names, speaker_codes);
}

void StatisticsArea::measure_names(const QStringList &file_names, const QStringList &speaker_codes)
{
    // A result's headings take a light font, and a header sizes its sections in the bold
    // of its headings' font: the session's first result loaded both faces while the page
    // waited for it, a few milliseconds. Loaded here, while the run counts.
    const QFont light = light_heading_font();
    QFont bold = light;
    bold.setBold(true);
    for (const QFont &font : {light, bold}) {
        const QFontMetrics metrics(font);
        static_cast<void>(metrics.maxWidth());
        static_cast<void>(metrics.horizontalAdvance(QStringLiteral("Text file")));
    }
    const QTableView *texts = _page.statistics_tables.value(QStringLiteral("texts"), nullptr);
    const QTableView *speakers = _page.statistics_tables.value(QStringLiteral("speakers"), nullptr);
    for (const QPointer<ContentShareColumn> &column : _page.statistics_name_columns) {
        if (column == nullptr) {
            continue;
        }
        if (texts != nullptr && column->table() == texts) {
            // A name met again is skipped by the column itself.
            column->measure_ahead(file_names);
        } else if (speakers != nullptr && column->table() == speakers) {
            // A name the result spells otherwise is measured as the column is fitted.
            column->measure_ahead(speaker_codes);
        }
    }
}

void StatisticsArea::measure_headings()
{
    const QFont light = light_heading_font();
    const QFont plain = model_heading_font();
    for (const QString &kind : {QStringLiteral("texts"), QStringLiteral("speakers")}) {
        if (QTableView *table = _page.statistics_tables.value(kind, nullptr)) {
            if (auto *header = qobject_cast<StatisticsHeaderView *>(table->horizontalHeader())) {
                // The header's own font changes as the result comes, and a change of
                // font forgets what was measured: it is given now.
                if (header->font() != light) {
                    header->setFont(light);
                }
                header->measure_ahead(light, table_headings(kind));
            }
        }
        if (QTableView *table = _page.statistics_detail_tables.value(kind, nullptr)) {
            if (auto *header = qobject_cast<StatisticsHeaderView *>(table->horizontalHeader())) {
                header->measure_ahead(plain, detail_headings(kind));
            }
        }
    }
}

void StatisticsArea::load_header_fonts()
{
    // A header measures its smallest section in its own font, the first of the result's
    // layouts to use it.
    for (const auto *tables : {&_page.statistics_tables, &_page.statistics_detail_tables}) {
        for (const auto &entry : *tables) {
            if (entry.second != nullptr) {
                static_cast<void>(entry.second->horizontalHeader()->minimumSectionSize());
            }
        }
    }
}

void StatisticsArea::draw_result_glyphs_ahead(const QStringList &file_names, const QStringList &speaker_codes)
{
    const QWidget *root = _page.statistics_root.data();
    if (root == nullptr) {
        return;
    }
    // The figures are digits and their marks; the tables, the top five and the details
    // show the file names and speaker codes. Each character once, whole: a character
    // beyond the first plane is two halves that draw nothing apart.
    QSet<uint> seen;
    QString characters;
    const auto take = [&seen, &characters](const QString &text) {
        for (const uint code_point : text.toUcs4()) {
            if (!seen.contains(code_point)) {
                seen.insert(code_point);
                characters += QString::fromUcs4(&code_point, 1);
            }
        }
    };
    take(QStringLiteral("0123456789,.%\u2014"));
    for (const QStringList *names : {&file_names, &speaker_codes}) {
        for (const QString &name : *names) {
            take(name);
        }
    }
    _glyph_fonts_ahead.clear();
    _glyph_characters_ahead = characters;
    // Each font once: most of the page's hundreds of widgets share a few.
    QSet<QString> fonts;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible()) {
            continue;
        }
        const QString key = widget->font().key();
        if (fonts.contains(key)) {
            continue;
        }
        fonts.insert(key);
        if (!_glyphs_drawn_ahead.contains(key + QLatin1Char('\n') + characters)) {
            _glyph_fonts_ahead.push_back(widget->font());
        }
    }
    draw_next_glyphs_ahead();
}

void StatisticsArea::draw_next_glyphs_ahead()
{
    const QWidget *root = _page.statistics_root.data();
    // A result that has come is shown first; what was not drawn by then is drawn with it.
    if (root == nullptr || !_statistics_generation_running || _statistics_delivered || _glyph_fonts_ahead.empty()) {
        _glyph_fonts_ahead.clear();
        return;
    }
    const QFont font = _glyph_fonts_ahead.back();
    _glyph_fonts_ahead.pop_back();
    veldran::widgets::draw_glyphs_ahead(font, _glyph_characters_ahead, *root);
    _glyphs_drawn_ahead.insert(font.key() + QLatin1Char('\n') + _glyph_characters_ahead);
    // A font a turn: a result that comes meanwhile waits for one font's drawing at most.
    QMetaObject::invokeMethod(
        _context.context_window(), [this] { draw_next_glyphs_ahead(); }, Qt::QueuedConnection);
}

void StatisticsArea::fit_name_column(const QTableView *table)
{
    for (const QPointer<ContentShareColumn> &column : _page.statistics_name_columns) {
        if (column != nullptr && column->table() == table) {
            column->fit();
        }
    }
}

void StatisticsArea::show_top_five(const veldran::CorpusStatisticsRecord &result)
{
    const auto top_count = [](std::size_t size) { return std::min<std::size_t>(5, size); };
    QStringList visible;
    for (std::size_t i = 0; i < top_count(result.texts.size()); ++i) {
        visible << result.texts[i].name;
    }
    for (std::size_t i = 0; i < top_count(result.speakers.size()); ++i) {
        visible << result.speakers[i].name;
    }
    const std::vector<veldran::window::StatisticsTopRow> *text_rows =
        _page.statistics_top_rows.get(QStringLiteral("texts"));
    if (text_rows == nullptr || text_rows->empty() || text_rows->front().name.isNull()) {
        return;
    }
    const QFontMetrics metrics = text_rows->front().name->fontMetrics();
    int widest = 0;
    for (const QString &name : visible) {
        widest = std::max(widest, metrics.horizontalAdvance(name));
    }
    const int width = text::top_five_name_width(widest);
    for (const auto &entry : _page.statistics_top_rows) {
        for (const veldran::window::StatisticsTopRow &row : entry.second) {
            if (row.name) {
                row.name->setMaximumWidth(width);
            }
        }
    }
    const auto fill = [this](const std::vector<veldran::window::StatisticsTopRow> &rows, const auto &records,
                             std::size_t count) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const veldran::window::StatisticsTopRow &row = rows[i];
            if (row.name.isNull()) {
                continue;
            }
            QWidget *frame = row.name->parentWidget();
            if (i >= count) {
                frame->hide();
                continue;
            }
            frame->show();
            const auto &record = records[i];
            // A name is a file name or a speaker code: shown as it is, never as markup. The
            // label shortens it to the width the card leaves; the tooltip holds it whole.
            row.name->setTextFormat(Qt::PlainText);
            row.name->setText(record.name);
            row.name->setToolTip(_host.statistics_plain_tooltip(record.name));
            veldran::widgets::set_progress_value(row.bar, text::share_bar_value(record.share));
            row.bar->setToolTip(text::percent(record.share) + QStringLiteral(" of the entire corpus"));
            row.words->setText(text::grouped(record.words));
            row.share->setText(text::percent(record.share));
        }
    };
    fill(*text_rows, result.texts, top_count(result.texts.size()));
    if (const std::vector<veldran::window::StatisticsTopRow> *rows =
            _page.statistics_top_rows.get(QStringLiteral("speakers"))) {
        fill(*rows, result.speakers, top_count(result.speakers.size()));
    }
}

void StatisticsArea::activate_detail(const QString &kind, const QModelIndex &index)
{
    if (!index.isValid()) {
        return;
    }
    const QString target = kind == QLatin1String("texts") ? QStringLiteral("speakers") : QStringLiteral("texts");
    const QString name = index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
    QSortFilterProxyModel *proxy = _page._statistics_proxies.value(target, nullptr);
    if (name.isEmpty() || proxy == nullptr) {
        return;
    }
    if (QTabWidget *tabs = _host.statistics_tabs()) {
        tabs->setCurrentIndex(target == QLatin1String("speakers") ? 1 : 0);
    }
    QTableView *table = _page.statistics_tables.value(target, nullptr);
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex candidate = proxy->index(row, 0);
        if (candidate.data(Qt::DisplayRole).toString() == name) {
            if (table != nullptr) {
                table->setCurrentIndex(candidate);
                table->scrollTo(candidate, QAbstractItemView::PositionAtCenter);
            }
            update_detail(target, candidate);
            return;
        }
    }
}
