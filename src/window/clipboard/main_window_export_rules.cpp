// The CSV export's snapshot and atomic writer as operations of the window; one
// implementation each, in src/models/csv_export.

#include "window/core/main_window.h"

veldran::models::CsvSnapshot Main::model_csv_snapshot(QAbstractItemModel *model,
                                                      const veldran::models::CsvExportOptions &options)
{
    return veldran::models::model_csv_snapshot(model, options);
}

void Main::write_csv_atomic(const QString &destination, const QStringList &headers,
                            const std::vector<QStringList> &rows)
{
    veldran::models::write_csv_atomic(destination, headers, rows);
}
