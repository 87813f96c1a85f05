// The three worksheets of the statistics workbook: the one-page summary and the two
// tables of text files and speakers with their breakdown columns. Rows are built first,
// then streamed into the sheet's archive entry one after another.

#include "storage/statistics_workbook_writer.h"

#include "base/code_point_text.h"
#include "base/python_number.h"
#include "base/zip_archive.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>

namespace veldran {

namespace {

const WorkbookCellValue none;

WorkbookCellValue text(const char *value) { return QString::fromUtf8(value); }

// The banner rows whose text spans columns A to D of the summary.
bool is_merged_title(const WorkbookCellValue &value)
{
    static const std::array<QString, 4> merged_titles{QStringLiteral("VELDRAN Corpus Statistics"),
                                                      QStringLiteral("Overview"), QStringLiteral("Top text files"),
                                                      QStringLiteral("Top speakers")};
    const QString *title = std::get_if<QString>(&value);
    return title && std::find(merged_titles.begin(), merged_titles.end(), *title) != merged_titles.end();
}

// The spreadsheet serial date of a wall-clock reading: days since 1899-12-30 00:00 with
// the time of day as the fraction. Any zone the value carries is ignored.
double serial_date(const QDateTime &value)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(value.date());
    const qint64 microseconds = days * 86400 * 1000000 + qint64(value.time().msecsSinceStartOfDay()) * 1000;
    return static_cast<double>(microseconds) / 1e6 / 86400.0;
}

WorkbookSummaryRow blank_row() { return {{none, none, none, none}, {}, std::nullopt}; }

// One worksheet entry of the archive, written through a buffer so the deflate stream gets
// large pieces. The entry is closed on every way out.
class WorkbookEntryStream {
public:
    WorkbookEntryStream(ZipWriter &archive, const QString &name, const QDateTime &modified) : archive_(archive)
    {
        archive_.begin_entry(name, modified);
    }
    ~WorkbookEntryStream()
    {
        if (!closed_) {
            try {
                archive_.end_entry();
            } catch (...) {
                // Only reached while another error unwinds; the archive is discarded anyway.
            }
        }
    }
    WorkbookEntryStream(const WorkbookEntryStream &) = delete;
    WorkbookEntryStream &operator=(const WorkbookEntryStream &) = delete;

    std::string &buffer() { return buffer_; }
    void flush_if_full()
    {
        if (buffer_.size() >= flush_size) {
            archive_.write(buffer_.data(), buffer_.size());
            buffer_.clear();
        }
    }
    void close()
    {
        closed_ = true;
        archive_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
        archive_.end_entry();
    }

private:
    static constexpr std::size_t flush_size = 256 * 1024;
    ZipWriter &archive_;
    std::string buffer_;
    bool closed_ = false;
};

}  // namespace

std::vector<WorkbookSummaryRow> StatisticsWorkbookWriter::summary_rows() const
{
    const CorpusStatisticsRecord &statistics = *statistics_;
    const CorpusStatisticsOverview &overview = statistics.overview;

    WorkbookCellValue generated = QString();
    int generated_style = 11;
    if (const QDateTime *date_time = std::get_if<QDateTime>(&metadata_.generated_at)) {
        generated_style = 10;
        const double serial = date_time->isValid() ? serial_date(*date_time) : 0.0;
        if (serial != 0.0) {
            generated = serial;
        }
    } else if (const QString *written = std::get_if<QString>(&metadata_.generated_at)) {
        generated = *written;
    }

    std::vector<WorkbookSummaryRow> rows;
    rows.push_back({{text("VELDRAN Corpus Statistics"), none, none, none}, {1, 0, 0, 0}, 28.0});
    rows.push_back(blank_row());
    rows.push_back({{text("Project"), metadata_.project.value_or(QStringLiteral("Untitled"))}, {3, 11}, {}});
    rows.push_back({{text("Generated"), generated}, {3, generated_style}, {}});
    rows.push_back({{text("Scope"), metadata_.scope.value_or(QStringLiteral("Entire corpus"))}, {3, 11}, {}});
    rows.push_back({{text("Apostrophe rule"), metadata_.apostrophe_rule.value_or(QString())}, {3, 11}, {}});
    rows.push_back({{text("VELDRAN version"), metadata_.version.value_or(QString())}, {3, 11}, {}});
    rows.push_back(blank_row());
    rows.push_back({{text("Overview"), none, none, none}, {2, 0, 0, 0}, 22.0});
    rows.push_back({{text("Metric"), text("Value")}, {6, 6}, 22.0});
    rows.push_back({{text("Total words"), overview.words}, {3, 8}, {}});
    rows.push_back({{text("Text files"), overview.texts}, {3, 8}, {}});
    rows.push_back({{text("Speakers"), overview.speakers}, {3, 8}, {}});
    rows.push_back({{text("Unique words"), overview.unique}, {3, 8}, {}});
    rows.push_back({{text("Lexical diversity"), overview.lexical_diversity / 100.0}, {3, 9}, {}});
    rows.push_back(blank_row());

    const auto top = [&rows](const char *title, const char *item, const auto &entries) {
        rows.push_back({{text(title), none, none, none}, {2, 0, 0, 0}, 22.0});
        rows.push_back({{text("Rank"), text(item), text("Words"), text("Corpus share")}, {6, 6, 6, 6}, 22.0});
        const std::size_t count = std::min<std::size_t>(5, entries.size());
        for (std::size_t i = 0; i < count; ++i) {
            rows.push_back(
                {{qint64(i + 1), entries[i].name, entries[i].words, entries[i].share / 100.0}, {8, 11, 8, 9}, {}});
        }
    };
    top("Top text files", "Text file", statistics.texts);
    rows.push_back(blank_row());
    top("Top speakers", "Speaker", statistics.speakers);
    return rows;
}

void StatisticsWorkbookWriter::write_summary_sheet(ZipWriter &archive)
{
    const std::vector<WorkbookSummaryRow> rows = summary_rows();
    const int last_row = static_cast<int>(rows.size());
    std::vector<std::string> merges;
    for (int number = 1; number <= last_row; ++number) {
        const WorkbookSummaryRow &row = rows[static_cast<std::size_t>(number - 1)];
        if (!row.values.empty() && is_merged_title(row.values.front())) {
            merges.push_back("A" + std::to_string(number) + ":D" + std::to_string(number));
        }
    }

    WorkbookEntryStream stream(archive, QStringLiteral("xl/worksheets/sheet1.xml"), entry_time_);
    stream.buffer() += sheet_start("D" + std::to_string(last_row), {18, 42, 16, 18}, 1);
    for (int number = 1; number <= last_row; ++number) {
        check_cancelled();
        const WorkbookSummaryRow &row = rows[static_cast<std::size_t>(number - 1)];
        append_row(stream.buffer(), number, row.values, row.styles, row.height);
    }
    stream.buffer() += sheet_end(merges);
    stream.close();
    report(QStringLiteral("Preparing Summary"), 1);
}

namespace {

constexpr std::size_t breakdown_limit = StatisticsWorkbookWriter::BREAKDOWN_CHARACTER_LIMIT;

// Walks the breakdown lines ("{name} — {words:,} words ({share:.2f}%)") as they fall into
// cells: `on_line(line, units, first)` gets each line with the number of its UTF-16 units
// that the cell keeps and whether it opens a cell; `on_cell_end()` closes each cell. Lines
// are gathered into a cell while the cell stays within the limit; a line longer than a
// cell keeps its first characters (never half a surrogate pair) and stands alone. Without
// details the one cell holds "—". `line` is the caller's buffer, reused line by line.
template <class OnLine, class OnCellEnd>
void for_each_breakdown_line(const std::vector<StatisticsBreakdownRow> *details, QString &line, OnLine &&on_line,
                             OnCellEnd &&on_cell_end)
{
    if (!details || details->empty()) {
        line = QStringLiteral("\u2014");
        on_line(line, line.size(), true);
        on_cell_end();
        return;
    }
    std::size_t length = 0;  // of the open cell's lines joined by line feeds, in code points
    int units = 0;           // the same in UTF-16 units, which a spreadsheet's cell limit counts
    bool holds_line = false;
    for (const StatisticsBreakdownRow &row : *details) {
        char share[32];
        const auto share_end = std::to_chars(share, share + sizeof share, row.share, std::chars_format::fixed, 2).ptr;
        const std::string words = py::group_thousands(row.words);
        line.truncate(0);
        line += row.name;
        line += QStringLiteral(" \u2014 ");
        line += QLatin1String(words.data(), static_cast<int>(words.size()));
        line += QLatin1String(" words (");
        line += QLatin1String(share, static_cast<int>(share_end - share));
        line += QLatin1String("%)");
        // Everything after the name is one code point per unit.
        const std::size_t line_length =
            code_point_length(row.name) + static_cast<std::size_t>(line.size() - row.name.size());

        int kept = line_length > breakdown_limit ? utf16_position(line, breakdown_limit) : line.size();
        kept = StatisticsWorkbookWriter::cell_units(line.constData(), kept);
        // Below the unit limit a cell of code points only reaches it with characters beyond
        // U+FFFF, two units each.
        if (holds_line && (length + line_length + 1 > breakdown_limit ||
                           units + kept + 1 > StatisticsWorkbookWriter::CELL_UNIT_LIMIT)) {
            on_cell_end();
            length = 0;
            units = 0;
            holds_line = false;
        }
        on_line(line, kept, !holds_line);
        length += std::min(line_length, breakdown_limit) + (holds_line ? 1 : 0);
        units += kept + (holds_line ? 1 : 0);
        holds_line = true;
    }
    on_cell_end();
}

std::size_t breakdown_cell_count(const std::vector<StatisticsBreakdownRow> *details, QString &line)
{
    std::size_t cells = 0;
    for_each_breakdown_line(
        details, line, [](const QString &, int, bool) {}, [&cells] { ++cells; });
    return cells;
}

// One table kind of the record: its items, their breakdowns and headers.
class TableItems {
public:
    TableItems(const CorpusStatisticsRecord &statistics, const QString &kind)
        : statistics_(statistics), texts_(kind == QLatin1String("texts")),
          details_(texts_ ? statistics.text_details : statistics.speaker_details)
    {
    }

    std::size_t size() const { return texts_ ? statistics_.texts.size() : statistics_.speakers.size(); }
    const std::vector<StatisticsBreakdownRow> *details(std::size_t i) const
    {
        return details_.get(texts_ ? statistics_.texts[i].name : statistics_.speakers[i].name);
    }
    // The six figures of columns A to F.
    std::array<WorkbookCellValue, 6> fixed_values(std::size_t i) const
    {
        if (texts_) {
            const TextFileStatistics &item = statistics_.texts[i];
            return {item.name,  item.words, item.share / 100.0, item.speakers, item.speaker_coverage / 100.0,
                    item.unique};
        }
        const SpeakerStatistics &item = statistics_.speakers[i];
        return {item.name, item.words, item.share / 100.0, item.texts, item.text_coverage / 100.0, item.unique};
    }
    // The six fixed headers, then one per breakdown column.
    std::vector<QString> headers(std::size_t breakdown_columns) const
    {
        std::vector<QString> headers;
        if (texts_) {
            headers = {QStringLiteral("Text file"),        QStringLiteral("Words"),
                       QStringLiteral("Corpus share"),     QStringLiteral("Speakers"),
                       QStringLiteral("Speaker coverage"), QStringLiteral("Unique words")};
        } else {
            headers = {QStringLiteral("Speaker"),    QStringLiteral("Words"),         QStringLiteral("Corpus share"),
                       QStringLiteral("Text files"), QStringLiteral("Text coverage"), QStringLiteral("Unique words")};
        }
        const QString relation = texts_ ? QStringLiteral("Speaker breakdown") : QStringLiteral("Text-file breakdown");
        headers.push_back(relation);
        for (std::size_t column = 2; column <= breakdown_columns; ++column) {
            headers.push_back(relation + QLatin1Char(' ') + QString::number(column));
        }
        return headers;
    }

private:
    const CorpusStatisticsRecord &statistics_;
    bool texts_;
    const StatisticsDetails &details_;
};

}  // namespace

std::vector<QString> StatisticsWorkbookWriter::breakdown_chunks(const std::vector<StatisticsBreakdownRow> *details)
{
    std::vector<QString> chunks;
    QString current;
    QString line;
    for_each_breakdown_line(
        details, line,
        [&current](const QString &text, int units, bool first) {
            if (!first) {
                current += QLatin1Char('\n');
            }
            current.append(text.constData(), units);
        },
        [&] {
            chunks.push_back(std::move(current));
            current = QString();
        });
    return chunks;
}

WorkbookTable StatisticsWorkbookWriter::table_rows(const QString &kind) const
{
    const TableItems items(*statistics_, kind);
    // Breakdowns first: the widest decides the number of breakdown columns.
    std::vector<std::vector<QString>> chunks(items.size());
    std::size_t breakdown_columns = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        chunks[i] = breakdown_chunks(items.details(i));
        breakdown_columns = std::max(breakdown_columns, chunks[i].size());
    }

    WorkbookTable table;
    table.headers = items.headers(breakdown_columns);
    table.rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::array<WorkbookCellValue, 6> fixed = items.fixed_values(i);
        std::vector<WorkbookCellValue> values(fixed.begin(), fixed.end());
        for (QString &chunk : chunks[i]) {
            values.emplace_back(std::move(chunk));
        }
        values.resize(table.headers.size());
        table.rows.push_back(std::move(values));
    }
    return table;
}

void StatisticsWorkbookWriter::write_table_sheet(ZipWriter &archive, int sheet_index, const QString &kind,
                                                 const QString &title, const QString &stage)
{
    // The rows of table_rows, with each breakdown cell escaped straight into the stream:
    // a pass over the breakdowns finds the column count, the second writes them.
    const TableItems items(*statistics_, kind);
    QString line;
    std::size_t breakdown_columns = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        breakdown_columns = std::max(breakdown_columns, breakdown_cell_count(items.details(i), line));
    }
    const std::vector<QString> header_texts = items.headers(breakdown_columns);
    const int columns = static_cast<int>(header_texts.size());
    const std::string last_column = column_name(columns - 1);
    const int last_row = 4 + static_cast<int>(items.size());

    std::vector<int> widths{34, 14, 16, 13, 17, 15};
    widths.resize(static_cast<std::size_t>(columns), 60);
    std::vector<WorkbookCellValue> title_row(static_cast<std::size_t>(columns));
    title_row[0] = title;
    const std::vector<WorkbookCellValue> headers(header_texts.begin(), header_texts.end());
    const std::vector<int> fixed_styles{11, 8, 9, 8, 9, 8};
    constexpr int breakdown_style = 7;

    WorkbookEntryStream stream(archive, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet_index), entry_time_);
    std::string &out = stream.buffer();
    out += sheet_start(last_column + std::to_string(last_row), widths, 4);
    append_row(out, 1, title_row, {1, 0}, 28.0);
    append_row(out, 2, {QStringLiteral("Right-panel details are included in the breakdown column(s).")}, {7});
    append_row(out, 4, headers, std::vector<int>(static_cast<std::size_t>(columns), 6), 24.0);
    static const std::string row_end = "</row>";
    std::vector<WorkbookCellValue> fixed(6);
    for (std::size_t i = 0; i < items.size(); ++i) {
        check_cancelled();
        const int number = 5 + static_cast<int>(i);
        const std::array<WorkbookCellValue, 6> values = items.fixed_values(i);
        fixed.assign(values.begin(), values.end());
        append_row(out, number, fixed, fixed_styles);
        out.resize(out.size() - row_end.size());  // the breakdown cells go before the row's end
        int column = 6;
        for_each_breakdown_line(
            items.details(i), line,
            [&](const QString &text, int units, bool first) {
                if (first) {
                    open_text_cell(out, number, column, breakdown_style);
                } else {
                    out += '\n';
                }
                append_xml_text(out, text.constData(), units);
            },
            [&] {
                close_text_cell(out);
                ++column;
            });
        out += row_end;
        stream.flush_if_full();
        report(stage, 1);
    }
    out += sheet_end({"A1:" + last_column + "1", "A2:" + last_column + "2"},
                     "A4:" + last_column + std::to_string(last_row));
    stream.close();
}

}  // namespace veldran
