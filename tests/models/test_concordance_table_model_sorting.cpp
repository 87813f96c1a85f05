// Sorting the concordance table model: lazy token and segment orders over compact rows,
// key sorts over plain rows, the return to the search order, and seeded comparisons with
// a model that keeps one plain record per row.

#include "concordance_model_fixture.h"

#include "base/natural_sort_key.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>
#include <random>

using namespace veldran::test;
using veldran::CodePointText;
using veldran::natural_text_sort_key;
using veldran::NaturalSortKey;
using veldran::concordance::ConcordanceIndexedRows;
using veldran::models::ConcordanceResultRows;
using veldran::models::line_sort_key;
using veldran::models::LineSortKey;

namespace {

// Reads an order through size() and item(i), so the tests compare rows and not the form the order
// is held in. item(i) is the base row shown at place i: {3, 1, 0, 2} puts row 3 first.
std::vector<int64_t> positions(const veldran::concordance::ConcordanceRowOrder &order)
{
    std::vector<int64_t> out;
    for (size_t i = 0; i < order.size(); ++i) {
        out.push_back(order.item(i));
    }
    return out;
}

// Two files of talk with speaker turns (one turn before any match, codes in two cases),
// lines 9, 10 and 11, and a third file without turns.
std::vector<LazyFile> talk_files()
{
    // Across the three files the matches number 0 to 10: 0 is "a" before the first turn, 1-2 "b c"
    // under S2, 3-4 "d e" under s2, 5-7 "f g h" under S10, 8-9 "i j" in the second file and 10 "k"
    // in the third. Expected orders further down are written in these numbers, so a match added or
    // removed here shifts them.
    LazyFile first;
    first.name = QStringLiteral("file10.txt");
    //                 0         1         2         3         4
    //                 012345678901234567890123456789012345678901234
    first.text = QStringLiteral("pre a *S2: b c\n*s2: d e\n*S10: f g h");
    // Spans are half-open code point offsets, counted with the ruler above: {4, 5} is the "a" and
    // {34, 35} the final "h". A line feed takes one place, so the second line starts at 15, right
    // after the feed at 14.
    first.spans = {{4, 5}, {11, 12}, {13, 14}, {20, 21}, {22, 23}, {30, 31}, {32, 33}, {34, 35}};
    first.line_starts = {0, 15, 24};
    first.line_numbers = {9, 10, 11};
    first.speaker_starts = {6, 15, 24};
    first.speakers = QStringList{"S2", "s2", "S10"};
    LazyFile second;
    second.name = QStringLiteral("file2.txt");
    second.text = QStringLiteral("*S10: i j");
    second.spans = {{6, 7}, {8, 9}};
    second.line_numbers = {10};
    second.speaker_starts = {0};
    second.speakers = QStringList{"S10"};
    LazyFile third;
    third.name = QStringLiteral("File2.txt");
    third.text = QStringLiteral("k");
    third.spans = {{0, 1}};
    third.line_numbers = {2};
    return {first, second, third};
}

// The key a materialised row sorts by in a column.
struct RowKey {
    // Tells which of the two keys is filled. The comparison looks at the left key's flag and not
    // at the right one's, so both keys must come from the same column.
    bool line = false;
    LineSortKey line_key;
    NaturalSortKey natural;
    friend bool operator<(const RowKey &a, const RowKey &b)
    {
        return a.line ? a.line_key < b.line_key : a.natural < b.natural;
    }
};

// Works the key out anew from the row and the model's files, without the model's own sorting or
// stored keys, which is what makes it a check on them. Column 5 gives the line number, 0 the
// speaker and 4 the file name. Another column falls through to the token text, so context and
// check columns are not to be passed in.
RowKey key_of(const ConcordanceTableModel &model, const ConcordanceRow &row, int column)
{
    RowKey key;
    if (column == 5) {
        key.line = true;
        key.line_key = line_sort_key(QVariant::fromValue<qlonglong>(row.line_number));
        return key;
    }
    QString value;
    if (column == 0) {
        value = row.speaker;
    } else if (row.file_index >= 0 && row.file_index < static_cast<int64_t>(model.files()->size())) {
        const auto &record = model.files()->at(static_cast<size_t>(row.file_index));
        value = column == 4
                    ? record.name
                    : record.text.to_qstring(static_cast<size_t>(row.start), static_cast<size_t>(row.end - row.start));
    }
    // A row whose file_index points outside the files keeps the null string it started with, so it
    // sorts together with empty names and tokens.
    key.natural = natural_text_sort_key(value);
    return key;
}

// The original order numbers of `rows` stably sorted by the column's key.
std::vector<int64_t> stable_sorted(const ConcordanceTableModel &model, std::vector<ConcordanceRow> rows, int column,
                                   bool descending)
{
    // Descending swaps the arguments instead of reversing the result, so rows with equal keys keep
    // their incoming order both ways. For "the", "Cat", "The", "apple" that gives 0, 2, 1, 3;
    // turning the ascending order round would give 2, 0, 1, 3.
    std::stable_sort(rows.begin(), rows.end(), [&](const ConcordanceRow &a, const ConcordanceRow &b) {
        return descending ? key_of(model, b, column) < key_of(model, a, column)
                          : key_of(model, a, column) < key_of(model, b, column);
    });
    std::vector<int64_t> out;
    for (const ConcordanceRow &row : rows) {
        out.push_back(row.original_order);
    }
    return out;
}

std::vector<int64_t> current_orders(const ConcordanceTableModel &model)
{
    std::vector<int64_t> out;
    for (qlonglong value : original_orders(model)) {
        out.push_back(value);
    }
    return out;
}

// Random lazy files: words from a small vocabulary in several cases, turns and lines at
// random places (some before the first match), sometimes no turns at all. `wide` adds
// line numbers far apart (negative, past 65,535, past 32 bits) and more speakers than a
// sort keeps in mind, each name a string of its own.
std::vector<LazyFile> random_files(std::mt19937 &random, bool wide = false)
{
    // These numbers would upset a sort that packs line numbers into 16 or 32 bits or takes them as
    // unsigned: 65,535 and 65,536 lie on either side of the 16-bit limit, and -5 has to come
    // before 0.
    static const std::vector<int64_t> far_numbers = {-5, 0, 65535, 65536, int64_t{1} << 40};
    static const QStringList vocabulary = {"the", "The", "THE", "cat", "Cat", "a10", "a9", "a09", "x", "ß", "SS"};
    static const QStringList codes = {"S1", "s1", "S2", "S10", "A", "a", ""};
    std::vector<LazyFile> files;
    // Draws come from the one generator in a fixed order, so with the same standard library a seed
    // gives the same files again. An added or moved draw changes what later ones yield. Zero
    // files, and files of zero words, are both possible.
    const int file_count = std::uniform_int_distribution<int>(0, 5)(random);
    for (int f = 0; f < file_count; ++f) {
        QStringList words;
        const int word_count = std::uniform_int_distribution<int>(0, 30)(random);
        for (int w = 0; w < word_count; ++w) {
            words << vocabulary.at(std::uniform_int_distribution<int>(0, vocabulary.size() - 1)(random));
        }
        LazyFile file = words_file(words);
        file.name = QStringLiteral("F%1.txt").arg(std::uniform_int_distribution<int>(0, 12)(random));
        // One more than the number of code points, so a line or turn may start at the end of the
        // text or past it and cover no match. An empty text gives 1, which keeps the range from 1
        // to length valid.
        const auto length = static_cast<uint32_t>(file.text.toUcs4().size() + 1);
        // A first line starting at 0 gives a match a line whatever the cuts are. The speaker
        // starts get no such entry, which leaves room for matches before the first turn.
        std::vector<uint32_t> line_starts{0};
        std::vector<uint32_t> speaker_starts;
        for (int cut = std::uniform_int_distribution<int>(0, 6)(random); cut > 0; --cut) {
            line_starts.push_back(std::uniform_int_distribution<uint32_t>(1, length)(random));
        }
        if (random() % 4 != 0) {
            for (int cut = std::uniform_int_distribution<int>(1, 6)(random); cut > 0; --cut) {
                speaker_starts.push_back(std::uniform_int_distribution<uint32_t>(0, length)(random));
            }
        }
        std::sort(line_starts.begin(), line_starts.end());
        std::sort(speaker_starts.begin(), speaker_starts.end());
        file.line_starts = line_starts;
        file.line_numbers.clear();
        for (size_t i = 0; i < line_starts.size(); ++i) {
            // Numbers are drawn without regard to position, so a later line may have a smaller
            // number or repeat one. Outside wide mode the first test is skipped and takes no draw,
            // so the two modes part ways for the same seed.
            file.line_numbers.push_back(
                wide && random() % 3 == 0
                    ? far_numbers.at(std::uniform_int_distribution<size_t>(0, far_numbers.size() - 1)(random))
                    : std::uniform_int_distribution<int64_t>(1, 12)(random));
        }
        file.speaker_starts = speaker_starts;
        for (size_t i = 0; i < speaker_starts.size(); ++i) {
            file.speakers << (wide && random() % 2 == 0
                                  ? QStringLiteral("S%1").arg(std::uniform_int_distribution<int>(1, 20)(random))
                                  : codes.at(std::uniform_int_distribution<int>(0, codes.size() - 1)(random)));
        }
        if (random() % 8 == 0) {
            file.without_record = true;
        }
        files.push_back(file);
    }
    return files;
}

}  // namespace

class TestConcordanceTableModelSorting : public QObject {
    Q_OBJECT

private slots:
    void token_orders();
    void token_orders_cache();
    void segment_orders_data();
    void segment_orders();
    void short_line_table_throws();
    void line_keys_data();
    void line_keys();
    void key_sorts();
    void restore_search_order();
    void lazy_orders_match_stable_sorts_data();
    void lazy_orders_match_stable_sorts();
    void operations_agree_with_per_row_model();
};

void TestConcordanceTableModelSorting::token_orders()
{
    auto model = lazy_model({words_file({"the", "Cat", "The", "apple"})});
    const auto orders = model->_lazy_sort_orders(2);
    QVERIFY(orders);
    // The order is apple, Cat, then "the" and "The", which are equal once case is ignored and so
    // stay 0, 2. Descending moves the groups but again keeps that pair as 0, 2.
    QCOMPARE(positions(orders->ascending), (std::vector<int64_t>{3, 1, 0, 2}));
    QCOMPARE(positions(orders->descending), (std::vector<int64_t>{0, 2, 1, 3}));

    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy pages(model.get(), &ConcordanceTableModel::pageStateChanged);
    model->sort_rows(2, Qt::DescendingOrder);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(original_orders(*model), (QList<qlonglong>{0, 2, 1, 3}));
    QVERIFY(!model->rows_are_original_order());

    // A block without a record: empty tokens, first ascending and last descending.
    LazyFile lost = words_file({"zz", "aa"});
    // Rows 2 and 3 hold "zz" and "aa", but without a record their text cannot be read. They tie as
    // empty and stay 2, 3, where their words would have given 3, 2.
    lost.without_record = true;
    auto missing = lazy_model({words_file({"b", "a"}), lost});
    QCOMPARE(positions(missing->_lazy_sort_orders(2)->ascending), (std::vector<int64_t>{2, 3, 1, 0}));
    QCOMPARE(positions(missing->_lazy_sort_orders(2)->descending), (std::vector<int64_t>{0, 1, 2, 3}));

    // Context and check columns have no order; nor have plain rows.
    for (int column : {1, 3, 6, 9}) {
        QVERIFY(!model->_lazy_sort_orders(column));
    }
    QVERIFY(!plain_model(3)->_lazy_sort_orders(2));
    // Having no files differs from having no order: the result must be non-null with zero entries.
    // The model is a temporary that ends with this statement, so the returned pointer has to keep
    // the orders alive by itself.
    const auto empty = lazy_model({})->_lazy_sort_orders(2);
    QVERIFY(empty);
    QCOMPARE(empty->ascending.size(), size_t(0));
}

// Tells cached orders from new ones by address. That works because `first` and `again` stay held:
// once an order is freed, the next could get the same address and look like the old one. The steps
// show room for one column's orders: asking for the speaker column pushes the token orders out,
// and the next request for tokens builds equal orders in a new object.
void TestConcordanceTableModelSorting::token_orders_cache()
{
    auto model = lazy_model({words_file({"b", "a", "c"})});
    const auto first = model->_lazy_sort_orders(2);
    QCOMPARE(model->_lazy_sort_orders(2).get(), first.get());
    model->sort_rows(2, Qt::AscendingOrder);  // installs a view over the same base
    QCOMPARE(model->_lazy_sort_orders(2).get(), first.get());
    const auto speaker = model->_lazy_sort_orders(0);
    QVERIFY(speaker.get() != first.get());
    const auto again = model->_lazy_sort_orders(2);
    QVERIFY(again.get() != first.get());
    QCOMPARE(positions(again->ascending), positions(first->ascending));
    // New rows mean new orders.
    auto other = lazy_model({words_file({"b", "a", "c"})});
    QVERIFY(other->replace_results_from(model.get()));
    QVERIFY(other->_lazy_sort_orders(2).get() != again.get());
}

void TestConcordanceTableModelSorting::segment_orders_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<qlonglong>>("ascending");
    QTest::addColumn<QList<qlonglong>>("descending");

    // Rows: 0 before the first turn; 1-4 S2 (two turns, two cases); 5-7 and 8-9 S10; 10 no turns.
    QTest::newRow("speaker") << 0 << QList<qlonglong>{0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                             << QList<qlonglong>{5, 6, 7, 8, 9, 1, 2, 3, 4, 0, 10};
    // Lines: 0-2 line 9, 3-4 line 10, 5-7 line 11, 8-9 line 10, 10 line 2.
    QTest::newRow("line") << 5 << QList<qlonglong>{10, 0, 1, 2, 3, 4, 8, 9, 5, 6, 7}
                          << QList<qlonglong>{5, 6, 7, 3, 4, 8, 9, 0, 1, 2, 10};
    // Sources file10, file2, File2: the last two are one group.
    QTest::newRow("source") << 4 << QList<qlonglong>{8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7}
                            << QList<qlonglong>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

void TestConcordanceTableModelSorting::segment_orders()
{
    QFETCH(int, column);
    auto model = lazy_model(talk_files());
    QCOMPARE(model->total_row_count(), int64_t(11));
    model->sort_rows(column, Qt::AscendingOrder);
    QTEST(original_orders(*model), "ascending");
    model->sort_rows(column, Qt::DescendingOrder);
    QTEST(original_orders(*model), "descending");
    // The right rows alone would not show how the order is stored, so ranges() must be set as well
    // after a segment sort.
    QVERIFY(model->_lazy_sort_orders(column)->ascending.ranges());
}

void TestConcordanceTableModelSorting::short_line_table_throws()
{
    std::vector<LazyFile> files = talk_files();
    files[0].line_starts = {0, 15};  // three line numbers, two starts
    auto model = lazy_model(files);
    // A token sort first puts a sorted view and a cached order in place, so that the failed sort
    // has something it could spoil.
    model->sort_rows(2, Qt::AscendingOrder);
    const auto shown = model->rows();
    const auto cached = model->_lazy_sort_orders(2);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    // The third line number has no start to go with it, so building the line order throws. The
    // build must come before the reset, the change of rows and the loss of the cached token
    // orders; otherwise a caller that catches the error would be left with a half-changed table.
    QVERIFY_EXCEPTION_THROWN(model->sort_rows(5, Qt::AscendingOrder), veldran::text_processing::IndexError);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(model->rows().get(), shown.get());
    QCOMPARE(model->_lazy_sort_orders(2).get(), cached.get());
}

// Together the pairs pin one order: numbers by value, then whatever does not read as a number.
// Text that reads as an integer counts as a number, so "9" comes before 10, although as text "10"
// would come first.
void TestConcordanceTableModelSorting::line_keys_data()
{
    QTest::addColumn<QVariant>("smaller");
    QTest::addColumn<QVariant>("greater");

    QTest::newRow("9 < 10") << QVariant(9) << QVariant(10);
    QTest::newRow("text 9 < int 10") << QVariant("9") << QVariant(10);
    QTest::newRow("signed text with spaces") << QVariant(" -3 ") << QVariant(2);
    QTest::newRow("float cut toward zero") << QVariant(-2.7) << QVariant("-1");
    QTest::newRow("numbers before text") << QVariant(1000000) << QVariant("x");
    QTest::newRow("empty text after numbers") << QVariant(5) << QVariant("");
    QTest::newRow("none after numbers") << QVariant(5) << QVariant();
    QTest::newRow("non-numbers by natural key") << QVariant("x2") << QVariant("X10");
    QTest::newRow("Arabic-Indic digits") << QVariant(QString::fromUtf8("\u0663")) << QVariant(4);
}

void TestConcordanceTableModelSorting::line_keys()
{
    QFETCH(QVariant, smaller);
    QFETCH(QVariant, greater);
    QVERIFY(line_sort_key(smaller) < line_sort_key(greater));
    QVERIFY(!(line_sort_key(greater) < line_sort_key(smaller)));
    // These hold whatever the data row is. A single underscore between digits is accepted, so
    // "1_0" is 10, while the doubled one in "1__0" turns the value into text. Empty text and a
    // null variant share one key.
    QVERIFY(line_sort_key(QVariant("1_0")) == line_sort_key(QVariant(10)));
    QVERIFY(line_sort_key(QVariant("")) == line_sort_key(QVariant()));
    QVERIFY(line_sort_key(QVariant("1__0")).text);
}

void TestConcordanceTableModelSorting::key_sorts()
{
    // Plain rows: speakers S10, s2, S2, "", S10; sources file10, file2, File2.
    std::vector<LazyFile> files = talk_files();
    auto lazy = lazy_rows_of(files);
    std::vector<ConcordanceRow> rows = lazy->to_list();
    auto model = std::make_unique<ConcordanceTableModel>(std::make_shared<ConcordanceRowList>(rows), records_of(files));
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    QVERIFY(!model->_lazy_sort_orders(0));

    for (int column : {0, 2, 4, 5}) {
        for (bool descending : {false, true}) {
            // Taken before the sort and from the rows as shown now: a key sort is stable over the
            // current order, so what the previous pass left behind decides the ties of this one.
            const std::vector<int64_t> expected = stable_sorted(*model, model->rows()->to_list(), column, descending);
            model->sort_rows(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            QCOMPARE(current_orders(*model), expected);
        }
    }
    // Ties keep the order shown before, both ways: by Line, then by Speaker.
    model->sort_rows(std::nullopt);
    model->sort_rows(5, Qt::DescendingOrder);
    model->sort_rows(0, Qt::DescendingOrder);
    // Line descending gives 5, 6, 7, 3, 4, 8, 9, 0, 1, 2, 10. Grouping that by speaker keeps 3, 4
    // ahead of 1, 2 within S2; from the search order the same sort would give 1, 2, 3, 4.
    QCOMPARE(original_orders(*model), (QList<qlonglong>{5, 6, 7, 8, 9, 3, 4, 1, 2, 0, 10}));

    // Keys once per column, in either direction.
    const int64_t computed = model->sort_key_computations();
    // Both columns were sorted before, so a change of direction must use the stored keys again and
    // leave the counter as it is.
    model->sort_rows(0, Qt::AscendingOrder);
    model->sort_rows(5, Qt::DescendingOrder);
    QCOMPARE(model->sort_key_computations(), computed);

    // Context columns sort by original order number; tokens ignore case and spacing.
    model->sort_rows(1, Qt::DescendingOrder);
    QCOMPARE(original_orders(*model), (QList<qlonglong>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    ConcordanceFileRecord record;
    record.name = QStringLiteral("t.txt");
    record.text = CodePointText(QStringLiteral("Good  Day | good\nday | b | GOOD DAY "));
    std::vector<ConcordanceRow> tokens;
    // The spans cut out "Good  Day", "good\nday", "b" and "GOOD DAY " with its trailing space.
    // Rows 0, 1 and 3 are therefore one token once case and runs of white space are set aside.
    for (auto [start, end] : {std::pair<int64_t, int64_t>{0, 9}, {12, 20}, {23, 24}, {27, 36}}) {
        ConcordanceRow row;
        row.original_order = static_cast<int64_t>(tokens.size());
        row.start = start;
        row.end = end;
        tokens.push_back(row);
    }
    ConcordanceRow lost;
    lost.original_order = 4;
    // One file is given, so index 7 points at none and the row's token reads as empty.
    lost.file_index = 7;
    tokens.push_back(lost);
    auto spaced = std::make_unique<ConcordanceTableModel>(
        std::make_shared<ConcordanceRowList>(tokens),
        std::make_shared<const veldran::models::ConcordanceFiles>(veldran::models::ConcordanceFiles{record}));
    QCOMPARE(spaced->_token_sort_text(tokens[3]), QStringLiteral("GOOD DAY"));
    spaced->sort_rows(2, Qt::AscendingOrder);
    QCOMPARE(original_orders(*spaced), (QList<qlonglong>{4, 2, 0, 1, 3}));
    spaced->sort_rows(2, Qt::DescendingOrder);
    QCOMPARE(original_orders(*spaced), (QList<qlonglong>{0, 1, 3, 2, 4}));
}

void TestConcordanceTableModelSorting::restore_search_order()
{
    auto model = lazy_model(talk_files());
    const auto base = model->rows();
    model->set_page(0);
    model->sort_rows(0, Qt::DescendingOrder);
    QVERIFY(dynamic_cast<const ConcordanceIndexedRows *>(model->rows().get()));
    const int64_t computed = model->sort_key_computations();
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    model->sort_rows(std::nullopt);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model->rows().get(), base.get());  // the very container the search gave
    QVERIFY(model->rows_are_original_order());
    QCOMPARE(model->sort_key_computations(), computed);

    // From a plain list: rows by original order number.
    auto plain = plain_model(2500);
    plain->sort_rows(2, Qt::DescendingOrder);
    plain->set_page(2);
    plain->sort_rows(std::nullopt);
    // The page chosen before the restore does not carry over: the table goes back to page 0.
    QCOMPARE(plain->page_index(), int64_t(0));
    QVERIFY(plain->rows_are_original_order());
    const QList<qlonglong> orders = original_orders(*plain);
    QVERIFY(std::is_sorted(orders.begin(), orders.end()));
    QCOMPARE(orders.size(), 2500);
}

void TestConcordanceTableModelSorting::lazy_orders_match_stable_sorts_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("few speakers, small line numbers") << false;
    QTest::newRow("many speakers, line numbers far apart") << true;
}

void TestConcordanceTableModelSorting::lazy_orders_match_stable_sorts()
{
    // Three results must agree for a seed, column and direction: the lazy order, the key sort of a
    // plain model and the test's own stable sort. `model` itself is not sorted here, so `rows`
    // stays in the search order. One data row covers 150 seeds, 4 columns and 2 directions, 1,200
    // expected orders in all.
    QFETCH(bool, wide);
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        const std::vector<LazyFile> files = random_files(random, wide);
        auto model = lazy_model(files);
        const std::vector<ConcordanceRow> rows = model->rows()->to_list();
        auto plain =
            std::make_unique<ConcordanceTableModel>(std::make_shared<ConcordanceRowList>(rows), records_of(files));
        for (int column : {0, 2, 4, 5}) {
            const auto orders = model->_lazy_sort_orders(column);
            QVERIFY(orders);
            for (bool descending : {false, true}) {
                const std::vector<int64_t> expected = stable_sorted(*model, rows, column, descending);
                const std::vector<int64_t> lazy = positions(descending ? orders->descending : orders->ascending);
                QVERIFY2(lazy == expected, qPrintable(QStringLiteral("seed %1 column %2").arg(seed).arg(column)));
                // The key sort of the same rows held as a plain list, from the search order.
                plain->sort_rows(std::nullopt);
                // Without the return to the search order just before, ties would follow the
                // previous sort and differ from `expected`, which starts from `rows`.
                plain->sort_rows(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
                QVERIFY2(current_orders(*plain) == expected,
                         qPrintable(QStringLiteral("plain, seed %1 column %2").arg(seed).arg(column)));
            }
        }
    }
}

// Runs 40 random operations per seed and compares the model with flags kept here. The flags are
// indexed by original order number and not by shown row, because a check must stay with its row
// when a sort moves it.
void TestConcordanceTableModelSorting::operations_agree_with_per_row_model()
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        std::vector<LazyFile> files = random_files(random);
        // random_files may return no rows at all; these seven words make sure there is something
        // to check, sort and page through.
        files.push_back(words_file({"one", "two", "three", "four", "five", "six", "seven"}));
        const bool lazy = seed % 2 == 0;
        auto model = lazy ? lazy_model(files)
                          : std::make_unique<ConcordanceTableModel>(
                                std::make_shared<ConcordanceRowList>(lazy_rows_of(files)->to_list()), records_of(files),
                                80, std::nullopt, false, veldran::text_processing::MatchMode::equals, std::nullopt, 4);
        const auto n = model->total_row_count();
        // The per-row model: a check flag per original order number and the shown order.
        std::vector<bool> checked(static_cast<size_t>(n), false);
        // Draws from -1 to n, both included, so a row before the first and one after the last turn
        // up too. The model has to pass over them without changing a check.
        auto pick = [&]() { return std::uniform_int_distribution<int64_t>(-1, n)(random); };
        for (int step = 0; step < 40; ++step) {
            // Read before the operation, since the row numbers it takes refer to this order. If
            // the order starts 3, 1, then checking row 0 sets the flag of number 3.
            const std::vector<int64_t> order = current_orders(*model);
            switch (random() % 7) {
            case 0: {
                const bool value = random() % 2 == 0;
                model->set_all_checked(value);
                std::fill(checked.begin(), checked.end(), value);
                break;
            }
            case 1: {
                const int64_t row = pick();
                // The states drawn are 0, 1 and 2. Qt::Checked is 2, so the partial state 1 has to
                // count as unchecked.
                const int state = static_cast<int>(random() % 3);
                model->set_result_check_state(row, state);
                if (row >= 0 && row < n) {
                    checked[static_cast<size_t>(order[static_cast<size_t>(row)])] = state == Qt::Checked;
                }
                break;
            }
            case 2: {
                std::vector<int64_t> batch;
                for (int k = static_cast<int>(random() % 6); k > 0; --k) {
                    batch.push_back(pick());
                }
                const bool value = random() % 2 == 0;
                const bool whole = random() % 3 == 0;
                model->set_result_rows_checked(
                    whole ? ConcordanceResultRows::range(0, n) : ConcordanceResultRows(batch), value);
                for (int64_t row : whole ? ConcordanceResultRows::range(0, n).to_vector() : batch) {
                    if (row >= 0 && row < n) {
                        checked[static_cast<size_t>(order[static_cast<size_t>(row)])] = value;
                    }
                }
                break;
            }
            case 3:
            case 4: {
                const int column = std::array<int, 6>{0, 2, 4, 5, 1, 6}[random() % 6];
                const bool descending = random() % 2 == 0;
                std::vector<ConcordanceRow> shown = model->rows()->to_list();
                const bool lazy_path = model->_lazy_sort_orders(column) != nullptr;
                if (lazy_path) {
                    // Lazy orders start from the search order whatever is shown, so the expected
                    // sort must start there too. A key sort starts from the rows as shown, and
                    // `shown` is then left as it is.
                    std::sort(shown.begin(), shown.end(), [](const ConcordanceRow &a, const ConcordanceRow &b) {
                        return a.original_order < b.original_order;
                    });
                }
                std::vector<int64_t> expected;
                if (column == 1 || column == 6) {
                    for (const ConcordanceRow &row : shown) {
                        expected.push_back(row.original_order);
                    }
                    std::stable_sort(expected.begin(), expected.end(),
                                     [&](int64_t a, int64_t b) { return descending ? b < a : a < b; });
                } else {
                    expected = stable_sorted(*model, shown, column, descending);
                }
                model->sort_rows(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
                QVERIFY2(current_orders(*model) == expected,
                         qPrintable(QStringLiteral("seed %1 step %2").arg(seed).arg(step)));
                break;
            }
            case 5:
                // Reaches one page too far at either end. Paging must leave order and checks
                // alone, which the comparisons after the switch confirm.
                model->set_page(std::uniform_int_distribution<int64_t>(-1, model->page_count())(random));
                break;
            default:
                model->sort_rows(std::nullopt);
                QCOMPARE(original_orders(*model), [&]() {
                    QList<qlonglong> sorted;
                    for (int64_t i = 0; i < n; ++i) {
                        sorted << i;
                    }
                    return sorted;
                }());
                break;
            }
            // Read again because a sort may have moved the rows. Comparing after each step, and
            // not once at the end, lets a failure appear at the operation that caused it.
            const std::vector<int64_t> now = current_orders(*model);
            std::vector<int64_t> expected_rows;
            for (int64_t row = 0; row < n; ++row) {
                const bool on = checked[static_cast<size_t>(now[static_cast<size_t>(row)])];
                if (on) {
                    expected_rows.push_back(row);
                }
                QCOMPARE(model->result_data(row, 6, Qt::CheckStateRole).toInt(),
                         on ? int(Qt::Checked) : int(Qt::Unchecked));
            }
            QCOMPARE(model->checked_count(), static_cast<int64_t>(expected_rows.size()));
            // The model answers in shown rows, ascending, and not in original numbers, so the
            // expected list is gathered in the present order.
            QCOMPARE(model->checked_rows().to_vector(), expected_rows);
            const auto [start, end] = model->page_bounds();
            int64_t on_page = 0;
            for (int64_t row = start; row < end; ++row) {
                on_page += checked[static_cast<size_t>(now[static_cast<size_t>(row)])] ? 1 : 0;
            }
            QCOMPARE(model->page_checked_count(), on_page);
        }
    }
}

QTEST_MAIN(TestConcordanceTableModelSorting)
#include "test_concordance_table_model_sorting.moc"
