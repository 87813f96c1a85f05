// The project file as a full save writes it: schema and identification, the corpus
// tables, the groups, clipboard rows and state, the JSON conventions of the stored texts,
// and payloads the file's constraints cannot hold, refused with a message naming the
// conflict.

#include "project_fixtures.h"
#include "storage/vdn_format.h"

#include <QtTest>

#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

// Saves payloads built in memory and examines the result mostly with plain SQL instead of the
// loader, so that a mistake mirrored in both directions cannot hide. In the expected strings,
// columns are joined by "|" and rows by "; ". The folder is shared by all tests and Qt runs them
// in declaration order. The identification test, which expects a single file in it, therefore has
// to stay ahead of those that save under other names.
class VdnWriterTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Tests that keep the default name write over each other's file, so each must finish its
    // queries before the next one saves.
    QString saved(const ProjectPayload &payload, const QString &name = QStringLiteral("p.veldran"))
    {
        const QString path = dir_.filePath(name);
        save_project(path, payload);
        return path;
    }

private slots:
    void constants()
    {
        QCOMPARE(PROJECT_FILE_FILTER, QStringLiteral("VELDRAN Projects (*.veldran)"));
        QCOMPARE(PROJECT_EXTENSION, QStringLiteral(".veldran"));
        QCOMPARE(CORPUS_ROW_COLUMNS,
                 (QStringList{"file_name", "line_number", "speaker_name", "pre_line", "current_line", "next_line"}));
        // The size of 16 brings the terminating zero into the comparison; it is part of the
        // header.
        QCOMPARE(QByteArray(SQLITE_HEADER, 16), QByteArray("SQLite format 3\0", 16));
        // The application id spells "VEL1" in the header's big-endian bytes.
        QCOMPARE(APPLICATION_ID, 0x56454C31);
        // The exception composes its own text from the number, so throwing code supplies only the
        // version.
        const UnsupportedVdnVersionError error(2);
        QCOMPARE(error.version(), 2);
        QCOMPARE(std::string(error.what()), std::string("Unsupported VELDRAN schema version: 2"));
    }

    void fresh_file_identification()
    {
        const QString path = saved(ProjectPayload());
        // Row order in sqlite_master is creation order, so this pins the sequence of the tables as
        // well as their names. An empty payload still creates all eight.
        QCOMPARE(query_rows(path, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"),
                 QStringLiteral("metadata; text_files; speakers; text_file_speakers; transcript_lines; merged_groups; "
                                "clipboard_rows; project_state"));
        // The decimal form of 0x56454C31, read back from the file this time and not from the
        // constant.
        QCOMPARE(query_integer(path, "PRAGMA application_id"), std::int64_t(1447382065));
        QCOMPARE(query_integer(path, "PRAGMA user_version"), std::int64_t(1));
        QCOMPARE(query_rows(path, "SELECT key, value FROM metadata ORDER BY rowid"),
                 QStringLiteral("format|VELDRAN; schema_version|1"));
        QCOMPARE(query_integer(path, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"),
                 std::int64_t(0));
        QCOMPARE(file_bytes(path).left(16), QByteArray(SQLITE_HEADER, 16));
        // A rollback journal, deleted after each transaction.
        QCOMPARE(std::get<std::string>(query_value(path, "PRAGMA journal_mode")), std::string("delete"));
        // No journal or temporary file may remain beside the project once the save has returned.
        QCOMPARE(folder_entries(dir_.path()), QStringList{QStringLiteral("p.veldran")});
    }

    // Listed speakers keep positions 0 and 1. C is met in the first row and gets 2, D in the
    // second row and gets 3; the later C in f2 adds nothing.
    void speakers_missing_from_the_list_follow_in_order_of_first_use()
    {
        ProjectPayload payload;
        payload.file_names = QStringList{QStringLiteral("f1"), QStringLiteral("f2")};
        payload.speaker_names = QStringList{QStringLiteral("A"), QStringLiteral("B")};
        payload.corpus_rows = CorpusTable::from_rows({
            corpus_row(QStringLiteral("f1"), 1, {QStringLiteral("C")}, QStringLiteral("x")),
            corpus_row(QStringLiteral("f1"), 2, {QStringLiteral("A"), QStringLiteral("D")}, QStringLiteral("y")),
            corpus_row(QStringLiteral("f2"), 1, {QStringLiteral("C")}, QStringLiteral("z")),
        });
        const QString path = saved(payload);
        QCOMPARE(query_rows(path, "SELECT code, sort_order FROM speakers ORDER BY id"),
                 QStringLiteral("A|0; B|1; C|2; D|3"));
        const ProjectPayload loaded = load_project(path);
        // After loading, the added speakers are ordinary members of the list, so the loaded list
        // is longer than the saved one.
        QCOMPARE(loaded.speaker_names, (QStringList{"A", "B", "C", "D"}));
    }

    // first_position is the zero-based index of a row in the whole corpus, neither its line number
    // nor its place within its file. B first speaks in the third row and gets 2, since the row
    // without a code counts too. A in f2 is in the fifth row and gets 4.
    void first_positions_count_over_the_whole_corpus()
    {
        ProjectPayload payload;
        payload.file_names = QStringList{QStringLiteral("f1"), QStringLiteral("f2")};
        payload.speaker_names = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("unused")};
        payload.corpus_rows = CorpusTable::from_rows({
            corpus_row(QStringLiteral("f1"), 1, {QStringLiteral("A")}, QStringLiteral("a")),
            corpus_row(QStringLiteral("f1"), 2, {}, QStringLiteral("no code")),
            corpus_row(QStringLiteral("f1"), 3, {QStringLiteral("B"), QStringLiteral("B")}, QStringLiteral("b")),
            corpus_row(QStringLiteral("f1"), 4, {QStringLiteral("A")}, QStringLiteral("a again")),
            corpus_row(QStringLiteral("f2"), 1, {QStringLiteral("A")}, QStringLiteral("a in f2")),
        });
        const QString path = saved(payload);
        // One pair per file and speaker: the doubled B and the second A in f1 add no row, and a
        // speaker without lines gets none.
        QCOMPARE(query_rows(path, "SELECT f.display_name, s.code, p.first_position FROM text_file_speakers p "
                                  "JOIN text_files f ON f.id = p.text_file_id JOIN speakers s ON s.id = p.speaker_id "
                                  "ORDER BY p.rowid"),
                 QStringLiteral("f1|A|0; f1|B|2; f2|A|4"));
        // Unlike the pairs, the codes of a line keep their repetitions, as in ["B","B"].
        QCOMPARE(query_rows(path, "SELECT speaker_codes_json FROM transcript_lines ORDER BY id"),
                 QStringLiteral("[\"A\"]; []; [\"B\",\"B\"]; [\"A\"]; [\"A\"]"));
    }

    // Null and empty texts are kept apart for the neighbouring lines but not for the line itself.
    // A null previous or next text becomes NULL, while a null current text is stored as empty
    // text.
    void line_values_as_stored()
    {
        ProjectPayload payload;
        payload.file_names = QStringList{QStringLiteral("f")};
        // The null and the empty speaker code are dropped on saving, which leaves only "A". Line
        // number 0 is stored as it is.
        CorpusRow missing_texts =
            corpus_row(QStringLiteral("f"), 0, {QString(), QString(""), QStringLiteral("A")}, QString());
        payload.corpus_rows = CorpusTable::from_rows(
            {missing_texts, corpus_row(QStringLiteral("f"), 7, {}, QString(""), QString(""), QStringLiteral("n"))});
        const QString path = saved(payload);
        // typeof shows that the empty current text is stored with the text type, which its printed
        // value alone would not reveal.
        QCOMPARE(query_rows(path, "SELECT line_number, speaker_codes_json, previous_text, current_text, next_text, "
                                  "typeof(current_text) FROM transcript_lines ORDER BY id"),
                 QStringLiteral("0|[\"A\"]|NULL||NULL|text; 7|[]|||n|text"));
    }

    void groups_clipboard_and_state_as_stored()
    {
        ProjectPayload payload;
        // The keys are deliberately out of order and include one the format does not store,
        // "extra". The member kind says speakers although the group is in the file list: the
        // column says files, and the JSON keeps the member's own word.
        payload.file_merges = {
            ordered_json{{"members", {"b", "a"}},
                         {"extra", 1},
                         {"kind", "speakers"},
                         {"display_name", "G1"},
                         {"name", "n"},
                         {"id", "i"}},
            ordered_json{{"display_name", 12}},
        };
        // Without a display_name the column holds empty text, whereas the numeric 12 above is
        // stored as its digits. A missing members entry is written as an empty list.
        payload.speaker_merges = {ordered_json{{"id", "s"}, {"members", ordered_json::array()}}};
        // A clipboard row may be any JSON value, here an object, an array and a bare string. Its
        // row number is its index in the list.
        payload.clipboard_rows = std::make_shared<ClipboardRowList>(
            std::vector<ordered_json>{ordered_json{{"values", {"x"}}}, ordered_json{1, 2.0}, ordered_json("ü")});
        // "b" before "a" and "z" before "y" show that keys keep their insertion order and are not
        // sorted, at the top level and inside values.
        payload.project_state = ordered_json{{"b", 1}, {"a", ordered_json{{"z", 1e-05}, {"y", 1e16}}}};
        const QString path = saved(payload);
        // Member order id, name, kind, members; display_name only in its column; one
        // running sort order over both kinds; the column kind follows the list.
        QCOMPARE(
            query_rows(path, "SELECT kind, display_name, sort_order, members_json FROM merged_groups ORDER BY id"),
            QStringLiteral("files|G1|0|{\"id\":\"i\",\"name\":\"n\",\"kind\":\"speakers\",\"members\":[\"b\",\"a\"]}; "
                           "files|12|1|{\"members\":[]}; "
                           "speakers||2|{\"id\":\"s\",\"members\":[]}"));
        QCOMPARE(query_rows(path, "SELECT row_number, values_json FROM clipboard_rows ORDER BY row_number"),
                 QStringLiteral("0|{\"values\":[\"x\"]}; 1|[1,2.0]; 2|\"ü\""));
        QCOMPARE(query_rows(path, "SELECT key, value_json FROM project_state ORDER BY rowid"),
                 QStringLiteral("b|1; a|{\"z\":1e-05,\"y\":1e+16}"));
    }

    // The first column is parsed and written out again by the test body, so it may use forms the
    // stored text never has, such as spaces or NaN.
    void json_conventions_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("stored");
        QTest::newRow("non-ASCII as itself") << "\"é😀\""
                                             << "\"é😀\"";
        QTest::newRow("compact, order kept") << "{\"b\": [1, 2], \"a\": null}"
                                             << "{\"b\":[1,2],\"a\":null}";
        // A whole-number float keeps its ".0" and negative zero its sign, so reading the text back
        // gives a float again and not an integer.
        QTest::newRow("float stays float") << "[2.0, 0.1, 1e-05, 1e16, -0.0]"
                                           << "[2.0,0.1,1e-05,1e+16,-0.0]";
        // Standard JSON has no notation for these values; the replacement also reaches into nested
        // objects.
        QTest::newRow("NaN and infinities become null") << "[NaN, Infinity, {\"x\": -Infinity}]"
                                                        << "[null,null,{\"x\":null}]";
        QTest::newRow("control characters escaped") << "\"a\\u0000b\\n\\\"\\\\\""
                                                    << "\"a\\u0000b\\n\\\"\\\\\"";
        // This is 2^53 + 1, the first positive integer a double cannot hold. A detour through
        // floating point would change the last digit.
        QTest::newRow("big integer") << "9007199254740993"
                                     << "9007199254740993";
    }
    void json_conventions()
    {
        QFETCH(QString, json);
        QFETCH(QString, stored);
        QCOMPARE(QString::fromStdString(json_dump(py::loads(json.toStdString()))), stored);
    }

    void stored_speaker_codes_drop_null_and_empty()
    {
        // Only null and empty codes go; the order and the second "A" stay.
        QCOMPARE(stored_speaker_codes(
                     {QString(), QStringLiteral("A"), QString(""), QStringLiteral("B"), QStringLiteral("A")}),
                 (QStringList{"A", "B", "A"}));
        QCOMPARE(speaker_codes_json({}), std::string("[]"));
        // A string holding one zero character has length 1 and is not empty, so it is escaped
        // instead of dropped.
        QCOMPARE(speaker_codes_json({QStringLiteral("ä"), QString(QChar(0))}), std::string("[\"ä\",\"\\u0000\"]"));
    }

    void refused_payloads_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("speakers");
        // line_files and line_numbers are parallel lists: entry i of both together makes one
        // corpus row, so they must be equally long.
        QTest::addColumn<QStringList>("line_files");
        QTest::addColumn<QList<qint64>>("line_numbers");
        QTest::addColumn<QString>("message");
        // The clashing names have another one between them, so comparing neighbours would not be
        // enough. The message quotes both in their own spelling.
        QTest::newRow("names differing in ASCII case")
            << QStringList{"Interview.txt", "other", "interview.TXT"} << QStringList{} << QStringList{}
            << QList<qint64>{}
            << "The text file names \"Interview.txt\" and \"interview.TXT\" differ only in letter case; a project "
               "cannot hold both.";
        QTest::newRow("a text file listed twice") << QStringList{"a", "a"} << QStringList{} << QStringList{}
                                                  << QList<qint64>{} << "The text file \"a\" is listed twice.";
        // "x" between the two "X" is no conflict, since speaker codes may differ in case alone.
        QTest::newRow("a speaker code listed twice") << QStringList{} << QStringList{"X", "x", "X"} << QStringList{}
                                                     << QList<qint64>{} << "The speaker code \"X\" is listed twice.";
        // Line number 1 occurs in both "a" and "b" without harm. Only the second 1 within "b"
        // breaks the rule, although a 2 comes between.
        QTest::newRow("repeated line number")
            << QStringList{"a", "b"} << QStringList{} << QStringList{"a", "b", "b", "b"} << QList<qint64>{1, 1, 2, 1}
            << "The text file \"b\" has more than one line numbered 1.";
        QTest::newRow("two lines without a number")
            << QStringList{"a"} << QStringList{} << QStringList{"a", "a"} << QList<qint64>{0, 0}
            << "The text file \"a\" has more than one line numbered 0.";
        // Looking up a line's text is case-sensitive: "A" does not match the listed "a", even
        // though the two names could not stand side by side in one project.
        QTest::newRow("line of an unlisted text")
            << QStringList{"a"} << QStringList{} << QStringList{"a", "A"} << QList<qint64>{1, 2}
            << "Corpus line refers to missing text file \"A\".";
        QTest::newRow("line without a text file name")
            << QStringList{"a"} << QStringList{} << QStringList{QString()} << QList<qint64>{1}
            << "Corpus line refers to missing text file \"\".";
    }
    void refused_payloads()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, speakers);
        QFETCH(QStringList, line_files);
        QFETCH(QList<qint64>, line_numbers);
        QFETCH(QString, message);
        ProjectPayload payload;
        payload.file_names = files;
        payload.speaker_names = speakers;
        std::vector<CorpusRow> rows;
        for (int i = 0; i < line_files.size(); ++i) {
            rows.push_back(corpus_row(line_files.at(i), line_numbers.at(i), {}, QStringLiteral("line")));
        }
        payload.corpus_rows = CorpusTable::from_rows(rows);
        const QString path = dir_.filePath(QStringLiteral("refused.veldran"));
        // The target already exists with recognisable contents, so the test can tell a refusal
        // that leaves the old file alone from one that has begun to overwrite it.
        write_bytes(path, QByteArray("previous contents"));
        try {
            save_project(path, payload);
            QFAIL("the payload was stored");
        } catch (const InvalidVdnError &error) {
            QCOMPARE(QString::fromStdString(error.what()), message);
        }
        QCOMPARE(file_bytes(path), QByteArray("previous contents"));
        // The folder also holds files from earlier tests, so only names containing "refused" are
        // considered. A leftover temporary file named after the target would show up here.
        QCOMPARE(folder_entries(dir_.path()).filter(QStringLiteral("refused")), QStringList{"refused.veldran"});
    }

    // The case rule for text files covers ASCII letters only, so Ä and ä count as different names.
    // Speaker codes are free of it altogether, and "A" and "a" both survive the round trip.
    void names_differing_in_other_letters_case_are_kept()
    {
        ProjectPayload payload;
        payload.file_names = QStringList{QStringLiteral("Ärger.txt"), QStringLiteral("ärger.txt")};
        payload.speaker_names = QStringList{QStringLiteral("A"), QStringLiteral("a")};
        const ProjectPayload loaded = load_project(saved(payload, QStringLiteral("case.veldran")));
        QCOMPARE(loaded.file_names, payload.file_names);
        QCOMPARE(loaded.speaker_names, payload.speaker_names);
    }
};

QTEST_GUILESS_MAIN(VdnWriterTest)
#include "test_vdn_writer.moc"
