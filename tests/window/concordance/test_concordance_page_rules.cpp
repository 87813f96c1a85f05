/*
 * Checks the rules behind the concordance page as plain function calls, with no window: query
 * wording, button and popover geometry, column widths and their stored form, pager and button
 * texts, and the state of the results actions bar. Tables of rows feed most checks; a _data slot
 * fills the table and the slot of the same name without the suffix runs once per row. Results with
 * several parts, such as seven widths or a whole actions bar, are flattened to one string, so a
 * failure shows the complete result beside the expected one. The slots share no state, so they can
 * run alone or in another order.
 */
#include "window/concordance/concordance_page_rules.h"

#include <QtTest>

using namespace veldran::window;

// A test data column holds its value by Qt meta type, which is what lets scaled_widths_data() use
// ColumnProportions as a column. The macro specialises a Qt template, so it stays at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(ColumnWidths)
Q_DECLARE_METATYPE(ColumnProportions)

namespace {

// Gives the widths in column order with one blank between them and none at the ends, the exact
// form of the expected strings in the width tables.
QString describe(const ColumnWidths &widths)
{
    QStringList parts;
    for (const int width : widths) {
        parts.append(QString::number(width));
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test finds the private slots through the meta-object and pairs them by name, so renaming a
// test means renaming its _data slot too. Column names in addColumn and QFETCH must match as well,
// in both spelling and type; a mismatch only shows at run time.
class TestConcordancePageRules : public QObject {
    Q_OBJECT

private slots:
    void phrase_test_data();
    void phrase_test();
    void clear_button_position_data();
    void clear_button_position();
    void default_widths_data();
    void default_widths();
    void scaled_widths_data();
    void scaled_widths();
    void stored_proportions_data();
    void stored_proportions();
    void stored_text_round_trips();
    void recorded_sizes_never_give_zero();
    void pager_text_data();
    void pager_text();
    void context_button_text_data();
    void context_button_text();
    void actions_bar_data();
    void actions_bar();
    void popover_position_data();
    void popover_position();
};

void TestConcordancePageRules::phrase_test_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("phrase");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("word") << "house" << false;
    // Blanks count only between words: leading and trailing ones, tabs included, leave a single
    // word a single word.
    QTest::newRow("word with blanks around") << "  house \t" << false;
    QTest::newRow("two words") << "red house" << true;
    QTest::newRow("tab between") << "red\thouse" << true;
    QTest::newRow("no-break space between") << QStringLiteral("red\u00a0house") << true;
    // U+001F is a control character for which QChar::isSpace() is false, so a rule built on that
    // call alone would fail this row.
    QTest::newRow("unit separator between") << QStringLiteral("red\u001fhouse") << true;
    // U+200B is invisible but belongs to the format characters, not the separators, so the text
    // stays one word.
    QTest::newRow("zero-width space is no blank") << QStringLiteral("red\u200bhouse") << false;
    QTest::newRow("only blanks") << "   " << false;
}

void TestConcordancePageRules::phrase_test()
{
    QFETCH(QString, text);
    QFETCH(bool, phrase);
    QCOMPARE(query_is_phrase(text), phrase);
}

void TestConcordancePageRules::clear_button_position_data()
{
    QTest::addColumn<QSize>("field");
    QTest::addColumn<QPoint>("position");
    // With the 24 x 24 button, x is 400 - 24 - 6 = 370, which leaves 6 px at the right edge, and y
    // is (36 - 24) / 2 = 6.
    QTest::newRow("query field") << QSize(400, 36) << QPoint(370, 6);
    QTest::newRow("odd height rounds down") << QSize(400, 37) << QPoint(370, 6);
    // 20 - 24 - 6 is -10, held at 0 so that the button never starts left of the field; the next
    // row does the same for y, where (10 - 24) / 2 is negative.
    QTest::newRow("narrower than the button") << QSize(20, 36) << QPoint(0, 6);
    QTest::newRow("lower than the button") << QSize(400, 10) << QPoint(370, 0);
}

void TestConcordancePageRules::clear_button_position()
{
    QFETCH(QSize, field);
    QFETCH(QPoint, position);
    QCOMPARE(query_clear_button_position(field, QSize(24, 24)), position);
}

void TestConcordancePageRules::default_widths_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("widths");
    // The five other columns take 110 + 160 + 170 + 75 + 55 = 570, and the two contexts halve the
    // remaining 430. At 1001 the remainder is 431, and the odd pixel goes to the right context.
    QTest::newRow("1000") << 1000 << "110 215 160 215 170 75 55";
    QTest::newRow("odd pixel to the right context") << 1001 << "110 215 160 216 170 75 55";
    QTest::newRow("850 exactly") << 850 << "110 140 160 140 170 75 55";
    // Narrower, the columns give way as a remembered layout's do, so that the check column
    // stays in the view: the rail open on a 1366 px screen leaves 828 px.
    QTest::newRow("narrower gives way from the right context") << 828 << "110 138 160 120 170 75 55";
    // The least widths add up to 563, so below that the columns are wider together than the space
    // offered; no column shrinks further.
    QTest::newRow("no narrower than the least widths") << 300 << "70 120 80 120 90 45 38";
}

void TestConcordancePageRules::default_widths()
{
    QFETCH(int, available);
    QFETCH(QString, widths);
    QCOMPARE(describe(concordance_default_column_widths(available)), widths);
}

void TestConcordancePageRules::scaled_widths_data()
{
    QTest::addColumn<ColumnProportions>("proportions");
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("widths");
    const ColumnProportions remembered{0.11, 0.215, 0.16, 0.215, 0.17, 0.075, 0.055};
    // Rounded one by one, the shares of 1001 come to 1000, since 215.215 becomes 215 for both
    // contexts. The missing pixel is added to the right context, so the widths fill the space
    // exactly.
    QTest::newRow("rounding surplus to the right context") << remembered << 1001 << "110 215 160 216 170 75 55";
    // The first and last shares, 66 and 33, are raised to 70 and 38, which brings the sum to 609.
    // The excess of 9 comes out of the right context, 129 to 120.
    QTest::newRow("minimums raised, excess taken back") << remembered << 600 << "70 129 96 120 102 45 38";
    QTest::newRow("sum of the minimums") << remembered << 563 << "70 120 80 120 90 45 38";
    QTest::newRow("one pixel") << remembered << 1 << "70 120 80 120 90 45 38";
    // Zero space gives the same widths as one pixel, so a table that has no width yet still gets
    // usable columns.
    QTest::newRow("zero taken as one") << remembered << 0 << "70 120 80 120 90 45 38";
    const ColumnProportions halves{0.125, 0.25, 0.125, 0.25, 0.125, 0.0625, 0.0625};
    // These shares are exact in binary, so 0.125 * 996 is exactly 124.5 and rounds to the even
    // 124. The sum is then 994 and the right context gets the 2 left over, 249 to 251. Rounding
    // halves up would give 125 three times, a sum of 997, and the right context would lose a pixel
    // instead.
    QTest::newRow("half to even") << halves << 996 << "124 249 124 251 124 62 62";
}

void TestConcordancePageRules::scaled_widths()
{
    QFETCH(ColumnProportions, proportions);
    QFETCH(int, available);
    QFETCH(QString, widths);
    QCOMPARE(describe(scaled_concordance_column_widths(proportions, available)), widths);
}

void TestConcordancePageRules::stored_proportions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("proportions");  // empty: refused
    QTest::newRow("proportions") << "[0.11,0.215,0.16,0.215,0.17,0.075,0.055]"
                                 << "[0.11,0.215,0.16,0.215,0.17,0.075,0.055]";
    // Entries are divided by their sum, here 1000, so 110 becomes 0.11. Lists of pixel widths and
    // lists of proportions therefore go through the same parser.
    QTest::newRow("pixel widths normalised") << "[110,215,160,215,170,75,55]"
                                             << "[0.11,0.215,0.16,0.215,0.17,0.075,0.055]";
    QTest::newRow("numbers in strings") << R"(["110","215","160","215","170","75","55"])"
                                        << "[0.11,0.215,0.16,0.215,0.17,0.075,0.055]";
    // Seven entries are required, one per column; a shorter or longer list is refused whole, not
    // padded or cut.
    QTest::newRow("six entries") << "[1,1,1,1,1,1]"
                                 << "";
    QTest::newRow("eight entries") << "[1,1,1,1,1,1,1,1]"
                                   << "";
    QTest::newRow("a zero") << "[1,1,1,0,1,1,1]"
                            << "";
    QTest::newRow("a negative") << "[1,1,1,-1,1,1,1]"
                                << "";
    // NaN and Infinity are not JSON literals, so these two texts must be refused even though some
    // writers produce them.
    QTest::newRow("NaN") << "[1,1,1,NaN,1,1,1]"
                         << "";
    QTest::newRow("infinity") << "[1,1,1,Infinity,1,1,1]"
                              << "";
    // 1e400 is well-formed JSON but lies beyond the largest double, about 1.8e308.
    QTest::newRow("too large for a double") << "[1,1,1,1e400,1,1,1]"
                                            << "";
    QTest::newRow("word in a string") << R"([1,1,1,"wide",1,1,1])"
                                      << "";
    QTest::newRow("object entry") << "[1,1,1,{},1,1,1]"
                                  << "";
    // A boolean must not pass as the number 1, which would make this list look like seven equal
    // columns.
    QTest::newRow("true entry") << "[1,1,1,true,1,1,1]"
                                << "";
    QTest::newRow("not an array") << R"({"a":1})"
                                  << "";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("not JSON") << "[1,1,"
                              << "";
}

void TestConcordancePageRules::stored_proportions()
{
    QFETCH(QString, stored);
    QFETCH(QString, proportions);
    const std::optional<ColumnProportions> parsed = parse_concordance_column_proportions(stored);
    // An empty expected text stands for refusal, and the return keeps such a row away from the
    // dereference below.
    if (proportions.isEmpty()) {
        QVERIFY(!parsed.has_value());
        return;
    }
    QVERIFY(parsed.has_value());
    // Comparing the formatted text checks the formatter along with the parser, and avoids
    // comparing doubles that came out of a division.
    QCOMPARE(format_concordance_column_proportions(*parsed), proportions);
}

void TestConcordancePageRules::stored_text_round_trips()
{
    // The sizes add up to 1000, so each proportion is the size with the decimal point moved, 215
    // to 0.215. Writing and reading back must give the same proportions, or a saved layout would
    // drift each time it is restored.
    const ColumnProportions recorded = proportions_of_column_sizes({110, 215, 160, 215, 170, 75, 55});
    const QString text = format_concordance_column_proportions(recorded);
    QCOMPARE(text, QStringLiteral("[0.11,0.215,0.16,0.215,0.17,0.075,0.055]"));
    QCOMPARE(*parse_concordance_column_proportions(text), recorded);
}

void TestConcordancePageRules::recorded_sizes_never_give_zero()
{
    // A size of 0 is counted as 1, so the sum is 99 + 6 = 105 and the empty columns get 1/105
    // each. The parser refuses a list that holds a zero, so without this a recorded layout could
    // not be read back.
    const ColumnProportions recorded = proportions_of_column_sizes({0, 99, 0, 0, 0, 0, 0});
    QCOMPARE(recorded[0], 1.0 / 105.0);
    QCOMPARE(recorded[1], 99.0 / 105.0);
}

void TestConcordancePageRules::pager_text_data()
{
    QTest::addColumn<qint64>("page_index");
    QTest::addColumn<qint64>("page_count");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    // The explicit qint64 is needed because a value streamed into a row must have exactly the
    // column's type; a bare 0 would be an int.
    QTest::newRow("250 on one page") << qint64(0) << qint64(1) << qint64(0) << qint64(250) << qint64(250)
                                     << QStringLiteral("Page 1 of 1  \u00b7  Results 1\u2013250 of 250");
    QTest::newRow("2,500 first page") << qint64(0) << qint64(3) << qint64(0) << qint64(1000) << qint64(2500)
                                      << QStringLiteral("Page 1 of 3  \u00b7  Results 1\u20131,000 of 2,500");
    QTest::newRow("2,500 last page") << qint64(2) << qint64(3) << qint64(2000) << qint64(2500) << qint64(2500)
                                     << QStringLiteral("Page 3 of 3  \u00b7  Results 2,001\u20132,500 of 2,500");
    // The page index and start count from zero and end is exclusive: start 1000 and end 1001 hold
    // one row, shown as 1,001 to 1,001.
    QTest::newRow("one row past a page") << qint64(1) << qint64(2) << qint64(1000) << qint64(1001) << qint64(1001)
                                         << QStringLiteral("Page 2 of 2  \u00b7  Results 1,001\u20131,001 of 1,001");
}

void TestConcordancePageRules::pager_text()
{
    QFETCH(qint64, page_index);
    QFETCH(qint64, page_count);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(concordance_pager_text(page_index, page_count, start, end, total), text);
}

void TestConcordancePageRules::context_button_text_data()
{
    QTest::addColumn<bool>("words");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("new window") << false << 80 << QStringLiteral("Context \u00b7 80 characters/side");
    // The singular is used for exactly 1, in both units.
    QTest::newRow("one word") << true << 1 << QStringLiteral("Context \u00b7 1 word/side");
    QTest::newRow("two words") << true << 2 << QStringLiteral("Context \u00b7 2 words/side");
    QTest::newRow("one character") << false << 1 << QStringLiteral("Context \u00b7 1 character/side");
    // Unlike the pager, which writes 2,000 with a comma, this text leaves the number ungrouped.
    QTest::newRow("no grouping") << false << 2000 << QStringLiteral("Context \u00b7 2000 characters/side");
}

void TestConcordancePageRules::context_button_text()
{
    QFETCH(bool, words);
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(context_width_button_text(words, value), text);
}

// The four menu states are one letter or dash each, in the order select page, select all, deselect
// page, deselect all; SSDD has all four on. A row without a selection label ends in a bare bar.
void TestConcordancePageRules::actions_bar_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("checked");
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<qint64>("page_size");
    QTest::addColumn<qint64>("page_checked");
    QTest::addColumn<bool>("add_queued");
    QTest::addColumn<bool>("locked");
    // select text, chevron, select enabled, page text, all text, four menu states,
    // add text, add enabled, export, export selected, clear, label
    QTest::addColumn<QString>("expected");

    QTest::newRow("no results") << qint64(0) << qint64(0) << qint64(1) << qint64(0) << qint64(0) << false << false
                                << "Select all|-|off|Select current page (0 rows)|Select all results (0 rows)|----|"
                                   "Add to Clipboard|off|off|off|off|";
    // With an addition queued the add button becomes its cancel button, so it is on although
    // nothing is checked.
    QTest::newRow("no results, addition queued")
        << qint64(0) << qint64(0) << qint64(1) << qint64(0) << qint64(0) << true << false
        << "Select all|-|off|Select current page (0 rows)|Select all results (0 rows)|----|Cancel "
           "queued|on|off|off|off|";
    QTest::newRow("250 unchecked") << qint64(250) << qint64(0) << qint64(1) << qint64(250) << qint64(0) << false
                                   << false
                                   << "Select all|-|on|Select current page (250 rows)|Select all results (250 rows)|"
                                      "SS--|Add to Clipboard|off|on|off|on|";
    QTest::newRow("250 all checked")
        << qint64(250) << qint64(250) << qint64(1) << qint64(250) << qint64(250) << false << false
        << "Deselect all|-|on|Select current page (250 rows)|Select all results (250 rows)|"
           "--DD|Add to Clipboard|on|on|on|on|250 selected";
    // The lock turns off only the add button; both exports, clearing and the selection menu stay
    // available. With 10 of 250 rows checked there is something both to select and to deselect,
    // hence SSDD.
    QTest::newRow("250 checked while the clipboard is busy")
        << qint64(250) << qint64(10) << qint64(1) << qint64(250) << qint64(10) << false << true
        << "Select all|-|on|Select current page (250 rows)|Select all results (250 rows)|SSDD|Add to "
           "Clipboard|off|on|on|"
           "on|10 selected";
    // With more than one page the button opens a menu, shown by the chevron. All 1,000 rows of
    // this page are checked, so selecting the page is off, while 1,200 of 2,500 overall leaves
    // selecting all results on.
    QTest::newRow("2,500 over three pages")
        << qint64(2500) << qint64(1200) << qint64(3) << qint64(1000) << qint64(1000) << false << false
        << "Select|chevron|on|Select current page (1,000 rows)|"
           "Select all results (2,500 rows)|-SDD|Add to Clipboard|on|on|on|on|"
           "1,200 selected";
    // On a single page a full selection turns the button into Deselect all; with three pages it
    // keeps its text and menu, and only the two deselect entries are on.
    QTest::newRow("2,500 all checked still opens the menu")
        << qint64(2500) << qint64(2500) << qint64(3) << qint64(500) << qint64(500) << false << false
        << "Select|chevron|on|Select current page (500 rows)|Select all results (2,500 rows)|--DD|Add to "
           "Clipboard|on|on|"
           "on|on|2,500 selected";
}

void TestConcordancePageRules::actions_bar()
{
    QFETCH(qint64, total);
    QFETCH(qint64, checked);
    QFETCH(qint64, pages);
    QFETCH(qint64, page_size);
    QFETCH(qint64, page_checked);
    QFETCH(bool, add_queued);
    QFETCH(bool, locked);
    QFETCH(QString, expected);
    ResultsActionsInput input;
    // A table without results is presented as having neither a model nor a check column, so the
    // rows with a total of 0 cover all three conditions together.
    input.has_model = total > 0;
    input.has_check_column = total > 0;
    input.total_count = total;
    input.checked_count = checked;
    input.page_count = pages;
    input.page_size = page_size;
    input.page_checked = page_checked;
    input.clipboard_add_queued = add_queued;
    input.clipboard_locked = locked;
    const ResultsActionsState state = results_actions_state(input);
    auto on = [](bool value) { return value ? QStringLiteral("on") : QStringLiteral("off"); };
    // The first letter is made a QString so that each + appends a character; two bare chars would
    // be added as integers.
    const QString menu = QString(state.select_page_enabled ? 'S' : '-') + (state.select_all_enabled ? 'S' : '-') +
                         (state.deselect_page_enabled ? 'D' : '-') + (state.deselect_all_enabled ? 'D' : '-');
    // The order must match the expected strings field by field. The export field joins two flags:
    // on means both are set, while off means at least one is not.
    const QStringList parts{state.select_text,
                            state.select_chevron ? QStringLiteral("chevron") : QStringLiteral("-"),
                            on(state.select_enabled),
                            state.select_page_text,
                            state.select_all_text,
                            menu,
                            state.add_text,
                            on(state.add_enabled),
                            on(state.export_enabled && state.export_full_enabled),
                            on(state.export_selected_enabled),
                            on(state.clear_enabled),
                            state.selection_label};
    QCOMPARE(parts.join(QLatin1Char('|')), expected);
}

void TestConcordancePageRules::popover_position_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("anchor");  // 4 px below the button's left edge
    QTest::addColumn<int>("button_top");
    QTest::addColumn<QPoint>("position");
    const QRect screen(0, 0, 1920, 1040);
    QTest::newRow("room below") << screen << QPoint(300, 204) << 175 << QPoint(300, 204);
    // Below, the popover would end at 1000 + 150 = 1150, past the area's 1040. It goes above the
    // button instead, with the same 4 px gap: 971 - 150 - 4 = 817.
    QTest::newRow("near the bottom opens above") << screen << QPoint(300, 1000) << 971 << QPoint(300, 817);
    // QRect::right() is left + width - 1, here 1919, and 1919 - 320 gives 1599, not 1600.
    QTest::newRow("near the right edge shifts left") << screen << QPoint(1800, 204) << 175 << QPoint(1599, 204);
    QTest::newRow("left of the area starts at its edge")
        << QRect(1920, 0, 1280, 1000) << QPoint(1900, 204) << 175 << QPoint(1920, 204);
    // Neither side has room: below would end at 300, and above would start at 121 - 150 - 4 = -33.
    // The top of the area, 100, wins, so the popover's upper part stays visible.
    QTest::newRow("above never passes the top") << QRect(0, 100, 800, 160) << QPoint(10, 150) << 121 << QPoint(10, 100);
    // The area starts at y = 1080, so its bottom has to come from its top plus its height;
    // measured against 1040 alone, this popover would wrongly open above.
    QTest::newRow("second screen below the first")
        << QRect(0, 1080, 1920, 1040) << QPoint(50, 1300) << 1271 << QPoint(50, 1300);
}

void TestConcordancePageRules::popover_position()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, anchor);
    QFETCH(int, button_top);
    QFETCH(QPoint, position);
    QCOMPARE(context_popover_position(QSize(320, 150), anchor, button_top, area), position);
}

// This main creates no application object, so the functions under test have to work without one; a
// test that needs widgets takes QTEST_MAIN. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestConcordancePageRules)
#include "test_concordance_page_rules.moc"
