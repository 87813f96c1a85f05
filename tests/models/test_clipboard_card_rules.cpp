// What the clipboard card reads from a model and the queue, on both kinds of clipboard
// model: size texts, count and page texts, the Export and Clear states against the queue's
// answers, the per-row and whole estimates, and the capacity rule and statement.

#include "base/item_roles_and_limits.h"
#include "clipboard_fixture.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_table_model.h"

#include <QStandardItemModel>
#include <QtTest>

#include <optional>

using namespace veldran::models;

// Lets a test data column hold an optional size; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<std::int64_t>)

class TestClipboardCardRules : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs each slot whose name ends in _data first and then its partner once per row. A
    // new test needs its declaration here to be run at all.
    void size_text_data();
    void size_text();
    void size_label_starts_at_one_mebibyte_data();
    void size_label_starts_at_one_mebibyte();
    void count_texts_data();
    void count_texts();
    void paging_of_the_paged_model_data();
    void paging_of_the_paged_model();
    void a_plain_model_is_one_page();
    void action_states_data();
    void action_states();
    void the_queue_is_asked_in_order();
    void standard_item_estimate_data();
    void standard_item_estimate();
    void estimates_of_both_model_kinds();
    void capacity_data();
    void capacity();
    void capacity_counts_every_page();
    void capacity_statement_data();
    void capacity_statement();
};

// The unit is chosen from the byte count before rounding. 1048575 is one byte short of a MB, so it
// stays in KB, and 1023.999 prints as "1024.0 KB".
void TestClipboardCardRules::size_text_data()
{
    QTest::addColumn<std::optional<std::int64_t>>("bytes");
    QTest::addColumn<QString>("text");
    // The parameter type turns plain numbers and nullopt into the optional the column was declared
    // with; QtTest needs the exact type.
    const auto row = [](const char *name, std::optional<std::int64_t> bytes, const char *text) {
        QTest::newRow(name) << bytes << QString::fromLatin1(text);
    };
    row("absent", std::nullopt, "0 bytes");
    row("zero", 0, "0 bytes");
    row("negative", -5, "0 bytes");
    row("one, no singular", 1, "1 bytes");
    row("just below a KB", 1023, "1023 bytes");
    row("one KB", 1024, "1.0 KB");
    row("a KB and a half", 1536, "1.5 KB");
    row("rounds up to 1024.0 KB", 1048575, "1024.0 KB");
    row("one MB", 1048576, "1.0 MB");
    row("warning limit", 262144000, "250.0 MB");
    row("rounds up to 1024.0 MB", 1073741823, "1024.0 MB");
    row("one GB, two decimals", 1073741824, "1.00 GB");
    // GB is the largest unit, so bigger sizes give a longer number, without thousands separators.
    row("no grouping", 5LL * 1073741824 * 1000, "5000.00 GB");
}

void TestClipboardCardRules::size_text()
{
    QFETCH(std::optional<std::int64_t>, bytes);
    QTEST(format_clipboard_size(bytes), "text");
}

// The limit itself counts as visible: 1048576 bytes show the label, one byte less hides it and
// leaves its text empty.
void TestClipboardCardRules::size_label_starts_at_one_mebibyte_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    QTest::newRow("below") << qint64(1048575) << false << QString();
    QTest::newRow("at") << qint64(1048576) << true << "Estimated Clipboard size: 1.0 MB";
    QTest::newRow("negative") << qint64(-2000000) << false << QString();
}

void TestClipboardCardRules::size_label_starts_at_one_mebibyte()
{
    QFETCH(qint64, bytes);
    const ClipboardSizeLabel label = clipboard_size_label(bytes);
    QTEST(label.visible, "visible");
    QTEST(label.text, "text");
}

// Unlike the size text, the row count is grouped by thousands and has a singular. A negative
// estimate reads as 0 bytes in the tooltip, so the user never sees a minus sign.
void TestClipboardCardRules::count_texts_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("empty") << qint64(0) << qint64(0) << "0 tokens"
                           << "Approximate Clipboard data size: 0 bytes; this is not current memory use";
    QTest::newRow("one") << qint64(1) << qint64(800) << "1 token"
                         << "Approximate Clipboard data size: 800 bytes; this is not current memory use";
    QTest::newRow("grouped") << qint64(1234567) << qint64(1536) << "1,234,567 tokens"
                             << "Approximate Clipboard data size: 1.5 KB; this is not current memory use";
    QTest::newRow("negative estimate") << qint64(2) << qint64(-9) << "2 tokens"
                                       << "Approximate Clipboard data size: 0 bytes; this is not current memory use";
}

void TestClipboardCardRules::count_texts()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, bytes);
    QTEST(clipboard_count_text(rows), "text");
    QTEST(clipboard_count_tooltip(bytes), "tooltip");
}

// Pages hold 1000 rows. With 2500 rows, page index 1 covers results 1,001 to 2,000 and index 2 the
// remaining 500. The index counts from 0 and the text from 1. An empty clipboard still has one
// page but shows no page text.
void TestClipboardCardRules::paging_of_the_paged_model_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << 0 << 0 << 1 << QString();
    QTest::newRow("one full page") << 1000 << 0 << 1 << "Page 1 of 1  \u00b7  Results 1\u20131,000 of 1,000";
    // The last page holds a single row, so the range starts and ends at the same number.
    QTest::newRow("one row over") << 1001 << 1 << 2 << "Page 2 of 2  \u00b7  Results 1,001\u20131,001 of 1,001";
    QTest::newRow("middle page") << 2500 << 1 << 3 << "Page 2 of 3  \u00b7  Results 1,001\u20132,000 of 2,500";
    QTest::newRow("last page") << 2500 << 2 << 3 << "Page 3 of 3  \u00b7  Results 2,001\u20132,500 of 2,500";
}

void TestClipboardCardRules::paging_of_the_paged_model()
{
    QFETCH(int, rows);
    QFETCH(int, page);
    ClipboardTableModel model;
    model.append_records(veldran::test::numbered_rows(0, rows));
    // The rows go in first, so that the page exists when it is selected.
    model.set_page_index(page);
    const ClipboardPaging paging = clipboard_paging(&model);
    QCOMPARE(clipboard_row_count(&model), rows);
    QCOMPARE(paging.page_index, page);
    QTEST(paging.page_count, "pages");
    QCOMPARE(paging.total, rows);
    QTEST(clipboard_page_text(paging), "text");
}

// A model without pages reports a total of 0 in its paging, which is what keeps the page text
// empty; its 1500 rows are still counted by clipboard_row_count. A null model has no rows and,
// like an empty clipboard, one page.
void TestClipboardCardRules::a_plain_model_is_one_page()
{
    QStandardItemModel model(1500, 6);
    const ClipboardPaging paging = clipboard_paging(&model);
    QCOMPARE(clipboard_row_count(&model), 1500);
    QCOMPARE(paging.page_count, 1);
    QCOMPARE(paging.total, 0);
    QCOMPARE(clipboard_page_text(paging), QString());
    QCOMPARE(clipboard_row_count(nullptr), 0);
    QCOMPARE(clipboard_paging(nullptr).page_count, 1);
}

// Export's own state comes before the row count: a queued export can be cancelled even when no
// rows are left, and a running one disables the button. An add leaves Export to the row count.
// Clear needs rows and no export or add, queued or running, since either of them works on the rows
// it would remove.
void TestClipboardCardRules::action_states_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QString>("queue");  // letters: E export queued, e export running, A/a the same for add
    QTest::addColumn<QString>("export_text");
    QTest::addColumn<bool>("export_enabled");
    QTest::addColumn<bool>("clear_enabled");
    QTest::newRow("no rows") << qint64(0) << ""
                             << "Export" << false << false;
    QTest::newRow("rows") << qint64(3) << ""
                          << "Export" << true << true;
    QTest::newRow("export queued, no rows") << qint64(0) << "E"
                                            << "Cancel queued" << true << false;
    QTest::newRow("export queued, rows") << qint64(3) << "E"
                                         << "Cancel queued" << true << false;
    QTest::newRow("export running") << qint64(3) << "e"
                                    << "Exporting\u2026" << false << false;
    QTest::newRow("add queued, rows") << qint64(3) << "A"
                                      << "Export" << true << false;
    QTest::newRow("add running, rows") << qint64(3) << "a"
                                       << "Export" << true << false;
    QTest::newRow("add running, no rows") << qint64(0) << "a"
                                          << "Export" << false << false;
}

void TestClipboardCardRules::action_states()
{
    QFETCH(qint64, rows);
    QFETCH(QString, queue);
    ClipboardQueueState state;
    // The search is case-sensitive, so "E" sets the queued flag without setting the active one.
    state.export_queued = queue.contains('E');
    state.export_active = queue.contains('e');
    state.add_queued = queue.contains('A');
    state.add_active = queue.contains('a');
    const ClipboardActionStates states = clipboard_action_states(rows, state);
    QTEST(states.export_text, "export_text");
    QTEST(states.export_enabled, "export_enabled");
    QTEST(states.clear_enabled, "clear_enabled");
}

// Pins the job keys and the order of the questions. Just the last question gets a yes, so a mix-up
// between queued and active, or between the two keys, would set the wrong flag.
void TestClipboardCardRules::the_queue_is_asked_in_order()
{
    QStringList asked;
    const QStringList holding = {"active clipboard_add"};
    const auto recorder = [&](const char *kind) {
        // kind is copied, as it is a parameter of the outer lambda and gone once that returns; the
        // lists belong to the test and can be referred to.
        return [&asked, &holding, kind](const QString &key) {
            asked << QString::fromLatin1(kind) + QLatin1Char(' ') + key;
            return holding.contains(asked.last());
        };
    };
    const ClipboardQueueState state = clipboard_queue_state(recorder("queued"), recorder("active"));
    QCOMPARE(asked, (QStringList{"queued clipboard_export", "active clipboard_export", "queued clipboard_add",
                                 "active clipboard_add"}));
    QVERIFY(!state.export_queued && !state.export_active && !state.add_queued && state.add_active);
}

// A row costs 768 bytes plus 2 for each character of its cell texts and of the third cell's full
// token and tooltip.
void TestClipboardCardRules::standard_item_estimate_data()
{
    QTest::addColumn<QVariantList>("display");  // one entry per cell; an invalid entry: no item
    QTest::addColumn<QVariant>("full_token");   // on the third cell
    QTest::addColumn<QVariant>("tooltip");      // on the third cell
    QTest::addColumn<qint64>("bytes");
    // The six cells have 1 + 4 + 3 + 5 + 4 + 2 = 19 characters, "token" adds 5 and "(a)" adds 3:
    // 768 + 2 * 27 = 822.
    const QVariantList worked = {"S", "left", "tok", "right", "a.md", "12"};
    QTest::newRow("worked example") << worked << QVariant("token") << QVariant("(a)") << qint64(822);
    QTest::newRow("row without items") << QVariantList{QVariant(), QVariant()} << QVariant() << QVariant()
                                       << qint64(768);
    // The number 0 is a value with the text "0" and must not be taken for a missing one: 768 + 2 =
    // 770.
    QTest::newRow("zero is one character") << QVariantList{0} << QVariant() << QVariant() << qint64(770);
    QTest::newRow("empty text counts nothing")
        << QVariantList{"", "", ""} << QVariant(QString()) << QVariant("") << qint64(768);
    // Values count by their Python text: "1.0", "True", "x", "2.5" and "False" have 3 + 4 + 1 + 3
    // + 5 = 16 characters, which gives 800 bytes.
    QTest::newRow("str of real and bool")
        << QVariantList{1.0, true, "x"} << QVariant(2.5) << QVariant(false) << qint64(768 + 2 * (3 + 4 + 1 + 3 + 5));
    // QString stores this character as two UTF-16 units, so counting with size() would give 772.
    QTest::newRow("astral character is one code point")
        << QVariantList{QString::fromUtf8("\U0001F600")} << QVariant() << QVariant() << qint64(770);
}

// Checks one row in three ways that must agree: as a list of items, as a row of a model, and as
// the whole of a model with that one row.
void TestClipboardCardRules::standard_item_estimate()
{
    QFETCH(QVariantList, display);
    QFETCH(QVariant, full_token);
    QFETCH(QVariant, tooltip);
    QFETCH(qint64, bytes);
    QList<QStandardItem *> items;
    for (int column = 0; column < display.size(); ++column) {
        // A null pointer stands for a cell without an item, which the estimate has to pass over.
        QStandardItem *item = display.at(column).isValid() ? new QStandardItem : nullptr;
        if (item != nullptr) {
            item->setData(display.at(column), Qt::DisplayRole);
        }
        if (column == 2 && item != nullptr) {
            // An invalid value leaves the role unset, which is a different case from a role set to
            // an empty text.
            if (full_token.isValid()) {
                item->setData(full_token, FULL_TOKEN_TEXT_ROLE);
            }
            if (tooltip.isValid()) {
                item->setData(tooltip, Qt::ToolTipRole);
            }
        }
        items << item;
    }
    // QList does not convert from pointers to const pointers, so the list is built anew from the
    // same items.
    const QList<const QStandardItem *> row(items.begin(), items.end());
    QCOMPARE(estimated_clipboard_items_bytes(row), bytes);

    // The same row read from a model, and from a model that only answers data().
    QStandardItemModel model(0, std::max(1, static_cast<int>(display.size())));
    // appendRow gives the items to the model, which deletes them. The model therefore gets clones,
    // and the originals stay with the test until qDeleteAll.
    QList<QStandardItem *> owned;
    for (int column = 0; column < model.columnCount(); ++column) {
        owned << (column < items.size() && items.at(column) != nullptr ? items.at(column)->clone() : nullptr);
    }
    model.appendRow(owned);
    QCOMPARE(estimated_clipboard_row_bytes(&model, 0), bytes);
    QCOMPARE(estimated_clipboard_bytes(&model), bytes);
    // Row 1 is past the end and counts 0, not the 768 of an empty row.
    QCOMPARE(estimated_clipboard_row_bytes(&model, 1), 0);
    qDeleteAll(items);
}

void TestClipboardCardRules::estimates_of_both_model_kinds()
{
    // The paged model: each stored record's estimate, the running total for the whole.
    ClipboardTableModel paged(10);
    std::vector<ClipboardInput> rows = veldran::test::numbered_rows(0, 25);
    // The input is a variant, so its JSON is copied out, given a size of its own and put back. The
    // stored estimate must be taken over as it is instead of being worked out from the short
    // texts.
    auto big = std::get<veldran::ordered_json>(rows.back());
    big["estimated_bytes"] = 5000000;
    rows.back() = big;
    paged.append_records(rows);
    // With 10 rows a page, the page shown holds rows 10 to 19. Rows 3 and 24 lie outside it, which
    // proves that estimates go by global row number.
    paged.set_page_index(1);
    QCOMPARE(estimated_clipboard_row_bytes(&paged, 24), 5000000);
    QCOMPARE(estimated_clipboard_row_bytes(&paged, 3), paged._record_at(3)->record.estimated_bytes);
    QVERIFY(estimated_clipboard_row_bytes(&paged, 3) > 768);
    // The valid rows are 0 to 24; a number on either side of them gives 0.
    QCOMPARE(estimated_clipboard_row_bytes(&paged, 25), 0);
    QCOMPARE(estimated_clipboard_row_bytes(&paged, -1), 0);
    QCOMPARE(estimated_clipboard_bytes(&paged), paged.estimated_bytes());

    // A standard model: the sum of its rows; none at all is 0.
    QStandardItemModel standard;
    QCOMPARE(estimated_clipboard_bytes(&standard), 0);
    standard.appendRow({new QStandardItem("ab"), new QStandardItem("c")});
    standard.appendRow(QList<QStandardItem *>{});
    // The first row has three characters, 768 + 6; the second has no items and still costs the
    // base 768.
    QCOMPARE(estimated_clipboard_bytes(&standard), 768 + 6 + 768);
    QCOMPARE(estimated_clipboard_bytes(nullptr), 0);
}

// Either limit is enough by itself, and reaching it already counts: 100000 rows with 0 bytes
// exceed the capacity, as do 3 rows with 262144000 bytes.
void TestClipboardCardRules::capacity_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("exceeded");
    QTest::newRow("just below both") << qint64(99999) << qint64(262143999) << false;
    QTest::newRow("row limit") << qint64(100000) << qint64(0) << true;
    QTest::newRow("byte limit") << qint64(3) << qint64(262144000) << true;
    QTest::newRow("empty") << qint64(0) << qint64(0) << false;
    QTest::newRow("negative estimate") << qint64(5) << qint64(-1) << false;
}

void TestClipboardCardRules::capacity()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, bytes);
    QTEST(clipboard_capacity_exceeded(rows, bytes), "exceeded");
}

void TestClipboardCardRules::capacity_counts_every_page()
{
    // 100,000 rows on 100 pages of 1,000: the page shown holds 1,000, the limit counts all.
    ClipboardTableModel model;
    // The 20 batches of 5000 rows go in as one bulk add, which must be finished before the counts
    // are read.
    model.begin_bulk_add();
    for (int first = 0; first < 100000; first += 5000) {
        model.append_records(veldran::test::numbered_rows(first, 5000), false);
    }
    model.finish_bulk_add(true);
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(clipboard_paging(&model).page_count, 100);
    QCOMPARE(clipboard_row_count(&model), 100000);
    // The byte limit is not reached, so the row count alone decides the next check.
    QVERIFY(estimated_clipboard_bytes(&model) < CLIPBOARD_WARNING_BYTES);
    QVERIFY(clipboard_capacity_exceeded(clipboard_row_count(&model), estimated_clipboard_bytes(&model)));
    // One row less makes 99,999, and the capacity is no longer exceeded.
    model.remove_view_rows({0});
    QVERIFY(!clipboard_capacity_exceeded(clipboard_row_count(&model), estimated_clipboard_bytes(&model)));
}

// The statement uses the grouped row count and the same size text as the labels, so 262144000
// reads as "250.0 MB" and a negative estimate as "0 bytes".
void TestClipboardCardRules::capacity_statement_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("statement");
    QTest::newRow("large") << qint64(1234567) << qint64(262144000)
                           << "The VELDRAN Clipboard contains 1,234,567 results and has an estimated data size of "
                              "250.0 MB.";
    QTest::newRow("at the row limit, plural always")
        << qint64(100000) << qint64(-3)
        << "The VELDRAN Clipboard contains 100,000 results and has an estimated data size of 0 bytes.";
}

void TestClipboardCardRules::capacity_statement()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, bytes);
    QTEST(clipboard_capacity_statement(rows, bytes), "statement");
}

QTEST_MAIN(TestClipboardCardRules)
#include "test_clipboard_card_rules.moc"
