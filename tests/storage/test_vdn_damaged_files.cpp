// Damaged and hostile project files: truncated, bit-flipped, with tables of the wrong
// shape, objects the format never uses, and stored texts that are not what the writers
// write. Loading, streaming the saved clipboard rows and the fast save either succeed or
// fail with one of the program's typed errors; nothing crashes and nothing else escapes.

#include "project_fixtures.h"
#include "support/resource_use.h"

#include <QtTest>

#include <QTemporaryDir>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

ProjectPayload larger_payload()
{
    ProjectPayload payload = small_payload();
    std::vector<CorpusRow> rows = payload.corpus_rows.rows();
    for (int line = 3; line < 400; ++line) {
        rows.push_back(corpus_row(QStringLiteral("interview one.txt"), line, {QStringLiteral("ANN")},
                                  QStringLiteral("[ANN] line %1 with some words and ünïcode 😀").arg(line),
                                  QStringLiteral("before"), QStringLiteral("after")));
    }
    payload.corpus_rows = CorpusTable::from_rows(rows);
    std::vector<ordered_json> clipboard;
    for (int i = 0; i < 60; ++i) {
        clipboard.push_back(ordered_json{{"values", {"ANN", "left", "token", "right", "interview one.txt", i}}});
    }
    payload.clipboard_rows = std::make_shared<ClipboardRowList>(std::move(clipboard));
    return payload;
}

// `column` repeated 2^depth times by concatenation alone: no function call, and still as
// large a value as SQLite computes for each row that it is worked out for.
std::string repeated(const std::string &column, int depth)
{
    std::string expression = column;
    for (int i = 0; i < depth; ++i) {
        expression = "(" + expression + "||" + expression + ")";
    }
    return expression;
}

// Gives `table` the definition `create` in place, without touching its rows: SQL that makes
// the table's stored columns those it had.
std::string with_table(const std::string &table, const std::string &create)
{
    std::string quoted;
    for (const char c : create) {
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '" + quoted + "' WHERE name = '" + table +
           "'; PRAGMA writable_schema = OFF;";
}

enum class Outcome { loaded, refused };

// Every way a damaged file is read: a load, a streamed load with its rows read, and a
// fast save from it. Fails the test on any exception that is not one of ours.
Outcome read_every_way(const QString &path, const QString &scratch)
{
    Outcome outcome = Outcome::loaded;
    try {
        const ProjectPayload loaded = load_project(path);
        (void)loaded.corpus_rows.rows();
    } catch (const VdnError &) {
        outcome = Outcome::refused;
    }
    try {
        const ProjectPayload streamed = load_project(path, LoadOptions{true});
        try {
            (void)clipboard_list(streamed.clipboard_rows);
        } catch (const SqliteError &) {
        } catch (const JsonError &) {
        }
        ProjectPayload light;
        light.file_names = streamed.file_names;
        light.speaker_names = streamed.speaker_names;
        light.clipboard_rows = streamed.clipboard_rows;
        try {
            save_project_from_existing(path, scratch, light);
        } catch (const SqliteError &) {
        } catch (const JsonError &) {
        }
    } catch (const VdnError &) {
    }
    return outcome;
}

}  // namespace

class VdnDamagedFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QByteArray intact_;

    QString write_case(const QByteArray &bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("damaged.veldran"));
        QFile::remove(path);
        write_bytes(path, bytes);
        return path;
    }

    QString scratch() const { return dir_.filePath(QStringLiteral("scratch.veldran")); }

    // A small saved project changed by sql; changed gets the rows its last statement changed.
    QString small_project_after(const std::string &sql, std::int64_t *changed = nullptr)
    {
        const QString path = dir_.filePath(QStringLiteral("changed.veldran"));
        QFile::remove(path);
        save_project(path, small_payload());
        Database database(path);
        database.exec(sql);
        if (changed != nullptr) {
            *changed = database.changes();
        }
        return path;
    }

    void check(const QByteArray &bytes, const char *what)
    {
        try {
            read_every_way(write_case(bytes), scratch());
        } catch (const std::exception &error) {
            QFAIL(qPrintable(QStringLiteral("%1: untyped %2").arg(what, error.what())));
        }
    }

private slots:
    void initTestCase()
    {
        const QString path = dir_.filePath(QStringLiteral("intact.veldran"));
        save_project(path, larger_payload());
        intact_ = file_bytes(path);
        QVERIFY(intact_.size() > 16 * 4096);
    }

    void truncated_files()
    {
        QList<int> lengths{0, 1, 15, 16, 17, 99, 100, 101, 512, 4095, 4096, 4097, 8192, 12288};
        for (int length = 16384; length < intact_.size(); length += 4096 + 1234) {
            lengths << length;
        }
        lengths << intact_.size() - 1;
        for (const int length : lengths) {
            check(intact_.left(length), "truncated");
        }
    }

    void bit_flips()
    {
        std::mt19937 random(20240601);
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = intact_;
            const int flips = std::uniform_int_distribution<int>(1, 8)(random);
            for (int i = 0; i < flips; ++i) {
                // Half the flips land in the first page, where the header and schema live.
                const int limit = round % 2 == 0 ? 4096 : bytes.size();
                const int position = std::uniform_int_distribution<int>(0, limit - 1)(random);
                bytes[position] =
                    static_cast<char>(bytes[position] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
            }
            try {
                if (read_every_way(write_case(bytes), scratch()) == Outcome::refused) {
                    ++refused;
                }
            } catch (const std::exception &error) {
                QFAIL(qPrintable(QStringLiteral("round %1: untyped %2").arg(round).arg(error.what())));
            }
        }
        // Damage is mostly noticed; what is not noticed still loads.
        QVERIFY(refused > 0);
    }

    void hostile_contents_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("deeply nested speaker codes")
            << "UPDATE transcript_lines SET speaker_codes_json = printf('%.*c', 100000, '[') WHERE id = 1";
        QTest::newRow("deeply nested state") << "UPDATE project_state SET value_json = printf('%.*c', 5000, '[') "
                                                "|| printf('%.*c', 5000, ']')";
        QTest::newRow("numbers beyond any type")
            << "UPDATE project_state SET value_json = '[1e400, -1e400, 123456789012345678901234567890]'";
        QTest::newRow("invalid UTF-8 in texts") << "UPDATE transcript_lines SET current_text = CAST(x'ff80c0' AS TEXT),"
                                                   " speaker_codes_json = CAST(x'5b22ff225d' AS TEXT)";
        QTest::newRow("blobs and numbers in text columns")
            << "UPDATE transcript_lines SET current_text = x'00ff', previous_text = 12.5, next_text = 3,"
               " line_number = 'seven' WHERE id = 2";
        QTest::newRow("NULs inside JSON") << "UPDATE clipboard_rows SET values_json = CAST(x'5b310032005d' AS TEXT)";
        QTest::newRow("lone surrogate escapes") << "UPDATE project_state SET value_json = '\"\\ud800\\udbff\"'";
        QTest::newRow("JSON of the wrong shape") << "UPDATE transcript_lines SET speaker_codes_json = '\"ANN\"';"
                                                    "UPDATE merged_groups SET members_json = 'null'";
        QTest::newRow("a view in place of a table")
            << "DROP TABLE clipboard_rows; CREATE VIEW clipboard_rows AS SELECT 1 AS row_number, '[]' AS values_json";
        QTest::newRow("a trigger on the light tables")
            << "CREATE TRIGGER wipe BEFORE DELETE ON project_state BEGIN DELETE FROM transcript_lines; END";
        QTest::newRow("tables of another shape")
            << "DROP TABLE transcript_lines; CREATE TABLE transcript_lines(anything)";
        QTest::newRow("dangling ids") << "DELETE FROM text_files; DELETE FROM speakers";
        QTest::newRow("write-ahead log mode") << "PRAGMA journal_mode = WAL";
        QTest::newRow("huge row count claim") << "UPDATE clipboard_rows SET row_number = row_number + 9000000000000000";
    }
    void hostile_contents()
    {
        QFETCH(QString, sql);
        const QString path = dir_.filePath(QStringLiteral("hostile.veldran"));
        write_bytes(path, intact_);
        {
            Database database(path);
            database.exec(sql.toUtf8().toStdString());
            database.exec("PRAGMA journal_mode = DELETE");
        }
        if (sql.contains(QLatin1String("WAL"))) {
            Database database(path);
            database.exec("PRAGMA journal_mode = WAL");
        }
        try {
            read_every_way(path, scratch());
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
    }

    // A stored text that is not UTF-8 refuses the project and names where it lies, rather
    // than loading with replacement characters that the next save would keep.
    void texts_that_are_not_utf8_are_refused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("damage");
        const QString line_one = QStringLiteral("Line 1 of the text \"interview one.txt\"");
        QTest::newRow("a line") << "UPDATE transcript_lines SET current_text = CAST(x'41ff42' AS TEXT) WHERE id = 1"
                                << line_one;
        QTest::newRow("the line before")
            << "UPDATE transcript_lines SET previous_text = CAST(x'c0af' AS TEXT) WHERE line_number = 2"
            << QStringLiteral("Line 2 of the text \"interview one.txt\"");
        QTest::newRow("the line after, a surrogate")
            << "UPDATE transcript_lines SET next_text = CAST(x'eda080' AS TEXT) WHERE id = 1" << line_one;
        QTest::newRow("cut short") << "UPDATE transcript_lines SET current_text = CAST(x'41e282' AS TEXT) WHERE id = 1"
                                   << line_one;
        QTest::newRow("two texts, the first in reading order named")
            << "UPDATE transcript_lines SET current_text = CAST(x'ff' AS TEXT) WHERE text_file_id = "
               "(SELECT id FROM text_files WHERE sort_order = 1); "
               "UPDATE transcript_lines SET next_text = CAST(x'c0af' AS TEXT) WHERE line_number = 2"
            << QStringLiteral("Line 2 of the text \"interview one.txt\"");
        QTest::newRow("a text name") << "UPDATE text_files SET display_name = CAST(x'ff' AS TEXT) WHERE sort_order = 0"
                                     << QStringLiteral("A text name");
        QTest::newRow("a speaker code") << "UPDATE speakers SET code = CAST(x'414efe' AS TEXT) WHERE code = 'ANN'"
                                        << QStringLiteral("A speaker code");
        QTest::newRow("a group name")
            << "UPDATE merged_groups SET display_name = CAST(x'80' AS TEXT) WHERE kind = 'files'"
            << QStringLiteral("The name of a merged group");
        QTest::newRow("a state key") << "UPDATE project_state SET key = CAST(x'7aff' AS TEXT) WHERE key = 'zoom'"
                                     << QStringLiteral("A name in the project's state");
    }
    void texts_that_are_not_utf8_are_refused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, damage);
        std::int64_t changed = 0;
        const QString path = small_project_after(sql.toStdString(), &changed);
        QCOMPARE(changed, std::int64_t{1});
        for (const bool streamed : {false, true}) {
            try {
                load_project(path, LoadOptions{streamed});
                QFAIL("loaded");
            } catch (const InvalidVdnError &error) {
                QCOMPARE(QString::fromUtf8(error.what()),
                         damage + QStringLiteral(" holds bytes that are not UTF-8 text."));
            }
        }
    }

    // A column worked out on reading could make each row of a small file cost any amount
    // of memory and time: the columns are checked before a row is read.
    void columns_are_checked_before_rows_are_read_data()
    {
        QTest::addColumn<QString>("current_text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("generated")
            << "current_text TEXT GENERATED ALWAYS AS (printf('%.*c', 8000000, 'x') || id) VIRTUAL"
            << "The project's schema calls functions, which no VELDRAN project does.";
        QTest::newRow("stored generated") << "current_text TEXT GENERATED ALWAYS AS ('x' || id) STORED"
                                          << "The column transcript_lines.current_text is computed, not stored.";
        QTest::newRow("another type") << "current_text BLOB"
                                      << "The column transcript_lines.current_text is not of type TEXT.";
        QTest::newRow("missing") << "other_text TEXT"
                                 << "The table transcript_lines has no column current_text.";
    }
    void columns_are_checked_before_rows_are_read()
    {
        QFETCH(QString, current_text);
        QFETCH(QString, refusal);
        const QString path = small_project_after(
            "DROP TABLE transcript_lines;"
            "CREATE TABLE transcript_lines (id INTEGER PRIMARY KEY, text_file_id INTEGER NOT NULL,"
            " line_number INTEGER NOT NULL, speaker_codes_json TEXT NOT NULL, previous_text TEXT, " +
            current_text.toStdString() +
            ", next_text TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
            " INSERT INTO transcript_lines (id, text_file_id, line_number, speaker_codes_json)"
            " SELECT i, (SELECT min(id) FROM text_files), i, '[]' FROM n");
        const ResourceUse use;
        try {
            load_project(path);
            QFAIL("loaded");
        } catch (const InvalidVdnError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), refusal);
        }
        // Each computed cell is 8 MB: reading the rows before the columns would hold 320 MB.
        QVERIFY2(use.grew_less_than(32 * ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));
    }

    // A file of a few kilobytes whose schema has SQLite compute values: as the schema loads
    // (the statistics table), as the file is checked (a generated column is tested on every
    // row, in any table), or as the fast save writes the light tables (an index's
    // expression, a check constraint). Each is refused, or its values never worked out,
    // before a row costs anything, through a load and a fast save from it alike.
    void crafted_schemas_cost_nothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");  // empty: the file loads and the fast save writes it
        const QString calls_functions = QStringLiteral("The project's schema calls functions, which no VELDRAN "
                                                       "project does.");
        // The rows are written first and the computed column put into the schema after, so
        // that making the file costs nothing either.
        const auto lines = [](const std::string &computed, int rows, int next_text) {
            const std::string before = "CREATE TABLE transcript_lines (id INTEGER PRIMARY KEY, text_file_id INTEGER "
                                       "NOT NULL, line_number INTEGER NOT NULL, speaker_codes_json TEXT NOT NULL, "
                                       "previous_text TEXT, ";
            return QString::fromStdString(
                "DROP TABLE transcript_lines;" + before +
                "next_text TEXT);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(rows) +
                ") INSERT INTO transcript_lines (id, text_file_id, line_number, speaker_codes_json, next_text)"
                " SELECT i, (SELECT min(id) FROM text_files), i, '[]', printf('%.*c', " +
                std::to_string(next_text) + ", 'n') FROM n;" +
                with_table("transcript_lines", before + "current_text TEXT GENERATED ALWAYS AS (" + computed +
                                                   ") VIRTUAL, next_text TEXT)"));
        };
        QTest::newRow("900 M characters in each line")
            << lines("printf('%.*c', 900000000, 'x')", 3, 1) << calls_functions;
        QTest::newRow("a slow expression over 400 lines")
            << lines("printf('%.*c', 20000000, 'x')", 400, 1) << calls_functions;
        QTest::newRow("400 MB of each line without a function")
            << lines(repeated("next_text", 13), 4, 50000)
            << "The column transcript_lines.current_text is computed, not stored.";
        QTest::newRow("in a table the program never reads")
            << QString::fromStdString("CREATE TABLE notes (kept TEXT);"
                                      "INSERT INTO notes (kept) VALUES (printf('%.*c', 100000, 'n'));" +
                                      with_table("notes", "CREATE TABLE notes (kept TEXT, shown TEXT GENERATED "
                                                          "ALWAYS AS (" +
                                                              repeated("kept", 12) + ") VIRTUAL)"))
            << "The column notes.shown is computed, not stored.";
        QTest::newRow("read as the schema loads")
            << QString::fromStdString("ANALYZE; DELETE FROM sqlite_stat1 WHERE rowid > 1;" +
                                      with_table("sqlite_stat1", "CREATE TABLE sqlite_stat1 (tbl, idx, stat TEXT "
                                                                 "GENERATED ALWAYS AS (printf('%.*c', 900000000, "
                                                                 "'s')) VIRTUAL, kept)"))
            << calls_functions;
        QTest::newRow("an index of each clipboard row")
            << QString::fromStdString("DELETE FROM clipboard_rows; CREATE INDEX copies ON clipboard_rows (" +
                                      repeated("values_json", 12) + ")")
            << "The index copies computes its entries.";
        QTest::newRow("an index of some clipboard rows")
            << QString::fromStdString("CREATE INDEX some ON clipboard_rows (row_number) WHERE " +
                                      repeated("values_json", 12) + " IS NOT NULL")
            << "The index some computes its entries.";
        // Its module would run as soon as its columns were asked for.
        QTest::newRow("a virtual table") << "CREATE VIRTUAL TABLE search USING fts5(line)"
                                         << "The table search is not a stored table.";
        QTest::newRow("a check of each clipboard row")
            << QString::fromStdString("DROP TABLE clipboard_rows; CREATE TABLE clipboard_rows (row_number INTEGER "
                                      "PRIMARY KEY, values_json TEXT NOT NULL CHECK (" +
                                      repeated("values_json", 12) + " IS NOT NULL))")
            << QString();
    }
    void crafted_schemas_cost_nothing()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        const QString path = small_project_after(sql.toStdString());
        QVERIFY2(QFileInfo(path).size() < 512 * 1024, qPrintable(QString::number(QFileInfo(path).size())));
        ProjectPayload light = small_payload();
        light.corpus_rows = CorpusTable();
        // Ten rows of 20 KB: what an index or a check of 4,096 copies would make 80 MB each.
        std::vector<ordered_json> rows(10, ordered_json{{"values", {std::string(20000, 'c')}}});
        light.clipboard_rows = std::make_shared<ClipboardRowList>(std::move(rows));

        const ResourceUse use;
        QString refused;
        QString save_refused;
        try {
            (void)load_project(path).corpus_rows.row_count();
        } catch (const InvalidVdnError &error) {
            refused = QString::fromUtf8(error.what());
        }
        try {
            QVERIFY(save_project_from_existing(path, scratch(), light));
        } catch (const InvalidVdnError &error) {
            save_refused = QString::fromUtf8(error.what());
        }
        QVERIFY2(use.seconds() < 5, qPrintable(QString::number(use.seconds())));
        QVERIFY2(use.grew_less_than(64 * ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));
        QCOMPARE(refused, refusal);
        QCOMPARE(save_refused, refusal);
    }

    // Nor does a reference's action: the fast save replaces the light tables' rows, and a
    // line that a file made depend on them would go with them.
    void a_reference_in_a_file_never_deletes_lines()
    {
        const QString path = small_project_after(
            "UPDATE transcript_lines SET previous_text = 'zoom';" +
            with_table("transcript_lines",
                       "CREATE TABLE transcript_lines (id INTEGER PRIMARY KEY, text_file_id INTEGER NOT NULL, "
                       "line_number INTEGER NOT NULL, speaker_codes_json TEXT NOT NULL, previous_text TEXT "
                       "REFERENCES project_state(key) ON DELETE CASCADE, current_text TEXT NOT NULL, next_text TEXT, "
                       "UNIQUE (text_file_id, line_number))"));
        const ProjectPayload loaded = load_project(path);
        QCOMPARE(loaded.corpus_rows.row_count(), std::size_t(3));
        QVERIFY(save_project_from_existing(path, path, loaded));
        QCOMPARE(load_project(path).corpus_rows.row_count(), std::size_t(3));
    }

    void a_trigger_in_a_file_never_runs()
    {
        const QString path = dir_.filePath(QStringLiteral("trap.veldran"));
        write_bytes(path, intact_);
        {
            Database database(path);
            database.exec("CREATE TRIGGER wipe AFTER DELETE ON merged_groups BEGIN DELETE FROM transcript_lines; END");
        }
        const ProjectPayload loaded = load_project(path);
        QVERIFY(save_project_from_existing(path, path, loaded));
        QCOMPARE(load_project(path).corpus_rows.row_count(), loaded.corpus_rows.row_count());
    }
};

QTEST_GUILESS_MAIN(VdnDamagedFilesTest)
#include "test_vdn_damaged_files.moc"
