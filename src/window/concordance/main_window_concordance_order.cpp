// The order of the concordance results (header clicks, restore, reset) and the commands
// over all their check marks: select all and export of the checked rows.

#include "window/core/main_window.h"

#include "models/concordance_table_model.h"
#include "window/concordance/concordance_area.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace {

// Reached through the members, never by object name: the concordance page renames the
// indicator's stack and pages when it takes them over.
void show_order_page(QWidget *stack, QWidget *page)
{
    auto *pages = qobject_cast<QStackedWidget *>(stack);
    if (pages != nullptr && page != nullptr) {
        pages->setCurrentWidget(page);
    }
}

const QString &job_refusal()
{
    static const QString text = QStringLiteral("Sorting will be available when the current job is complete.");
    return text;
}

QtMessageHandler previous_message_handler = nullptr;

}  // namespace

ConcordanceTableModel *Main::concordance_results_model() const
{
    return qobject_cast<ConcordanceTableModel *>(table_results_concordance->model());
}

bool Main::concordance_search_running() { return _concordance_area->search_running(); }

bool Main::select_all_concordance_results()
{
    ConcordanceTableModel *model = concordance_results_model();
    if (model == nullptr || model->total_row_count() == 0 || model->checked_count() == model->total_row_count()) {
        return false;
    }
    // One flag for every result on every page: constant time whatever their number. The
    // results actions follow the model's itemChanged, which the concordance page connects
    // when it shows the model.
    model->set_all_checked(true);
    return true;
}

bool Main::concordance_result_row_job_pending() const
{
    const auto names_rows = [](const QString &key) {
        return key == QStringLiteral("csv_export") || key == QStringLiteral("clipboard_add");
    };
    const auto &active = active_heavy_operation();
    if (csv_export_job() != nullptr || (active && names_rows(active->key))) {
        return true;
    }
    return heavy_operation_is_queued(QStringLiteral("csv_export")) ||
           heavy_operation_is_queued(QStringLiteral("clipboard_add"));
}

void Main::sort_concordance_by_header(int column)
{
    ConcordanceTableModel *model = concordance_results_model();
    if (model == nullptr) {
        _concordance_area->show_concordance_sort_indicator();
        return;
    }
    const bool refuse_search = concordance_search_running();
    if (refuse_search || concordance_result_row_job_pending()) {
        _concordance_area->show_concordance_sort_indicator();
        show_toast(refuse_search ? QStringLiteral("Sorting will be available when the search is complete.")
                                 : job_refusal(),
                   3000);
        return;
    }
    const QString heading = model->headerData(column, Qt::Horizontal).toString();
    static const QStringList sortable = {QStringLiteral("Speaker"), QStringLiteral("Token"), QStringLiteral("Source"),
                                         QStringLiteral("Line")};
    if (!sortable.contains(heading)) {
        _concordance_area->show_concordance_sort_indicator();
        return;
    }
    const Qt::SortOrder order = _concordance_area->sort_by(column);
    reorder_concordance_rows(column, order);
    QHeaderView *header = table_results_concordance->horizontalHeader();
    header->setSortIndicator(column, order);
    header->setSortIndicatorShown(true);
    if (concordance_page().label_concordance_order != nullptr) {
        concordance_page().label_concordance_order->setText(veldran::window::concordance_order_label(heading, order));
    }
    show_order_page(concordance_page().concordance_order_stack, concordance_page().concordance_order_sorted_page);
    table_results_concordance->scrollToTop();
}

void Main::reorder_concordance_rows(std::optional<int> column, Qt::SortOrder order)
{
    ConcordanceTableModel *model = concordance_results_model();
    if (model != nullptr && model->total_row_count() >= 2) {
        model->sort_rows(column, order);
    }
}

void Main::restore_concordance_original_order()
{
    if (concordance_result_row_job_pending()) {
        show_toast(job_refusal(), 3000);
        return;
    }
    reorder_concordance_rows(std::nullopt, Qt::AscendingOrder);
    reset_concordance_sort_state();
    table_results_concordance->scrollToTop();
}

void Main::reset_concordance_sort_state()
{
    _concordance_area->reset_sort();
    if (concordance_page().label_concordance_order != nullptr) {
        concordance_page().label_concordance_order->clear();
    }
    show_order_page(concordance_page().concordance_order_stack, concordance_page().concordance_order_original_page);
}

void Main::suppress_qt_warnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("QVector<int>"))) {
        return;
    }
    if (previous_message_handler != nullptr) {
        previous_message_handler(type, context, message);
    }
}

void Main::select_all_check_boxes()
{
    // Installed once and chained, so that every other message still reaches the handler
    // before it (the crash diagnostics read them).
    static std::once_flag installed;
    std::call_once(installed, []() { previous_message_handler = qInstallMessageHandler(suppress_qt_warnings); });
    ConcordanceTableModel *model = concordance_results_model();
    if (model == nullptr || model->rowCount() == 0) {
        return;
    }
    if (model->checked_count() != model->total_row_count()) {
        select_all_concordance_results();
    } else {
        model->set_all_checked(false);
    }
}

QVariant Main::export_conc_results()
{
    ConcordanceTableModel *model = concordance_results_model();
    if (model == nullptr || model->rowCount() == 0) {
        display_file_status(QStringLiteral("There are no concordance results to export."));
        return false;
    }
    const veldran::models::ConcordanceResultRows rows = model->checked_rows();
    if (rows.empty()) {
        display_file_status(QStringLiteral("Select one or more concordance results using the checkboxes first."));
        return false;
    }
    const QString suggested =
        suggested_csv_filename(QStringLiteral("Dududividur \u2014 Selected"), concordance_export_query());
    veldran::models::CsvExportOptions options;
    options.rows = rows.to_vector();
    options.maximum_columns = 6;
    options.result_rows = true;
    return export_model_to_csv(model, suggested, options);
}

void Main::stop_thread(QThread *thread)
{
    if (thread == nullptr) {
        return;
    }
    if (thread->isRunning()) {
        thread->quit();
        thread->wait();
    }
    thread->deleteLater();
}
