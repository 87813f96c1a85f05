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

std::vector<QString> StatisticsWorkbookWriter::breakdown_chunks(const std::vector<StatisticsBreakdownRow> *details)
{
    if (!details || details->empty()) {
        return {QStringLiteral("\u2014")};
    }
    constexpr std::size_t limit = BREAKDOWN_CHARACTER_LIMIT;
    std::vector<QString> chunks;
    // A chunk's room for its lines, reserved once: growing it line by line costs more
    // than the text itself.
    const int room = static_cast<int>(std::min<std::size_t>(limit + 1, details->size() * 64));
    QString current;  // the lines joined by line feeds
    current.reserve(room);
    std::size_t length = 0;  // of current, in code points
    QString line;
    for (const StatisticsBreakdownRow &row : *details) {
        // "{name} — {words:,} words ({share:.2f}%)"; everything after the name is ASCII
        // but the dash.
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
        const std::size_t line_length =
            code_point_length(row.name) + static_cast<std::size_t>(line.size() - row.name.size());

        const bool holds_line = !current.isEmpty();
        if (holds_line && length + line_length + 1 > limit) {
            chunks.push_back(std::move(current));
            current = QString();
            current.reserve(room);
            length = 0;
        }
        if (!current.isEmpty()) {
            current += QLatin1Char('\n');
        }
        // A line longer than a cell keeps its first `limit` characters; a surrogate pair
        // is never split.
        current += line_length > limit ? line.left(utf16_position(line, limit)) : line;
        length += std::min(line_length, limit) + (length != 0 ? 1 : 0);
    }
    if (!current.isEmpty()) {
        current.squeeze();
        chunks.push_back(std::move(current));
    }
    return chunks;
}

WorkbookTable StatisticsWorkbookWriter::table_rows(const QString &kind) const
{
    const CorpusStatisticsRecord &statistics = *statistics_;
    const bool texts = kind == QLatin1String("texts");
    const QString relation = texts ? QStringLiteral("Speaker breakdown") : QStringLiteral("Text-file breakdown");

    // Breakdowns first: the widest decides the number of breakdown columns.
    const StatisticsDetails &details = texts ? statistics.text_details : statistics.speaker_details;
    const std::size_t item_count = texts ? statistics.texts.size() : statistics.speakers.size();
    std::vector<std::vector<QString>> chunks(item_count);
    std::size_t breakdown_columns = 1;
    for (std::size_t i = 0; i < item_count; ++i) {
        const QString &name = texts ? statistics.texts[i].name : statistics.speakers[i].name;
        chunks[i] = breakdown_chunks(details.get(name));
        breakdown_columns = std::max(breakdown_columns, chunks[i].size());
    }

    WorkbookTable table;
    if (texts) {
        table.headers = {QStringLiteral("Text file"),        QStringLiteral("Words"),
                         QStringLiteral("Corpus share"),     QStringLiteral("Speakers"),
                         QStringLiteral("Speaker coverage"), QStringLiteral("Unique words")};
    } else {
        table.headers = {QStringLiteral("Speaker"),    QStringLiteral("Words"),         QStringLiteral("Corpus share"),
                         QStringLiteral("Text files"), QStringLiteral("Text coverage"), QStringLiteral("Unique words")};
    }
    table.headers.push_back(relation);
    for (std::size_t column = 2; column <= breakdown_columns; ++column) {
        table.headers.push_back(relation + QLatin1Char(' ') + QString::number(column));
    }

    table.rows.reserve(item_count);
    for (std::size_t i = 0; i < item_count; ++i) {
        std::vector<WorkbookCellValue> values;
        values.reserve(table.headers.size());
        if (texts) {
            const TextFileStatistics &item = statistics.texts[i];
            values = {item.name,  item.words, item.share / 100.0, item.speakers, item.speaker_coverage / 100.0,
                      item.unique};
        } else {
            const SpeakerStatistics &item = statistics.speakers[i];
            values = {item.name, item.words, item.share / 100.0, item.texts, item.text_coverage / 100.0, item.unique};
        }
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
    const WorkbookTable table = table_rows(kind);
    const int columns = static_cast<int>(table.headers.size());
    const std::string last_column = column_name(columns - 1);
    const int last_row = 4 + static_cast<int>(table.rows.size());

    std::vector<int> widths{34, 14, 16, 13, 17, 15};
    widths.resize(static_cast<std::size_t>(columns), 60);
    std::vector<WorkbookCellValue> title_row(static_cast<std::size_t>(columns));
    title_row[0] = title;
    const std::vector<WorkbookCellValue> headers(table.headers.begin(), table.headers.end());
    std::vector<int> data_styles{11, 8, 9, 8, 9, 8};
    data_styles.resize(static_cast<std::size_t>(columns), 7);

    WorkbookEntryStream stream(archive, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet_index), entry_time_);
    std::string &out = stream.buffer();
    out += sheet_start(last_column + std::to_string(last_row), widths, 4);
    append_row(out, 1, title_row, {1, 0}, 28.0);
    append_row(out, 2, {QStringLiteral("Right-panel details are included in the breakdown column(s).")}, {7});
    append_row(out, 4, headers, std::vector<int>(static_cast<std::size_t>(columns), 6), 24.0);
    int number = 5;
    for (const std::vector<WorkbookCellValue> &values : table.rows) {
        check_cancelled();
        append_row(out, number++, values, data_styles);
        stream.flush_if_full();
        report(stage, 1);
    }
    out += sheet_end({"A1:" + last_column + "1", "A2:" + last_column + "2"},
                     "A4:" + last_column + std::to_string(last_row));
    stream.close();
}

}  // namespace veldran
