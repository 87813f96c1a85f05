// The concordance search on its worker thread, the publication of its results model, and
// the results header's swallowing of clicks on headings that do not sort.

#include "window/main_window.h"

#include "models/concordance_table_model.h"
#include "window/concordance_table_worker.h"
#include "worker/analysis_thread.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QThread>


bool Main::start_concordance_search_thread(const veldran::WorkerFields &fields)
{
    // Once the window closes no search starts: nothing could wait for its thread.
    if (_analyses_shut_down || concordance_search_running()) {
        return false;
    }
    auto *worker = new ConcordanceTableWorker(fields);
    // Queued: the model arrives on this thread, where the search moved it.
    connect(worker, &veldran::Worker::conc_attributes, this, [this](qint64, double, QObject *model) {
        // A search the close cancelled may still have sent its model: it is never shown.
        if (_analyses_shut_down) {
            delete model;
            return;
        }
        show_concordance_results(model);
    });
    _concordance_cancellation = worker->cancellation();
    QThread *thread = veldran::new_analysis_thread(worker, &veldran::Worker::run_concordance_safely, this,
                                                   [](const QString &, const QString &, const QVariantList &) {});
    conc_thread = thread;
    conc_worker = worker;
    thread->start();
    return true;
}

void Main::show_concordance_results(QObject *result_model)
{
    auto *incoming = qobject_cast<ConcordanceTableModel *>(result_model);
    if (incoming == nullptr) {
        delete result_model;
        return;
    }
    if (ConcordanceTableModel *shown = concordance_results_model()) {
        // The pager and the results actions stay connected to the model shown.
        shown->replace_results_from(incoming);
        incoming->release_storage();
        delete incoming;
    } else {
        QAbstractItemModel *previous = table_results_concordance->model();
        incoming->setParent(table_results_concordance);
        table_results_concordance->setModel(incoming);
        if (previous != nullptr && previous->parent() == table_results_concordance) {
            previous->deleteLater();
        }
    }
    apply_model_appearance(concordance_results_model(), 2);
    reset_concordance_sort_state();
    connect_concordance_pager_model(concordance_results_model());
    fit_concordance_columns_to_viewport();
    sync_calm_results_actions();
}

bool Main::filter_concordance_header_event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    const int x = static_cast<QMouseEvent *>(event)->pos().x();
    if (concordance_header_click_passes(table_results_concordance->horizontalHeader(), x,
                                        _concordance_sortable_columns)) {
        return false;
    }
    event->accept();
    return true;
}

void Main::configure_concordance_results_services()
{
    concordance_services.show_toast = [this](const QString &message, int milliseconds) {
        show_toast(message, milliseconds);
    };
    concordance_services.display_file_status = [this](const QString &message) { display_file_status(message); };
    concordance_services.suggested_csv_filename = [this](const QString &export_type) {
        return suggested_csv_filename(export_type, concordance_export_query());
    };
    concordance_services.export_model_to_csv = [this](QAbstractItemModel *model, const QString &suggested_filename,
                                                      const veldran::models::ConcordanceResultRows &rows,
                                                      int maximum_columns, bool result_rows) -> QVariant {
        veldran::models::CsvExportOptions options;
        options.rows = rows.to_vector();
        options.maximum_columns = maximum_columns;
        options.result_rows = result_rows;
        return export_model_to_csv(model, suggested_filename, options);
    };
}
