// The window's concordance operations hand over to the concordance area; the window lends
// the area the results table of its form.

#include "window/core/main_window.h"

#include "window/concordance/concordance_area.h"

#include "widgets/elegant_spin_box.h"

#include <QTableView>

void Main::configure_concordance_results()
{
    _concordance_area->configure_column_widths();
    table_results_concordance->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_results_concordance->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_results_concordance->installEventFilter(this);
    table_results_concordance->viewport()->installEventFilter(this);
    table_results_concordance->setContextMenuPolicy(Qt::CustomContextMenu);
}

ConcordancePage &Main::concordance_page() const { return _concordance_area->page(); }

void Main::concordance_column_resized() { _concordance_area->concordance_column_resized(); }

veldran::window::ColumnWidths Main::scaled_concordance_column_widths(
    const veldran::window::ColumnProportions &proportions, int available_width)
{
    return veldran::window::scaled_concordance_column_widths(proportions, available_width);
}

bool Main::concordance_column_widths_remembered() const { return _concordance_area->column_proportions().has_value(); }

void Main::reset_concordance_column_widths() { _concordance_area->reset_concordance_column_widths(); }

bool Main::concordance_cancel_pending() const { return _concordance_area->cancel_pending(); }

bool Main::concordance_between_markers_active() const { return _concordance_area->between_markers_active(); }

void Main::set_concordance_between_markers_active(bool active)
{
    _concordance_area->set_between_markers_active(active);
}

bool Main::concordance_publication_waiting() const { return _concordance_area->completion_request_id().has_value(); }

std::optional<double> &Main::concordance_started_at() { return _concordance_area->started_at(); }

QTableView *Main::concordance_results_table() const { return table_results_concordance; }

QString Main::concordance_context_mode() const { return context_mode; }

int Main::concordance_context_characters() const { return spin_context_chars->value(); }

bool Main::concordance_keep_apostrophe_forms() const { return keep_apostrophe_forms; }
