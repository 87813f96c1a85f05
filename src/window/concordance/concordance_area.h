#pragma once

// The concordance area: the order the results are shown in, kept apart from the rows so
// that a click which sorts nothing can put back the header's indicator, and the widths of
// the results columns, remembered as proportions of their own total and scaled to the
// viewport on every fit. The page's controls and the search itself are still the window's;
// the area reaches the results table through its host.

#include "window/concordance/concordance_page_rules.h"

#include <QSet>
#include <Qt>

#include <optional>

class ConcordanceHost;
class QTimer;
class WindowContext;

class ConcordanceArea {
public:
    using ColumnProportions = veldran::window::ColumnProportions;

    ConcordanceArea(WindowContext &context, ConcordanceHost &host);
    ConcordanceArea(const ConcordanceArea &) = delete;
    ConcordanceArea &operator=(const ConcordanceArea &) = delete;
    ~ConcordanceArea();

    // ---- Order of the results ----------------------------------------------------------

    // The column the results are sorted by, none in the search's own order, and its direction.
    const std::optional<int> &sort_column() const { return _concordance_sort_column; }
    Qt::SortOrder sort_order() const { return _concordance_sort_order; }
    // A click on `column` sorts it descending when it is sorted ascending now, else ascending;
    // the order is stored and the direction returned.
    Qt::SortOrder sort_by(int column);
    // Back to the search's own order; the header's indicator follows.
    void reset_sort();
    // The header flips its indicator on every click before the command runs: a click that
    // sorts nothing puts back the indicator of the stored order.
    void show_concordance_sort_indicator();
    // The columns whose heading sorts; clicks on the others are swallowed.
    const QSet<int> &sortable_columns() const { return _concordance_sortable_columns; }
    void set_sortable_columns(const QSet<int> &columns) { _concordance_sortable_columns = columns; }

    // ---- Result column widths ------------------------------------------------------------

    // Reads the stored proportions and follows the header's resizes; once, after the page
    // is built.
    void configure_column_widths();
    std::optional<ColumnProportions> stored_concordance_column_proportions() const;
    // False while the header does not have the results' columns.
    bool fit_concordance_columns_to_viewport();
    // One fit on the next pass of the event loop, however many resizes come before it.
    void schedule_concordance_column_fit();
    // A resize the user made is remembered and saved a moment after the last one.
    void concordance_column_resized();
    void save_concordance_column_proportions();
    // A save still waiting is written now; the window calls it as it closes.
    void flush_concordance_column_save();
    // Back to the default widths, forgetting the stored ones.
    void reset_concordance_column_widths();

    // What the window and its tests may see of the widths' state.
    const std::optional<ColumnProportions> &column_proportions() const { return _concordance_column_proportions; }
    void set_column_proportions(const std::optional<ColumnProportions> &proportions)
    {
        _concordance_column_proportions = proportions;
    }
    bool column_fit_pending() const { return _concordance_column_fit_pending; }
    QTimer *column_save_timer() const { return _concordance_column_save_timer; }

private:
    WindowContext &_context;
    ConcordanceHost &_host;

    std::optional<int> _concordance_sort_column;
    Qt::SortOrder _concordance_sort_order = Qt::AscendingOrder;
    QSet<int> _concordance_sortable_columns;

    std::optional<ColumnProportions> _concordance_column_proportions;
    bool _applying_concordance_column_widths = false;
    bool _concordance_column_fit_pending = false;
    // Made stopped with the area; the window is its parent.
    QTimer *_concordance_column_save_timer = nullptr;
};
