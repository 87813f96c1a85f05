// The window's hand-overs to the concordance results' order and checks, and the export of
// the checked rows.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"

#include "models/concordance_table_model.h"
#include "window/concordance/concordance_area.h"

#include <QThread>

ConcordanceTableModel *Main::ConcordancePart::concordance_results_model() const
{
    // The cast gives null when the table has no model or one of another kind; callers have to test
    // for that.
    return qobject_cast<ConcordanceTableModel *>(_window.table_results_concordance->model());
}

bool Main::ConcordanceShared::concordance_search_running()
{
    return _window.concordance_part()._concordance_area->search_running();
}

bool Main::ConcordanceShared::select_all_concordance_results()
{
    return _window.concordance_part()._concordance_area->select_all_results();
}

void Main::reorder_concordance_rows(std::optional<int> column, Qt::SortOrder order)
{
    // An empty column is passed on as it is, so the area decides what an order without a column
    // means.
    concordance_part()._concordance_area->reorder_rows(column, order);
}

void Main::ConcordanceShared::reset_concordance_sort_state()
{
    _window.concordance_part()._concordance_area->reset_sort_state();
}

QVariant Main::ConcordancePart::export_conc_results()
{
    ConcordanceTableModel *model = _window.concordance_part().concordance_results_model();
    // A missing model and an empty one get the same message, and false is returned without opening
    // an export.
    if (model == nullptr || model->rowCount() == 0) {
        _window.services_shared().display_file_status(QStringLiteral("There are no concordance results to export."));
        return false;
    }
    const veldran::models::ConcordanceResultRows rows = model->checked_rows();
    // Rows without a check are not exported, so a table with results but no checks stops here with
    // its own message.
    if (rows.empty()) {
        _window.services_shared().display_file_status(
            QStringLiteral("Select one or more concordance results using the checkboxes first."));
        return false;
    }
    const QString suggested = _window.suggested_csv_filename(QStringLiteral("Dududividur \u2014 Selected"),
                                                             _window.services_shared().concordance_export_query());
    veldran::models::CsvExportOptions options;
    options.rows = rows.to_vector();
    // The check boxes sit in column 6, so a limit of 6 leaves the text columns 0 to 5.
    options.maximum_columns = 6;
    options.result_rows = true;
    return _window.export_model_to_csv(model, suggested, options);
}

void Main::ConcordanceShared::stop_thread(QThread *thread)
{
    if (thread == nullptr) {
        return;
    }
    // A running QThread must not be destroyed. quit() ends its event loop and wait() blocks the
    // caller until run() has returned, with no time limit.
    if (thread->isRunning()) {
        thread->quit();
        thread->wait();
    }
    // Deletion is left to the event loop; the caller must not use the pointer after this call.
    thread->deleteLater();
}
