// The concordance results' selection, check toggling, opening, copying and context menu,
// over a small paged model; and the clipboard table's set-up and menu with its lock.

#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shell_shared.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include "clipboard_test_support.h"
#include "menu_answer.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/window/stand_in_window.h"
#include "window/concordance/concordance_page_rules.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

using veldran::concordance::ConcordanceFileRecord;
using veldran::concordance::ConcordanceRow;
using veldran::concordance::ConcordanceRowList;

namespace {

// Ten one-word results over one text, three to a page: "w0" … "w9".
ConcordanceTableModel *paged_model(QObject *parent)
{
    // The text grows in the loop while each row records its place in it. A word takes two
    // characters and a space one, so row i covers 3*i up to 3*i + 2: row 4, "w4", has start 12 and
    // end 14.
    QString text;
    std::vector<ConcordanceRow> rows;
    for (int i = 0; i < 10; ++i) {
        ConcordanceRow row;
        row.original_order = i;
        row.speaker = QStringLiteral("A");
        row.line_number = i + 1;
        // The start is read before the word is appended and the end after it, but before the
        // space. The range is therefore half-open and leaves the separator out.
        row.start = text.size();
        text += QStringLiteral("w%1").arg(i);
        row.end = text.size();
        text += QLatin1Char(' ');
        rows.push_back(row);
    }
    ConcordanceFileRecord record;
    record.name = QStringLiteral("talk.txt");
    // QString sizes count UTF-16 units, while the record holds code points. The offsets agree
    // because the text is plain ASCII; a character outside the basic plane would shift the rows
    // after it.
    record.text = veldran::CodePointText(text);
    // With three rows to a page the ten results make pages of 3, 3, 3 and 1. The view shows rows 0
    // to 2, so on this first page a view row and its result have the same number.
    return new ConcordanceTableModel(
        std::make_shared<ConcordanceRowList>(std::move(rows)),
        std::make_shared<const veldran::models::ConcordanceFiles>(veldran::models::ConcordanceFiles{record}), 80,
        std::nullopt, false, veldran::text_processing::MatchMode::equals, std::nullopt, 3, parent);
}

// Rows of plain cells under the concordance headings, the last column checkable.
QStandardItemModel *plain_model(const QList<QStringList> &rows, QObject *parent)
{
    // The parent owns the model. The tests pass the window, so the model lives until cleanup()
    // destroys that window.
    auto *model = new QStandardItemModel(parent);
    model->setHorizontalHeaderLabels(
        {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line", QStringLiteral("\u2611")});
    for (const QStringList &cells : rows) {
        // Each inner list must hold six cells. The check item is appended after them, so a shorter
        // list would put it in the wrong column instead of column 6.
        QList<QStandardItem *> items;
        for (const QString &cell : cells) {
            items << new QStandardItem(cell);
        }
        auto *check = new QStandardItem();
        check->setCheckable(true);
        // Setting the state explicitly stores a check value in the item, so the cell carries one
        // even before a test changes it.
        check->setCheckState(Qt::Unchecked);
        items << check;
        model->appendRow(items);
    }
    return model;
}

}  // namespace

// Each test drives a real window and then compares two logs: toasts_ for messages shown, and
// calls_ for effects such as an opened line, an exported file or the clipboard's contents. The
// note_ helpers turn window state and files into calls_ entries, so an action that should do
// nothing is proved by an empty log.
class TestResultMenus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row as well as each plain test, so no row
    // sees the window, toasts or exports of the one before.
    void init();
    void cleanup();
    void without_a_model();
    void right_click_adjusts_the_selection_data();
    void right_click_adjusts_the_selection();
    void open_from_a_right_click_data();
    void open_from_a_right_click();
    void toggling_checks();
    void opening();
    void copying_data();
    void copying();
    void copy_keeps_cells_as_shown();
    void ctrl_c_copies_the_clicked_rows_or_nothing_data();
    void ctrl_c_copies_the_clicked_rows_or_nothing();
    void concordance_menu_data();
    void concordance_menu();
    void adding_all_results_counts_every_page();
    void resetting_column_widths();
    void clipboard_set_up();
    void clipboard_menu_data();
    void clipboard_menu();

private:
    // Replaces the table's selection with these view rows. The current index stays where it was,
    // so tests can set selection and current row apart from each other.
    void select_rows(const QList<int> &rows);
    // Gives a point in viewport coordinates. The row must be on the shown page and laid out, or
    // its rectangle is empty and the point misses it.
    QPoint row_point(int row) const;
    // Notes the result row the window opened in the transcript view, if any.
    void note_opened();
    // The tokens of the clipboard's rows over all pages, in order.
    QStringList clipboard_tokens() const;
    // Notes each CSV file the concordance exported, with its tokens and column count, and
    // removes it.
    void note_exports();

    // Lives as long as the test object, so settings written by one test are still there for the
    // next. Tests that depend on a stored setting have to put it in a known state themselves.
    QTemporaryDir config_home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    // Replaced in init(), so note_exports() finds only files that the running test wrote.
    std::unique_ptr<QTemporaryDir> exports_;
    QStringList toasts_;
    // An ordered log. Its entries are compared as a whole, so the order in which a test calls the
    // note_ helpers is part of what it expects.
    QStringList calls_;
};

void TestResultMenus::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to come before the first window or QSettings object, which would otherwise look in the
    // configuration folder of the person running the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestResultMenus::init()
{
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    // Installed before the window is shown, so a prompt is answered by the script instead of
    // waiting for a person. Failures the script collects are reported in cleanup().
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    calls_.clear();
    // The observer is attached after the window is built, so the log starts with toasts raised
    // from here on. The second argument is ignored.
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    exports_ = std::make_unique<QTemporaryDir>();
    QVERIFY(exports_->isValid());
    // The proposed export path starts from this folder, and note_exports() later searches the same
    // one. The two have to stay in step for the exports to be found.
    QVERIFY(window_->services_shared().set_configured_default_directory(exports_->path()));
    // The concordance's exports write where the dialog proposes; the clipboard's stop at
    // the dialog, which names what they would write.
    window_->save_file_chooser = [this](QWidget *, const QString &, const QString &path, const QString &) {
        // Only the file name decides here, so the name of the temporary folder cannot turn a
        // clipboard export into a concordance one. Returning the path accepts the proposal, and
        // the file really gets written.
        if (QFileInfo(path).fileName().contains(QStringLiteral("Dududividur"))) {
            return path;
        }
        // Clipboard exports leave just this entry: "Export Selected Rows…" gives "save selected"
        // and "Export All Rows…" gives "save all".
        calls_ << (path.contains(QStringLiteral("Selected")) ? QStringLiteral("save selected")
                                                             : QStringLiteral("save all"));
        // An empty path acts as a dismissed dialog, so no clipboard file is written.
        return QString();
    };
    // A fixed size gives the column widths something steady to be worked out from, and leaves
    // empty space below three rows for the clicks that must miss them.
    window_->resize(1200, 800);
    window_->show();
    // The tests click at points taken from the table's layout, so the window must be on screen
    // before they begin.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestResultMenus::cleanup()
{
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    // Only rows that pretend a search is running leave a thread here. It was created without a
    // parent, so it is deleted by hand, after quit() ends its event loop and wait() confirms that
    // it has stopped; destroying a running QThread aborts the program.
    if (window_->concordance_part().concordance_area().search_thread()) {
        window_->concordance_part().concordance_area().search_thread()->quit();
        window_->concordance_part().concordance_area().search_thread()->wait();
        delete window_->concordance_part().concordance_area().search_thread().data();
    }
    // Comes last, because the thread above is reached through the window. The models parented to
    // the window go with it.
    window_.reset();
}

void TestResultMenus::select_rows(const QList<int> &rows)
{
    // A model must be set already, since both the indexes and the selection model come from it.
    QTableView *table = window_->table_results_concordance;
    // Drops the selection but keeps the current index.
    table->clearSelection();
    for (const int row : rows) {
        // Select adds to what is selected and Rows widens it to the whole row, so {2, 0, 1} ends
        // as three full rows whatever the order given.
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QPoint TestResultMenus::row_point(int row) const
{
    QTableView *table = window_->table_results_concordance;
    // Column 1 is used only to get a point well inside the row; selection works by whole rows.
    return table->visualRect(table->model()->index(row, 1)).center();
}

QStringList TestResultMenus::clipboard_tokens() const
{
    veldran::models::ClipboardTableModel *clipboard = window_->shared_state.table_results_to_export_model;
    QStringList tokens;
    // Counts over all pages and reads by result number, because the view's own row count would
    // cover no more than the page shown. Column 2 is "Token".
    for (std::int64_t row = 0; row < clipboard->total_row_count(); ++row) {
        tokens << clipboard->result_data(row, 2).toString();
    }
    return tokens;
}

void TestResultMenus::note_exports()
{
    const QDir folder(exports_->path());
    // Sorting by name makes the log order the same on each run when several files are present.
    for (const QString &name : folder.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        const std::vector<QStringList> records = veldran::test::read_csv_records(folder.filePath(name));
        QVERIFY2(!records.empty(), qPrintable(name));
        // The token column is looked up by its heading, so the test does not depend on the order
        // of the exported columns. indexOf() gives -1 when the heading is missing.
        const int token = records.front().indexOf(QStringLiteral("Token"));
        QVERIFY2(token >= 0, qPrintable(records.front().join(',')));
        QStringList tokens;
        // Starts at 1 because record 0 holds the headings.
        for (std::size_t row = 1; row < records.size(); ++row) {
            // value() yields an empty string for a record that is too short, where operator[]
            // would go out of range.
            tokens << records[row].value(token);
        }
        // Exporting only row 1 with six headings gives "export selected [w1] 6": the kind, the
        // tokens in file order, then the column count.
        calls_ << QStringLiteral("export %1 [%2] %3")
                      .arg(name.contains(QStringLiteral("Selected")) ? "selected" : "all", tokens.join(','))
                      .arg(records.front().size());
        // Removing the file keeps a later call from logging it a second time.
        QVERIFY(QFile::remove(folder.filePath(name)));
    }
}

void TestResultMenus::without_a_model()
{
    // Checks the starting state first, since the rest means something only while the table has no
    // model.
    QVERIFY(window_->table_results_concordance->model() == nullptr);
    QVERIFY(window_->clipboard_part().clipboard_area().concordance_selected_rows().empty());
    QCOMPARE(window_->clipboard_part().clipboard_area().toggle_selected_concordance_checks(), 0);
    QVERIFY(!window_->clipboard_part().clipboard_area().open_current_concordance_result());
    // Row 0 does not exist here, and the result is the same as when no row is given: false and the
    // "select first" message.
    QVERIFY(!window_->clipboard_part().clipboard_area().copy_concordance_rows({0}));
    // The whole log is compared, so this also shows that toggling and opening stayed silent.
    QCOMPARE(toasts_, QStringList{"Select one or more concordance results first."});
    // Only "Reset Column Widths" could be enabled, and no proportions are stored.
    const std::shared_ptr<MenuReading> menu = answer_next_menu(QString());
    // The answer is prepared before the menu is requested, here and in the tests below, and the
    // entries are read back once the request returns. An empty choice picks nothing.
    request_context_menu(window_->table_results_concordance, QPoint(20, 20));
    QVERIFY(menu->opened);
    for (const QString &entry : menu->entries) {
        // In a reading, "-" is a separator and a leading "!" marks a disabled entry, so this
        // demands that no entry can be chosen.
        QVERIFY2(entry == QLatin1String("-") || entry.startsWith('!'), qPrintable(entry));
    }
}

void TestResultMenus::right_click_adjusts_the_selection_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("clicked");  // -1: empty space below the rows
    QTest::addColumn<QList<int>>("after");
    // Here -1 means the current row is not checked.
    QTest::addColumn<int>("current");
    QTest::newRow("inside a selection keeps it") << QList<int>{0, 1, 2} << 1 << QList<int>{0, 1, 2} << -1;
    // Rows 0 and 2 are selected and row 1 is clicked, so the old selection gives way to {1} and
    // row 1 becomes current.
    QTest::newRow("an unselected row alone") << QList<int>{0, 2} << 1 << QList<int>{1} << 1;
    QTest::newRow("empty space keeps it") << QList<int>{2} << -1 << QList<int>{2} << -1;
}

void TestResultMenus::right_click_adjusts_the_selection()
{
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    QFETCH(QList<int>, after);
    QFETCH(int, current);
    window_->table_results_concordance->setModel(paged_model(window_.get()));
    select_rows(before);
    // Clearing the current index through the view can alter the selection too, so the rows are
    // selected again afterwards. That leaves a selection with no current row.
    window_->table_results_concordance->setCurrentIndex(QModelIndex());
    select_rows(before);
    const QPoint point =
        clicked < 0 ? QPoint(20, window_->table_results_concordance->viewport()->height() - 5) : row_point(clicked);
    // Called directly, with no mouse press before it, so any change comes from this method and not
    // from the view's own handling of the click.
    window_->clipboard_part().clipboard_area().select_concordance_context_row(point);
    // The rows are compared as an ordered list, so they must come back in ascending order.
    const std::vector<int> rows = window_->clipboard_part().clipboard_area().concordance_selected_rows();
    QCOMPARE(QList<int>(rows.begin(), rows.end()), after);
    if (current >= 0) {
        QCOMPARE(window_->table_results_concordance->currentIndex().row(), current);
    }
}

// Clicked rows, then a right-click: the press moves the view's current row under the
// pointer. Inside the selection, "Open in Transcript" opens the row current before it;
// on a row outside it, that row alone is selected and opened.
void TestResultMenus::open_from_a_right_click_data()
{
    QTest::addColumn<int>("right_clicked");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::newRow("inside the selection") << 0 << QList<int>{0, 2} << 2;
    QTest::newRow("on a row outside it") << 1 << QList<int>{1} << 1;
}

void TestResultMenus::open_from_a_right_click()
{
    QFETCH(int, right_clicked);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    window_->table_results_concordance->setModel(paged_model(window_.get()));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTableView *table = window_->table_results_concordance;
    QWidget *viewport = table->viewport();
    // Real clicks are used instead of select_rows() because the test depends on the current row.
    // The plain click selects row 0 alone; the Ctrl click adds row 2 and makes it current.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, row_point(0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, row_point(2));
    QCOMPARE(table->currentIndex().row(), 2);
    const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Open in Transcript"));
    // The press reaches the view before the menu is requested, and the release follows once the
    // menu has closed. Leaving out the press would skip the change of current row that this test
    // is about.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, row_point(right_clicked));
    request_context_menu(table, row_point(right_clicked));
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, row_point(right_clicked));
    QVERIFY(menu->opened);
    note_opened();
    QCOMPARE(calls_, QStringList{QStringLiteral("open talk.txt line %1").arg(current + 1)});
    const std::vector<int> rows = window_->clipboard_part().clipboard_area().concordance_selected_rows();
    QCOMPARE(QList<int>(rows.begin(), rows.end()), selected);
    QCOMPARE(table->currentIndex().row(), current);
}

void TestResultMenus::toggling_checks()
{
    ConcordanceTableModel *model = paged_model(window_.get());
    window_->table_results_concordance->setModel(model);
    // Rows 0 and 2 are checked and row 1 is not, a mixed selection.
    model->item(0, ConcordanceTableModel::CHECK_COLUMN)->setCheckState(Qt::Checked);
    model->item(2, ConcordanceTableModel::CHECK_COLUMN)->setCheckState(Qt::Checked);
    select_rows({2, 0, 1});
    // A mixed selection becomes fully checked. The result is 3, the number of selected rows,
    // although only row 1 changed.
    QCOMPARE(window_->clipboard_part().clipboard_area().toggle_selected_concordance_checks(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model->item(row, ConcordanceTableModel::CHECK_COLUMN)->checkState().toInt(), int(Qt::Checked));
    }
    // Now that the three are all checked, the same call unchecks them.
    QCOMPARE(window_->clipboard_part().clipboard_area().toggle_selected_concordance_checks(), 3);
    QCOMPARE(model->checked_count(), 0);
    // Checking every result reaches other pages in one step; again, nothing changes.
    QVERIFY(window_->concordance_shared().select_all_concordance_results());
    // Ten, not three: the check reaches results on pages that are not shown.
    QCOMPARE(model->checked_count(), 10);
    QVERIFY(!window_->concordance_shared().select_all_concordance_results());
    // A model without the check column changes nothing.
    QStandardItemModel *plain = plain_model({{"A", "l", "t", "r", "s", "1"}}, window_.get());
    // The column still holds a checkable item; only its heading differs. The toggle must therefore
    // return 0 and leave the item alone. The model takes ownership of the new heading item.
    plain->setHorizontalHeaderItem(6, new QStandardItem(QStringLiteral("Checked")));
    window_->table_results_concordance->setModel(plain);
    select_rows({0});
    QCOMPARE(window_->clipboard_part().clipboard_area().toggle_selected_concordance_checks(), 0);
    QCOMPARE(plain->item(0, 6)->checkState(), Qt::Unchecked);
}

void TestResultMenus::note_opened()
{
    // A result that was opened leaves a pending highlight in the transcript view, with its source
    // and line. With none pending, nothing is logged.
    if (const auto &opened = window_->transcript_part().transcript_area().pending_highlight()) {
        calls_ << QStringLiteral("open %1 line %2").arg(opened->source).arg(opened->line);
        // Reset after the entry is built, as it empties the value just read. Without it a second
        // call would log the same opening again, and opening() calls this twice.
        window_->transcript_part().transcript_area().pending_highlight().reset();
    }
}

void TestResultMenus::opening()
{
    window_->table_results_concordance->setModel(paged_model(window_.get()));
    QTableView *table = window_->table_results_concordance;
    select_rows({2, 1});
    // NoUpdate clears the current index and leaves the selection as it is, which gives the case of
    // selected rows without a current one.
    table->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QVERIFY(window_->clipboard_part().clipboard_area().open_current_concordance_result());
    note_opened();
    table->setCurrentIndex(table->model()->index(2, 3));
    table->clearSelection();
    QVERIFY(window_->clipboard_part().clipboard_area().open_current_concordance_result());
    note_opened();
    QCOMPARE(calls_, (QStringList{"open talk.txt line 2", "open talk.txt line 3"}));
}

void TestResultMenus::copying_data()
{
    QTest::addColumn<std::vector<int>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    // The repeated 5 counts once and the rows come out in ascending order, so 2 precedes 5. Cells
    // are joined by tabs and rows by a line feed, with none after the last row.
    QTest::newRow("rows 5, 2, 5") << std::vector<int>{5, 2, 5} << "b\tl2\tt2\tr2\ts\t2\nb\tl5\tt5\tr5\ts\t5"
                                  << "Copied 2 results.";
    // Row 0 has an empty left context. It keeps its place as two tabs in a row, so the later cells
    // stay in their columns.
    QTest::newRow("one row") << std::vector<int>{0} << "a\t\tt0\tr0\ts\t0"
                             << "Copied 1 result.";
    // With no rows the system clipboard keeps its old content.
    QTest::newRow("none") << std::vector<int>{} << "untouched"
                          << "Select one or more concordance results first.";
}

void TestResultMenus::copying()
{
    QFETCH(std::vector<int>, rows);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    QList<QStringList> cells;
    for (int i = 0; i < 6; ++i) {
        cells << QStringList{i == 0 ? "a" : "b",
                             i == 0 ? "" : QStringLiteral("l%1").arg(i),
                             QStringLiteral("t%1").arg(i),
                             QStringLiteral("r%1").arg(i),
                             "s",
                             QString::number(i)};
    }
    window_->table_results_concordance->setModel(plain_model(cells, window_.get()));
    // A known text, so that a copy which should not happen can be told from one that wrote
    // something.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    // The return value says whether there was anything to copy.
    QCOMPARE(window_->clipboard_part().clipboard_area().copy_concordance_rows(rows), !rows.empty());
    QCOMPARE(QApplication::clipboard()->text(), text);
    QCOMPARE(toasts_, QStringList{toast});
}

void TestResultMenus::ctrl_c_copies_the_clicked_rows_or_nothing_data()
{
    QTest::addColumn<QList<int>>("clicked");  // the first alone, the rest with Ctrl
    QTest::addColumn<bool>("escape");         // then Escape, which clears the selection
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    // Row 5 is clicked before row 2, but the text still follows table order.
    QTest::newRow("two rows") << QList<int>{5, 2} << false << "b\tl2\tt2\tr2\ts\t2\nb\tl5\tt5\tr5\ts\t5"
                              << "Copied 2 results.";
    // The current cell stays after Escape: the table's own copy would take it.
    QTest::newRow("none after escape") << QList<int>{1} << true << "untouched"
                                       << "Select one or more concordance results first.";
}

void TestResultMenus::ctrl_c_copies_the_clicked_rows_or_nothing()
{
    QFETCH(QList<int>, clicked);
    QFETCH(bool, escape);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    QList<QStringList> cells;
    for (int i = 0; i < 6; ++i) {
        cells << QStringList{i == 0 ? "a" : "b",
                             QStringLiteral("l%1").arg(i),
                             QStringLiteral("t%1").arg(i),
                             QStringLiteral("r%1").arg(i),
                             "s",
                             QString::number(i)};
    }
    QTableView *table = window_->table_results_concordance;
    table->setModel(plain_model(cells, window_.get()));
    window_->shell_shared().open_calm_workspace(0);
    // Keyboard focus needs an active window; until then focusWidget() would not report the table.
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    for (int i = 0; i < clicked.size(); ++i) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          row_point(clicked[i]));
    }
    // Focus can arrive a little after the click, so this polls. The keys below are meant for the
    // table while it has focus.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table));
    if (escape) {
        QTest::keyClick(table, Qt::Key_Escape);
        QVERIFY(!table->selectionModel()->hasSelection());
        // Confirms the premise of this row: the selection is gone while a current cell remains.
        QVERIFY(table->currentIndex().isValid());
    }
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Goes in as a key press, so it tests the way from the keyboard to the copy as well as the
    // copy itself.
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    QCOMPARE(toasts_, QStringList{toast});
}

void TestResultMenus::copy_keeps_cells_as_shown()
{
    // The paged model's six shown columns, never the check column; a tab or line feed in a
    // cell is copied unquoted.
    window_->table_results_concordance->setModel(paged_model(window_.get()));
    QVERIFY(window_->clipboard_part().clipboard_area().copy_concordance_rows({1}));
    // Five tabs separate six cells; a copied check column would make it six.
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\t')), 5);
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("w1")));
    window_->table_results_concordance->setModel(
        plain_model({{"A", "x\ty", "\"t\"", "r\nr", "s", "1"}}, window_.get()));
    QVERIFY(window_->clipboard_part().clipboard_area().copy_concordance_rows({0}));
    // The text has six tabs, five between cells and one from inside "x\ty". The quotation marks
    // are neither doubled nor wrapped in others.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A\tx\ty\t\"t\"\tr\nr\ts\t1"));
}

void TestResultMenus::concordance_menu_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("clicked");  // -1: empty space
    QTest::addColumn<bool>("searching");
    QTest::addColumn<bool>("proportions");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("calls");
    // The base list, for a selection with no search and no stored widths. The other lists are
    // copies of it with some entries switched, so a new menu entry also shifts the index numbers
    // used below.
    const QStringList all_enabled = {"Open in Transcript",
                                     "-",
                                     "Add Selected to VELDRAN Clipboard",
                                     "Add All Results to VELDRAN Clipboard",
                                     "-",
                                     "Copy Selected Results",
                                     QStringLiteral("Export Selected Results\u2026"),
                                     QStringLiteral("Export All Results\u2026"),
                                     "-",
                                     "Select All",
                                     "-",
                                     "!Reset Column Widths"};
    QStringList nothing_selected = all_enabled;
    // Open, add selected, copy selected and export selected: the four entries that need a selected
    // row.
    for (const int i : {0, 2, 5, 6}) {
        nothing_selected[i] = QLatin1Char('!') + nothing_selected[i];
    }
    QStringList searching = all_enabled;
    // Add all and export all, which need the complete set of results, are off during a search.
    // Entries for the selected rows stay on.
    for (const int i : {3, 7}) {
        searching[i] = QLatin1Char('!') + searching[i];
    }
    QStringList with_proportions = all_enabled;
    with_proportions.last() = QStringLiteral("Reset Column Widths");
    QTest::newRow("empty space, nothing selected")
        << QList<int>{} << -1 << false << false << "" << nothing_selected << QStringList{};
    // The click on row 1 replaces the selection {0, 2} before the export runs, so the file holds
    // w1 only, under six headings.
    QTest::newRow("unselected row: it alone is exported")
        << QList<int>{0, 2} << 1 << false << false << QStringLiteral("Export Selected Results\u2026") << all_enabled
        << QStringList{"export selected [w1] 6"};
    // Selected as 2, 0, 1 but added in table order.
    QTest::newRow("inside a selection: all of it is added")
        << QList<int>{2, 0, 1} << 1 << false << false << "Add Selected to VELDRAN Clipboard" << all_enabled
        << QStringList{"clipboard w0,w1,w2"};
    QTest::newRow("while searching") << QList<int>{1} << 1 << true << false << "" << searching << QStringList{};
    // Nothing is selected beforehand, yet the entries for selected rows are enabled, because the
    // click on row 0 selects it. The export still covers all ten results over four pages.
    QTest::newRow("stored proportions, export all")
        << QList<int>{} << 0 << false << true << QStringLiteral("Export All Results\u2026") << with_proportions
        << QStringList{"export all [w0,w1,w2,w3,w4,w5,w6,w7,w8,w9] 6"};
    // No current row before the right-click: the first selected row opens, in column 0.
    QTest::newRow("open") << QList<int>{2} << 2 << false << false << "Open in Transcript" << all_enabled
                          << QStringList{"open talk.txt line 3"};
}

void TestResultMenus::concordance_menu()
{
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    QFETCH(bool, searching);
    QFETCH(bool, proportions);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, calls);
    window_->table_results_concordance->setModel(paged_model(window_.get()));
    select_rows(before);
    // Set in both cases, so that the last menu entry does not depend on what the window started
    // with.
    if (proportions) {
        // One share for each of the seven columns, adding up to 1.
        window_->concordance_part().concordance_area().set_column_proportions(
            std::array<double, 7>{0.1, 0.2, 0.1, 0.2, 0.2, 0.1, 0.1});
    } else {
        window_->concordance_part().concordance_area().set_column_proportions(std::nullopt);
    }
    if (searching) {
        // A plain QThread just runs an event loop, so it counts as a search in progress until
        // cleanup() stops it.
        window_->concordance_part().concordance_area().set_search_thread(new QThread());
        window_->concordance_part().concordance_area().search_thread()->start();
    }
    const std::shared_ptr<MenuReading> menu = answer_next_menu(choice);
    request_context_menu(window_->table_results_concordance,
                         clicked < 0 ? QPoint(20, window_->table_results_concordance->viewport()->height() - 5)
                                     : row_point(clicked));
    // Effects are gathered in a fixed order, opened line, then exports, then clipboard, after the
    // menu has closed.
    note_opened();
    note_exports();
    // An empty clipboard adds no entry, so rows that choose nothing can expect an empty list.
    if (!clipboard_tokens().isEmpty()) {
        calls_ << QStringLiteral("clipboard ") + clipboard_tokens().join(QLatin1Char(','));
    }
    QCOMPARE(menu->entries, entries);
    QCOMPARE(calls_, calls);
    // For a person to look at: the menu opened inside a selection.
    const QString folder = qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR");
    // The picture is written only when the variable names a folder, and for one data row only, so
    // an ordinary run leaves no file behind.
    if (!folder.isEmpty() && QTest::currentDataTag() == QLatin1String("inside a selection: all of it is added")) {
        QVERIFY(menu->image.save(QDir(folder).filePath(QStringLiteral("concordance-menu.png"))));
    }
}

void TestResultMenus::adding_all_results_counts_every_page()
{
    window_->table_results_concordance->setModel(paged_model(window_.get()));
    const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Add All Results to VELDRAN Clipboard"));
    request_context_menu(window_->table_results_concordance, row_point(0));
    // Only w0 to w2 are on the shown page; the other seven come from the pages behind it.
    QCOMPARE(clipboard_tokens(), (QStringList{"w0", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}));
    // Any other model only has its own rows, as view rows.
    window_->clear_clipboard(false);
    // The clipboard was emptied first, so the tokens read below come from this model alone.
    window_->table_results_concordance->setModel(
        plain_model({{"A", "l", "t0", "r", "s", "1"}, {"B", "l", "t1", "r", "s", "2"}}, window_.get()));
    const std::shared_ptr<MenuReading> again = answer_next_menu(QStringLiteral("Add All Results to VELDRAN Clipboard"));
    request_context_menu(window_->table_results_concordance, row_point(0));
    QCOMPARE(clipboard_tokens(), (QStringList{"t0", "t1"}));
}

void TestResultMenus::resetting_column_widths()
{
    QTableView *table = window_->table_results_concordance;
    table->setModel(paged_model(window_.get()));
    // Fitting can fail until the table has its final layout, so it is tried again until it
    // succeeds.
    QTRY_VERIFY(window_->concordance_part().concordance_area().fit_concordance_columns_to_viewport());
    QHeaderView *header = table->horizontalHeader();
    const auto shown_widths = [header]() {
        QList<int> widths;
        for (int column = 0; column < header->count(); ++column) {
            widths << header->sectionSize(column);
        }
        return widths;
    };
    const auto default_widths = [table]() {
        // Worked out at each call from the viewport's present width. The lower limit of 1 keeps a
        // width of zero from reaching the calculation.
        const veldran::window::ColumnWidths widths =
            veldran::window::concordance_default_column_widths(std::max(1, table->viewport()->width()));
        return QList<int>(widths.begin(), widths.end());
    };
    // Looks in the saved preferences themselves, so it shows what would be remembered, not just
    // what the header displays.
    const auto stored = []() { return Main::window_preferences()->contains(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY); };
    QCOMPARE(shown_widths(), default_widths());
    const std::shared_ptr<MenuReading> untouched = answer_next_menu(QString());
    request_context_menu(table, row_point(0));
    QCOMPARE(untouched->entries.last(), QStringLiteral("!Reset Column Widths"));

    // The user drags the right edge of "Token" wider.
    const int token_width = header->sectionSize(2);
    // Two pixels inside the right edge of column 2 and halfway down, close enough to the edge for
    // the header to start a resize.
    const QPoint grip(header->sectionViewportPosition(2) + token_width - 2, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, grip);
    // Built by hand so that it carries the held left button. The header takes a move as dragging
    // only while that button is down.
    QMouseEvent move(QEvent::MouseMove, grip + QPoint(60, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(60, 0));
    QVERIFY2(header->sectionSize(2) > token_width,
             qPrintable(QStringLiteral("%1 -> %2").arg(token_width).arg(header->sectionSize(2))));
    // Polled, since the widths may be stored some time after the drag ends.
    QTRY_VERIFY(stored());

    const std::shared_ptr<MenuReading> resized = answer_next_menu(QStringLiteral("Reset Column Widths"));
    request_context_menu(table, row_point(0));
    // The entry was enabled when the menu opened, because proportions were stored by then. The
    // lines after it check what choosing it did.
    QCOMPARE(resized->entries.last(), QStringLiteral("Reset Column Widths"));
    QCOMPARE(shown_widths(), default_widths());
    // Resetting removes the stored key instead of saving the defaults under it.
    QVERIFY(!stored());
    QCOMPARE(toasts_, QStringList{"Dududividur column widths reset."});

    // Nothing is remembered any more, so there is nothing left to reset.
    const std::shared_ptr<MenuReading> reset = answer_next_menu(QString());
    request_context_menu(table, row_point(0));
    QCOMPARE(reset->entries.last(), QStringLiteral("!Reset Column Widths"));
}

void TestResultMenus::clipboard_set_up()
{
    QTableView *table = window_->table_results_to_export;
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(table->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(window_->clipboard_part().clipboard_area().card().clipboard_empty_label);
    // The label lies inside the viewport, over the rows' area, so it must let the mouse through.
    // Otherwise a right-click on an empty table would land on the label and not on the table.
    QCOMPARE(window_->clipboard_part().clipboard_area().card().clipboard_empty_label->parentWidget(),
             table->viewport());
    QCOMPARE(window_->clipboard_part().clipboard_area().card().clipboard_empty_label->text(),
             QStringLiteral("No clipboard results yet.\nSelect concordance results and add them to the clipboard."));
    QVERIFY(window_->clipboard_part().clipboard_area().card().clipboard_empty_label->testAttribute(
        Qt::WA_TransparentForMouseEvents));
    // Flip tiles included: they take the clipboard's wording.
    const std::vector<std::pair<QWidget *, QString>> tooltips = {
        {window_->btn_clear_results_ResL, "Clear the VELDRAN Clipboard"},
        {window_->btn_download_results_list,
         "Export all Clipboard rows. Right-click the table to export selected rows"},
        {window_->btn_add_to_list, "Add selected Dududividur results to the VELDRAN Clipboard"},
        {window_->btn_export_results, "Export selected Dududividur results"},
        {window_->btn_export_full_concordance, "Export the full concordance"}};
    for (const auto &[button, tooltip] : tooltips) {
        QCOMPARE(button->toolTip(), tooltip);
    }
    QStringList headers;
    const QAbstractItemModel *clipboard = window_->shared_state.table_results_to_export_model;
    for (int column = 0; column < clipboard->columnCount(); ++column) {
        headers << clipboard->headerData(column, Qt::Horizontal).toString();
    }
    // Only the leading headings are compared, so the model may have further columns after them.
    QCOMPARE(headers.mid(0, CLIPBOARD_COLUMNS.size()), CLIPBOARD_COLUMNS);
    // A double-click opens the row's result.
    QStandardItemModel *rows = plain_model({{"A", "l", "t", "r", "s", "1"}}, window_.get());
    // The table gets a plain model here, so the double-click must read its target from the row's
    // cells: source "s" and line "1".
    table->setModel(rows);
    double_click(table->viewport(), table->visualRect(rows->index(0, 2)).center());
    note_opened();
    QCOMPARE(calls_, QStringList{"open s line 1"});
}

void TestResultMenus::clipboard_menu_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("lock");  // a heavy operation active or queued
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("calls");
    const QString selected_rows = QStringLiteral("Export Selected Rows\u2026");
    const QString all_rows = QStringLiteral("Export All Rows\u2026");
    // With no rows the test adds no "clipboard" entry, hence the empty list of calls.
    QTest::newRow("empty") << 0 << QList<int>{} << ""
                           << ""
                           << QStringList{"!" + selected_rows, "!" + all_rows, "-", "!Delete Selected Rows",
                                          "!Clear Clipboard"}
                           << QStringList{};
    QTest::newRow("rows, none selected") << 3 << QList<int>{} << "" << all_rows
                                         << QStringList{"!" + selected_rows, all_rows, "-", "!Delete Selected Rows",
                                                        "Clear Clipboard"}
                                         << QStringList{"save all", "clipboard 0,1,2"};
    // Row 1 goes and rows 0 and 2 stay. The toast stands before the clipboard entry because the
    // test logs them in that order.
    QTest::newRow("selected") << 3 << QList<int>{1} << ""
                              << "Delete Selected Rows"
                              << QStringList{selected_rows, all_rows, "-", "Delete Selected Rows", "Clear Clipboard"}
                              << QStringList{"Deleted 1 clipboard row(s).", "clipboard 0,2"};
    // A waiting addition already blocks deleting and clearing, which would change the rows.
    // Exporting only reads them and stays enabled.
    QTest::newRow("an addition queued") << 3 << QList<int>{1} << "queued clipboard_add" << selected_rows
                                        << QStringList{selected_rows, all_rows, "-", "!Delete Selected Rows",
                                                       "!Clear Clipboard"}
                                        << QStringList{"save selected", "clipboard 0,1,2"};
    QTest::newRow("an addition running") << 3 << QList<int>{1} << "active clipboard_add"
                                         << ""
                                         << QStringList{selected_rows, all_rows, "-", "!Delete Selected Rows",
                                                        "!Clear Clipboard"}
                                         << QStringList{"clipboard 0,1,2"};
    // The choice names a disabled entry, so no prompt may appear and the rows must stay.
    QTest::newRow("an export running") << 3 << QList<int>{} << "active clipboard_export"
                                       << "Clear Clipboard"
                                       << QStringList{"!" + selected_rows, all_rows, "-", "!Delete Selected Rows",
                                                      "!Clear Clipboard"}
                                       << QStringList{"clipboard 0,1,2"};
    // Only the clipboard's own operations lock it. The clear entry therefore works and asks first,
    // and declining leaves all three rows.
    QTest::newRow("another operation does not lock")
        << 3 << QList<int>{} << "active csv_export"
        << "Clear Clipboard"
        << QStringList{"!" + selected_rows, all_rows, "-", "!Delete Selected Rows", "Clear Clipboard"}
        << QStringList{"asked", "clipboard 0,1,2"};
}

void TestResultMenus::clipboard_menu()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(QString, lock);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, calls);
    QList<QStringList> cells;
    for (int i = 0; i < rows; ++i) {
        // The token is the row's own number, so "clipboard 0,2" shows directly which row was
        // deleted.
        cells << QStringList{"A", "l", QString::number(i), "r", "s", QString::number(i + 1)};
    }
    window_->table_results_concordance->setModel(plain_model(cells, window_.get()));
    // The rows reach the clipboard through the concordance table, as added results do. The range
    // covers rows 0 up to but not including the count, so a count of 0 adds nothing.
    window_->add_concordance_rows_to_clipboard(veldran::models::ConcordanceResultRows::range(0, rows));
    QTableView *table = window_->table_results_to_export;
    for (const int row : selected) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!lock.isEmpty()) {
        // Takes what follows the first space: "queued clipboard_add" gives the key
        // "clipboard_add".
        const QString key = lock.section(' ', 1);
        if (lock.startsWith(QLatin1String("active"))) {
            // The first request is granted at once and is not released in this test, so the
            // operation stays active while the menu is open.
            QVERIFY(window_->request_heavy_operation(key, key, []() { return true; }));
        } else {
            // Another operation takes the slot first. The request for the key then returns false,
            // which leaves it waiting in the queue.
            QVERIFY(window_->request_heavy_operation(QStringLiteral("other"), QStringLiteral("Other"),
                                                     []() { return true; }));
            QVERIFY(!window_->request_heavy_operation(key, key, []() { return true; }));
        }
    }
    // Adding the rows or requesting an operation may have raised toasts; only those caused by the
    // menu should count.
    toasts_.clear();
    const std::shared_ptr<MenuReading> menu = answer_next_menu(choice);
    // A disabled entry is listed as "!Clear Clipboard", so contains() fails for it and no prompt
    // is expected.
    if (choice == QLatin1String("Clear Clipboard") && entries.contains(choice)) {
        // Declined: the rows stay.
        script_->expect("VeldranDecisionPrompt", "Clear VELDRAN Clipboard", [this](VeldranPopupWindow &popup) {
            calls_ << QStringLiteral("asked");
            PromptScript::click(QStringLiteral("No"))(popup);
        });
    }
    // The empty-state label never takes the click: the table's menu opens through it.
    request_context_menu(table, QPoint(30, 30));
    // Toasts go after a possible "asked" and before the clipboard's contents, the order the data
    // rows use.
    calls_ << toasts_;
    if (rows > 0) {
        calls_ << QStringLiteral("clipboard ") + clipboard_tokens().join(QLatin1Char(','));
    }
    QCOMPARE(menu->entries, entries);
    // Joined into one string, so that a mismatch prints both full logs and not only the first
    // entry that differs.
    QCOMPARE(calls_.join(QLatin1Char('|')), calls.join(QLatin1Char('|')));
}

// Creates the QApplication that the widgets need and runs the slots. The class is declared in a
// source file, so its generated meta-object code has to be included below.
QTEST_MAIN(TestResultMenus)
#include "test_result_menus.moc"
