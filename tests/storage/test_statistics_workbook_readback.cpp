// The statistics workbook read back by an independent XLSX reader (Python's openpyxl):
// sheet names, every cell's value and number format, merged ranges, frozen panes, the
// auto filter, column widths and row heights are what the writer meant to write.

#include "storage/statistics_workbook_writer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <map>

using namespace veldran;
using Writer = StatisticsWorkbookWriter;
using nlohmann::json;

namespace {

// Prints one JSON object: the sheet names under "sheets", then an entry for each sheet under its
// title. Cells without a value are skipped, so the expected side leaves them out too. The Python
// type name goes along with each value because it tells an int from a float and a bool from an
// int. Dates become ISO text, as JSON has no type for them. json.dumps escapes non-ASCII
// characters by default, so the output does not depend on the locale's encoding.
const char *const reader_script = R"PY(
import json, sys
import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": workbook.sheetnames}
for sheet in workbook.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value.isoformat() if hasattr(cell.value, "isoformat") else cell.value
            cells[cell.coordinate] = [type(cell.value).__name__, value, cell.number_format]
    out[sheet.title] = {
        "cells": cells,
        "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
        "freeze": sheet.freeze_panes,
        "filter": sheet.auto_filter.ref,
        "dimension": sheet.calculate_dimension(),
        "widths": {k: d.width for k, d in sheet.column_dimensions.items()},
        "heights": {str(k): d.height for k, d in sheet.row_dimensions.items() if d.height is not None},
    }
print(json.dumps(out))
)PY";

// Debian's interpreter carries python3-openpyxl; another python3 first on PATH may not.
QString python_with_openpyxl()
{
    // A candidate counts when it can import the module, not when it merely exists. An interpreter
    // that fails to start makes waitForFinished() return false, and a failed import gives a
    // non-zero exit code; both move on to the next candidate. An empty result means that neither
    // worked.
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
            return candidate;
        }
    }
    return QString();
}

std::string text(const QString &value) { return value.toStdString(); }

// What openpyxl shows for a cell format of the workbook's style table.
std::string number_format(int style)
{
    // The numbers are the style indexes the sheets use: 4 and 8 are grouped integers, 5 and 9
    // percentages, 10 the generation time. Header, title and text styles fall through to General,
    // so a new numeric style needs its case here.
    switch (style) {
    case 4:
    case 8:
        return "#,##0";
    case 5:
    case 9:
        return "0.00%";
    case 10:
        return "yyyy-mm-dd hh:mm";
    default:
        return "General";
    }
}

// The expected [type, value, number format] of a written value, or null for no cell (an
// empty text reads back as no value).
json expected_cell(const WorkbookCellValue &value, int style)
{
    const std::string format = number_format(style);
    if (const auto *flag = std::get_if<bool>(&value)) {
        return json::array({"bool", *flag, format});
    }
    // openpyxl returns an int for a number written without a point or exponent and a float
    // otherwise. A double of 2.0 therefore has to be written as "2.0" to match the "float" case
    // below.
    if (const auto *integer = std::get_if<qint64>(&value)) {
        return json::array({"int", *integer, format});
    }
    if (const auto *real = std::get_if<double>(&value)) {
        return json::array({"float", *real, format});
    }
    if (const auto *written = std::get_if<QString>(&value); written && !written->isEmpty()) {
        return json::array({"str", text(*written), format});
    }
    return nullptr;
}

// Adds a row's cells under the coordinates openpyxl uses: value 1 of row 4 becomes "B4". Values
// past the end of the styles count as style 0, and absent or empty values add no key.
void expect_row(json &cells, int number, const std::vector<WorkbookCellValue> &values, const std::vector<int> &styles)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        json cell = expected_cell(values[i], i < styles.size() ? styles[i] : 0);
        if (!cell.is_null()) {
            cells[Writer::column_name(static_cast<int>(i)) + std::to_string(number)] = cell;
        }
    }
}

CorpusStatisticsRecordPtr sample_record()
{
    auto record = std::make_shared<CorpusStatisticsRecord>();
    // The last field is a percentage, here 7890 * 100 / 123456, about 6.39; the sheets hold shares
    // as fractions.
    record->overview = {123456, 7890, 7, 3, 7890 * 100.0 / 123456};
    const QStringList files{"interview <1> & more", "caf\u00E9 \U0001F600", "c", "d", "e", "f", "g"};
    const QStringList speakers{"Anna", "B\u00E9la", "Zo\u00EB"};
    // Seven files exceed the five that the summary lists. For i = 0 the share is 100 / 3 percent,
    // which the D19 check below relies on, and the last field steps through 100, 66.7 and 33.3
    // percent.
    for (int i = 0; i < files.size(); ++i) {
        record->texts.push_back(
            {files[i], 10000 - i * 100, 100.0 / (i + 3), 900 - i, 3 - i % 3, 100.0 * (3 - i % 3) / 3});
        std::vector<StatisticsBreakdownRow> rows;
        for (int s = 0; s < speakers.size(); ++s) {
            rows.push_back({speakers[s], 5000 - s, 12.5 * s});
        }
        // Breakdowns are looked up by name, so the key must be the same text as the name in the
        // row above.
        record->text_details.insert_or_assign(files[i], rows);
    }
    for (int s = 0; s < speakers.size(); ++s) {
        record->speakers.push_back({speakers[s], 40000 - s, 30.0 + s, 7, 500 + s, 100.0});
        std::vector<StatisticsBreakdownRow> rows;
        // Anna's breakdown needs three cells of 30,000 characters.
        const int lines = s == 0 ? 2500 : 2;
        for (int i = 0; i < lines; ++i) {
            rows.push_back({QStringLiteral("file number %1 of the long list").arg(i), 1234567 - i, 0.125 * i});
        }
        record->speaker_details.insert_or_assign(speakers[s], rows);
    }
    return record;
}

}  // namespace

class TestStatisticsWorkbookReadback : public QObject {
    Q_OBJECT

private slots:
    void openpyxl_reads_what_was_written();
};

void TestStatisticsWorkbookReadback::openpyxl_reads_what_was_written()
{
    const QString python = python_with_openpyxl();
    // A missing reader fails the test instead of skipping it, so the read-back cannot drop out
    // unnoticed.
    QVERIFY2(!python.isEmpty(), "python3-openpyxl is missing: run tools/install-deps");

    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("Corpus Statistics.xlsx"));
    StatisticsWorkbookMetadata metadata;
    metadata.project = QStringLiteral("Fieldwork \"2024\"");
    metadata.generated_at = QDateTime(QDate(2024, 5, 17), QTime(14, 30));
    metadata.scope = QStringLiteral("Entire corpus");
    metadata.apostrophe_rule = QStringLiteral("Joined");
    metadata.version = QStringLiteral("2.0.0");
    metadata.accent = QStringLiteral("#2a7fff");
    Writer writer(destination, sample_record(), metadata);
    writer.write();

    QProcess reader;
    reader.start(python, {QStringLiteral("-c"), QString::fromUtf8(reader_script), destination});
    QVERIFY(reader.waitForFinished(120000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const json read = json::parse(reader.readAllStandardOutput().toStdString());

    QCOMPARE(read["sheets"], json::array({"Summary", "Text Files", "Speakers"}));

    // Summary: the rows as built, B4 as a date-time.
    const std::vector<WorkbookSummaryRow> summary = writer.summary_rows();
    // Row numbers start at 1, so summary[i] is row i + 1. Blank rows add no cells, and a height is
    // expected just where the row sets one.
    json summary_cells = json::object();
    json summary_heights = json::object();
    for (std::size_t i = 0; i < summary.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        expect_row(summary_cells, number, summary[i].values, summary[i].styles);
        if (summary[i].height) {
            summary_heights[std::to_string(number)] = *summary[i].height;
        }
    }
    // B4 is written as a day count, 45429 for the date plus 14.5 / 24 for the time. openpyxl turns
    // it into a datetime because of its number format, so this replaces the plain number that
    // expect_row() entered.
    summary_cells["B4"] = json::array({"datetime", "2024-05-17T14:30:00", "yyyy-mm-dd hh:mm"});
    const json &sheet1 = read["Summary"];
    // The dumped text is compared because json's == treats 1 and 1.0 as equal. Objects keep their
    // keys sorted, so the order of insertion does not matter.
    QCOMPARE(sheet1["cells"].dump(), summary_cells.dump());
    QCOMPARE(sheet1["cells"]["B3"][1], json("Fieldwork \"2024\""));
    // The same two divisions in the same order give the same double; 1.0 / 3 might differ in its
    // last bit.
    QCOMPARE(sheet1["cells"]["D19"], json::array({"float", 100.0 / 3 / 100.0, "0.00%"}));
    // The script sorts the ranges as text, and '7' comes before ':', so A17 precedes A1. The
    // speakers' title is on row 25: title 17, headers 18, five files on 19 to 23 and a blank row.
    QCOMPARE(sheet1["merged"], json::array({"A17:D17", "A1:D1", "A25:D25", "A9:D9"}));
    QCOMPARE(sheet1["freeze"], json("A2"));
    QCOMPARE(sheet1["filter"], json());
    QCOMPARE(sheet1["dimension"], json("A1:D29"));
    QCOMPARE(sheet1["widths"], json::parse(R"({"A": 18.0, "B": 42.0, "C": 16.0, "D": 18.0})"));
    QCOMPARE(sheet1["heights"], summary_heights);

    // The two tables: title, note, headers and data rows as built.
    for (const auto &[kind, title] : {std::pair<const char *, const char *>{"texts", "Text Files"},
                                      std::pair<const char *, const char *>{"speakers", "Speakers"}}) {
        const WorkbookTable table = writer.table_rows(QString::fromLatin1(kind));
        const int columns = static_cast<int>(table.headers.size());
        const std::string last = Writer::column_name(columns - 1);
        json cells = json::object();
        cells["A1"] = json::array({"str", title, "General"});
        cells["A2"] = json::array({"str", "Right-panel details are included in the breakdown column(s).", "General"});
        expect_row(cells, 4, std::vector<WorkbookCellValue>(table.headers.begin(), table.headers.end()), {});
        std::vector<int> styles{11, 8, 9, 8, 9, 8};
        // The six fixed columns have their own styles; each breakdown column after them, however
        // many there are, takes style 7.
        styles.resize(table.headers.size(), 7);
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            // Data starts on row 5, after the title, the note, an empty row and the headers. With
            // seven texts the last row is 4 + 7 = 11.
            expect_row(cells, static_cast<int>(i + 5), table.rows[i], styles);
        }
        const json &sheet = read[title];
        QCOMPARE(sheet["cells"].dump(), cells.dump());
        const std::string last_row = std::to_string(4 + table.rows.size());
        QCOMPARE(sheet["merged"], json::array({"A1:" + last + "1", "A2:" + last + "2"}));
        QCOMPARE(sheet["freeze"], json("A5"));
        QCOMPARE(sheet["filter"], json("A4:" + last + last_row));
        QCOMPARE(sheet["dimension"], json("A1:" + last + last_row));
        json widths = json::parse(R"({"A": 34.0, "B": 14.0, "C": 16.0, "D": 13.0, "E": 17.0, "F": 15.0})");
        for (int column = 6; column < columns; ++column) {
            widths[Writer::column_name(column)] = 60.0;
        }
        QCOMPARE(sheet["widths"], widths);
        QCOMPARE(sheet["heights"], json::parse(R"({"1": 28.0, "4": 24.0})"));
    }
    // Anna's breakdown spread over three columns; each cell at most 30,000 characters.
    const json &speakers = read["Speakers"]["cells"];
    QCOMPARE(speakers["I4"][1], json("Text-file breakdown 3"));
    // The other speakers have two short lines each, which fit one cell, so their further breakdown
    // columns hold no cell at all.
    QVERIFY(speakers.contains("I5") && !speakers.contains("H6"));
    for (const char *cell : {"G5", "H5", "I5"}) {
        // The limit counts characters, so the text is measured in code points and not in UTF-16
        // units.
        QVERIFY(QString::fromStdString(speakers[cell][1].get<std::string>()).toUcs4().size() <= 30000);
    }
    QCOMPARE(read["Text Files"]["cells"]["A5"][1], json("interview <1> & more"));
    QCOMPARE(read["Text Files"]["cells"]["A6"][1], json("caf\u00E9 \U0001F600"));
}

QTEST_GUILESS_MAIN(TestStatisticsWorkbookReadback)
#include "test_statistics_workbook_readback.moc"
