// The worker's CSV exports of an item model: comma-separated records ended by CR LF, a
// field quoted only when it holds a comma, a double quote or a line break, UTF-8 without a
// byte order mark. The file is written beside the target and moved over it when complete,
// so a failed export leaves the target as it was.

#include "base/atomic_file.h"
#include "worker/plain_value_text.h"
#include "worker/worker.h"

#include <QAbstractItemModel>

namespace veldran {

namespace {

// The column that holds a row's check box in the tables this export is made for.
constexpr int CHECK_COLUMN = 6;

QString csv_text(const QVariant &value) { return plain_value_text(value).value_or(value.toString()); }

void append_field(QString &record, const QString &field)
{
    const bool quoted = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                        field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!quoted) {
        record += field;
        return;
    }
    record += QLatin1Char('"');
    record += QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    record += QLatin1Char('"');
}

void write_record(AtomicFileWriter &writer, const QStringList &fields)
{
    QString record;
    if (fields.size() == 1 && fields.front().isEmpty()) {
        // A lone empty field is quoted, so that the record is not read as an empty line.
        record = QStringLiteral("\"\"");
    } else {
        for (int column = 0; column < fields.size(); ++column) {
            if (column > 0) {
                record += QLatin1Char(',');
            }
            append_field(record, fields[column]);
        }
    }
    record += QStringLiteral("\r\n");
    writer.write(record.toUtf8());
}

bool write_model(QAbstractItemModel *model, const std::optional<QString> &path, bool selected_only)
{
    if (model == nullptr || !path || path->isEmpty()) {
        return false;
    }
    AtomicWriteOptions options;
    options.sync_file = true;
    AtomicFileWriter writer(*path, options);
    const int columns = selected_only ? model->columnCount() - 1 : model->columnCount();
    QStringList fields;
    for (int column = 0; column < columns; ++column) {
        fields << csv_text(model->headerData(column, Qt::Horizontal, Qt::DisplayRole));
    }
    write_record(writer, fields);
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (selected_only) {
            const QModelIndex check = model->index(row, CHECK_COLUMN);
            if (!check.isValid()) {
                // A row without its check cell cannot be told to be selected or not.
                return false;
            }
            if (check.data(Qt::CheckStateRole).toInt() != Qt::Checked) {
                continue;
            }
        }
        fields.clear();
        for (int column = 0; column < columns; ++column) {
            fields << csv_text(model->index(row, column).data(Qt::DisplayRole));
        }
        write_record(writer, fields);
    }
    writer.commit();
    return true;
}

}  // namespace

void Worker::write_csv(bool selected_only)
{
    bool written = false;
    try {
        written = write_model(fields_.source_model, fields_.file_path, selected_only);
    } catch (const std::exception &) {
        // Reported by the outcome 0 alone.
    }
    if (selected_only) {
        emit export_selected(written ? 1 : 0);
    } else {
        emit export_all(written ? 1 : 0);
    }
}

void Worker::export_to_csv() { write_csv(false); }

void Worker::export_selected_to_csv() { write_csv(true); }

}  // namespace veldran
