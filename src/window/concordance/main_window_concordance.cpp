// The window's concordance operations hand over to the concordance area; the window lends
// the area the results table of its form, the search controls, the jobs that name result
// rows and the word list on show, through an adapter rather than overrides on the window.

#include "window/concordance/concordance_part.h"
#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/word_list_shared.h"

#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_host.h"

#include "widgets/elegant_spin_box.h"

#include <QCheckBox>
#include <QTableView>

ConcordanceHost::~ConcordanceHost() = default;

// Holds a reference to the window and reads it anew on each call, so the area sees the table,
// controls and scope as they are at that moment. The window must outlive the adapter.
class Main::ConcordancePart::HostAdapter final : public ConcordanceHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    QTableView *concordance_results_table() const override { return _window.table_results_concordance; }
    ConcordanceTableModel *concordance_results_model() const override
    {
        // Null when the table shows another kind of model or none, so users of the host must test
        // it.
        return _window.concordance_part().concordance_results_model();
    }
    QString concordance_context_mode() const override { return _window.concordance_shared().context_mode; }
    int concordance_context_characters() const override { return _window.controls().spin_context_chars->value(); }
    bool concordance_keep_apostrophe_forms() const override { return _window.shared_state.keep_apostrophe_forms; }
    bool concordance_case_sensitive() const override
    {
        // A check box that does not exist counts as switched off.
        return _window.controls().check_case_sensitive != nullptr &&
               _window.controls().check_case_sensitive->isChecked();
    }
    bool concordance_searches_comments() const override
    {
        return _window.controls().check_search_comments != nullptr &&
               _window.controls().check_search_comments->isChecked();
    }
    // They name result rows by position, so the order must stay until they are done.
    bool result_row_job_pending() const override
    {
        // The two operation keys whose work refers to result rows; other heavy operations do not
        // hold back a new order.
        const auto names_rows = [](const QString &key) {
            return key == QStringLiteral("csv_export") || key == QStringLiteral("clipboard_add");
        };
        const auto &active = _window.services_shared().active_heavy_operation();
        // A CSV export can show up as a job object or as the active heavy operation, so both are
        // looked at. The active operation may be empty and is tested before its key is read.
        if (_window.clipboard_shared().csv_export_job() != nullptr || (active && names_rows(active->key))) {
            return true;
        }
        // Waiting jobs count as well as running ones: a reorder between queueing and start would
        // change which rows the positions mean.
        return _window.services_shared().heavy_operation_is_queued(QStringLiteral("csv_export")) ||
               _window.services_shared().heavy_operation_is_queued(QStringLiteral("clipboard_add"));
    }
    QAbstractItemModel *word_list_table_model() const override
    {
        return _window.word_list_shared().word_list_proxy_model();
    }
    bool word_list_counted_for_current_scope() const override
    {
        // A stale list is refused before the scopes are compared, since equal scopes would not
        // make its counts current.
        if (_window.word_list_shared().word_list_generation_stale()) {
            return false;
        }
        const auto &generated = _window.word_list_shared().word_list_generated_scope();
        // Without a generated scope there is no list to speak of, and the answer is false.
        return generated && *generated == _window.concordance_shared().word_list_generation_scope();
    }
    int corpus_revision() const override { return _window.shared_state._corpus_revision; }
    void sync_concordance_pager() override { _window.sync_concordance_pager(); }
    void sync_results_actions() override { _window.sync_calm_results_actions(); }
    int result_check_column(const QAbstractItemModel *model) const override
    {
        // The check column is looked up by its heading, the ballot box sign, and not by a fixed
        // number.
        return Main::model_column(model, QStringLiteral("\u2611"));
    }

private:
    Main &_window;
};

std::unique_ptr<ConcordanceArea> Main::ConcordancePart::make_concordance_area()
{
    // The area takes ownership of the adapter, so the adapter lives as long as the area that asks
    // it.
    return std::make_unique<ConcordanceArea>(_window, std::make_unique<HostAdapter>(_window));
}

void Main::ConcordancePart::configure_concordance_results()
{
    _concordance_area->configure_column_widths();
    _window.table_results_concordance->setSelectionBehavior(QAbstractItemView::SelectRows);
    _window.table_results_concordance->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both filters are needed: key events go to the table itself, while mouse events go to its
    // viewport.
    _window.table_results_concordance->installEventFilter(&_window);
    _window.table_results_concordance->viewport()->installEventFilter(&_window);
    // With this policy the table emits customContextMenuRequested in place of handling the menu
    // itself.
    _window.table_results_concordance->setContextMenuPolicy(Qt::CustomContextMenu);
}

ConcordancePage &Main::ConcordanceShared::concordance_page() const
{
    // The page record belongs to the area, so make_concordance_area() must have run and its result
    // been stored before anyone asks for it.
    return _window.concordance_part()._concordance_area->page();
}

void Main::concordance_column_resized() { concordance_part()._concordance_area->concordance_column_resized(); }

veldran::window::ColumnWidths Main::scaled_concordance_column_widths(
    const veldran::window::ColumnProportions &proportions, int available_width)
{
    return veldran::window::scaled_concordance_column_widths(proportions, available_width);
}

bool Main::ConcordanceShared::concordance_column_widths_remembered() const
{
    // Remembered means that proportions are held at all; their values are not compared with the
    // default layout.
    return _window.concordance_part()._concordance_area->column_proportions().has_value();
}

void Main::ConcordanceShared::reset_concordance_column_widths()
{
    _window.concordance_part()._concordance_area->reset_concordance_column_widths();
}

bool Main::ConcordanceShared::concordance_cancel_pending() const
{
    return _window.concordance_part()._concordance_area->cancel_pending();
}

bool Main::ConcordanceShared::concordance_between_markers_active() const
{
    return _window.concordance_part()._concordance_area->between_markers_active();
}

void Main::ConcordanceShared::set_concordance_between_markers_active(bool active)
{
    _window.concordance_part()._concordance_area->set_between_markers_active(active);
}

bool Main::ConcordanceShared::concordance_publication_waiting() const
{
    // Waiting is read from the request id: while the area holds one, a completed search has still
    // to be published.
    return _window.concordance_part()._concordance_area->completion_request_id().has_value();
}

std::optional<double> &Main::ConcordanceShared::concordance_started_at()
{
    // Hands out the area's own optional by reference, so a caller can set or clear the start time
    // through this call.
    return _window.concordance_part()._concordance_area->started_at();
}
