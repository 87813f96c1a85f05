// The sidebar's filter query, order modes, sort keys and fixed sheets, apart from widgets.

#include "window/shell/sidebar_layout_sheets.h"
#include "window/corpus/sidebar_rules.h"

#include <QtTest>

using namespace veldran::sidebar;

// Checks the sidebar's filter, order modes, sort keys and style sheets as plain function calls
// whose results are compared with literal expectations, so no widget is built. Most tests come as
// pairs: a data method fills a table and the test of the same name runs once per row, fetching the
// columns by name. The sorting tests turn their rows into sort entries, ask for sorted positions
// and read the texts back in that order. SidebarList has to be a registered metatype because it is
// used as a table column. The two sheet tests at the end have no table and compare the generated
// text itself.
Q_DECLARE_METATYPE(veldran::sidebar::SidebarList)
Q_DECLARE_METATYPE(veldran::sidebar::SidebarOrder)

namespace {

// "text=frequency" pairs; a missing "=" is an entry without a frequency.
std::vector<SortEntry> entries_of(const QStringList &pairs)
{
    std::vector<SortEntry> entries;
    for (const QString &pair : pairs) {
        // The split is at the first "=", and the right side is kept as it stands: "s= 12 " gives
        // the text "s" and the frequency " 12 ", so the blanks reach the sort key.
        const int equals = pair.indexOf(QLatin1Char('='));
        SortEntry entry;
        entry.text = equals < 0 ? pair : pair.left(equals);
        // Without "=" the frequency is left unset, which is a different case from a text that is
        // no number, such as "bad=12a".
        if (equals >= 0) {
            entry.frequency = pair.mid(equals + 1);
        }
        entries.push_back(entry);
    }
    return entries;
}

QStringList texts_in_order(const std::vector<SortEntry> &entries, SidebarOrder order)
{
    QStringList texts;
    // sorted_positions gives places in the entries rather than sorted entries, so the texts are
    // looked up here. Entries with the same text could not be told apart in the result, which is
    // why rows about ties use different spellings.
    for (const int position : sorted_positions(entries, order)) {
        texts << entries[static_cast<size_t>(position)].text;
    }
    return texts;
}

}  // namespace

class TestSidebarRules : public QObject {
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void cycles_and_labels_data();
    void cycles_and_labels();
    void offered_modes_data();
    void offered_modes();
    void natural_orders_data();
    void natural_orders();
    void original_orders_data();
    void original_orders();
    void frequency_orders_data();
    void frequency_orders();
    void words_mode_serves_a_table_sort_data();
    void words_mode_serves_a_table_sort();
    void tab_sheets();
    void scroll_sheet();
};

void TestSidebarRules::filter_data()
{
    // Qt Test checks the values streamed into a row against these columns by order and type, and
    // QFETCH finds them by name. A renamed column has to be renamed in filter() too.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("shown");

    // Folding is more than lower case: "ß" becomes "ss", so both sides read "strasse". The next
    // row puts the sharp s in the query, which shows that query and item are folded alike.
    QTest::newRow("sharp s folds to ss") << "STRASSE" << QStringLiteral("Stra\u00DFe") << true;
    QTest::newRow("ss query matches an upper item") << QStringLiteral("stra\u00DFe") << "STRASSE" << true;
    QTest::newRow("inside a name") << "ann"
                                   << "Joanna" << true;
    QTest::newRow("case ignored") << "ann"
                                  << "ANNE" << true;
    // The query has to occur as one run of characters. "jan" holds "an" but no second "n", so
    // "ann" is not found.
    QTest::newRow("no run") << "ann"
                            << "Jan" << false;
    QTest::newRow("inner space counts") << "a b"
                                        << "da b" << true;
    QTest::newRow("inner space needed") << "a b"
                                        << "ab" << false;
    // Stripping leaves an empty query, and an empty query shows every item, even one with an empty
    // name as in the next row.
    QTest::newRow("spaces alone show all") << "   "
                                           << "x" << true;
    QTest::newRow("empty shows all") << ""
                                     << "" << true;
    QTest::newRow("ends stripped") << "  view "
                                   << "Interview_07.txt" << true;
    // A blank inside the query is an ordinary character. It does not split the query into two
    // words that could match separately.
    QTest::newRow("split word fails") << "inter view"
                                      << "Interview_07.txt" << false;
    QTest::newRow("digits anywhere") << "07"
                                     << "Speaker_07" << true;
    // U+001F is white space to Python's str.strip() but not to QString::trimmed(), so a plain
    // trimmed() would leave it in the query and "Jan" would no longer match.
    QTest::newRow("python white space stripped") << QStringLiteral("\u001Fan\u3000") << "Jan" << true;
    // Folding comes before stripping, and the item keeps its own blanks.
    QTest::newRow("item blanks kept") << "x"
                                      << " x " << true;
    QTest::newRow("no accent folding") << "e" << QStringLiteral("\u00E9") << false;
    // The dot stands for itself; read as a regular expression, "a.c" would match "abc".
    QTest::newRow("no pattern syntax") << "a.c"
                                       << "abc" << false;
}

void TestSidebarRules::filter()
{
    QFETCH(QString, field);
    QFETCH(QString, item);
    QFETCH(bool, shown);
    // The item goes in raw and only the field passes through filter_query, so filter_shows has to
    // fold the item itself.
    QCOMPARE(filter_shows(filter_query(field), item), shown);
}

void TestSidebarRules::cycles_and_labels_data()
{
    QTest::addColumn<SidebarList>("list");
    QTest::addColumn<QStringList>("labels");  // the starting mode's, then one per click

    // Five labels mean four clicks. The last label repeats the first, which proves that the cycle
    // of four modes closes.
    QTest::newRow("text files") << SidebarList::files
                                << QStringList{"Import order", QStringLiteral("A\u2013Z"), QStringLiteral("Z\u2013A"),
                                               "Last added", "Import order"};
    // Three modes and four clicks: the row goes one step past the wrap, to see that the second
    // turn starts like the first.
    QTest::newRow("speakers") << SidebarList::speakers
                              << QStringList{"First appearance", QStringLiteral("A\u2013Z"), QStringLiteral("Z\u2013A"),
                                             "First appearance", QStringLiteral("A\u2013Z")};
    QTest::newRow("words") << SidebarList::words
                           << QStringList{QStringLiteral("A\u2013Z"), QStringLiteral("Z\u2013A"), "Most frequent",
                                          "Least frequent", QStringLiteral("A\u2013Z")};
}

void TestSidebarRules::cycles_and_labels()
{
    QFETCH(SidebarList, list);
    QFETCH(QStringList, labels);
    const auto cycle = mode_cycle(list);
    QString mode = default_mode(list);
    QStringList seen{order_label(list, mode)};
    // The count starts at 1 because the label of the starting mode is already in the list before
    // any click.
    for (int click = 1; click < labels.size(); ++click) {
        mode = next_mode(cycle, mode);
        // The cycle and the list's offered modes are separate functions. A mode that a click
        // reaches but the list refuses would fail here.
        QVERIFY2(list_offers(list, mode), qPrintable(mode));
        seen << order_label(list, mode);
    }
    QCOMPARE(seen, labels);
    // A mode the cycle does not know leads to "az"; an unknown key names itself.
    QCOMPARE(next_mode(cycle, QStringLiteral("shuffled")), QStringLiteral("az"));
    // An empty cycle knows no mode at all, so even the valid key "original" leads to "az".
    QCOMPARE(next_mode({}, QStringLiteral("original")), QStringLiteral("az"));
    QCOMPARE(order_label(list, QStringLiteral("shuffled")), QStringLiteral("shuffled"));
}

void TestSidebarRules::offered_modes_data()
{
    QTest::addColumn<SidebarList>("list");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("refused");

    // "AZ" and the empty text are refused, so keys are matched exactly, with no case folding.
    QTest::newRow("text files") << SidebarList::files << QStringList{"original", "az", "za", "last_added"}
                                << QStringList{"frequency_desc", "frequency_asc", "AZ", ""};
    QTest::newRow("speakers") << SidebarList::speakers << QStringList{"original", "az", "za"}
                              << QStringList{"last_added", "frequency_desc"};
    QTest::newRow("words") << SidebarList::words << QStringList{"az", "za", "frequency_desc", "frequency_asc"}
                           << QStringList{"original", "last_added"};
    QTest::newRow("any other list") << SidebarList::other << QStringList{"original", "az", "za"}
                                    << QStringList{"last_added", "frequency_asc"};
}

void TestSidebarRules::offered_modes()
{
    QFETCH(SidebarList, list);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, refused);
    for (const QString &mode : offered) {
        QVERIFY2(list_offers(list, mode), qPrintable(mode));
        // The parse result is dereferenced only after the check above has passed, since a failed
        // QVERIFY2 leaves the test. Going from key to order and back must give the same key.
        QCOMPARE(order_key(*parse_order(mode)), mode);
    }
    for (const QString &mode : refused) {
        QVERIFY2(!list_offers(list, mode), qPrintable(mode));
    }
}

void TestSidebarRules::natural_orders_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    // Compared character by character, "Text 10" would come before "Text 2". Runs of digits
    // compare as numbers here, so 2 comes before 10.
    QTest::newRow("numbers by value") << QStringList{"Text 10", "Text 2", "Text 1"}
                                      << QStringList{"Text 1", "Text 2", "Text 10"}
                                      << QStringList{"Text 10", "Text 2", "Text 1"};
    // Equal keys keep their order in both directions: descending is no reversed ascending.
    QTest::newRow("case twins stay in place")
        << QStringList{"File", "a", "file"} << QStringList{"a", "File", "file"} << QStringList{"File", "file", "a"};
    // The input order of the twins is swapped against the row above. "file" now leads "File" in
    // both directions, so the place in the input decides and not the spelling.
    QTest::newRow("case twins other way") << QStringList{"file", "File", "Speaker 10", "Speaker 2"}
                                          << QStringList{"file", "File", "Speaker 2", "Speaker 10"}
                                          << QStringList{"Speaker 10", "Speaker 2", "file", "File"};
    QTest::newRow("empty list") << QStringList{} << QStringList{} << QStringList{};
}

void TestSidebarRules::natural_orders()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);
    const std::vector<SortEntry> entries = entries_of(texts);
    QCOMPARE(texts_in_order(entries, SidebarOrder::az), ascending);
    QCOMPARE(texts_in_order(entries, SidebarOrder::za), descending);
}

void TestSidebarRules::original_orders_data()
{
    QTest::addColumn<QVariantList>("indexes");  // of the items "i0", "i1", ... as they stand
    QTest::addColumn<QStringList>("original");
    QTest::addColumn<QStringList>("last_added");

    // i0 has index 2, i1 has 0 and i2 has 1. Rising indexes give i1, i2, i0, and "last_added"
    // reads them falling: i0, i2, i1.
    QTest::newRow("reordered items") << QVariantList{2, 0, 1} << QStringList{"i1", "i2", "i0"}
                                     << QStringList{"i0", "i2", "i1"};
    // No number counts as 0, and ties keep their places both ways.
    QTest::newRow("missing counts as zero")
        << QVariantList{1, QVariant(), 0} << QStringList{"i1", "i2", "i0"} << QStringList{"i0", "i1", "i2"};
}

void TestSidebarRules::original_orders()
{
    QFETCH(QVariantList, indexes);
    QFETCH(QStringList, original);
    QFETCH(QStringList, last_added);
    std::vector<SortEntry> entries;
    for (int i = 0; i < indexes.size(); ++i) {
        // The three values are text, index and frequency. The frequency stays unset, so these
        // orders rest on the index alone.
        entries.push_back({QStringLiteral("i%1").arg(i), indexes[i], QVariant()});
    }
    QCOMPARE(texts_in_order(entries, SidebarOrder::original), original);
    QCOMPARE(texts_in_order(entries, SidebarOrder::last_added), last_added);
}

void TestSidebarRules::frequency_orders_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("most");
    QTest::addColumn<QStringList>("least");

    // Falling: 1,234 counts as 1234, then the two fives by text, then 3. "12a", "3.0", "n/a" and
    // the entry without a number have no usable integer; they come last in both directions,
    // ordered by text, so reversing one result does not give the other.
    QTest::newRow("grouped, missing and unreadable")
        << QStringList{"b=5", "a=5", "none", "bad=12a", "big=1,234", "f=3", "real=3.0", "na=n/a"}
        << QStringList{"big", "a", "b", "f", "bad", "na", "none", "real"}
        << QStringList{"f", "a", "b", "big", "bad", "na", "none", "real"};
    // Python's int() of the text: blanks around, a sign and "_" between digits.
    QTest::newRow("int() spellings") << QStringList{"p=+5", "s= 12 ", "u=1_0", "m=-1"}
                                     << QStringList{"s", "u", "p", "m"} << QStringList{"m", "p", "u", "s"};
    // Ties are broken by natural text without regard to case, w1 before W2 before w10, and the
    // tie-break stays ascending when the frequency order is descending.
    QTest::newRow("equal frequencies by natural text")
        << QStringList{"w10=2", "W2=2", "w1=2"} << QStringList{"w1", "W2", "w10"} << QStringList{"w1", "W2", "w10"};
    // These are the limits of a signed 64-bit integer. Sorting downwards by negating the value
    // would overflow for the lowest one, and a detour through double would round the highest.
    QTest::newRow("extremes exact") << QStringList{"lo=-9223372036854775808", "hi=9223372036854775807", "z=0"}
                                    << QStringList{"hi", "z", "lo"} << QStringList{"lo", "z", "hi"};
}

void TestSidebarRules::frequency_orders()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, most);
    QFETCH(QStringList, least);
    const std::vector<SortEntry> entries = entries_of(items);
    QCOMPARE(texts_in_order(entries, SidebarOrder::frequency_desc), most);
    QCOMPARE(texts_in_order(entries, SidebarOrder::frequency_asc), least);
    // Integers stored on the item read as they are.
    const FrequencySortKey stored = frequency_sort_key(QVariant(qlonglong(1234)), QStringLiteral("x"), true);
    QVERIFY(!stored.missing);
    QCOMPARE(stored.frequency, std::int64_t(1234));
}

void TestSidebarRules::words_mode_serves_a_table_sort_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");

    QTest::newRow("az") << "az" << 0 << Qt::AscendingOrder;
    QTest::newRow("za") << "za" << 0 << Qt::DescendingOrder;
    QTest::newRow("most frequent") << "frequency_desc" << 1 << Qt::DescendingOrder;
    QTest::newRow("least frequent") << "frequency_asc" << 1 << Qt::AscendingOrder;
    // "original" is a valid key, but the word list does not offer it, so it falls back to the
    // first column ascending just as an unknown key does.
    QTest::newRow("original served as az") << "original" << 0 << Qt::AscendingOrder;
    QTest::newRow("unknown served as az") << "shuffled" << 0 << Qt::AscendingOrder;
}

void TestSidebarRules::words_mode_serves_a_table_sort()
{
    QFETCH(QString, mode);
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    const auto [got_column, got_order] = word_list_sort_for_mode(mode);
    QCOMPARE(got_column, column);
    QCOMPARE(got_order, order);
}

void TestSidebarRules::tab_sheets()
{
    const QString shared = shared_tab_style(QStringLiteral("#B53464"));
    QCOMPARE(shared, QStringLiteral("QTabWidget::tab-bar { alignment: center; } "
                                    "QTabWidget::pane { top: -1px; background: rgb(27, 29, 35); } "
                                    "QTabBar { background: transparent; } "
                                    "QTabBar::tab { background: rgb(27, 29, 35); color: white; height: 24px; "
                                    "padding: 0px 6px; margin: 0px; border: 1px solid rgb(44, 49, 60); } "
                                    "QTabBar::tab:hover { background: rgb(147, 26, 73); margin: 0px; } "
                                    "QTabBar::tab:selected { background: #B53464; margin: 0px; }"));
    // The sidebar's sheet may differ from the shared one in the side padding alone, 2px instead of
    // 6px; a change to another rule of the shared sheet has to show up here as well.
    QCOMPARE(sidebar_tab_style(shared), QString(shared).replace("padding: 0px 6px;", "padding: 0px 2px;"));
    const QString workspace = workspace_tab_style(shared, 9);
    QVERIFY(workspace.startsWith("QTabWidget::tab-bar { alignment: left; left: 9px; } "));
    QVERIFY(workspace.contains("color: white; width: 150px; height: 24px; padding: 0px 6px;"));
    // The width is put in front of the existing height. A second height would mean that the tab
    // rule had been added again instead of changed.
    QCOMPARE(workspace.count("height: 24px;"), 1);
    QVERIFY(workspace.endsWith("QTabBar::tab:hover { background: rgb(147, 26, 73); margin: 0px; } "
                               "QTabBar::tab:selected { background: #B53464; margin: 0px; }"));
}

void TestSidebarRules::scroll_sheet()
{
    const QStringList rules = sidebar_scroll_style().split(QLatin1Char('\n'));
    // The size is checked before the rules are read by index, because a failure here leaves the
    // test before rules[4] could be out of range.
    QCOMPARE(rules.size(), 5);
    QCOMPARE(rules[0], QStringLiteral("QScrollArea#sidebarScroll { background: transparent; border: none; }"));
    QVERIFY(rules[1].contains("QScrollBar:horizontal { background: rgb(52, 59, 72); border: none; height: 10px; "
                              "margin: 2px 4px; border-radius: 4px; }"));
    QVERIFY(rules[2].contains("handle:horizontal { background: rgb(94, 106, 130); min-width: 28px;"));
    QVERIFY(rules[3].startsWith("QScrollArea#sidebarScroll QScrollBar::add-line:horizontal, "
                                "QScrollArea#sidebarScroll QScrollBar::sub-line:horizontal { width: 0px;"));
    QVERIFY(rules[4].contains("sub-page:horizontal { background: transparent; border: none; }"));
}

// No application object is created, which is enough for functions that only compute values and
// text. A test that builds a widget would need QTEST_MAIN.
QTEST_APPLESS_MAIN(TestSidebarRules)
#include "test_sidebar_rules.moc"
