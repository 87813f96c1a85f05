// The rules by which stored workspace values and clipboard rows are read back from a
// project file.

#include "window/project/project_state_values.h"

#include <QtTest>

#include <limits>

using veldran::ordered_json;
namespace values = veldran::project_state;

// Feeds JSON values, label texts and clipboard rows to the functions of veldran::project_state and
// checks either the result or that a ProjectStateError is thrown. QtTest runs a test slot once for
// each row built by the slot of the same name ending in _data, and QFETCH reads the row's columns
// by name and type. Where a row's taken is false, the call has to throw. The tests share no state,
// so none depends on another having run. The macro makes ordered_json usable as a column type and
// has to stand outside any namespace.
Q_DECLARE_METATYPE(ordered_json)

class TestProjectStateValues : public QObject {
    Q_OBJECT

private slots:
    void integer_of_data();
    void integer_of();
    void kinds_a_control_refuses_data();
    void kinds_a_control_refuses();
    void shown_transcript_name_data();
    void shown_transcript_name();
    void clipboard_row_forms_data();
    void clipboard_row_forms();
    void clipboard_rows_that_are_no_list();
    void restore_batches_data();
    void restore_batches();
};

void TestProjectStateValues::integer_of_data()
{
    QTest::addColumn<ordered_json>("value");
    QTest::addColumn<bool>("taken");
    // The expected integer. Rows with taken false carry 0 as a filler, because the test returns
    // before comparing it.
    QTest::addColumn<qint64>("integer");

    QTest::newRow("integer") << ordered_json(12) << true << qint64(12);
    QTest::newRow("negative") << ordered_json(-5) << true << qint64(-5);
    QTest::newRow("true") << ordered_json(true) << true << qint64(1);
    QTest::newRow("false") << ordered_json(false) << true << qint64(0);
    QTest::newRow("float truncated") << ordered_json(2.9) << true << qint64(2);
    // -2 and not -3: the fraction is cut off, not rounded down. The positive 2.9 above could not
    // tell the two apart.
    QTest::newRow("negative float toward zero") << ordered_json(-2.9) << true << qint64(-2);
    QTest::newRow("text with blanks") << ordered_json(" \t42\n") << true << qint64(42);
    QTest::newRow("signed text") << ordered_json("-7") << true << qint64(-7);
    QTest::newRow("underscores between digits") << ordered_json("1_000") << true << qint64(1000);
    // The text has more digits than the 19 of the largest qint64, so the result stops at that
    // maximum instead of wrapping around or being refused.
    QTest::newRow("huge text saturates") << ordered_json("99999999999999999999999") << true
                                         << std::numeric_limits<qint64>::max();
    QTest::newRow("null") << ordered_json(nullptr) << false << qint64(0);
    QTest::newRow("words") << ordered_json("abc") << false << qint64(0);
    QTest::newRow("empty text") << ordered_json("") << false << qint64(0);
    // Text is held to a stricter form than numbers: the number 2.9 gives 2, but the text 2.5 is
    // refused.
    QTest::newRow("decimal text") << ordered_json("2.5") << false << qint64(0);
    // An underscore has to stand between two digits: 1_000 is read as 1000, while 1__0 and 10_
    // throw.
    QTest::newRow("double underscore") << ordered_json("1__0") << false << qint64(0);
    QTest::newRow("trailing underscore") << ordered_json("10_") << false << qint64(0);
    QTest::newRow("sign alone") << ordered_json("-") << false << qint64(0);
    QTest::newRow("list") << ordered_json::array({1}) << false << qint64(0);
    QTest::newRow("map") << ordered_json::object() << false << qint64(0);
}

void TestProjectStateValues::integer_of()
{
    QFETCH(ordered_json, value);
    QFETCH(bool, taken);
    QFETCH(qint64, integer);
    if (!taken) {
        // Passes only if the call throws this type; a returned value or a different exception
        // fails the row.
        QVERIFY_EXCEPTION_THROWN(values::integer_of(value, "key"), values::ProjectStateError);
        return;
    }
    QCOMPARE(qint64(values::integer_of(value, "key")), integer);
}

void TestProjectStateValues::kinds_a_control_refuses_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<ordered_json>("value");
    QTest::addColumn<bool>("taken");

    QTest::newRow("spin: integer") << "spin" << ordered_json(80) << true;
    QTest::newRow("spin: boolean") << "spin" << ordered_json(true) << true;
    // The spin rule is narrower than integer_of, which reads numeric text and cuts floats: here
    // the text 80 and even the whole float 80.0 are refused, while a boolean still passes.
    QTest::newRow("spin: numeric text") << "spin" << ordered_json("80") << false;
    QTest::newRow("spin: float") << "spin" << ordered_json(80.0) << false;
    QTest::newRow("spin: null") << "spin" << ordered_json(nullptr) << false;
    QTest::newRow("text: text") << "text" << ordered_json("query") << true;
    QTest::newRow("text: number") << "text" << ordered_json(5) << false;
    QTest::newRow("text: list") << "text" << ordered_json::array({"a"}) << false;
    // Null is taken for names, though spin refuses it. A list passes if its elements are texts;
    // the 1 beside "a" in the last row is enough to refuse the whole list.
    QTest::newRow("names: null") << "names" << ordered_json(nullptr) << true;
    QTest::newRow("names: list of texts") << "names" << ordered_json::array({"a", "b"}) << true;
    QTest::newRow("names: text") << "names" << ordered_json("a") << false;
    QTest::newRow("names: list with a number") << "names" << ordered_json::array({"a", 1}) << false;
}

void TestProjectStateValues::kinds_a_control_refuses()
{
    QFETCH(QString, rule);
    QFETCH(ordered_json, value);
    QFETCH(bool, taken);
    // Picks the function under test by the row's rule. The last branch takes whatever is neither
    // spin nor text, so a further rule needs its own branch ahead of it.
    const auto apply = [&] {
        if (rule == "spin") {
            values::spin_integer(value, "key");
        } else if (rule == "text") {
            values::text_of(value, "key");
        } else {
            values::optional_text_list(value, "key");
        }
    };
    if (taken) {
        // No result is compared here: a taken row passes if no exception leaves the call.
        apply();
    } else {
        QVERIFY_EXCEPTION_THROWN(apply(), values::ProjectStateError);
    }
}

void TestProjectStateValues::shown_transcript_name_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("bold name") << "<b>Alpha.txt</b>"
                               << "Alpha.txt";
    QTest::newRow("escaped ampersand") << "<b>A &amp; B</b>"
                                       << "A & B";
    // The angle bracket that comes out of the entity has to survive. If entities were decoded
    // before the bold tags are removed, it could be read as the start of another tag.
    QTest::newRow("escaped angle") << "<b>x&lt;y</b>"
                                   << "x<y";
    QTest::newRow("dash") << "\u2014"
                          << "\u2014";
    QTest::newRow("empty") << ""
                           << "";
}

void TestProjectStateValues::shown_transcript_name()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    QCOMPARE(values::shown_transcript_name(label), name);
}

void TestProjectStateValues::clipboard_row_forms_data()
{
    QTest::addColumn<ordered_json>("row");
    QTest::addColumn<ordered_json>("record");

    // The token fields expected when the row brings none of its own: no positions, not open-ended,
    // and an empty tooltip.
    const ordered_json no_token = {{"token_start", nullptr},
                                   {"token_end", nullptr},
                                   {"token_full", nullptr},
                                   {"token_open_ended", false},
                                   {"token_tooltip", ""}};
    // Builds the expected record with the values first and the token fields after them in the
    // order given. ordered_json keeps insertion order and the test compares dumped text, so a
    // field in the wrong place fails like a wrong value.
    const auto with_values = [&](ordered_json record_values, ordered_json tokens) {
        ordered_json record = {{"values", std::move(record_values)}};
        for (const auto &[key, value] : tokens.items()) {
            record[key] = value;
        }
        return record;
    };

    // Without column names the second value moves to the end: S1, 7, left, tok, right, A.txt
    // becomes S1, left, tok, right, A.txt, 7.
    QTest::newRow("plain list in the older order")
        << ordered_json::array({"S1", "7", "left", "tok", "right", "A.txt"})
        << with_values({"S1", "left", "tok", "right", "A.txt", "7"}, no_token);
    // The values are reordered as for the plain list. The two token fields missing from the map
    // are filled in, token_full with null and token_tooltip with an empty text.
    QTest::newRow("map without columns keeps its token fields")
        << ordered_json{{"values", {"S1", "7", "left", "tok", "right", "A.txt"}},
                        {"token_start", 3},
                        {"token_end", 6},
                        {"token_open_ended", true}}
        << with_values({"S1", "left", "tok", "right", "A.txt", "7"}, {{"token_start", 3},
                                                                      {"token_end", 6},
                                                                      {"token_full", nullptr},
                                                                      {"token_open_ended", true},
                                                                      {"token_tooltip", ""}});
    // With column names, values are placed by name: Token is second in the row but third in the
    // record. Slots that no name fills hold an empty text, so the record still has six values.
    QTest::newRow("current columns in their own order")
        << ordered_json{{"columns", {"Speaker", "Token"}}, {"values", {"S2", "word"}}}
        << with_values({"S2", "", "word", "", "", ""}, no_token);
    QTest::newRow("Code gives Speaker") << ordered_json{{"columns", {"Code", "Token"}}, {"values", {"S3", "w"}}}
                                        << with_values({"S3", "", "w", "", "", ""}, no_token);
    QTest::newRow("Speaker wins over Code")
        << ordered_json{{"columns", {"Code", "Speaker"}}, {"values", {"old", "new"}}}
        << with_values({"new", "", "", "", "", ""}, no_token);
    // Names and values are paired from the front. Left Context and Token find no value and stay
    // empty; in the next row it is the value "extra" that finds no name.
    QTest::newRow("fewer values than names")
        << ordered_json{{"columns", {"Speaker", "Left Context", "Token"}}, {"values", {"S1"}}}
        << with_values({"S1", "", "", "", "", ""}, no_token);
    QTest::newRow("more values than names are dropped")
        << ordered_json{{"columns", {"Token"}}, {"values", {"t", "extra"}}}
        << with_values({"", "", "t", "", "", ""}, no_token);
    QTest::newRow("a name twice takes the later value")
        << ordered_json{{"columns", {"Token", "Token"}}, {"values", {"first", "second"}}}
        << with_values({"", "", "second", "", "", ""}, no_token);
}

void TestProjectStateValues::clipboard_row_forms()
{
    QFETCH(ordered_json, row);
    QFETCH(ordered_json, record);
    QCOMPARE(QString::fromStdString(values::clipboard_restore_record(row).dump()),
             QString::fromStdString(record.dump()));
}

void TestProjectStateValues::clipboard_rows_that_are_no_list()
{
    QVERIFY_EXCEPTION_THROWN(values::clipboard_restore_record(ordered_json(5)), values::ProjectStateError);
    QVERIFY_EXCEPTION_THROWN(values::clipboard_restore_record(ordered_json{{"values", nullptr}}),
                             values::ProjectStateError);
    // The values list is valid here, so the refusal comes from columns: null under that key is not
    // treated like a missing key, which the row for a map without columns shows to be accepted.
    QVERIFY_EXCEPTION_THROWN(
        values::clipboard_restore_record(ordered_json{{"values", ordered_json::array()}, {"columns", nullptr}}),
        values::ProjectStateError);
}

void TestProjectStateValues::restore_batches_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("batches");
    QTest::newRow("4500 rows") << 4500 << QList<int>{2000, 2000, 500};
    // A full batch is not followed by an empty one. With no rows the callback is not called at
    // all, which leaves the list of sizes empty.
    QTest::newRow("exactly one batch") << 2000 << QList<int>{2000};
    QTest::newRow("none") << 0 << QList<int>{};
    QTest::newRow("one row") << 1 << QList<int>{1};
}

void TestProjectStateValues::restore_batches()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, batches);
    QList<int> seen;
    // -1 lets the first batch pass, which starts with row 0. For 4500 rows the numbers compared
    // are 0, 2000 and 4000.
    int first_of_batch = -1;
    // The first function pushes rows one at a time through visit; the last one receives them in
    // groups of at most 2000, already turned into records. Each row goes in as a bare list of one
    // text and comes out under "values", with that text still at index 0.
    values::for_each_restore_batch(
        [rows](const auto &visit) {
            for (int row = 0; row < rows; ++row) {
                visit(ordered_json::array({std::to_string(row)}));
            }
        },
        2000,
        [&](std::vector<ordered_json> &batch) {
            seen.append(static_cast<int>(batch.size()));
            // Rows keep their order across batches.
            const int first = std::stoi(batch.front()["values"][0].get<std::string>());
            // A failing QVERIFY returns from this lambda only, so later batches are still
            // delivered; the failure is recorded for the test all the same.
            QVERIFY(first > first_of_batch);
            first_of_batch = first;
        });
    QCOMPARE(seen, batches);
}

// Creates the application object and runs the slots. The moc include after it is needed because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestProjectStateValues)
#include "test_project_state_values.moc"
