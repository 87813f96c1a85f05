#pragma once

// The one CSV format every export writes: UTF-8 with a byte order mark, commas, fields
// quoted only when they hold a comma, a quotation mark, CR or LF (quotes doubled inside),
// CRLF after every record, and a record of one empty field written as "". A table becomes
// headers and text rows by one cell rule: CSV_VALUE_ROLE, else FULL_TOKEN_TEXT_ROLE, else
// the display text.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace veldran::models {

struct CsvSnapshot {
    QStringList headers;
    std::vector<QStringList> values;
};

// Options shared by the immediate export and the sliced job.
struct CsvExportOptions {
    // Rows to export; unset means every row. Clipboard rows are global rows when
    // result_rows is set, else rows of the shown page.
    std::optional<std::vector<std::int64_t>> rows;
    std::optional<int> maximum_columns;
    std::optional<QStringList> header_overrides;
    bool result_rows = false;
};

// Records written field by field into `out`, as UTF-8: what append_csv_record writes,
// without a list of texts per record. `out` grows ahead of what is written and holds just
// the records once finish() is called or the writer is gone.
class CsvRecordWriter {
public:
    explicit CsvRecordWriter(QByteArray &out) : out_(out), used_(out.size()) {}
    ~CsvRecordWriter() { finish(); }
    CsvRecordWriter(const CsvRecordWriter &) = delete;
    CsvRecordWriter &operator=(const CsvRecordWriter &) = delete;
    void field(QStringView text);
    void field(std::int64_t number);
    // The CRLF terminator; the next field begins another record.
    void end_record();
    // Cuts `out` back to the records written so far.
    void finish() { out_.resize(used_); }

private:
    void separate();
    // Room for `bytes` more bytes after what was written; the caller moves used_ past
    // what it wrote.
    char *room(int bytes);

    QByteArray &out_;
    int used_ = 0;
    int fields_ = 0;
    bool only_field_empty_ = false;
};

// One record with its CRLF terminator, as UTF-8.
void append_csv_record(QByteArray &out, const QStringList &fields);
QByteArray csv_record(const QStringList &fields);
inline const QByteArray &csv_byte_order_mark()
{
    static const QByteArray bom("\xEF\xBB\xBF");
    return bom;
}

// A cell's exported text by the cell rule.
QString csv_cell_text(const QAbstractItemModel &model, int row, int column);

// Exported columns, their header texts and the rows in export order (global clipboard
// rows for the clipboard, given numbers or 0..rowCount-1 for other models).
int csv_column_count(const QAbstractItemModel &model, const std::optional<int> &maximum_columns);
QStringList csv_headers(const QAbstractItemModel &model, int column_count,
                        const std::optional<QStringList> &header_overrides);

CsvSnapshot model_csv_snapshot(QAbstractItemModel *model, const CsvExportOptions &options = CsvExportOptions());

// Writes the file through a hidden ".<name>.<32 hex>.exporting" file beside it, synced and
// renamed over the destination; a failure leaves the destination as it was and removes
// the temporary file. Missing folders are created.
void write_csv_atomic(const QString &destination, const QStringList &headers, const std::vector<QStringList> &rows);

}  // namespace veldran::models
