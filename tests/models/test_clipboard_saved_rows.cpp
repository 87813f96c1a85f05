/*
 * Tests a clipboard model that shows rows straight from a saved project file and copies them into
 * its own store once an edit needs them there. saved() writes the rows and gives the handle that
 * use_project_rows() takes; from then on the model pages until an append, a deletion or a bulk add
 * makes it copy. The tests compare records before and after that copy, make the copy fail halfway,
 * and read snapshots while the model changes. The saved files share one temporary folder under
 * different names.
 */
#include "clipboard_fixture.h"

#include "storage/project_fixtures.h"
#include "storage/vdn_storage.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace veldran;
using namespace veldran::test;
using veldran::models::ClipboardProjectSnapshot;
using veldran::models::ClipboardRecord;
using veldran::models::ClipboardTableModel;
using veldran::storage::ProjectClipboardRows;

namespace {

// The handle is told its count here, so it must match the number of rows written.
std::shared_ptr<ProjectClipboardRows> saved(const QString &path, const std::vector<std::string> &rows)
{
    write_saved_rows(path, rows);
    return std::make_shared<ProjectClipboardRows>(path, static_cast<std::int64_t>(rows.size()));
}

// The store's rows as SQLite holds them, every column but the id.
std::vector<std::vector<SqlValue>> store_contents(const QString &path)
{
    Database database(path, Database::OpenMode::read_only);
    // The id is left out so that two stores compare by content and order alone.
    Statement statement = database.prepare(
        "SELECT speaker, left_context, token, right_context, source, line, token_start, token_end, token_full, "
        "token_open_ended, token_tooltip, dedupe_key, estimated_bytes FROM clipboard_rows ORDER BY id");
    std::vector<std::vector<SqlValue>> rows;
    while (statement.step()) {
        std::vector<SqlValue> row;
        for (int column = 0; column < 13; ++column)
            row.push_back(statement.column_value(column));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Zero to three pieces, chosen for what JSON or SQL must escape or store unchanged; an empty text
// comes up about one time in four.
QString random_text(QRandomGenerator &random)
{
    static const QStringList pieces = {"a", "\"", "\\", "/", "\n", "\t", QStringLiteral("\x01"),
                                       "é", "ß",  "😀",  " ", "'",  "0",  "null"};
    QString text;
    for (int i = random.bounded(4); i > 0; --i)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

}  // namespace

class TestClipboardSavedRows : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }
    void saved_forms_data();
    void saved_forms();
    void reader_windows();
    void paging_saved_rows();
    void both_copies_give_identical_stores();
    void failed_copy_keeps_paging();
    void snapshot_is_a_moment();
    void snapshot_read_on_another_thread();
    void nothing_lost_through_saves();

private:
    QTemporaryDir folder_;
    int files_ = 0;
    // The counter rises before it is used, so the first file is saved1.vdn and no handle shares a
    // file with a later one.
    QString next_path() { return folder_.filePath(QStringLiteral("saved%1.vdn").arg(++files_)); }
};

void TestClipboardSavedRows::saved_forms_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("positions");

    // An array without column names holds the line second; the model's order puts it last, and the
    // number 12 becomes the text 12.
    QTest::newRow("legacy array") << R"(["SPK", 12, "left", "tok", "right", "f.txt"])"
                                  << QStringList{"SPK", "left", "tok", "right", "f.txt", "12"} << false;
    // Values follow their column names: Code fills the speaker column, and columns not named stay
    // empty.
    QTest::newRow("named Code and Token")
        << R"({"columns": ["Code", "Token"], "values": ["c", "t"]})" << QStringList{"c", "", "t", "", "", ""} << false;
    // Speaker wins although Code comes first, 3.0 keeps its decimal, and a value beyond the named
    // columns is dropped.
    QTest::newRow("Speaker beats Code")
        << R"({"columns": ["Code", "Speaker", "Line"], "values": ["c", "s", 3.0, "surplus"]})"
        << QStringList{"s", "", "", "", "", "3.0"} << false;
    // Without columns the values are taken in the array's order, so the 9 in second place ends up
    // as the line.
    QTest::newRow("legacy object") << R"({"values": ["c", "9", "l"], "token_start": 1, "token_end": 2})"
                                   << QStringList{"c", "l", "", "", "", "9"} << true;
    QTest::newRow("current form") << QString::fromStdString(current_form({"a", "b", "c", "d", "e", "f"}, 1, 2, "full"))
                                  << QStringList{"a", "b", "c", "d", "e", "f"} << true;
}

// Every saved form pages and copies to the same record; the fast copy and the row-by-row
// copy agree on its key and estimate.
void TestClipboardSavedRows::saved_forms()
{
    QFETCH(QString, json);
    QFETCH(QStringList, values);
    QFETCH(bool, positions);

    const auto rows = saved(next_path(), {json.toStdString()});
    ClipboardTableModel model;
    QVERIFY(model.use_project_rows(rows));
    QCOMPARE(model.rowCount(), 1);
    const ClipboardRecord paged = model._record_at(0)->record;
    QCOMPARE(QStringList(paged.values.begin(), paged.values.end()), values);
    // While paging, ids are the row's place in the file plus one.
    QCOMPARE(model._record_at(0)->id, 1LL);
    QCOMPARE(std::holds_alternative<std::int64_t>(paged.token_start), positions);
    QCOMPARE(paged.token_open_ended, 0);
    model._materialize_project_rows();
    QVERIFY(!model.is_paging_project_rows());
    QVERIFY(model._record_at(0)->record == paged);
}

void TestClipboardSavedRows::reader_windows()
{
    std::vector<std::string> json;
    for (int i = 0; i < 6; ++i)
        json.push_back(QStringLiteral("[\"s\", %1]").arg(i).toStdString());
    const auto rows = saved(next_path(), json);
    auto numbers = [&](std::int64_t start, std::optional<std::int64_t> limit) {
        QList<qlonglong> out;
        for (const auto &pair : ClipboardTableModel::_iter_project_json_rows(*rows, start, limit))
            out << pair.first;
        return out;
    };
    QCOMPARE(numbers(0, 0), QList<qlonglong>{});
    // A negative start counts as 0 and the limit still applies in full, so -4 with 2 gives rows 0
    // and 1.
    QCOMPARE(numbers(-4, 2), (QList<qlonglong>{0, 1}));
    QCOMPARE(numbers(3, std::nullopt), (QList<qlonglong>{3, 4, 5}));
    QCOMPARE(numbers(9, std::nullopt), QList<qlonglong>{});
    QVERIFY(!ClipboardTableModel::_project_rows_use_current_columns(*rows));
    // An empty file passes as current and an unreadable row does not, without an exception. The
    // temporary handle lives until the end of the statement, which is long enough for the call.
    QVERIFY(ClipboardTableModel::_project_rows_use_current_columns(*saved(next_path(), {})));
    QVERIFY(!ClipboardTableModel::_project_rows_use_current_columns(*saved(next_path(), {"{not json"})));
}

void TestClipboardSavedRows::paging_saved_rows()
{
    ClipboardTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // An in-memory row list is turned down, while a saved file is paged even with no rows and then
    // counts one page.
    QVERIFY(!model.use_project_rows(std::make_shared<storage::ClipboardRowList>()));
    QVERIFY(model.use_project_rows(saved(next_path(), {})));
    QCOMPARE(model.total_row_count(), 0LL);
    QCOMPARE(model.page_count(), 1);

    // 1001 rows of 770 and 772 bytes alternating: the 1000-row sample's mean is 771, so the
    // estimate is 771 x 1001 = 771771.
    std::vector<std::string> json;
    for (int i = 0; i < 1001; ++i)
        json.push_back(current_form({i % 2 ? "xx" : "x"}, i, i));
    const auto rows = saved(next_path(), json);
    QSignalSpy content(&model, &ClipboardTableModel::contentChanged);
    QVERIFY(model.use_project_rows(rows));
    // The exact sum would be 501 x 770 + 500 x 772 = 771770, so 771771 shows that the total comes
    // from the sample and not from reading every row.
    QCOMPARE(model.estimated_bytes(), 771771LL);
    QCOMPARE(model.page_count(), 2);
    QCOMPARE(model._record_at(0)->id, 1LL);
    QCOMPARE(model._record_at(999)->id, 1000LL);
    // While paging, the source handed out is a handle on the saved file; after the copy it is a
    // snapshot of the store, as the cast further down checks.
    const auto source = model.iter_project_rows();
    const auto *handle = dynamic_cast<ProjectClipboardRows *>(source.get());
    QVERIFY(handle);
    QCOMPARE(handle->path(), rows->path());
    QCOMPARE(handle->count(), 1001LL);
    QVERIFY(model.is_paging_project_rows());
    // Deleting on the page copies first, and leaves the saved file as it was.
    QCOMPARE(model.remove_view_rows({0}), 1LL);
    QVERIFY(!model.is_paging_project_rows());
    QCOMPARE(model.total_row_count(), 1000LL);
    QCOMPARE(ProjectClipboardRows(rows->path(), 1001).count(), 1001LL);
    QVERIFY(dynamic_cast<ClipboardProjectSnapshot *>(model.iter_project_rows().get()));
    // Opening the saved rows, copying them and deleting one raise contentChanged once in all.
    QCOMPARE(content.count(), 1);

    // Duplicate saved rows: the first in saved order stays.
    ClipboardTableModel twins;
    twins.use_project_rows(saved(next_path(), {current_form({"a"}), current_form({"b"}), current_form({"a"})}));
    QCOMPARE(twins.total_row_count(), 3LL);
    twins._materialize_project_rows();
    QCOMPARE(twins.total_row_count(), 2LL);
    QCOMPARE(tokens_of(twins).size(), 2);
    QCOMPARE(twins._record_at(1)->record.values[0], QStringLiteral("b"));
    // Emptying stops paging without copying.
    twins.use_project_rows(saved(next_path(), {current_form({"z"})}));
    twins.clear();
    QVERIFY(!twins.is_paging_project_rows());
    QCOMPARE(twins.total_row_count(), 0LL);
}

// Random rows (quotes, controls, "/", astral, null positions, duplicates) copied inside
// SQLite and row by row give the same store, byte for byte.
void TestClipboardSavedRows::both_copies_give_identical_stores()
{
    QRandomGenerator random(1234);
    std::vector<std::string> json;
    for (int i = 0; i < 400; ++i) {
        QStringList values;
        for (int column = 0; column < 6; ++column)
            values << random_text(random);
        // One position in three and one full token in two are null, so null fields are keyed as
        // well.
        const ordered_json start = random.bounded(3) ? ordered_json(random.bounded(50)) : ordered_json();
        const ordered_json full = random.bounded(2) ? ordered_json(random_text(random).toStdString()) : ordered_json();
        json.push_back(current_form(values, start, start, full));
    }
    const auto rows = saved(next_path(), json);
    ClipboardTableModel fast;
    ClipboardTableModel slow;
    fast.use_project_rows(rows);
    slow.use_project_rows(rows);
    // Each copy is called by name so that the same rows go through both.
    fast._materialize_current_project_rows(*rows);
    slow._materialize_project_rows_one_by_one(*rows);
    const auto fast_rows = store_contents(fast.database_path());
    // Guards against two stores that agree because both are nearly empty; duplicates among the 400
    // rows may take some away.
    QVERIFY(fast_rows.size() > 300);
    QVERIFY(fast_rows == store_contents(slow.database_path()));
    // And the same records as paging showed them.
    for (std::int64_t row = 0; row < 20; ++row) {
        const ClipboardRecord paged = fast._record_at(row)->record;
        QCOMPARE(QString::fromStdString(std::get<std::string>(fast_rows[static_cast<size_t>(row)][11])),
                 paged.dedupe_key);
    }
}

void TestClipboardSavedRows::failed_copy_keeps_paging()
{
    // The broken row lies past the size sample, so paging opens; the copy meets it.
    std::vector<std::string> json = {current_form({"a"}), current_form({"b"})};
    for (int i = 0; i < 1000; ++i)
        json.push_back(current_form({"c"}, i));
    // This is row 1003, at index 1002: two rows, a thousand and then the broken one.
    json.push_back("{broken");
    const auto rows = saved(next_path(), json);
    ClipboardTableModel model;
    QVERIFY(model.use_project_rows(rows));
    QSignalSpy page_state(&model, &ClipboardTableModel::pageStateChanged);
    // Appending needs the saved rows in the store first, so the copy's error comes out of
    // append_records().
    QVERIFY_EXCEPTION_THROWN(model.append_records(numbered_rows(0, 1)), std::exception);
    QVERIFY(model.is_paging_project_rows());
    QCOMPARE(model.total_row_count(), 1003LL);
    // A failed copy must look as if it had not been tried: still paging, same total, no signal,
    // and no half-copied rows in the store.
    QCOMPARE(page_state.count(), 0);
    QVERIFY(store_contents(model.database_path()).empty());
    // Paging still reads the good rows.
    QCOMPARE(model.index(1, 0).data(), QVariant("b"));
    // An older form fails the same way through the row-by-row copy.
    ClipboardTableModel legacy;
    std::vector<std::string> legacy_json(1000, "[\"a\"]");
    legacy_json.push_back("5");
    legacy.use_project_rows(saved(next_path(), legacy_json));
    QVERIFY_EXCEPTION_THROWN(legacy.begin_bulk_add(), JsonError);
    QVERIFY(legacy.is_paging_project_rows());
    // begin_bulk_add() copies first as well; when that fails no bulk add is open and none has to
    // be finished.
    QVERIFY(!legacy.bulk_active());
    QVERIFY(store_contents(legacy.database_path()).empty());
}

void TestClipboardSavedRows::snapshot_is_a_moment()
{
    ClipboardTableModel model;
    model.append_records(numbered_rows(0, 4));
    ordered_json open_ended = keyed_row({"o"});
    open_ended["token_open_ended"] = 1;
    model.append_records({open_ended});
    // The snapshot is taken at five rows; everything after this line must stay out of it, even the
    // open bulk add.
    auto source = model.iter_project_rows();
    model.append_records(numbered_rows(10, 3));
    model.remove_view_rows({0});
    model.begin_bulk_add();
    model.append_records(numbered_rows(20, 3), false);
    std::vector<ordered_json> first;
    source->for_each([&](const ordered_json &row) { first.push_back(row); });
    std::vector<ordered_json> second;
    source->for_each([&](const ordered_json &row) { second.push_back(row); });
    model.finish_bulk_add(false);
    QCOMPARE(first.size(), size_t(5));
    QVERIFY(first == second);
    // w0 was deleted from the model after the snapshot was taken.
    QCOMPARE(first[0]["values"][2].get<std::string>(), std::string("w0"));
    // The flag went in as 1 and comes back as a boolean; a position that was not given comes back
    // as null.
    QCOMPARE(first[4]["token_open_ended"], ordered_json(true));
    QCOMPARE(first[4]["token_start"], ordered_json());
    QCOMPARE(first[4]["token_tooltip"], ordered_json(""));
    QCOMPARE(first[0]["columns"].size(), size_t(6));
    QVERIFY(source->has_close());
    source->close();
    source->close();
    QVERIFY_EXCEPTION_THROWN(source->for_each([](const ordered_json &) {}), Error);
}

// Snapshots taken at random moments and read on another thread while the model keeps
// changing give exactly the rows of their moment.
void TestClipboardSavedRows::snapshot_read_on_another_thread()
{
    QRandomGenerator random(55);
    ClipboardTableModel model;
    int next = 0;
    for (int round = 0; round < 12; ++round) {
        model.append_records(numbered_rows(next, random.bounded(1, 300)));
        next += 300;
        // About one round in three empties the clipboard, so some snapshots hold no rows.
        if (random.bounded(3) == 0)
            model.remove_matching_text(0, "S");
        // Read just before the snapshot on the same thread, so both see the same rows.
        const QStringList expected = tokens_of(model);
        auto source = model.iter_project_rows();
        QStringList seen;
        std::thread reader([&] {
            source->for_each(
                [&](const ordered_json &row) { seen << QString::fromStdString(row["values"][2].get<std::string>()); });
            source->close();
        });
        for (int i = 0; i < 5; ++i) {
            model.append_records(numbered_rows(100000 + next + i * 7, 7));
            model.remove_view_rows({0, 1});
        }
        // seen belongs to the reader thread until the join; comparing earlier would be a data
        // race.
        reader.join();
        QCOMPARE(seen, expected);
    }
}

// 12,000 rows of awkward texts saved through the project storage, loaded streamed, paged,
// saved as a second file, the first deleted, edited and saved: every row and token field
// comes back in order.
void TestClipboardSavedRows::nothing_lost_through_saves()
{
    QRandomGenerator random(777);
    std::vector<ordered_json> original;
    for (int i = 0; i < 12000; ++i) {
        ordered_json row = ordered_json::object();
        row["columns"] = ordered_json::array({"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"});
        ordered_json values = ordered_json::array();
        for (int column = 0; column < 5; ++column)
            values.push_back(random_text(random).toStdString());
        // The row number as line makes every row different, so none is dropped as a duplicate when
        // the rows are copied.
        values.push_back(std::to_string(i));
        row["values"] = values;
        row["token_start"] = random.bounded(4) ? ordered_json(i) : ordered_json();
        row["token_end"] = random.bounded(4) ? ordered_json(i + 2) : ordered_json();
        row["token_full"] = random.bounded(2) ? ordered_json(random_text(random).toStdString()) : ordered_json();
        row["token_open_ended"] = random.bounded(2) == 0;
        row["token_tooltip"] = random_text(random).toStdString();
        original.push_back(row);
    }
    ProjectPayload payload = small_payload();
    payload.clipboard_rows = std::make_shared<storage::ClipboardRowList>(original);
    const QString first_path = folder_.filePath("first.vdn");
    storage::save_project(first_path, payload);

    ClipboardTableModel model;
    // Streamed loading gives rows that stay in the file, which use_project_rows() needs.
    payload.clipboard_rows = storage::load_project(first_path, storage::LoadOptions{true}).clipboard_rows;
    QVERIFY(model.use_project_rows(payload.clipboard_rows));
    // Page 7 starts at row 7 x 1000 = 7000, whose line column holds 7000.
    QVERIFY(model.set_page_index(7));
    QCOMPARE(model.index(0, 5).data(), QVariant("7000"));

    const QString second_path = folder_.filePath("second.vdn");
    // The model is still paging, so this save reads from the first file while writing the second.
    payload.clipboard_rows = model.iter_project_rows();
    storage::save_project(second_path, payload);
    // The model must turn to the second file before the first is removed, or paging would lose its
    // rows.
    QVERIFY(model.follow_saved_project(*payload.clipboard_rows, second_path));
    QVERIFY(QFile::remove(first_path));
    QCOMPARE(model.index(0, 5).data(), QVariant("7000"));
    // The append makes the model copy all 12,000 rows into its store before the third save.
    QCOMPARE(model.append_records(numbered_rows(0, 1)), 1LL);

    const QString third_path = folder_.filePath("third.vdn");
    payload.clipboard_rows = model.iter_project_rows();
    storage::save_project(third_path, payload);
    std::vector<ordered_json> reread;
    storage::load_project(third_path).clipboard_rows->for_each([&](const ordered_json &row) { reread.push_back(row); });
    QCOMPARE(reread.size(), original.size() + 1);
    for (size_t i = 0; i < original.size(); ++i) {
        if (reread[i] != original[i])
            QFAIL(
                qPrintable(QStringLiteral("row %1 differs: %2").arg(i).arg(QString::fromStdString(reread[i].dump()))));
    }
    QCOMPARE(reread.back()["values"][2].get<std::string>(), std::string("w0"));
}

QTEST_GUILESS_MAIN(TestClipboardSavedRows)
#include "test_clipboard_saved_rows.moc"
