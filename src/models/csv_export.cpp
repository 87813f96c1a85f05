/*
 * Turns table models and rows of text into CSV bytes and files. CsvRecordWriter encodes straight
 * into the caller's array, which it keeps longer than its content: used_ marks the real end, and
 * the array is right only after finish() or the destructor. A snapshot settles the column count
 * first, then headers, then rows; the two paged models are read through their own result calls and
 * other models cell by cell. write_csv_atomic encodes the mark, headers and rows into one buffer
 * and passes it to the file writer in large pieces.
 */
#include "models/csv_export.h"

#include "base/atomic_file.h"
#include "base/item_roles_and_limits.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "models/model_values.h"

#include <algorithm>
#include <charconv>

namespace veldran::models {

// The pointer holds only until the next call, as a resize may move the array. With 4000 of 4096
// bytes used, a request for 200 grows it to max(4200, 8192) = 8192.
char *CsvRecordWriter::room(int bytes)
{
    // A resize per field cost more than encoding a short one: the array grows in steps.
    if (out_.size() < used_ + bytes)
        out_.resize(std::max(used_ + bytes, std::max(2 * out_.size(), 4096)));
    return out_.data() + used_;
}

void CsvRecordWriter::separate()
{
    // The comma goes before every field but the first of a record, so none trails. The count is
    // raised here, which is why field() sees 1 while it handles the first field.
    if (fields_++ > 0) {
        *room(1) = ',';
        ++used_;
    }
}

void CsvRecordWriter::field(QStringView text)
{
    separate();
    // Worked out again for each field, so a second one clears it: two empty fields give a lone
    // comma, not quotation marks.
    only_field_empty_ = fields_ == 1 && text.isEmpty();
    bool quoted = false;
    bool plain = true;  // no surrogate: each unit is encoded on its own
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        quoted = quoted || unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n';
        plain = plain && !QChar::isSurrogate(unit);
    }
    if (!plain) {
        // Surrogates, paired or not, are left to Qt's encoder.
        const QByteArray bytes = text.toUtf8();
        // The worst case is a text of nothing but quotation marks, each doubled, plus the
        // enclosing pair.
        char *at = room(2 * bytes.size() + 2);
        char *const begin = at;
        if (quoted)
            *at++ = '"';
        // Bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so a byte equal to the
        // quotation mark is a real one and can be doubled without decoding.
        for (const char c : bytes) {
            if (quoted && c == '"')
                *at++ = '"';
            *at++ = c;
        }
        if (quoted)
            *at++ = '"';
        used_ += static_cast<int>(at - begin);
        return;
    }
    // A unit outside the surrogates takes at most three bytes, and quoting adds at most one more
    // per unit. For a"b the bound is 9 + 2 + 3 = 14 bytes, of which "a""b" fills 6; used_ moves
    // only by what was written.
    const int bound = 3 * static_cast<int>(text.size()) + 2 + (quoted ? static_cast<int>(text.size()) : 0);
    char *at = room(bound);
    char *const begin = at;
    if (quoted)
        *at++ = '"';
    for (const QChar c : text) {
        // One, two or three bytes by the size of the unit: U+00E9 becomes C3 A9 and U+20AC becomes
        // E2 82 AC.
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            if (quoted && unit == u'"')
                *at++ = '"';
            *at++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *at++ = static_cast<char>(0xC0 | (unit >> 6));
            *at++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            *at++ = static_cast<char>(0xE0 | (unit >> 12));
            *at++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    if (quoted)
        *at++ = '"';
    used_ += static_cast<int>(at - begin);
}

void CsvRecordWriter::field(std::int64_t number)
{
    separate();
    only_field_empty_ = false;
    // The longest 64-bit number, the lowest negative one, has 20 characters, so the conversion
    // cannot run out of room. Digits and a minus sign never need quoting.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    const auto size = static_cast<int>(written.ptr - digits);
    std::copy(digits, written.ptr, room(size));
    used_ += size;
}

void CsvRecordWriter::end_record()
{
    // A bare CRLF would read as a blank line instead of a record with one empty field. A record
    // with no fields at all has a count of 0 and stays a bare CRLF.
    if (fields_ == 1 && only_field_empty_) {
        std::copy_n("\"\"", 2, room(2));
        used_ += 2;
    }
    std::copy_n("\r\n", 2, room(2));
    used_ += 2;
    fields_ = 0;
    only_field_empty_ = false;
}

void append_csv_record(QByteArray &out, const QStringList &fields)
{
    // The writer starts at the present end of the array, so earlier records stay, and its
    // destructor trims the spare room on return.
    CsvRecordWriter writer(out);
    for (const QString &field : fields)
        writer.field(QStringView(field));
    writer.end_record();
}

QByteArray csv_record(const QStringList &fields)
{
    QByteArray out;
    append_csv_record(out, fields);
    return out;
}

QString csv_cell_text(const QAbstractItemModel &model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    // Only an invalid variant passes the search on to the next role. One that is valid but null
    // ends it, and py_str then gives an empty text.
    QVariant value = index.data(CSV_VALUE_ROLE);
    if (!value.isValid())
        value = index.data(FULL_TOKEN_TEXT_ROLE);
    if (!value.isValid())
        value = index.data(Qt::DisplayRole);
    return value.isValid() ? py_str(value) : QString();
}

int csv_column_count(const QAbstractItemModel &model, const std::optional<int> &maximum_columns)
{
    const int columns = model.columnCount();
    // A maximum above the model's own count changes nothing; one of zero or less leaves no
    // columns, since the loops over columns then never run.
    return maximum_columns ? std::min(columns, *maximum_columns) : columns;
}

QStringList csv_headers(const QAbstractItemModel &model, int column_count,
                        const std::optional<QStringList> &header_overrides)
{
    QStringList headers;
    for (int column = 0; column < column_count; ++column) {
        const QVariant header = model.headerData(column, Qt::Horizontal);
        headers << (header.isValid() ? py_str(header) : QString());
    }
    if (header_overrides) {
        // Overrides replace headers from the left. Two overrides for four columns leave the last
        // two as the model gave them, and surplus overrides are ignored.
        for (int column = 0; column < std::min(column_count, int(header_overrides->size())); ++column)
            headers[column] = header_overrides->at(column);
    }
    return headers;
}

namespace {

// The rows of a paged model in export order, counted over all its pages: every row, the
// given result rows, or the given rows of the shown page (rows off the page dropped).
template <typename ViewToResult>
std::vector<std::int64_t> rows_over_all_pages(std::int64_t total, const CsvExportOptions &options,
                                              ViewToResult view_to_result)
{
    std::vector<std::int64_t> rows;
    if (!options.rows) {
        for (std::int64_t row = 0; row < total; ++row)
            rows.push_back(row);
    } else if (options.result_rows) {
        // Result rows are taken as given, in their order and with any duplicates.
        rows = *options.rows;
    } else {
        for (const std::int64_t view_row : *options.rows) {
            const std::int64_t result = view_to_result(view_row);
            if (result >= 0)
                rows.push_back(result);
        }
    }
    return rows;
}

}  // namespace

CsvSnapshot model_csv_snapshot(QAbstractItemModel *model, const CsvExportOptions &options)
{
    CsvSnapshot snapshot;
    if (!model)
        return snapshot;
    const int column_count = csv_column_count(*model, options.maximum_columns);
    snapshot.headers = csv_headers(*model, column_count, options.header_overrides);
    if (auto *clipboard = qobject_cast<ClipboardTableModel *>(model)) {
        const auto rows =
            rows_over_all_pages(clipboard->total_row_count(), options, [clipboard](std::int64_t view_row) {
                return clipboard->global_row_for_view(static_cast<int>(view_row));
            });
        // Clipboard cells are asked for CSV_VALUE_ROLE alone, by global row, so rows outside the
        // shown page are reached too; an invalid value becomes an empty cell.
        for (const std::int64_t row : rows) {
            QStringList cells;
            for (int column = 0; column < column_count; ++column) {
                const QVariant value = clipboard->result_data(row, column, CSV_VALUE_ROLE);
                cells << (value.isValid() ? py_str(value) : QString());
            }
            snapshot.values.push_back(cells);
        }
        return snapshot;
    }
    if (auto *concordance = qobject_cast<ConcordanceTableModel *>(model)) {
        const auto rows =
            rows_over_all_pages(concordance->total_row_count(), options, [concordance](std::int64_t view_row) {
                return concordance->result_row_for_view(view_row);
            });
        for (const std::int64_t row : rows)
            snapshot.values.push_back(concordance->result_csv_values(row, column_count));
        return snapshot;
    }
    // Other models have no pages, so the given numbers are model rows and result_rows plays no
    // part.
    std::vector<std::int64_t> rows;
    if (options.rows) {
        rows = *options.rows;
    } else {
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(row);
    }
    for (const std::int64_t row : rows) {
        QStringList cells;
        for (int column = 0; column < column_count; ++column)
            cells << csv_cell_text(*model, static_cast<int>(row), column);
        snapshot.values.push_back(cells);
    }
    return snapshot;
}

void write_csv_atomic(const QString &destination, const QStringList &headers, const std::vector<QStringList> &rows)
{
    AtomicWriteOptions options;
    options.sync_file = true;
    options.create_folders = true;
    options.suffix = QStringLiteral(".exporting");
    write_file_atomically(
        destination,
        [&](AtomicFileWriter &writer) {
            // The byte order mark belongs at the very start of the file, so it goes in once, ahead
            // of the headers.
            QByteArray out = csv_byte_order_mark();
            append_csv_record(out, headers);
            for (const QStringList &row : rows) {
                append_csv_record(out, row);
                // The size is exact here because the record's writer is already gone. Pieces are
                // passed on from 1,048,576 bytes up, always at the end of a record, which keeps a
                // large table from being held in memory twice.
                if (out.size() >= (1 << 20)) {
                    writer.write(out);
                    out.clear();
                }
            }
            // Passes on what is left since the last full piece; for a table without rows that is
            // the mark and the headers.
            writer.write(out);
            return true;
        },
        options);
}

}  // namespace veldran::models
