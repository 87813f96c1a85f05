// The window's one-time wiring and its close: what the wiring sets up, the order of slots
// on shared signals, the browse timer's coalescing, and the close's order, its refusal and
// its guarded steps, with a concordance thread still running.

#include "window/core/main_window.h"

#include "support/window/stand_in_window.h"

#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "search_request_recorder.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/veldran_popup_window.h"
#include "widgets/word_list_sidebar_delegate.h"
#include "worker/worker.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>

// A window whose update-checker shutdown is recorded, or fails, so that the close's
// order and its going on past a failing step can be watched.
class WiringWindow : public veldran::test::StandInWindow {
public:
    QStringList *steps = nullptr;
    bool fail_update_checker = false;

    void shutdown_update_checker() override
    {
        if (steps != nullptr) {
            *steps << QStringLiteral("update checker");
        }
        if (fail_update_checker) {
            throw std::runtime_error("checker stuck");
        }
        StandInWindow::shutdown_update_checker();
    }
};

class TestWindowWiring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void set_up_of_tables_and_timers();
    void browse_burst_searches_the_last_word_once();
    void quit_actions_close_through_the_question_data();
    void quit_actions_close_through_the_question();
    void no_files_uploaded();
    void clipboard_clear_button_asks_first();
    void delete_all_and_result_double_click();
    void close_runs_its_steps_in_order();
    void a_failing_close_step_does_not_skip_the_rest();
    void close_waits_for_a_running_search_without_deadlock();

private:
    // Records the close steps the window lets tests watch.
    void script_close_seams();

    QTemporaryDir config_home_;
    std::unique_ptr<WiringWindow> window_;
    std::unique_ptr<PromptScript> script_;
    QStringList steps_;
};

void TestWindowWiring::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestWindowWiring::init()
{
    window_ = std::make_unique<WiringWindow>();
    script_ = std::make_unique<PromptScript>();
    window_->set_prompt_answerer(script_->answerer());
    steps_.clear();
}

void TestWindowWiring::cleanup()
{
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QLatin1Char('\n'))));
    window_.reset();
}

void TestWindowWiring::script_close_seams() { window_->steps = &steps_; }

void TestWindowWiring::set_up_of_tables_and_timers()
{
    Main &w = *window_;
    QVERIFY(w.actionDelete->shortcut().isEmpty());
    QVERIFY(w.actionDelete_Merge->shortcut().isEmpty());

    const QHeaderView *header = w.table_results_concordance->horizontalHeader();
    QCOMPARE(w._concordance_sortable_columns, (QSet<int>{0, 2, 4, 5}));
    QVERIFY(header->sectionsClickable());
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), -1);
    QVERIFY(header->minimumHeight() >= header->fontMetrics().height() + 8);
    QCOMPARE(w.table_results_concordance->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!w.table_results_concordance->isSortingEnabled());
    QCOMPARE(w._concordance_header_viewport.data(), header->viewport());

    const QHeaderView *word_list_header = w.tableWidget_word_list->horizontalHeader();
    QCOMPARE(word_list_header->sortIndicatorSection(), 0);
    QCOMPARE(word_list_header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(w.tableWidget_word_list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.tableWidget_word_list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(w.tableWidget_word_list->selectionMode(), QAbstractItemView::SingleSelection);

    QVERIFY(w.listview_lateral_wordlist->uniformItemSizes());
    QCOMPARE(w.listview_lateral_wordlist->itemDelegate(), w.word_list_sidebar_delegate);
    QCOMPARE(w.word_list_sidebar_delegate->parent(), w.listview_lateral_wordlist);
    const std::vector<std::pair<QTimer *, int>> timers = {
        {w.word_list_minimum_filter_timer, 50}, {w.word_list_browse_timer, 40}, {w.word_list_typeahead_timer, 1200}};
    for (const auto &[timer, interval] : timers) {
        QVERIFY(timer != nullptr);
        QCOMPARE(timer->parent(), &w);
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), interval);
        QVERIFY(!timer->isActive());
    }
    QVERIFY(!w._pending_word_list_minimum_frequency.has_value());
}

void TestWindowWiring::browse_burst_searches_the_last_word_once()
{
    QListWidget *list = window_->listview_lateral_wordlist;
    for (int i = 0; i < 10; ++i) {
        list->addItem(QStringLiteral("w%1").arg(i));
    }
    // The real browsing path, down to the search command.
    window_->add_corpus_file_item(QStringLiteral("a.txt"));
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_5);
    veldran::test::SearchRequests searches;
    window_->concordance_worker = searches.factory();
    // Five changes in one turn of the event loop: each restarts the wait.
    for (int row = 0; row < 5; ++row) {
        list->setCurrentRow(row);
    }
    QVERIFY(searches.fields.empty());
    QTRY_COMPARE(searches.queries(), QStringList{QStringLiteral("w4")});
    QTest::qWait(80);
    QCOMPARE(searches.queries(), QStringList{QStringLiteral("w4")});
    QTRY_VERIFY(window_->conc_thread.isNull());

    // A double click searches the word it made current, at once.
    list->setCurrentRow(2);
    emit list->itemDoubleClicked(list->item(2));
    QCOMPARE(searches.queries(), QStringList({QStringLiteral("w4"), QStringLiteral("w2")}));
    QVERIFY(!window_->word_list_browse_timer->isActive());
    QTRY_VERIFY(window_->conc_thread.isNull());
}

void TestWindowWiring::quit_actions_close_through_the_question_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");
    QTest::newRow("quit, don't save") << "actionQuit"
                                      << "Don\u2019t Save";
    QTest::newRow("quit, cancelled") << "actionQuit"
                                     << "Cancel";
    QTest::newRow("menu quit, don't save") << "actionQuit_2"
                                           << "Don\u2019t Save";
    QTest::newRow("menu quit, cancelled") << "actionQuit_2"
                                          << "Cancel";
}

void TestWindowWiring::quit_actions_close_through_the_question()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    const bool closes = answer != QLatin1String("Cancel");
    script_close_seams();
    window_->project_dirty = true;
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Unsaved Changes"),
                    PromptScript::click(answer));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->findChild<QAction *>(action)->trigger();
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(window_->isVisible(), !closes);
    QCOMPARE(window_->_heavy_operation_shutting_down, closes);
    QCOMPARE(steps_.isEmpty(), !closes);
    if (!closes) {
        // A refused close changes nothing, and the next close asks again.
        QVERIFY(window_->project_dirty);
        QVERIFY(window_->request_heavy_operation(QStringLiteral("csv_export"), QStringLiteral("Export"),
                                                 [] { return true; }));
        script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Unsaved Changes"),
                        PromptScript::click(QStringLiteral("Cancel")));
        window_->close();
        QCOMPARE(script_->answered(), 2);
        QVERIFY(window_->isVisible());
    }
}

void TestWindowWiring::no_files_uploaded()
{
    script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Information"),
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            QStringList texts;
                            for (const QLabel *label : popup.findChildren<QLabel *>()) {
                                texts << label->text();
                            }
                            const QString shown = texts.join(QLatin1Char('\n'));
                            QVERIFY2(shown.contains(QStringLiteral(
                                         "You have not uploaded any file yet, please upload files to search in.")),
                                     qPrintable(shown));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    QVERIFY(window_->no_files_uploaded());
    QCOMPARE(script_->answered(), 1);
    window_->listview_files_conc->addItem(QStringLiteral("a.txt"));
    QVERIFY(!window_->no_files_uploaded());
    QCOMPARE(script_->answered(), 1);
}

void TestWindowWiring::clipboard_clear_button_asks_first()
{
    veldran::models::ClipboardTableModel *clipboard = window_->table_results_to_export_model;
    for (int row = 0; row < 2; ++row) {
        QList<QStandardItem *> items;
        for (int column = 0; column < 6; ++column) {
            items << new QStandardItem(QStringLiteral("row %1 cell %2").arg(row).arg(column));
        }
        clipboard->appendRow(items);
    }
    QCOMPARE(clipboard->rowCount(), 2);
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Clear VELDRAN Clipboard"),
                    PromptScript::click(QStringLiteral("No")));
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Clear VELDRAN Clipboard"),
                    PromptScript::click(QStringLiteral("Yes")));
    QTest::mouseClick(window_->btn_clear_results_ResL, Qt::LeftButton);
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(clipboard->rowCount(), 2);
    QTest::mouseClick(window_->btn_clear_results_ResL, Qt::LeftButton);
    QCOMPARE(script_->answered(), 2);
    QTRY_COMPARE(window_->table_results_to_export_model->rowCount(), 0);
}

void TestWindowWiring::delete_all_and_result_double_click()
{
    // Delete All asks first; No keeps the texts, Yes clears the corpus.
    window_->add_corpus_file_item(QStringLiteral("a.txt"));
    window_->add_corpus_file_item(QStringLiteral("b.txt"));
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Question Message"),
                    PromptScript::click(QStringLiteral("No")));
    script_->expect(QStringLiteral("VeldranDecisionPrompt"), QStringLiteral("Question Message"),
                    PromptScript::click(QStringLiteral("Yes")));
    window_->actionDelete_All->trigger();
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(window_->listview_files_conc->count(), 2);
    window_->actionDelete_All->trigger();
    QCOMPARE(script_->answered(), 2);
    QCOMPARE(window_->listview_files_conc->count(), 0);
    // With nothing to delete there is no question.
    window_->actionDelete_All->trigger();
    QCOMPARE(script_->answered(), 2);

    // A double click on a result opens that row.
    auto *model = new QStandardItemModel(3, 7, window_->table_results_concordance);
    model->setHorizontalHeaderLabels({"Left Context", "Token", "Right Context", "Source", "Speaker", "Line", ""});
    for (int row = 0; row < 3; ++row) {
        model->setItem(row, 1, new QStandardItem(QStringLiteral("tok")));
        model->setItem(row, 3, new QStandardItem(QStringLiteral("T%1.txt").arg(row)));
        model->setItem(row, 5, new QStandardItem(QString::number(row + 1)));
    }
    window_->table_results_concordance->setModel(model);
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_5);
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTableView *table = window_->table_results_concordance;
    QTRY_VERIFY(table->isVisible() && table->rowHeight(1) > 0);
    const QRect cell = table->visualRect(model->index(1, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(window_->_active_file_view_name, std::optional<QString>(QStringLiteral("T1.txt")));
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_7);
}

void TestWindowWiring::close_runs_its_steps_in_order()
{
    script_close_seams();
    veldran::models::ClipboardTableModel *clipboard = window_->table_results_to_export_model;
    const QString store = clipboard->database_path();
    QVERIFY(QFileInfo::exists(store));
    // A column resized just before closing: its deferred save is still waiting.
    const std::array<double, 7> proportions{0.125, 0.25, 0.125, 0.25, 0.125, 0.0625, 0.0625};
    window_->_concordance_column_proportions = proportions;
    window_->_concordance_column_save_timer->start(60000);
    window_->_speaker_tooltip_timer->start(60000);
    window_->window_preferences()->remove(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY);

    // A clean project closes without the question: the script fails on any prompt.
    QCloseEvent event;
    event.ignore();
    QCoreApplication::sendEvent(window_.get(), &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(script_->answered(), 0);
    QCOMPARE(steps_, QStringList{"update checker"});
    // A speaker statistics build waiting to start never starts.
    QVERIFY(!window_->_speaker_tooltip_timer->isActive());
    QVERIFY(window_->native_menubar->isHidden());
    QVERIFY(window_->_close_step_failures.isEmpty());
    QVERIFY(!window_->_concordance_column_save_timer->isActive());
    QVERIFY(Main::stored_concordance_column_proportions() == proportions);
    QVERIFY(!window_->_context_token_executor);
    QCOMPARE(window_->running_word_count_index_writers(), 0);
    QVERIFY(!QFileInfo::exists(store));
    QVERIFY(
        !window_->request_heavy_operation(QStringLiteral("csv_export"), QStringLiteral("Export"), [] { return true; }));
}

void TestWindowWiring::a_failing_close_step_does_not_skip_the_rest()
{
    script_close_seams();
    window_->fail_update_checker = true;
    const QString store = window_->table_results_to_export_model->database_path();
    window_->_speaker_tooltip_timer->start(60000);

    QCloseEvent event;
    QCoreApplication::sendEvent(window_.get(), &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(steps_, QStringList{QStringLiteral("update checker")});
    QVERIFY(!window_->_speaker_tooltip_timer->isActive());
    QCOMPARE(window_->_close_step_failures, QStringList{"shutdown_update_checker: checker stuck"});
    // The clipboard store holds research data: it goes even after a failure.
    QVERIFY(!QFileInfo::exists(store));
}

void TestWindowWiring::close_waits_for_a_running_search_without_deadlock()
{
    // A search that runs until cancelled and then, like a failing run, reports to the
    // window with a blocking call before its thread ends.
    auto *worker = new veldran::Worker();
    std::atomic<bool> reported{false};
    QThread *thread = QThread::create([worker, &reported, this] {
        while (!worker->concordance_cancel_requested()) {
            QThread::msleep(2);
        }
        QMetaObject::invokeMethod(
            window_.get(), [&reported] { reported = true; }, Qt::BlockingQueuedConnection);
        QThread::msleep(30);
    });
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    window_->conc_thread = thread;
    window_->conc_worker = worker;
    window_->_concordance_cancellation = worker->cancellation();
    thread->start();

    QCloseEvent event;
    QCoreApplication::sendEvent(window_.get(), &event);
    QVERIFY(event.isAccepted());
    QVERIFY(reported);
    QVERIFY(thread->isFinished());
    delete thread;
    // No search starts after the close, however the user asks for one.
    veldran::test::load_fixture_corpus(*window_);
    QVERIFY(!veldran::test::click_search(*window_, QStringLiteral("the")));
    QVERIFY(!window_->concordance_search_running());
}

QTEST_MAIN(TestWindowWiring)
#include "test_window_wiring.moc"
