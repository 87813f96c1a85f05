/*
 * Tests the statistics workbook writer from its smallest pieces up to the finished package. The
 * static helpers for text, cells, rows and sheet frames are compared with exact XML, then the
 * summary and table rows built from small records, then single sheets streamed into an archive in
 * memory. The last tests call write() in a temporary folder and look at the archive's parts, the
 * progress reports, and what cancelling or failing leaves on disk. Writers given /tmp/x.xlsx never
 * call write(), so that path is just a name.
 */
#include "storage/statistics_workbook_writer.h"

#include "base/zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace veldran;
using Writer = StatisticsWorkbookWriter;

// These let the types travel through QVariant, which addColumn and QFETCH use. They must stand at
// global scope and before the first use of the types in a test table.
Q_DECLARE_METATYPE(WorkbookCellValue)
Q_DECLARE_METATYPE(std::vector<WorkbookCellValue>)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<StatisticsBreakdownRow>)

namespace {

// The writer returns UTF-8 in std::string; as QString both sides of a failed comparison are
// printed.
QString q8(const std::string &utf8) { return QString::fromStdString(utf8); }

// The share is always 0, so a line made from {"A", 1} ends in "1 words (0.00%)".
std::vector<StatisticsBreakdownRow> breakdown(std::initializer_list<std::pair<const char *, qint64>> rows)
{
    std::vector<StatisticsBreakdownRow> out;
    for (const auto &row : rows) {
        out.push_back({QString::fromUtf8(row.first), row.second, 0.0});
    }
    return out;
}

// A record with `texts` text files and `speakers` speakers, largest first.
CorpusStatisticsRecordPtr record_with(int texts, int speakers)
{
    auto record = std::make_shared<CorpusStatisticsRecord>();
    // The last field is a percentage: 400 of 1000 is 40.0, which the summary shows as the fraction
    // 0.4.
    record->overview = {1000, 400, texts, speakers, 40.0};
    for (int i = 0; i < texts; ++i) {
        const QString name = QStringLiteral("text %1").arg(i + 1);
        // Word counts fall by one per item, so "text 1" leads with 100 words. The empty breakdown
        // gives each item a cell holding a single dash.
        record->texts.push_back({name, 100 - i, 12.5, 50, qint64(speakers), 100.0});
        record->text_details.insert_or_assign(name, std::vector<StatisticsBreakdownRow>{});
    }
    for (int i = 0; i < speakers; ++i) {
        const QString name = QStringLiteral("S%1").arg(i + 1);
        record->speakers.push_back({name, 80 - i, 8.0, qint64(texts), 30, 50.0});
        record->speaker_details.insert_or_assign(name, std::vector<StatisticsBreakdownRow>{});
    }
    return record;
}

// A file that cannot be opened reads as empty, so a comparison with the old contents also fails
// when the file has vanished.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files in a folder, hidden ones included.
QStringList folder_entries(const QString &folder)
{
    // The writer's temporary file starts with a dot; without QDir::Hidden a leftover would go
    // unseen.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The sheet as the summary or table writer streams it into an archive.
template <typename Write>
QString sheet_xml(Write write, const QString &entry)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        // A ZIP archive's directory is written at its end, so close() has to come before the
        // reader opens the buffer. If write throws, as a cancelled sheet does, the exception
        // passes straight through to the caller and nothing is read back.
        ZipWriter archive(&buffer);
        write(archive);
        archive.close();
    }
    buffer.seek(0);
    ZipReader reader(&buffer);
    return QString::fromUtf8(reader.read(entry));
}

// Returns the text after the first opening marker up to the next closing one. The search for the
// closing marker starts behind the opening one, so a marker that contains the closing character,
// such as a quote, does not end the result early.
QString between(const QString &text, const QString &open, const QString &close)
{
    const int start = text.indexOf(open);
    if (start < 0) {
        return QString();
    }
    const int end = text.indexOf(close, start + open.size());
    return text.mid(start + open.size(), end - start - open.size());
}

// Checks that a text is well-formed XML, as a reader that knows nothing of the writer
// would see it.
bool well_formed(const QByteArray &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    // atEnd() also turns true after a parse error, so the loop ends on damaged input too and
    // hasError() then tells the two cases apart.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    if (reader.hasError()) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

}  // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without the
// suffix, which then runs once per row.
class TestStatisticsWorkbookWriter : public QObject {
    Q_OBJECT

private slots:
    void xml_text_data();
    void xml_text();
    void column_name_data();
    void column_name();
    void cell_data();
    void cell();
    void row_data();
    void row();
    void sheet_start_and_end();
    void breakdown_lines_data();
    void breakdown_lines();
    void breakdown_chunk_boundary_data();
    void breakdown_chunk_boundary();
    void summary_rows_data();
    void summary_rows();
    void summary_generation_time_data();
    void summary_generation_time();
    void summary_metadata_fallbacks();
    void summary_sheet_merges_and_cancellation();
    void table_sheet_without_items();
    void table_sheet_with_wide_breakdown();
    void accent_colour_data();
    void accent_colour();
    void progress_counting();
    void temporary_names();
    void package_entries_parse_and_check();
    void progress_of_a_whole_write();
    void cancellation_at_every_check_leaves_nothing();
    void failure_leaves_destination_untouched();
    void missing_folders_are_created();
};

void TestStatisticsWorkbookWriter::xml_text_data()
{
    QTest::addColumn<WorkbookCellValue>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("markup escaped, quotes kept")
        << WorkbookCellValue(QStringLiteral("a<b & c>d \"e\" 'f'")) << "a&lt;b &amp; c&gt;d \"e\" 'f'";
    QTest::newRow("escaped twice") << WorkbookCellValue(QStringLiteral("&amp;")) << "&amp;amp;";
    // Of the characters below U+0020, XML 1.0 allows tab, line feed and carriage return. One of
    // the others, even escaped, would make the whole sheet unreadable.
    QTest::newRow("refused controls dropped, tab and line breaks kept")
        << WorkbookCellValue(QStringLiteral("a\u0001b\u000Cc\tf\nr\rx\u000By\u001Fz")) << "abc\tf\nr\rxyz";
    QTest::newRow("U+FFFE and U+FFFF dropped, U+007F to U+009F kept")
        << WorkbookCellValue(QStringLiteral("a\uFFFEb\uFFFFc\u007F\u0085\u009F")) << "abc\u007F\u0085\u009F";
    // The first unit has no low half after it and the last has no high half before it, so both go,
    // while the pair between them stays.
    QTest::newRow("unpaired surrogates dropped, pairs kept")
        << WorkbookCellValue(QString(QChar(0xD800)) + QStringLiteral("x\U0001F600") + QChar(0xDC00)) << "x\U0001F600";
    QTest::newRow("absent") << WorkbookCellValue() << "";
    QTest::newRow("empty text") << WorkbookCellValue(QString()) << "";
    // Zero and false count as nothing in this conversion and give empty text. A cell holding the
    // same values still shows them, because cell() writes numbers and booleans itself, as the cell
    // cases below show.
    QTest::newRow("zero") << WorkbookCellValue(qint64(0)) << "";
    QTest::newRow("zero point zero") << WorkbookCellValue(0.0) << "";
    QTest::newRow("false") << WorkbookCellValue(false) << "";
    QTest::newRow("true") << WorkbookCellValue(true) << "True";
    QTest::newRow("number") << WorkbookCellValue(2.5) << "2.5";
    // NaN does not equal zero, so it is not taken for nothing and keeps its name.
    QTest::newRow("not a number is true") << WorkbookCellValue(std::nan("")) << "nan";
}

void TestStatisticsWorkbookWriter::xml_text()
{
    QFETCH(WorkbookCellValue, value);
    QFETCH(QString, expected);
    QCOMPARE(q8(Writer::xml_text(value)), expected);
}

void TestStatisticsWorkbookWriter::column_name_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // The letters have no zero digit: 26 one-letter names cover 0 to 25, and 26 * 26 = 676
    // two-letter names cover 26 to 701. The cases sit on both sides of these borders, where a
    // plain base-26 conversion goes wrong.
    const std::pair<int, const char *> cases[] = {{0, "A"},   {25, "Z"},  {26, "AA"},  {27, "AB"},
                                                  {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto &c : cases) {
        QTest::addRow("%d", c.first) << c.first << QString::fromLatin1(c.second);
    }
}

void TestStatisticsWorkbookWriter::column_name()
{
    QFETCH(int, column);
    QFETCH(QString, expected);
    QCOMPARE(q8(Writer::column_name(column)), expected);
}

void TestStatisticsWorkbookWriter::cell_data()
{
    // Rows count from 1 and columns from 0, so row 7 with column 27 is AB7. Style 0 is the default
    // and leaves the s attribute out.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<WorkbookCellValue>("value");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << 1 << 0 << WorkbookCellValue() << 3 << "";
    QTest::newRow("false is written") << 1 << 0 << WorkbookCellValue(false) << 0 << R"(<c r="A1" t="b"><v>0</v></c>)";
    QTest::newRow("true with a style") << 3 << 1 << WorkbookCellValue(true) << 4
                                       << R"(<c r="B3" t="b" s="4"><v>1</v></c>)";
    QTest::newRow("integer zero") << 2 << 0 << WorkbookCellValue(qint64(0)) << 0 << R"(<c r="A2"><v>0</v></c>)";
    QTest::newRow("integer") << 2 << 0 << WorkbookCellValue(qint64(12)) << 0 << R"(<c r="A2"><v>12</v></c>)";
    QTest::newRow("negative integer") << 7 << 27 << WorkbookCellValue(qint64(-1234567)) << 8
                                      << R"(<c r="AB7" s="8"><v>-1234567</v></c>)";
    // A double keeps its ".0", so a reader can tell it from an integer.
    QTest::newRow("two") << 1 << 2 << WorkbookCellValue(2.0) << 0 << R"(<c r="C1"><v>2.0</v></c>)";
    QTest::newRow("one eighth") << 1 << 2 << WorkbookCellValue(0.125) << 9 << R"(<c r="C1" s="9"><v>0.125</v></c>)";
    QTest::newRow("small exponent") << 1 << 0 << WorkbookCellValue(0.00001) << 0 << R"(<c r="A1"><v>1e-05</v></c>)";
    QTest::newRow("large exponent") << 1 << 0 << WorkbookCellValue(1.5e16) << 0 << R"(<c r="A1"><v>1.5e+16</v></c>)";
    // The sum is not the double nearest to 0.3, so 17 digits are needed for a reader to get the
    // same value back. Fewer digits would read as 0.3.
    QTest::newRow("shortest round trip") << 1 << 0 << WorkbookCellValue(0.1 + 0.2) << 0
                                         << R"(<c r="A1"><v>0.30000000000000004</v></c>)";
    // A number cell cannot hold NaN or an infinity, so these become text cells; the style is kept.
    QTest::newRow("not a number") << 1 << 0 << WorkbookCellValue(std::nan("")) << 9
                                  << R"(<c r="A1" t="inlineStr" s="9"><is><t xml:space="preserve">nan</t></is></c>)";
    QTest::newRow("minus infinity") << 1 << 0 << WorkbookCellValue(-HUGE_VAL) << 0
                                    << R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">-inf</t></is></c>)";
    QTest::newRow("text")
        << 4 << 6 << WorkbookCellValue(QStringLiteral("Anna & <Ben>")) << 7
        << R"(<c r="G4" t="inlineStr" s="7"><is><t xml:space="preserve">Anna &amp; &lt;Ben&gt;</t></is></c>)";
    // Empty text and an absent value differ: the first writes an empty cell that can carry a
    // style, the second writes nothing.
    QTest::newRow("empty text is a cell") << 4 << 0 << WorkbookCellValue(QString()) << 0
                                          << R"(<c r="A4" t="inlineStr"><is><t xml:space="preserve"></t></is></c>)";
    // A spreadsheet refuses a cell of more than 32,767 units.
    const QString open = QStringLiteral(R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">)");
    const QString close = QStringLiteral("</t></is></c>");
    QTest::newRow("a text over the cell limit keeps its first units")
        << 1 << 0 << WorkbookCellValue(QString(40000, QLatin1Char('Q'))) << 0
        << open + QString(32767, QLatin1Char('Q')) + close;
    QTest::newRow("a text at the cell limit is whole") << 1 << 0 << WorkbookCellValue(QString(32767, QLatin1Char('Q')))
                                                       << 0 << open + QString(32767, QLatin1Char('Q')) + close;
    // 32,766 letters and a pair make 32,768 units. Cutting at 32,767 would leave half a pair, so
    // the text ends one unit earlier, and the "b" after the pair goes too.
    QTest::newRow("a pair across the cell limit is left out whole")
        << 1 << 0 << WorkbookCellValue(QString(32766, QLatin1Char('a')) + QStringLiteral("\U0001F600b")) << 0
        << open + QString(32766, QLatin1Char('a')) + close;
}

void TestStatisticsWorkbookWriter::cell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(WorkbookCellValue, value);
    QFETCH(int, style);
    QFETCH(QString, expected);
    QCOMPARE(q8(Writer::cell(row, column, value, style)), expected);
}

void TestStatisticsWorkbookWriter::row_data()
{
    QTest::addColumn<std::vector<WorkbookCellValue>>("values");
    QTest::addColumn<std::vector<int>>("styles");
    QTest::addColumn<double>("height");  // 0: none
    QTest::addColumn<QString>("expected");
    // An absent value writes no cell but still uses up its column, so the third value lands in C5
    // and not in B5. A whole height is written without a decimal point.
    QTest::newRow("height 28, a gap keeps the letters")
        << std::vector<WorkbookCellValue>{QStringLiteral("T"), WorkbookCellValue(), qint64(3)}
        << std::vector<int>{1, 0, 8} << 28.0
        << R"(<row r="5" ht="28" customHeight="1"><c r="A5" t="inlineStr" s="1"><is><t xml:space="preserve">T</t></is></c><c r="C5" s="8"><v>3</v></c></row>)";
    // A value without a style of its own gets style 0.
    QTest::newRow("height 18.5, styles shorter than values")
        << std::vector<WorkbookCellValue>{qint64(1), qint64(2)} << std::vector<int>{8} << 18.5
        << R"(<row r="5" ht="18.5" customHeight="1"><c r="A5" s="8"><v>1</v></c><c r="B5"><v>2</v></c></row>)";
    QTest::newRow("no height") << std::vector<WorkbookCellValue>{qint64(1)} << std::vector<int>{} << 0.0
                               << R"(<row r="5"><c r="A5"><v>1</v></c></row>)";
    // The row element is written even when it has no cells.
    QTest::newRow("all absent") << std::vector<WorkbookCellValue>(4) << std::vector<int>{} << 0.0
                                << R"(<row r="5"></row>)";
}

void TestStatisticsWorkbookWriter::row()
{
    QFETCH(std::vector<WorkbookCellValue>, values);
    QFETCH(std::vector<int>, styles);
    QFETCH(double, height);
    QFETCH(QString, expected);
    // The table uses 0 for "no height"; the writer expects an empty optional, which leaves out
    // both height attributes.
    QCOMPARE(q8(Writer::row(5, values, styles, height > 0 ? std::optional<double>(height) : std::nullopt)), expected);
}

void TestStatisticsWorkbookWriter::sheet_start_and_end()
{
    const QString header = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    // The last argument is the number of frozen rows; with 0 there is no pane element.
    QCOMPARE(q8(Writer::sheet_start("D21", {18, 42}, 0)),
             header +
                 R"(<dimension ref="A1:D21"/><sheetViews><sheetView workbookViewId="0" showGridLines="0">)"
                 R"(</sheetView></sheetViews><sheetFormatPr defaultRowHeight="18"/><cols>)"
                 R"(<col min="1" max="1" width="18" customWidth="1"/><col min="2" max="2" width="42" customWidth="1"/>)"
                 R"(</cols><sheetData>)");
    // Four frozen rows put the split after row 4, so the scrolling part starts at A5.
    QCOMPARE(between(q8(Writer::sheet_start("G4", {60}, 4)), "showGridLines=\"0\">", "</sheetView>"),
             QStringLiteral(R"(<pane ySplit="4" topLeftCell="A5" activePane="bottomLeft" state="frozen"/>)"
                            R"(<selection pane="bottomLeft" activeCell="A1" sqref="A1"/>)"));
    QCOMPARE(q8(Writer::sheet_end()), QStringLiteral("</sheetData></worksheet>"));
    // The file format fixes the order of the elements after the sheet data: the filter comes
    // before the merged ranges. A spreadsheet may report the file as damaged if they are swapped.
    // Without arguments, as above, neither element is written.
    QCOMPARE(q8(Writer::sheet_end({"A1:G1", "A2:G2"}, "A4:G9")),
             QStringLiteral(R"(</sheetData><autoFilter ref="A4:G9"/><mergeCells count="2"><mergeCell ref="A1:G1"/>)"
                            R"(<mergeCell ref="A2:G2"/></mergeCells></worksheet>)"));
}

void TestStatisticsWorkbookWriter::breakdown_lines_data()
{
    QTest::addColumn<std::vector<StatisticsBreakdownRow>>("rows");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << std::vector<StatisticsBreakdownRow>{} << QStringList{"\u2014"};
    QTest::newRow("one line, no trailing line feed")
        << std::vector<StatisticsBreakdownRow>{{"Anna", 1234, 12.5}} << QStringList{"Anna \u2014 1,234 words (12.50%)"};
    // 0.125 is exact in binary and lies halfway between two results, and the tie goes to the even
    // digit, 0.12. Rounding halves up would give 0.13.
    QTest::newRow("grouping, rounding, order kept")
        << std::vector<StatisticsBreakdownRow>{{"b", 1234567, 0.0}, {"a", 0, 100.0 / 3}, {"c", 7, 0.125}}
        << QStringList{"b \u2014 1,234,567 words (0.00%)\na \u2014 0 words (33.33%)\nc \u2014 7 words (0.12%)"};
}

void TestStatisticsWorkbookWriter::breakdown_lines()
{
    QFETCH(std::vector<StatisticsBreakdownRow>, rows);
    QFETCH(QStringList, expected);
    const std::vector<QString> chunks = Writer::breakdown_chunks(&rows);
    QCOMPARE(QStringList(chunks.begin(), chunks.end()), expected);
    if (rows.empty()) {
        // A null pointer stands for an item without a recorded breakdown and gives the same single
        // dash as an empty list.
        QCOMPARE(Writer::breakdown_chunks(nullptr), std::vector<QString>{QStringLiteral("\u2014")});
    }
}

void TestStatisticsWorkbookWriter::breakdown_chunk_boundary_data()
{
    // A line is its name plus " — 1 words (0.00%)" (18 characters); names set the lengths.
    // Names are made of `letter`; chunk lengths are in UTF-16 units.
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QList<int>>("name_lengths");
    QTest::addColumn<QList<int>>("chunk_lengths");
    const QString n = QStringLiteral("n");
    const int suffix = 18;
    const int half = 15000;
    // Two lines joined by a line feed fill exactly 30,000 characters.
    QTest::newRow("exactly full") << n << QList<int>{half - suffix, half - 1 - suffix} << QList<int>{30000};
    // 15,000 + 1 for the line feed + 15,000 is 30,001, one over the limit, so the second line
    // opens a new chunk and the line feed between them is dropped.
    QTest::newRow("one more moves the last line")
        << n << QList<int>{half - suffix, half - suffix} << QList<int>{half, half};
    // The long line is cut to 30,000 characters and its rest is lost, not carried into the next
    // chunk. The short lines around it, 28 characters each, stay in chunks of their own, so the
    // order is kept.
    QTest::newRow("a long line is cut and stands alone")
        << n << QList<int>{10, 40000, 10} << QList<int>{10 + suffix, 30000, 10 + suffix};
    QTest::newRow("a line of exactly 30,000 stands alone")
        << n << QList<int>{30000 - suffix, 5} << QList<int>{30000, 5 + suffix};
    // Characters beyond U+FFFF take two units each: within 30,000 characters a cell can
    // pass the spreadsheet's 32,767 units.
    const QString astral = QStringLiteral("\U0001F600");
    // Each line is 10,018 characters but 20,018 units. Joined they would have 20,037 characters,
    // within the first limit, but 40,037 units, past the second.
    QTest::newRow("wide characters close a cell at the unit limit")
        << astral << QList<int>{10000, 10000} << QList<int>{20000 + suffix, 20000 + suffix};
    // The line's 20,018 characters are within 30,000, but its 40,018 units are not within 32,767.
    // That limit is odd and would split a pair, so 16,383 whole pairs remain, 32,766 units.
    QTest::newRow("a line of wide characters is cut at the unit limit, its pairs whole")
        << astral << QList<int>{20000, 5} << QList<int>{32766, 10 + suffix};
}

void TestStatisticsWorkbookWriter::breakdown_chunk_boundary()
{
    QFETCH(QString, letter);
    QFETCH(QList<int>, name_lengths);
    QFETCH(QList<int>, chunk_lengths);
    std::vector<StatisticsBreakdownRow> rows;
    for (int length : name_lengths) {
        rows.push_back({letter.repeated(length), 1, 0.0});
    }
    QList<int> lengths;
    for (const QString &chunk : Writer::breakdown_chunks(&rows)) {
        lengths << chunk.size();
    }
    QCOMPARE(lengths, chunk_lengths);
}

void TestStatisticsWorkbookWriter::summary_rows_data()
{
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("speakers");
    // The top speakers' title is on row 20 + min(texts, 5): title 17, headers 18, up to five texts
    // and a blank row. One header row and up to five speakers follow, so 7 texts and 2 speakers
    // end on row 25 + 1 + 2 = 28.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top_speakers_row");
    QTest::newRow("empty") << 0 << 0 << 21 << 20;
    QTest::newRow("seven files, two speakers") << 7 << 2 << 28 << 25;
    QTest::newRow("five or more of both") << 6 << 9 << 31 << 25;
}

void TestStatisticsWorkbookWriter::summary_rows()
{
    QFETCH(int, texts);
    QFETCH(int, speakers);
    QFETCH(int, rows);
    QFETCH(int, top_speakers_row);
    const Writer writer(QStringLiteral("/tmp/x.xlsx"), record_with(texts, speakers), {});
    const std::vector<WorkbookSummaryRow> summary = writer.summary_rows();
    QCOMPARE(int(summary.size()), rows);
    const auto text_at = [&](int row, int column) {
        const auto &values = summary[size_t(row - 1)].values;
        return size_t(column) < values.size() && std::holds_alternative<QString>(values[size_t(column)])
                   ? std::get<QString>(values[size_t(column)])
                   : QStringLiteral("<none>");
    };
    QCOMPARE(text_at(1, 0), QStringLiteral("VELDRAN Corpus Statistics"));
    QCOMPARE(text_at(9, 0), QStringLiteral("Overview"));
    QCOMPARE(text_at(17, 0), QStringLiteral("Top text files"));
    QCOMPARE(text_at(top_speakers_row - 1, 0), QStringLiteral("<none>"));
    QCOMPARE(text_at(top_speakers_row, 0), QStringLiteral("Top speakers"));
    QCOMPARE(text_at(top_speakers_row + 1, 1), QStringLiteral("Speaker"));
    // The index counts from 0, so this is the header row just below the title at top_speakers_row.
    QCOMPARE(summary[size_t(top_speakers_row)].styles, (std::vector<int>{6, 6, 6, 6}));
    if (texts > 0) {
        // Rank, name, words, share as a fraction.
        const auto &first = summary[18];
        // Index 18 is row 19, the first text. Its share of 12.5 percent becomes 0.125, since the
        // percentage format multiplies by 100 when it is shown.
        QCOMPARE(std::get<qint64>(first.values[0]), qint64(1));
        QCOMPARE(std::get<QString>(first.values[1]), QStringLiteral("text 1"));
        QCOMPARE(std::get<qint64>(first.values[2]), qint64(100));
        QCOMPARE(std::get<double>(first.values[3]), 0.125);
        QCOMPARE(first.styles, (std::vector<int>{8, 11, 8, 9}));
        // The list stops at five: with 6 or 7 texts, index 18 + 5 - 1 = 22 holds rank 5.
        QCOMPARE(std::get<qint64>(summary[size_t(18 + std::min(texts, 5) - 1)].values[0]), qint64(std::min(texts, 5)));
        QCOMPARE(std::get<double>(summary[14].values[1]), 0.4);
    } else {
        QCOMPARE(std::get<qint64>(summary[10].values[1]), qint64(1000));
    }
    // A blank row has four absent values, no styles and no height.
    const WorkbookSummaryRow &blank = summary[1];
    QCOMPARE(blank.values.size(), size_t(4));
    QVERIFY(std::holds_alternative<std::monostate>(blank.values[0]) && blank.styles.empty() && !blank.height);
    QCOMPARE(summary[0].height, std::optional<double>(28.0));
    QCOMPARE(summary[9].height, std::optional<double>(22.0));
}

void TestStatisticsWorkbookWriter::summary_generation_time_data()
{
    QTest::addColumn<QVariant>("generated_at");  // invalid: absent
    QTest::addColumn<QString>("expected_cell");
    // Dates are stored as days since 1899-12-30, with the time as a fraction of a day: 2024-01-01
    // is day 45292 and noon adds 0.5.
    const QString noon = R"(<c r="B4" s="10"><v>45292.5</v></c>)";
    QTest::newRow("noon, no zone") << QVariant(QDateTime(QDate(2024, 1, 1), QTime(12, 0))) << noon;
    // The offset is ignored and the clock time is written as given; converting to UTC first would
    // give 10:00.
    QTest::newRow("noon at +02:00 is the same wall clock")
        << QVariant(QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200)) << noon;
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0)))
                              << R"(<c r="B4" s="10"><v>45292.0</v></c>)";
    // 1900-03-01 is day 61. Six hours add 0.25, and half a second adds 0.5 / 86400, about
    // 0.0000058, so milliseconds are not lost.
    QTest::newRow("with milliseconds") << QVariant(QDateTime(QDate(1900, 3, 1), QTime(6, 0, 0, 500)))
                                       << R"(<c r="B4" s="10"><v>61.25000578703704</v></c>)";
    // This moment is day 0.0, and zero counts as nothing, so the cell holds empty text but keeps
    // the date style.
    QTest::newRow("the epoch itself is empty")
        << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
        << R"(<c r="B4" t="inlineStr" s="10"><is><t xml:space="preserve"></t></is></c>)";
    QTest::newRow("text stays text")
        << QVariant(QStringLiteral("yesterday"))
        << R"(<c r="B4" t="inlineStr" s="11"><is><t xml:space="preserve">yesterday</t></is></c>)";
    QTest::newRow("absent") << QVariant()
                            << R"(<c r="B4" t="inlineStr" s="11"><is><t xml:space="preserve"></t></is></c>)";
}

void TestStatisticsWorkbookWriter::summary_generation_time()
{
    QFETCH(QVariant, generated_at);
    QFETCH(QString, expected_cell);
    StatisticsWorkbookMetadata metadata;
    // An invalid variant matches neither branch, so the field stays unset, which is the "absent"
    // case.
    if (generated_at.type() == QVariant::DateTime) {
        metadata.generated_at = generated_at.toDateTime();
    } else if (generated_at.type() == QVariant::String) {
        metadata.generated_at = generated_at.toString();
    }
    const Writer writer(QStringLiteral("/tmp/x.xlsx"), record_with(0, 0), metadata);
    const WorkbookSummaryRow row = writer.summary_rows()[3];
    QCOMPARE(q8(Writer::row(4, row.values, row.styles)),
             QStringLiteral(
                 R"(<row r="4"><c r="A4" t="inlineStr" s="3"><is><t xml:space="preserve">Generated</t></is></c>)") +
                 expected_cell + "</row>");
}

void TestStatisticsWorkbookWriter::summary_metadata_fallbacks()
{
    const auto column_b = [](const StatisticsWorkbookMetadata &metadata) {
        const Writer writer(QStringLiteral("/tmp/x.xlsx"), record_with(0, 0), metadata);
        QStringList values;
        // These are indexes, so they mean rows 3, 5, 6 and 7. Row 4 in between is the generation
        // time, which has its own test.
        for (int row : {2, 4, 5, 6}) {
            values << std::get<QString>(writer.summary_rows()[size_t(row)].values[1]);
        }
        return values;
    };
    QCOMPARE(column_b({}), (QStringList{"Untitled", "Entire corpus", "", ""}));
    StatisticsWorkbookMetadata given;
    // An empty project name that was set stays empty. "Untitled" stands in for a name that was
    // never set.
    given.project = QString();
    given.scope = QStringLiteral("Some");
    given.apostrophe_rule = QStringLiteral("Joined");
    given.version = QStringLiteral("2.0.0");
    QCOMPARE(column_b(given), (QStringList{"", "Some", "Joined", "2.0.0"}));
}

void TestStatisticsWorkbookWriter::summary_sheet_merges_and_cancellation()
{
    Writer writer(QStringLiteral("/tmp/x.xlsx"), record_with(7, 2), {});
    const QString xml = sheet_xml([&](ZipWriter &archive) { writer.write_summary_sheet(archive); },
                                  QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(xml.contains(R"(<dimension ref="A1:D28"/>)"));
    QVERIFY(xml.contains(R"(<pane ySplit="1" topLeftCell="A2")"));
    QVERIFY(xml.endsWith(R"(</sheetData><mergeCells count="4"><mergeCell ref="A1:D1"/><mergeCell ref="A9:D9"/>)"
                         R"(<mergeCell ref="A17:D17"/><mergeCell ref="A25:D25"/></mergeCells></worksheet>)"));
    QVERIFY(xml.contains(R"(<row r="28"><c r="A28" s="8"><v>2</v></c>)"));
    QVERIFY(!xml.contains(R"(<row r="29")"));
    // The summary counts as one step of progress as a whole, however many rows it has.
    QCOMPARE(writer.processed(), 1);

    // Cancelled before the first row: the sheet start is written, no row, no progress.
    Writer cancelled(QStringLiteral("/tmp/x.xlsx"), record_with(1, 1), {}, {}, [] { return true; });
    QString partial;
    QVERIFY_EXCEPTION_THROWN(partial = sheet_xml([&](ZipWriter &archive) { cancelled.write_summary_sheet(archive); },
                                                 QStringLiteral("xl/worksheets/sheet1.xml")),
                             StatisticsWorkbookExportCancelled);
    QCOMPARE(cancelled.processed(), 0);
}

void TestStatisticsWorkbookWriter::table_sheet_without_items()
{
    Writer writer(QStringLiteral("/tmp/x.xlsx"), std::make_shared<CorpusStatisticsRecord>(), {});
    const WorkbookTable table = writer.table_rows(QStringLiteral("texts"));
    QCOMPARE(QStringList(table.headers.begin(), table.headers.end()),
             (QStringList{"Text file", "Words", "Corpus share", "Speakers", "Speaker coverage", "Unique words",
                          "Speaker breakdown"}));
    QVERIFY(table.rows.empty());
    // A kind other than "texts", such as this unknown one, gives the speakers table; there is no
    // error for it.
    const WorkbookTable speakers = writer.table_rows(QStringLiteral("anything else"));
    QCOMPARE(QStringList(speakers.headers.begin(), speakers.headers.end()),
             (QStringList{"Speaker", "Words", "Corpus share", "Text files", "Text coverage", "Unique words",
                          "Text-file breakdown"}));

    const QString xml = sheet_xml(
        [&](ZipWriter &archive) {
            writer.write_table_sheet(archive, 2, QStringLiteral("texts"), QStringLiteral("Text Files"),
                                     QStringLiteral("Writing Text Files"));
        },
        QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY(xml.contains(R"(<dimension ref="A1:G4"/>)"));
    QVERIFY(xml.contains(R"(<col min="7" max="7" width="60" customWidth="1"/></cols>)"));
    // Row 3 is left out of the XML altogether: the row numbers jump from 2 to 4, and a reader
    // takes the gap as an empty row.
    QVERIFY(xml.contains(
        R"(<row r="1" ht="28" customHeight="1"><c r="A1" t="inlineStr" s="1"><is><t xml:space="preserve">Text Files</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr" s="7"><is><t xml:space="preserve">Right-panel details are included in the breakdown column(s).</t></is></c></row>)"
        R"(<row r="4" ht="24" customHeight="1"><c r="A4" t="inlineStr" s="6">)"));
    // Without data rows the filter covers the header row alone, so its range still is a valid one.
    QVERIFY(xml.endsWith(R"(</row></sheetData><autoFilter ref="A4:G4"/><mergeCells count="2"><mergeCell ref="A1:G1"/>)"
                         R"(<mergeCell ref="A2:G2"/></mergeCells></worksheet>)"));
    QCOMPARE(writer.processed(), 0);
}

void TestStatisticsWorkbookWriter::table_sheet_with_wide_breakdown()
{
    auto record = std::make_shared<CorpusStatisticsRecord>();
    // The record and the table order their fields differently: the fourth field, 2, goes to the
    // sixth column, "Unique words", and the fifth, 3, to "Speakers". The values of "wide" differ
    // so that a mix-up shows.
    record->texts = {{"wide", 3, 12.5, 2, 3, 37.5}, {"plain", 1, 50.0, 1, 1, 10.0}, {"none", 0, 0.0, 0, 0, 0.0}};
    std::vector<StatisticsBreakdownRow> wide;
    for (const char *name : {"a", "b", "c"}) {
        // With the ending " — 1 words (33.33%)" each line has 29,970 + 19 = 29,989 characters. No
        // two of them fit into 30,000, so the breakdown needs three cells.
        wide.push_back({QString(29970, QLatin1Char(name[0])), 1, 100.0 / 3});
    }
    record->text_details.insert_or_assign(QStringLiteral("wide"), wide);
    record->text_details.insert_or_assign(QStringLiteral("plain"), breakdown({{"A", 1}}));
    Writer writer(QStringLiteral("/tmp/x.xlsx"), record, {});
    const WorkbookTable table = writer.table_rows(QStringLiteral("texts"));
    // The widest breakdown among the items sets the number of columns; the first keeps the plain
    // title and the others are numbered from 2.
    QCOMPARE(QStringList(table.headers.begin() + 6, table.headers.end()),
             (QStringList{"Speaker breakdown", "Speaker breakdown 2", "Speaker breakdown 3"}));
    QCOMPARE(table.rows[0].size(), size_t(9));
    QCOMPARE(std::get<double>(table.rows[0][2]), 0.125);
    QCOMPARE(std::get<double>(table.rows[0][4]), 0.375);
    QCOMPARE(std::get<qint64>(table.rows[0][5]), qint64(2));
    QCOMPARE(std::get<QString>(table.rows[0][8]).size(), 29970 + 19);
    QCOMPARE(std::get<QString>(table.rows[1][6]), QStringLiteral("A \u2014 1 words (0.00%)"));
    // Rows with fewer parts are filled up with absent values, which write no cells, so the XML row
    // below ends at column G.
    QVERIFY(std::holds_alternative<std::monostate>(table.rows[1][7]));
    // "none" has no entry among the details at all and still gets the dash.
    QCOMPARE(std::get<QString>(table.rows[2][6]), QStringLiteral("\u2014"));

    QList<int> steps;
    Writer streaming(QStringLiteral("/tmp/x.xlsx"), record, {}, [&](const QString &stage, int processed, int) {
        // In a lambda a failed QCOMPARE leaves just the lambda. The step is then not recorded, so
        // the comparison of the steps at the end fails as well.
        QCOMPARE(stage, QStringLiteral("Writing Text Files"));
        steps << processed;
    });
    const QString xml = sheet_xml(
        [&](ZipWriter &archive) {
            streaming.write_table_sheet(archive, 2, QStringLiteral("texts"), QStringLiteral("Text Files"),
                                        QStringLiteral("Writing Text Files"));
        },
        QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY(xml.contains(R"(<dimension ref="A1:I7"/>)"));
    QVERIFY(xml.contains(
        R"(<autoFilter ref="A4:I7"/><mergeCells count="2"><mergeCell ref="A1:I1"/><mergeCell ref="A2:I2"/>)"));
    QVERIFY(xml.contains(R"(<row r="6"><c r="A6" t="inlineStr" s="11"><is><t xml:space="preserve">plain</t></is></c>)"
                         R"(<c r="B6" s="8"><v>1</v></c><c r="C6" s="9"><v>0.5</v></c><c r="D6" s="8"><v>1</v></c>)"
                         R"(<c r="E6" s="9"><v>0.1</v></c><c r="F6" s="8"><v>1</v></c><c r="G6" t="inlineStr" s="7">)"
                         R"(<is><t xml:space="preserve">A — 1 words (0.00%)</t></is></c></row>)"));
    // One step is reported for each data row; the title, note and header rows do not count.
    QCOMPARE(steps, (QList<int>{1, 2, 3}));
}

void TestStatisticsWorkbookWriter::accent_colour_data()
{
    QTest::addColumn<QVariant>("accent");  // invalid: absent
    QTest::addColumn<QString>("fill");
    // The fill is written as alpha, red, green and blue. "FF" for opaque is put in front, and the
    // digits are turned to upper case.
    QTest::newRow("with hash") << QVariant(QStringLiteral("#b53464")) << "FFB53464";
    QTest::newRow("without hash") << QVariant(QStringLiteral("b53464")) << "FFB53464";
    QTest::newRow("two hashes") << QVariant(QStringLiteral("##B53464")) << "FFB53464";
    // Upper-casing turns the single ligature character into the two letters FF, so the five
    // characters after the hash become six digits. The length therefore has to be checked after
    // the change of case.
    QTest::newRow("upper case of a ligature") << QVariant(QStringLiteral("#\uFB003264")) << "FFFF3264";
    QTest::newRow("absent") << QVariant() << "FFCC3264";
    QTest::newRow("three digits") << QVariant(QStringLiteral("#abc")) << "FFCC3264";
    // Exactly six digits are accepted. A value that already has an alpha part falls back to the
    // default and is not shortened.
    QTest::newRow("eight digits") << QVariant(QStringLiteral("#FFB53464")) << "FFCC3264";
    QTest::newRow("with a blank") << QVariant(QStringLiteral("#b5346 ")) << "FFCC3264";
    QTest::newRow("not hexadecimal") << QVariant(QStringLiteral("#b5346g")) << "FFCC3264";
    QTest::newRow("empty") << QVariant(QString()) << "FFCC3264";
}

void TestStatisticsWorkbookWriter::accent_colour()
{
    QFETCH(QVariant, accent);
    QFETCH(QString, fill);
    StatisticsWorkbookMetadata metadata;
    // Leaves the field unset for the "absent" row. That is another case than the "empty" row,
    // where the field is set to an empty text.
    if (accent.isValid()) {
        metadata.accent = accent.toString();
    }
    const QString styles = q8(Writer(QStringLiteral("/tmp/x.xlsx"), nullptr, metadata).styles_xml());
    // The accent fill is found by its place right after the gray125 fill, so another fill inserted
    // between them breaks this search as well as the fill numbers the cell formats use.
    const QString before_accent = QStringLiteral("<patternFill patternType=\"gray125\"/></fill><fill>"
                                                 "<patternFill patternType=\"solid\"><fgColor rgb=\"");
    QCOMPARE(between(styles, before_accent, QStringLiteral("\"")), fill);
}

void TestStatisticsWorkbookWriter::progress_counting()
{
    // The summary is one step even when the record is empty, so the total is never 0.
    QCOMPARE(Writer(QStringLiteral("x.xlsx"), std::make_shared<CorpusStatisticsRecord>(), {}).total(), 1);
    QList<QPair<QString, int>> reports;
    Writer writer(QStringLiteral("x.xlsx"), record_with(2, 1), {}, [&](const QString &stage, int processed, int total) {
        // One step for the summary, two for the texts and one for the speaker.
        QCOMPARE(total, 4);
        reports << qMakePair(stage, processed);
    });
    QCOMPARE(writer.total(), 4);
    // Without a step the stage is reported and the count stays where it is.
    writer.report(QStringLiteral("a"));
    writer.report(QStringLiteral("b"), 3);
    // The count is held at the total, so a progress bar cannot run past its end.
    writer.report(QStringLiteral("c"), 5);
    QCOMPARE(reports, (QList<QPair<QString, int>>{{"a", 0}, {"b", 3}, {"c", 4}}));
    QCOMPARE(writer.processed(), 4);
    // Without a callback or a cancel test nothing is reported and nothing cancels.
    Writer quiet(QStringLiteral("x.xlsx"), record_with(1, 0), {});
    quiet.report(QStringLiteral("a"), 1);
    quiet.check_cancelled();
    QCOMPARE(quiet.processed(), 1);
}

void TestStatisticsWorkbookWriter::temporary_names()
{
    // Each writer chooses its temporary name when it is made, with 32 random hexadecimal digits,
    // so two exports to one destination do not write into the same file. The name lies beside the
    // destination, so the final replace stays within one folder.
    const Writer a(QStringLiteral("/some/folder/Report.xlsx"), nullptr, {});
    const Writer b(QStringLiteral("/some/folder/Report.xlsx"), nullptr, {});
    const QRegularExpression form(QStringLiteral(R"(^/some/folder/\.Report\.xlsx\.[0-9a-f]{32}\.exporting$)"));
    QVERIFY2(form.match(a.temporary()).hasMatch(), qPrintable(a.temporary()));
    QVERIFY(form.match(b.temporary()).hasMatch());
    QVERIFY(a.temporary() != b.temporary());
    // Making a writer touches nothing on disk; folders are created by write().
    QVERIFY(!QFile::exists(QStringLiteral("/some/folder")));
}

void TestStatisticsWorkbookWriter::package_entries_parse_and_check()
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("Corpus.xlsx"));
    // The pointer gives read-only access, but record_with() made the object non-const, so changing
    // it through the cast is well defined. It has to happen before the writer is given the record.
    auto record = std::const_pointer_cast<CorpusStatisticsRecord>(record_with(3, 2));
    record->text_details.insert_or_assign(QStringLiteral("text 1"), breakdown({{"S1 & <co>", 5}, {"S2", 3}}));
    StatisticsWorkbookMetadata metadata;
    metadata.project = QStringLiteral("P \"1\" & <2>");
    metadata.version = QStringLiteral("2.0.0");
    Writer writer(destination, record, metadata);
    QCOMPARE(writer.write(), destination);
    QCOMPARE(folder_entries(dir.path()), QStringList{"Corpus.xlsx"});

    ZipReader reader(destination);
    QStringList names;
    for (const ZipMemberInfo &member : reader.members()) {
        names << member.name;
        // Method 8 is deflate: each part is compressed, none is merely stored.
        QCOMPARE(member.method, 8);
    }
    QCOMPARE(names, (QStringList{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                 "xl/styles.xml", "docProps/core.xml", "docProps/app.xml", "xl/worksheets/sheet1.xml",
                                 "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"}));
    for (const QString &name : names) {
        // read() checks each entry's CRC-32 and size against the archive's records.
        const QByteArray xml = reader.read(name);
        QString error;
        QVERIFY2(well_formed(xml, &error), qPrintable(name + ": " + error));
        // The root element follows the declaration directly, with no line break or byte order mark
        // before it.
        QVERIFY(xml.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><)"));
    }
    const QString core = QString::fromUtf8(reader.read(QStringLiteral("docProps/core.xml")));
    const QString created = between(core, R"(<dcterms:created xsi:type="dcterms:W3CDTF">)", "<");
    QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)")).match(created).hasMatch());
    // Both times come out equal, so a workbook never looks modified since it was made.
    QCOMPARE(between(core, R"(<dcterms:modified xsi:type="dcterms:W3CDTF">)", "<"), created);
    const char *const app_xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><Application>VELDRAN</Application><AppVersion>2.0.0</AppVersion></Properties>)";
    QCOMPARE(reader.read(QStringLiteral("docProps/app.xml")), QByteArray(app_xml));
    const QString types = QString::fromUtf8(reader.read(QStringLiteral("[Content_Types].xml")));
    QCOMPARE(types.count(QLatin1Char('\n')), 2);
    const QString styles = QString::fromUtf8(reader.read(QStringLiteral("xl/styles.xml")));
    // The line counts and the two neighbouring formats below pin the layout of the style table. A
    // cell names its format by position in that list, so a format added or moved in the middle
    // changes the look of cells that refer to later ones.
    QCOMPARE(styles.count(QLatin1Char('\n')), 26);
    QVERIFY(styles.contains(
        "\n"
        R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyAlignment="1"><alignment wrapText="1" vertical="top"/></xf>)"
        "\n"
        R"(<xf numFmtId="3" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>)"
        "\n"));
}

void TestStatisticsWorkbookWriter::progress_of_a_whole_write()
{
    QTemporaryDir dir;
    QList<QPair<QString, int>> reports;
    Writer writer(dir.filePath(QStringLiteral("w.xlsx")), record_with(2, 1), {},
                  [&](const QString &stage, int processed, int total) {
                      QCOMPARE(total, 4);
                      reports << qMakePair(stage, processed);
                  });
    writer.write();
    // The first report already carries 1, because a step is reported once it is done. The
    // finishing stage adds no step and repeats the full count.
    QCOMPARE(reports, (QList<QPair<QString, int>>{{"Preparing Summary", 1},
                                                  {"Writing Text Files", 2},
                                                  {"Writing Text Files", 3},
                                                  {"Writing Speakers", 4},
                                                  {"Finishing Workbook", 4}}));
}

void TestStatisticsWorkbookWriter::cancellation_at_every_check_leaves_nothing()
{
    // Checks: before the archive, before each of the 7 fixed parts, before each of the
    // 24 summary rows (2 texts, 1 speaker), before each of the 3 data rows, and once after
    // the archive is closed: 36 in all. Cancelling at any of them leaves the old file.
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("Report.xlsx"));
    const QByteArray old_contents("previous workbook");
    int checks_of_a_full_write = 0;
    {
        // This run never cancels and just counts the checks, so the loop below covers each of
        // them. The fixed number makes a check that was added or lost show up.
        Writer counting(dir.filePath(QStringLiteral("count.xlsx")), record_with(2, 1), {}, {}, [&] {
            ++checks_of_a_full_write;
            return false;
        });
        counting.write();
        // The folder is compared entry by entry below, so the counting run's file must be gone
        // first.
        QFile::remove(dir.filePath(QStringLiteral("count.xlsx")));
    }
    QCOMPARE(checks_of_a_full_write, 36);
    for (int cancel_at = 1; cancel_at <= checks_of_a_full_write; ++cancel_at) {
        {
            // The old file is written afresh for each round, so one round's damage cannot hide in
            // or spoil the next.
            QFile old(destination);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write(old_contents);
        }
        int checks = 0;
        // >= keeps answering yes after the first time, as a real cancel request does.
        Writer writer(destination, record_with(2, 1), {}, {}, [&] { return ++checks >= cancel_at; });
        QVERIFY_EXCEPTION_THROWN(writer.write(), StatisticsWorkbookExportCancelled);
        QCOMPARE(read_file(destination), old_contents);
        // The temporary file must be gone too, also when the cancel comes after the archive has
        // been closed.
        QCOMPARE(folder_entries(dir.path()), QStringList{"Report.xlsx"});
    }
    // A cancel requested after the replace changes nothing: the export completes.
    bool cancel = false;
    // The flag is set by the finishing report, which comes after the last cancel check. If another
    // check followed it, write() would throw here although the new file is already in place.
    Writer late(
        destination, record_with(2, 1), {},
        [&](const QString &stage, int, int) { cancel = stage == QLatin1String("Finishing Workbook"); },
        [&] { return cancel; });
    QCOMPARE(late.write(), destination);
    QVERIFY(cancel);
    // "PK" opens a ZIP file, so the old text has been replaced by the new workbook.
    QVERIFY(read_file(destination).startsWith("PK"));
}

void TestStatisticsWorkbookWriter::failure_leaves_destination_untouched()
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("busy.xlsx"));
    // The destination turns into a folder with content while the sheets are written, so
    // the final replace fails.
    Writer writer(destination, record_with(1, 1), {}, [&](const QString &stage, int, int) {
        // The first "Writing Speakers" report comes while the archive is still open under its
        // temporary name. The destination does not exist yet, so mkpath can create it as a folder,
        // and a file cannot replace a folder that has content.
        if (stage == QLatin1String("Writing Speakers")) {
            QDir(dir.path()).mkpath(QStringLiteral("busy.xlsx/inside"));
        }
    });
    QVERIFY_EXCEPTION_THROWN(writer.write(), Error);
    // The folder still stands and the temporary file has been removed after the failed replace.
    QCOMPARE(folder_entries(dir.path()), QStringList{"busy.xlsx"});
    QCOMPARE(folder_entries(destination), QStringList{"inside"});

    // A folder that cannot be created: its parent is a file.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Writer blocked(dir.filePath(QStringLiteral("file/sub/w.xlsx")), nullptr, {});
    QVERIFY_EXCEPTION_THROWN(blocked.write(), Error);
    // The failed write added nothing, and the blocking file is still there.
    QCOMPARE(folder_entries(dir.path()), (QStringList{"busy.xlsx", "file"}));
}

void TestStatisticsWorkbookWriter::missing_folders_are_created()
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("a/b/c/w.xlsx"));
    // A null record is allowed: the workbook then has its ten parts like any other.
    Writer writer(destination, nullptr, {});
    QCOMPARE(writer.write(), destination);
    QCOMPARE(folder_entries(dir.filePath(QStringLiteral("a/b/c"))), QStringList{"w.xlsx"});
    ZipReader reader(destination);
    QCOMPARE(reader.members().size(), size_t(10));
}

// Runs with a QCoreApplication, so no display is needed. The class is declared in a source file,
// so the moc output has to be included after it, or its slots and meta-object would be missing.
QTEST_GUILESS_MAIN(TestStatisticsWorkbookWriter)
#include "test_statistics_workbook_writer.moc"
