// The widths of the concordance result columns: remembered as proportions of their own
// total, scaled to the viewport on every fit, written to the settings a moment after the
// last drag rather than on every pixel of it.

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"
#include "window/common/single_worker_queue.h"

#include <QHeaderView>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <memory>

using veldran::window::CONCORDANCE_COLUMN_COUNT;

// The host must not be null, and _owned_host has to stay declared before _host, which is bound to
// what it points at. The timers belong to the context window, and their callbacks hold a plain
// this, so the area must exist for as long as they can fire.
ConcordanceArea::ConcordanceArea(WindowContext &context, std::unique_ptr<ConcordanceHost> host)
    : _context(context), _owned_host(std::move(host)), _host(*_owned_host),
      _concordance_completion_timer(new QTimer(context.context_window())),
      _context_token_timer(new QTimer(context.context_window())),
      _concordance_column_save_timer(new QTimer(context.context_window()))
{
    _concordance_completion_timer->setSingleShot(true);
    _concordance_completion_timer->setInterval(250);
    // Repeats until it is stopped, since one look may come before the preparation has finished.
    _context_token_timer->setInterval(25);
    QObject::connect(_context_token_timer, &QTimer::timeout, context.context_window(),
                     [this] { poll_concordance_word_context_preparation(); });
    _concordance_column_save_timer->setSingleShot(true);
    _concordance_column_save_timer->setInterval(250);
    QObject::connect(_concordance_column_save_timer, &QTimer::timeout, context.context_window(),
                     [this] { save_concordance_column_proportions(); });
}

// Defined here because the header only forward declares the host and the worker queue, and their
// unique_ptr members need the complete types to delete them.
ConcordanceArea::~ConcordanceArea() = default;

void ConcordanceArea::configure_column_widths()
{
    _concordance_column_proportions = stored_concordance_column_proportions();
    _applying_concordance_column_widths = false;
    _concordance_column_fit_pending = false;
    // A second call would connect the slot again and handle each resize twice.
    QObject::connect(_host.concordance_results_table()->horizontalHeader(), &QHeaderView::sectionResized,
                     _context.context_window(), [this] { concordance_column_resized(); });
}

std::optional<ConcordanceArea::ColumnProportions> ConcordanceArea::stored_concordance_column_proportions() const
{
    const std::unique_ptr<QSettings> settings = _context.context_preferences();
    return veldran::window::parse_concordance_column_proportions(
        settings->value(WindowConstants::CONCORDANCE_COLUMN_PROPORTIONS_KEY, QString()).toString());
}

// Widths are computed from the remembered proportions, not from the widths on show, so repeated
// fits do not pile up rounding errors. The proportions themselves are left as they are.
bool ConcordanceArea::fit_concordance_columns_to_viewport()
{
    // Cleared even when the fit is refused below, or no later fit could be scheduled.
    _concordance_column_fit_pending = false;
    QTableView *table = _host.concordance_results_table();
    QHeaderView *header = table->horizontalHeader();
    if (header->count() != CONCORDANCE_COLUMN_COUNT) {
        return false;
    }
    // A viewport that has no width yet still gives the scaling a positive total.
    const int available = std::max(1, table->viewport()->width());
    const veldran::window::ColumnWidths widths =
        _concordance_column_proportions
            ? veldran::window::scaled_concordance_column_widths(*_concordance_column_proportions, available)
            : veldran::window::concordance_default_column_widths(available);
    // The fit's own resize notifications are not the user's layout.
    _applying_concordance_column_widths = true;
    for (int column = 0; column < CONCORDANCE_COLUMN_COUNT; ++column) {
        // Interactive sections keep the width they are given and can still be dragged; a stretched
        // section would take its width from the header.
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    }
    _applying_concordance_column_widths = false;
    return true;
}

bool ConcordanceArea::fit_concordance_columns_to_new_rows()
{
    // Each resized column makes the view queue a repaint of the columns from it to the
    // right edge, which comes after the first paint of the rows: all of them painted twice.
    // Held back, the view needs only its geometry brought in line, as that repaint would.
    QHeaderView *header = _host.concordance_results_table()->horizontalHeader();
    bool fitted = false;
    {
        // Silences the header for every receiver, concordance_column_resized() included. The inner
        // block ends the silence before the signal below is emitted, which would otherwise be lost
        // too.
        const QSignalBlocker quiet(header);
        fitted = fit_concordance_columns_to_viewport();
    }
    if (fitted) {
        emit header->geometriesChanged();
    }
    return fitted;
}

void ConcordanceArea::schedule_concordance_column_fit()
{
    // Three resizes in one pass of the event loop queue one fit: the first sets the flag and the
    // other two return here.
    if (_concordance_column_fit_pending) {
        return;
    }
    _concordance_column_fit_pending = true;
    // The fit clears the flag itself. If a direct fit runs first, the queued one merely repeats
    // it.
    QTimer::singleShot(0, _context.context_window(), [this] { fit_concordance_columns_to_viewport(); });
}

void ConcordanceArea::concordance_column_resized()
{
    QHeaderView *header = _host.concordance_results_table()->horizontalHeader();
    // Without the first test a fit would be remembered as a drag and saved; without the second,
    // sections the header does not have would be read.
    if (_applying_concordance_column_widths || header->count() != CONCORDANCE_COLUMN_COUNT) {
        return;
    }
    veldran::window::ColumnWidths sizes{};
    // All columns are read, because dragging one changes the total and with it the share of the
    // others: 200 of 800 is a quarter, but 200 of 1000 is a fifth.
    for (int column = 0; column < CONCORDANCE_COLUMN_COUNT; ++column) {
        sizes[static_cast<std::size_t>(column)] = header->sectionSize(column);
    }
    _concordance_column_proportions = veldran::window::proportions_of_column_sizes(sizes);
    // Starting a running timer begins its 250 ms again, so a steady drag leads to one save after
    // it pauses.
    _concordance_column_save_timer->start();
}

void ConcordanceArea::save_concordance_column_proportions()
{
    // Default widths are in use, and they are not written as if the user had chosen them.
    if (!_concordance_column_proportions) {
        return;
    }
    const std::unique_ptr<QSettings> settings = _context.context_preferences();
    settings->setValue(WindowConstants::CONCORDANCE_COLUMN_PROPORTIONS_KEY,
                       veldran::window::format_concordance_column_proportions(*_concordance_column_proportions));
    settings->sync();
}

void ConcordanceArea::flush_concordance_column_save()
{
    // An inactive timer means that no resize is waiting, so the settings are left untouched.
    if (_concordance_column_save_timer->isActive()) {
        _concordance_column_save_timer->stop();
        save_concordance_column_proportions();
    }
}

void ConcordanceArea::reset_concordance_column_widths()
{
    // Stopped first, so that a save from an earlier drag does not fire after the reset.
    _concordance_column_save_timer->stop();
    _concordance_column_proportions.reset();
    {
        const std::unique_ptr<QSettings> settings = _context.context_preferences();
        settings->remove(WindowConstants::CONCORDANCE_COLUMN_PROPORTIONS_KEY);
        settings->sync();
    }
    // With the proportions empty this takes the default widths, and its own resizes are ignored,
    // so the defaults do not come back as a stored layout.
    fit_concordance_columns_to_viewport();
    _context.show_toast(QStringLiteral("Dududividur column widths reset."));
}
