/*
 * Runs the same words through three routes: the filter proxy over a word list model, where
 * filtering changes that model's own rows; the index proxy, which keeps a list of source row
 * numbers; and the filter proxy over a plain item model, where it works from the cells. The first
 * test expects the same words from all three, but for one exception in the plain route. The others
 * pin down what those cases cannot show: the order of ties, the number of rebuilds and resets, the
 * mapping between row numbers, and an index proxy with no source or an unsuited one.
 */
#include "word_list_model_fixture.h"

#include "models/word_list_filter_proxy_model.h"
#include "models/word_list_index_proxy_model.h"

#include <QStandardItemModel>
#include <QtTest>

using namespace veldran;
using namespace veldran::test;
using veldran::models::RowList;
using veldran::models::WordListFilterProxyModel;
using veldran::models::WordListIndexProxyModel;
using veldran::models::WordListTableModel;

namespace {

const std::vector<PlainWord> &animals()
{
    // The entries cover mixed case, a space inside a word, a letter that folds to two, and a count
    // that is not a number.
    static const std::vector<PlainWord> words = {{"RABBIT", 4}, {"bar", 6},    {"Crab", 2},
                                                 {"ra b", 1},   {"Straße", 3}, {"odd", QStringLiteral("x")}};
    return words;
}

// The same words as a plain item model with the word list's cell roles.
std::unique_ptr<QStandardItemModel> item_model(const std::vector<PlainWord> &words)
{
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    for (const PlainWord &entry : words) {
        auto *word = new QStandardItem(entry.word);
        auto *count = new QStandardItem(entry.count.toString());
        count->setData(entry.count, Qt::UserRole);
        auto *rate = new QStandardItem(QStringLiteral("0.00"));
        rate->setData(entry.count, Qt::UserRole);
        model->appendRow({word, count, rate});
    }
    return model;
}

}  // namespace

// Each slot sets up its own models, since a filter left in a word list model would show up in the
// next proxy's source.
class TestWordListProxies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { register_model_signal_types(); }
    void filters_data();
    void filters();
    void filter_proxy_plain_mode_sorts_like_the_model();
    void filter_proxy_rebuilds_only_on_change();
    void index_proxy_maps_its_row_view();
    void index_proxy_without_source();
};

void TestWordListProxies::filters_data()
{
    // Names and types must match the `QFETCH` calls in `filters()`; hence the `LL` on the
    // minimums.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<qlonglong>("minimum");
    QTest::addColumn<QStringList>("expected");

    // "ra b" comes before "RABBIT" because a space sorts before "b" once case is folded.
    QTest::newRow("none: ascending word order")
        << QString() << 1LL << QStringList{"bar", "Crab", "odd", "ra b", "RABBIT", "Straße"};
    QTest::newRow("substring, any case") << "rab" << 1LL << QStringList{"Crab", "RABBIT"};
    // Folding turns "ß" into "ss", so both sides become "strasse"; lowering the case alone would
    // leave them different.
    QTest::newRow("full folding") << "STRASSE" << 1LL << QStringList{"Straße"};
    QTest::newRow("minimum 0 is off") << QString() << 0LL
                                      << QStringList{"bar", "Crab", "odd", "ra b", "RABBIT", "Straße"};
    // Counts 6, 4 and 3 stay, as the minimum is inclusive; 2, 1 and "x" go.
    QTest::newRow("minimum drops a non-number") << QString() << 3LL << QStringList{"bar", "RABBIT", "Straße"};
}

// Both proxies and the plain item-model path keep the same rows for the same settings.
void TestWordListProxies::filters()
{
    QFETCH(QString, filter);
    QFETCH(qlonglong, minimum);
    QFETCH(QStringList, expected);

    WordListTableModel cached_model(plain_rows(animals()), plain_headers());
    WordListFilterProxyModel filter_proxy;
    // Attached before the source is set, so the change of source is checked as well.
    QAbstractItemModelTester filter_tester(&filter_proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter_proxy.setSourceModel(&cached_model);
    QVERIFY(filter_proxy._uses_cached_word_list());
    filter_proxy.update_cached_view(filter, minimum);
    QCOMPARE(shown_words(filter_proxy), expected);
    // The model's own rows are the filtered view that other readers see.
    QCOMPARE(shown_words(cached_model), expected);

    WordListTableModel index_model(plain_rows(animals()), plain_headers());
    WordListIndexProxyModel index_proxy;
    QAbstractItemModelTester index_tester(&index_proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    index_proxy.setSourceModel(&index_model);
    index_proxy.update_cached_view(filter, minimum);
    // The index proxy reads source rows by number, which the unsorted model shows as they are.
    QCOMPARE(words_of(index_model, *index_proxy.visible_source_rows()), expected);

    const auto plain = item_model(animals());
    WordListFilterProxyModel plain_proxy;
    QAbstractItemModelTester plain_tester(&plain_proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    plain_proxy.setSourceModel(plain.get());
    QVERIFY(!plain_proxy._uses_cached_word_list());
    plain_proxy.set_word_filter(filter);
    plain_proxy.set_minimum_frequency(minimum);
    plain_proxy.sort(0, Qt::AscendingOrder);
    QStringList plain_expected = expected;
    // In plain mode "odd" may show only with an empty filter and a minimum of 0 or 1.
    if (!filter.isEmpty() || minimum > 1)
        plain_expected.removeAll(QStringLiteral("odd"));
    QCOMPARE(shown_words(plain_proxy), plain_expected);
}

void TestWordListProxies::filter_proxy_plain_mode_sorts_like_the_model()
{
    const std::vector<PlainWord> words = {{"apple", 3}, {"Apple", 5}, {"Banana", 3}, {"cherry", 5}, {"apple", 9}};
    const auto plain = item_model(words);
    WordListFilterProxyModel proxy;
    proxy.setSourceModel(plain.get());
    proxy.sort(0, Qt::AscendingOrder);
    // Folded text, then exact text, then the more frequent of identical words first.
    QCOMPARE(shown_words(proxy), (QStringList{"Apple", "apple", "apple", "Banana", "cherry"}));
    // The words alone cannot tell the two "apple" rows apart; the count shows that 9 came before
    // 3.
    QCOMPARE(proxy.index(1, 1).data(Qt::UserRole).toInt(), 9);
    // Counts fall 9, 5, 5, 3, 3; within 5 "Apple" precedes "cherry", and within 3 "apple" precedes
    // "Banana".
    proxy.sort(1, Qt::DescendingOrder);
    // Count ties stay in ascending word order in both directions.
    QCOMPARE(shown_words(proxy), (QStringList{"apple", "Apple", "cherry", "apple", "Banana"}));
    // Not the last list reversed: the counts rise, while each pair of equal counts keeps its
    // order.
    proxy.sort(1, Qt::AscendingOrder);
    QCOMPARE(shown_words(proxy), (QStringList{"apple", "Banana", "Apple", "cherry", "apple"}));

    // A comparison in plain mode sums A and B and sorts "A - B" by size.
    QStandardItemModel comparison(0, 6);
    comparison.setProperty("word_list_comparison", true);
    const std::vector<std::tuple<QString, int, int, double>> rows = {
        {"x", 2, 1, -3.0}, {"y", 1, 1, 2.0}, {"z", 1, 2, 1.0}};
    for (const auto &[word, a, b, difference] : rows) {
        QList<QStandardItem *> cells;
        cells << new QStandardItem(word);
        for (const QVariant &value : {QVariant(a), QVariant(0.0), QVariant(b), QVariant(0.0), QVariant(difference)}) {
            auto *cell = new QStandardItem(value.toString());
            cell->setData(value, Qt::UserRole);
            cells << cell;
        }
        comparison.appendRow(cells);
    }
    WordListFilterProxyModel compared;
    compared.setSourceModel(&comparison);
    // By size the differences are 1, 2 and 3, so "x" with -3 comes last; by sign it would come
    // first.
    compared.sort(5, Qt::AscendingOrder);
    QCOMPARE(shown_words(compared), (QStringList{"z", "y", "x"}));
    // "x" with 2 + 1 and "z" with 1 + 2 reach 3; "y" with 1 + 1 does not.
    compared.set_minimum_frequency(3);
    QCOMPARE(shown_words(compared), (QStringList{"z", "x"}));
    compared.set_minimum_frequency(4);
    QCOMPARE(shown_words(compared), QStringList{});
}

void TestWordListProxies::filter_proxy_rebuilds_only_on_change()
{
    WordListTableModel model(plain_rows(animals()), plain_headers());
    WordListFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Setting the source may rebuild by itself, so later counts are taken from here.
    const int after_install = proxy.rebuild_count();
    proxy.set_word_filter(QStringLiteral("STRASSE"));
    // Folds to the same text as the filter before it, so only one rebuild is counted for the two
    // calls.
    proxy.set_word_filter(QStringLiteral("strasse"));
    QCOMPARE(proxy.rebuild_count(), after_install + 1);
    // Values below 1 are held at 1, which already applies, so neither call rebuilds.
    proxy.set_minimum_frequency(0);
    proxy.set_minimum_frequency(-4);
    QCOMPARE(proxy.minimum_frequency(), 1LL);
    QCOMPARE(proxy.rebuild_count(), after_install + 1);
    proxy.sort(1, Qt::DescendingOrder);
    proxy.set_word_filter(QString());
    QCOMPARE(shown_words(proxy), (QStringList{"bar", "RABBIT", "Straße", "Crab", "ra b", "odd"}));

    // A comparison row with A 2 and B 1 has frequency 3.
    WordListTableModel comparison(compared_rows({{"w", 2, 1, 0.0}}), comparison_headers(), {}, comparison_properties());
    WordListFilterProxyModel compared;
    compared.setSourceModel(&comparison);
    compared.set_minimum_frequency(3);
    QCOMPARE(compared.rowCount(), 1);
    compared.set_minimum_frequency(4);
    QCOMPARE(compared.rowCount(), 0);
}

void TestWordListProxies::index_proxy_maps_its_row_view()
{
    // "w0" to "w9" with counts 0 to 9: a word's name gives its source row.
    std::vector<PlainWord> words;
    for (int i = 0; i < 10; ++i)
        words.push_back({QStringLiteral("w%1").arg(i), i});
    WordListTableModel model(plain_rows(words), plain_headers());
    WordListIndexProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    // Proxy rows 0, 1 and 2 now stand for source rows 7, 2 and 9.
    proxy.set_visible_source_rows(std::make_shared<const RowList>(RowList{7, 2, 9}));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(proxy.mapToSource(proxy.index(1, 0)).row(), 2);
    QCOMPARE(proxy.mapFromSource(model.index(9, 1)).row(), 2);
    QCOMPARE(proxy.mapFromSource(model.index(9, 1)).column(), 1);
    QVERIFY(!proxy.mapFromSource(model.index(3, 0)).isValid());
    QCOMPARE(proxy.index(0, 0).data(), QVariant("w7"));
    // Row headers count proxy rows from 1; the first row is source row 7 all the same.
    QCOMPARE(proxy.headerData(0, Qt::Vertical), QVariant(1));
    QCOMPARE(proxy.headerData(1, Qt::Horizontal), QVariant("Frequency"));
    QVERIFY(!proxy.index(3, 0).isValid());
    QVERIFY(!proxy.index(0, 3).isValid());
    QVERIFY(!proxy.index(0, 0, proxy.index(0, 0)).isValid());

    // Sorting the same way twice announces nothing; the rows are the model's prepared ordering.
    reset.clear();
    proxy.sort(2, Qt::DescendingOrder);
    QCOMPARE(reset.count(), 1);
    proxy.sort(2, Qt::DescendingOrder);
    QCOMPARE(reset.count(), 1);
    // Compares pointers: the proxy shares the model's ordering instead of holding a copy.
    QVERIFY(proxy.visible_source_rows() == model.ordered_source_indices(2, Qt::DescendingOrder));
    // Neither call brings a new setting, so no reset may follow.
    proxy.update_cached_view();
    proxy.set_word_filter(std::nullopt);
    QCOMPARE(reset.count(), 1);
    const Qt::ItemFlags flags = proxy.flags(proxy.index(0, 0));
    QVERIFY(flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable));
    QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
}

void TestWordListProxies::index_proxy_without_source()
{
    WordListIndexProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.columnCount(), 0);
    QCOMPARE(proxy.headerData(0, Qt::Horizontal), QVariant());
    QCOMPARE(proxy.flags(QModelIndex()), Qt::NoItemFlags);
    // Another kind of model: no rows, its columns.
    const auto plain = item_model(animals());
    // The item model has six rows, but it is not a word list model, so none show.
    proxy.setSourceModel(plain.get());
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.columnCount(), 3);
    // Without a source the index is invalid too, and reading through it gives an empty value.
    proxy.setSourceModel(nullptr);
    QCOMPARE(proxy.data(proxy.index(0, 0)), QVariant());
}

QTEST_GUILESS_MAIN(TestWordListProxies)
#include "test_word_list_proxies.moc"
