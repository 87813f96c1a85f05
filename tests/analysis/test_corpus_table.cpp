/*
 * Checks how transcript lines become corpus rows and how a table of those rows behaves when texts
 * are appended, replaced, renamed, deleted or restored. Most tests go through build_corpus_rows(),
 * which finds the bracketed speaker codes outside parenthesised comments and carries the last one
 * forward. Others feed hand-made rows to CorpusTable::from_rows() and expect them back unchanged.
 * Much of the care goes into telling a null string, an empty string and a missing optional apart.
 * The remaining tests cover cancellation, by event and by polling callback, and the memory a very
 * long transcript costs. QTest runs each slot on its own, so no state passes between tests.
 */
#include "analysis/corpus/corpus_table.h"
#include "analysis/text/text_processing_cancel.h"
#include "support/resource_use.h"

#include <QtTest>

#include <limits>

using veldran::build_corpus_rows;
using veldran::CancelEvent;
using veldran::comment_masked_lines;
using veldran::CorpusRow;
using veldran::CorpusTable;

// QTest stores column values through Qt's meta-type system, so the type of the "expected" column
// is registered here, at global scope, before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Codes with a visible marker for "no code yet", so a failing comparison reads plainly.
QStringList shown(const QStringList &codes)
{
    QStringList result;
    for (const QString &code : codes) {
        result.append(code.isNull() ? QStringLiteral("<none>") : code);
    }
    return result;
}

QList<QStringList> speaker_column(const CorpusTable &table)
{
    QList<QStringList> column;
    for (size_t row = 0; row < table.row_count(); ++row) {
        column.append(shown(table.speaker_name(row)));
    }
    return column;
}

// Gives the file name once per row, so a text of three lines appears three times. This shows row
// order and row counts together, which file_names() cannot do since it lists a text once.
QStringList file_column(const CorpusTable &table)
{
    QStringList column;
    for (size_t row = 0; row < table.row_count(); ++row) {
        column.append(table.file_name(row));
    }
    return column;
}

// Must stay the same text as the marker that shown() writes, because the expected lists are
// compared with its output.
const QString none = QStringLiteral("<none>");

}  // namespace

// QTest pairs a slot with its data by name: x_data() fills the table and x() then runs once for
// each row of it. Renaming one of a pair without the other leaves the test without its data.
class TestCorpusTable : public QObject {
    Q_OBJECT

private slots:
    void speaker_codes_per_line_data();
    void speaker_codes_per_line();
    void speaker_list_of_the_corpus();
    void neighbours_and_numbering();
    void rows_read_back_as_given_data();
    void rows_read_back_as_given();
    void many_distinct_code_lists();
    void one_line_text_has_no_neighbours();
    void empty_corpus_has_six_columns();
    void replace_keeps_neighbouring_texts_in_order();
    void replace_of_missing_text_fails_with_its_name();
    void rename_and_delete_texts();
    void transcript_text_of_a_file();
    void restored_rows_are_kept_as_given();
    void set_cancel_event_stops_the_builder_data();
    void set_cancel_event_stops_the_builder();
    void cancel_polls_every_256th_line_data();
    void cancel_polls_every_256th_line();
    void rows_of_many_short_lines_cost_about_their_text();
};

// Each row gives the lines of one text and, for each line, the list of codes its row should hold.
// A line with codes of its own gets all of them in order. A line without any gets just the last
// code seen before it, or the null code if there was none.
void TestCorpusTable::speaker_codes_per_line_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("leading lines carry no code") << QStringList{"intro", "more intro", "[A] hello", "still A"}
                                                 << QList<QStringList>{{none}, {none}, {"A"}, {"A"}};
    // The first line holds both A and B, but the second inherits B alone, the last code of the
    // line above. [C] then replaces the carried code instead of being added to it.
    QTest::newRow("two codes, only the second carried")
        << QStringList{"[A] yes [B] no", "who speaks", "[C]"} << QList<QStringList>{{"A", "B"}, {"B"}, {"C"}};
    QTest::newRow("code inside a comment is neither counted nor carried")
        << QStringList{"[A] first", "words (aside [C] here) more", "after"} << QList<QStringList>{{"A"}, {"A"}, {"A"}};
    QTest::newRow("comment over several lines hides their codes")
        << QStringList{"[A] start (long", "[B] hidden", "note) [C] back", "plain"}
        << QList<QStringList>{{"A"}, {"A"}, {"C"}, {"C"}};
    QTest::newRow("unclosed comment hides the rest of the text")
        << QStringList{"[A] x (open", "[B] y", "[C] z"} << QList<QStringList>{{"A"}, {"A"}, {"A"}};
    QTest::newRow("stray closing parenthesis is ordinary text")
        << QStringList{"oops) [A] a", "b"} << QList<QStringList>{{"A"}, {"A"}};
    // An empty pair of brackets is a real code with empty text, unlike the null code of a line
    // before any speaker. The first line gives four codes, with the repeated A kept, and the last
    // of them carries to the next line.
    QTest::newRow("empty and blank codes count, repeats kept")
        << QStringList{"[] a [ ] b [A] [A]", "c"} << QList<QStringList>{{"", " ", "A", "A"}, {"A"}};
    // U+1F600 is one code point but two UTF-16 units, so the leading comment measures three in the
    // masked UTF-32 text and four in the QString. Positions taken from one and used in the other
    // would cut the code wrongly. The literals are split before B because B is a hex digit and
    // would otherwise be read as part of the \x80 escape.
    QTest::newRow("code above U+FFFF after a comment with one")
        << QStringList{QString::fromUtf8("(\xF0\x9F\x98\x80) [\xF0\x9F\x98\x80"
                                         "B] x"),
                       "y"}
        << QList<QStringList>{{QString::fromUtf8("\xF0\x9F\x98\x80"
                                                 "B")},
                              {QString::fromUtf8("\xF0\x9F\x98\x80"
                                                 "B")}};
    QTest::newRow("code beginning with U+FEFF kept whole")
        << QStringList{QStringLiteral("[\uFEFFA] x (c)"), "y"}
        << QList<QStringList>{{QStringLiteral("\uFEFFA")}, {QStringLiteral("\uFEFFA")}};
    // The last line uses a lower-case code, which must stay "a": codes are compared with their
    // case.
    QTest::newRow("speakers taking turns keep their own codes")
        << QStringList{"[A] a", "[B] b", "more b", "[A] c", "[a] d"}
        << QList<QStringList>{{"A"}, {"B"}, {"B"}, {"A"}, {"a"}};
    // Halves of a surrogate pair on two lines are two characters, as in the joined text.
    QTest::newRow("unpaired surrogates at the ends of lines")
        << QStringList{QStringLiteral("[A") + QChar(0xD83D) + QStringLiteral("] x") + QChar(0xD83D),
                       QString(QChar(0xDE00)) + QStringLiteral(" (y"), QStringLiteral("[B] z)")}
        << QList<QStringList>{{QStringLiteral("A") + QChar(0xD83D)},
                              {QStringLiteral("A") + QChar(0xD83D)},
                              {QStringLiteral("A") + QChar(0xD83D)}};
    // Lines normally hold no line feed; one that does must not shift the codes of the
    // lines after it.
    QTest::newRow("line holding a line feed keeps later lines aligned")
        << QStringList{"[A] one\n(two", "three) [B] x", "[C] y"} << QList<QStringList>{{"A"}, {"B"}, {"C"}};
}

void TestCorpusTable::speaker_codes_per_line()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<QStringList>, expected);

    const CorpusTable table = build_corpus_rows(QStringLiteral("t.txt"), lines);
    QCOMPARE(speaker_column(table), expected);
    // An import masks the lines once for their codes and rows: the rows are the same.
    QVERIFY(build_corpus_rows(QStringLiteral("t.txt"), lines, comment_masked_lines(lines), nullptr).rows() ==
            table.rows());
    // "No code yet" is a null code, not an empty one.
    for (size_t row = 0; row < table.row_count(); ++row) {
        // Asking whether the whole expected list contains the marker is enough for each code in
        // it, because the marker stands alone in every expected list above. A row mixing it with
        // real codes would need a check by position.
        for (const QString &code : table.speaker_name(row)) {
            QCOMPARE(code.isNull(), expected.at(static_cast<int>(row)).contains(none));
        }
    }
}

void TestCorpusTable::speaker_list_of_the_corpus()
{
    // Codes come out in order of first appearance, not sorted. The first text gives B and A, with
    // the second [B] dropped as a repeat. The second text adds C and " A", while its closing [A]
    // is already known.
    CorpusTable table = build_corpus_rows(QStringLiteral("one.txt"), {"no code yet", "[B] b", "[A] a", "[B] again"});
    table = table.appended(build_corpus_rows(QStringLiteral("two.txt"), {"[C] c [ ] [] [ A] [A]"}));
    // Null, empty and blank codes are left out; " A" is another name than "A".
    QCOMPARE(table.speaker_codes(), (QStringList{"B", "A", "C", " A"}));
    QCOMPARE(CorpusTable().speaker_codes(), QStringList());
}

void TestCorpusTable::neighbours_and_numbering()
{
    // Row indices count from 0 and line numbers from 1. The empty lines at rows 1 and 3 test that
    // a neighbour with empty text is still a neighbour: std::nullopt is kept for the line before
    // the first and the line after the last.
    const CorpusTable table = build_corpus_rows(QStringLiteral("t.txt"), {"[A] one", "", "three", ""});
    QCOMPARE(table.row_count(), size_t(4));
    for (size_t row = 0; row < 4; ++row) {
        QCOMPARE(table.line_number(row), qint64(row + 1));
        QCOMPARE(table.file_name(row), QStringLiteral("t.txt"));
    }
    QVERIFY(!table.pre_line(0).has_value());
    QCOMPARE(table.next_line(0), std::optional<QString>(QString()));
    QVERIFY(table.next_line(0).has_value());  // an empty line is a neighbour, not a missing one
    QCOMPARE(table.current_line(1), QString());
    QCOMPARE(table.pre_line(2), std::optional<QString>(QStringLiteral("")));
    QVERIFY(table.pre_line(2).has_value());
    QCOMPARE(table.next_line(2), std::optional<QString>(QStringLiteral("")));
    QVERIFY(!table.next_line(3).has_value());
    // Empty lines carry the current code like any other line.
    QCOMPARE(speaker_column(table), (QList<QStringList>{{"A"}, {"A"}, {"A"}, {"A"}}));
}

using Rows = std::vector<CorpusRow>;
Q_DECLARE_METATYPE(Rows)

void TestCorpusTable::rows_read_back_as_given_data()
{
    // A segment keeps its lines once, joined, and reads neighbours, codes and numbers back
    // from compact tables: every row must come back exactly, null values included.
    QTest::addColumn<Rows>("rows");
    const QString astral = QString::fromUcs4(U"\U0001F600 grin");
    const QString lone_high(QChar(0xD800));
    const QString lone_low(QChar(0xDC00));
    QTest::newRow("latin-1 lines, neighbours as built")
        << build_corpus_rows(QStringLiteral("a.txt"), {"[A] caf\u00e9", "", "(x) [B] y", "z"}).rows();
    QTest::newRow("wide and astral text")
        << build_corpus_rows(QStringLiteral("w.txt"), {"[\u0416] \u043f\u0440\u0438", astral, "\ufeffbom"}).rows();
    // The first line ends in a high half and the second starts with a low one. Put side by side
    // they would read as the single character U+10000, so each must come back in its own row as an
    // unpaired unit.
    QTest::newRow("lone surrogates at line ends")
        << build_corpus_rows(QStringLiteral("s.txt"), {QStringLiteral("a") + lone_high, lone_low + QStringLiteral("b")})
               .rows();
    // Splitting the joined text at line feeds would give five pieces for these three rows, the
    // last of them empty. Row boundaries therefore cannot be recovered from the line feeds alone.
    QTest::newRow("line holding a line feed")
        << build_corpus_rows(QStringLiteral("f.txt"), {"one\ntwo", "[A] three", "four\n"}).rows();
    // These rows contradict each other on purpose. The first says its next line is "next" while
    // the row after it holds empty text, the third has no next line although a row follows, and
    // the numbers jump from 4 to 9. Neighbours and numbers have to be kept as given wherever they
    // cannot be derived from the adjoining rows.
    QTest::newRow("restored rows that differ from their neighbours") << Rows{
        {"r.txt", 4, {QString()}, QStringLiteral("gone"), QString(), QStringLiteral("next")},
        {"r.txt", 9, {"A", ""}, std::nullopt, QStringLiteral(""), QString()},
        {"r.txt", 10, {"A", ""}, QStringLiteral(""), QStringLiteral("[A] x"), std::nullopt},
        {"r.txt", 11, {}, QString(), QStringLiteral("last"), QStringLiteral("other")},
    };
    // The largest number is followed by the smallest, so working out "previous plus one" in qint64
    // would overflow, which is undefined for signed integers.
    QTest::newRow("numbers at the ends of their range") << Rows{
        {"e.txt", std::numeric_limits<qint64>::max(), {"A"}, std::nullopt, QStringLiteral("p"), QStringLiteral("q")},
        {"e.txt", std::numeric_limits<qint64>::min(), {"A"}, QStringLiteral("p"), QStringLiteral("q"), std::nullopt},
    };
    // The numbers are consecutive but do not start at 1, so being consecutive is not enough to
    // take the line number from the row's position.
    QTest::newRow("numbers counting up from elsewhere") << Rows{
        {"n.txt", -2, {"A"}, std::nullopt, QStringLiteral("p"), QStringLiteral("q")},
        {"n.txt", -1, {"A"}, QStringLiteral("p"), QStringLiteral("q"), std::nullopt},
    };
}

void TestCorpusTable::rows_read_back_as_given()
{
    QFETCH(Rows, rows);
    const CorpusTable table = CorpusTable::from_rows(rows);
    QCOMPARE(table.row_count(), rows.size());
    for (size_t at = 0; at < rows.size(); ++at) {
        const CorpusRow row = table.row(at);
        QVERIFY2(row == rows[at], qPrintable(QStringLiteral("row %1").arg(at)));
        // Null and empty strings compare equal, so equal rows could still differ in nullness. The
        // checks from here on compare isNull() separately for the current line, both neighbours
        // and each code.
        QCOMPARE(row.current_line.isNull(), rows[at].current_line.isNull());
        QCOMPARE(table.current_line(at).isNull(), rows[at].current_line.isNull());
        for (const auto &[got, want] :
             {std::pair{row.pre_line, rows[at].pre_line}, {row.next_line, rows[at].next_line}}) {
            QCOMPARE(got.has_value(), want.has_value());
            // The has_value() part comes first so that a missing neighbour is not dereferenced;
            // for two missing neighbours both sides are false.
            QCOMPARE(got && got->isNull(), want && want->isNull());
        }
        for (int code = 0; code < row.speaker_name.size(); ++code) {
            QCOMPARE(row.speaker_name.at(code).isNull(), rows[at].speaker_name.at(code).isNull());
        }
    }
    // The joined text is every current line with one line feed between, a missing line
    // as empty text.
    QStringList lines;
    for (const CorpusRow &row : rows) {
        lines.append(row.current_line.isNull() ? QStringLiteral("") : row.current_line);
    }
    // Relies on every data row having at least one corpus row, for front(), and a single file
    // name, so that the joined text covers all the rows.
    QCOMPARE(table.corpus_text(rows.front().file_name), lines.join(QLatin1Char('\n')));
}

void TestCorpusTable::many_distinct_code_lists()
{
    // More distinct lists than a scan passes: they are found through a look-up, and a
    // null code stays apart from an empty one.
    Rows rows;
    // The lists repeat in a cycle of three: row 0 has a null code, row 1 an empty one, row 2 the
    // pair "S2" and "T", row 3 a null code again.
    for (int i = 0; i < 300; ++i) {
        const QStringList codes = i % 3 == 0   ? QStringList{QString()}
                                  : i % 3 == 1 ? QStringList{QStringLiteral("")}
                                               : QStringList{QStringLiteral("S%1").arg(i % 40), QStringLiteral("T")};
        rows.push_back({"m.txt", i + 1, codes, std::nullopt, QStringLiteral("line %1").arg(i), std::nullopt});
    }
    // Neighbours are filled in a second pass because a row's next line does not exist yet while
    // the rows are being added. The first row keeps no previous line and the last no next line.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].pre_line = i > 0 ? std::optional<QString>(rows[i - 1].current_line) : std::nullopt;
        rows[i].next_line = i + 1 < rows.size() ? std::optional<QString>(rows[i + 1].current_line) : std::nullopt;
    }
    const CorpusTable table = CorpusTable::from_rows(rows);
    QVERIFY(table.rows() == rows);
    // Two lists are the null and the empty one. The other 100 rows have i = 2, 5, 8 and so on;
    // steps of 3 reach every remainder of 40, so they give 40 different pairs. The segment must
    // hold 42 lists for 300 rows, which fails if null and empty are merged or repeats are stored
    // again.
    QCOMPARE(table.segments().front()->speaker_lists().size(), size_t(2 + 40));
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(table.speaker_name(i).front().isNull(), i % 3 == 0);
    }
}

void TestCorpusTable::one_line_text_has_no_neighbours()
{
    const CorpusTable table = build_corpus_rows(QStringLiteral("solo.txt"), {"[A] alone"});
    QCOMPARE(table.row_count(), size_t(1));
    QVERIFY(!table.pre_line(0).has_value());
    QVERIFY(!table.next_line(0).has_value());

    // A text without lines gives no rows at all, not one blank row.
    const CorpusTable nothing = build_corpus_rows(QStringLiteral("empty.txt"), {});
    QVERIFY(nothing.empty());
}

void TestCorpusTable::empty_corpus_has_six_columns()
{
    QCOMPARE(CorpusTable::column_names(),
             (QStringList{"file_name", "line_number", "speaker_name", "pre_line", "current_line", "next_line"}));
    QVERIFY(CorpusTable().empty());
    QVERIFY(veldran::empty_corpus_table()->empty());
    QCOMPARE(CorpusTable().file_names(), QStringList());
}

void TestCorpusTable::replace_keeps_neighbouring_texts_in_order()
{
    // Rows 0 and 1 belong to a.txt, 2 to 4 to b.txt and 5 to c.txt; the row numbers checked below
    // follow from this layout.
    const CorpusTable table = build_corpus_rows("a.txt", {"[A] a1", "a2"})
                                  .appended(build_corpus_rows("b.txt", {"[B] b1", "b2", "b3"}))
                                  .appended(build_corpus_rows("c.txt", {"[C] c1"}));

    // b.txt shrinks from three rows to one, so the row of c.txt moves from 5 to 3 while the order
    // of the texts stays the same.
    const CorpusTable replaced = table.with_text_replaced("b.txt", build_corpus_rows("b.txt", {"[D] new"}));
    QCOMPARE(file_column(replaced), (QStringList{"a.txt", "a.txt", "b.txt", "c.txt"}));
    QCOMPARE(replaced.current_line(2), QStringLiteral("[D] new"));
    QCOMPARE(replaced.current_line(3), QStringLiteral("[C] c1"));
    QCOMPARE(replaced.file_names(), (QStringList{"a.txt", "b.txt", "c.txt"}));

    // The first text and the last text can be replaced too, and growing a text shifts
    // the rows after it.
    const CorpusTable first = table.with_text_replaced("a.txt", build_corpus_rows("a.txt", {"x", "y", "z"}));
    QCOMPARE(file_column(first), (QStringList{"a.txt", "a.txt", "a.txt", "b.txt", "b.txt", "b.txt", "c.txt"}));
    const CorpusTable last = table.with_text_replaced("c.txt", build_corpus_rows("c.txt", {"c", "d"}));
    QCOMPARE(last.current_line(6), QStringLiteral("d"));

    // The old table is untouched: holders of the snapshot keep reading it.
    QCOMPARE(file_column(table), (QStringList{"a.txt", "a.txt", "b.txt", "b.txt", "b.txt", "c.txt"}));
    QCOMPARE(table.current_line(2), QStringLiteral("[B] b1"));
}

void TestCorpusTable::replace_of_missing_text_fails_with_its_name()
{
    const CorpusTable table = build_corpus_rows("a.txt", {"a"});
    // The exception is caught by hand because its message is checked too, not just its type. QFAIL
    // returns from the test function instead of throwing, so it does not end up in the handler
    // below.
    try {
        (void)table.with_text_replaced("missing.txt", build_corpus_rows("missing.txt", {"x"}));
        QFAIL("replacing a missing text must fail");
    } catch (const veldran::CorpusTextNotFoundError &error) {
        // The file name stands between curly quotes, written as UTF-8 bytes; fromStdString()
        // decodes what() as UTF-8, so both sides compare as the same characters.
        QCOMPARE(QString::fromStdString(error.what()),
                 QString::fromUtf8("Corpus text \xE2\x80\x9Cmissing.txt\xE2\x80\x9D was not found."));
    }
    QCOMPARE(table.row_count(), size_t(1));
}

void TestCorpusTable::rename_and_delete_texts()
{
    const CorpusTable table = build_corpus_rows("a.txt", {"[A] a"})
                                  .appended(build_corpus_rows("b.txt", {"[B] b1", "b2"}))
                                  .appended(build_corpus_rows("c.txt", {"[C] c1", "c2"}));

    const CorpusTable renamed = table.with_text_renamed("b.txt", "bee.txt");
    QCOMPARE(file_column(renamed), (QStringList{"a.txt", "bee.txt", "bee.txt", "c.txt", "c.txt"}));
    QCOMPARE(renamed.current_line(2), QStringLiteral("b2"));
    QCOMPARE(file_column(table), (QStringList{"a.txt", "b.txt", "b.txt", "c.txt", "c.txt"}));

    const CorpusTable without_b = table.without_texts({"b.txt"});
    QCOMPARE(file_column(without_b), (QStringList{"a.txt", "c.txt", "c.txt"}));
    QCOMPARE(without_b.current_line(1), QStringLiteral("[C] c1"));  // renumbered
    // The row moved from index 3 to 1, but its line number counts within its own text and stays 1.
    QCOMPARE(without_b.line_number(1), qint64(1));
    // Names not in the table are ignored here, whereas replacing an unknown text throws.
    QVERIFY(table.without_texts({"a.txt", "b.txt", "c.txt", "unknown.txt"}).empty());
}

void TestCorpusTable::transcript_text_of_a_file()
{
    const CorpusTable table =
        build_corpus_rows("a.txt", {"[A] one", "", "three"}).appended(build_corpus_rows("b.txt", {"other"}));
    // The empty second line shows up as two line feeds in a row. An unknown file name, two checks
    // below, gives empty text and no exception.
    QCOMPARE(table.corpus_text("a.txt"), QStringLiteral("[A] one\n\nthree"));
    QCOMPARE(table.corpus_text("b.txt"), QStringLiteral("other"));
    QCOMPARE(table.corpus_text("none.txt"), QString());

    // A missing current line counts as empty text.
    CorpusRow first{"r.txt", 1, {QString()}, std::nullopt, QString(), QStringLiteral("x")};
    CorpusRow second{"r.txt", 2, {QString()}, QString(), QStringLiteral("x"), std::nullopt};
    // Two rows need one line feed between them, so the missing first line leaves the text starting
    // with that line feed.
    QCOMPARE(CorpusTable::from_rows({first, second}).corpus_text("r.txt"), QStringLiteral("\nx"));
}

void TestCorpusTable::restored_rows_are_kept_as_given()
{
    // A saved project drops null codes, so restored rows may carry an empty list; the
    // table keeps what it is given and the speaker list skips nothing it should show.
    const std::vector<CorpusRow> rows{
        {"a.txt", 1, {}, std::nullopt, "intro", QStringLiteral("[A] hi")},
        {"a.txt", 2, {"A"}, QStringLiteral("intro"), "[A] hi", std::nullopt},
        {"b.txt", 1, {"B"}, std::nullopt, "[B] yo", std::nullopt},
    };
    const CorpusTable table = CorpusTable::from_rows(rows);
    QCOMPARE(table.row_count(), size_t(3));
    QVERIFY(table.rows() == rows);
    QCOMPARE(table.speaker_codes(), (QStringList{"A", "B"}));
    QCOMPARE(table.file_names(), (QStringList{"a.txt", "b.txt"}));
}

void TestCorpusTable::set_cancel_event_stops_the_builder_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no comments") << QStringList{"[A] a", "b"};
    QTest::newRow("with comments") << QStringList{"[A] a (x)", "b (y"};
    // With nothing to loop over, the cancellation can be noticed only by a check made before the
    // first line.
    QTest::newRow("no lines") << QStringList{};
}

void TestCorpusTable::set_cancel_event_stops_the_builder()
{
    QFETCH(QStringList, lines);
    CancelEvent cancel;
    cancel.set();
    QVERIFY_EXCEPTION_THROWN(build_corpus_rows("t.txt", lines, &cancel),
                             veldran::text_processing::TextProcessingCancelled);
    // The same event is used again after clear(), so the build must then run to its end and give
    // one row per line, including none for the empty text.
    cancel.clear();
    QCOMPARE(build_corpus_rows("t.txt", lines, &cancel).row_count(), size_t(lines.size()));
}

void TestCorpusTable::cancel_polls_every_256th_line_data()
{
    QTest::addColumn<int>("line_count");
    QTest::addColumn<int>("polls");
    // The start check, then lines 0, 256, 512, ... (the first line included).
    QTest::newRow("no lines") << 0 << 1;
    QTest::newRow("one line") << 1 << 2;
    QTest::newRow("256 lines") << 256 << 2;
    QTest::newRow("257 lines") << 257 << 3;
    QTest::newRow("513 lines") << 513 << 4;
}

void TestCorpusTable::cancel_polls_every_256th_line()
{
    QFETCH(int, line_count);
    QFETCH(int, polls);

    QStringList lines;
    for (int i = 0; i < line_count; ++i) {
        lines.append(QStringLiteral("[S%1] line").arg(i));
    }
    // Without parentheses the masking never polls, so every poll is the builder's own.
    int seen = 0;
    const CorpusTable table = build_corpus_rows("t.txt", lines, nullptr, [&seen]() {
        ++seen;
        return false;
    });
    QCOMPARE(seen, polls);
    QCOMPARE(table.row_count(), size_t(line_count));

    // A poll that answers "cancelled" stops the build at that line.
    if (line_count > 256) {
        int calls = 0;
        QVERIFY_EXCEPTION_THROWN(build_corpus_rows("t.txt", lines, nullptr, [&calls]() { return ++calls == 3; }),
                                 veldran::text_processing::TextProcessingCancelled);
        QCOMPARE(calls, 3);
    }
}

// An imported transcript of a million short lines, two speakers taking turns: masked once
// and made rows, it holds its text in code points (48 MB) and each row's few columns while
// they are built, not a copy of the text per step nor a list and a string per line for
// its speaker.
void TestCorpusTable::rows_of_many_short_lines_cost_about_their_text()
{
    QStringList lines;
    for (int i = 0; i < 1000000; ++i) {
        lines << QStringLiteral("[%1] word %2").arg(i % 2 == 0 ? QLatin1String("A") : QLatin1String("B")).arg(i % 1000);
    }
    // Created after the input lines are filled, so that the strings made above are already there
    // when measuring starts and the bound is spent on masking and building.
    const veldran::test::ResourceUse use;
    const std::u32string masked = comment_masked_lines(lines);
    // The masked text must come from these same lines, since the builder reads the codes by
    // matching the two. Passing it in saves masking a million lines a second time.
    const CorpusTable rows = build_corpus_rows(QStringLiteral("t.txt"), lines, masked, nullptr);
    // On failure the message shows the measured peak growth, which tells a slight overrun from an
    // extra copy of the text.
    QVERIFY2(use.grew_less_than(192 * veldran::test::ResourceUse::MiB), qPrintable(QString::number(use.peak_growth())));
    QCOMPARE(rows.row_count(), size_t(1000000));
    // Index 999999 is odd, so the last line was given speaker B.
    QCOMPARE(rows.speaker_name(999999), QStringList{QStringLiteral("B")});
}

// The tests need no windows, so the main function made here works without a GUI application. The
// moc output is included after it because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestCorpusTable)
#include "test_corpus_table.moc"
