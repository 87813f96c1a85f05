/*
 * Checks WordListTableModel by building small word lists in memory, driving the model through
 * sorts, filters and minimum counts, and comparing the rows, cells and signals it gives with
 * expected values. Qt Test calls each slot ending in _data first and then runs the slot of the
 * same name once per row added there. Most lists are built by plain_model or comparison_model,
 * most views are described by view(), and SignalLog sums up what an attached view would be told.
 * Results are read at two levels: as prepared orderings of source rows, and as the rows shown
 * after filtering. The larger tests compute their expected order themselves with a plain stable
 * sort, so the model is not measured against its own code.
 */
#include "word_list_model_fixture.h"

#include "base/item_roles_and_limits.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

using namespace veldran;
using namespace veldran::test;
using veldran::models::RowList;
using veldran::models::WordListTableModel;

// The macro specialises a Qt template, so it has to stand at global scope and cannot move into the
// anonymous namespace below.
Q_DECLARE_METATYPE(RowList)

namespace {

// Builds the three-column form: word, count and rate. Tooltips and properties stay at their
// defaults, so the model treats the list as a plain one.
std::unique_ptr<WordListTableModel> plain_model(const std::vector<PlainWord> &words)
{
    return std::make_unique<WordListTableModel>(plain_rows(words), plain_headers());
}

// Builds the six-column form: word, A count, A rate, B count, B rate and A - B. The empty tooltip
// map is passed just to reach the properties argument, which makes the model treat the list as a
// comparison.
std::unique_ptr<WordListTableModel> comparison_model(const std::vector<ComparedWord> &words)
{
    return std::make_unique<WordListTableModel>(compared_rows(words), comparison_headers(),
                                                WordListTableModel::HeaderTooltipMap(), comparison_properties());
}

// An option left empty keeps the value the model already has, so view(filter, minimum) changes
// neither column nor order. The filter has no default because an empty text is a real request, to
// clear the filter, while an empty optional leaves it as it was.
WordListTableModel::ViewOptions view(std::optional<QString> filter, std::optional<std::int64_t> minimum = {},
                                     std::optional<int> column = {}, std::optional<Qt::SortOrder> order = {})
{
    WordListTableModel::ViewOptions options;
    options.word_filter = std::move(filter);
    options.minimum_frequency = minimum;
    options.column = column;
    options.order = order;
    return options;
}

// Signals of one operation, reduced to what a view hears.
struct SignalLog {
    // The spies count from construction on, so a log must be created just before the operation
    // under test. A test with several operations needs a new log for each one, or earlier signals
    // would be counted again.
    explicit SignalLog(QAbstractItemModel *model)
        : layout(model, &QAbstractItemModel::layoutChanged), reset(model, &QAbstractItemModel::modelReset)
    {
    }
    // Names a signal only when it came exactly once and alone. Two layout changes without a reset
    // fail the first three checks and come out as "mixed", so a doubled signal fails a test just
    // as a wrong one does.
    QString kind() const
    {
        if (layout.count() == 1 && reset.isEmpty())
            return QStringLiteral("layout");
        if (reset.count() == 1 && layout.isEmpty())
            return QStringLiteral("reset");
        if (reset.isEmpty() && layout.isEmpty())
            return QStringLiteral("none");
        return QStringLiteral("mixed");
    }
    QSignalSpy layout;
    QSignalSpy reset;
};

}  // namespace

// The tests are private slots because Qt Test finds them through the meta-object. A data slot must
// keep the exact name of its test plus _data, or the test runs without its rows.
class TestWordListTableModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before all the others, so the types are registered before the first
    // signal spy is made.
    void initTestCase() { register_model_signal_types(); }
    void orderings_data();
    void orderings();
    void aliases_share_orderings();
    void cell_conversions_data();
    void cell_conversions();
    void nan_sorts_after_numbers();
    void filters_and_minimum_data();
    void filters_and_minimum();
    void shared_cells_count_as_their_own_data();
    void shared_cells_count_as_their_own();
    void view_changes_tell_views();
    void memo_is_emptied_at_the_thirteenth_view();
    void cells_and_headers();
    void sidebar_and_frequencies();
    void release_storage();
    void random_views_match_reference();
    void long_lists_prepared_apart_data();
    void long_lists_prepared_apart();
    void word_order_of_near_words_data();
    void word_order_of_near_words();
};

// An order of 0 stands for ascending and 1 for descending. Words sort by their folded form first
// and by their original form on a tie, which puts Apple before apple, as capital A has the lower
// code.
void TestWordListTableModel::orderings_data()
{
    QTest::addColumn<bool>("comparison");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // Plain: apple 3, Apple 5, Banana 3, cherry 5 in payload order.
    QTest::newRow("word ascending") << false << 0 << 0 << QStringList{"Apple", "apple", "Banana", "cherry"};
    // Only the word column is turned round as a whole. Number columns keep tied rows in ascending
    // word order, as the count rows below show.
    QTest::newRow("word descending is the reversal")
        << false << 0 << 1 << QStringList{"cherry", "Banana", "apple", "Apple"};
    // The two rows of count 3 come first as apple, Banana, then the two of count 5 as Apple,
    // cherry.
    QTest::newRow("count ascending, ties by word key")
        << false << 1 << 0 << QStringList{"apple", "Banana", "Apple", "cherry"};
    // Count 5 now leads, yet Apple still precedes cherry. Reversing the ascending list would give
    // cherry, Apple, Banana, apple instead.
    QTest::newRow("count descending, ties still ascending")
        << false << 1 << 1 << QStringList{"Apple", "cherry", "apple", "Banana"};
    QTest::newRow("rate follows count") << false << 2 << 1 << QStringList{"Apple", "cherry", "apple", "Banana"};
    QTest::newRow("column past the headers is payload order")
        << false << 7 << 0 << QStringList{"apple", "Apple", "Banana", "cherry"};
    // Descending order is requested here on purpose: payload order is not reversed when the column
    // is not a real one.
    QTest::newRow("negative column is payload order")
        << false << -1 << 1 << QStringList{"apple", "Apple", "Banana", "cherry"};

    // Comparison: differences +2.50, -3.00, +1.00, +2.00, -2.00.
    QTest::newRow("A - B ascending by size") << true << 5 << 0 << QStringList{"one", "minus", "plus", "two", "three"};
    // The sign is ignored, so -3.00 ranks above +2.50. The rows minus and plus tie at 2.00 and
    // stay in word order in both directions.
    QTest::newRow("A - B descending by size") << true << 5 << 1 << QStringList{"three", "two", "minus", "plus", "one"};
    // The A counts are 0 for minus, 1 for plus and three, 2 for one and 4 for two. The tie at 1 is
    // settled by the word.
    QTest::newRow("A count ascending") << true << 1 << 0 << QStringList{"minus", "plus", "three", "one", "two"};
    QTest::newRow("B per 1,000 follows B count")
        << true << 4 << 1 << QStringList{"three", "minus", "one", "two", "plus"};
}

void TestWordListTableModel::orderings()
{
    // Each ordering is checked twice: first as the prepared list of source rows, then as the rows
    // shown once sort() has applied it.
    QFETCH(bool, comparison);
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);

    std::unique_ptr<WordListTableModel> model;
    if (comparison) {
        // The difference is a value of its own and does not follow from the counts: two has 4 and
        // 1 but 2.5. Column 5 therefore passes only if the model sorts on the cell itself and does
        // not subtract the counts.
        model = comparison_model({{"two", 4, 1, 2.5},
                                  {"three", 1, 9, -3.0},
                                  {"one", 2, 2, 1.0},
                                  {"plus", 1, 0, 2.0},
                                  {"minus", 0, 3, -2.0}});
    } else {
        model = plain_model({{"apple", 3}, {"Apple", 5}, {"Banana", 3}, {"cherry", 5}});
    }
    // The tester listens to the model and checks the general rules of Qt item models whenever it
    // signals a change, reporting a breach as a failure of the running test.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto sort_order = order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    QCOMPARE(words_of(*model, *model->ordered_source_indices(column, sort_order)), expected);
    model->sort(column, sort_order);
    QCOMPARE(shown_words(*model), expected);
}

void TestWordListTableModel::aliases_share_orderings()
{
    const auto plain = plain_model({{"a", 1}, {"b", 2}});
    // The results are compared without dereferencing them, so this asks for the very same list and
    // not merely equal contents. In a plain list the rate column shares the ordering of the count
    // column instead of holding a second one.
    QVERIFY(plain->ordered_source_indices(2, Qt::AscendingOrder) ==
            plain->ordered_source_indices(1, Qt::AscendingOrder));
    QVERIFY(plain->ordered_source_indices(2, Qt::DescendingOrder) ==
            plain->ordered_source_indices(1, Qt::DescendingOrder));
    // The unfiltered view is the prepared ordering itself.
    plain->sort(1, Qt::DescendingOrder);
    // With no filter and a minimum of 1 there is nothing to leave out, so the view shares the
    // prepared list rather than copying it.
    QVERIFY(plain->visible_source_indices() == plain->ordered_source_indices(1, Qt::DescendingOrder));

    const auto comparison = comparison_model({{"x", 1, 2, -1.0}, {"y", 2, 1, 1.0}});
    QVERIFY(comparison->ordered_source_indices(2, Qt::AscendingOrder) ==
            comparison->ordered_source_indices(1, Qt::AscendingOrder));
    QVERIFY(comparison->ordered_source_indices(4, Qt::DescendingOrder) ==
            comparison->ordered_source_indices(3, Qt::DescendingOrder));
    // Column 4 belongs to the B pair, so it must not be mistaken for an alias of the A count.
    QVERIFY(comparison->ordered_source_indices(4, Qt::AscendingOrder) !=
            comparison->ordered_source_indices(1, Qt::AscendingOrder));

    // Six columns without a true comparison flag: a plain list, so "A - B" is signed and
    // column 4 sorts on its own values.
    word_list_analysis::PropertyMap not_comparison;
    not_comparison.insert_or_assign(QStringLiteral("word_list_comparison"), QString());
    WordListTableModel six(compared_rows({{"x", 1, 2, -3.0}, {"y", 2, 1, 1.0}, {"z", 0, 0, 2.0}}), comparison_headers(),
                           {}, not_comparison);
    QVERIFY(!six.is_comparison());
    // The signed differences -3, 1 and 2 give x, y, z. Sorted by size, as in a true comparison,
    // the result would be y, z, x.
    QCOMPARE(words_of(six, *six.ordered_source_indices(5, Qt::AscendingOrder)), (QStringList{"x", "y", "z"}));
    QVERIFY(six.ordered_source_indices(4, Qt::AscendingOrder) != six.ordered_source_indices(3, Qt::AscendingOrder));
    // A non-empty text counts as true, whatever it says.
    word_list_analysis::PropertyMap text_true;
    text_true.insert_or_assign(QStringLiteral("word_list_comparison"), QStringLiteral("false"));
    WordListTableModel texted(compared_rows({{"x", 1, 2, -3.0}}), comparison_headers(), {}, text_true);
    QVERIFY(texted.is_comparison());
    // Reading the text as a flag does not change the property, which still gives back the text it
    // was set with.
    QCOMPARE(texted.property("word_list_comparison").toString(), QStringLiteral("false"));

    // No headers: only column 0 is prepared; no rows: nothing at all.
    WordListTableModel headless(plain_rows({{"b", 1}, {"a", 1}}));
    QCOMPARE(headless.columnCount(), 0);
    // The rows come back in payload order, b before a, and not alphabetically: with no headers,
    // column 0 lies past the headers too.
    QCOMPARE(words_of(headless, *headless.ordered_source_indices(0, Qt::AscendingOrder)), (QStringList{"b", "a"}));
    WordListTableModel empty(plain_rows({}), plain_headers());
    QVERIFY(empty.ordered_source_indices(1, Qt::AscendingOrder)->empty());
    // The return value tells whether the shown rows changed. A list without rows shows nothing
    // before and after, so even a new filter, minimum and column count as no change.
    QVERIFY(!empty.update_cached_view(view(QStringLiteral("x"), 5, 1)));
    QVERIFY(empty.sidebar_entries().empty());
}

// Each row gives a cell value with its integer and its floating-point reading. Input that cannot
// be read gives 0, and the two readings can differ, as some text is a valid real number but no
// integer.
void TestWordListTableModel::cell_conversions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qlonglong>("as_int");
    QTest::addColumn<double>("as_float");

    QTest::newRow("integer") << QVariant(qlonglong(12)) << 12LL << 12.0;
    QTest::newRow("integer text") << QVariant(QStringLiteral("12")) << 12LL << 12.0;
    QTest::newRow("text with blanks and sign") << QVariant(QStringLiteral(" -7\t")) << -7LL << -7.0;
    QTest::newRow("underscores between digits") << QVariant(QStringLiteral("1_000")) << 1000LL << 1000.0;
    // Underscores are accepted between digits only, so a leading one makes the whole text
    // unreadable and both readings 0.
    QTest::newRow("misplaced underscore") << QVariant(QStringLiteral("_1")) << 0LL << 0.0;
    QTest::newRow("Arabic-Indic digits") << QVariant(QStringLiteral("\u0661\u0662")) << 12LL << 12.0;
    // Text with a decimal point is no integer and reads as 0, not 12. A real number stored as such
    // is truncated toward zero instead, as -3.9 becoming -3 shows further down.
    QTest::newRow("decimal text") << QVariant(QStringLiteral("12.5")) << 0LL << 12.5;
    // A thousands separator is not understood by either conversion, so grouped display text must
    // not be used as the value of a cell.
    QTest::newRow("grouped text") << QVariant(QStringLiteral("1,234")) << 0LL << 0.0;
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << 0LL << 1000.0;
    QTest::newRow("real truncates") << QVariant(-3.9) << -3LL << -3.9;
    QTest::newRow("true") << QVariant(true) << 1LL << 1.0;
    QTest::newRow("no value") << QVariant() << 0LL << 0.0;
    // No integer can hold infinity, so the integer reading falls back to 0 while the
    // floating-point one passes it through.
    QTest::newRow("infinite real") << QVariant(std::numeric_limits<double>::infinity()) << 0LL
                                   << std::numeric_limits<double>::infinity();
}

void TestWordListTableModel::cell_conversions()
{
    QFETCH(QVariant, value);
    QFETCH(qlonglong, as_int);
    QFETCH(double, as_float);

    // Cells are appended one at a time and fill a row from left to right, so three of them make
    // one row here. The shown text is "?" in both number cells, which proves that the conversions
    // read the value and not the text.
    WordListRows rows(3);
    rows.append({"w", "w"});
    rows.append({"?", value});
    rows.append({"?", value});
    QCOMPARE(WordListTableModel::_safe_int(rows[0], 1), as_int);
    QCOMPARE(WordListTableModel::_safe_float(rows[0], 2), as_float);
    // A missing cell counts 0.
    QCOMPARE(WordListTableModel::_safe_int(rows[0], 5), 0LL);
    // A column before the first cell is treated like one past the last, so callers need not check
    // the range.
    QCOMPARE(WordListTableModel::_safe_float(rows[0], -1), 0.0);
    // The row frequency is what _safe_int gives.
    WordListTableModel model(std::make_shared<WordListRows>(rows), plain_headers());
    QCOMPARE(model.row_frequency(0), as_int);
}

// NaN compares false with every number, so a plain less-than would break the ordering a sort
// relies on. The model has to rank such cells explicitly.
void TestWordListTableModel::nan_sorts_after_numbers()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<QString, double>> rates = {{"a", nan}, {"b", 2.0}, {"c", nan}, {"d", -1.0}, {"e", 5.0}};
    // Column 2 aliases column 1; a fourth column sorts on its own values.
    QStringList headers = plain_headers();
    // The fourth header is what makes column 3 a real column. Without it a request for column 3
    // would return payload order and test nothing.
    headers << QStringLiteral("Extra");
    WordListRows wide(4);
    for (const auto &[word, rate] : rates) {
        wide.append({word, word});
        wide.append({"1", 1});
        wide.append({"r", rate});
        wide.append({"r", rate});
    }
    WordListTableModel model(std::make_shared<WordListRows>(wide), headers);
    // The numbers -1, 2 and 5 give d, b, e. The two NaN rows follow and, being tied, go by word as
    // a, c.
    QCOMPARE(words_of(model, *model.ordered_source_indices(3, Qt::AscendingOrder)),
             (QStringList{"d", "b", "e", "a", "c"}));
    // Only the numbers change direction. The NaN rows stay at the end, still as a, c, so unknown
    // values do not lead a descending list.
    QCOMPARE(words_of(model, *model.ordered_source_indices(3, Qt::DescendingOrder)),
             (QStringList{"e", "b", "d", "a", "c"}));
}

// Words and filter are compared in folded form, anywhere in the word. Expected rows are in
// ascending word order, the order in force when nothing else was asked for.
void TestWordListTableModel::filters_and_minimum_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<qlonglong>("minimum");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("capitals find lower case") << "RAB" << 1LL << QStringList{"Crab", "RABBIT"};
    // The sharp s folds to ss, so both spellings have the same key. The tie goes to the original
    // text, where s sorts before the sharp s.
    QTest::newRow("folded sharp s") << "STRASSE" << 1LL << QStringList{"Strasse", "Straße"};
    QTest::newRow("sharp s finds two-letter form") << "ß" << 1LL << QStringList{"Strasse", "Straße"};
    // If the blank were trimmed, the remaining b would also find bar, Crab and RABBIT.
    QTest::newRow("blanks are not trimmed") << " b" << 1LL << QStringList{"ra b"};
    // A minimum below 1 is raised to 1. With no filter text either, the list counts as unfiltered
    // and no row is tested, so even a word of count 0 is shown.
    QTest::newRow("minimum 0 is 1, zero rows shown")
        << "" << 0LL << QStringList{"bar", "Crab", "ra b", "RABBIT", "Strasse", "Straße", "zero"};
    // The word zero contains an o, but once a filter is set each row must also reach the minimum
    // of 1, which its count of 0 does not.
    QTest::newRow("minimum -5 with a filter hides zero") << "o" << -5LL << QStringList{};
    // The minimum is inclusive: the word with count 3 stays.
    QTest::newRow("minimum filters") << "" << 3LL << QStringList{"RABBIT", "Straße"};
    QTest::newRow("no match") << "qq" << 1LL << QStringList{};
}

void TestWordListTableModel::filters_and_minimum()
{
    QFETCH(QString, filter);
    QFETCH(qlonglong, minimum);
    QFETCH(QStringList, expected);

    const auto model =
        plain_model({{"Crab", 2}, {"bar", 1}, {"RABBIT", 4}, {"ra b", 1}, {"Straße", 3}, {"Strasse", 1}, {"zero", 0}});
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->update_cached_view(view(filter, minimum));
    QCOMPARE(shown_words(*model), expected);
    // The model must report the raised value, so a caller that set 0 or -5 reads back at least 1.
    QVERIFY(model->minimum_frequency() >= 1);
}

// A generated list holds one set of frequency cells for all the rows of a small count; its
// rows filter and count as the same rows with cells of their own.
void TestWordListTableModel::shared_cells_count_as_their_own_data()
{
    // The list holds counts 1, 2, 3 and 5, so these minimums cut below, at and above the counts
    // that several rows share, and the last one hides everything.
    QTest::addColumn<qlonglong>("minimum");
    QTest::newRow("every row") << 1LL;
    QTest::newRow("shared count at the edge") << 2LL;
    QTest::newRow("above the shared counts") << 3LL;
    QTest::newRow("none left") << 9LL;
}

void TestWordListTableModel::shared_cells_count_as_their_own()
{
    QFETCH(qlonglong, minimum);
    const std::vector<PlainWord> words{{"a", 2}, {"b", 1}, {"c", 2}, {"d", 5}, {"e", 1}, {"f", 2}, {"g", 3}};
    auto shared = std::make_shared<WordListRows>(3);
    // Maps a count to the number of its stored set of cells, so that later rows of the same count
    // can point to that set.
    std::map<qlonglong, std::uint32_t> rest_of_count;
    for (const PlainWord &entry : words) {
        const qlonglong count = entry.count.toLongLong();
        auto rest = rest_of_count.find(count);
        // The one row of count 3 keeps cells of its own, as a large count does.
        if (rest == rest_of_count.end() || count == 3) {
            // Same scale as the plain rows, where 1234 is shown as 12340.00: a count of 2 gives 2
            // * 1000 / 100 = 20, shown as 20.00.
            const double rate = static_cast<double>(count) * 1000.0 / 100.0;
            rest = rest_of_count.insert_or_assign(count, shared->add_rest({{entry.count.toString(), entry.count},
                                                                            {QString::number(rate, 'f', 2), rate}}))
                       .first;
        }
        // The word cell is stored for each row, with its folded form as the value. Only the cells
        // after it come from the shared set.
        shared->append_row({entry.word, models::casefolded(entry.word)}, rest->second);
    }
    // Seven rows need four sets, one each for the counts 2, 1, 5 and 3. Rows that did not share
    // would bring the number to seven.
    QCOMPARE(shared->rest_count(), size_t{4});

    const auto own = plain_model(words);
    WordListTableModel model(shared, plain_headers());
    own->update_cached_view(view(QString(), minimum));
    model.update_cached_view(view(QString(), minimum));
    QCOMPARE(shown_words(model), shown_words(*own));
    const QStringList all{"a", "b", "c", "d", "e", "f", "g"};
    // The lookup runs while the minimum is in force and still has to find all words, even at 9
    // where no row is shown. Frequencies therefore belong to the list and not to the view.
    const auto counted = model.frequencies_for_words(all);
    for (const PlainWord &entry : words) {
        const auto found = counted.find(entry.word);
        QVERIFY(found != counted.end());
        QCOMPARE(static_cast<qlonglong>(found->second), entry.count.toLongLong());
    }
}

// The signal depends on the rows shown before and after: none if they are equal, a layout change
// if the same number is shown differently, and a reset if the number changes. The blocks share one
// model and build on each other, so their order matters.
void TestWordListTableModel::view_changes_tell_views()
{
    const auto model = plain_model({{"b", 2}, {"a", 5}, {"c", 1}});
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    {
        // The fresh model shows payload order; bringing it in line is a layout change.
        SignalLog log(model.get());
        QVERIFY(model->update_cached_view());
        QCOMPARE(log.kind(), QStringLiteral("layout"));
        QCOMPARE(shown_words(*model), (QStringList{"a", "b", "c"}));
    }
    {
        SignalLog log(model.get());
        // Nothing was asked for and the view is already in line, so a repeated call must stay
        // silent. Otherwise attached views would do needless work.
        QVERIFY(!model->update_cached_view());
        QCOMPARE(log.kind(), QStringLiteral("none"));
    }
    {
        // Counts descending happen to be word order here: nothing to tell.
        SignalLog log(model.get());
        // The counts 5, 2 and 1 belong to a, b and c. The sort column is new but the rows shown
        // are not, and the rows decide.
        model->sort(1, Qt::DescendingOrder);
        QCOMPARE(log.kind(), QStringLiteral("none"));
    }
    {
        SignalLog log(model.get());
        model->sort(1, Qt::AscendingOrder);
        QCOMPARE(log.kind(), QStringLiteral("layout"));
        QCOMPARE(shown_words(*model), (QStringList{"c", "b", "a"}));
    }
    {
        SignalLog log(model.get());
        // Dropping c takes the view from three rows to two, which a layout change cannot express.
        // The two left keep the ascending count order, b before a.
        QVERIFY(model->set_minimum_frequency(2));
        QCOMPARE(log.kind(), QStringLiteral("reset"));
        QCOMPARE(shown_words(*model), (QStringList{"b", "a"}));
    }
    {
        // The minimum stays in force for a later sort.
        SignalLog log(model.get());
        model->sort(0, Qt::AscendingOrder);
        QCOMPARE(log.kind(), QStringLiteral("layout"));
        QCOMPARE(shown_words(*model), (QStringList{"a", "b"}));
    }
    // Comparison: the minimum applies to A plus B.
    const auto comparison = comparison_model({{"x", 3, 4, 0.0}, {"y", 3, 3, 0.0}});
    // The sums are 3 + 4 = 7 for x and 3 + 3 = 6 for y, so just x reaches the minimum, although
    // neither of its counts does so alone.
    comparison->set_minimum_frequency(7);
    QCOMPARE(shown_words(*comparison), QStringList{"x"});
    // Rows set from outside are shown as given, an unknown row as empty cells.
    QVERIFY(model->set_visible_source_indices(RowList{2, 99}));
    QCOMPARE(model->index(1, 0).data(), QVariant());
    // The argument is a row as shown, not a source row: source row 1 is a, with a count of 5,
    // while shown row 1 is the unknown row 99 and gives 0.
    QCOMPARE(model->row_frequency(1), 0LL);
    QVERIFY(!model->set_visible_source_indices(RowList{2, 99}));
}

// Filtered views are remembered by their settings, up to twelve of them. Storing one more clears
// the memory first, so it stays bounded without tracking which view was used last.
void TestWordListTableModel::memo_is_emptied_at_the_thirteenth_view()
{
    std::vector<PlainWord> words;
    for (int i = 0; i < 30; ++i)
        words.push_back({QStringLiteral("w%1").arg(i), i % 7});
    const auto model = plain_model(words);
    // The minimums 2 to 13 make twelve different views. Counts go no higher than 6, so from 7 on
    // the views are empty, yet each is still stored under its own settings.
    for (int minimum = 2; minimum <= 13; ++minimum)
        model->set_minimum_frequency(minimum);
    QCOMPARE(model->filtered_view_count(), size_t(12));
    const auto first = model->visible_source_indices();
    model->set_minimum_frequency(14);
    // The thirteenth view finds the memory full, empties it and is then stored alone.
    QCOMPARE(model->filtered_view_count(), size_t(1));
    // The same filter in the other order is another view.
    model->sort(0, Qt::DescendingOrder);
    QCOMPARE(model->filtered_view_count(), size_t(2));
    // Views without a filter are never stored.
    model->set_minimum_frequency(1);
    // With the minimum back at 1 and no filter the prepared ordering is shown directly, so the
    // count stays at 2.
    QCOMPARE(model->filtered_view_count(), size_t(2));
}

void TestWordListTableModel::cells_and_headers()
{
    word_list_analysis::HeaderTooltipMap tooltips;
    tooltips.insert_or_assign(1, QStringLiteral("exact"));
    WordListTableModel model(plain_rows({{"b", 1234}, {"a", 999}}), plain_headers(), tooltips);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Counts are shown with a comma between thousands, while the two roles checked below return
    // the bare number, so exports and calculations need not parse the shown text.
    QCOMPARE(model.index(0, 1).data(), QVariant("1,234"));
    QCOMPARE(model.index(1, 1).data(), QVariant("999"));
    QCOMPARE(model.index(0, 1).data(CSV_VALUE_ROLE).toLongLong(), 1234LL);
    QCOMPARE(model.index(0, 1).data(Qt::UserRole).toLongLong(), 1234LL);
    QCOMPARE(model.index(0, 2).data(), QVariant("12340.00"));
    // The export role answers for the count but not for the rate or the word, so a caller has to
    // cope with an empty value there.
    QCOMPARE(model.index(0, 2).data(CSV_VALUE_ROLE), QVariant());
    QCOMPARE(model.index(0, 0).data(CSV_VALUE_ROLE), QVariant());
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(model.index(1, column).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    QCOMPARE(model.index(0, 0).data(Qt::FontRole), QVariant());
    QCOMPARE(model.index(0, 0).data(WORD_LIST_FREQUENCY_ROLE), QVariant());
    QCOMPARE(model.headerData(3, Qt::Horizontal), QVariant());
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QVariant("exact"));
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::ToolTipRole), QVariant());
    model.sort(0, Qt::AscendingOrder);
    // Row labels number the positions shown, starting at 1. After the sort, a from source row 1 is
    // on top and is labelled 1, not 2.
    QCOMPARE(model.headerData(0, Qt::Vertical), QVariant(1));
    QCOMPARE(model.index(0, 0).data(), QVariant("a"));
    // A table has no child rows, so any valid parent must report zero rows and columns. Qt's views
    // and the model tester depend on this.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
}

// An entry pairs a word with its total of A and B, even when the order comes from the A count
// alone. The totals here are 5 for c, 10 for a, 4 for b and 1 for d.
void TestWordListTableModel::sidebar_and_frequencies()
{
    const auto model = comparison_model({{"c", 5, 0, 0.0}, {"a", 1, 9, 0.0}, {"b", 3, 1, 0.0}, {"d", 1, 0, 0.0}});
    using Entries = std::vector<WordListTableModel::SidebarEntry>;
    // Ordered by the A count, carrying A plus B.
    QCOMPARE(model->sidebar_entries(1, Qt::DescendingOrder), (Entries{{"c", 5}, {"b", 4}, {"a", 10}, {"d", 1}}));
    // A limit of 0 still yields one entry, the same as the limit of 1 below.
    QCOMPARE(model->sidebar_entries(0, Qt::AscendingOrder, 0), (Entries{{"a", 10}}));
    QCOMPARE(model->sidebar_entries(0, Qt::AscendingOrder, 1), (Entries{{"a", 10}}));
    // The row list only selects. Rows 3 and 0 are d and c, but the entries come in the requested
    // word order, c first.
    QCOMPARE(model->sidebar_entries(0, Qt::AscendingOrder, 5, std::vector<int>{3, 0}), (Entries{{"c", 5}, {"d", 1}}));
    // An empty row list means no rows at all, which differs from leaving the argument out to use
    // the whole list.
    QCOMPARE(model->sidebar_entries(0, Qt::AscendingOrder, 5, std::vector<int>{}), Entries{});

    // The repeated b is answered once, A does not match the word a because the lookup respects
    // case, and the unknown zz is left out rather than reported as 0. That leaves two entries.
    const auto frequencies = model->frequencies_for_words({"b", "b", "A", "zz", "d"});
    QCOMPARE(frequencies.size(), size_t(2));
    QCOMPARE(frequencies.value("b"), 4LL);
    QCOMPARE(frequencies.value("d"), 1LL);
    QVERIFY(model->frequencies_for_words({}).empty());
}

void TestWordListTableModel::release_storage()
{
    const auto model = plain_model({{"a", 1}, {"b", 2}});
    word_list_analysis::CandidateFileMap candidates;
    candidates.insert_or_assign(QStringLiteral("a"), QStringList{"f.txt"});
    // This second holder outlives the release, which lets the test tell dropping a shared map from
    // clearing it.
    const word_list_analysis::UnitCandidateFilesPtr shared_candidates =
        word_list_analysis::held_candidate_files(candidates);
    model->word_file_candidates = shared_candidates;
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    model->release_storage();
    // A second release must do no harm, so callers need not remember whether storage was already
    // given up.
    model->release_storage();
    // The release is silent: the row count falls to 0 without a reset signal.
    QVERIFY(reset.isEmpty());
    // The model lets go of the shared hints without emptying them for their other holders.
    QCOMPARE(shared_candidates->find(QStringLiteral("a")).value_or(QStringList()), QStringList{"f.txt"});
    QVERIFY(!model->word_file_candidates);
    QCOMPARE(model->rowCount(), 0);
    // Only the rows go. Column count and header texts survive the release, and later requests for
    // orderings, sidebar entries or records give empty results.
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal), QVariant("Word"));
    QVERIFY(model->ordered_source_indices(1, Qt::AscendingOrder)->empty());
    QVERIFY(model->sidebar_entries().empty());
    QCOMPARE(model->source_record(0).size(), size_t(0));
}

// Random views against a plain reference: the rows shown and the signal a view hears.
void TestWordListTableModel::random_views_match_reference()
{
    // The fixed seed makes every run use the same words and steps, so a failure can be repeated.
    // Adding, removing or moving a draw changes all that follow.
    QRandomGenerator random(20261217);
    // The pieces are picked to collide: the sharp s and ss fold alike, capitals meet small
    // letters, and the emoji takes two UTF-16 units, so comparing by unit and by code point can
    // differ.
    const QStringList alphabet = {"a", "B", "ß", "ss", "é", "E", "😀", " "};
    std::vector<ComparedWord> words;
    for (int i = 0; i < 120; ++i) {
        QString word;
        const int length = 1 + random.bounded(4);
        for (int j = 0; j < length; ++j)
            word += alphabet.at(random.bounded(alphabet.size()));
        // Small ranges force many ties and some zero totals. Differences run from -2.5 to 2.5 in
        // halves. The braces evaluate their entries left to right, which keeps the draws in a
        // fixed order.
        words.push_back({word, random.bounded(6), random.bounded(6), (random.bounded(11) - 5) / 2.0});
    }
    const auto model = comparison_model(words);
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Restates the word order independently of the model: folded code points first, then the
    // unfolded words when these are equal.
    auto key_less = [&](size_t a, size_t b) {
        const auto fa = models::casefolded_code_points(words[a].word);
        const auto fb = models::casefolded_code_points(words[b].word);
        if (fa != fb)
            return fa < fb;
        return u(words[a].word) < u(words[b].word);
    };
    // Columns 1 and 2 share one value and 3 and 4 another, as rates follow their counts. The
    // default case serves column 5, which is ranked by size without its sign.
    auto value_of = [&](size_t row, int column) -> double {
        switch (column) {
        case 1:
        case 2:
            return double(words[row].a);
        case 3:
        case 4:
            return double(words[row].b);
        default:
            return std::fabs(words[row].difference);
        }
    };
    // Computes the rows to show the slow way: order the whole list, then drop what does not pass.
    // Filtering after sorting keeps the order of the rows that remain.
    auto reference = [&](const QString &filter, qlonglong minimum, int column, int order) {
        std::vector<size_t> rows(words.size());
        std::iota(rows.begin(), rows.end(), size_t(0));
        if (column == 0) {
            std::stable_sort(rows.begin(), rows.end(), key_less);
            // Random words can repeat exactly. Such twins keep payload order in the stable sort
            // and are swapped by this reversal, which the model has to match.
            if (order == 1)
                std::reverse(rows.begin(), rows.end());
        } else if (column >= 1 && column <= 5) {
            std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
                // Negating the value turns the numbers round but leaves the tie-break by word
                // ascending. Reversing the finished list would turn the ties round as well.
                const double va = value_of(a, column) * (order == 1 ? -1 : 1);
                const double vb = value_of(b, column) * (order == 1 ? -1 : 1);
                if (va != vb)
                    return va < vb;
                return key_less(a, b);
            });
        }
        const auto needle = models::casefolded_code_points(filter);
        const qlonglong floor = std::max<qlonglong>(1, minimum);
        RowList shown;
        for (size_t row : rows) {
            // Without filter and raised minimum every row is shown, even one whose counts add up
            // to 0. As soon as either is set, such a row fails the total check below.
            const bool unfiltered = needle.empty() && floor == 1;
            const bool passes = words[row].a + words[row].b >= floor &&
                                models::casefolded_code_points(words[row].word).find(needle) != std::u32string::npos;
            if (unfiltered || passes)
                shown.push_back(int(row));
        }
        return shown;
    };

    // These four mirror the settings the model remembers and must start at its defaults: no
    // filter, minimum 1, word column, ascending.
    QString filter;
    qlonglong minimum = 1;
    int column = 0;
    int order = 0;
    for (int step = 0; step < 300; ++step) {
        // Each step sets a single option, so a match with the reference also proves that the model
        // kept the other three from earlier steps.
        WordListTableModel::ViewOptions options;
        switch (random.bounded(4)) {
        case 0:
            // One time in three the filter is cleared. Otherwise it is put in capitals, so it
            // matches small letters only if both sides are folded.
            filter = random.bounded(3) == 0 ? QString() : alphabet.at(random.bounded(alphabet.size())).toUpper();
            options.word_filter = filter;
            break;
        case 1:
            // Draws from -2 to 8, as the upper bound is excluded, which covers minimums that must
            // be raised to 1.
            minimum = random.bounded(-2, 9);
            options.minimum_frequency = minimum;
            break;
        case 2:
            // Draws from -1 to 6, so both ends lie outside the six columns and must give payload
            // order.
            column = random.bounded(-1, 7);
            options.column = column;
            break;
        default:
            order = random.bounded(2);
            options.order = order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
            break;
        }
        // Copied before the update, because the rows shown earlier are needed afterwards to work
        // out the expected signal.
        const RowList before = *model->visible_source_indices();
        const RowList expected = reference(filter, minimum, column, order);
        SignalLog log(model.get());
        const bool changed = model->update_cached_view(options);
        QCOMPARE(*model->visible_source_indices(), expected);
        QCOMPARE(changed, before != expected);
        // Equal rows mean no signal even when the settings changed, for example when two different
        // filters both match nothing.
        const QString expected_kind = before == expected                 ? QStringLiteral("none")
                                      : before.size() == expected.size() ? QStringLiteral("layout")
                                                                         : QStringLiteral("reset");
        QCOMPARE(log.kind(), expected_kind);
    }
}

// One flag chooses the order in which the rows arrive, the other who prepares the orderings. The
// results must not depend on either.
void TestWordListTableModel::long_lists_prepared_apart_data()
{
    QTest::addColumn<bool>("alphabetical");
    QTest::addColumn<bool>("handed_over");
    // Long enough to be prepared on several threads, arriving in either order a run gives.
    QTest::newRow("alphabetical, prepared by the run") << true << true;
    QTest::newRow("by frequency, prepared by the run") << false << true;
    QTest::newRow("by frequency, prepared by the model") << false << false;
}

void TestWordListTableModel::long_lists_prepared_apart()
{
    QFETCH(bool, alphabetical);
    QFETCH(bool, handed_over);
    QRandomGenerator random(4417);
    const QStringList letters = {"a", "B", "c", "é", "E", "ß", "s"};
    std::vector<PlainWord> words;
    for (int i = 0; i < 20000; ++i) {
        QString word;
        for (int j = 0; j < 4; ++j)
            word += letters.at(random.bounded(letters.size()));
        // The running number makes each word unique even after folding, so the expected order has
        // no ties left. Just 40 different counts for 20000 rows leave long runs of equal counts to
        // be put in word order.
        words.push_back({word + QString::number(i), qlonglong(random.bounded(40))});
    }
    const auto count_of = [](const PlainWord &entry) { return entry.count.toLongLong(); };
    std::stable_sort(words.begin(), words.end(), [](const PlainWord &a, const PlainWord &b) {
        const auto fa = models::casefolded_code_points(a.word);
        const auto fb = models::casefolded_code_points(b.word);
        return fa != fb ? fa < fb : u(a.word) < u(b.word);
    });
    // Saved before the rows may be rearranged by count, as the expected orders further down all
    // start from the alphabetical list.
    const std::vector<PlainWord> by_word = words;
    if (!alphabetical) {
        // The stable sort keeps words of equal count alphabetical, so the rows arrive as a list
        // ordered by frequency would.
        std::stable_sort(words.begin(), words.end(),
                         [&](const PlainWord &a, const PlainWord &b) { return count_of(a) > count_of(b); });
    }
    const auto rows = plain_rows(words);
    // The orderings are either worked out ahead and handed to the constructor, or an empty
    // preparation leaves that work to the model.
    WordListTableModel model(rows, plain_headers(), {}, {},
                             handed_over ? WordListTableModel::prepare(*rows, 3, false)
                                         : models::WordListTablePreparation());

    // Equal counts keep the alphabetical order in both directions.
    const auto words_in = [&](auto less) {
        // Sorts a fresh copy of the alphabetical list. Because the sort is stable, rows the
        // comparison calls equal stay alphabetical whichever way the counts run.
        std::vector<PlainWord> ordered = by_word;
        std::stable_sort(ordered.begin(), ordered.end(), less);
        QStringList out;
        for (const PlainWord &entry : ordered)
            out << entry.word;
        return out;
    };
    // A comparison that is false for every pair treats all rows as equal, so the alphabetical list
    // comes back unchanged.
    const QStringList ascending = words_in([](const PlainWord &, const PlainWord &) { return false; });
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(words_of(model, *model.ordered_source_indices(0, Qt::AscendingOrder)), ascending);
    QCOMPARE(words_of(model, *model.ordered_source_indices(0, Qt::DescendingOrder)), descending);
    QCOMPARE(words_of(model, *model.ordered_source_indices(1, Qt::AscendingOrder)),
             words_in([&](const PlainWord &a, const PlainWord &b) { return count_of(a) < count_of(b); }));
    QCOMPARE(words_of(model, *model.ordered_source_indices(1, Qt::DescendingOrder)),
             words_in([&](const PlainWord &a, const PlainWord &b) { return count_of(a) > count_of(b); }));
    QVERIFY(model.ordered_source_indices(2, Qt::DescendingOrder) ==
            model.ordered_source_indices(1, Qt::DescendingOrder));
    // No sort was applied to this model, so its first row is still the first one that arrived.
    QCOMPARE(model.row_frequency(0), count_of(words.front()));
}

void TestWordListTableModel::word_order_of_near_words_data()
{
    QTest::addColumn<bool>("arrives_sorted");
    QTest::newRow("arriving in word order") << true;
    QTest::newRow("arriving reversed") << false;
}

// Words whose folded keys share prefixes, tie or differ only past their ASCII part: the word
// order is the same whether the rows arrive in it (and are taken as they are) or are sorted.
void TestWordListTableModel::word_order_of_near_words()
{
    QFETCH(bool, arrives_sorted);
    // Includes the empty word, words that are the start of others, an accent as one letter and as
    // a separate mark, and spellings that fold alike. A sort that compares only the first few
    // characters would misplace some of these.
    QStringList words = {"ab",      "abc",     "AB",     "aB",       "ABé",   "abÉ",   "ab\u0301", "a",
                         "A",       "é",       "e",      "z",        "straße", "STRASSE", "strasse", "Straße",
                         "ss",      "ß",       "ǆ",      "Ǆ",        "abcd",  "abC",   "",          "😀",
                         "ab😀",    "abz"};
    QStringList expected = words;
    std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const auto fa = models::casefolded_code_points(a);
        const auto fb = models::casefolded_code_points(b);
        return fa != fb ? fa < fb : u(a) < u(b);
    });
    QStringList arriving = expected;
    // Reversed rows cannot be taken as they are, so this case makes the model sort them.
    if (!arrives_sorted)
        std::reverse(arriving.begin(), arriving.end());
    std::vector<PlainWord> rows;
    for (const QString &word : arriving)
        rows.push_back({word, qlonglong(1)});
    const auto model = plain_model(rows);
    QCOMPARE(words_of(*model, *model->ordered_source_indices(0, Qt::AscendingOrder)), expected);
    // The folded words a filter reads are there either way.
    QVERIFY(model->set_word_filter(QStringLiteral("SS")));
    // The folded filter ss finds the four spellings of strasse, the word ss and the lone sharp s,
    // six in all. Every count is 1, so the minimum hides none of them.
    QCOMPARE(model->rowCount(), 6);
}

// Runs the tests with a core application and no display, which is enough as no widgets are
// created. The generated file is included afterwards because a class with Q_OBJECT declared in a
// source file needs its meta-object code compiled along with it.
QTEST_GUILESS_MAIN(TestWordListTableModel)
#include "test_word_list_table_model.moc"
