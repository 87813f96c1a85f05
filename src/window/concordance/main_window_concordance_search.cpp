// The results header's swallowing of clicks on headings that do not sort, and the services
// the concordance commands reach the window through.

#include "window/core/main_window.h"

#include "models/concordance_table_model.h"

#include <QHeaderView>
#include <QMouseEvent>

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
