#pragma once

// The statistics workbook: the corpus statistics as an XLSX package with the sheets
// "Summary", "Text Files" and "Speakers". The XML is written by hand and streamed row by
// row into the deflated ZIP entries of a hidden temporary file beside the destination,
// which replaces the destination only when the whole package is written.

#include "analysis/statistics/corpus_statistics.h"
#include "base/cancel_event.h"
#include "base/error.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace veldran {

class ZipWriter;

// Unwinds a cooperatively cancelled export; only the export worker catches it.
VELDRAN_DECLARE_ERROR(StatisticsWorkbookExportCancelled, Error);

// A cell's value: absent (no cell element), a boolean, an integer, a real number or text.
using WorkbookCellValue = std::variant<std::monostate, bool, qint64, double, QString>;

// The named values of the export. A fallback applies only where a value is absent; a
// present value is written as it is, even empty.
struct StatisticsWorkbookMetadata {
    std::optional<QString> project;
    // A local date-time without zone (written as a spreadsheet date), or any text.
    std::variant<std::monostate, QDateTime, QString> generated_at;
    std::optional<QString> scope;
    std::optional<QString> apostrophe_rule;
    std::optional<QString> version;
    std::optional<QString> accent;  // hexadecimal colour text such as "#CC3264"
};

// One row of the summary sheet: values of columns A, B, ...; a style per value (empty for
// a blank row); a height in points or the sheet's default.
struct WorkbookSummaryRow {
    std::vector<WorkbookCellValue> values;
    std::vector<int> styles;
    std::optional<double> height;
};

// The headers and value rows of a table sheet; every value row is as long as the headers.
struct WorkbookTable {
    std::vector<QString> headers;
    std::vector<std::vector<WorkbookCellValue>> rows;
};

class StatisticsWorkbookWriter {
public:
    static constexpr char XML_HEADER[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    static constexpr char SPREADSHEET_NS[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    static constexpr char RELATIONSHIP_NS[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The most characters (code points) one breakdown cell holds.
    static constexpr int BREAKDOWN_CHARACTER_LIMIT = 30000;
    // The most UTF-16 units a spreadsheet keeps in one cell: a workbook with a longer text
    // is reported as damaged, so a longer text keeps its first units (a speaker code in a
    // transcript has no length limit).
    static constexpr int CELL_UNIT_LIMIT = 32767;
    // How many of the text's units a cell keeps: all, or CELL_UNIT_LIMIT at most, never
    // half a surrogate pair.
    static int cell_units(const QChar *units, int size);

    // Receives the stage text, the units of work done and their total.
    using ProgressCallback = std::function<void(const QString &stage, int processed, int total)>;

    // Touches no file; the temporary file's name is fixed here. `cancel_requested` is
    // polled at fixed points (the export passes a test of its shared cancel event); without
    // it the export is never cancelled.
    StatisticsWorkbookWriter(QString destination, CorpusStatisticsRecordPtr statistics,
                             StatisticsWorkbookMetadata metadata, ProgressCallback progress = ProgressCallback(),
                             CancelCallback cancel_requested = CancelCallback());

    const QString &destination() const { return destination_; }
    // ".<destination file name>.<32 hex digits>.exporting" in the destination's folder.
    const QString &temporary() const { return temporary_; }
    // 1 (the summary) + one unit per text-file row + one per speaker row.
    int total() const { return total_; }
    int processed() const { return processed_; }

    // ---- markup primitives; every result is UTF-8 text ----------------------------------

    // A character that XML 1.0 does not allow in text (an unpaired surrogate counts).
    static bool is_invalid_xml(char32_t c)
    {
        return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || (c >= 0xD800 && c <= 0xDFFF) ||
               c == 0xFFFE || c == 0xFFFF;
    }
    // The value as element content: a false value (absent, empty, zero, false) gives
    // nothing; characters XML refuses are dropped; "&", "<" and ">" are escaped.
    static std::string xml_text(const WorkbookCellValue &value);
    static std::string xml_text(const QString &value);
    // 0 -> "A", 25 -> "Z", 26 -> "AA", 702 -> "AAA".
    static std::string column_name(int column);
    static std::string cell(int row, int column, const WorkbookCellValue &value, int style = 0);
    static std::string row(int number, const std::vector<WorkbookCellValue> &values,
                           const std::vector<int> &styles = {}, std::optional<double> height = std::nullopt);
    static std::string sheet_start(const std::string &last_cell, const std::vector<int> &widths, int freeze_rows = 0);
    static std::string sheet_end(const std::vector<std::string> &merges = {}, const std::string &auto_filter = {});

    // The same into a buffer, for the streaming sheet writers.
    static void append_xml_text(std::string &out, const QString &value);
    static void append_xml_text(std::string &out, const QChar *text, int size);
    // A text cell in two halves, its escaped content written between them.
    static void open_text_cell(std::string &out, int row, int column, int style);
    static void close_text_cell(std::string &out);
    static void append_cell(std::string &out, int row, int column, const WorkbookCellValue &value, int style = 0);
    static void append_row(std::string &out, int number, const std::vector<WorkbookCellValue> &values,
                           const std::vector<int> &styles = {}, std::optional<double> height = std::nullopt);

    // ---- progress and cancellation -------------------------------------------------------

    // Throws StatisticsWorkbookExportCancelled when cancellation is requested.
    void check_cancelled() const;
    // Advances the work done, never beyond total, and tells the progress callback.
    void report(const QString &stage, int increment = 0);

    // ---- sheets --------------------------------------------------------------------------

    // The breakdown lines ("Anna — 1,234 words (12.50%)") gathered into cells of at most
    // BREAKDOWN_CHARACTER_LIMIT characters (and CELL_UNIT_LIMIT units); "—" alone when
    // there are no details.
    static std::vector<QString> breakdown_chunks(const std::vector<StatisticsBreakdownRow> *details);
    std::vector<WorkbookSummaryRow> summary_rows() const;
    // kind "texts" gives the text-file table, any other kind the speaker table.
    WorkbookTable table_rows(const QString &kind) const;
    void write_summary_sheet(ZipWriter &archive);
    void write_table_sheet(ZipWriter &archive, int sheet_index, const QString &kind, const QString &title,
                           const QString &stage);

    // ---- package -------------------------------------------------------------------------

    std::string styles_xml() const;
    // The seven fixed parts in package order: entry name, XML text.
    std::vector<std::pair<QString, std::string>> package_parts() const;
    // Writes the workbook and returns the destination. Throws
    // StatisticsWorkbookExportCancelled when cancelled, and passes other failures on; in
    // both cases the temporary file is removed and the destination stays as it was.
    QString write();

private:
    QString destination_;
    CorpusStatisticsRecordPtr statistics_;
    StatisticsWorkbookMetadata metadata_;
    ProgressCallback progress_;
    CancelCallback cancel_requested_;
    int total_ = 1;
    int processed_ = 0;
    QString temporary_;
    // The time stamp of the archive's entries, taken when writing starts.
    QDateTime entry_time_;
};

}  // namespace veldran
