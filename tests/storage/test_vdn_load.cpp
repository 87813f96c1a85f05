// Loading what the writers never store but a file may hold, and the saved clipboard rows
// view: streamed rows, its count, fresh connections per reading, and where its errors
// surface.

#include "project_fixtures.h"

#include <QtTest>

#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

// The places are told apart by thread alone: a poll on the thread that starts the load counts as
// reading_rows, and a poll on any other thread counts as checking.
enum class CancelAt { never, at_once, reading_rows, checking };

// A cancel asked for at the first poll on the thread `at` names, answered true from then on
// on every thread, as a user's cancel is.
struct LatchedCancel {
    // Held through a shared_ptr so that every copy of the callable latches and counts in one
    // place, and the test can read the result afterwards through its own copy.
    struct State {
        CancelAt at;
        // Taken when the state is made, so the state must be created on the thread that calls
        // load_project. Made elsewhere, reading_rows and checking would swap meaning.
        std::thread::id caller = std::this_thread::get_id();
        // Atomic, as is the counter, because the reading and the check beside it may poll at the
        // same time.
        std::atomic<bool> asked{false};
        std::atomic<int> polls{0};
    };
    std::shared_ptr<State> state;

    bool operator()() const
    {
        ++state->polls;
        const bool on_caller = std::this_thread::get_id() == state->caller;
        // Nothing sets asked back to false. With checking, polls on the caller answer false until
        // another thread has polled once, and true after that. With never, no condition matches
        // and the answer stays false.
        if ((state->at == CancelAt::at_once) || (state->at == CancelAt::reading_rows && on_caller) ||
            (state->at == CancelAt::checking && !on_caller)) {
            state->asked = true;
        }
        return state->asked;
    }
};

}  // namespace

// Lets QTest keep a CancelAt in a data column and QFETCH take it out again. The macro has to stand
// at global scope, outside the namespace above.
Q_DECLARE_METATYPE(CancelAt)

class VdnLoadTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Raised before each use, giving "load 1.veldran", "load 2.veldran" and so on. The folder is
    // shared by all tests of the class, so a reused number would hand one test another's file.
    int files_ = 0;

    // A saved small project, then changed with `sql`.
    QString project(const char *sql = "")
    {
        const QString path = dir_.filePath(QStringLiteral("load %1.veldran").arg(++files_));
        save_project(path, small_payload());
        // The database object is a local, destroyed on return, so the caller loads the path only
        // after this connection's owner is gone. The SQL may hold several statements.
        Database database(path);
        database.exec(sql);
        return path;
    }

private slots:
    void loaded_payload()
    {
        const ProjectPayload loaded = load_project(project());
        const ProjectPayload saved = small_payload();
        QCOMPARE(loaded.schema_version, SCHEMA_VERSION);
        QVERIFY(!loaded.upgraded_from);
        QCOMPARE(loaded.file_names, saved.file_names);
        QCOMPARE(loaded.corpus_rows.rows(), saved.corpus_rows.rows());
        // Comparing the dumped text rather than the values pins the order of the keys too.
        QCOMPARE(loaded.file_merges.at(0).dump(),
                 std::string("{\"id\":\"g1\",\"name\":\"Both\",\"kind\":\"files\",\"members\":[\"interview one.txt\","
                             "\"Interview two.docx\"],\"display_name\":\"Both (2)\"}"));
        // This group has neither a name nor a kind, so the text also shows that loading adds no
        // such keys.
        QCOMPARE(loaded.speaker_merges.at(0).dump(),
                 std::string("{\"id\":\"g2\",\"members\":[\"ANN\"],\"display_name\":\"Ann only\"}"));
        QCOMPARE(clipboard_list(loaded.clipboard_rows), clipboard_list(saved.clipboard_rows));
        // Without the streaming option the rows come as a list held in memory. The comparison of
        // contents above would pass for a streamed view as well.
        QVERIFY(std::dynamic_pointer_cast<ClipboardRowList>(loaded.clipboard_rows));
        QCOMPARE(loaded.project_state.dump(), saved.project_state.dump());
        // The equal dumps show only that both sides agree. These two checks fix which number type
        // each value has.
        QVERIFY(loaded.project_state["zoom"].is_number_float());
        QVERIFY(loaded.project_state["workspace_state_version"].is_number_integer());
    }

    void lines_come_back_grouped_by_text_and_sorted()
    {
        // The rows go in mixed by text and by number: read back in insertion order they would be
        // b5, a9, b1, a-2. A negative line number is accepted and sorts first within its text.
        const QString path =
            project("DELETE FROM transcript_lines;"
                    "INSERT INTO transcript_lines(text_file_id, line_number, speaker_codes_json, current_text) VALUES"
                    " (2, 5, '[]', 'b5'), (1, 9, '[\"X\"]', 'a9'), (2, 1, '[]', 'b1'), (1, -2, '[]', 'a-2');");
        const CorpusTable corpus = load_project(path).corpus_rows;
        QStringList order;
        for (const CorpusRow &row : corpus.rows()) {
            order << row.current_line;
        }
        QCOMPARE(order, (QStringList{"a-2", "a9", "b1", "b5"}));
        QCOMPARE(corpus.speaker_name(1), QStringList{"X"});
        // The INSERT gives no previous or next text, and none is made up on loading: row 0 has no
        // next line although a9 follows it in the corpus.
        QVERIFY(!corpus.pre_line(0));
        QVERIFY(!corpus.next_line(0));
    }

    void stored_forms_writers_never_produce_data()
    {
        // The first word of an outcome picks the comparison: after "files " stands the dump of the
        // first file group, after "error " the message of the InvalidVdnError.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("outcome");
        // The list is wrapped under "members" and the display name is added from its own column,
        // after it.
        QTest::newRow("group members as a bare list")
            << "UPDATE merged_groups SET members_json = '[\"a\",\"b\"]' WHERE kind = 'files'"
            << "files {\"members\":[\"a\",\"b\"],\"display_name\":\"Both (2)\"}";
        // The value "old" is replaced in place, so display_name keeps its position ahead of
        // members.
        QTest::newRow("the column's display name wins")
            << "UPDATE merged_groups SET members_json = '{\"display_name\":\"old\",\"members\":[]}' WHERE kind = "
               "'files'"
            << "files {\"display_name\":\"Both (2)\",\"members\":[]}";
        // Opened, its line would show without a source and every later save would fail.
        QTest::newRow("line of a text file that is gone")
            << "DELETE FROM text_files WHERE id = 2"
            << "error A transcript line of the project belongs to no text file or has no number.";
        QTest::newRow("group of another kind") << "PRAGMA ignore_check_constraints = ON;"
                                                  "UPDATE merged_groups SET kind = 'other' WHERE kind = 'files'"
                                               << "error 'other'";
        QTest::newRow("speaker codes not a list")
            << "UPDATE transcript_lines SET speaker_codes_json = '{}' WHERE id = 1"
            << "error Stored speaker codes are not a list.";
        QTest::newRow("speaker code not a text")
            << "UPDATE transcript_lines SET speaker_codes_json = '[1]' WHERE id = 1"
            << "error Stored speaker codes are not texts.";
        // The text '[1,' has three characters, so a value is missing at offset 3, which is column
        // 4 counted from one.
        QTest::newRow("group members not JSON") << "UPDATE merged_groups SET members_json = '[1,'"
                                                << "error Expecting value: line 1 column 4 (char 3)";
        QTest::newRow("group members a number") << "UPDATE merged_groups SET members_json = '7'"
                                                << "error Stored merge group members are neither a list nor a mapping.";
        QTest::newRow("state value not JSON") << "UPDATE project_state SET value_json = 'nope' WHERE key = 'zoom'"
                                              << "error Expecting value: line 1 column 1 (char 0)";
        QTest::newRow("a column missing") << "ALTER TABLE project_state RENAME COLUMN value_json TO other"
                                          << "error The table project_state has no column value_json.";
        // Files of another writer, whose tables lack the constraints ours declare: opened, each
        // would fail every later save that touched its corpus.
        const QString loose_names =
            QStringLiteral("CREATE TABLE loose AS SELECT * FROM text_files; DROP TABLE text_files;"
                           "CREATE TABLE text_files (id INTEGER PRIMARY KEY, display_name TEXT, sort_order INTEGER);"
                           "INSERT INTO text_files SELECT * FROM loose; DROP TABLE loose;");
        // An exact repeat has its own message, apart from the one for names that differ only in
        // case.
        QTest::newRow("a text name twice")
            << loose_names + "UPDATE text_files SET display_name = 'interview one.txt' WHERE id = 2"
            << "error The text file \"interview one.txt\" is listed twice.";
        QTest::newRow("two names apart only in case")
            << loose_names + "UPDATE text_files SET display_name = 'INTERVIEW ONE.TXT' WHERE id = 2"
            << "error The text file names \"interview one.txt\" and \"INTERVIEW ONE.TXT\" differ only in letter "
               "case; a project cannot hold both.";
        QTest::newRow("a nameless text") << loose_names + "UPDATE text_files SET display_name = NULL WHERE id = 2"
                                         << "error A text file of the project has no name.";
        // CREATE TABLE AS copies the rows but no constraints, and the second table declares
        // nothing beyond its key. SELECT * fills it by position, so its columns must stand in the
        // order of the original table.
        const QString loose_lines = QStringLiteral(
            "CREATE TABLE loose AS SELECT * FROM transcript_lines; DROP TABLE transcript_lines;"
            "CREATE TABLE transcript_lines (id INTEGER PRIMARY KEY, text_file_id INTEGER, line_number INTEGER,"
            " speaker_codes_json TEXT, previous_text TEXT, current_text TEXT, next_text TEXT);"
            "INSERT INTO transcript_lines SELECT * FROM loose; DROP TABLE loose;");
        // The line whose id follows the smallest one takes the smallest line number, 1, so the
        // first text then has two lines numbered 1.
        QTest::newRow("a line numbered twice")
            << loose_lines +
                   "UPDATE transcript_lines SET line_number = (SELECT MIN(line_number) FROM transcript_lines) "
                   "WHERE id = (SELECT MIN(id) + 1 FROM transcript_lines)"
            << "error The text file \"interview one.txt\" has more than one line numbered 1.";
        QTest::newRow("a line of no text")
            << loose_lines + "UPDATE transcript_lines SET text_file_id = NULL WHERE id = 1"
            << "error A transcript line of the project belongs to no text file or has no number.";
        // No loosened table is needed here: SQLite keeps a word or a fraction in an integer column
        // when it cannot convert it without loss.
        QTest::newRow("a line numbered with a word")
            << "UPDATE transcript_lines SET line_number = 'abc' WHERE id = 1"
            << "error A transcript line of the project belongs to no text file or has no number.";
        QTest::newRow("a line numbered with a fraction")
            << "UPDATE transcript_lines SET line_number = 1.5 WHERE id = 1"
            << "error A transcript line of the project belongs to no text file or has no number.";
    }
    void stored_forms_writers_never_produce()
    {
        QFETCH(QString, sql);
        QFETCH(QString, outcome);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid for the whole call.
        const QString path = project(sql.toUtf8().constData());
        try {
            const ProjectPayload loaded = load_project(path);
            if (outcome.startsWith(QLatin1String("files "))) {
                QCOMPARE(QString::fromStdString(loaded.file_merges.at(0).dump()), outcome.mid(6));
            } else {
                // A row that expects an error also ends here if its load succeeds, and fails,
                // since "lines ..." cannot equal "error ...".
                QStringList names;
                for (const CorpusRow &row : loaded.corpus_rows.rows()) {
                    names << (row.file_name.isNull() ? QString() : row.file_name);
                }
                QCOMPARE(QStringLiteral("lines ") + names.join('|'), outcome);
            }
        } catch (const InvalidVdnError &error) {
            QCOMPARE(QStringLiteral("error ") + QString::fromStdString(error.what()), outcome);
        }
    }

    void streamed_clipboard_rows()
    {
        const QString path = project();
        const ProjectPayload loaded = load_project(path, LoadOptions{true});
        const auto view = std::dynamic_pointer_cast<ProjectClipboardRows>(loaded.clipboard_rows);
        QVERIFY(view);
        QCOMPARE(view->count(), std::int64_t(2));
        QCOMPARE(view->path(), path);
        const std::vector<ordered_json> first = clipboard_list(view);
        QCOMPARE(first, clipboard_list(small_payload().clipboard_rows));
        // A second pass over the same view starts again from the first row.
        QCOMPARE(clipboard_list(view), first);

        ProjectClipboardRows::Reader reader = view->reader();
        // Making a reader opens nothing; the first call of next does.
        QVERIFY(!reader.is_open());
        ordered_json row;
        QVERIFY(reader.next(row));
        QVERIFY(reader.is_open());
        QCOMPARE(row, first.at(0));
        QVERIFY(reader.next(row));
        // The two rows are used up, so the third call returns false and closes the file. A further
        // call stays false and does not begin again.
        QVERIFY(!reader.next(row));
        QVERIFY(!reader.is_open());
        QVERIFY(!reader.next(row));
    }

    void view_counts_as_given()
    {
        const QString path = project("DELETE FROM clipboard_rows");
        const auto view =
            std::dynamic_pointer_cast<ProjectClipboardRows>(load_project(path, LoadOptions{true}).clipboard_rows);
        QCOMPARE(view->count(), std::int64_t(0));
        QVERIFY(clipboard_list(view).empty());
        // A negative count is raised to zero.
        QCOMPARE(ProjectClipboardRows(path, -4).count(), std::int64_t(0));
        // The count is what the holder says; a reading yields what the file holds.
        const QString full = project();
        const auto stale = std::make_shared<ProjectClipboardRows>(full, 7);
        QCOMPARE(stale->count(), std::int64_t(7));
        QCOMPARE(clipboard_list(stale).size(), std::size_t(2));
    }

    void a_bad_clipboard_row_fails_the_list_load_and_the_view_reading_at_that_row()
    {
        // Row numbers start at zero, so this spoils the second of the two rows and leaves the
        // first readable.
        const QString path = project("UPDATE clipboard_rows SET values_json = '{' WHERE row_number = 1");
        try {
            load_project(path);
            QFAIL("loaded");
        } catch (const InvalidVdnError &error) {
            QVERIFY(QString::fromStdString(error.what()).startsWith(QLatin1String("Expecting property name")));
            // The list load wraps the parse error in an InvalidVdnError and keeps the original as
            // its cause.
            QVERIFY_EXCEPTION_THROWN(std::rethrow_exception(error.cause()), JsonError);
        }
        // The same file loads without an error when streamed, because the text of a row is parsed
        // only when the row is read.
        const auto view =
            std::dynamic_pointer_cast<ProjectClipboardRows>(load_project(path, LoadOptions{true}).clipboard_rows);
        int yielded = 0;
        try {
            // Here the parse error arrives as a plain JsonError, not wrapped as it is by the load.
            // The good row has been handed over by then, hence one yielded.
            view->for_each([&](const ordered_json &) { ++yielded; });
            QFAIL("read");
        } catch (const JsonError &) {
        }
        QCOMPARE(yielded, 1);
        // The failed reading let go of the file: another starts from the first row.
        ProjectClipboardRows::Reader reader = view->reader();
        ordered_json row;
        QVERIFY(reader.next(row));
        QVERIFY_EXCEPTION_THROWN(reader.next(row), JsonError);
        QVERIFY(!reader.is_open());
    }

    void a_view_of_a_vanished_file_creates_nothing()
    {
        const QString path = dir_.filePath(QStringLiteral("vanished.veldran"));
        // Building the view does not touch the file; the missing path shows only at the first
        // reading.
        ProjectClipboardRows view(path, 3);
        QVERIFY_EXCEPTION_THROWN(clipboard_list(std::make_shared<ProjectClipboardRows>(view)), SqliteError);
        // SQLite can create a missing database on opening, so the failed reading must be shown to
        // have left no empty file behind.
        QVERIFY(!QFileInfo::exists(path));
    }

    // A cancel stops the load wherever it is asked for: in the check that runs beside the
    // reading, or in the reading, and the load says it was cancelled, not that the file is
    // damaged. Enough lines that both ask several times.
    void a_cancel_stops_the_load_data()
    {
        QTest::addColumn<CancelAt>("at");
        QTest::newRow("never asked for") << CancelAt::never;
        QTest::newRow("asked for at once") << CancelAt::at_once;
        QTest::newRow("asked for while the lines are read") << CancelAt::reading_rows;
        QTest::newRow("asked for while the file is checked") << CancelAt::checking;
    }
    void a_cancel_stops_the_load()
    {
        QFETCH(CancelAt, at);
        // The recursion yields 1 to 20000, so the new lines are numbered 101 to 20100, clear of
        // the fixture's three lines in a table where a repeated number is refused.
        const QString path =
            project("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                    " INSERT INTO transcript_lines(text_file_id, line_number, speaker_codes_json, current_text)"
                    " SELECT 1, 100 + i, '[]', 'a line of its own ' || i FROM n");
        const QStringList entries = folder_entries(dir_.path());
        const LatchedCancel cancel{std::make_shared<LatchedCancel::State>()};
        // Set before the load starts, while no other thread can be reading it.
        cancel.state->at = at;
        try {
            const ProjectPayload loaded = load_project(path, LoadOptions(true, cancel));
            // Reached only when the load returns, so a load that finishes in spite of a cancel
            // fails here.
            QCOMPARE(at, CancelAt::never);
            QCOMPARE(loaded.corpus_rows.row_count(), std::size_t(20003));
        } catch (const ProjectLoadCancelled &) {
            QVERIFY(at != CancelAt::never);
        }
        // Shows that the cancel came from the place named: for checking, asked can be true only if
        // a thread other than the caller polled.
        QCOMPARE(cancel.state->asked.load(), at != CancelAt::never);
        QVERIFY(cancel.state->polls > 1);
        // Finished or cancelled, the load leaves no extra file in the folder.
        QCOMPARE(folder_entries(dir_.path()), entries);
    }

    void a_project_without_lines_loads_an_empty_corpus()
    {
        const ProjectPayload loaded = load_project(project("DELETE FROM transcript_lines"));
        QVERIFY(loaded.corpus_rows.empty());
        // The names come from the table of texts, so they remain when no line refers to them.
        QCOMPARE(loaded.file_names.size(), 2);
    }
};

// Runs the tests under a QCoreApplication, with no GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(VdnLoadTest)
#include "test_vdn_load.moc"
