// Showing a statistics result: overview, top five, the two tables behind sort-and-filter
// proxies, the detail panels, the filter and the state of the page's controls.

#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/statistics_shared.h"
#include "window/core/window_display_forms.h"
#include "window/statistics/statistics_part.h"

#include "analysis/statistics/corpus_statistics.h"
#include "models/statistics_table_model.h"
#include "shell/calm_results_card.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "widgets/veldran_popup_window.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_formats.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace text = veldran::statistics_text;

namespace {

using veldran::window_forms::DASH;

}  // namespace

// ---- Models and delegates ---------------------------------------------------------------------

QStandardItem *Main::_statistics_item(const QString &display, const QVariant &value)
{
    // Forwards to the area's own maker, so cells made through the window and through the area are
    // alike.
    return StatisticsArea::statistics_item(display, value);
}

// Puts a new model behind a new proxy for one kind of table ("texts" or "speakers") and retires
// the pair shown before. The order matters: the headings and filter are set before the view sees
// the model, the old pair is let go after it, and the sort, the column fit and the detail
// connection follow on the new one.
void Main::_install_statistics_model(const QString &kind, QAbstractItemModel *model, int sort_column)
{
    QTableView *table = statistics_part()._statistics_area->page().statistics_tables.value(kind, nullptr);
    if (table == nullptr) {
        return;
    }
    // The headings take their light font before the view sees the model: set afterwards,
    // each heading's change had the header lay its sections out again.
    const QFont font = StatisticsArea::light_heading_font();
    for (int column = 0; column < model->columnCount(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, font, Qt::FontRole);
    }
    auto *proxy = new veldran::models::StatisticsSortProxyModel(this);
    proxy->setSourceModel(model);
    // Rows are compared by the value under Qt::UserRole, not by the shown text: as text, 1000
    // would come before 9.
    proxy->setSortRole(Qt::UserRole);
    // With -1 the filter looks in every column, so a row stays if any of its cells matches.
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setDynamicSortFilter(true);
    // Filtered as the page is from the start: the filter that follows a new result then
    // finds it unchanged and keeps the detail the first row has shown, not building it again.
    if (controls().statistics_filter_edit) {
        proxy->setFilterRegExp(StatisticsArea::filter_pattern(controls().statistics_filter_edit->text()));
    }
    // The replaced pair is no longer shown; it goes once the view has let go of it.
    QPointer<QSortFilterProxyModel> old_proxy =
        statistics_part()._statistics_area->page()._statistics_proxies.value(kind, nullptr);
    QPointer<QAbstractItemModel> old_model =
        statistics_part()._statistics_area->page()._statistics_models.value(kind, nullptr);
    table->setModel(proxy);
    if (old_proxy) {
        old_proxy->deleteLater();
    }
    if (old_model) {
        old_model->deleteLater();
    }
    if (statistics_part().calm_statistics_card) {
        statistics_part().calm_statistics_card->update();
    }
    // Set only when it differs, since a change of font has the header work out its sizes again.
    if (table->horizontalHeader()->font() != font) {
        table->horizontalHeader()->setFont(font);
    }
    // Largest first, so row 0 of the proxy is the top entry; _populate_statistics relies on this
    // when it picks the row to show in detail.
    table->sortByColumn(sort_column, Qt::DescendingOrder);
    // Fitted once the rows are sorted: fitted before, the sort fitted the column again.
    statistics_part()._statistics_area->fit_name_column(table);
    // Recorded under the same kind, so the next install or _clear_statistics finds this pair to
    // retire.
    statistics_part()._statistics_area->page()._statistics_models[kind] = model;
    statistics_part()._statistics_area->page()._statistics_proxies[kind] = proxy;
    // Connected last because the view makes a new selection model in setModel; a connection made
    // earlier would hang on the old one and hear nothing. The kind is captured by value, as the
    // reference passed in is gone by the time a row changes.
    connect(
        table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this, kind](const QModelIndex &current) { statistics_part()._statistics_area->update_detail(kind, current); });
}

// ---- Showing a result -------------------------------------------------------------------------

void Main::StatisticsPart::_populate_statistics(const std::shared_ptr<const veldran::CorpusStatisticsRecord> &result)
{
    // A null result leaves the page as it stands; emptying it is the work of _clear_statistics.
    if (!result) {
        return;
    }
    const veldran::CorpusStatisticsOverview &overview = result->overview;
    // The first of each pair is the key of its value label on the page. A key without a label is
    // skipped, so a misspelt one shows nothing and raises no error.
    const std::pair<const char *, QString> overview_texts[] = {
        {"words", text::grouped(overview.words)},
        {"unique", text::grouped(overview.unique)},
        {"texts", text::grouped(overview.texts)},
        {"speakers", text::grouped(overview.speakers)},
        {"lexical_diversity", text::percent(overview.lexical_diversity, 1)}};
    for (const auto &entry : overview_texts) {
        if (QLabel *value =
                _statistics_area->page().statistics_overview_values.value(QString::fromLatin1(entry.first), nullptr)) {
            value->setText(entry.second);
        }
    }
    _statistics_area->show_top_five(*result);

    // The figures come as values; each table writes their texts as its rows are shown.
    // Each cell is made in its row: from a braced list every cell was copied once more.
    const auto table_row = [](const QString &name, qint64 words, double share, qint64 count, qint64 unique) {
        // The cells follow the column order: name 0, words 1, share 2, count 3, unique 4. The name
        // carries its text both as display and as value, while the figures leave the display text
        // empty. Moving a cell here means changing the headings and the percentage column below
        // too.
        StatisticsArea::StatisticsRow row;
        row.reserve(5);
        row.emplace_back(name, name);
        row.emplace_back(QString(), words);
        row.emplace_back(QString(), share);
        row.emplace_back(QString(), count);
        row.emplace_back(QString(), unique);
        return row;
    };
    std::vector<StatisticsArea::StatisticsRow> text_rows;
    text_rows.reserve(result->texts.size());
    for (const veldran::TextFileStatistics &row : result->texts) {
        // The count column differs by table: for a text it is the number of speakers, for a
        // speaker below the number of texts.
        text_rows.push_back(table_row(row.name, row.words, row.share, row.speakers, row.unique));
    }
    std::vector<StatisticsArea::StatisticsRow> speaker_rows;
    speaker_rows.reserve(result->speakers.size());
    for (const veldran::SpeakerStatistics &row : result->speakers) {
        speaker_rows.push_back(table_row(row.name, row.words, row.share, row.texts, row.unique));
    }
    const QString texts = QStringLiteral("texts");
    const QString speakers = QStringLiteral("speakers");
    const auto install = [this](const QString &kind, std::vector<StatisticsArea::StatisticsRow> rows) {
        // The rows are moved into the model, so the vectors built above must not be read after
        // this.
        _window._install_statistics_model(
            kind, _statistics_area->make_model(StatisticsArea::table_headings(kind), std::move(rows)));
        if (QTableView *table = _statistics_area->page().statistics_tables.value(kind, nullptr)) {
            // Column 2 is the share in table_row's order.
            _statistics_area->install_percentage_delegate(table, 2, kind);
            _statistics_area->install_primary_delegate(table, kind);
        }
    };
    install(texts, std::move(text_rows));
    install(speakers, std::move(speaker_rows));
    // Runs after both installs, so row 0 is the first row as sorted and filtered, not the first of
    // the record. A filter that hides every row leaves nothing to select, and that table is passed
    // over.
    for (const QString &kind : {texts, speakers}) {
        QSortFilterProxyModel *proxy = _statistics_area->page()._statistics_proxies.value(kind, nullptr);
        QTableView *table = _statistics_area->page().statistics_tables.value(kind, nullptr);
        if (proxy == nullptr || table == nullptr || proxy->rowCount() == 0) {
            continue;
        }
        const QModelIndex first = proxy->index(0, 0);
        // Must be asked before setCurrentIndex, as afterwards the two are equal. After a fresh
        // install there is no current index, so this is normally true and the change signal
        // connected in _install_statistics_model fills the detail; otherwise it is filled by hand
        // below.
        const bool moved = table->currentIndex() != first;
        table->setCurrentIndex(first);
        // A move of the current row has shown its detail already.
        if (!moved) {
            _statistics_area->update_detail(kind, first);
        }
    }
    // True even if the area has not cached the record yet, so the filter and export can open for
    // what is now shown. They still wait while a run is marked as going.
    _set_statistics_actions(true);
    // Applies the text already in the filter box to the new tables; without a box an empty text is
    // used.
    _statistics_area->filter(
        _window.controls().statistics_filter_edit ? _window.controls().statistics_filter_edit->text() : QString());
    // A view lays out new rows on a timer of its own, which came after the page's next paint
    // and painted the tables again: laid out now, that one paint draws the result whole.
    for (const QString &kind : {texts, speakers}) {
        // Either table may be missing for a kind, so each is checked on its own.
        for (QTableView *table : {_statistics_area->page().statistics_tables.value(kind, nullptr),
                                  _statistics_area->page().statistics_detail_tables.value(kind, nullptr)}) {
            if (table != nullptr) {
                table->doItemsLayout();
            }
        }
    }
}

// ---- Filter, indicator and state ----------------------------------------------------------------

void Main::update_statistics_status_indicator(const QString &state_argument, const QString &status_argument)
{
    // The dot carries the remembered state as well as the picture, so without it there is nothing
    // to update.
    if (statistics_part()._statistics_area->page().statistics_status_dot.isNull()) {
        return;
    }
    QString state = state_argument;
    // An empty state means "as before": it is taken from the property _set_statistics_actions
    // leaves on the dot, and "empty" stands in when none was ever set. An empty status likewise
    // falls back to the status label's text. Called with both empty, this redraws the dot for the
    // present look.
    if (state.isEmpty()) {
        state =
            statistics_part()._statistics_area->page().statistics_status_dot->property("statisticsState").toString();
    }
    if (state.isEmpty()) {
        state = QStringLiteral("empty");
    }
    QString status = status_argument;
    if (status.isEmpty() && statistics_part()._statistics_area->page().statistics_status_label) {
        status = statistics_part()._statistics_area->page().statistics_status_label->text();
    }
    // Set in both looks, since neither the bullet nor the icon says anything to a screen reader.
    statistics_part()._statistics_area->page().statistics_status_dot->setAccessibleName(status);
    // Outside the clarity look the dot is a plain bullet, and the tooltip is emptied so that one
    // left from the clarity look does not linger.
    if (!appearance_shared().is_clarity()) {
        statistics_part()._statistics_area->page().statistics_status_dot->setText(QStringLiteral("\u25cf"));
        statistics_part()._statistics_area->page().statistics_status_dot->setToolTip(QString());
        return;
    }
    // The fallback for a state not named below. _set_statistics_actions passes just "empty",
    // "running", "current" and "stale", so a state added there needs a branch here or it shows as
    // critical.
    QString icon = QStringLiteral("critical");
    if (state == QLatin1String("empty") || state == QLatin1String("running")) {
        icon = QStringLiteral("information");
    } else if (state == QLatin1String("current")) {
        icon = QStringLiteral("success");
    } else if (state == QLatin1String("stale")) {
        icon = QStringLiteral("warning");
    }
    statistics_part()._statistics_area->page().statistics_status_dot->setPixmap(
        VeldranPopupWindow::semantic_icon_pixmap(icon, this, 16.0));
    statistics_part()._statistics_area->page().statistics_status_dot->setToolTip(status);
}

// Works out the page's state afresh from the area, the queue and the cache, then sets the buttons,
// the filter, the status text and the dot from it. It can be called at any time and as often as
// needed; has_results only adds to what the cache says and cannot take a cached result away.
void Main::StatisticsPart::_set_statistics_actions(bool has_results)
{
    if (_window.controls().statistics_generate_button.isNull()) {
        return;
    }
    const bool running = _statistics_area->generation_running();
    const bool queued = _window.services_shared().heavy_operation_is_queued(QStringLiteral("statistics"));
    const bool exporting = _statistics_area->export_job() != nullptr;
    // Either source is enough: with nothing cached but has_results true, the page counts as having
    // results.
    const bool results = _window.statistics_shared().cached_corpus_statistics() != nullptr || has_results;
    const bool current = _statistics_area->results_current();
    // Stays enabled while the run is only queued, because the button then reads "Cancel queued"
    // and must take the click.
    _window.controls().statistics_generate_button->setEnabled(!running);
    if (_window.controls().statistics_apostrophe_rule_button) {
        _window.controls().statistics_apostrophe_rule_button->setEnabled(!running);
    }
    if (_window.controls().statistics_filter_edit) {
        _window.controls().statistics_filter_edit->setEnabled(results && !running);
    }
    if (_statistics_area->page().statistics_export_button) {
        // Stricter than the filter: a second export cannot be started while one is under way.
        _statistics_area->page().statistics_export_button->setEnabled(results && !running && !exporting);
    }
    QString state = QStringLiteral("empty");
    QString status = QStringLiteral("Not generated");
    QString button = QStringLiteral("Generate Statistics");
    // The first match wins, so the order is the rule: a run in progress hides that an older result
    // is current, and a waiting run does the same. Results that are not current come out as
    // "stale"; with none at all the "empty" defaults above stand. For example, a cached result for
    // an earlier corpus with nothing running gives "Update required".
    if (running) {
        state = QStringLiteral("running");
        status = QStringLiteral("Calculating\u2026");
        button = status;
    } else if (queued) {
        // Waiting shares the state "running", so both are styled alike and only the texts differ.
        state = QStringLiteral("running");
        status = QStringLiteral("Waiting");
        button = QStringLiteral("Cancel queued");
    } else if (current) {
        state = QStringLiteral("current");
        status = QStringLiteral("Statistics up to date");
        button = QStringLiteral("\u21bb Refresh");
    } else if (results) {
        state = QStringLiteral("stale");
        status = QStringLiteral("Update required");
        button = QStringLiteral("Refresh Statistics");
    }
    if (_statistics_area->page().statistics_status_label) {
        _statistics_area->page().statistics_status_label->setText(status);
    }
    _window.controls().statistics_generate_button->setText(button);
    // Styled by their state: restyled when it changes only, as a result shown while the run
    // is still ending leaves it "running".
    std::vector<QWidget *> restyled;
    // Cast to the common base so that both fit in one list; either may be null.
    for (QWidget *widget : {static_cast<QWidget *>(_window.controls().statistics_generate_button.data()),
                            static_cast<QWidget *>(_statistics_area->page().statistics_status_dot.data())}) {
        if (widget != nullptr && widget->property("statisticsState").toString() != state) {
            widget->setProperty("statisticsState", state);
            restyled.push_back(widget);
        }
    }
    // Given the state outright, so it does not depend on the property just written.
    _window.update_statistics_status_indicator(state, status);
    for (QWidget *widget : restyled) {
        // A style sheet rule that tests a property is not looked at again when the property
        // changes; taking the style off and putting it on again applies the new state's rule.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

// Returns the page to how it looks before any run. Views let go of their models first, then the
// models and the maps naming them go, then the area forgets its result, and the labels and
// controls come last. The closing _set_statistics_actions reads what is left, so it has to stay at
// the end.
void Main::StatisticsShared::_clear_statistics()
{
    // Stopped before the time is forgotten, so no further tick writes a time over the dash set
    // below.
    if (_window.statistics_part()._statistics_area->page().statistics_elapsed_timer) {
        _window.statistics_part()._statistics_area->page().statistics_elapsed_timer->stop();
    }
    _window.statistics_part()._statistics_area->forget_elapsed_time();
    if (_window.statistics_part()._statistics_area->page().statistics_time_label) {
        _window.statistics_part()._statistics_area->page().statistics_time_label->setText(QStringLiteral("Time: ") +
                                                                                          DASH);
    }
    for (const auto &entry : _window.statistics_part()._statistics_area->page().statistics_tables) {
        // Detached before the proxies and models are given up for deletion, so no view is left
        // reading from them.
        if (entry.second) {
            entry.second->setModel(nullptr);
        }
    }
    if (_window.statistics_part().calm_statistics_card) {
        _window.statistics_part().calm_statistics_card->update();
    }
    for (const auto &entry : _window.statistics_part()._statistics_area->page().statistics_detail_tables) {
        StatisticsArea::empty_detail_table(entry.second);
    }
    for (const auto &entry : _window.statistics_part()._statistics_area->page()._statistics_proxies) {
        if (entry.second) {
            // Deleted later, from the event loop, so signals still being handled do not meet a
            // destroyed object. An entry may already be null.
            entry.second->deleteLater();
        }
    }
    for (const auto &entry : _window.statistics_part()._statistics_area->page()._statistics_models) {
        if (entry.second) {
            entry.second->deleteLater();
        }
    }
    // Emptied so that the next _install_statistics_model finds no earlier pair and does not retire
    // these again.
    _window.statistics_part()._statistics_area->page()._statistics_models.clear();
    _window.statistics_part()._statistics_area->page()._statistics_proxies.clear();
    // Has to come before _set_statistics_actions(false): a record still cached would make the page
    // count as having results in spite of the false.
    _window.statistics_part()._statistics_area->forget_results();
    for (const auto &entry : _window.statistics_part()._statistics_area->page().statistics_overview_values) {
        if (entry.second) {
            entry.second->setText(DASH);
        }
    }
    for (const auto &entry : _window.statistics_part()._statistics_area->page().statistics_detail_names) {
        if (entry.second) {
            entry.second->setText(DASH);
            entry.second->setToolTip(QString());
        }
    }
    for (const auto &entry : _window.statistics_part()._statistics_area->page().statistics_detail_summaries) {
        if (entry.second) {
            entry.second->clear();
        }
    }
    // Each kind has its own list of top rows, and a row whose name label is gone is left out
    // whole.
    for (const auto &entry : _window.statistics_part()._statistics_area->page().statistics_top_rows) {
        for (const veldran::window::StatisticsTopRow &row : entry.second) {
            if (row.name.isNull()) {
                continue;
            }
            // The row's holder is shown again in case it was hidden, so the cleared page has its
            // full set of dashes.
            row.name->parentWidget()->show();
            // Puts the name's width limit back to 90 pixels, whatever an earlier result left
            // there.
            row.name->setMaximumWidth(90);
            row.name->setText(DASH);
            row.name->setToolTip(QString());
            row.bar->setValue(0);
            row.bar->setToolTip(QString());
            row.words->setText(DASH);
            row.share->setText(DASH);
        }
    }
    if (_window.controls().statistics_filter_edit) {
        // Cleared once the proxy map is empty, so a filter run set off by the text change has no
        // old table to work on.
        _window.controls().statistics_filter_edit->clear();
    }
    // With nothing cached, running or queued, this ends at "Not generated", with the filter and
    // export disabled.
    _window.statistics_part()._set_statistics_actions(false);
}
