// The window driven by keys and clicks over a real search: the real Main with the fixture
// transcripts as its corpus and a worker search on the results table, as the search
// command will put it there. Rows are picked by a click on a cell; the sidebar word list
// is filled by the test. Ends with a close while a second search runs. Then a saved word
// index reaches a new window and is carried through an import, and a close waits for a
// held index write but not for a word-context preparation.

#include "../analysis/word_index_test_support.h"
#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "models/clipboard_table_model.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/concordance_window.h"
#include "window/concordance/concordance_part.h"
#include "window/concordance/concordance_table_worker.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "window/concordance/concordance_area.h"
#include "window/core/word_index_caches.h"
#include "window/import_test_support.h"
#include "window/project/project_area.h"

#include "support/window/stand_in_window.h"
#include "window/common/single_worker_queue.h"
#include "worker/worker.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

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

// What an index holds of the corpus, without what depends on how it was built (word ids,
// text and corpus orders, the spans and sources it learned).
veldran::test::IndexContent corpus_content(veldran::analysis_index::CorpusWordIndex &index)
{
    veldran::test::IndexContent content = veldran::test::content_of(index, false);
    std::sort(content.corpus_counts.begin(), content.corpus_counts.end());
    content.file_order.clear();
    content.vocabulary.clear();
    content.has_spans = false;
    content.spans.clear();
    content.complete.clear();
    content.sources.clear();
    return content;
}

}  // namespace

class TestSearchWiring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drive_the_window();
    void saved_index_is_carried_and_close_waits_for_its_write();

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
    veldran::test::StandInWindow window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    QStringList toasts;
    window.services_part()._toast_observer = [&toasts](const QString &message, int) { toasts << message; };
    veldran::test::load_fixture_corpus(window);
    QVERIFY(window.shared_state.combined_files_lines != nullptr);
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.tabWidget_Concordance->setCurrentWidget(window.tab_5);

    ConcordanceTableModel *model = veldran::test::search_through_window(window, QStringLiteral("the"));
    QVERIFY(model != nullptr);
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
    QCOMPARE(
        veldran::window::concordance_order_label(model->headerData(2, Qt::Horizontal).toString(), Qt::AscendingOrder),
        QString::fromUtf8("Order: Token A\u2013Z"));
    // The status row shows the order; the picture holds the header's groups, that row and
    // the sorted rows.
    QVERIFY(window.concordance_shared().concordance_page().label_concordance_order != nullptr &&
            window.concordance_shared().concordance_page().label_concordance_order->isVisible());
    QCOMPARE(window.concordance_shared().concordance_page().label_concordance_order->text(),
             QString::fromUtf8("Order: Token A\u2013Z"));
    QCoreApplication::processEvents();
    const QString picture = veldran::test::screenshot_path(QStringLiteral("search-header.png"));
    const QPixmap shot = window.grab();
    QVERIFY(shot.save(picture));
    QCOMPARE(QImage(picture).size(), shot.size());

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
    veldran::models::ClipboardTableModel *clipboard = window.shared_state.table_results_to_export_model;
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
    window.concordance_worker = [&browsed](const veldran::WorkerFields &asked) {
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
    QTRY_VERIFY(!window.concordance_shared().concordance_search_running());
    QTRY_VERIFY(window.concordance_part().concordance_results_model() != model);
    model = window.concordance_part().concordance_results_model();
    QVERIFY(model != nullptr);

    // Cancel at the question keeps everything.
    const QString store = clipboard->database_path();
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Cancel"));
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(QFileInfo::exists(store));
    QCOMPARE(clipboard->rowCount(), 2);
    QCOMPARE(window.concordance_part().concordance_results_model(), model);

    // Close while a second search runs: it is cancelled and waited for, and nothing it
    // sends is shown after the answer.
    QVERIFY(veldran::test::wait_for_concordance_idle(window));
    QVERIFY(veldran::test::click_search(window, QStringLiteral("a")));
    QPointer<QThread> thread = window.concordance_part().concordance_area().search_thread();
    QPointer<ConcordanceTableModel> shown;
    int64_t shown_rows = -1;
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", [&](VeldranPopupWindow &prompt) {
        shown = window.concordance_part().concordance_results_model();
        shown_rows = shown != nullptr ? shown->total_row_count() : -1;
        PromptScript::click(QStringLiteral("Don\u2019t Save"))(prompt);
    });
    QVERIFY(window.close());
    QVERIFY(thread.isNull() || thread->isFinished());
    QCoreApplication::processEvents();
    QCOMPARE(window.concordance_part().concordance_results_model(), shown.data());
    if (!shown.isNull()) {
        QCOMPARE(shown->total_row_count(), shown_rows);
    }
    QVERIFY(!QFileInfo::exists(store));
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QLatin1Char('\n'))));
}

void TestSearchWiring::saved_index_is_carried_and_close_waits_for_its_write()
{
    using veldran::analysis_index::CacheKey;
    using veldran::analysis_index::CorpusWordIndex;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString study = folder.filePath(QStringLiteral("Study.veldran"));
    {
        Main window;
        PromptScript script;
        window.services_part().set_prompt_answerer(script.answerer());
        import_test::add_text(window, QStringLiteral("a"), {"[Ann] the cat sat", "[Bob] the dog's bone"});
        import_test::add_text(window, QStringLiteral("b"), {"[Ann] a cat again"});
        // The index a search hands back, cached under its key.
        const CacheKey key = window.word_list_baseline_cache_key();
        window.word_index_caches().indexes()[key] = CorpusWordIndex::build(
            *window.shared_state.combined_files_lines, key, veldran::analysis_index::Retention(), 1);

        // Save writes it beside the project.
        window.shared_state.veldran_file_name = study;
        window.actionSave->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!window.project_part().project_area().save_future().has_value(), 30000);
        QVERIFY(QFileInfo::exists(study));
        QTRY_COMPARE(window.concordance_part().running_word_count_index_writers(), 0);
        const std::optional<QString> path = window.concordance_part().word_count_index_cache_path(key);
        QVERIFY(path && QFileInfo::exists(*path));
        QVERIFY(CorpusWordIndex::load(*path, key, *window.corpus_word_index_signature()));
        QVERIFY(window.close());
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QLatin1Char('\n'))));
    }

    veldran::test::StandInWindow window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(window.load_state(study));
    QVERIFY(window.word_index_caches().indexes().empty());
    // An imported transcript carries the saved index to the new corpus.
    import_test::add_text(window, QStringLiteral("c"), {"[Cy] the cat and the dog"});
    QCOMPARE(window.word_index_caches().indexes().size(), std::size_t(1));
    const CacheKey key = window.word_index_caches().indexes().begin()->first;
    const std::shared_ptr<CorpusWordIndex> carried = window.word_index_caches().indexes().begin()->second;
    QVERIFY(key == window.word_list_baseline_cache_key());
    QVERIFY(corpus_content(*carried) ==
            corpus_content(*CorpusWordIndex::build(*window.shared_state.combined_files_lines, key,
                                                   veldran::analysis_index::Retention(), 1)));

    // Save again, its index write held by the test.
    QSemaphore writing;
    QSemaphore release;
    std::atomic<bool> written{false};
    window.index_writer = [&](CorpusWordIndex &index, const CacheKey &requested, const QString &target,
                              const QString &signature) {
        writing.release();
        release.acquire();
        written = WordIndexCaches::write_index(index, requested, target, signature);
        return written.load();
    };
    window.actionSave->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window.project_part().project_area().save_future().has_value(), 30000);
    QVERIFY(writing.tryAcquire(1, 30000));
    const QString path = *window.concordance_part().word_count_index_cache_path(key);
    const QString signature = *window.corpus_word_index_signature();

    // A search that runs until it is cancelled, then sends its rows.
    auto *worker = new veldran::Worker();
    std::atomic<bool> cancelled{false};
    const qint64 request = window.concordance_part().concordance_area().next_request();
    QThread *search = QThread::create([worker, &cancelled, &window, request] {
        while (!worker->concordance_cancel_requested()) {
            QThread::msleep(2);
        }
        cancelled = true;
        QMetaObject::invokeMethod(
            &window,
            [&window, request] { window.receive_concordance_results(request, 1, 0.1, new QStandardItemModel(1, 7)); },
            Qt::QueuedConnection);
    });
    worker->moveToThread(search);
    connect(search, &QThread::finished, worker, &QObject::deleteLater);
    window.concordance_part().concordance_area().set_search_thread(search);
    window.concordance_part().concordance_area().set_search_worker(worker);
    window.concordance_part().concordance_area().set_search_cancellation(worker->cancellation());
    window.concordance_part().concordance_area().set_request_active(true);
    search->start();

    // A word-context preparation still at work: it holds only its own copies.
    QSemaphore preparation_release;
    std::atomic<bool> preparing{false};
    std::atomic<bool> prepared{false};
    window.concordance_part().concordance_area().word_context_executor().submit([&] {
        preparing = true;
        preparation_release.acquire();
        prepared = true;
    });
    QTRY_VERIFY(preparing);

    // The close waits for the write, let go while it waits, but not for the preparation;
    // the project is clean.
    std::thread releaser([&release] {
        QThread::msleep(200);
        release.release();
    });
    QVERIFY(window.close());
    releaser.join();
    QVERIFY(cancelled);
    QVERIFY(search->isFinished());
    QVERIFY(written);
    QVERIFY(CorpusWordIndex::load(path, key, signature));
    QVERIFY(!prepared);
    preparation_release.release();
    QTRY_VERIFY(prepared);
    // Nothing the search sent is shown.
    QCoreApplication::processEvents();
    QCOMPARE(window.table_results_concordance->model(), nullptr);
    delete search;
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestSearchWiring)
#include "test_search_wiring.moc"
