/*
 * Holds the statistics table and its sort proxy to the behaviour of Qt's own `QStandardItemModel`
 * and `QSortFilterProxyModel`. A test builds rows of text and value pairs, loads them into both
 * kinds of model, does the same sorts and filters on both, and compares the cells' texts in row
 * order. What Qt's classes answer is thus the expected result, and few orders are written out by
 * hand. Both sides must get the same operations in the same sequence, because a stable sort leaves
 * equal rows in the order the previous sort gave them.
 */
#include "models/statistics_table_model.h"

#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>
#include <random>
#include <tuple>

using veldran::models::StatisticsSortProxyModel;
using veldran::models::StatisticsTableModel;

namespace {

// A corpus's texts as the page shows them: equal words, names that differ only in case,
// a cell without a value of its own (it sorts by its text), negative and fractional values.
std::vector<StatisticsTableModel::Row> texts()
{
    // Without a speakers value the cell gets an empty text and an invalid `QVariant`, the pair
    // that makes a table fall back on the text.
    const auto row = [](const QString &name, qint64 words, double share, const QVariant &speakers) {
        return StatisticsTableModel::Row{{name, name},
                                         {QString::number(words), words},
                                         {QString::number(share), share},
                                         {speakers.toString(), speakers}};
    };
    // Tests address these rows by number: row 2 has no speakers value, row 3 is "Zeta.docx" and
    // row 8 is "B.txt". Reordering them breaks those checks.
    return {row("b.txt", 40, 0.25, 3),     row("A.txt", 40, 0.25, 2),  row("a.txt", 12, 0.075, QVariant()),
            row("Zeta.docx", 40, 0.25, 3), row("ä.txt", 0, 0.0, 1),    row("c.txt", -1, -0.5, QVariant()),
            row("10.txt", 5, 0.0312, 10),  row("9.txt", 5, 0.0312, 9), row("B.txt", 12, 0.075, 2)};
}

// The same cells as standard items, each read-only with its value (or its text) under
// `Qt::UserRole`: the model the statistics tables must read and sort exactly as.
std::unique_ptr<QStandardItemModel> reference(const QStringList &headers,
                                              const std::vector<StatisticsTableModel::Row> &rows)
{
    auto model = std::make_unique<QStandardItemModel>(0, headers.size());
    // By default the sort reads the shown text, which would put "12" before "5".
    model->setSortRole(Qt::UserRole);
    model->setHorizontalHeaderLabels(headers);
    for (const auto &row : rows) {
        QList<QStandardItem *> items;
        for (const auto &cell : row) {
            auto *item = new QStandardItem(cell.first);
            // Standard items start out editable, and the flags are compared too.
            item->setEditable(false);
            // For "a.txt" this stores an empty but valid string among the integers of the Speakers
            // column.
            item->setData(cell.second.isValid() ? cell.second : QVariant(cell.first), Qt::UserRole);
            items << item;
        }
        model->appendRow(items);
    }
    return model;
}

const QStringList HEADERS = {"Text file", "Words", "Corpus share", "Speakers"};

// The same texts with the figures handed as values only: the table writes their texts as
// they are read, the way the statistics page fills it.
std::unique_ptr<StatisticsTableModel> texts_written_as_read()
{
    std::vector<StatisticsTableModel::Row> bare = texts();
    for (StatisticsTableModel::Row &row : bare) {
        // Only the two figure columns lose their texts; the names and speakers keep theirs, since
        // no format is set for those columns.
        row[1].first = QString();
        row[2].first = QString();
    }
    auto model = std::make_unique<StatisticsTableModel>(HEADERS, std::move(bare));
    // Both formats repeat the `QString::number` calls in `texts()`, so 0.0312 gives the same text
    // either way and the results can be compared as strings.
    model->set_column_format(1, [](const QVariant &value) { return QString::number(value.toLongLong()); });
    model->set_column_format(2, [](const QVariant &value) { return QString::number(value.toDouble()); });
    return model;
}

QStringList column_texts(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, column).data().toString();
    }
    return texts;
}

// Every cell's text, row by row: two rows of equal names still show which came first.
QStringList rows_shown(const QAbstractItemModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells << model.index(row, column).data().toString();
        }
        shown << cells.join(QLatin1Char('|'));
    }
    return shown;
}

}  // namespace

// Each slot builds its own models, so no sort order carries over from one test to the next.
class TestStatisticsTableModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // `QSignalSpy` records signal arguments as variants, so the argument types of the layout
        // signals must be registered before a test spies on them.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    }
    void reads_as_standard_items();
    void sorts_as_standard_items();
    void sorts_behind_a_proxy_as_standard_items();
    void writes_texts_from_values_as_read();
    void sort_keeps_persistent_rows();
    void many_rows_sort_as_standard_items();
    void columns_of_one_number_type_sort_as_standard_items();
};

void TestStatisticsTableModel::reads_as_standard_items()
{
    StatisticsTableModel model(HEADERS, texts());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto standard = reference(HEADERS, texts());
    QCOMPARE(model.rowCount(), standard->rowCount());
    QCOMPARE(model.columnCount(), standard->columnCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex ours = model.index(row, column);
            const QModelIndex theirs = standard->index(row, column);
            // Standard items keep one value for display and edit, so both roles must give the
            // text; tooltip, font and alignment were never set and must come back as empty as
            // Qt's.
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::UserRole), int(Qt::ToolTipRole),
                             int(Qt::FontRole), int(Qt::TextAlignmentRole)}) {
                QCOMPARE(ours.data(role), theirs.data(role));
            }
            QCOMPARE(ours.flags(), theirs.flags());
        }
    }
    QFont light;
    light.setWeight(QFont::Light);
    for (int column = 0; column < model.columnCount(); ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal), standard->headerData(column, Qt::Horizontal));
        QVERIFY(model.setHeaderData(column, Qt::Horizontal, light, Qt::FontRole));
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::FontRole), QVariant(light));
    }
    // Section 2 is a real row; section 9 is one past the nine rows, where the answer must match
    // too.
    for (int section : {2, int(texts().size())}) {
        QCOMPARE(model.headerData(section, Qt::Vertical), standard->headerData(section, Qt::Vertical));
    }
    QCOMPARE(model.headerData(HEADERS.size(), Qt::Horizontal), standard->headerData(HEADERS.size(), Qt::Horizontal));
    QCOMPARE(model.index(0, 0).data(Qt::UserRole), QVariant(QStringLiteral("b.txt")));
    // Row 2 came with an invalid value, so its text stands in: a valid empty string, not an
    // invalid `QVariant`.
    QCOMPARE(model.index(2, 3).data(Qt::UserRole), QVariant(QString()));
}

void TestStatisticsTableModel::sorts_as_standard_items()
{
    for (int column = 0; column < HEADERS.size(); ++column) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            StatisticsTableModel model(HEADERS, texts());
            const auto standard = reference(HEADERS, texts());
            model.sort(column, order);
            standard->sort(column, order);
            QCOMPARE(rows_shown(model), rows_shown(*standard));
            // Sorted again, from the order the first sort left.
            model.sort(0, Qt::DescendingOrder);
            // Both sides take the detour by name, so ties in the next sort start from the same new
            // order.
            standard->sort(0, Qt::DescendingOrder);
            model.sort(column, order);
            standard->sort(column, order);
            QCOMPARE(rows_shown(model), rows_shown(*standard));
        }
    }
    // Equal words keep the order the rows came in, falling as rising.
    StatisticsTableModel model(HEADERS, texts());
    // Rows 0, 1 and 3 have 40 words; a descending sort that merely reversed an ascending one would
    // start with "Zeta.docx".
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(column_texts(model, 0).mid(0, 3), (QStringList{"b.txt", "A.txt", "Zeta.docx"}));
    // Column 4 is one past the last and -1 is no column; neither call may move a row.
    model.sort(HEADERS.size());
    model.sort(-1);
    QCOMPARE(column_texts(model, 0).mid(0, 3), (QStringList{"b.txt", "A.txt", "Zeta.docx"}));
}

void TestStatisticsTableModel::sorts_behind_a_proxy_as_standard_items()
{
    const auto standard = reference(HEADERS, texts());
    StatisticsTableModel with_texts(HEADERS, texts());
    const auto written = texts_written_as_read();
    // The reference is shared by both rounds, and in the second it still stands in the Speakers
    // order of the first. The column loops start with the names, which all differ, so both proxies
    // reach one order before columns with ties are sorted.
    for (StatisticsTableModel *model : {&with_texts, written.get()}) {
        StatisticsSortProxyModel ours;
        QSortFilterProxyModel theirs;
        for (QSortFilterProxyModel *proxy : {static_cast<QSortFilterProxyModel *>(&ours), &theirs}) {
            proxy->setSortRole(Qt::UserRole);
            proxy->setFilterKeyColumn(-1);
            proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        }
        ours.setSourceModel(model);
        theirs.setSourceModel(standard.get());
        // "B" finds "b.txt" and "B.txt"; "0.25" finds three rows, and on the second model only
        // through the text its format writes; "none" leaves no row to sort.
        for (const QString &filter : {QString(), QStringLiteral("B"), QStringLiteral("0.25"), QStringLiteral("none")}) {
            ours.setFilterFixedString(filter);
            theirs.setFilterFixedString(filter);
            for (int column = 0; column < HEADERS.size(); ++column) {
                for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                    ours.sort(column, order);
                    theirs.sort(column, order);
                    QCOMPARE(rows_shown(ours), rows_shown(theirs));
                }
            }
        }
        // The rows moved under the proxy: its comparisons read them where they are now.
        model->sort(3, Qt::AscendingOrder);
        standard->sort(3, Qt::AscendingOrder);
        ours.setFilterFixedString(QString());
        theirs.setFilterFixedString(QString());
        for (int column = 0; column < HEADERS.size(); ++column) {
            ours.sort(column, Qt::AscendingOrder);
            theirs.sort(column, Qt::AscendingOrder);
            QCOMPARE(rows_shown(ours), rows_shown(theirs));
        }
    }
}

// Figures that come without their texts read as the cells that came with them; a column
// without a format shows what came, an empty text too.
void TestStatisticsTableModel::writes_texts_from_values_as_read()
{
    const auto model = texts_written_as_read();
    QCOMPARE(rows_shown(*model), rows_shown(*reference(HEADERS, texts())));
    QCOMPARE(model->index(2, 3).data(), QVariant(QString()));
}

void TestStatisticsTableModel::sort_keeps_persistent_rows()
{
    StatisticsTableModel model(HEADERS, texts());
    QSignalSpy before(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy after(&model, &QAbstractItemModel::layoutChanged);
    const QPersistentModelIndex zeta(model.index(3, 2));
    const QPersistentModelIndex last(model.index(8, 0));
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(zeta.column(), 2);
    // The new row number is not fixed here; reading the name through it shows that the index
    // followed its row.
    QCOMPARE(model.index(zeta.row(), 0).data().toString(), QStringLiteral("Zeta.docx"));
    QCOMPARE(last.data().toString(), QStringLiteral("B.txt"));
}

void TestStatisticsTableModel::many_rows_sort_as_standard_items()
{
    std::mt19937 random(7);
    std::vector<StatisticsTableModel::Row> rows;
    for (int i = 0; i < 3000; ++i) {
        // At most 41 different word counts over 3000 rows leave long runs of ties, so an unstable
        // sort would show.
        const qint64 words = std::uniform_int_distribution<int>(0, 40)(random);
        const QString name = QStringLiteral("T%1").arg(std::uniform_int_distribution<int>(0, 500)(random));
        rows.push_back({{name, name},
                        {QString::number(words), words},
                        {QString::number(static_cast<double>(words) / 7.0), static_cast<double>(words) / 7.0},
                        {QString::number(i % 5), QVariant()}});
    }
    for (int column = 0; column < HEADERS.size(); ++column) {
        StatisticsTableModel model(HEADERS, rows);
        const auto standard = reference(HEADERS, rows);
        model.sort(column, Qt::DescendingOrder);
        standard->sort(column, Qt::DescendingOrder);
        QCOMPARE(rows_shown(model), rows_shown(*standard));
    }
}

// Each column holds one type of number, at the ends of its range where converting to
// another type would merge neighbours; the last mixes two types.
void TestStatisticsTableModel::columns_of_one_number_type_sort_as_standard_items()
{
    // 2^53 + 1 has no exact double: it converts to 2^53, the same as `big - 1`, so a comparison by
    // double would make them tie.
    const qint64 big = (qint64{1} << 53) + 1;
    // Above the range of `qint64`: read as signed it would be negative and sort below 0.
    const quint64 huge = (quint64{1} << 63) + 1;
    const QStringList headers{"int", "unsigned", "long", "unsigned long", "double", "mixed"};
    std::vector<StatisticsTableModel::Row> rows;
    const auto cell = [](const QVariant &value) { return StatisticsTableModel::Cell{value.toString(), value}; };
    // 4294967295 would be -1 as an `int`. -0.0 and 0.0 compare equal and must keep their order.
    // The smallest `int` is written as a difference because 2147483648 does not fit the type.
    const std::vector<std::tuple<int, uint, qint64, quint64, double, QVariant>> values{
        {3, 7u, big, huge, 0.5, QVariant(qint64{big})},
        {-2, 0u, big - 1, huge - 1, -0.0, QVariant(2)},
        {3, 4294967295u, -big, 0u, 0.0, QVariant(qint64{-1})},
        {0, 7u, big + 1, huge + 1, 1e300, QVariant(3)},
        {-2147483647 - 1, 1u, big, 18446744073709551615ull, -1e-300, QVariant(qint64{big - 1})},
    };
    // The tuple gives every element its own type, which the `QVariant` made from it keeps; this is
    // what holds a column to one type.
    for (const auto &[a, b, c, d, e, f] : values) {
        rows.push_back({cell(a), cell(b), cell(c), cell(d), cell(e), cell(f)});
    }
    for (int column = 0; column < headers.size(); ++column) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            StatisticsTableModel model(headers, rows);
            const auto standard = reference(headers, rows);
            model.sort(column, order);
            standard->sort(column, order);
            QCOMPARE(rows_shown(model), rows_shown(*standard));

            StatisticsTableModel source(headers, rows);
            const auto standard_source = reference(headers, rows);
            StatisticsSortProxyModel ours;
            QSortFilterProxyModel theirs;
            ours.setSortRole(Qt::UserRole);
            theirs.setSortRole(Qt::UserRole);
            ours.setSourceModel(&source);
            theirs.setSourceModel(standard_source.get());
            ours.sort(column, order);
            theirs.sort(column, order);
            QCOMPARE(rows_shown(ours), rows_shown(theirs));
        }
    }
}

// A GUI application is needed here because a test builds a `QFont`.
QTEST_MAIN(TestStatisticsTableModel)
#include "test_statistics_table_model.moc"
