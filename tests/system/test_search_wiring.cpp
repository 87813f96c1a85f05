// The window driven by keys and clicks over a real search: the real Main with the fixture
// transcripts as its corpus and a worker search on the results table, as the search
// command will put it there. Rows are picked by a click on a cell; the sidebar word list
// is filled by the test. Ends with a close while a second search runs.

#include "analysis/corpus/corpus_table.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "window/concordance_table_worker.h"
#include "window/main_window.h"
#include "worker/worker.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

veldran::CorpusTablePtr fixture_corpus(QStringList &names)
{
    const QDir folder(QStringLiteral(VELDRAN_FIXTURES_DIR "/concordance"));
    veldran::CorpusTable table;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        names << name;
        table = table.appended(
            veldran::build_corpus_rows(name, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))));
    }
    return std::make_shared<const veldran::CorpusTable>(std::move(table));
}

// The centre of a heading, or `offset` px left of its right edge.
QPoint heading_point(const QHeaderView *header, int column, std::optional<int> offset = std::nullopt)
{
    const int left = header->sectionViewportPosition(column);
    const int x = offset ? left + header->sectionSize(column) - *offset : left + header->sectionSize(column) / 2;
    return QPoint(x, header->height() / 2);
}

// Picks a row by a click on its first cell: the results page hides the row headers.
void click_row(QTableView *table, int row)
{
    QTRY_VERIFY(table->isVisible() && table->rowHeight(row) > 0);
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

}  // namespace

class TestSearchWiring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drive_the_window();

private:
    QTemporaryDir config_home_;
};

void TestSearchWiring::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestSearchWiring::drive_the_window()
{
    Main window;
    PromptScript script;
    window.set_prompt_answerer(script.answerer());
    QStringList toasts;
    window._toast_observer = [&toasts](const QString &message, int) { toasts << message; };
    QStringList names;
    window.combined_files_lines = fixture_corpus(names);
    QVERIFY(window.combined_files_lines != nullptr);
    for (const QString &name : names) {
        window.listview_files_conc->addItem(name);
    }
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.tabWidget_Concordance->setCurrentWidget(window.tab_5);

    veldran::WorkerFields fields;
    fields.org_df = window.combined_files_lines;
    fields.search_query = QStringLiteral("the");
    QVERIFY(window.start_concordance_search_thread(fields));
    QTRY_VERIFY(window.concordance_results_model() != nullptr);
    QTRY_VERIFY(!window.concordance_search_running());
    ConcordanceTableModel *model = window.concordance_results_model();
    QVERIFY(model->total_row_count() >= 8);
    QTableView *table = window.table_results_concordance;
    QHeaderView *header = table->horizontalHeader();

    // Escape clears a selection made by a click.
    click_row(table, 1);
    QVERIFY(table->selectionModel()->hasSelection());
    QTest::keyClick(table, Qt::Key_Escape);
    QVERIFY(!table->selectionModel()->hasSelection());

    // Ctrl+A checks every result.
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(model->checked_count(), model->total_row_count());

    // Headings: a click amid "Left Context" does not sort, "Token" does.
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, heading_point(header, 1));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(header->sortIndicatorSection(), -1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, heading_point(header, 2));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(Main::concordance_order_label(model->headerData(2, Qt::Horizontal).toString(), Qt::AscendingOrder),
             QString::fromUtf8("Order: Token A\u2013Z"));

    // A drag 3 px left of the edge of "Left Context" resizes it.
    const int width_before = header->sectionSize(1);
    const QPoint grip = heading_point(header, 1, 3);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, grip + QPoint(40, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 0));
    QVERIFY2(header->sectionSize(1) > width_before,
             qPrintable(QStringLiteral("%1 -> %2").arg(width_before).arg(header->sectionSize(1))));
    QCOMPARE(clicked.count(), 1);

    // The checked rows go to the Clipboard; Delete there removes the one picked.
    veldran::models::ClipboardTableModel *clipboard = window.table_results_to_export_model;
    window.add_concordance_rows_to_clipboard(veldran::models::ConcordanceResultRows::range(0, 3), false, true);
    QTRY_COMPARE(clipboard->rowCount(), 3);
    window.tabWidget_Concordance->setCurrentWidget(window.tab_2);
    QTableView *clipboard_table = window.table_results_to_export;
    click_row(clipboard_table, 1);
    QTest::keyClick(clipboard_table, Qt::Key_Delete);
    QTRY_COMPARE(clipboard->rowCount(), 2);

    // The sidebar word list: a held Down asks no search until it is released, then one.
    window.tabWidget_Concordance->setCurrentWidget(window.tab_5);
    QListWidget *words = window.listview_lateral_wordlist;
    for (const char *word : {"and", "café", "cafe", "the", "what", "you"}) {
        words->addItem(QString::fromUtf8(word));
    }
    // Each word asks the real search, which runs over the corpus: the queries asked are kept.
    QStringList browsed;
    window.concordance_run_seams.new_concordance_worker = [&browsed](const veldran::WorkerFields &asked) {
        browsed << asked.search_query.value_or(QString());
        return new ConcordanceTableWorker(asked);
    };
    words->setFocus();
    words->setCurrentRow(0);
    QTRY_COMPARE(browsed, QStringList{QStringLiteral("and")});
    browsed.clear();
    QTest::simulateEvent(words, true, Qt::Key_Down, Qt::NoModifier, QString(), false);
    for (int i = 0; i < 3; ++i) {
        QTest::simulateEvent(words, false, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(words, true, Qt::Key_Down, Qt::NoModifier, QString(), true);
    }
    QTest::qWait(100);
    QVERIFY(browsed.isEmpty());
    QCOMPARE(words->currentRow(), 4);
    QTest::simulateEvent(words, false, Qt::Key_Down, Qt::NoModifier, QString(), false);
    QTRY_COMPARE(browsed, QStringList{QStringLiteral("what")});
    QTest::qWait(80);
    QCOMPARE(browsed.size(), 1);
    QTRY_VERIFY(!window.concordance_search_running());
    QTRY_VERIFY(window.concordance_results_model() != model);
    model = window.concordance_results_model();
    QVERIFY(model != nullptr);

    // Cancel at the question keeps everything.
    const QString store = clipboard->database_path();
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Cancel"));
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(QFileInfo::exists(store));
    QCOMPARE(clipboard->rowCount(), 2);
    QCOMPARE(window.concordance_results_model(), model);

    // Close while a second search runs: it is cancelled and waited for, and nothing it
    // sends is shown after the answer.
    fields.search_query = QStringLiteral("a");
    QVERIFY(window.start_concordance_search_thread(fields));
    QPointer<QThread> thread = window.conc_thread;
    QPointer<ConcordanceTableModel> shown;
    int64_t shown_rows = -1;
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", [&](VeldranPopupWindow &prompt) {
        shown = window.concordance_results_model();
        shown_rows = shown != nullptr ? shown->total_row_count() : -1;
        PromptScript::click(QStringLiteral("Don\u2019t Save"))(prompt);
    });
    QVERIFY(window.close());
    QVERIFY(thread.isNull() || thread->isFinished());
    QCoreApplication::processEvents();
    QCOMPARE(window.concordance_results_model(), shown.data());
    if (!shown.isNull()) {
        QCOMPARE(shown->total_row_count(), shown_rows);
    }
    QVERIFY(!QFileInfo::exists(store));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestSearchWiring)
#include "test_search_wiring.moc"
