// The concordance table model: pages, batches, adoption, proxies, check marks, cell
// values and the context width, each under the model tester.

#include "concordance_model_fixture.h"

#include "models/concordance_model_factory.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>

using namespace veldran::test;
using veldran::CodePointText;
using veldran::concordance::OffsetArray;
using veldran::concordance::WordContextPositions;
using veldran::models::ConcordanceResultRows;
using veldran::text_processing::MatchMode;

namespace {

ConcordanceRow row_at(int64_t original, int64_t start, int64_t end, const QString &speaker = QStringLiteral("A"))
{
    ConcordanceRow row;
    row.original_order = original;
    row.speaker = speaker;
    row.line_number = 1;
    row.start = start;
    row.end = end;
    return row;
}

// Makes a model over a single record, so a test controls the exact text that its row offsets point
// into. The offsets count code points of the text; for plain ASCII they equal QString positions,
// which is why callers can use QString sizes.
std::unique_ptr<ConcordanceTableModel> text_model(const QString &text, std::vector<ConcordanceRow> rows,
                                                  MatchMode mode = MatchMode::equals,
                                                  std::optional<QString> query = std::nullopt)
{
    ConcordanceFileRecord record;
    record.name = QStringLiteral("talk.txt");
    record.text = CodePointText(text);
    auto model = std::make_unique<ConcordanceTableModel>(
        std::make_shared<ConcordanceRowList>(std::move(rows)),
        std::make_shared<const veldran::models::ConcordanceFiles>(veldran::models::ConcordanceFiles{record}), 80,
        std::nullopt, false, mode, std::move(query));
    // The tester is a child of the model, so the model's destruction deletes it. It listens to the
    // model's signals for the whole test, and QtTest mode turns a broken item-model rule into a
    // test failure.
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    return model;
}

// Numbered words let an expected value name its place in the text: words(8, 7) is "w8 w9 ... w14",
// so a dropped or repeated word shows at once.
QString words(int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i) {
        out << QStringLiteral("w%1").arg(i);
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot named
// with the suffix _data isn't run as a test of its own: it fills the table for the function of the
// same name, which then runs once per table row. Each test builds its own models, so none depends
// on what another left behind.
class TestConcordanceTableModel : public QObject {
    Q_OBJECT

private slots:
    void paging_data();
    void paging();
    void page_size_and_headers();
    void append_batches();
    void append_to_compact_rows_throws();
    void adopt_and_release();
    void item_proxies();
    void check_paths();
    void check_signals();
    void cell_values();
    void tooltips_data();
    void tooltips();
    void csv_rows();
    void values_cache();
    void context_width();
    void install_positions_leaves_shared_records();
    void built_rows_counter();
    void model_made_on_worker_thread();
};

// The inputs are a row count and a requested page; the other columns are what must follow with the
// default page size of 1000. "shown" is the page after clamping, and "start" and "end" bound it as
// a half-open range of result rows.
void TestConcordanceTableModel::paging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("row_count");

    // An empty result still has one page, so a request for page 3 lands on page 0 with the bounds
    // 0 to 0.
    QTest::newRow("empty") << 0 << 3 << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("one full page") << 1000 << 1 << 1 << 0 << 0 << 1000 << 1000;
    // Row 1001 opens a second page: page 1 covers [1000, 1001) and shows a single row.
    QTest::newRow("one more row") << 1001 << 1 << 2 << 1 << 1000 << 1001 << 1;
    QTest::newRow("third page") << 2500 << 2 << 3 << 2 << 2000 << 2500 << 500;
    QTest::newRow("page clamped below") << 2500 << -4 << 3 << 0 << 0 << 1000 << 1000;
    // Page 10 is clamped to the last page, 2, which holds the remaining 2500 - 2000 = 500 rows.
    QTest::newRow("page clamped above") << 2500 << 10 << 3 << 2 << 2000 << 2500 << 500;
}

void TestConcordanceTableModel::paging()
{
    QFETCH(int, rows);
    QFETCH(int, page);
    auto model = plain_model(rows);
    QSignalSpy pages(model.get(), &ConcordanceTableModel::pageStateChanged);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    const bool moved = model->set_page(page);
    QFETCH(int, shown);
    // A new model shows page 0, so set_page reports a move just when the clamped page is not 0.
    // Clamping comes before the comparison: page -4 becomes 0 and counts as no move, with neither
    // a page signal nor a reset.
    QCOMPARE(moved, shown != 0);
    QCOMPARE(pages.count(), moved ? 1 : 0);
    QCOMPARE(resets.count(), moved ? 1 : 0);
    QTEST(static_cast<int>(model->page_count()), "pages");
    QCOMPARE(model->page_index(), static_cast<int64_t>(shown));
    QFETCH(int, start);
    QFETCH(int, end);
    QCOMPARE(model->page_bounds(), (std::pair<int64_t, int64_t>(start, end)));
    QTEST(model->rowCount(), "row_count");
    // Vertical headers number rows from one across the whole result, not within the page: on the
    // third page of 2500 rows the first header is 2001. The empty model answers 1 for section 0 as
    // well.
    QCOMPARE(model->headerData(0, Qt::Vertical).toLongLong(), static_cast<qlonglong>(start + 1));
    // View rows map to result rows by adding the page start, so view row 499 of the third page is
    // result row 2499. For an empty model the argument is already -1, and the answer is -1 too.
    QCOMPARE(model->result_row_for_view(model->rowCount() - 1), model->rowCount() ? static_cast<int64_t>(end - 1) : -1);
    QCOMPARE(model->result_row_for_view(model->rowCount()), int64_t(-1));
    QCOMPARE(model->result_row_for_view(-1), int64_t(-1));

    // The shown page again: nothing happens.
    QVERIFY(!model->set_page(shown));
    QCOMPARE(pages.count(), moved ? 1 : 0);
}

void TestConcordanceTableModel::page_size_and_headers()
{
    // Zero and no value both mean the default of 1000, while a negative size is raised to 1. With
    // one row per page, three rows make three pages.
    QCOMPARE(plain_model(3, 0)->page_size(), int64_t(1000));
    QCOMPARE(plain_model(3, std::nullopt)->page_size(), int64_t(1000));
    QCOMPARE(plain_model(3, -5)->page_size(), int64_t(1));
    QCOMPARE(plain_model(3, -5)->page_count(), int64_t(3));

    auto model = plain_model(3);
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column) {
        titles << model->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(titles, (QStringList{"Speaker", "Left Context", "Token", "Right Context", "Source", "Line",
                                  QString(QChar(0x2611))}));
    QVERIFY(!model->headerData(7, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(-1, Qt::Horizontal).isValid());
    // Alignment doesn't depend on the section existing: section 7 has no title, yet its alignment
    // is still centred.
    QCOMPARE(model->headerData(7, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(!model->headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());

    // Column 6 is the check column and carries the user-checkable flag, which its neighbour,
    // column 5, lacks. An invalid index has no flags at all.
    QCOMPARE(model->flags(model->index(0, 6)), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    QCOMPARE(model->flags(model->index(0, 5)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
}

void TestConcordanceTableModel::append_batches()
{
    auto [all_rows, files] = plain_rows(1300);
    std::vector<ConcordanceRow> first(all_rows.begin(), all_rows.begin() + 400);
    std::vector<ConcordanceRow> second(all_rows.begin() + 400, all_rows.end());
    auto model = std::make_unique<ConcordanceTableModel>(
        std::make_shared<ConcordanceRowList>(first), std::make_shared<const veldran::models::ConcordanceFiles>(files));
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    // Checking everything before the batch arrives leaves the global state on with no exceptions,
    // so the count of 1300 below shows whether appended rows inherit that state.
    model->set_all_checked(true);
    // Holding the shared pointer keeps this values object alive, so the address comparison after
    // the append can't be fooled by a new object placed at the same address.
    const auto cached = model->_values(3);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy pages(model.get(), &ConcordanceTableModel::pageStateChanged);

    // The return value counts every appended row, while rowsInserted speaks only of the shown
    // page. Page 0 held 400 rows and takes 600 more, so the signal names view rows 400 to 999; the
    // other 300 rows go to page 1.
    QCOMPARE(model->append_result_batch(second), int64_t(900));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 400);
    QCOMPARE(inserted.at(0).at(2).toInt(), 999);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(model->page_count(), int64_t(2));
    QCOMPARE(model->_values(3).get(), cached.get());  // the values cache stays
    QCOMPARE(model->checked_count(), int64_t(1300));  // new rows take the global state

    // The shown page is full: the page count alone tells the view.
    QCOMPARE(model->append_result_batch({row_at(1300, 0, 2)}), int64_t(1));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(pages.count(), 2);

    // Records only, then nothing at all.
    ConcordanceFileRecord extra;
    extra.name = QStringLiteral("extra.txt");
    // A batch with just file records returns 0, since the result counts rows, yet it still signals
    // and the record list grows from one to two. A batch with neither rows nor records stays
    // silent.
    QCOMPARE(model->append_result_batch({}, {extra}), int64_t(0));
    QCOMPARE(pages.count(), 3);
    QCOMPARE(model->files()->size(), size_t(2));
    QCOMPARE(model->append_result_batch({}), int64_t(0));
    QCOMPARE(pages.count(), 3);
}

void TestConcordanceTableModel::append_to_compact_rows_throws()
{
    auto model = lazy_model({words_file({"a", "b"})});
    // Rows from lazy_model are held in a compact form that can't take single rows. The total
    // checked below is still 2, so the refusal leaves the model as it was.
    QVERIFY_EXCEPTION_THROWN(model->append_result_batch({row_at(2, 0, 1)}), veldran::models::TypeError);
    QCOMPARE(model->total_row_count(), int64_t(2));
}

void TestConcordanceTableModel::adopt_and_release()
{
    // Gives the model something to lose in each kind of state: colours, a page other than the
    // first, a sort with its key cache, and a check mark. The adoption below must keep the colours
    // and page size and clear the rest.
    auto shown = plain_model(2500);
    shown->set_appearance(QColor("#112233"), QColor("#445566"));
    shown->set_page(2);
    shown->sort_rows(2, Qt::DescendingOrder);
    // The page is set again after the sort, so the test starts from page 2 whatever sorting does
    // to the shown page.
    shown->set_page(2);
    shown->set_result_check_state(4, Qt::Checked);
    QVERIFY(!shown->sort_key_cache_empty());

    auto fresh = lazy_model({words_file({"x", "y", "z"})});
    // A second owner of the container, taken before the adoption. It allows the identity check
    // afterwards and later shows that releasing empties the container itself rather than dropping
    // one reference to it.
    const auto fresh_rows = fresh->rows();
    QSignalSpy resets(shown.get(), &QAbstractItemModel::modelReset);
    QSignalSpy pages(shown.get(), &ConcordanceTableModel::pageStateChanged);

    // Anything but a concordance model changes nothing.
    QObject stranger;
    // The argument is a plain QObject, so the type is found out at run time. A refusal must come
    // before anything is cleared: page, check mark and reset count are all as before.
    QVERIFY(!shown->replace_results_from(&stranger));
    QCOMPARE(shown->page_index(), int64_t(2));
    QCOMPARE(shown->checked_count(), int64_t(1));
    QCOMPARE(resets.count(), 0);

    QVERIFY(shown->replace_results_from(fresh.get()));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(shown->rows().get(), fresh_rows.get());  // the same container, not a copy
    QVERIFY(shown->rows_are_original_order());
    QCOMPARE(shown->page_index(), int64_t(0));
    QCOMPARE(shown->checked_count(), int64_t(0));
    QVERIFY(shown->sort_key_cache_empty());
    QCOMPARE(shown->page_size(), int64_t(1000));
    QCOMPARE(shown->text_colour(), QColor("#112233"));
    QCOMPARE(shown->result_data(1, 2).toString(), QStringLiteral("y"));
    // Adoption moves the results: the model they came from is left empty, and like any empty model
    // it reports one page.
    QCOMPARE(fresh->total_row_count(), int64_t(0));
    QCOMPARE(fresh->page_count(), int64_t(1));

    // Releasing empties the container in place, also for whoever else holds it.
    shown->set_page(0);
    shown->release_storage();
    QCOMPARE(fresh_rows->size(), size_t(0));
    QCOMPARE(shown->total_row_count(), int64_t(0));
    QCOMPARE(shown->rowCount(), 0);
    QCOMPARE(shown->files()->size(), size_t(0));

    auto paged = plain_model(3500);
    // 3500 rows make pages 0 to 3. Releasing the storage leaves the page index at 3 although only
    // one page remains, so the index can lie past page_count; rowCount is then 0 and view rows map
    // to -1. Going to page 0 afterwards therefore counts as a move.
    paged->set_page(3);
    paged->release_storage();
    QCOMPARE(paged->page_index(), int64_t(3));
    QCOMPARE(paged->page_count(), int64_t(1));
    QCOMPARE(paged->rowCount(), 0);
    QCOMPARE(paged->result_row_for_view(0), int64_t(-1));
    QVERIFY(paged->set_page(0));
}

void TestConcordanceTableModel::item_proxies()
{
    // 1003 rows give a full page and a second page of three rows, so the tests can tell a row
    // missing from the page apart from a row missing from the result.
    auto model = plain_model(1003);
    QVERIFY(!model->item(-1));
    // item() takes a row of the shown page, where 999 is the last, while result_item() takes a row
    // of the whole result, where 1002 is the last. Either gives an empty proxy beyond its own
    // range.
    QVERIFY(!model->item(1000));
    QVERIFY(!model->item(0, 7));
    QVERIFY(!model->result_item(1003));
    QVERIFY(!plain_model(0)->item(0, 0));

    // Result row 1001 belongs to page 1 but can be read while page 0 is shown, because this proxy
    // doesn't go through the page.
    const auto far = model->result_item(1001, 2);
    QVERIFY(far);
    QCOMPARE(far->text(), QStringLiteral("w1001"));

    // A view-row proxy is an address: it reads whatever the shown page holds there.
    const auto fifth = model->item(5, 2);
    const auto second = model->item(2, 2);
    QCOMPARE(fifth->text(), QStringLiteral("w5"));
    model->set_page(1);
    // On page 1 view row 2 is result row 1000 + 2. View row 5 has nothing behind it, as that page
    // has three rows, so the older proxy gives invalid data and an empty text instead of its
    // former value.
    QCOMPARE(second->text(), QStringLiteral("w1002"));
    QVERIFY(!fifth->data(Qt::DisplayRole).isValid());
    QVERIFY(!fifth->checkState().isValid());
    QCOMPARE(fifth->text(), QString());

    auto check = model->item(0, 6);
    QCOMPARE(check->text(), QString());
    QCOMPARE(check->toolTip(), QString());
    QCOMPARE(check->checkState().toInt(), int(Qt::Unchecked));

    // A view-row proxy edits only the check column; a result-row proxy checks its row.
    model->item(0, 2)->setCheckState(Qt::Checked);
    QCOMPARE(model->checked_count(), int64_t(0));
    model->result_item(0, 2)->setCheckState(Qt::Checked);
    QVERIFY(model->_checked(0));
    // setCheckable changes nothing: the flags come from the model and its columns, and a proxy
    // keeps no flags of its own.
    check->setCheckable(false);
    QVERIFY(model->flags(model->index(0, 6)) & Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Checked);
    QCOMPARE(check->checkState().toInt(), int(Qt::Checked));
}

void TestConcordanceTableModel::check_paths()
{
    const int64_t n = 2500;
    auto model = plain_model(n);
    QCOMPARE(model->checked_count(), int64_t(0));
    QVERIFY(model->checked_rows().empty());
    QCOMPARE(model->page_checked_count(), int64_t(0));

    // The check marks are one global state plus a set of rows that differ from it. With no
    // exceptions the checked rows are a plain range, so no list of 2500 numbers is needed.
    model->set_all_checked(true);
    QCOMPARE(model->checked_rows(), ConcordanceResultRows::range(0, n));
    // Without exceptions every row of a page has the one mark, the short last page too.
    QCOMPARE(model->page_checked_count(), int64_t(1000));
    model->set_page(2);
    QCOMPARE(model->page_checked_count(), n - 2000);
    model->set_page(0);
    // One exception breaks the range, so checked_rows becomes a list. Its position 3 holds row 4,
    // because row 3 is left out.
    model->set_result_check_state(3, Qt::Unchecked);
    QCOMPARE(model->checked_count(), n - 1);
    const ConcordanceResultRows all_but_three = model->checked_rows();
    QVERIFY(!all_but_three.is_range());
    QCOMPARE(all_but_three.size(), size_t(n - 1));
    QCOMPARE(all_but_three.at(3), int64_t(4));

    // Unchecking what checked_rows gave after checking all returns to the compact state.
    model->set_all_checked(true);
    // The argument is a range over the whole result, which is recognised and switches the global
    // state off. The exception set stays empty instead of growing to 2500 entries.
    QVERIFY(model->set_result_rows_checked(model->checked_rows(), false));
    QVERIFY(!model->all_checked());
    QVERIFY(model->check_exceptions().empty());

    // The same rows as a list: one exception each, nothing checked all the same.
    model->set_all_checked(true);
    QVERIFY(
        model->set_result_rows_checked(ConcordanceResultRows(ConcordanceResultRows::range(0, n).to_vector()), false));
    // Both ways leave no row checked, but the state differs: here all_checked is still true and
    // 2500 exceptions cancel it. Code that wants to know whether anything is checked must use
    // checked_count, not all_checked.
    QVERIFY(model->all_checked());
    QCOMPARE(model->check_exceptions().size(), size_t(n));
    QCOMPARE(model->checked_count(), int64_t(0));

    // A repeated row counts once; rows outside the results change nothing.
    model->set_all_checked(false);
    QVERIFY(model->set_result_rows_checked({5, 5}, true));
    QCOMPARE(model->checked_count(), int64_t(1));
    // -1 and n lie just outside the valid rows 0 to n - 1. The return value says whether any mark
    // changed, so a batch made up of such rows returns false.
    QVERIFY(!model->set_result_rows_checked({-1, n}, true));
    QVERIFY(!model->set_result_check_state(-1, Qt::Checked));
    QVERIFY(!model->set_result_check_state(n, Qt::Checked));

    // PartiallyChecked unchecks; Checked on a checked row is no change.
    QVERIFY(!model->set_result_check_state(5, Qt::Checked));
    QVERIFY(model->set_result_check_state(5, Qt::PartiallyChecked));
    QVERIFY(!model->_checked(5));

    // setData refuses other columns, roles and indexes.
    QVERIFY(!model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model->setData(model->index(0, 6), Qt::Checked, Qt::DisplayRole));
    QVERIFY(!model->setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model->setData(model->index(0, 6), Qt::Checked, Qt::CheckStateRole));

    // A page of a larger result unchecks only that page; a page holding everything takes
    // the shortcut.
    model->set_all_checked(true);
    model->set_page(1);
    QVERIFY(model->set_page_checked(false));
    // Page 1 holds rows 1000 to 1999, so 1500 of the 2500 marks remain. These become exceptions to
    // the global state, whereas the ten-row model below covers its whole result with one page and
    // simply turns the state off.
    QCOMPARE(model->checked_count(), n - 1000);
    QCOMPARE(model->page_checked_count(), int64_t(0));
    auto small = plain_model(10);
    small->set_all_checked(true);
    QVERIFY(small->set_page_checked(false));
    QVERIFY(!small->all_checked());
    QVERIFY(small->check_exceptions().empty());

    // Checks follow their rows through a sort.
    auto sorted = plain_model(12);
    // Marks are set on result rows 2 and 5 before sorting. In descending order w5 stands at
    // position 11 - 5 = 6 and w2 at 11 - 2 = 9, and checked_rows lists positions in the sorted
    // result, hence {6, 9}.
    sorted->set_result_rows_checked({2, 5}, true);
    sorted->sort_rows(2, Qt::DescendingOrder);  // w11 w10 ... w0: digit runs by value
    const ConcordanceResultRows rows = sorted->checked_rows();
    QCOMPARE(sorted->checked_count(), int64_t(2));
    QCOMPARE(rows.to_vector(), (std::vector<int64_t>{6, 9}));
    // The original-order role reads back each row's number from before the sort, which shows that
    // the marks sit on the same rows and not just on the same number of rows.
    for (int64_t row : rows.to_vector()) {
        QVERIFY(QList<qlonglong>({2, 5}).contains(
            sorted->result_data(row, 6, CONCORDANCE_ORIGINAL_ORDER_ROLE).toLongLong()));
    }
}

void TestConcordanceTableModel::check_signals()
{
    auto model = plain_model(2500);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy items(model.get(), &ConcordanceTableModel::itemChanged);

    model->set_all_checked(true);
    model->set_all_checked(true);  // no comparison with the state before
    // Each call signals, even the second, which changes nothing. A caller that reacts to the
    // signal by checking all again would therefore loop.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, 6));
    // dataChanged stays within the shown page, view rows 0 to 999, although 2500 marks changed.
    // Its role list names the check state alone, so a view need not fetch the texts again.
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(999, 6));
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{Qt::CheckStateRole});
    // An invalid value in itemChanged stands for a change of many rows, so a receiver must test
    // for it before it unpacks a proxy.
    QVERIFY(!items.at(1).at(0).isValid());

    // One row on the shown page: its cell, and a view-row proxy.
    changed.clear();
    items.clear();
    QVERIFY(model->set_result_check_state(7, Qt::Unchecked));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(7, 6));
    // The kind of proxy depends on where the row is: with result_row false, row counts within the
    // shown page, otherwise within the whole result. A receiver must look at the flag before it
    // uses the number.
    auto proxy = items.at(0).at(0).value<QVariant>().value<ConcordanceTableModel::ItemProxy>();
    QVERIFY(!proxy.result_row);
    QCOMPARE(proxy.row, int64_t(7));

    // A row on another page: no dataChanged, a result-row proxy.
    changed.clear();
    items.clear();
    QVERIFY(model->set_result_check_state(2100, Qt::Unchecked));
    QCOMPARE(changed.count(), 0);
    proxy = items.at(0).at(0).value<QVariant>().value<ConcordanceTableModel::ItemProxy>();
    QVERIFY(proxy.result_row);
    QCOMPARE(proxy.row, int64_t(2100));
    QCOMPARE(proxy.column, 6);

    // A batch on other pages still repaints the shown page's check column, once.
    changed.clear();
    items.clear();
    // None of the three rows is on page 0, yet the whole check column of that page is announced.
    // The batch isn't compared with the page, and it sends one signal however many rows it holds.
    QVERIFY(model->set_result_rows_checked({2200, 2201, 2300}, false));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(999, 6));
    QCOMPARE(items.count(), 1);
    QVERIFY(!items.at(0).at(0).isValid());

    // No change, no signal.
    changed.clear();
    items.clear();
    QVERIFY(!model->set_result_rows_checked({2200}, false));
    QVERIFY(!model->set_result_check_state(2200, Qt::Unchecked));
    QCOMPARE(changed.count() + items.count(), 0);
}

void TestConcordanceTableModel::cell_values()
{
    // Between markers: 15 words are previewed, 14 shown whole; a line break inside a token
    // is one space on screen and stays in the full token.
    const QString fifteen = words(0, 15);
    const QString fourteen = words(0, 14);
    const QString text = fifteen + QStringLiteral(" | ") + fourteen + QStringLiteral(" | two\nlines");
    // The 3 is the length of " | ". The first passage has 49 characters, so the second starts at
    // 52; that one has 45, so the third starts at 52 + 45 + 3 = 100.
    const int second_start = fifteen.size() + 3;
    const int third_start = second_start + fourteen.size() + 3;
    auto model = text_model(text,
                            {row_at(0, 0, fifteen.size()), row_at(1, second_start, second_start + fourteen.size(), ""),
                             row_at(2, third_start, text.size())},
                            MatchMode::between_markers);
    // The preview keeps seven words from each end around an ellipsis: w0 to w6 and w8 to w14, with
    // w7 left out. Fourteen words would lose nothing this way, which is why they are shown whole.
    QCOMPARE(model->result_data(0, 2).toString(),
             words(0, 7) + QStringLiteral(" ") + QChar(0x2026) + QStringLiteral(" ") + words(8, 7));
    QCOMPARE(model->result_data(0, 2, FULL_TOKEN_TEXT_ROLE).toString(), fifteen);
    QCOMPARE(model->result_data(1, 2).toString(), fourteen);
    // An empty speaker is shown as a dash, so the cell never looks blank.
    QCOMPARE(model->result_data(1, 0).toString(), QString(QChar(0x2014)));
    QCOMPARE(model->result_data(2, 2).toString(), QStringLiteral("two lines"));
    QCOMPARE(model->result_data(2, 2, FULL_TOKEN_TEXT_ROLE).toString(), QStringLiteral("two\nlines"));
    QCOMPARE(model->result_data(0, 5).toString(), QStringLiteral("1"));
    QCOMPARE(model->result_data(0, 4).toString(), QStringLiteral("talk.txt"));
    QCOMPARE(model->result_data(0, 6).toString(), QString());
    QCOMPARE(model->result_data(0, 6, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model->result_data(0, 2, Qt::CheckStateRole).isValid());
    // The left context of the second row reaches across the first passage and its marker. The
    // space before the match is trimmed, so the cell ends with the bar.
    QVERIFY(model->result_data(1, 1).toString().endsWith(QStringLiteral("w14 |")));

    // Other modes never shorten.
    auto equals = text_model(fifteen, {row_at(0, 0, fifteen.size())});
    QCOMPARE(equals->result_data(0, 2).toString(), fifteen);

    // Offsets within the line stay in code points (a character above U+FFFF before it).
    const QString astral = QStringLiteral("x\nA ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" word");
    // The emoji is one code point but two QString units, so "word" is [6, 10) in code points and
    // would be [7, 11) in QString positions. With the line starting at 2, the two user roles must
    // give 6 - 2 = 4 and 10 - 2 = 8.
    ConcordanceRow row = row_at(0, 6, 10);
    row.line_start = 2;
    auto offsets = text_model(astral, {row});
    QCOMPARE(offsets->result_data(0, 2).toString(), QStringLiteral("word"));
    QCOMPARE(offsets->result_data(0, 2, Qt::UserRole).toLongLong(), 4LL);
    QCOMPARE(offsets->result_data(0, 2, Qt::UserRole + 1).toLongLong(), 8LL);
    QVERIFY(!offsets->result_data(0, 1, Qt::UserRole).isValid());
    QCOMPARE(offsets->result_data(0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(offsets->result_data(0, 3, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(offsets->result_data(0, 2, Qt::ForegroundRole).value<QColor>(), QColor("#c05d7f"));
    QCOMPARE(offsets->result_data(0, 6, Qt::ForegroundRole).value<QColor>(), QColor("white"));
    QVERIFY(offsets->result_data(0, 2, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!offsets->result_data(0, 0, Qt::FontRole).isValid());
    QVERIFY(!offsets->result_data(0, 2, CSV_VALUE_ROLE).isValid());
    QVERIFY(!offsets->result_data(1, 0).isValid());
    QVERIFY(!offsets->result_data(0, 7).isValid());

    // Colours repaint the shown page's foreground only.
    QSignalSpy changed(offsets.get(), &QAbstractItemModel::dataChanged);
    offsets->set_appearance(QColor("black"), QColor("red"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{Qt::ForegroundRole});
    // Colours are no part of the cached values, so a change of appearance keeps the cached row.
    QCOMPARE(offsets->cached_row_count(), size_t(1));
}

void TestConcordanceTableModel::tooltips_data()
{
    QTest::addColumn<bool>("comment");
    QTest::addColumn<bool>("open_ended");
    QTest::addColumn<bool>("long_passage");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("speaker_tip");
    QTest::addColumn<QString>("token_tip");

    const QString preview =
        QStringLiteral("Preview shown. The complete passage is retained for Clipboard and export actions.");
    const QString open = QStringLiteral("Open-ended passage: (fr) was not found before the end of this text.");
    QTest::newRow("plain") << false << false << false << "(en) (fr)"
                           << ""
                           << "";
    QTest::newRow("comment") << true << false << false << "(en) (fr)"
                             << "This match occurs inside a parenthetical comment."
                             << "";
    QTest::newRow("open-ended") << false << true << false << "(en) (fr)"
                                << "" << open;
    QTest::newRow("previewed") << false << false << true << "(en) (fr)"
                               << "" << preview;
    QTest::newRow("open-ended and previewed") << false << true << true << "(en) (fr)"
                                              << "" << open + "\n\n" + preview;
    // The query holds a single marker here, so there is no end marker to name and the tip falls
    // back to a general wording.
    QTest::newRow("markers lost") << false << true << false << "(en)"
                                  << ""
                                  << "Open-ended passage: the end marker was not found before the end of this text.";
}

void TestConcordanceTableModel::tooltips()
{
    QFETCH(bool, comment);
    QFETCH(bool, open_ended);
    QFETCH(bool, long_passage);
    QFETCH(QString, query);
    // Twenty words are over the limit of fourteen for a whole passage and three are under it, so
    // this alone decides whether the preview tip appears.
    const QString text = words(0, long_passage ? 20 : 3);
    ConcordanceRow row = row_at(0, 0, text.size());
    row.match_is_comment = comment;
    row.open_ended_match = open_ended;
    row.line_number = 12;
    auto model = text_model(text, {row}, MatchMode::between_markers, query);
    // A match in a comment shows "(comment)" in place of the speaker "A"; the speaker tooltip then
    // explains it.
    QCOMPARE(model->result_data(0, 0).toString(), comment ? QStringLiteral("(comment)") : QStringLiteral("A"));
    QTEST(model->result_data(0, 0, Qt::ToolTipRole).toString(), "speaker_tip");
    QTEST(model->result_data(0, 2, Qt::ToolTipRole).toString(), "token_tip");
    QCOMPARE(model->result_data(0, 2, OPEN_ENDED_MATCH_ROLE).toBool(), open_ended);
    QCOMPARE(model->result_data(0, 4, Qt::ToolTipRole).toString(), QStringLiteral("Source: talk.txt\nLine: 12"));
    QCOMPARE(model->result_data(0, 5, Qt::ToolTipRole).toString(), QStringLiteral("Source: talk.txt\nLine: 12"));
    QVERIFY(!model->result_data(0, 1, Qt::ToolTipRole).isValid());
    QVERIFY(!model->result_data(0, 6, Qt::ToolTipRole).isValid());
}

void TestConcordanceTableModel::csv_rows()
{
    const QString text = words(0, 20) + QStringLiteral("\nend");
    // The match starts at offset 3, at "w1", so "w0" is the whole left context and the token runs
    // over the line break to the end of the text.
    auto model = text_model(text, {row_at(0, 3, text.size())}, MatchMode::between_markers);
    const size_t cached = model->cached_row_count();
    // The second argument is the number of leading columns: 2 gives speaker and left context, zero
    // or less gives an empty list, and 10 is cut to the seven columns that exist. A row past the
    // end gives an empty list as well.
    QCOMPARE(model->result_csv_values(0, 2), (QStringList{"A", "w0"}));
    QVERIFY(model->result_csv_values(0, 0).isEmpty());
    QVERIFY(model->result_csv_values(0, -3).isEmpty());
    QVERIFY(model->result_csv_values(1).isEmpty());
    const QStringList all = model->result_csv_values(0, 10);
    QCOMPARE(all.size(), 7);
    QCOMPARE(all.at(2), text.mid(3));  // the full token, line break kept, never the preview
    QCOMPARE(all.at(6), QString());
    QCOMPARE(model->result_csv_values(0), all);
    // CSV values are built for the call and not stored, so a long export can't push out the rows
    // that the view has cached.
    QCOMPARE(model->cached_row_count(), cached);
}

void TestConcordanceTableModel::values_cache()
{
    // A page size above the row count puts all 8200 rows on one page, so paging plays no part and
    // the cache limit of 8192 rows can be passed by eight.
    auto model = plain_model(8200, 10000);
    for (int64_t row = 0; row < 8192; ++row) {
        model->result_data(row, 0);
    }
    QCOMPARE(model->cached_row_count(), size_t(8192));
    const auto cached = model->_values(17);
    const int64_t built = model->values_built();
    QCOMPARE(model->_values(17).get(), cached.get());
    QCOMPARE(model->values_built(), built);

    // The cache drops everything when it is full instead of evicting single rows: row 8192 is then
    // built and is the only one left.
    model->result_data(8192, 0);  // the 8193rd row empties the cache whole
    QCOMPARE(model->cached_row_count(), size_t(1));
    QCOMPARE(model->values_built(), built + 1);

    // Roles that need no text build nothing.
    for (int role : {int(Qt::CheckStateRole), CONCORDANCE_ORIGINAL_ORDER_ROLE, OPEN_ENDED_MATCH_ROLE,
                     int(Qt::TextAlignmentRole), int(Qt::ForegroundRole), int(Qt::FontRole)}) {
        // Row 9 was dropped with the rest of the cache, so any role that needed its text would
        // have to build it again and raise the counter.
        model->result_data(9, 2, role);
        model->result_data(9, 6, role);
    }
    QCOMPARE(model->values_built(), built + 1);
}

void TestConcordanceTableModel::context_width()
{
    const QString text = QStringLiteral("one two three four five six seven");
    ConcordanceFileRecord ready;
    ready.name = QStringLiteral("ready.txt");
    ready.text = CodePointText(text);
    // Starts and ends are parallel arrays of half-open word spans: "one" is [0, 3) and "four", the
    // matched word, is [14, 18).
    ready.token_starts = std::make_shared<const OffsetArray>(OffsetArray{0, 4, 8, 14, 19, 24, 28});
    ready.token_ends = std::make_shared<const OffsetArray>(OffsetArray{3, 7, 13, 18, 23, 27, 33});
    ready.token_positions_ready = true;
    ConcordanceFileRecord missing = ready;
    missing.name = QStringLiteral("missing.txt");
    // The copy keeps both offset arrays, but the explicit false outranks them: this record still
    // counts as lacking positions.
    missing.token_positions_ready = false;
    ConcordanceRow row = row_at(0, 14, 18);
    auto model = std::make_unique<ConcordanceTableModel>(
        std::make_shared<ConcordanceRowList>(std::vector<ConcordanceRow>{row}),
        std::make_shared<const veldran::models::ConcordanceFiles>(veldran::models::ConcordanceFiles{ready, missing}));
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // A width of zero is raised to one character. The space before the match isn't counted, so
    // that one character is the last letter of "three".
    QVERIFY(model->set_context_width(0));
    QCOMPARE(model->context_characters(), int64_t(1));
    QCOMPARE(model->result_data(0, 1).toString(), QStringLiteral("…e"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, 1));
    // The signal covers columns 1 to 3, left context to right context, the cells built around the
    // match.
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(0, 3));
    QVERIFY(model->set_context_width(1));  // the same width: no signal, cache kept
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->cached_row_count(), size_t(1));

    // Words refused while a record lacks positions; nothing changes, not even characters.
    const auto listed = model->missing_word_context_sources();
    QCOMPARE(listed.size(), size_t(1));
    QCOMPARE(listed.at(0).first, int64_t(1));
    // A word width needs positions for all records, even for one without any rows like this one.
    // The check comes before any assignment, so the 80 characters from the same call are not taken
    // over either.
    QVERIFY(!model->set_context_width(80, 2));
    QCOMPARE(model->context_characters(), int64_t(1));
    QVERIFY(!model->context_words());

    QCOMPARE(model->install_word_context_positions(std::nullopt), int64_t(0));
    // Record numbers outside the list, here -1 and 2 with two records, are skipped and don't count
    // as installed.
    QCOMPARE(model->install_word_context_positions(std::vector<WordContextPositions>{{-1, {}, {}}, {2, {}, {}}}),
             int64_t(0));
    QVERIFY(!model->missing_word_context_sources().empty());
    const auto later = std::make_shared<const OffsetArray>(OffsetArray{0});
    // Record 1 is named twice. Both entries count, hence 2, and the later one wins, as the pointer
    // comparison shows.
    QCOMPARE(model->install_word_context_positions(
                 std::vector<WordContextPositions>{{1, ready.token_starts, ready.token_ends}, {1, later, later}}),
             int64_t(2));
    QCOMPARE(model->files()->at(1).token_starts.get(), later.get());
    QVERIFY(model->missing_word_context_sources().empty());

    QVERIFY(model->set_context_width(80, 0));
    QCOMPARE(model->context_words(), std::optional<int64_t>(1));
    // Zero words is raised to one, as with characters, leaving the one neighbour on each side of
    // "four". The ellipsis marks the side where text was cut.
    QCOMPARE(model->result_data(0, 1).toString(), QStringLiteral("…three"));
    QCOMPARE(model->result_data(0, 3).toString(), QStringLiteral("five…"));
    QCOMPARE(changed.count(), 2);
    // Back to characters, then words again without a new preparation.
    QVERIFY(model->set_context_width(8));
    // Eight characters back would reach into "two"; the cut word is dropped and "three" stays
    // whole. At a width of one no whole word fits, and the fragment is shown instead.
    QCOMPARE(model->result_data(0, 1).toString(), QStringLiteral("…three"));
    QVERIFY(model->set_context_width(8, 10));

    // The ready flag decides; without it, non-empty starts do.
    ConcordanceFileRecord flagged = ready;
    flagged.token_positions_ready = false;
    QVERIFY(!ConcordanceTableModel::_source_has_word_context_positions(flagged));

    // An empty page takes the width without a signal.
    auto empty = plain_model(0);
    QSignalSpy none(empty.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(empty->set_context_width(5));
    QCOMPARE(none.count(), 0);
}

void TestConcordanceTableModel::install_positions_leaves_shared_records()
{
    // Records shared with a source cache that workers read are never written: the model's
    // record list and the record it fills are its own.
    auto shared = std::make_shared<veldran::models::ConcordanceFiles>();
    ConcordanceFileRecord record;
    record.name = QStringLiteral("cached.txt");
    record.text = CodePointText(QStringLiteral("a b"));
    shared->push_back(record);
    auto model = std::make_unique<ConcordanceTableModel>(
        std::make_shared<ConcordanceRowList>(std::vector<ConcordanceRow>{row_at(0, 0, 1)}), shared);
    const auto starts = std::make_shared<const OffsetArray>(OffsetArray{0, 2});
    const auto ends = std::make_shared<const OffsetArray>(OffsetArray{1, 3});
    // Installing makes a new record list for the model and fills that one. A files() pointer taken
    // earlier keeps showing the records without positions, so it must be fetched again after the
    // call.
    QCOMPARE(model->install_word_context_positions(std::vector<WordContextPositions>{{0, starts, ends}}), int64_t(1));
    QVERIFY(!shared->at(0).token_positions_ready);
    QVERIFY(!shared->at(0).token_starts);
    QVERIFY(model->files()->at(0).token_positions_ready);
    QVERIFY(model->files().get() != shared.get());
}

void TestConcordanceTableModel::built_rows_counter()
{
    // The model tester reads cell data itself and would raise the counter, so this model runs
    // without it.
    auto model = plain_model(100000, 1000, Tester::none);
    QTableView view;
    view.resize(900, 500);
    view.setModel(model.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view asks for data while it lays out and paints, so the pending events must run before
    // the counter is read.
    QCoreApplication::processEvents();
    const int64_t shown = model->values_built();
    QVERIFY(shown > 0);
    // The view sees one page of the 100000 rows, which bounds what it can make the model build.
    QVERIFY2(shown <= model->page_size(), qPrintable(QString::number(shown)));
    const size_t cached = model->cached_row_count();

    // Counting, checking, paging, widths and sorts build nothing.
    model->checked_count();
    model->set_all_checked(true);
    model->set_result_check_state(99999, Qt::Unchecked);
    model->checked_rows();
    model->page_checked_count();
    model->set_page(50);
    model->set_page(0);
    model->set_context_width(20);
    model->sort_rows(0, Qt::AscendingOrder);
    model->sort_rows(5, Qt::DescendingOrder);
    model->sort_rows(std::nullopt);
    // Repaints caused by the calls above have to happen before the view is hidden and the counter
    // read. Otherwise they could be counted among the exported rows.
    QCoreApplication::processEvents();
    view.hide();
    const int64_t before_export = model->values_built();
    QVERIFY(before_export - shown <= model->page_size() * 2);  // only what the view repainted

    // Exporting k rows builds k and leaves the view's cache alone.
    const size_t cached_now = model->cached_row_count();
    for (int64_t row = 5000; row < 5250; ++row) {
        model->result_csv_values(row, 6);
    }
    // Rows 5000 to 5249 lie beyond the first page and are not in the cache, so each of the 250 is
    // built exactly once.
    QCOMPARE(model->values_built(), before_export + 250);
    QCOMPARE(model->cached_row_count(), cached_now);
    Q_UNUSED(cached);

    // Without a view nothing at all is built by the same operations.
    auto quiet = plain_model(100000, 1000, Tester::none);
    quiet->set_all_checked(true);
    quiet->set_result_check_state(5, Qt::Unchecked);
    quiet->checked_rows();
    // Even a sort by token doesn't go through the cell values: it must get its keys without
    // building a single row.
    quiet->sort_rows(2, Qt::AscendingOrder);
    quiet->sort_rows(2, Qt::DescendingOrder);
    quiet->set_page(7);
    quiet->page_checked_count();
    quiet->set_context_width(10);
    quiet->sort_rows(std::nullopt);
    QCOMPARE(quiet->values_built(), int64_t(0));
}

void TestConcordanceTableModel::model_made_on_worker_thread()
{
    auto result = std::make_shared<veldran::concordance::ConcordanceResult>();
    result->rows = lazy_rows_of({words_file({"a", "b", "c"})});
    result->files = records_of({words_file({"a", "b", "c"})});
    result->search_query = QStringLiteral("a");
    result->learned_concordance_index_tokens = std::vector<std::u32string>{U"a"};

    QThread worker;
    ConcordanceTableModel *made = nullptr;
    QObject *on_worker = nullptr;
    QObject context;
    // The context object lives on the worker thread, so the lambda connected with it runs there
    // and not on the thread that made the connection.
    context.moveToThread(&worker);
    QObject::connect(&worker, &QThread::started, &context, [&]() {
        made = veldran::models::new_concordance_model(result);
        on_worker = made;
        // A parent would forbid the move below, since Qt doesn't move an object that has one to
        // another thread.
        QVERIFY(made->parent() == nullptr);
        QCOMPARE(made->thread(), QThread::currentThread());
        // Only the thread that an object lives on may hand it over, so the move happens here,
        // before the worker's event loop ends.
        made->moveToThread(qApp->thread());
        worker.quit();
    });
    worker.start();
    // The main thread is blocked in wait, so the worker's code must not depend on its event loop.
    // Once wait returns true the lambda has finished and made can be read.
    QVERIFY(worker.wait(10000));
    // The model has no parent, so the caller owns it and must delete it.
    std::unique_ptr<ConcordanceTableModel> owned(made);
    QVERIFY(on_worker != nullptr);
    QCOMPARE(owned->thread(), qApp->thread());
    // The model shares the row container of the result instead of copying it.
    QCOMPARE(owned->rows().get(), result->rows.get());
    QCOMPARE(owned->total_row_count(), int64_t(3));
    QCOMPARE(owned->search_query(), std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(owned->publication.learned_concordance_index_tokens, std::vector<std::u32string>{U"a"});
    // The result carried a list of learned tokens, and the separate single-token field must stay
    // unset even though the list has just one entry.
    QVERIFY(!owned->publication.learned_concordance_index_token);

    // A null result is allowed and gives an empty model, not a null pointer.
    std::unique_ptr<ConcordanceTableModel> none(veldran::models::new_concordance_model(nullptr));
    QCOMPARE(none->total_row_count(), int64_t(0));
}

// The test class is declared in this source file, so the meta-object code for its slots has to be
// included here, after the class.
QTEST_MAIN(TestConcordanceTableModel)
#include "test_concordance_table_model.moc"
