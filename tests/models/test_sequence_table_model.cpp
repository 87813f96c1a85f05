/*
 * Checks the sequence table model against small hand-written row lists and, for sorting, against a
 * plain stable sort of 200,000 generated rows. Most tests build a model from a shared row list
 * plus a reference filter, change its state through update_view, and read column 0 back as the
 * visible result. The expected lists depend on the order of the shared sample rows, which is also
 * the order the model shows before any update. Other tests cover a view prepared in advance, cell
 * roles, reset signals and the state after storage is released.
 */
#include "models/model_values.h"
#include "models/sequence_table_model.h"

#include "base/item_roles_and_limits.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <numeric>
#include <random>

using namespace veldran;
using veldran::models::SequenceRowList;
using veldran::models::SequenceTableModel;
using veldran::models::SequenceTablePreparedView;

namespace {

// The sequences engine's filter rule, written out as a plain reference: "begins" matches
// whole leading words, every other mode a substring of the folded sequence.
bool reference_filter(const QString &sequence, const QString &needle, const QString &mode)
{
    if (needle.isEmpty())
        return true;
    // Only the sequence is folded here; the needle is compared as given, so it must arrive already
    // folded or capitals in it would never match.
    const QString folded = models::casefolded(sequence);
    // The added space stops a match in mid-word: "you know" accepts "you know what" but not "you
    // knowing it". The equality test covers a sequence that is nothing but the needle.
    if (mode == QStringLiteral("begins"))
        return folded == needle || folded.startsWith(needle + QLatin1Char(' '));
    return folded.contains(needle);
}

std::shared_ptr<const SequenceRowList> rows_of(std::vector<SequenceRowList::Row> rows)
{
    return std::make_shared<const SequenceRowList>(std::move(rows));
}

// Reads the first column from top to bottom. A cell without data becomes an empty string, so a row
// that points nowhere still takes a place in the list.
QStringList shown(const QAbstractItemModel &model)
{
    QStringList sequences;
    for (int row = 0; row < model.rowCount(); ++row)
        sequences << model.index(row, 0).data().toString();
    return sequences;
}

// Sample rows by falling frequency, ties by folded text, then source order: "i mean" precedes "You
// know" at 9, and "Apple pie" precedes its folded twin "apple pie" at 2. Reordering or editing
// them changes the expected lists in the ordering and filter tests.
const std::vector<SequenceRowList::Row> &talk()
{
    static const std::vector<SequenceRowList::Row> rows = {
        {"you know what", 12, 3.456}, {"i mean", 9, 2.592},  {"You know", 9, 2.592}, {"do you know", 5, 1.44},
        {"you knowing it", 4, 1.152}, {"Apple pie", 2, 0.5}, {"apple pie", 2, 0.5},  {"banana split", 1, 1234.5678}};
    return rows;
}

}  // namespace

class TestSequenceTableModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A signal spy can record an argument only if its type is registered; these two are the
        // arguments of layoutChanged, which update_view_signals() spies on.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    }
    void prepared_view_is_trusted();
    void cells_and_headers();
    void orderings_data();
    void orderings();
    void orderings_of_many_rows_match_a_plain_sort();
    void filters_data();
    void filters();
    void update_view_signals();
    void release_storage();
};

void TestSequenceTableModel::prepared_view_is_trusted()
{
    SequenceTablePreparedView view;
    // Index 99 lies beyond the three source rows. The view is taken as it stands, so it still
    // counts as a row, and its cells come back empty.
    view.visible_indices = std::vector<int>{0, 2, 99};
    view.word_filter = QStringLiteral("YOU");
    view.minimum_frequency = -3;
    SequenceTableModel model(rows_of({{"you know what", 12, 3.456}, {"i mean", 9, 2.592}, {"You know", 9, 2.592}}),
                             reference_filter, view);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.total_row_count(), 3LL);
    QCOMPARE(shown(model), (QStringList{"you know what", "You know", ""}));
    QCOMPARE(model.index(2, 1).data(), QVariant());
    // The prepared state is normalized even though the indices are not recomputed: "YOU" reads
    // back folded and the minimum of -3 reads back as 1.
    QCOMPARE(model.word_filter(), QStringLiteral("you"));
    QCOMPARE(model.filter_mode(), QStringLiteral("contains"));
    QCOMPARE(model.minimum_frequency(), 1LL);
    QCOMPARE(model.sort_column(), 1);
    QCOMPARE(model.sort_order(), Qt::DescendingOrder);

    // Without a prepared view the model starts with every source row visible.
    SequenceTableModel plain(rows_of(talk()), reference_filter);
    QCOMPARE(plain.rowCount(), int(talk().size()));
}

void TestSequenceTableModel::cells_and_headers()
{
    SequenceTableModel model(rows_of({{"You Know", 1234567, 0.5}, {"x", 1, 1234.5678}}), reference_filter);
    // The displayed frequency is grouped with commas, while the CSV role gives the bare number.
    // The other two columns have no CSV value and return an invalid variant.
    QCOMPARE(model.index(0, 1).data(), QVariant("1,234,567"));
    QCOMPARE(model.index(0, 1).data(CSV_VALUE_ROLE).toLongLong(), 1234567LL);
    QCOMPARE(model.index(0, 2).data(), QVariant("0.50"));
    QCOMPARE(model.index(1, 2).data(), QVariant("1234.57"));
    QCOMPARE(model.index(0, 0).data(CSV_VALUE_ROLE), QVariant());
    QCOMPARE(model.index(0, 2).data(CSV_VALUE_ROLE), QVariant());
    // The user role carries the folded text for a sequence and the raw number for a frequency, not
    // the displayed form.
    QCOMPARE(model.index(0, 0).data(Qt::UserRole), QVariant("you know"));
    QCOMPARE(model.index(0, 1).data(Qt::UserRole).toLongLong(), 1234567LL);
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(model.index(0, column).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    QCOMPARE(model.headerData(3, Qt::Horizontal), QVariant());
    // Row headers count from one and do not depend on the row count: section 4 gives 5 although
    // this model has two rows.
    QCOMPARE(model.headerData(4, Qt::Vertical), QVariant(5));
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole), QVariant());
}

void TestSequenceTableModel::orderings_data()
{
    QTest::addColumn<int>("column");
    // Stored as 0 for ascending and 1 for descending; orderings() turns it back into a
    // Qt::SortOrder.
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("text ascending, folded ties in source order")
        << 0 << 0 << QStringList{"Apple pie", "apple pie", "banana split",  "do you know",
                                 "i mean",    "You know",  "you know what", "you knowing it"};
    // Descending is not the ascending list reversed: "Apple pie" stays ahead of "apple pie"
    // because equal folded texts keep their source order both ways.
    QTest::newRow("text descending, folded ties still in source order")
        << 0 << 1 << QStringList{"you knowing it", "you know what", "You know",  "i mean",
                                 "do you know",    "banana split",  "Apple pie", "apple pie"};
    QTest::newRow("frequency ascending, ties by folded text")
        << 1 << 0 << QStringList{"banana split", "Apple pie", "apple pie", "you knowing it",
                                 "do you know",  "i mean",    "You know",  "you know what"};
    // Only the frequency is reversed here; ties still run upward by text, so "i mean" stays before
    // "You know".
    QTest::newRow("frequency descending is the delivered order")
        << 1 << 1 << QStringList{"you know what",  "i mean",    "You know",  "do you know",
                                 "you knowing it", "Apple pie", "apple pie", "banana split"};
}

void TestSequenceTableModel::orderings()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    SequenceTableModel model(rows_of(talk()), reference_filter);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto sort_order = order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    model.update_view(QString(), 1, column, sort_order);
    QCOMPARE(shown(model), expected);
    // Asking twice for the same ordering must give equal results.
    QVERIFY(model._ordered_indices(column, sort_order) == model._ordered_indices(column, sort_order));
}

// Enough rows to be sorted on several threads, with folded ties, equal numbers, NaN rates
// and both zeros: every order equals a plain stable sort by the rules the table shows.
void TestSequenceTableModel::orderings_of_many_rows_match_a_plain_sort()
{
    // Includes pairs that differ only by case or folding, words that are prefixes of others ("a",
    // "an", "ann"), and a character outside the basic plane.
    const QStringList words{
        "you",           "You",    "know", "KNOW",         "i",       "mean",        "a", "an", "ann", "\u00E9t\u00E9",
        "\u00C9T\u00C9", "\u0131", "I",    "\u6211\u4EEC", "strasse", "stra\u00DFe", "x", "xx", "xxx", "\U0001F600"};
    // The fixed seed makes every run sort the same rows, so a failure can be repeated.
    std::mt19937 random(20261229);
    std::vector<SequenceRowList::Row> rows;
    const int count = 200000;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString sequence = words[int(random() % unsigned(words.size()))];
        // Appends one to three more words, since w starts at 0, 1 or 2 and the loop still runs at
        // zero. Sequences are therefore two to four words long.
        for (int w = int(random() % 3); w >= 0; --w)
            sequence += QLatin1Char(' ') + words[int(random() % unsigned(words.size()))];
        const std::int64_t frequency = 1 + std::int64_t(random() % 40);
        const auto kind = random() % 50;
        // About one row in fifty gets NaN, one negative zero and one positive zero; the rest
        // derive the rate from the frequency, so rates tie as often as frequencies do.
        const double rate = kind == 0 ? std::nan("") : kind == 1 ? -0.0 : kind == 2 ? 0.0 : double(frequency) / 7.0;
        rows.push_back({sequence, frequency, rate});
    }
    std::vector<std::u32string> folded;
    // Folded once per row, at the same index as the row, because the comparator below would
    // otherwise fold again on every comparison.
    for (const auto &row : rows)
        folded.push_back(models::casefolded_code_points(row.sequence));
    SequenceTableModel model(rows_of(rows), reference_filter);
    for (int column = 0; column < 3; ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // Leaves four cases: text in both directions, and frequency and rate ascending.
            if (column > 0 && order == Qt::DescendingOrder)
                continue;  // the delivered order
            const bool descending = order == Qt::DescendingOrder;
            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            // The indices start in source order, so a stable sort leaves rows that compare equal
            // in that order.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const auto &ta = folded[size_t(a)];
                const auto &tb = folded[size_t(b)];
                if (column > 0) {
                    const double va = column == 1 ? double(rows[size_t(a)].frequency) : rows[size_t(a)].per_thousand;
                    const double vb = column == 1 ? double(rows[size_t(b)].frequency) : rows[size_t(b)].per_thousand;
                    // NaN goes after every number. It has to be settled before the numeric
                    // comparison, because NaN is unequal to everything yet neither smaller nor
                    // larger, which would give the sort an inconsistent order.
                    if (std::isnan(va) != std::isnan(vb))
                        return std::isnan(vb);
                    // Negative and positive zero compare equal, so they fall through to the text,
                    // as do two NaN rates.
                    if (!std::isnan(va) && va != vb)
                        return descending ? va > vb : va < vb;
                }
                // Descending swaps the operands instead of negating the result, so equal texts
                // still compare as equal.
                return descending ? tb < ta : ta < tb;
            });
            QVERIFY2(*model._ordered_indices(column, order) == expected,
                     qPrintable(QStringLiteral("column %1, order %2").arg(column).arg(int(order))));
        }
    }
}

void TestSequenceTableModel::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qlonglong>("minimum");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("begins keeps whole leading words") << "you know"
                                                      << "begins" << 1LL << QStringList{"you know what", "You know"};
    QTest::newRow("capitals behave alike") << "YOU KNOW"
                                           << "begins" << 1LL << QStringList{"you know what", "You know"};
    QTest::newRow("contains") << "know"
                              << "contains" << 1LL
                              << QStringList{"you know what", "You know", "do you know", "you knowing it"};
    QTest::newRow("unknown mode is contains")
        << "know"
        << "middle" << 1LL << QStringList{"you know what", "You know", "do you know", "you knowing it"};
    // Of the sample frequencies only 12 reaches 10; the two rows at 9 fall out, and the empty
    // filter removes nothing more.
    QTest::newRow("minimum 10 drops the nines") << ""
                                                << "contains" << 10LL << QStringList{"you know what"};
}

void TestSequenceTableModel::filters()
{
    QFETCH(QString, filter);
    QFETCH(QString, mode);
    QFETCH(qlonglong, minimum);
    QFETCH(QStringList, expected);
    SequenceTableModel model(rows_of(talk()), reference_filter);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.update_view(filter, minimum, 1, Qt::DescendingOrder, mode);
    QCOMPARE(shown(model), expected);
    // The mode reads back exactly as given, even "middle", which filters like "contains".
    QCOMPARE(model.filter_mode(), mode);
}

void TestSequenceTableModel::update_view_signals()
{
    SequenceTableModel model(rows_of(talk()), reference_filter);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    // A minimum of 0 and an empty mode amount to the starting state, so no reset may be sent.
    model.update_view(QString(), 0, 1, Qt::DescendingOrder, QString());
    QCOMPARE(reset.count(), 0);
    // The minimum again ends up as 1, so the changed sort order alone accounts for the one reset.
    model.update_view(QString(), -3, 1, Qt::AscendingOrder);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.minimum_frequency(), 1LL);
    // A column outside the table changes nothing.
    model.update_view(QStringLiteral("know"), 1, 3, Qt::AscendingOrder);
    // The whole call is dropped, filter included: "know" would leave four rows, yet all eight
    // remain and the sort column is still 1.
    model.update_view(QStringLiteral("know"), 1, -1, Qt::AscendingOrder);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.sort_column(), 1);
    QCOMPARE(model.rowCount(), int(talk().size()));
    QVERIFY(model._ordered_indices(5, Qt::AscendingOrder)->empty());
    // Updates are announced by a model reset, never by a layout change.
    QCOMPARE(layout.count(), 0);
}

void TestSequenceTableModel::release_storage()
{
    SequenceTableModel model(rows_of(talk()), reference_filter);
    model.release_storage();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.total_row_count(), 0LL);
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant("Sequence"));
    // Filter, minimum and sort all differ from the earlier state, so this is a real update on a
    // model without rows, and it has to stay empty.
    model.update_view(QStringLiteral("x"), 2, 0, Qt::AscendingOrder);
    QCOMPARE(model.rowCount(), 0);
}

// These tests need only a core application, so they run without a display. The moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSequenceTableModel)
#include "test_sequence_table_model.moc"
