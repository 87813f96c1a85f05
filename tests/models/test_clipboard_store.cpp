/*
 * Tests the clipboard's own SQLite store: where its file lies and who can reach it, how records
 * are normalised and keyed, and how the model pages, edits, signals, undoes and gives up its
 * store. The expected values come from golden JSON texts, from SQLite building the same key, from
 * normalized_record() where the ASCII form is tested, or from a plain list edited alongside. A
 * test that needs a model makes its own and thereby its own store file. Edits commit at once
 * unless a call passes false or a bulk add is open, and the failure tests rest on that boundary.
 */
#include "clipboard_fixture.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_record.h"
#include "support/other_user.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <numeric>
#include <optional>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace veldran;
using namespace veldran::test;
using veldran::models::ClipboardInput;
using veldran::models::ClipboardRecord;
using veldran::models::ClipboardTableModel;

Q_DECLARE_METATYPE(veldran::ordered_json)

namespace {

QString sha(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// The key SQLite builds for the same nine values, as the fast copy does.
QString sqlite_key(const QStringList &values, const SqlValue &start, const SqlValue &end, const SqlValue &full)
{
    // A new in-memory database for each call. SQL functions belong to one connection, so the hash
    // function must be registered before the statement that uses it is prepared.
    Database database(QStringLiteral(":memory:"));
    models::register_veldran_sha256(database);
    Statement statement = database.prepare("SELECT veldran_sha256(json_array(?, ?, ?, ?, ?, ?, ?, ?, ?))");
    // Parameters count from 1 and the list from 0: values 0 to 5 go to 1 to 6, then start, end and
    // full token to 7, 8 and 9. The order is part of the key.
    for (int i = 0; i < 6; ++i)
        statement.bind(i + 1, values.at(i));
    statement.bind(7, start);
    statement.bind(8, end);
    statement.bind(9, full);
    statement.step();
    return statement.column_qstring(0);
}

}  // namespace

class TestClipboardStore : public QObject {
    Q_OBJECT

private slots:
    void store_file_and_page_size();
    void store_folder_refuses_planted_names_data();
    void store_folder_refuses_planted_names();
    void a_full_temporary_folder_gives_way_to_the_next();
    void normalized_records_data();
    void normalized_records();
    void ascii_records_normalised_alike_data();
    void ascii_records_normalised_alike();
    void first_faulty_record_fails_a_batch();
    void long_batches_keep_the_first_of_each_row_in_order();
    void record_key_golden_data();
    void record_key_golden();
    void random_rows_keyed_alike_by_sqlite();
    void surface_roles_and_appearance();
    void paging_and_window();
    void editing_counts_and_signals();
    void text_replacement_keeps_the_right_row();
    void failed_edit_is_undone();
    void reset_and_release();
    void reset_with_a_failing_new_store_keeps_rows();
    void obsolete_paths_wait_for_snapshots();
    void random_operations_match_reference();
};

void TestClipboardStore::store_file_and_page_size()
{
    // 0 stands for the default of 1000, a negative size is raised to 1, and 250 is kept.
    const std::vector<std::pair<int, int>> sizes = {{0, 1000}, {-5, 1}, {250, 250}};
    for (const auto &[given, expected] : sizes) {
        ClipboardTableModel model(given);
        QCOMPARE(model.page_size(), expected);
    }
    ClipboardTableModel model;
    const QFileInfo info(model.database_path());
    QVERIFY(info.fileName().startsWith(QStringLiteral("veldran-clipboard-")));
    QVERIFY(info.fileName().endsWith(QStringLiteral(".sqlite")));
    QCOMPARE(info.absolutePath(),
             QFileInfo(QDir::tempPath()).absoluteFilePath() + QStringLiteral("/veldran-%1").arg(::geteuid()));
    struct stat status {};
    // lstat() looks at the name itself, so a link to a folder would not pass for the folder. The
    // mask 07777 also catches the setuid, setgid and sticky bits.
    QCOMPARE(::lstat(QFile::encodeName(info.absolutePath()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777u, 0700u);
    QCOMPARE(::stat(model.database_path().toLocal8Bit().constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777u, 0600u);
    Database reader(model.database_path(), Database::OpenMode::read_only);
    QCOMPARE(std::get<std::string>(reader.scalar("PRAGMA journal_mode")), std::string("wal"));
    QCOMPARE(std::get<std::int64_t>(reader.scalar("SELECT COUNT(*) FROM clipboard_rows")), 0LL);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.page_count(), 1);
}

void TestClipboardStore::store_folder_refuses_planted_names_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("nothing planted") << "";
    QTest::newRow("a folder anyone may enter") << "open folder";
    QTest::newRow("a link to a folder of the other user") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("an own folder others may read") << "loose mode";
}

// Another local user plants the private folder's name in the shared temporary folder
// before the program starts: the program still starts, and its rows stay out of reach.
void TestClipboardStore::store_folder_refuses_planted_names()
{
    QFETCH(QString, planted);
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    // Like a usual temporary folder: everyone may create names in it, and the sticky bit keeps
    // users from removing each other's.
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    const QByteArray old_temp = qgetenv("TMPDIR");
    // The temporary folder is looked up through TMPDIR, so it has to be set before the model is
    // made. The guard puts the old value back even when a check returns early.
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", old_temp); });
    const QString usual = shared.filePath(QStringLiteral("veldran-%1").arg(::geteuid()));
    const QByteArray name = QFile::encodeName(usual);
    const QByteArray theirs = QFile::encodeName(shared.filePath(QStringLiteral("theirs")));
    const bool done = [&] {
        // This one is the user's own folder. chmod() follows mkdir() because the umask cuts the
        // mode given to mkdir().
        if (planted == QLatin1String("loose mode"))
            return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), 0755) == 0;
        return test::as_other_user([&] {
            if (planted == QLatin1String("open folder"))
                return ::mkdir(name.constData(), 0777) == 0 && ::chmod(name.constData(), 0777) == 0;
            // The link's target lies in the same shared folder and is open to everyone, so a store
            // that followed the link would lie in the other user's folder.
            if (planted == QLatin1String("link"))
                return ::mkdir(theirs.constData(), 0777) == 0 && ::chmod(theirs.constData(), 0777) == 0 &&
                       ::symlink(theirs.constData(), name.constData()) == 0;
            if (planted == QLatin1String("file")) {
                const int descriptor = ::open(name.constData(), O_CREAT | O_WRONLY, 0666);
                return descriptor >= 0 && ::close(descriptor) == 0;
            }
            return true;
        });
    }();
    QVERIFY(done);

    ClipboardTableModel model;
    model.append_records({keyed_row({"A1", "left", "secret", "right", "a.txt", "3"})});
    const QString store = model.database_path();
    const QString folder = QFileInfo(store).path();
    QCOMPARE(QFileInfo(folder).path(), shared.path());
    // The usual folder name is used only in the case with nothing planted. Even the user's own
    // folder is passed over when its mode is 0755.
    QCOMPARE(folder == usual, planted.isEmpty());
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    QCOMPARE(status.st_uid, ::geteuid());
    QCOMPARE(status.st_mode & 07777u, 0700u);
    QCOMPARE(model.total_row_count(), std::int64_t{1});
    // The checks from another user's side run only as root, as changing to another user needs
    // that.
    if (test::runs_as_root()) {
        // Neither the store nor a companion planted beside it is within the other's reach.
        const QByteArray store_name = QFile::encodeName(store);
        // O_CREAT with O_EXCL asks for a new file, which needs write and search rights on the
        // folder; mode 0700 gives others neither.
        const QByteArray companion = QFile::encodeName(store + QStringLiteral("-wal-planted"));
        QVERIFY(!test::as_other_user([&] { return ::open(store_name.constData(), O_RDONLY) >= 0; }));
        QVERIFY(!test::as_other_user(
            [&] { return ::open(companion.constData(), O_CREAT | O_WRONLY | O_EXCL, 0666) >= 0; }));
    }
    // What the other user planted is theirs and stays.
    if (!planted.isEmpty())
        QVERIFY(QFileInfo(usual).isSymLink() || QFileInfo::exists(usual));
    model.release_storage();
    QVERIFY(!QFileInfo::exists(store));
}

void TestClipboardStore::a_full_temporary_folder_gives_way_to_the_next()
{
    // A folder that still takes an empty file but not the store's first pages: a small
    // file system filled up, which only a user allowed to mount one can make here.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QByteArray full = QFile::encodeName(scratch.filePath(QStringLiteral("full")));
    QVERIFY(::mkdir(full.constData(), 0700) == 0);
    if (::mount("tmpfs", full.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("No small file system can be mounted here");
    // Declared after scratch, so it runs before scratch deletes the folder, which could not be
    // removed with a file system mounted on it.
    const auto unmount = qScopeGuard([&] { ::umount(full.constData()); });
    {
        // The inner block closes the filler before the model is made; the file stays and keeps the
        // space.
        QFile filler(QFile::decodeName(full) + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Each block is flushed because QFile buffers writes: without it a write could report 4096
        // bytes that have not reached the full file system. The loop ends at the first short write
        // or failed flush.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QByteArray old_temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", full);
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", old_temp); });

    ClipboardTableModel model;
    QVERIFY(!model.database_path().startsWith(QFile::decodeName(full)));
    QCOMPARE(model.append_records(numbered_rows(0, 3)), 3LL);
    model.reset_storage();
    QCOMPARE(model.total_row_count(), 0LL);
    QVERIFY(!model.database_path().startsWith(QFile::decodeName(full)));
}

void TestClipboardStore::normalized_records_data()
{
    QTest::addColumn<ordered_json>("keyed");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<qlonglong>("estimate");
    QTest::addColumn<bool>("computed_key");

    // An estimate is 768 plus 2 for each character kept, so a record with no text has 768.
    QTest::newRow("empty mapping") << ordered_json::object() << QStringList{"", "", "", "", "", ""} << 768LL << true;
    // Six of the eight characters are kept: 768 + 2 x 6 = 780; g and h do not count.
    QTest::newRow("eight values keep six") << ordered_json::parse(R"({"values": ["a","b","c","d","e","f","g","h"]})")
                                           << QStringList{"a", "b", "c", "d", "e", "f"} << 780LL << true;
    QTest::newRow("three values padded, null is empty, numbers as str()")
        << ordered_json::parse(R"({"values": [null, 12, 12.0]})") << QStringList{"", "12", "12.0", "", "", ""} << 780LL
        << true;
    QTest::newRow("estimate kept") << ordered_json::parse(R"({"values": ["x"], "estimated_bytes": 500})")
                                   << QStringList{"x", "", "", "", "", ""} << 500LL << true;
    QTest::newRow("estimate 0 computed") << ordered_json::parse(R"({"values": ["x"], "estimated_bytes": 0})")
                                         << QStringList{"x", "", "", "", "", ""} << 770LL << true;
    QTest::newRow("estimate -3 computed") << ordered_json::parse(R"({"values": ["x"], "estimated_bytes": -3})")
                                          << QStringList{"x", "", "", "", "", ""} << 770LL << true;
    QTest::newRow("empty key computed") << ordered_json::parse(R"({"values": ["x"], "dedupe_key": ""})")
                                        << QStringList{"x", "", "", "", "", ""} << 770LL << true;
    // A given key is taken as it is, not recomputed, even when it is no hash.
    QTest::newRow("given key kept") << ordered_json::parse(R"({"values": ["x"], "dedupe_key": "abc"})")
                                    << QStringList{"x", "", "", "", "", ""} << 770LL << false;
    // 1 for the astral character, 5 for the full token and 2 for the tooltip are 8, so 768 + 16 =
    // 784. Counted in UTF-16 units it would be 786.
    QTest::newRow("full token and tooltip counted, astral once")
        << ordered_json::parse(R"({"values": ["😀"], "token_full": "abcde", "token_tooltip": "tt"})")
        << QStringList{"😀", "", "", "", "", ""} << 784LL << true;
    QTest::newRow("empty full token counts nothing") << ordered_json::parse(R"({"values": ["x"], "token_full": ""})")
                                                     << QStringList{"x", "", "", "", "", ""} << 770LL << true;
}

void TestClipboardStore::normalized_records()
{
    QFETCH(ordered_json, keyed);
    QFETCH(QStringList, values);
    QFETCH(qlonglong, estimate);
    QFETCH(bool, computed_key);

    const ClipboardRecord record = models::normalized_record(keyed);
    QCOMPARE(QStringList(record.values.begin(), record.values.end()), values);
    QCOMPARE(record.estimated_bytes, estimate);
    // The reference key uses the six normalised values but the positions from the input; a missing
    // field becomes null through the default.
    const QString key =
        models::record_key(values, models::clipboard_value_of(keyed.value("token_start", ordered_json())),
                           models::clipboard_value_of(keyed.value("token_end", ordered_json())),
                           models::clipboard_value_of(keyed.value("token_full", ordered_json())));
    QCOMPARE(record.dedupe_key == key, computed_key);
    QCOMPARE(record.dedupe_key.size(), computed_key ? 64 : 3);
    QCOMPARE(record.token_open_ended, 0);
    // A record in final form comes back unchanged.
    QVERIFY(models::normalized_record(ClipboardInput(record)) == record);
    // An empty full token stays a text and an absent one becomes null, two different things in the
    // key.
    if (keyed.contains("token_full"))
        QVERIFY(std::holds_alternative<std::string>(record.token_full));
    else
        QVERIFY(std::holds_alternative<std::nullptr_t>(record.token_full));

    QVERIFY_EXCEPTION_THROWN(models::normalized_record(ordered_json::parse(R"({"values": 5})")), JsonError);
    QVERIFY_EXCEPTION_THROWN(models::normalized_record(ordered_json::parse(R"({"estimated_bytes": "1.5"})")),
                             JsonError);
}

void TestClipboardStore::ascii_records_normalised_alike_data()
{
    QTest::addColumn<ordered_json>("keyed");
    QTest::addColumn<bool>("taken");  // whether the ASCII form takes the record

    const auto row = [](const char *name, const char *json, bool taken) {
        QTest::newRow(name) << ordered_json::parse(json) << taken;
    };
    row("a concordance row", R"({"values": ["S1", "left", "w", "right", "a.txt", "7"], "token_start": 3,
        "token_end": 4, "token_full": null})",
        true);
    row("empty mapping", "{}", true);
    row("no values", R"({"values": null, "token_start": 1})", true);
    row("eight values keep six", R"({"values": ["a","b","c","d","e","f","g","h"]})", true);
    // The raw string leaves the backslashes to the JSON parser. One value then holds a zero byte
    // in its middle, so texts must be carried by length and not end at the first zero.
    row("escapes in the key's JSON", R"({"values": ["q\"b\\s", "n\nt\tc\u0001d\u007f", "nul\u0000x"]})", true);
    // The ASCII form takes text values in ASCII; a number or another script among them leaves the
    // record to normalized_record().
    row("a number among the values", R"({"values": ["a", 12]})", false);
    row("a value outside ASCII", R"({"values": ["a", "\u00fc"]})", false);
    row("values not a sequence", R"({"values": 5})", false);
    row("full token as text", R"({"values": ["a"], "token_full": "whole"})", true);
    row("full token a number", R"({"values": ["a"], "token_full": 5})", false);
    // Positions need not be integers: a real number, a quoted text, a list or true are taken and
    // must come out as normalized_record() has them.
    row("token start real, end text", R"({"values": ["a"], "token_start": 1.5, "token_end": "x\"y"})", true);
    row("token start a list, end true", R"({"values": ["a"], "token_start": [1, "a"], "token_end": true})", true);
    row("tooltip kept", R"({"values": ["a"], "token_tooltip": "tip"})", true);
    // A tooltip of 0 is taken like an empty one, while 5 is left to normalized_record().
    row("tooltip empty or zero", R"({"values": ["a"], "token_tooltip": 0, "token_open_ended": "yes"})", true);
    row("tooltip a number", R"({"values": ["a"], "token_tooltip": 5})", false);
    row("given key", R"({"values": ["a"], "dedupe_key": "abc"})", true);
    row("empty key computed", R"({"values": ["a"], "dedupe_key": ""})", true);
    row("key a number", R"({"values": ["a"], "dedupe_key": 7})", false);
    row("estimate kept", R"({"values": ["a"], "estimated_bytes": 500})", true);
    row("estimate as text", R"({"values": ["a"], "estimated_bytes": "12"})", true);
    row("estimate below one computed", R"({"values": ["a"], "estimated_bytes": -3, "token_full": "abc"})", true);
    // Taken, though it ends in an error: the call throws before it can answer, and the test checks
    // the flag in its catch branch.
    row("estimate not an integer", R"({"values": ["a"], "estimated_bytes": "1.5"})", true);
    // The byte 0xff occurs in no valid UTF-8 text, so it is put in after parsing.
    ordered_json undecodable = ordered_json::parse(R"({"values": ["a"]})");
    undecodable["token_start"] = std::string("\xff");
    QTest::newRow("token start not UTF-8") << undecodable << true;
}

// The ASCII form gives the record normalized_record gives, or leaves it to it; either way
// a faulty record raises the same error.
void TestClipboardStore::ascii_records_normalised_alike()
{
    QFETCH(ordered_json, keyed);
    QFETCH(bool, taken);

    // normalized_record() runs first and leaves either a record or an error text; the ASCII form
    // must match whichever it is.
    std::optional<ClipboardRecord> expected;
    std::string expected_error;
    try {
        expected = models::normalized_record(keyed);
    } catch (const JsonError &error) {
        expected_error = error.what();
    }
    // Text already in the buffer shows two things: results are appended after it, and a call that
    // throws or declines leaves it as it was.
    std::string texts = "before";
    models::Utf8RecordFields fields;
    bool took = false;
    try {
        took = models::normalized_ascii_record(keyed, texts, fields);
    } catch (const JsonError &error) {
        QCOMPARE(QString::fromStdString(error.what()), QString::fromStdString(expected_error));
        QCOMPARE(QString::fromStdString(texts), QStringLiteral("before"));
        QVERIFY(taken);
        return;
    }
    QCOMPARE(took, taken);
    if (!took) {
        QCOMPARE(QString::fromStdString(texts), QStringLiteral("before"));
        return;
    }
    QVERIFY2(expected.has_value(), expected_error.c_str());
    // Text i runs from starts[i] to starts[i + 1]. With values S1 and left the first three starts
    // are 6, 8 and 12.
    const auto text = [&](std::size_t i) {
        return QString::fromUtf8(texts.data() + fields.starts[i],
                                 static_cast<int>(fields.starts[i + 1] - fields.starts[i]));
    };
    QCOMPARE(fields.starts[0], std::size_t{6});
    for (std::size_t i = 0; i < 6; ++i)
        QCOMPARE(text(i), expected->values[i]);
    // Texts 6 and 7 follow the six values; starts[8] closes the last one and must be the end of
    // the buffer.
    QCOMPARE(text(6), expected->token_tooltip);
    QCOMPARE(text(7), expected->dedupe_key);
    QCOMPARE(fields.starts[8], texts.size());
    QVERIFY(fields.token_start == expected->token_start);
    QVERIFY(fields.token_end == expected->token_end);
    QVERIFY(fields.token_full == expected->token_full);
    QCOMPARE(fields.token_open_ended, expected->token_open_ended);
    QCOMPARE(fields.estimated_bytes, expected->estimated_bytes);
}

// A large batch is normalised in parts at once; of two faulty records the earlier one's
// error is raised, and nothing of the batch is added.
void TestClipboardStore::first_faulty_record_fails_a_batch()
{
    const ordered_json late_fault = ordered_json::parse(R"({"values": 5})");
    const ordered_json early_fault = ordered_json::parse(R"({"values": ["x"], "estimated_bytes": "1.5"})");
    std::string expected;
    try {
        models::normalized_record(early_fault);
    } catch (const JsonError &error) {
        expected = error.what();
    }
    QVERIFY(!expected.empty());
    for (const bool bulk : {false, true}) {
        ClipboardTableModel model(10);
        std::vector<ClipboardInput> batch;
        for (int i = 0; i < 2000; ++i) {
            // The earlier fault is at 600 and the later at 1700; whichever part ends first, the
            // one at 600 has to be reported.
            batch.emplace_back(i == 1700  ? late_fault
                               : i == 600 ? early_fault
                                          : ordered_json::parse("{\"values\": [\"r" + std::to_string(i) + "\"]}"));
        }
        if (bulk)
            model.begin_bulk_add();
        std::string raised;
        try {
            model.append_records(batch);
        } catch (const JsonError &error) {
            raised = error.what();
        }
        QCOMPARE(raised, expected);
        // Committing here proves that the failed call left none of its good rows in the open
        // transaction.
        if (bulk)
            model.finish_bulk_add(true);
        QCOMPARE(model.total_row_count(), 0LL);
    }
}

// A long batch goes in many rows to a statement: a row repeated within one statement,
// in a later statement or chunk, or already stored is still left out where it repeats.
void TestClipboardStore::long_batches_keep_the_first_of_each_row_in_order()
{
    // The same n gives the same row in every field, and so the same key.
    const auto row_for = [](int n) { return keyed_row({"A", "l", QStringLiteral("w%1").arg(n), "r", "f", "1"}, n, n); };
    for (const bool bulk : {false, true}) {
        ClipboardTableModel model(7);
        // Row 5 comes again in the batch and row 500 does not, so the order starts with these two
        // whatever the batch holds.
        model.append_records({row_for(5), row_for(500)});
        QStringList expected{"w5", "w500"};
        // Each number twice in a row, and from the 241st record the first numbers again.
        std::vector<ClipboardInput> batch;
        for (int i = 0; i < 300; ++i) {
            // i = 0 and 1 give 0, 238 and 239 give 119, and 240 starts again at 0. The batch has
            // 120 different rows, of which row 5 is stored already, so 119 are added.
            const int n = (i / 2) % 120;
            batch.emplace_back(row_for(n));
            if (!expected.contains(QStringLiteral("w%1").arg(n)))
                expected << QStringLiteral("w%1").arg(n);
        }
        if (bulk)
            model.begin_bulk_add();
        const std::int64_t added = model.append_records(batch);
        if (bulk)
            model.finish_bulk_add(true);
        QCOMPARE(added, std::int64_t{119});
        QStringList actual;
        for (const ClipboardRecord &record : all_records(model))
            actual << record.values[2];
        QCOMPARE(actual, expected);
    }
}

void TestClipboardStore::record_key_golden_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<qlonglong>("start");
    QTest::addColumn<QByteArray>("json");

    // The key hashes a JSON array of nine entries without spaces: six texts, start, end and full
    // token. The test passes start + 3 as the end, hence 3 and 6.
    QTest::newRow("plain") << QStringList{"A", "b", "c", "d", "e.txt", "1"} << 3LL
                           << QByteArray(R"(["A","b","c","d","e.txt","1",3,6,null])");
    // Non-ASCII characters stand as UTF-8 and the solidus has no backslash; an escaped form would
    // be equal JSON but another hash.
    QTest::newRow("non-ASCII and solidus kept") << QStringList{"Ann", "Straße", "😀", "a/b", "f.txt", "12"} << 3LL
                                                << QByteArray(R"(["Ann","Straße","😀","a/b","f.txt","12",3,6,null])");
    QTest::newRow("escapes")
        << QStringList{"q\"", "b\\", "t\t", "n\nr\r", QStringLiteral("\x01\x1f\b\f"), "\x7f"} << 3LL
        << QByteArray("[\"q\\\"\",\"b\\\\\",\"t\\t\",\"n\\nr\\r\",\"\\u0001\\u001f\\b\\f\",\"\x7f\",3,6,null]");
}

void TestClipboardStore::record_key_golden()
{
    QFETCH(QStringList, values);
    QFETCH(qlonglong, start);
    QFETCH(QByteArray, json);
    const QString key = models::record_key(values, std::int64_t(start), std::int64_t(start + 3), nullptr);
    // The golden text pins the bytes, and SQLite's key proves that rows copied inside the database
    // match rows keyed here. If the two differed, the same row could be stored twice.
    QCOMPARE(key, sha(json));
    QCOMPARE(key, sqlite_key(values, std::int64_t(start), std::int64_t(start + 3), nullptr));
}

// Random rows (quotes, controls, "/", astral characters, missing positions) are keyed alike
// by record_key and by SQLite's json_array hashed with veldran_sha256.
void TestClipboardStore::random_rows_keyed_alike_by_sqlite()
{
    QRandomGenerator random(4711);
    const QStringList pieces = {
        "a", "\"", "\\", "/", "\n", "\t",     "\r",  QStringLiteral("\x01"), QStringLiteral("\x1f"),
        "é", "ß",  "😀",  " ", "'",  "\u2028", "\x7f"};
    for (int row = 0; row < 300; ++row) {
        QStringList values;
        for (int column = 0; column < 6; ++column) {
            QString value;
            for (int i = random.bounded(5); i > 0; --i)
                value += pieces.at(random.bounded(pieces.size()));
            values << value;
        }
        // Each position is null in about one row of three, and the full token in one of two;
        // otherwise it repeats the token text.
        const SqlValue start =
            random.bounded(3) == 0 ? SqlValue(nullptr) : SqlValue(std::int64_t(random.bounded(1000)));
        const SqlValue end = random.bounded(3) == 0 ? SqlValue(nullptr) : SqlValue(std::int64_t(random.bounded(1000)));
        const SqlValue full = random.bounded(2) == 0 ? SqlValue(nullptr) : SqlValue(values.at(2).toStdString());
        QCOMPARE(models::record_key(values, start, end, full), sqlite_key(values, start, end, full));
    }
}

void TestClipboardStore::surface_roles_and_appearance()
{
    ClipboardTableModel model;
    // The tester checks the model's structure at each change and turns a broken rule into a test
    // failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // With no rows there are no cells to repaint, so no dataChanged comes.
    model.set_appearance(QColor("black"), QColor("red"));
    QCOMPARE(changed.count(), 0);
    ordered_json row = keyed_row({"Ann", "left", "tok", "right", "f.txt", "7"}, 3, 6, "token full");
    row["token_open_ended"] = 1;
    model.append_records({row, keyed_row({"Bob", "", "", "", "", "8"})});
    QCOMPARE(model.index(0, 0).data(), QVariant("Ann"));
    QCOMPARE(model.index(0, 5).data(CSV_VALUE_ROLE), QVariant("7"));
    QCOMPARE(model.index(0, 2).data(Qt::UserRole).toLongLong(), 3LL);
    QCOMPARE(model.index(0, 2).data(Qt::UserRole + 1).toLongLong(), 6LL);
    QCOMPARE(model.index(0, 2).data(FULL_TOKEN_TEXT_ROLE), QVariant("token full"));
    QCOMPARE(model.index(0, 2).data(OPEN_ENDED_MATCH_ROLE), QVariant(true));
    QCOMPARE(model.index(1, 2).data(OPEN_ENDED_MATCH_ROLE), QVariant(false));
    QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole), QVariant(""));
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole), QVariant());
    // The left context is aligned right and the right context left, so both texts meet the token
    // between them.
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(model.index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(model.index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(model.index(0, 2).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(model.index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor("red"));
    model.set_appearance(QColor("white"), QColor("#c05d7f"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor("white"));
    QCOMPARE(model.index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor("#c05d7f"));
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    model.setHorizontalHeaderLabels({"x"});
    QCOMPARE(model.headerData(5, Qt::Horizontal), QVariant("Line"));
    QCOMPARE(model.headerData(1, Qt::Vertical).toLongLong(), 2LL);

    auto token = model.item(0, 2);
    QVERIFY(token);
    QCOMPARE(token->text(), QStringLiteral("tok"));
    QCOMPARE(token->data(FULL_TOKEN_TEXT_ROLE), QVariant("token full"));
    QCOMPARE(model.item(0, 0)->data(Qt::UserRole), QVariant());
    QVERIFY(!model.item(2, 0));
    QCOMPARE(model.result_data(0, 6), QVariant());
    QCOMPARE(model.result_data(0, 0, Qt::UserRole), QVariant());
    // An export writes the passage the preview stands for, whichever way it reads the rows.
    QCOMPARE(model.index(0, 2).data(CSV_VALUE_ROLE), QVariant("token full"));
    QCOMPARE(model.result_csv_values(0, 3), (QStringList{"Ann", "left", "token full"}));
    QVERIFY(model.result_csv_values(5, 6).isEmpty());

    // A row of item-model items enters as its texts and token roles.
    auto *speaker = new QStandardItem("Cy");
    auto *item_token = new QStandardItem("t");
    item_token->setData(4, Qt::UserRole);
    item_token->setData(true, OPEN_ENDED_MATCH_ROLE);
    QList<QStandardItem *> items{speaker, new QStandardItem("l"), item_token};
    // appendRow() reads the items and does not take them over, so they are deleted here, and the
    // roles checked below come from the store.
    QCOMPARE(model.appendRow(items), 1LL);
    qDeleteAll(items);
    QCOMPARE(model.index(2, 2).data(Qt::UserRole).toLongLong(), 4LL);
    QCOMPARE(model.index(2, 2).data(OPEN_ENDED_MATCH_ROLE), QVariant(true));
    // removeRows() refuses even an existing row; deleting goes through remove_view_rows() and its
    // relatives.
    QVERIFY(!model.removeRows(0, 1));
}

void TestClipboardStore::paging_and_window()
{
    ClipboardTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy page_state(&model, &ClipboardTableModel::pageStateChanged);
    QCOMPARE(model.page_bounds(), std::make_pair(std::int64_t(0), std::int64_t(0)));
    QVERIFY(model.set_page_index(5));
    QCOMPARE(page_state.count(), 1);
    // 1001 rows at 1000 a page leave one row on the second page: bounds 1000 to 1001, the upper
    // one not included.
    model.append_records(numbered_rows(0, 1001));
    QCOMPARE(model.page_count(), 2);
    QVERIFY(model.set_page_index(1));
    QCOMPARE(model.page_bounds(), std::make_pair(std::int64_t(1000), std::int64_t(1001)));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Vertical).toLongLong(), 1001LL);
    // False means the page did not change; numbers outside the range go to the nearest page.
    QVERIFY(!model.set_page_index(1));
    QVERIFY(model.set_page_index(-3));
    QCOMPARE(model.page_index(), 0);
    QVERIFY(model.set_page_index(99));
    QCOMPARE(model.page_index(), 1);
    // The page's first row plus the row in view; a row not on the page gives -1.
    QCOMPARE(model.global_row_for_view(0), 1000LL);
    QCOMPARE(model.global_row_for_view(1), -1LL);
    QCOMPARE(model.global_row_for_view(-1), -1LL);

    // This adds 7201 rows for 8202 in all: nine pages, the last with 202 rows.
    model.append_records(numbered_rows(1001, 8192 - 1001 + 10));
    QVERIFY(!model._record_at(-1));
    QVERIFY(!model._record_at(model.total_row_count()));
    // The model keeps a window of rows in memory. Row 5000 fills it once, 4100 and 8191 are served
    // from the same filling, and 100 lies outside and needs another. A count that rose with each
    // read would mean a query for each row.
    const int fills = model.window_fill_count();
    QCOMPARE(model._record_at(5000)->record.values[2], QStringLiteral("w5000"));
    QCOMPARE(model.window_fill_count(), fills + 1);
    QCOMPARE(model._record_at(4100)->record.values[2], QStringLiteral("w4100"));
    QCOMPARE(model._record_at(8191)->record.values[2], QStringLiteral("w8191"));
    QCOMPARE(model.window_fill_count(), fills + 1);
    QCOMPARE(model._record_at(100)->record.values[2], QStringLiteral("w100"));
    QCOMPARE(model.window_fill_count(), fills + 2);
    // Deletions keep the page, or the last one.
    QVERIFY(model.set_page_index(9));
    QCOMPARE(model.page_index(), 8);
    std::vector<int> all(static_cast<size_t>(model.rowCount()));
    std::iota(all.begin(), all.end(), 0);
    // 8000 rows remain, which is eight full pages, so index 8 no longer exists and 7 is shown.
    QCOMPARE(model.remove_view_rows(all), 202LL);
    QCOMPARE(model.page_index(), 7);
}

void TestClipboardStore::editing_counts_and_signals()
{
    ClipboardTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy content(&model, &ClipboardTableModel::contentChanged);
    QSignalSpy page_state(&model, &ClipboardTableModel::pageStateChanged);
    QCOMPARE(model.append_records({}), 0LL);
    QCOMPARE(page_state.count(), 0);
    QCOMPARE(model.append_records({numbered_row(1), numbered_row(1)}), 1LL);
    QCOMPARE(content.count(), 1);
    // A call whose rows are all known still raises pageStateChanged, as the count of 2 below
    // shows, but not contentChanged.
    QCOMPARE(model.append_records({numbered_row(1)}), 0LL);
    QCOMPARE(content.count(), 1);
    QCOMPARE(page_state.count(), 2);
    model.reset_storage();
    content.clear();

    // A bulk add of 10 new records, then 10 of which 3 are there already.
    model.begin_bulk_add();
    // A second begin does not nest: the single finish further down ends the bulk add.
    model.begin_bulk_add();
    QCOMPARE(model.append_records(numbered_rows(0, 10), false), 10LL);
    QCOMPARE(model.total_row_count(), 10LL);
    const std::int64_t after_first = model.estimated_bytes();
    QVERIFY(after_first > 0);
    // Rows 7 to 16, of which 7, 8 and 9 are there already, so 7 are new and the total is 17.
    QCOMPARE(model.append_records(numbered_rows(7, 10), false), 7LL);
    QCOMPARE(model.total_row_count(), 17LL);
    // During a bulk add the row total is exact, but the estimate stays at its value from the first
    // call and the view shows no rows. finish_bulk_add() brings both up to date.
    QCOMPARE(model.estimated_bytes(), after_first);
    QCOMPARE(model.rowCount(), 0);
    model.finish_bulk_add(true);
    QCOMPARE(content.count(), 1);
    QCOMPARE(model.total_row_count(), 17LL);
    std::int64_t exact = 0;
    for (const ClipboardRecord &record : all_records(model))
        exact += record.estimated_bytes;
    QCOMPARE(model.estimated_bytes(), exact);

    // A rollback gives back the totals from before, without a signal.
    model.begin_bulk_add();
    model.append_records(numbered_rows(100, 50), false);
    model.finish_bulk_add(false);
    QCOMPARE(model.total_row_count(), 17LL);
    QCOMPARE(model.estimated_bytes(), exact);
    QCOMPARE(content.count(), 1);
    // A committed bulk add that added nothing says nothing.
    model.begin_bulk_add();
    model.append_records(numbered_rows(0, 5), false);
    model.finish_bulk_add(true);
    QCOMPARE(content.count(), 1);
    model.finish_bulk_add(true);

    QCOMPARE(model.remove_matching_text(1, QStringLiteral("left")), 0LL);
    QCOMPARE(model.remove_matching_text(0, QStringLiteral("nobody")), 0LL);
    // 5 twice counts once, and -1 and 1000 are not on the page, so rows 5 and 2 go and 15 remain.
    QCOMPARE(model.remove_view_rows({5, 5, 2, -1, 1000}), 2LL);
    QCOMPARE(model.total_row_count(), 15LL);
    QCOMPARE(model.remove_view_rows({}), 0LL);
    QVERIFY(!model.removeRow(model.rowCount()));
    QCOMPARE(model.remove_matching_text(0, QStringLiteral("s"), true), 15LL);
    QCOMPARE(model.total_row_count(), 0LL);
    QCOMPARE(model.remove_matching_text(0, QStringLiteral("S")), 0LL);

    // Rows added to an emptied clipboard, in a bulk add or not, are there to be removed.
    model.begin_bulk_add();
    model.append_records(numbered_rows(200, 4), false);
    QCOMPARE(model.remove_matching_text(0, QStringLiteral("S")), 4LL);
    model.append_records(numbered_rows(300, 2), false);
    model.finish_bulk_add(true);
    QCOMPARE(model.total_row_count(), 2LL);
    QCOMPARE(model.remove_matching_text(0, QStringLiteral("S")), 2LL);
    QCOMPARE(model.total_row_count(), 0LL);
}

void TestClipboardStore::text_replacement_keeps_the_right_row()
{
    const QStringList rest = {"left", "tok", "right", "f.txt", "1"};
    // Rows differ in the speaker alone, so renaming one speaker to another makes two rows equal.
    auto with_speaker = [&](const QString &speaker) { return keyed_row(QStringList{speaker} + rest, 1, 2); };
    {
        // The row that had A from the start stays, whatever the ids say.
        ClipboardTableModel model;
        model.append_records({with_speaker("B"), with_speaker("A")});
        // Row 1 turns into a copy of row 2. The untouched row stays with its id 2, and the renamed
        // one goes, though its id is lower. The result counts the row that matched, not the rows
        // left.
        QCOMPARE(model.bulk_replace_text(0, "B", "A"), 1LL);
        QCOMPARE(model.total_row_count(), 1LL);
        QCOMPARE(model._record_at(0)->id, 2LL);
        QCOMPARE(model._record_at(0)->record.dedupe_key,
                 models::record_key(QStringList{"A"} + rest, std::int64_t(1), std::int64_t(2), nullptr));
    }
    {
        // Both renamed: the lower id stays.
        ClipboardTableModel model;
        model.append_records({with_speaker("B"), with_speaker("x"), with_speaker("b")});
        QSignalSpy content(&model, &ClipboardTableModel::contentChanged);
        // true ignores case, so B and b both become C. Both count as changed, then the one with id
        // 3 goes, which leaves ids 1 and 2.
        QCOMPARE(model.bulk_replace_text(0, "B", "C", true), 2LL);
        QCOMPARE(model.total_row_count(), 2LL);
        QCOMPARE(model._record_at(0)->id, 1LL);
        QCOMPARE(model._record_at(0)->record.values[0], QStringLiteral("C"));
        QCOMPARE(content.count(), 1);
        QSignalSpy page_state(&model, &ClipboardTableModel::pageStateChanged);
        // No match: the page state is signalled, the content is not.
        QCOMPARE(model.bulk_replace_text(0, "zz", "C"), 0LL);
        QCOMPARE(page_state.count(), 1);
        QCOMPARE(content.count(), 1);
        // The token column is not open to text replacement, even where the text matches.
        QCOMPARE(model.bulk_replace_text(2, "tok", "C"), 0LL);
        // Kept as written: LOWER() folds ASCII only.
        model.append_records({with_speaker("Élise")});
        // É and é differ here because only ASCII letters are folded, while F.TXT matches all three
        // rows.
        QCOMPARE(model.remove_matching_text(0, "élise", true), 0LL);
        QCOMPARE(model.remove_matching_text(4, "F.TXT", true), 3LL);
    }
}

void TestClipboardStore::failed_edit_is_undone()
{
    ClipboardTableModel model;
    model.append_records(numbered_rows(0, 3));
    {
        // A trigger stands in for a full disk: it fails the third insert of a call.
        Database other(model.database_path());
        // A trigger lives in the database file, so it acts on the model's connection too; the
        // connection that made it is closed at the end of the block.
        other.exec("CREATE TRIGGER fail_boom BEFORE INSERT ON clipboard_rows WHEN NEW.speaker = 'boom' "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    std::vector<ClipboardInput> rows = numbered_rows(10, 2);
    rows.emplace_back(keyed_row({"boom"}));
    // The two rows before the failing one must not stay behind in an open transaction, where the
    // next commit would keep them.
    QVERIFY_EXCEPTION_THROWN(model.append_records(rows), SqliteError);
    // The next successful edit commits nothing of the failed one.
    model.append_records(numbered_rows(20, 1));
    QCOMPARE(tokens_of(model), (QStringList{"w0", "w1", "w2", "w20"}));

    // Uncommitted rows of an earlier call survive a later call's failure.
    model.append_records(numbered_rows(30, 1), false);
    // Undoing has to stop at the start of the failing call: rolling back the whole transaction
    // would lose w30.
    QVERIFY_EXCEPTION_THROWN(model.append_records(rows), SqliteError);
    model.append_records(numbered_rows(31, 1));
    QCOMPARE(tokens_of(model), (QStringList{"w0", "w1", "w2", "w20", "w30", "w31"}));
}

void TestClipboardStore::reset_and_release()
{
    auto model = std::make_unique<ClipboardTableModel>();
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->append_records(numbered_rows(0, 5));
    const QString first = model->database_path();
    QStringList order;
    connect(model.get(), &QAbstractItemModel::modelReset, [&] { order << "reset"; });
    connect(model.get(), &ClipboardTableModel::pageStateChanged, [&] { order << "page"; });
    connect(model.get(), &ClipboardTableModel::contentChanged, [&] { order << "content"; });
    model->clear();
    // The order matters: a listener that asks for rows on the later signals finds the model
    // already reset.
    QCOMPARE(order, (QStringList{"reset", "page", "content"}));
    QCOMPARE(model->total_row_count(), 0LL);
    QCOMPARE(model->estimated_bytes(), 0LL);
    // clear() drops the whole file in place of deleting rows, and no path is left waiting.
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(model->obsolete_paths().isEmpty());
    model->reset_storage();
    const QString current = model->database_path();
    QVERIFY(QFileInfo::exists(current));
    // The store is released in the middle of a bulk add; its open transaction must not keep the
    // files, the -wal companion included, on disk.
    model->begin_bulk_add();
    model->append_records(numbered_rows(0, 5), false);
    model->release_storage();
    model->release_storage();
    QVERIFY(!QFileInfo::exists(current));
    QVERIFY(!QFileInfo::exists(current + "-wal"));
    QCOMPARE(model->rowCount(), 0);
}

void TestClipboardStore::reset_with_a_failing_new_store_keeps_rows()
{
    ClipboardTableModel model;
    model.append_records(numbered_rows(0, 3));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.set_store_folder(QStringLiteral("/nonexistent/veldran-no-such-folder"));
    // The new store has to be made before the old one is given up, so a failure leaves the model
    // with its rows, without a reset signal and still able to write.
    QVERIFY_EXCEPTION_THROWN(model.reset_storage(), std::exception);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(model.total_row_count(), 3LL);
    QCOMPARE(model.append_records(numbered_rows(3, 1)), 1LL);
    QCOMPARE(tokens_of(model), (QStringList{"w0", "w1", "w2", "w3"}));
}

void TestClipboardStore::obsolete_paths_wait_for_snapshots()
{
    ClipboardTableModel model;
    model.append_records(numbered_rows(0, 3));
    const QString first = model.database_path();
    // The open snapshot holds on to the old store across the reset.
    auto snapshot = model.iter_project_rows();
    model.reset_storage();
    // The snapshot still reads the old store: it stays on disk and queued.
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(model.obsolete_paths().contains(first));
    int rows = 0;
    snapshot->for_each([&](const ordered_json &) { ++rows; });
    QCOMPARE(rows, 3);
    snapshot->close();
    snapshot->close();
    // A missing file is forgotten; one the system refuses stays queued.
    QStringList removed;
    // The remover answers with an errno value: 0 for done, ENOENT for a file already gone, EPERM
    // for a refusal. Only the refused path, the -shm one, remains queued.
    model.set_file_remover([&](const QString &path) {
        removed << path;
        if (path.endsWith("-shm"))
            return EPERM;
        QFile::remove(path);
        return path.endsWith("-wal") ? ENOENT : 0;
    });
    model._cleanup_obsolete_paths();
    QCOMPARE(model.obsolete_paths(), QStringList{first + "-shm"});
    QVERIFY(!QFileInfo::exists(first));
    // Released while a snapshot reads: the files go when it closes.
    auto late = model.iter_project_rows();
    const QString second = model.database_path();
    // release_storage() cannot delete what the snapshot still reads, so close() has to do it.
    model.release_storage();
    QVERIFY(QFileInfo::exists(second));
    late->close();
    QVERIFY(!QFileInfo::exists(second));
    QFile::remove(first + "-shm");
}

// Random edits against a plain list of rows: totals, order and keys stay the reference's.
void TestClipboardStore::random_operations_match_reference()
{
    QRandomGenerator random(97);
    // A page of 7 rows lets short lists cross page borders and shrink below the current page.
    ClipboardTableModel model(7);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::vector<std::pair<int, QString>> reference;  // (row number, speaker)
    // What the reference goes back to when a bulk add is rolled back.
    std::vector<std::pair<int, QString>> before_bulk;
    bool bulk = false;
    // 40 numbers and two speakers allow just 80 different rows, so repeats are frequent.
    auto row_for = [](int n, const QString &speaker) {
        return keyed_row({speaker, "l", QStringLiteral("w%1").arg(n), "r", "f", "1"}, n, n);
    };
    auto contains = [&](int n, const QString &speaker) {
        return std::find(reference.begin(), reference.end(), std::make_pair(n, speaker)) != reference.end();
    };
    for (int step = 0; step < 400; ++step) {
        // While a bulk add is open only appending and finishing are drawn; otherwise all seven
        // numbers.
        const int operation = random.bounded(bulk ? 3 : 7);
        if (operation <= 1) {
            std::vector<ClipboardInput> rows;
            for (int i = random.bounded(6); i > 0; --i) {
                const int n = random.bounded(40);
                const QString speaker = random.bounded(2) ? "A" : "B";
                rows.emplace_back(row_for(n, speaker));
                if (!contains(n, speaker))
                    reference.emplace_back(n, speaker);
            }
            // The commit flag is true even in a bulk add, and finish_bulk_add(false) must still
            // undo these rows.
            model.append_records(rows, true);
        } else if (operation == 2) {
            if (bulk) {
                const bool keep = random.bounded(2) == 0;
                model.finish_bulk_add(keep);
                if (!keep)
                    reference = before_bulk;
                bulk = false;
            } else {
                before_bulk = reference;
                model.begin_bulk_add();
                bulk = true;
            }
        } else if (operation == 3) {
            std::vector<int> rows;
            // Up to two rows from -1 to 8 on a page of at most 7, so some are off the page and
            // some come twice.
            for (int i = random.bounded(3); i > 0; --i)
                rows.push_back(random.bounded(-1, 9));
            std::set<size_t> gone;
            // Row r in view is entry first + r of the list: on page index 2, which starts at 14,
            // row 3 is entry 17. The bounds are read before the deletion, which may change the
            // page.
            const std::int64_t first = model.page_bounds().first;
            for (int row : rows) {
                if (row >= 0 && row < model.rowCount())
                    gone.insert(static_cast<size_t>(first + row));
            }
            // From the highest index down, as each erase moves the later entries forward.
            for (auto it = gone.rbegin(); it != gone.rend(); ++it)
                reference.erase(reference.begin() + static_cast<long>(*it));
            model.remove_view_rows(rows);
        } else if (operation == 4) {
            model.set_page_index(random.bounded(-1, 12));
        } else if (operation == 5) {
            const QString speaker = random.bounded(2) ? "a" : "B";
            reference.erase(std::remove_if(reference.begin(), reference.end(),
                                           [&](const auto &row) { return row.second.toLower() == speaker.toLower(); }),
                            reference.end());
            model.remove_matching_text(0, speaker, true);
        } else {
            reference.clear();
            model.clear();
        }
        // Within a bulk add the view is not brought up to date, so the comparison waits until it
        // ends.
        if (bulk)
            continue;
        QCOMPARE(model.total_row_count(), static_cast<std::int64_t>(reference.size()));
        QCOMPARE(model.rowCount(), static_cast<int>(model.page_bounds().second - model.page_bounds().first));
        QStringList expected;
        for (const auto &[n, speaker] : reference)
            expected << speaker + QString::number(n);
        // Token w5 of speaker A becomes A5, the form used for the reference: mid(1) drops the w.
        QStringList actual;
        for (const ClipboardRecord &record : all_records(model))
            actual << record.values[0] + record.values[2].mid(1);
        QCOMPARE(actual, expected);
    }
}

QTEST_MAIN(TestClipboardStore)
#include "test_clipboard_store.moc"
