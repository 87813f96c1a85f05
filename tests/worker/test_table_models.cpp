// The worker's table model builders: checked rows copied into the clipboard table (header
// lookup, the "Code" fallback, what a row needs to count as checked, copied item data, cell
// formats) and saved rows restored into a model (formats by position, the check cell),
// with failures that keep the rows already appended and publish nothing.

#include "base/item_roles_and_limits.h"
#include "worker/worker.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <stdexcept>

using namespace veldran;

// Makes the type known to Qt's meta-type system so that it can be a test data column. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QList<QVariantList>>)

namespace {

// Header text that marks the check column, both in the source tables here and in FailingTable.
const QString CHECK = QStringLiteral("\u2611");
// Fixture cell texts: no item at all, and the check cell's three states.
const QString NO_ITEM = QStringLiteral("<none>");
// Only this text and PARTIAL are compared in source_table; UNTICKED, like any other text, falls
// through to Qt::Unchecked.
const QString TICKED = QStringLiteral("[x]");
const QString PARTIAL = QStringLiteral("[~]");
const QString UNTICKED = QStringLiteral("[ ]");

// The colours expected of the cells: TOKEN for the token column, WHITE for the other text columns.
const QColor WHITE(255, 255, 255);
const QColor TOKEN(192, 93, 127);

// Every item of a source table carries data derived from its text, so that a copied cell
// shows where it came from.
void give_source_data(QStandardItem &item, const QString &text)
{
    // Each role gets its own prefix, so a value copied into the wrong role is noticed as well as
    // one from the wrong cell. The text "t1" gives "start:t1", the length 2, "full:t1", "open:t1"
    // and "tip:t1".
    item.setData(QStringLiteral("start:") + text, Qt::UserRole);
    item.setData(text.size(), Qt::UserRole + 1);
    item.setData(QStringLiteral("full:") + text, FULL_TOKEN_TEXT_ROLE);
    item.setData(QStringLiteral("open:") + text, OPEN_ENDED_MATCH_ROLE);
    item.setToolTip(QStringLiteral("tip:") + text);
}

// A standard item model with the given header and rows. In the column headed "☑", a cell
// gives a check state; NO_ITEM leaves a cell without an item.
QStandardItemModel *source_table(const QStringList &headers, const QList<QStringList> &rows, QObject *parent)
{
    auto *model = new QStandardItemModel(rows.size(), headers.size(), parent);
    model->setHorizontalHeaderLabels(headers);
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < headers.size(); ++column) {
            // value() returns an empty string past the end of a short row, which gives an item
            // with empty text instead of a failure.
            const QString text = rows[row].value(column);
            if (text == NO_ITEM) {
                // With no setItem call, model.item() returns null for this cell, which differs
                // from an item without text.
                continue;
            }
            auto *item = new QStandardItem;
            if (headers[column] == CHECK) {
                // Check cells get neither text nor source data, only their state.
                item->setCheckable(true);
                item->setCheckState(text == TICKED    ? Qt::Checked
                                    : text == PARTIAL ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
            } else {
                item->setText(text);
                give_source_data(*item, text);
            }
            // The model takes ownership of the item.
            model->setItem(row, column, item);
        }
    }
    return model;
}

// Rows as "a|b|c", one per line.
QStringList row_texts(const QStandardItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QStandardItem *item = model.item(row, column);
            cells << (item != nullptr ? item->text() : NO_ITEM);
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// An item without a font of its own counts as not bold, whatever the default font is.
bool is_bold(const QStandardItem &item) { return item.data(Qt::FontRole).isValid() && item.font().bold(); }

// The clipboard's cells: a copied cell carries its source's data and tooltip, a cell with
// no source none; each is formatted by its column and has no check box.
void verify_clipboard_cells(const QStandardItemModel &target, int first_new_row)
{
    // Rows before `first_new_row` were put there by the test and have no formats to check. A
    // failing check returns from this helper only, but still marks the running test as failed.
    for (int row = first_new_row; row < target.rowCount(); ++row) {
        for (int column = 0; column < 6; ++column) {
            const QStandardItem *item = target.item(row, column);
            QVERIFY(item != nullptr);
            const QString text = item->text();
            // Empty text is taken as the sign of a cell without a source, so rows whose cells are
            // passed through here need non-empty texts in the fixture.
            if (text.isEmpty()) {
                for (const int role : {int(Qt::UserRole), Qt::UserRole + 1, FULL_TOKEN_TEXT_ROLE, OPEN_ENDED_MATCH_ROLE,
                                       int(Qt::ToolTipRole)}) {
                    QVERIFY2(!item->data(role).isValid(), qPrintable(QString::number(role)));
                }
            } else {
                QCOMPARE(item->data(Qt::UserRole).toString(), QStringLiteral("start:") + text);
                QCOMPARE(item->data(Qt::UserRole + 1).toInt(), text.size());
                QCOMPARE(item->data(FULL_TOKEN_TEXT_ROLE).toString(), QStringLiteral("full:") + text);
                QCOMPARE(item->data(OPEN_ENDED_MATCH_ROLE).toString(), QStringLiteral("open:") + text);
                QCOMPARE(item->toolTip(), QStringLiteral("tip:") + text);
            }
            // Clipboard columns run speaker, left context, token, right context, source, line. The
            // left context is aligned right and the right context left, so both border on the
            // centred token.
            const Qt::Alignment alignment = column == 1   ? Qt::AlignRight | Qt::AlignVCenter
                                            : column == 3 ? Qt::AlignLeft | Qt::AlignVCenter
                                                          : Qt::Alignment(Qt::AlignCenter);
            QCOMPARE(item->textAlignment(), alignment);
            QCOMPARE(item->foreground().color(), column == 2 ? TOKEN : WHITE);
            // A brush that was never set has the style Qt::NoBrush, so this shows that a colour
            // was really given.
            QCOMPARE(item->foreground().style(), Qt::SolidPattern);
            QCOMPARE(is_bold(*item), column == 2);
            // Compared with a fresh item, so a check box or any other flag taken over from the
            // source would fail here.
            QCOMPARE(item->flags(), QStandardItem().flags());
            QVERIFY(!item->data(Qt::CheckStateRole).isValid());
        }
    }
}

// Restored cells by position: 6 is a check box of the saved state, 2 to 4 are the contexts
// and the token, every other position is white and centred.
void verify_restored_cells(const QStandardItemModel &model, int first_new_row, const QList<QVariantList> &saved)
{
    for (int row = first_new_row; row < model.rowCount(); ++row) {
        // Model row and saved row differ by the rows already there: with `first_new_row` 1, model
        // row 1 belongs to saved[0].
        const QVariantList &values = saved[row - first_new_row];
        // Only positions the saved row really has are checked; a row of three values is checked at
        // 0 to 2.
        for (int position = 0; position < values.size(); ++position) {
            const QStandardItem *item = model.item(row, position);
            QVERIFY(item != nullptr);
            // The flags have to match exactly, so the check cell can be ticked but is neither
            // selectable nor editable. It gets no colour and no alignment.
            if (position == 6) {
                QCOMPARE(item->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                QVERIFY(!item->data(Qt::ForegroundRole).isValid());
                QVERIFY(!item->data(Qt::TextAlignmentRole).isValid());
                continue;
            }
            // One position further right than in the clipboard, because here the line number comes
            // second: left context 2, token 3, right context 4.
            const Qt::Alignment alignment = position == 2   ? Qt::AlignRight | Qt::AlignVCenter
                                            : position == 4 ? Qt::AlignLeft | Qt::AlignVCenter
                                                            : Qt::Alignment(Qt::AlignCenter);
            QCOMPARE(item->textAlignment(), alignment);
            QCOMPARE(item->foreground().color(), position == 3 ? TOKEN : WHITE);
            QCOMPARE(is_bold(*item), position == 3);
            QCOMPARE(item->flags(), QStandardItem().flags());
            QVERIFY(!item->data(Qt::CheckStateRole).isValid());
        }
    }
}

// A table whose data() fails from one row on, to end a copy midway.
class FailingTable : public QAbstractTableModel {
public:
    // The first row whose data can't be read. With 1, row 0 is copied and row 1 throws; with 3, no
    // row fails, as the rows are 0 to 2.
    int failing_row = 1;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Throws for every role, so it doesn't matter whether the check state or the text of the
        // row is read first.
        if (index.row() >= failing_row) {
            throw std::runtime_error("model failure");
        }
        if (index.column() == 1) {
            // Each row is ticked, so a copy reaches every row until one fails.
            return role == Qt::CheckStateRole ? QVariant(int(Qt::Checked)) : QVariant();
        }
        // Roles other than the text give an invalid value, so there is nothing else to copy from
        // this table.
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("row %1").arg(index.row())) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        // Token is the only clipboard title this table offers; the other five cells of a copied
        // row stay empty.
        return section == 0 ? QStringLiteral("Token") : CHECK;
    }
};

}  // namespace

class TestTableModels : public QObject {
    Q_OBJECT

private slots:
    void checked_rows_data();
    void checked_rows();
    void checked_rows_of_a_model_without_items();
    void restored_rows_data();
    void restored_rows();
    void failures_data();
    void failures();
};

void TestTableModels::checked_rows_data()
{
    // `rows_already_there` is the number of one-cell rows put into the clipboard before the copy,
    // and `expected` lists all its rows afterwards in the form of row_texts().
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("rows_already_there");
    QTest::addColumn<QStringList>("expected");

    const QStringList concordance = {QStringLiteral("Speaker"),
                                     QStringLiteral("Line"),
                                     QStringLiteral("Left Context"),
                                     QStringLiteral("Token"),
                                     QStringLiteral("Right Context"),
                                     QStringLiteral("Source"),
                                     CHECK};
    // Only a full tick counts: the partial, the unticked and the missing check cell all leave
    // their row out. The line number moves from second place in the source to last in the
    // clipboard, so row A becomes "A|l1|t1|r1|a.txt|1".
    QTest::newRow("ticked rows only, in source order")
        << concordance
        << QList<QStringList>{{"A", "1", "l1", "t1", "r1", "a.txt", TICKED},
                              {"B", "2", "l2", "t2", "r2", "a.txt", UNTICKED},
                              {"C", "3", "l3", "t3", "r3", "b.txt", PARTIAL},
                              {"D", "4", "l4", "t4", "r4", "b.txt", NO_ITEM},
                              {"E", "5", "l5", "t5", "r5", "c.txt", TICKED}}
        << 0 << QStringList{"A|l1|t1|r1|a.txt|1", "E|l5|t5|r5|c.txt|5"};
    // mid(0, 6) drops the check header. The test still expects the signal and the clipboard
    // header, only without rows.
    QTest::newRow("no check column copies nothing")
        << QStringList(concordance.mid(0, 6)) << QList<QStringList>{{"A", "1", "l1", "t1", "r1", "a.txt"}} << 0
        << QStringList();
    // The check column comes first and the line last here, so the columns have to be found by
    // header and not by position.
    QTest::newRow("speaker column headed Code")
        << QStringList{CHECK, "Code", "Left Context", "Token", "Right Context", "Source", "Line"}
        << QList<QStringList>{{TICKED, "S1", "l", "t", "r", "s", "9"}} << 0 << QStringList{"S1|l|t|r|s|9"};
    // "Code" is used for the speaker only when there is no "Speaker" column. The source has no
    // contexts, source or line, which leaves those cells empty: "spk||t|||".
    QTest::newRow("Speaker wins over Code")
        << QStringList{"Speaker", "Code", "Token", CHECK} << QList<QStringList>{{"spk", "code", "t", TICKED}} << 0
        << QStringList{"spk||t|||"};
    // The rule holds for the check column too. Row one is ticked only in the later check column
    // and is copied, with the later token "second"; row two is ticked only in the earlier one and
    // is left out.
    QTest::newRow("later of two equal headers wins")
        << QStringList{"Token", "Source", "Token", CHECK, CHECK}
        << QList<QStringList>{{"first", "s1", "second", UNTICKED, TICKED}, {"x", "s2", "y", TICKED, UNTICKED}} << 0
        << QStringList{"||second||s1|"};
    QTest::newRow("titles the source lacks stay empty")
        << QStringList{"Token", CHECK} << QList<QStringList>{{"only", TICKED}} << 0 << QStringList{"||only|||"};
    // The gap in the source turns into an existing item without text or data, not into a gap in
    // the clipboard.
    QTest::newRow("a missing item gives an empty cell")
        << concordance << QList<QStringList>{{"A", "1", NO_ITEM, "t", "r", "a.txt", TICKED}} << 0
        << QStringList{"A||t|r|a.txt|1"};
    // The old rows have one cell each. The table grows to six columns around them, but their other
    // cells get no items.
    QTest::newRow("rows already in the clipboard stay first")
        << concordance << QList<QStringList>{{"A", "1", "l1", "t1", "r1", "a.txt", TICKED}} << 2
        << QStringList{"old0|<none>|<none>|<none>|<none>|<none>", "old1|<none>|<none>|<none>|<none>|<none>",
                       "A|l1|t1|r1|a.txt|1"};
}

void TestTableModels::checked_rows()
{
    QFETCH(QStringList, headers);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, rows_already_there);
    QFETCH(QStringList, expected);

    // Parent of both models. It is declared before the worker and so destroyed after it, which
    // keeps the models alive for the worker's whole life.
    QObject owner;
    QStandardItemModel *source = source_table(headers, rows, &owner);
    auto *target = new QStandardItemModel(&owner);
    for (int row = 0; row < rows_already_there; ++row) {
        target->appendRow(new QStandardItem(QStringLiteral("old%1").arg(row)));
    }
    WorkerFields fields;
    fields.source_model = source;
    fields.target_model = target;
    Worker worker(fields);
    QSignalSpy published(&worker, &Worker::clipboard_data);

    // Called directly in the test's thread, so the signal has been recorded by the time the call
    // returns and no event loop is needed.
    worker.process_checked_rows();

    // Published once even when no row was copied.
    QCOMPARE(published.count(), 1);
    // The signal hands over the target model itself, not a copy of it.
    QCOMPARE(published.first().first().value<QStandardItemModel *>(), target);
    QStringList labels;
    for (int column = 0; column < target->columnCount(); ++column) {
        labels << target->horizontalHeaderItem(column)->text();
    }
    // The titles are set in every case, including the one without a check column.
    QCOMPARE(labels, CLIPBOARD_COLUMNS);
    QCOMPARE(row_texts(*target), expected);
    verify_clipboard_cells(*target, rows_already_there);
}

// A model that is no standard item model has a cell wherever its index is valid.
void TestTableModels::checked_rows_of_a_model_without_items()
{
    FailingTable source;
    // Past the last row, so data() never throws in this test.
    source.failing_row = 3;
    QStandardItemModel target;
    WorkerFields fields;
    fields.source_model = &source;
    fields.target_model = &target;
    Worker worker(fields);
    QSignalSpy published(&worker, &Worker::clipboard_data);
    worker.process_checked_rows();
    QCOMPARE(published.count(), 1);
    // The text lands in the third clipboard column, the token's. The extra parentheses keep the
    // commas in the braces from being read as macro arguments.
    QCOMPARE(row_texts(target), (QStringList{"||row 0|||", "||row 1|||", "||row 2|||"}));
}

void TestTableModels::restored_rows_data()
{
    QTest::addColumn<std::optional<QList<QVariantList>>>("saved");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("check_states");

    // Absent and empty rows give the same result: the model is published with its old row and its
    // two columns unchanged.
    QTest::newRow("absent rows") << std::optional<QList<QVariantList>>() << QStringList{"kept|x"} << QList<int>();
    QTest::newRow("no rows") << std::optional<QList<QVariantList>>(QList<QVariantList>()) << QStringList{"kept|x"}
                             << QList<int>();
    // The type matters as well as the value: 2 and 2.0 tick the box, while the string "2", true,
    // 1, 0 and a null value don't. The cell keeps the saved value as text beside its check state,
    // with 2.0 shown as "2.0", true as "True" and null as empty.
    QTest::newRow("check values: only the number 2 ticks")
        << std::optional<QList<QVariantList>>(QList<QVariantList>{
               {"A", 1, "l", "t", "r", "a.txt", 2},
               {"B", 2, "l", "t", "r", "a.txt", 2.0},
               {"C", 3, "l", "t", "r", "a.txt", 1},
               {"D", 4, "l", "t", "r", "a.txt", 0},
               {"E", 5, "l", "t", "r", "a.txt", "2"},
               {"F", 6, "l", "t", "r", "a.txt", true},
               {"G", 7, "l", "t", "r", "a.txt", QVariant()},
           })
        << QStringList{"kept|x|<none>|<none>|<none>|<none>|<none>",
                       "A|1|l|t|r|a.txt|2",
                       "B|2|l|t|r|a.txt|2.0",
                       "C|3|l|t|r|a.txt|1",
                       "D|4|l|t|r|a.txt|0",
                       "E|5|l|t|r|a.txt|2",
                       "F|6|l|t|r|a.txt|True",
                       "G|7|l|t|r|a.txt|"}
        << QList<int>{Qt::Checked,   Qt::Checked,   Qt::Unchecked, Qt::Unchecked,
                      Qt::Unchecked, Qt::Unchecked, Qt::Unchecked};
    // The longest row sets the width, here nine columns. The short row gets items for its three
    // values only, so it has no check cell, which the test records as -1. Values after the check
    // position are restored as ordinary cells.
    QTest::newRow("short and long rows") << std::optional<QList<QVariantList>>(QList<QVariantList>{
                                                {"A", 1, "l"}, {"B", 2, "l", "t", "r", "s", 2, "extra", 8.5}})
                                         << QStringList{"kept|x|<none>|<none>|<none>|<none>|<none>|<none>|<none>",
                                                        "A|1|l|<none>|<none>|<none>|<none>|<none>|<none>",
                                                        "B|2|l|t|r|s|2|extra|8.5"}
                                         << QList<int>{-1, Qt::Checked};
}

void TestTableModels::restored_rows()
{
    QFETCH(std::optional<QList<QVariantList>>, saved);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, check_states);

    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("H1"), QStringLiteral("H2")});
    // This row has to survive unchanged, and it shifts all restored rows down by one.
    model.appendRow({new QStandardItem(QStringLiteral("kept")), new QStandardItem(QStringLiteral("x"))});
    WorkerFields fields;
    fields.parameters = SavedTableRows{saved, &model};
    Worker worker(fields);
    QSignalSpy published(&worker, &Worker::restore_model);

    worker.restore_table_model();

    QCOMPARE(published.count(), 1);
    QCOMPARE(published.first().first().value<QStandardItemModel *>(), &model);
    // The worker exposes the restored model after a success; failures() checks that it stays null
    // otherwise.
    QCOMPARE(worker.model(), &model);
    // Restoring adds rows and perhaps columns, but leaves the titles already set in place.
    QCOMPARE(model.horizontalHeaderItem(0)->text(), QStringLiteral("H1"));
    QCOMPARE(model.horizontalHeaderItem(1)->text(), QStringLiteral("H2"));
    QCOMPARE(row_texts(model), expected);
    // Absent rows become an empty list, so the cell checks below have nothing to go through.
    const QList<QVariantList> rows = saved.value_or(QList<QVariantList>());
    verify_restored_cells(model, 1, rows);
    for (int row = 0; row < rows.size(); ++row) {
        const QStandardItem *check = model.item(row + 1, 6);
        // item() returns null for a cell without an item and for a column the model doesn't have,
        // so both cases read as -1.
        QCOMPARE(check != nullptr ? int(check->checkState()) : -1, check_states.value(row));
    }
}

// `rows_left` is what the model holds after the exception. The two cases without a model expect no
// rows, since the test's own model is never handed to the worker.
void TestTableModels::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("rows_left");

    // The second saved row holds a list, which has no plain text: the first row stays.
    QTest::newRow("restore: a value without plain text") << "restore" << QStringList{"A|1"};
    QTest::newRow("restore: no model") << "restore without model" << QStringList();
    // The source fails while the second row is read: the first row stays.
    QTest::newRow("copy: the source fails midway") << "copy" << QStringList{"||row 0|||"};
    QTest::newRow("copy: no target") << "copy without target" << QStringList();
}

void TestTableModels::failures()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, rows_left);

    QStandardItemModel model;
    FailingTable source;
    WorkerFields fields;
    if (operation.startsWith(QStringLiteral("restore"))) {
        // Row B fails on its second value, so its first cell must not remain as half a row, and
        // row C is never reached. Only "A|1" is left.
        const QList<QVariantList> saved = {{"A", 1}, {"B", QVariantList{1, 2}}, {"C", 3}};
        // The comparison is exact, so "restore without model" passes a null model although it
        // starts with the same word.
        fields.parameters = SavedTableRows{saved, operation == QStringLiteral("restore") ? &model : nullptr};
    } else {
        fields.source_model = &source;
        // "copy without target" gives a null target in the same way, while the source is set in
        // both copy cases.
        fields.target_model = operation == QStringLiteral("copy") ? &model : nullptr;
    }
    Worker worker(fields);
    // Both signals are watched in every case, so neither operation may publish through the other's
    // signal.
    QSignalSpy copied(&worker, &Worker::clipboard_data);
    QSignalSpy restored(&worker, &Worker::restore_model);

    bool failed = false;
    try {
        if (operation.startsWith(QStringLiteral("restore"))) {
            worker.restore_table_model();
        } else {
            worker.process_checked_rows();
        }
    } catch (const std::exception &) {
        failed = true;
    }

    QVERIFY(failed);
    QCOMPARE(copied.count(), 0);
    QCOMPARE(restored.count(), 0);
    // Holds for the copy cases as well: no failed operation leaves a model in the worker.
    QVERIFY(worker.model() == nullptr);
    // Rows finished before the failure are kept, not rolled back: the copy leaves "||row 0|||", as
    // row 1 is the first that throws.
    QCOMPARE(row_texts(model), rows_left);
}

// Written out because the cell formats use QFont, which needs a QGuiApplication; no widgets are
// involved. The exit code comes from qExec and is zero only if no test failed.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    TestTableModels test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_table_models.moc"
