// The worker's CSV exports of an item model: every row, or only the checked ones without
// the last column; quoting, empty and non-text values; and failures that leave the target
// file exactly as it was.

#include "worker/worker.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace veldran;

namespace {

// A table of display values with a check state in column 6 (invalid: no check state).
class TableModel : public QAbstractTableModel {
public:
    // The number of headers sets the number of columns. An invalid entry stands for a header
    // without display data.
    QVariantList headers;
    QList<QVariantList> cells;
    // Check states by row. A row beyond the end of the list has no check state, so an empty list
    // gives a table without any.
    QVariantList checks;
    // data() fails for this row.
    int failing_row = -1;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table has no rows below a cell, so a valid parent gets 0, as Qt expects of table
        // models.
        return parent.isValid() ? 0 : cells.size();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : headers.size();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Comes before the role is looked at, so a query for the check state fails just like one
        // for the text. The default of -1 matches no row of the table.
        if (index.row() == failing_row) {
            throw std::runtime_error("model failure");
        }
        // The column is fixed, whatever the width of the table: with two columns no cell ever
        // reports a check state, and a failure row below depends on that.
        if (role == Qt::CheckStateRole && index.column() == 6) {
            return checks.value(index.row());
        }
        // The row must exist, but a row with fewer values than headers gives invalid values for
        // the rest.
        return role == Qt::DisplayRole ? cells.at(index.row()).value(index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? headers.value(section) : QVariant();
    }
};

// Makes one row just wide enough to include column 6, the check column: seven("a") gives a0 to a6.
QVariantList seven(const QString &prefix)
{
    QVariantList values;
    for (int column = 0; column < 7; ++column) {
        values << prefix + QString::number(column);
    }
    return values;
}

// Runs one export of `model` to `path`; every signal it emitted as "all N" or "selected N".
QStringList run_export(QAbstractItemModel *model, const QString &path, bool selected_only)
{
    WorkerFields fields;
    fields.source_model = model;
    fields.file_path = path;
    // The export runs on the test's own thread and the lambdas are called directly, so the list is
    // complete when the export call returns.
    Worker worker(fields);
    QStringList emitted;
    // Both signals are watched whichever export runs, so a signal of the wrong kind or a second
    // one shows up in the list.
    QObject::connect(&worker, &Worker::export_all,
                     [&emitted](int outcome) { emitted << QStringLiteral("all %1").arg(outcome); });
    QObject::connect(&worker, &Worker::export_selected,
                     [&emitted](int outcome) { emitted << QStringLiteral("selected %1").arg(outcome); });
    if (selected_only) {
        worker.export_selected_to_csv();
    } else {
        worker.export_to_csv();
    }
    return emitted;
}

// A list of exactly one signal, where outcome 1 means written and 0 means failed: (true, 0) gives
// "selected 0".
QStringList expected_signals(bool selected_only, int outcome)
{
    return {(selected_only ? QStringLiteral("selected %1") : QStringLiteral("all %1")).arg(outcome)};
}

}  // namespace

Q_DECLARE_METATYPE(QList<QVariantList>)

class TestWorkerCsvExport : public QObject {
    Q_OBJECT

private slots:
    void exports_data();
    void exports();
    void failures_leave_the_target_unchanged_data();
    void failures_leave_the_target_unchanged();
};

// The last column is the whole file byte for byte. Together the rows fix the format: commas
// between fields, a carriage return and line feed after every record including the last, and
// quotes only where a field needs them.
void TestWorkerCsvExport::exports_data()
{
    QTest::addColumn<bool>("selected_only");
    QTest::addColumn<QVariantList>("headers");
    QTest::addColumn<QList<QVariantList>>("cells");
    QTest::addColumn<QVariantList>("checks");
    QTest::addColumn<QByteArray>("file");

    // Only the field with a comma is quoted; its neighbours stay bare.
    QTest::newRow("every row") << false << QVariantList{"Speaker", "Token"}
                               << QList<QVariantList>{{"A", "x"}, {"B", "y,z"}} << QVariantList()
                               << QByteArray("Speaker,Token\r\nA,x\r\nB,\"y,z\"\r\n");
    // Inner quotes are doubled and the field is then wrapped, so say "hi" ends in three quotes.
    // Outer spaces, semicolons and tabs are no reason to quote.
    QTest::newRow("quotes, line feeds and carriage returns are quoted")
        << false << QVariantList{"a", "b", "c"}
        << QList<QVariantList>{{"say \"hi\"", "two\nlines", "cr\rhere"}, {" spaced ", "semi;colon", "tab\there"}}
        << QVariantList()
        << QByteArray("a,b,c\r\n\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\"\r\n spaced ,semi;colon,tab\there\r\n");
    // The missing header becomes an empty field, not a column number, so the line starts with a
    // comma.
    QTest::newRow("header without display data")
        << false << QVariantList{QVariant(), "B"} << QList<QVariantList>{{"1", "2"}} << QVariantList()
        << QByteArray(",B\r\n1,2\r\n");
    QTest::newRow("no rows") << false << QVariantList{"Speaker", "Token"} << QList<QVariantList>() << QVariantList()
                             << QByteArray("Speaker,Token\r\n");
    // Fixes the spelling of values that are not text: 1e16 becomes 1e+16, true becomes True, and
    // an invalid value becomes an empty field after the last comma.
    QTest::newRow("numbers, truth values and empty cells")
        << false << QVariantList{"n", "x", "big", "flag", "none"}
        << QList<QVariantList>{{3, 2.5, 1e16, true, QVariant()}} << QVariantList()
        << QByteArray("n,x,big,flag,none\r\n3,2.5,1e+16,True,\r\n");
    // Unquoted, this record would be a blank line that a reader could skip. In a wider row the
    // commas already show the record, so an empty cell there stays bare.
    QTest::newRow("a lone empty field is quoted") << false << QVariantList{"only"} << QList<QVariantList>{{""}, {"v"}}
                                                  << QVariantList() << QByteArray("only\r\n\"\"\r\nv\r\n");
    // The second character lies beyond the 16-bit range, so QString holds it as two units, which
    // must come out as a single four-byte sequence.
    QTest::newRow("text beyond ASCII as UTF-8 without a byte order mark")
        << false << QVariantList{"w"} << QList<QVariantList>{{QString::fromUtf8("caf\u00e9 \U0001D49C")}}
        << QVariantList() << QByteArray("w\r\ncaf\xC3\xA9 \xF0\x9D\x92\x9C\r\n");
    // The full export ignores the check states: row b is unchecked and still written, and column 6
    // is kept.
    QTest::newRow("the whole table, check column included")
        << false << seven("h") << QList<QVariantList>{seven("a"), seven("b")}
        << QVariantList{int(Qt::Checked), int(Qt::Unchecked)}
        << QByteArray("h0,h1,h2,h3,h4,h5,h6\r\na0,a1,a2,a3,a4,a5,a6\r\nb0,b1,b2,b3,b4,b5,b6\r\n");
    // Only a and d are written, so a partly checked row counts as not checked. The header loses
    // its last column as well and stays in line with the rows.
    QTest::newRow("checked rows without the last column")
        << true << seven("h") << QList<QVariantList>{seven("a"), seven("b"), seven("c"), seven("d")}
        << QVariantList{int(Qt::Checked), int(Qt::Unchecked), int(Qt::PartiallyChecked), int(Qt::Checked)}
        << QByteArray("h0,h1,h2,h3,h4,h5\r\na0,a1,a2,a3,a4,a5\r\nd0,d1,d2,d3,d4,d5\r\n");
    // Having nothing to select is a success that writes the header alone.
    QTest::newRow("no checked row") << true << seven("h") << QList<QVariantList>{seven("a")} << QVariantList{QVariant()}
                                    << QByteArray("h0,h1,h2,h3,h4,h5\r\n");
    // Two columns leave no room for a check column, but with no row to ask about, the export
    // succeeds. The same width with rows is a failure, as the table of failures shows.
    QTest::newRow("check column of a table without rows")
        << true << QVariantList{"a", "b"} << QList<QVariantList>() << QVariantList() << QByteArray("a\r\n");
}

void TestWorkerCsvExport::exports()
{
    QFETCH(bool, selected_only);
    QFETCH(QVariantList, headers);
    QFETCH(QList<QVariantList>, cells);
    QFETCH(QVariantList, checks);
    QFETCH(QByteArray, file);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.csv"));
    {
        // The inner block closes the file before the export starts. The old text is there to be
        // replaced: any remainder of it behind a shorter export would fail the byte comparison.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier export that is longer than every new one\r\n");
    }
    TableModel model;
    model.headers = headers;
    model.cells = cells;
    model.checks = checks;
    QCOMPARE(run_export(&model, path, selected_only), expected_signals(selected_only, 1));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Both sides are raw bytes, since the file is opened without text translation, so the line
    // endings are checked too.
    QCOMPARE(written.readAll(), file);
    // Hidden files are listed as well, so a temporary file left beside the export would be
    // noticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.csv")});
}

// Each row has one cause of failure. A failing_row of -1 means that the model itself does not
// fail.
void TestWorkerCsvExport::failures_leave_the_target_unchanged_data()
{
    QTest::addColumn<bool>("selected_only");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("failing_row");
    QTest::addColumn<bool>("missing_folder");
    QTest::addColumn<bool>("with_model");

    QTest::newRow("folder does not exist") << false << 2 << -1 << true << true;
    // Row 0 can be read before row 1 fails, so this catches an export that writes to the target as
    // it goes.
    QTest::newRow("model fails midway") << false << 2 << 1 << false << true;
    // With two columns there is no column 6 to hold a check state, and the rows make that matter:
    // the export must fail and not pass for one with nothing checked.
    QTest::newRow("selected rows of a table without a check column") << true << 2 << -1 << false << true;
    // Seven columns give the table its check column, so the failure comes from the model and not
    // from the width.
    QTest::newRow("selected rows, model fails midway") << true << 7 << 1 << false << true;
    QTest::newRow("no model") << false << 2 << -1 << false << false;
}

void TestWorkerCsvExport::failures_leave_the_target_unchanged()
{
    QFETCH(bool, selected_only);
    QFETCH(int, columns);
    QFETCH(int, failing_row);
    QFETCH(bool, missing_folder);
    QFETCH(bool, with_model);

    QTemporaryDir folder;
    const QString path = missing_folder ? folder.filePath(QStringLiteral("missing/export.csv"))
                                        : folder.filePath(QStringLiteral("export.csv"));
    const QByteArray earlier("earlier export\r\n");
    if (!missing_folder) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    TableModel model;
    for (int column = 0; column < columns; ++column) {
        model.headers << QStringLiteral("h%1").arg(column);
    }
    for (int row = 0; row < 3; ++row) {
        QVariantList values;
        for (int column = 0; column < columns; ++column) {
            values << QStringLiteral("v%1").arg(column);
        }
        model.cells << values;
        // Every row is checked so that a selected-only export cannot pass over the failing row.
        // With two columns these states are never reported.
        model.checks << int(Qt::Checked);
    }
    model.failing_row = failing_row;
    // An exception from the model must end as outcome 0 and not leave the export call.
    QCOMPARE(run_export(with_model ? &model : nullptr, path, selected_only), expected_signals(selected_only, 0));
    if (missing_folder) {
        // The export must not create the missing folder on its way to failing. There is no earlier
        // file to compare in this case.
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("missing"))));
        return;
    }
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.csv")});
}

QTEST_GUILESS_MAIN(TestWorkerCsvExport)
#include "test_worker_csv_export.moc"
