// The widths of the concordance result columns: remembered as proportions of their own
// total, scaled to the viewport on every fit, written to the settings a moment after the
// last drag rather than on every pixel of it.

#include "window/core/main_window.h"

#include "window/concordance/concordance_page_rules.h"

#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QTimer>

using veldran::window::CONCORDANCE_COLUMN_COUNT;

void Main::configure_concordance_results()
{
    // Empty when nothing usable is stored; the fit then takes the default widths.
    _concordance_column_proportions = stored_concordance_column_proportions();
    _applying_concordance_column_widths = false;
    _concordance_column_fit_pending = false;
    _concordance_column_save_timer = new QTimer(this);
    _concordance_column_save_timer->setSingleShot(true);
    // Each resize restarts the timer, so resizes at 0, 100 and 200 ms lead to one write at about
    // 450 ms.
    _concordance_column_save_timer->setInterval(250);
    connect(_concordance_column_save_timer, &QTimer::timeout, this, &Main::save_concordance_column_proportions);
    connect(table_results_concordance->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { concordance_column_resized(); });
    table_results_concordance->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_results_concordance->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_results_concordance->installEventFilter(this);
    table_results_concordance->viewport()->installEventFilter(this);
    table_results_concordance->setContextMenuPolicy(Qt::CustomContextMenu);
}

std::optional<std::array<double, 7>> Main::stored_concordance_column_proportions()
{
    const std::unique_ptr<QSettings> settings = window_preferences();
    // A missing key reaches the parser as an empty string, so a first run takes the same path as
    // later ones.
    return veldran::window::parse_concordance_column_proportions(
        settings->value(CONCORDANCE_COLUMN_PROPORTIONS_KEY, QString()).toString());
}

bool Main::fit_concordance_columns_to_viewport()
{
    // Lowered before the early return below, or a fit that finds the wrong column count would
    // block every later scheduled one.
    _concordance_column_fit_pending = false;
    QHeaderView *header = table_results_concordance->horizontalHeader();
    // The widths are made for a fixed number of columns, so a table with another model is left as
    // it is.
    if (header->count() != CONCORDANCE_COLUMN_COUNT) {
        return false;
    }
    // A table not yet laid out can have a viewport 0 px wide; the scaling then works with 1.
    const int available = std::max(1, table_results_concordance->viewport()->width());
    const veldran::window::ColumnWidths widths =
        _concordance_column_proportions
            ? veldran::window::scaled_concordance_column_widths(*_concordance_column_proportions, available)
            : veldran::window::concordance_default_column_widths(available);
    // The fit's own resize notifications are not the user's layout.
    _applying_concordance_column_widths = true;
    for (int column = 0; column < CONCORDANCE_COLUMN_COUNT; ++column) {
        // Interactive mode lets the width set here hold and still leaves the edge free to drag.
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    }
    _applying_concordance_column_widths = false;
    return true;
}

void Main::schedule_concordance_column_fit()
{
    // Several requests in one turn of the event loop lead to one fit, which runs once control is
    // back in the loop and pending layout work has had its chance.
    if (_concordance_column_fit_pending) {
        return;
    }
    _concordance_column_fit_pending = true;
    QTimer::singleShot(0, this, [this] { fit_concordance_columns_to_viewport(); });
}

void Main::concordance_column_resized()
{
    QHeaderView *header = table_results_concordance->horizontalHeader();
    // Resizes made by the fit itself are ignored here. Otherwise rounded pixel widths would
    // replace the remembered proportions at each change of the window's size.
    if (_applying_concordance_column_widths || header->count() != CONCORDANCE_COLUMN_COUNT) {
        return;
    }
    veldran::window::ColumnWidths sizes{};
    for (int column = 0; column < CONCORDANCE_COLUMN_COUNT; ++column) {
        sizes[static_cast<std::size_t>(column)] = header->sectionSize(column);
    }
    // The proportions change at once and only the write waits, so a fit that comes before the save
    // already uses the new layout.
    _concordance_column_proportions = veldran::window::proportions_of_column_sizes(sizes);
    if (_concordance_column_save_timer != nullptr) {
        _concordance_column_save_timer->start();
    }
}

void Main::save_concordance_column_proportions()
{
    // Nothing is held after a reset, and then no key is written.
    if (!_concordance_column_proportions) {
        return;
    }
    const std::unique_ptr<QSettings> settings = window_preferences();
    settings->setValue(CONCORDANCE_COLUMN_PROPORTIONS_KEY,
                       veldran::window::format_concordance_column_proportions(*_concordance_column_proportions));
    settings->sync();
}

void Main::reset_concordance_column_widths()
{
    // A save still waiting from an earlier drag is called off before the key is removed.
    if (_concordance_column_save_timer != nullptr) {
        _concordance_column_save_timer->stop();
    }
    // Must be emptied before the fit below, which would otherwise scale the old proportions again
    // instead of taking the defaults.
    _concordance_column_proportions.reset();
    {
        const std::unique_ptr<QSettings> settings = window_preferences();
        settings->remove(CONCORDANCE_COLUMN_PROPORTIONS_KEY);
        // Written out now, so the removal does not wait for a later flush.
        settings->sync();
    }
    fit_concordance_columns_to_viewport();
    show_toast(QStringLiteral("Dududividur column widths reset."));
}

veldran::window::ColumnWidths Main::scaled_concordance_column_widths(
    const veldran::window::ColumnProportions &proportions, int available_width)
{
    return veldran::window::scaled_concordance_column_widths(proportions, available_width);
}
