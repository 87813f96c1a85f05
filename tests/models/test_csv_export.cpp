/*
 * Checks CSV export from single records up to whole files: how fields are quoted, what a snapshot
 * takes from a model, and how a job writes a large table in slices from the event loop. The
 * immediate path, model_csv_snapshot followed by write_csv_atomic, serves as the reference, and a
 * job's file must match it byte for byte. Window supplies the job's hooks and records what they
 * are told, so the tests can compare progress, messages and cleanup. The tests share one temporary
 * folder, so a temporary file left behind by one can fail a later one.
 */
#include "clipboard_fixture.h"
#include "word_list_model_fixture.h"

#include "base/item_roles_and_limits.h"
#include "models/csv_export.h"
#include "models/csv_export_job.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace veldran;
using namespace veldran::test;
using veldran::models::ClipboardTableModel;
using veldran::models::CsvExportHooks;
using veldran::models::CsvExportJob;
using veldran::models::CsvExportOptions;

namespace {

// Cells made on request, so that tables of any size cost nothing to hold.
class GeneratedTable : public QAbstractTableModel {
public:
    explicit GeneratedTable(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return index.column() == 0 ? QVariant(QStringLiteral("r%1").arg(index.row())) : QVariant(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        return section == 0 ? QStringLiteral("Name") : QStringLiteral("Number");
    }
    // Sends the reset signals and changes nothing else, so a job that stops afterwards can have
    // learned of the reset from the signals alone.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    int rows_;
};

// What the window would show and record, kept for the test to read.
struct Window {
    QList<qlonglong> progress;
    QStringList toasts;
    QStringList notices;
    QStringList performance;
    QStringList lanes_freed;
    int shown = 0;
    int hidden = 0;
    double clock = 0.0;
    double tick = 0.0;

    // The hooks hold this Window by address, so it must outlive a job that may still call them.
    // Where a test declares it before the owner object, the owner and the jobs under it are
    // destroyed first.
    CsvExportHooks hooks()
    {
        CsvExportHooks hooks;
        hooks.set_progress = [this](std::int64_t processed, std::int64_t) { progress << processed; };
        hooks.show_progress = [this] { ++shown; };
        hooks.hide_progress = [this] { ++hidden; };
        hooks.show_toast = [this](const QString &text, int ms) { toasts << QStringLiteral("%1|%2").arg(text).arg(ms); };
        hooks.display_file_status = [this](const QString &text) { notices << text; };
        hooks.record_performance = [this](const QString &name, double, bool success, std::int64_t count) {
            performance << QStringLiteral("%1|%2|%3").arg(name).arg(success).arg(count);
        };
        hooks.finish_heavy_operation = [this](const QString &key) { lanes_freed << key; };
        // Time moves by `tick` with each reading and not by the real clock. At 0.0 it stands
        // still, so the row limit alone ends a slice; at 1.0 the next reading is already a second
        // later, and a slice ends after one row.
        hooks.clock = [this] {
            clock += tick;
            return clock;
        };
        return hooks;
    }
};

QByteArray file_bytes(const QString &path)
{
    // A file that cannot be opened gives the same empty bytes as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList leftovers(const QString &folder)
{
    // Hidden files have to be asked for, or a temporary file whose name starts with a dot would go
    // unnoticed.
    return QDir(folder).entryList({"*.exporting"}, QDir::Files | QDir::Hidden);
}

bool run_job(CsvExportJob *job)
{
    // The spy must exist before start(), because a job may fail and report within that call.
    // wait() looks for a new signal, so it is skipped when one has already come; otherwise it
    // would run to the full minute. A timeout gives false, just like a failed export.
    QSignalSpy finished(job, &CsvExportJob::finished);
    job->start();
    if (finished.isEmpty() && !finished.wait(60000))
        return false;
    return finished.first().first().toBool();
}

}  // namespace

class TestCsvExport : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }
    void records_data();
    void records();
    void write_csv_atomic_files();
    void snapshots();
    void job_slices();
    void job_one_row_per_slow_slice();
    void job_word_lists_as_the_cell_rule_reads_them_data();
    void job_word_lists_as_the_cell_rule_reads_them();
    void job_cancel();
    void job_failures();
    void clipboard_export_read_by_python();

private:
    QTemporaryDir folder_;
};

void TestCsvExport::records_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plain") << QStringList{"a", "b c", "12"} << QByteArray("a,b c,12\r\n");
    QTest::newRow("comma") << QStringList{"x,y"} << QByteArray("\"x,y\"\r\n");
    QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("lone line feed kept") << QStringList{"a\nb", "c"} << QByteArray("\"a\nb\",c\r\n");
    QTest::newRow("carriage return quoted") << QStringList{"r\r"} << QByteArray("\"r\r\"\r\n");
    QTest::newRow("spaces bare") << QStringList{" edge ", ""} << QByteArray(" edge ,\r\n");
    // A lone empty field is quoted to set it apart from a record without fields, which is a bare
    // line end. Beside another field the comma already shows it, and it stays bare.
    QTest::newRow("one empty field") << QStringList{""} << QByteArray("\"\"\r\n");
    QTest::newRow("no fields") << QStringList{} << QByteArray("\r\n");
    QTest::newRow("formula not escaped") << QStringList{"=1+1"} << QByteArray("=1+1\r\n");
    QTest::newRow("astral") << QStringList{"😀"} << QByteArray("\xF0\x9F\x98\x80\r\n");
    // The expected bytes are split before the "e" on purpose: a hex escape takes in as many hex
    // digits as follow, so "\x9F" and "e" in one literal would be read as a single, larger number.
    QTest::newRow("two and three bytes, quoted") << QStringList{"Stra\u00DFe", "\u20AC \"1\",2"}
                                                 << QByteArray("Stra\xC3\x9F"
                                                               "e,\"\xE2\x82\xAC \"\"1\"\",2\"\r\n");
    QTest::newRow("lone surrogate as Qt encodes it")
        << QStringList{QString(QChar(0xD800)) + ",x"}
        << (QByteArray("\"") + QString(QChar(0xD800)).toUtf8() + ",x\"\r\n");
    QTest::newRow("empty field first of two") << QStringList{"", "b"} << QByteArray(",b\r\n");
}

void TestCsvExport::records()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);
    QCOMPARE(models::csv_record(fields), bytes);
}

void TestCsvExport::write_csv_atomic_files()
{
    const QString destination = folder_.filePath("new/deeper/out.csv");
    // The folders "new" and "deeper" do not exist yet, so the writer has to make them. The three
    // bytes in front are the UTF-8 byte order mark; the second write replaces the file, and with
    // no rows it leaves the header alone.
    models::write_csv_atomic(destination, {"H1", "H2"}, {{"a", "b"}});
    QCOMPARE(file_bytes(destination), QByteArray("\xEF\xBB\xBFH1,H2\r\na,b\r\n"));
    models::write_csv_atomic(destination, {"H"}, {});
    QCOMPARE(file_bytes(destination), QByteArray("\xEF\xBB\xBFH\r\n"));
    // A failed write leaves the old file and no temporary file.
    QVERIFY(QDir(folder_.path()).mkpath("blocked/out.csv/inner"));
    // Here out.csv is a folder with another folder inside, so a finished file cannot take its
    // place. The write has to throw and remove its temporary file on the way out.
    const QString blocked = folder_.filePath("blocked/out.csv");
    QVERIFY_EXCEPTION_THROWN(models::write_csv_atomic(blocked, {"H"}, {}), std::exception);
    QVERIFY(leftovers(folder_.filePath("blocked")).isEmpty());
    QVERIFY(leftovers(folder_.filePath("new/deeper")).isEmpty());
}

void TestCsvExport::snapshots()
{
    using WordListTableModel = models::WordListTableModel;
    WordListTableModel words(plain_rows({{"b", 1234}, {"a", 0}}), plain_headers());
    auto snapshot = models::model_csv_snapshot(&words);
    QCOMPARE(snapshot.headers, plain_headers());
    QCOMPARE(snapshot.values.size(), size_t(2));
    QCOMPARE(snapshot.values[0], (QStringList{"b", "1234", "12340.00"}));
    QCOMPARE(snapshot.values[1], (QStringList{"a", "0", "0.00"}));

    QStandardItemModel table(2, 7);
    table.setHorizontalHeaderLabels({"Speaker", "Left Context", "Token", "Right Context", "Source", "Line", "☑"});
    table.setItem(0, 2, new QStandardItem("long pass…"));
    table.item(0, 2)->setData(QStringLiteral("long passage in full"), FULL_TOKEN_TEXT_ROLE);
    CsvExportOptions options;
    // Six columns cut off the seventh, the check mark. The override list holds one name, so the
    // first header changes and the other five keep the model's own.
    options.maximum_columns = 6;
    options.header_overrides = QStringList{"Who"};
    snapshot = models::model_csv_snapshot(&table, options);
    QCOMPARE(snapshot.headers, (QStringList{"Who", "Left Context", "Token", "Right Context", "Source", "Line"}));
    QCOMPARE(snapshot.values[0].at(2), QStringLiteral("long passage in full"));
    QCOMPARE(snapshot.values[0].size(), 6);
    // Both settings go past the table's seven columns and are cut to them: of nine names the last
    // one used is "7".
    options.maximum_columns = 99;
    options.header_overrides = QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    snapshot = models::model_csv_snapshot(&table, options);
    QCOMPARE(snapshot.headers.size(), 7);
    QCOMPARE(snapshot.headers.last(), QStringLiteral("7"));
    QCOMPARE(models::model_csv_snapshot(nullptr).headers, QStringList{});

    // Clipboard rows of the shown page become global rows; rows off the page are dropped.
    ClipboardTableModel clipboard(10);
    clipboard.append_records(numbered_rows(0, 25));
    clipboard.set_page_index(1);
    options = CsvExportOptions();
    // With ten rows to a page, row 2 of page 1 is global row 12 and row 0 is global row 10. The
    // order asked for is kept, and 40 and -1 fall outside the page.
    options.rows = std::vector<std::int64_t>{2, 40, -1, 0};
    snapshot = models::model_csv_snapshot(&clipboard, options);
    QCOMPARE(snapshot.values.size(), size_t(2));
    QCOMPARE(snapshot.values[0].at(2), QStringLiteral("w12"));
    QCOMPARE(snapshot.values[1].at(2), QStringLiteral("w10"));
    // Rows are now global numbers, so 24 is the last of the 25 whatever page is shown. A number
    // past the end, 99, gives a row of empty cells here, where a page row would have been dropped.
    options.result_rows = true;
    options.rows = std::vector<std::int64_t>{24, 99};
    snapshot = models::model_csv_snapshot(&clipboard, options);
    QCOMPARE(snapshot.values[0].at(5), QStringLiteral("24"));
    QCOMPARE(snapshot.values[1], (QStringList{"", "", "", "", "", ""}));

    // A passage between markers is shown as a shortened preview; the clipboard exports the
    // passage it keeps, as the concordance's own export does.
    QStringList passage_words;
    for (int word = 1; word < 7000; ++word) {
        passage_words << QStringLiteral("word%1").arg(word);
    }
    const QString passage = passage_words.join(QLatin1Char(' '));
    const QString preview = QStringLiteral("word1 word2 word3 \u2026 word6997 word6998 word6999");
    ClipboardTableModel collected(10);
    // The first record keeps its passage next to the preview, the second has none and exports the
    // text it shows. 61883 is the passage's length: 6,999 words make 27,996 letters and 26,889
    // digits, with 6,998 spaces between them.
    collected.append_records({keyed_row({"S", "", preview, "", "long.txt", "3"}, 0, 61883, passage.toStdString()),
                              keyed_row({"S", "", "plain", "", "long.txt", "4"}, 0, 5, ordered_json())});
    snapshot = models::model_csv_snapshot(&collected, CsvExportOptions());
    QCOMPARE(snapshot.values.size(), size_t(2));
    QCOMPARE(snapshot.values[0].at(2), passage);
    QCOMPARE(snapshot.values[1].at(2), QStringLiteral("plain"));
    // The table still shows the preview.
    QCOMPARE(collected.index(0, 2).data().toString(), preview);
}

// 25,000 quick rows go in slices of 10,000, 10,000 and 5,000, and the file is the one the
// immediate path writes.
void TestCsvExport::job_slices()
{
    GeneratedTable table(25000);
    Window window;
    QObject owner;
    const QString destination = folder_.filePath("sliced.csv");
    auto *job = new CsvExportJob(&owner, &table, destination, window.hooks());
    QCOMPARE(job->total(), 25000LL);
    QSignalSpy finished(job, &CsvExportJob::finished);
    job->start();
    // start() opens the temporary file and shows the popup before it returns, while the rows wait
    // for the event loop. The count of one also relies on earlier tests leaving none behind.
    QCOMPARE(leftovers(folder_.path()).size(), 1);
    QCOMPARE(window.shown, 1);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    // The first 0 comes from the start, the next three values from the slices, and the repeated
    // 25000 from the finish.
    QCOMPARE(window.progress, (QList<qlonglong>{0, 10000, 20000, 25000, 25000}));
    QCOMPARE(window.toasts, QStringList{"Exported 25000 row(s) to sliced.csv.|6000"});
    QCOMPARE(window.performance, QStringList{"CSV export|1|25000"});
    QCOMPARE(window.lanes_freed, QStringList{"csv_export"});
    QCOMPARE(window.hidden, 1);
    QVERIFY(leftovers(folder_.path()).isEmpty());
    const auto snapshot = models::model_csv_snapshot(&table);
    const QString immediate = folder_.filePath("immediate.csv");
    models::write_csv_atomic(immediate, snapshot.headers, snapshot.values);
    QCOMPARE(file_bytes(destination), file_bytes(immediate));
}

void TestCsvExport::job_word_lists_as_the_cell_rule_reads_them_data()
{
    QTest::addColumn<bool>("comparison");
    QTest::addColumn<int>("sort_column");
    QTest::addColumn<QVector<qlonglong>>("rows");
    QTest::addColumn<int>("maximum_columns");
    QTest::newRow("plain list in its order") << false << -1 << QVector<qlonglong>{} << 0;
    QTest::newRow("plain list by frequency, some rows") << false << 1 << QVector<qlonglong>{3, 0, 9, 2} << 0;
    QTest::newRow("comparison, first four columns") << true << 0 << QVector<qlonglong>{} << 4;
}

// A word list's cells are read past data(): the file is the one the cell rule writes.
void TestCsvExport::job_word_lists_as_the_cell_rule_reads_them()
{
    QFETCH(bool, comparison);
    QFETCH(int, sort_column);
    QFETCH(QVector<qlonglong>, rows);
    QFETCH(int, maximum_columns);
    const std::vector<PlainWord> plain = {{"zeta", 3},       {"Stra\u00DFe", 1234567}, {"a,b", 0},
                                          {"say \"x\"", 12}, {QString(), 5},           {"\U0001F600", 7}};
    const std::vector<ComparedWord> compared = {{"zeta", 3, 1, 0.25}, {"\u20AC", 1234, 0, -3.5}, {"q\"", 0, 9, 1.0}};
    models::WordListTableModel words(comparison ? compared_rows(compared) : plain_rows(plain),
                                     comparison ? comparison_headers() : plain_headers(), {},
                                     comparison ? comparison_properties() : word_list_analysis::PropertyMap());
    if (sort_column >= 0)
        words.sort(sort_column, Qt::DescendingOrder);
    CsvExportOptions options;
    // An empty list in the test data stands for no choice of rows, so the option is left unset and
    // the whole table goes out. In {3, 0, 9, 2} the 9 lies beyond the six words, and both paths
    // have to treat it alike.
    if (!rows.isEmpty())
        options.rows = std::vector<std::int64_t>(rows.begin(), rows.end());
    if (maximum_columns > 0)
        options.maximum_columns = maximum_columns;
    Window window;
    QObject owner;
    const QString destination = folder_.filePath("words.csv");
    QVERIFY(run_job(new CsvExportJob(&owner, &words, destination, window.hooks(), options)));
    // Taken after the sort and with the same options, so job and snapshot read the same rows in
    // the same order.
    const auto snapshot = models::model_csv_snapshot(&words, options);
    const QString immediate = folder_.filePath("words-immediate.csv");
    models::write_csv_atomic(immediate, snapshot.headers, snapshot.values);
    QCOMPARE(file_bytes(destination), file_bytes(immediate));
}

void TestCsvExport::job_one_row_per_slow_slice()
{
    GeneratedTable table(4);
    Window window;
    // With a second passing at each reading, a slice is over its time at once. It must still write
    // one row, or the export would not move on: four rows give 1, 2, 3, 4 between the starting 0
    // and the closing 4.
    window.tick = 1.0;
    QObject owner;
    auto *job = new CsvExportJob(&owner, &table, folder_.filePath("slow.csv"), window.hooks());
    QPointer<CsvExportJob> watch(job);
    QSignalSpy finished(job, &CsvExportJob::finished);
    job->start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(window.progress, (QList<qlonglong>{0, 1, 2, 3, 4, 4}));
    // The owner is still alive, so a null pointer here means the job deleted itself. That happens
    // through the event loop after `finished`, hence the retrying check.
    QTRY_VERIFY(watch.isNull());
}

void TestCsvExport::job_cancel()
{
    GeneratedTable table(30000);
    Window window;
    QObject owner;
    const QString destination = folder_.filePath("kept.csv");
    QVERIFY(QFile(destination).open(QIODevice::WriteOnly));
    {
        QFile old(destination);
        old.open(QIODevice::WriteOnly);
        old.write("old");
    }
    auto *job = new CsvExportJob(&owner, &table, destination, window.hooks(), {}, QStringLiteral("clipboard_export"));
    QSignalSpy finished(job, &CsvExportJob::finished);
    job->start();
    // Let one slice run, then cancel between slices.
    QTRY_VERIFY(window.progress.size() >= 2);
    // Progress has its starting 0 and at least one slice by now, with rows left to write. cancel()
    // must finish at once, as the count is checked without the event loop running. The second call
    // needs the job object to exist still and must not report again.
    job->cancel();
    job->cancel();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(window.toasts, QStringList{"Export cancelled. No incomplete CSV was saved.|5000"});
    // The key given to the job chooses the name recorded here, and the count is the table's 30,000
    // rows, not the part written before the cancel.
    QCOMPARE(window.performance, QStringList{"Clipboard export|0|30000"});
    QCOMPARE(window.lanes_freed, QStringList{"clipboard_export"});
    QCOMPARE(file_bytes(destination), QByteArray("old"));
    QVERIFY(leftovers(folder_.path()).isEmpty());
    // The continuation already scheduled does nothing.
    const int progress_seen = window.progress.size();
    // Runs the event loop long enough for a slice already queued to be delivered; it must see that
    // the job is over and report no progress.
    QTest::qWait(20);
    QCOMPARE(window.progress.size(), progress_seen);

    // A window closing cancels without a toast.
    Window quiet;
    auto *closing = new CsvExportJob(&owner, &table, folder_.filePath("closing.csv"), quiet.hooks());
    closing->start();
    closing->cancel(false);
    QVERIFY(quiet.toasts.isEmpty());
    QVERIFY(leftovers(folder_.path()).isEmpty());
}

void TestCsvExport::job_failures()
{
    QObject owner;
    const QString destination = folder_.filePath("failed.csv");
    {
        QFile old(destination);
        old.open(QIODevice::WriteOnly);
        old.write("old");
    }
    {
        // The table is reset between slices: its rows no longer mean what they meant.
        GeneratedTable table(30000);
        Window window;
        auto *job = new CsvExportJob(&owner, &table, destination, window.hooks());
        QSignalSpy finished(job, &CsvExportJob::finished);
        job->start();
        QTRY_VERIFY(window.progress.size() >= 2);
        // This is GeneratedTable's own reset(): the row count stays the same, yet the job must
        // give up, since going on could mix rows from before and after in one file. The failure
        // comes later, from the event loop, which is why the test waits for it.
        table.reset();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(
            window.notices,
            QStringList{"VELDRAN could not export the CSV file.\n\nThe table changed while it was being exported."});
        QCOMPARE(window.lanes_freed, QStringList{"csv_export"});
    }
    {
        // The table goes away between slices.
        auto table = std::make_unique<GeneratedTable>(30000);
        Window window;
        auto *job = new CsvExportJob(&owner, table.get(), destination, window.hooks());
        QSignalSpy finished(job, &CsvExportJob::finished);
        job->start();
        QTRY_VERIFY(window.progress.size() >= 2);
        // Here reset() belongs to the unique_ptr and destroys the model, so the job must notice
        // that the table is gone before it reads another cell.
        table.reset();
        QVERIFY(finished.wait(10000));
        QCOMPARE(window.notices.size(), 1);
    }
    {
        // A folder that cannot take the file fails at start, before any popup.
        GeneratedTable table(3);
        Window window;
        // A folder already has the destination's name, so the file cannot be put there. The
        // heavy-operation lane must be freed on this early way out too, or later exports would
        // find it taken.
        QVERIFY(QDir(folder_.path()).mkpath("dir.csv"));
        auto *job = new CsvExportJob(&owner, &table, folder_.filePath("dir.csv"), window.hooks());
        QVERIFY(!run_job(job));
        QCOMPARE(window.shown, 0);
        QCOMPARE(window.notices.size(), 1);
        QCOMPARE(window.lanes_freed, QStringList{"csv_export"});
    }
    QCOMPARE(file_bytes(destination), QByteArray("old"));
    QVERIFY(leftovers(folder_.path()).isEmpty());
    // Clipboard paging does not disturb an export by global row.
    ClipboardTableModel clipboard(100);
    clipboard.append_records(numbered_rows(0, 30000));
    Window window;
    auto *job = new CsvExportJob(&owner, &clipboard, folder_.filePath("paged.csv"), window.hooks());
    QSignalSpy finished(job, &CsvExportJob::finished);
    job->start();
    QTRY_VERIFY(window.progress.size() >= 2);
    // Turning the page changes which rows the model shows but not the records behind them. The job
    // reads by global row, so it must run on to success and not take this for a changed table.
    clipboard.set_page_index(3);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
}

// The 6,001-row clipboard of awkward texts, exported by the job, is byte for byte what
// write_csv_atomic writes, and Python's csv module reads every cell back.
void TestCsvExport::clipboard_export_read_by_python()
{
    ClipboardTableModel clipboard;
    std::vector<models::ClipboardInput> rows;
    rows.emplace_back(keyed_row({"Ann", "said, \"hi\"", "Straße", "a\nb", " edge ", "12"}));
    rows.emplace_back(keyed_row({"", "left", "😀", "right\r", "f.txt", "1"}));
    for (int i = 2; i <= 6000; ++i)
        rows.emplace_back(keyed_row({"S", "left", QStringLiteral("w%1").arg(i), "right", "f.txt", QString::number(i)}));
    QCOMPARE(clipboard.append_records(rows), 6001LL);

    const QString destination = screenshot_path("clipboard-export.csv");
    Window window;
    QObject owner;
    QVERIFY(run_job(
        new CsvExportJob(&owner, &clipboard, destination, window.hooks(), {}, QStringLiteral("clipboard_export"))));
    const auto snapshot = models::model_csv_snapshot(&clipboard);
    const QString immediate = folder_.filePath("immediate-clipboard.csv");
    models::write_csv_atomic(immediate, snapshot.headers, snapshot.values);
    QCOMPARE(file_bytes(destination), file_bytes(immediate));

    QProcess python;
    // "utf-8-sig" removes the byte order mark, which would otherwise stick to the first header.
    // newline='' stops Python from translating line ends, so the "\r" and "\n" inside cells come
    // back as written. json.dumps escapes characters outside ASCII, so the console's encoding does
    // not matter.
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n",
                             destination});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // Two special rows and 5,999 generated ones make 6,001, and the header adds one more. Data row
    // i is therefore read back as row i + 1.
    QCOMPARE(read.size(), 6002);
    auto row = [&](int i) {
        QStringList cells;
        for (const auto &cell : read.at(i).toArray())
            cells << cell.toString();
        return cells;
    };
    QCOMPARE(row(0), CLIPBOARD_COLUMNS);
    QCOMPARE(row(1), (QStringList{"Ann", "said, \"hi\"", "Straße", "a\nb", " edge ", "12"}));
    QCOMPARE(row(2), (QStringList{"", "left", "😀", "right\r", "f.txt", "1"}));
    for (int i = 2; i <= 6000; ++i) {
        if (row(i + 1) != QStringList{"S", "left", QStringLiteral("w%1").arg(i), "right", "f.txt", QString::number(i)})
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(i)));
    }
}

QTEST_MAIN(TestCsvExport)
#include "test_csv_export.moc"
