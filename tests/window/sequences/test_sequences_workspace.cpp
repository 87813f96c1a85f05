// The Sequences workspace in the real window: its construction, the controls through a
// run's states, the rows a click publishes against the engine's own, the stale rules
// (another length, another corpus revision), sorting, Return in Minimum, Clear and a
// failure during a run, and a close while a run still counts.

#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_closing.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"
#include "window/sequences_statistics_test_support.h"
#include "window/services/services_part.h"

#include "models/sequence_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "support/window/sort_indicator.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

#include <memory>

using namespace seqstats_test;

namespace {

// The status line of a page at rest. Tests also read it to prove that a progress value was turned
// away.
const QString BOUNDARY_NOTE =
    QStringLiteral("Adjacent words \u00b7 sentence, speaker-turn and text boundaries preserved");

QPushButton *generate_button(Main &window)
{
    return qobject_cast<QPushButton *>(window.controls().calm_generate_sequences_button.data());
}

// A run that had counted its rows when the window told it to stop: it hands them over
// only once the cancel is asked for, with a progress value it had not sent yet, as a run
// does whose cancel comes between its last look at the flag and the hand-over.
class LateWorker : public veldran::Worker {
public:
    LateWorker(const veldran::WorkerFields &fields, std::shared_ptr<std::atomic<bool>> counted)
        : veldran::Worker(fields), counted_(std::move(counted))
    {
    }

protected:
    void report_sequence_attributes(int64_t unique, int64_t total,
                                    std::shared_ptr<const veldran::sequence_analysis::SequencePreparedView> view,
                                    std::shared_ptr<const veldran::sequence_analysis::SequenceRows> rows) override
    {
        // Tells the test that the counting is done, before the wait begins; the test closes the
        // window only after seeing it.
        counted_->store(true);
        // A cancel is the one way out, so a test that uses this worker has to cancel or close, or
        // the thread never ends.
        while (!sequence_cancel_requested()) {
            QThread::msleep(2);
        }
        // The base class is called from here on, so the late values travel the usual way to the
        // window. The test looks for this 57 in the status line.
        veldran::Worker::report_sequence_progress(57);
        veldran::Worker::report_sequence_attributes(unique, total, std::move(view), std::move(rows));
    }

private:
    std::shared_ptr<std::atomic<bool>> counted_;
};

// Its workers share one flag that is never set back, so it can tell of the first run in a window
// and no later one.
class LateMain : public Main {
public:
    std::shared_ptr<std::atomic<bool>> counted = std::make_shared<std::atomic<bool>>(false);

protected:
    veldran::Worker *new_sequence_worker(const veldran::WorkerFields &fields) override
    {
        return new LateWorker(fields, counted);
    }
};

}  // namespace

// Each test works on a new window with the fixture corpus loaded, made in init and taken down in
// cleanup. Tests that need a run to stand still put a gate into the window before they click.
class TestSequencesWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction();
    void action_bar_fits_a_1300_px_window();
    void table_fits_its_card_with_a_scroll_bar();
    void button_follows_the_state_data();
    void button_follows_the_state();
    void progress_is_clamped_and_filtered_data();
    void progress_is_clamped_and_filtered();
    void generate_publishes_the_engine_rows();
    void corpus_change_makes_sequences_stale();
    void header_sort_rule();
    void double_click_searches_the_row();
    void return_in_minimum_reapplies_the_filters();
    void clear_during_a_run_drops_its_result();
    void failure_keeps_the_rows_and_reports();
    void close_during_a_run_ends_it();
    void close_drops_what_the_stopped_run_still_sends();

private:
    bool generate_and_wait();

    QTemporaryDir config_home_;
    std::unique_ptr<GatedMain> window_;
};

void TestSequencesWorkspace::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first window is made, so that settings are looked for in the temporary folder
    // and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestSequencesWorkspace::init()
{
    window_ = std::make_unique<GatedMain>();
    window_->resize(1200, 800);
    load_corpus(*window_, fixture_corpus());
}

void TestSequencesWorkspace::cleanup()
{
    // A check that fails returns from its test at once and can leave a run waiting at its gate.
    // The gate is opened first, then the run is shut down, and only then does the window go, so no
    // thread outlives it.
    if (window_ && window_->gate) {
        window_->gate->released = true;
    }
    if (window_) {
        window_->window_closing().shutdown_running_analyses();
    }
    window_.reset();
}

void TestSequencesWorkspace::action_bar_fits_a_1300_px_window()
{
    Main &w = *window_;
    w.resize(1300, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Made the current page, with events run after it, so that the bar has its final layout before
    // its items are measured.
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_sequences_page);
    QCoreApplication::processEvents();
    // Left to right, each item of a row of the bar ends before the next begins: a bar
    // squeezed below its minimum slides fixed buttons over their neighbours. A bar too
    // narrow for one row goes on in a second, at its left edge.
    QLayout *bar = w.sequences_part().sequences_area().page().calm_sequences_primary->layout();
    QWidget *previous = nullptr;
    for (int index = 0; index < bar->count(); ++index) {
        QWidget *item = bar->itemAt(index)->widget();
        // Spacers have no widget, and a hidden widget takes no place in the row, so neither may
        // become the neighbour the next item is measured against.
        if (item == nullptr || item->isHidden()) {
            continue;
        }
        if (previous != nullptr && item->geometry().top() == previous->geometry().top()) {
            // QRect::right() is left + width - 1. A button at 0 that is 190 wide ends at 189, so a
            // neighbour starting at 190 passes and one starting at 189 fails.
            QVERIFY2(previous->geometry().right() < item->geometry().left(),
                     qPrintable(previous->objectName() + QStringLiteral(" runs into ") + item->objectName()));
        } else if (previous != nullptr) {
            // Another top edge means a new row, which must lie wholly below the item before it;
            // one that starts halfway down that item fails here.
            QVERIFY2(item->geometry().top() > previous->geometry().bottom(),
                     qPrintable(item->objectName() + QStringLiteral(" starts no row of its own")));
        }
        // The bar's last pixel column is its width less one, so an item may touch the edge but not
        // pass it.
        QVERIFY(item->geometry().right() < w.sequences_part().sequences_area().page().calm_sequences_primary->width());
        previous = item;
    }
    // With no visible item the loop would have checked nothing and passed.
    QVERIFY(previous != nullptr);
    // The fixed size must survive the layout: a bar that fits because its button shrank is no fit.
    QCOMPARE(generate_button(w)->size(), QSize(190, 32));
}

// Every column stretches, so the table never scrolls sideways: with rows enough for a
// vertical scroll bar its last column kept the width it had before the bar came.
void TestSequencesWorkspace::table_fits_its_card_with_a_scroll_bar()
{
    Main &w = *window_;
    w.resize(1600, 1000);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_sequences_page);
    // Minimum 1, typed as a user types it: every sequence of the fixtures is listed.
    QSpinBox *minimum = w.controls().sequence_min_frequency.data();
    // The typed digit must replace the 2 that stands there, not join it.
    minimum->selectAll();
    QTest::keyClicks(minimum, QStringLiteral("1"));
    QCOMPARE(minimum->value(), 1);
    QVERIFY(generate_and_wait());
    QCoreApplication::processEvents();
    auto *table = qobject_cast<QTableView *>(w.controls().sequence_table.data());
    // The vertical bar has to be on show, or the widths below would prove nothing about the room
    // it takes.
    QVERIFY(table != nullptr && table->verticalScrollBar()->isVisible());
    // The header's length is the sum of its column widths, and the viewport is what the vertical
    // bar leaves free. Columns still laid out for the width without the bar would be longer than
    // it.
    QVERIFY2(
        table->horizontalHeader()->length() <= table->viewport()->width(),
        qPrintable(
            QStringLiteral("%1 of %2 px").arg(table->horizontalHeader()->length()).arg(table->viewport()->width())));
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

// Clicks Generate and runs events until the running flag, the thread and the heavy lane are all
// free, so the caller may start another run straight away. False means the wait timed out. True
// does not mean rows: a run that failed has ended too.
bool TestSequencesWorkspace::generate_and_wait()
{
    // A run that published a moment ago still guards the button against a double click, and a
    // second call in the same test would be ignored.
    window_->sequences_part().sequences_area().set_ignore_click_until(0.0);
    QTest::mouseClick(generate_button(*window_), Qt::LeftButton);
    return QTest::qWaitFor([this] {
        return !window_->sequences_part().sequences_area().generation_running() &&
               window_->sequences_part().sequences_area().thread() == nullptr &&
               !window_->services_shared().heavy_operation_is_active(QStringLiteral("sequences"));
    });
}

void TestSequencesWorkspace::construction()
{
    Main &w = *window_;
    QCOMPARE(w.tabWidget_Concordance->indexOf(w.controls().calm_sequences_page), 5);
    QCOMPARE(w.tabWidget_Concordance->tabText(5), QStringLiteral("Sequences"));
    QCOMPARE(w.controls().sequence_length_group->checkedId(), 2);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_length_buttons.size(), 3);
    // The id of a length button is its number of words: buttons 0, 1 and 2 carry 2, 3 and 4. Other
    // tests pick a length by index, so index 1 means three words.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.controls().sequence_length_group->id(
                     w.sequences_part().sequences_area().page().sequence_length_buttons[i]),
                 i + 2);
        QCOMPARE(w.sequences_part().sequences_area().page().sequence_length_buttons[i]->size(), QSize(76, 30));
    }
    QCOMPARE(generate_button(w)->size(), QSize(190, 32));
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Generate Sequences"));
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_export_button->size(), QSize(68, 32));
    // Nothing has been counted yet, so there is nothing to export or to clear.
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_export_button->isEnabled());
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_clear_button->isEnabled());
    QCOMPARE(w.controls().sequence_min_frequency->value(), 2);
    QCOMPARE(w.controls().sequence_min_frequency->maximum(), 999999999);
    QCOMPARE(w.controls().sequence_min_frequency->prefix(), QStringLiteral("Minimum:  "));
    // The item's data is the filter mode itself, the same word the tests hand to the engine, and
    // not the label a user reads.
    QCOMPARE(w.controls().sequence_filter_mode_combo->currentData().toString(), QStringLiteral("contains"));
    QCOMPARE(w.controls().sequence_filter_mode_combo->itemData(1).toString(), QStringLiteral("begins"));
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_time_label->text(), QStringLiteral("Time: \u2014"));
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_status_label->text(), BOUNDARY_NOTE);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_empty_label->text(),
             QStringLiteral("Choose an Active selection, then generate sequences."));
    QVERIFY(w.sequences_part().sequences_area().page().sequence_progress->isHidden());
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_elapsed_timer->isActive());
    // The progress line lies along the rules row's bottom edge, over everything in it, and
    // follows the row's size.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Retried, since the layout settles through events after the window is shown or resized.
    QTRY_COMPARE(w.sequences_part().sequences_area().page().sequence_progress->geometry(),
                 QRect(0, 35, w.sequences_part().calm_sequences_rules->width(), 3));
    w.resize(1000, 800);
    QTRY_COMPARE(w.sequences_part().sequences_area().page().sequence_progress->geometry(),
                 QRect(0, 35, w.sequences_part().calm_sequences_rules->width(), 3));
    // Qt paints sibling widgets in the order of their parent's child list, so the last child lies
    // over the others.
    QCOMPARE(w.sequences_part().calm_sequences_rules->children().last(),
             static_cast<QObject *>(w.sequences_part().sequences_area().page().sequence_progress.data()));
}

void TestSequencesWorkspace::button_follows_the_state_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("cancelling");
    QTest::addColumn<int>("generated_length");  // 0: nothing generated
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("generate_enabled");
    QTest::addColumn<bool>("lengths_enabled");
    QTest::newRow("idle") << false << false << 0 << "Generate Sequences" << true << true;
    // During a run the same button cancels it and stays enabled, while the lengths are locked.
    QTest::newRow("running") << true << false << 2 << "Cancel" << true << false;
    // After the cancel the button is disabled as well, so that a second click cannot ask again.
    QTest::newRow("cancel pending") << true << true << 2 << "Cancelled" << false << false;
    // The page starts at length 2, so a scope generated for 2 is the live one and a scope for 3 is
    // out of date.
    QTest::newRow("same scope") << false << false << 2 << "Generate Sequences" << true << true;
    QTest::newRow("other length") << false << false << 3 << "Update Sequences" << true << true;
}

void TestSequencesWorkspace::button_follows_the_state()
{
    QFETCH(bool, running);
    QFETCH(bool, cancelling);
    QFETCH(int, generated_length);
    QFETCH(QString, text);
    QFETCH(bool, generate_enabled);
    QFETCH(bool, lengths_enabled);
    Main &w = *window_;
    // The state is set by hand with no thread behind it, so every row of the table can be checked
    // without timing a real run.
    w.sequences_part().sequences_area().set_generation_running(running);
    w.sequences_part().sequences_area().set_cancel_pending(cancelling);
    if (generated_length != 0) {
        // The live scope with its length alone changed, so no other difference can turn the button
        // to "Update Sequences".
        Main::SequenceGenerationScope scope = w.sequences_part().sequence_generation_scope();
        scope.ngram_size = generated_length;
        w.sequences_part().sequences_area().set_generated_scope(scope);
    }
    w.sequences_shared().update_sequence_actions();
    QCOMPARE(generate_button(w)->text(), text);
    QCOMPARE(generate_button(w)->isEnabled(), generate_enabled);
    for (const QPointer<QPushButton> &button : w.sequences_part().sequences_area().page().sequence_length_buttons) {
        QCOMPARE(button->isEnabled(), lengths_enabled);
    }
    // Set back before cleanup, which shuts down running analyses and would otherwise find a run
    // that does not exist.
    w.sequences_part().sequences_area().set_generation_running(false);
    w.sequences_part().sequences_area().set_cancel_pending(false);
}

void TestSequencesWorkspace::progress_is_clamped_and_filtered_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("current_run");
    QTest::addColumn<bool>("cancel_pending");
    QTest::addColumn<QString>("status");
    QTest::newRow("above 100") << 150 << true << false << QStringLiteral("Generating sequences\u2026 100%");
    QTest::newRow("below 0") << -5 << true << false << QStringLiteral("Generating sequences\u2026 0%");
    QTest::newRow("in range") << 42 << true << false << QStringLiteral("Generating sequences\u2026 42%");
    // The value is in range here; it is turned away because it comes from run 6 while run 7 is the
    // current one.
    QTest::newRow("earlier run") << 42 << false << false << BOUNDARY_NOTE;
    // The right run, but its cancel has been asked for, so its progress no longer reaches the
    // status line.
    QTest::newRow("after cancel") << 42 << true << true << BOUNDARY_NOTE;
}

void TestSequencesWorkspace::progress_is_clamped_and_filtered()
{
    QFETCH(int, value);
    QFETCH(bool, current_run);
    QFETCH(bool, cancel_pending);
    QFETCH(QString, status);
    Main &w = *window_;
    w.sequences_part().sequences_area().set_generation_running(true);
    w.sequences_part().sequences_area().set_cancel_pending(cancel_pending);
    // A made-up number: what counts is whether the progress below carries the same one.
    w.sequences_part().sequences_area().set_current_run(7);
    w.sequences_part().handle_sequence_generation_progress(current_run ? 7 : 6, value);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_status_label->text(), status);
    // No run may be left marked as current when cleanup shuts the window down.
    w.sequences_part().sequences_area().set_current_run(std::nullopt);
    w.sequences_part().sequences_area().set_generation_running(false);
    w.sequences_part().sequences_area().set_cancel_pending(false);
}

void TestSequencesWorkspace::generate_publishes_the_engine_rows()
{
    Main &w = *window_;
    // The second button, three words. Length, filter mode and filter text all differ from the
    // starting values, so a run that ignored one of them could not pass unnoticed as the default.
    QTest::mouseClick(w.sequences_part().sequences_area().page().sequence_length_buttons[1], Qt::LeftButton);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_status_label->text(),
             QStringLiteral("3-word length selected \u00b7 click Generate Sequences"));
    // Item 1 is "begins", so the text typed next is matched at the start of a sequence.
    w.controls().sequence_filter_mode_combo->setCurrentIndex(1);
    QTest::keyClicks(w.controls().sequence_filter_edit, QStringLiteral("you"));
    // The window's guard reads the steady clock in seconds.
    const auto steady_seconds = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    // The two readings enclose the moment of publishing. With 100.0 before and 100.4 after, the
    // guard must end between 100.35 and 100.75.
    const double before = steady_seconds();
    QVERIFY(generate_and_wait());
    const double after = steady_seconds();
    // Publishing guards the button for 0.35 s against the second half of a double click.
    QVERIFY(w.sequences_part().sequences_area().ignore_click_until() >= before + 0.35);
    QVERIFY(w.sequences_part().sequences_area().ignore_click_until() <= after + 0.35);

    const EngineResult engine =
        run_engine(w.shared_state.combined_files_lines, 3, 2, QStringLiteral("you"), QStringLiteral("begins"));
    // Two empty lists would be equal too, so the engine must have found something for the
    // comparison to mean anything.
    QVERIFY(!engine.shown.isEmpty());
    QCOMPARE(shown_rows(w.sequences_part().sequence_table_view()->model()), engine.shown);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_status_label->text(),
             QStringLiteral("3-word sequences \u00b7 %1 occurrences \u00b7 %2 unique sequences")
                 .arg(engine.total)
                 .arg(engine.unique));
    QVERIFY(
        w.sequences_part().sequences_area().page().sequence_time_label->text().startsWith(QStringLiteral("Time: ")));
    QVERIFY(
        w.sequences_part().sequences_area().page().sequence_time_label->text().endsWith(QStringLiteral(" seconds")));
    QVERIFY(w.sequences_part().sequences_area().page().sequence_empty_label->isHidden());
    QVERIFY(w.sequences_part().sequences_area().page().sequence_export_button->isEnabled());
    // Column 1 holds the counts, the order a window starts with before any heading is clicked.
    QCOMPARE(w.sequences_part().sequence_table_view()->horizontalHeader()->sortIndicatorSection(), 1);

    // A click right after the rows came is taken for a double click and ignored.
    w.sequences_part().sequences_area().set_ignore_click_until(1e12);
    QTest::mouseClick(generate_button(w), Qt::LeftButton);
    QVERIFY(!w.sequences_part().sequences_area().generation_running());

    // Choosing a length starts no run. The rows on show are still those for three words, so two
    // words makes them out of date.
    QTest::mouseClick(w.sequences_part().sequences_area().page().sequence_length_buttons[0], Qt::LeftButton);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_status_label->text(),
             QStringLiteral("2-word length selected \u00b7 click Update Sequences"));
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Update Sequences"));
    // Back at the generated length the scope matches again, and the button returns to its first
    // text without a new run.
    QTest::mouseClick(w.sequences_part().sequences_area().page().sequence_length_buttons[1], Qt::LeftButton);
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Generate Sequences"));
}

void TestSequencesWorkspace::corpus_change_makes_sequences_stale()
{
    Main &w = *window_;
    QVERIFY(generate_and_wait());
    // Kept to prove that going stale changes the button and leaves the table alone.
    const QStringList rows = shown_rows(w.sequences_part().sequence_table_view()->model());
    QVERIFY(!rows.isEmpty());
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Generate Sequences"));
    // An edited, renamed or deleted text raises the revision: the old counts stay on screen
    // but no longer read as current.
    w.mark_corpus_statistics_stale();
    // Length and filters are as they were, so the corpus revision alone makes the difference.
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Update Sequences"));
    QCOMPARE(shown_rows(w.sequences_part().sequence_table_view()->model()), rows);
}

void TestSequencesWorkspace::header_sort_rule()
{
    Main &w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.tabWidget_Concordance->setCurrentWidget(w.controls().calm_sequences_page);
    QTableView *table = w.sequences_part().sequence_table_view();
    QHeaderView *header = table->horizontalHeader();
    // The heading tells the order the rows are in: the model's, and what its indicator shows.
    const auto shows = [table, header](int column, Qt::SortOrder order) {
        // Collects the faults of indicator, painted arrow and rows, so one failure names them all.
        // An empty string means that the three agree.
        QStringList faults;
        if (header->sortIndicatorSection() != column || header->sortIndicatorOrder() != order) {
            faults << QStringLiteral("indicator on %1").arg(header->sortIndicatorSection());
        }
        // The painted arrow is checked apart from the header's property, since a style could draw
        // it the other way round.
        const veldran::test::PaintedOrder painted = veldran::test::painted_sort_indicator(header, column);
        if (painted != veldran::test::expected_painted_order(order)) {
            faults << QStringLiteral("indicator points ") + veldran::test::painted_order_name(painted);
        }
        const QString rows = veldran::test::rows_out_of_order(table->model(), column, order);
        if (!rows.isEmpty()) {
            faults << rows;
        }
        return faults.join(QLatin1String("; "));
    };
    // Without rows only the stored column and order change.
    w.sequences_part().sort_sequences_by_header(0);
    // A window starts on column 1, so this click went to a new column; the order waits here until
    // a run brings rows.
    QCOMPARE(w.sequences_shared()._sequence_sort_column, 0);
    QCOMPARE(w.sequences_shared()._sequence_sort_order, Qt::AscendingOrder);
    QVERIFY(generate_and_wait());
    auto *model = qobject_cast<veldran::models::SequenceTableModel *>(w.controls().sequence_source_model.data());
    QVERIFY(model != nullptr);
    QVERIFY(model->rowCount() > 2);
    // The model made by the run must take over the order chosen before there were any rows.
    QCOMPARE(model->sort_column(), 0);
    QCOMPARE(model->sort_order(), Qt::AscendingOrder);
    QCOMPARE(shows(0, Qt::AscendingOrder), QString());

    // A newly chosen column starts with its own order, the sequence column ascending and the two
    // number columns descending; a click on the column already sorted turns its order round. The
    // model stands at column 0 here, so the first click on 1 gives descending, the second
    // ascending and the third descending again.
    const struct {
        int column;
        int expected_column;
        Qt::SortOrder order;
    } clicks[] = {{1, 1, Qt::DescendingOrder}, {1, 1, Qt::AscendingOrder}, {1, 1, Qt::DescendingOrder},
                  {2, 2, Qt::DescendingOrder}, {2, 2, Qt::AscendingOrder}, {0, 0, Qt::AscendingOrder},
                  {0, 0, Qt::DescendingOrder}};
    for (const auto &click : clicks) {
        // Apart enough that no two clicks make a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        // Aimed at the middle of the heading, well away from its edges, where a press could be
        // taken for the start of a column resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(click.column) + header->sectionSize(click.column) / 2,
                                 header->height() / 2));
        QCOMPARE(model->sort_column(), click.expected_column);
        QCOMPARE(model->sort_order(), click.order);
        QCOMPARE(shows(click.expected_column, click.order), QString());
    }
}

// A double click anywhere on a row searches that row's sequence in the concordance, as a
// phrase, with the rows the search finds.
void TestSequencesWorkspace::double_click_searches_the_row()
{
    Main &w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The table has to be on screen before its cells can be clicked by their position.
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(2), Qt::LeftButton);
    QVERIFY(generate_and_wait());
    QTableView *table = w.sequences_part().sequence_table_view();
    QVERIFY(table->model()->rowCount() > 1);
    // The count cell of the second row; its sequence stands beside it in column 0.
    const QModelIndex row = table->model()->index(1, 1);
    const QString sequence = row.sibling(1, 0).data().toString();
    const int frequency = row.data().toInt();
    // One word alone would not show that the search is for a phrase, and a single hit would not
    // show that all of them are found.
    QVERIFY(sequence.contains(QLatin1Char(' ')) && frequency > 1);
    // On its count, not its text: the row's first column gives the sequence.
    // The test's double click is the second press of one: the first comes as a click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(row).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(row).center());
    QCOMPARE(w.tabWidget_Concordance->currentWidget(), w.tab_5);
    QCOMPARE(w.lineEdit->text(), sequence);
    // The search runs on after the double click returns, so its rows are read only once it has
    // come to rest.
    QVERIFY(veldran::test::wait_for_concordance_idle(w));
    const QAbstractItemModel *results = w.concordance_part().concordance_results_model();
    QVERIFY(results != nullptr);
    // The count in the sequence table and the number of concordance rows come by different ways
    // and must agree.
    QCOMPARE(results->rowCount(), frequency);
    for (int result = 0; result < results->rowCount(); ++result) {
        // Compared without case, since one sequence may stand for spellings in the texts that
        // differ in capitals.
        QCOMPARE(results->index(result, 2).data().toString().toCaseFolded(), sequence.toCaseFolded());
    }
    // No hint of this search is left for the next.
    QVERIFY(!w.concordance_part().concordance_area().next_phrase_anchor_spans());
}

void TestSequencesWorkspace::return_in_minimum_reapplies_the_filters()
{
    Main &w = *window_;
    QVERIFY(generate_and_wait());
    auto *model = qobject_cast<veldran::models::SequenceTableModel *>(w.controls().sequence_source_model.data());
    QVERIFY(model != nullptr);
    // The keys go to the line edit inside the spin box, where a user's typing lands.
    auto *field = w.controls().sequence_min_frequency->findChild<QLineEdit *>();
    field->selectAll();
    // Higher than any count in the fixtures, so the filter must empty the table.
    QTest::keyClicks(field, QStringLiteral("999"));
    QTest::keyClick(field, Qt::Key_Return);
    // The model from the earlier run is asked, not a new one: Return filters rows already counted
    // and starts no run, as the last check confirms.
    QCOMPARE(model->minimum_frequency(), 999);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_empty_label->text(),
             QStringLiteral("No results match the current filters."));
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_empty_label->isHidden());
    // The filters hide every row, but rows were counted: Export and Clear stay.
    QVERIFY(w.sequences_part().sequences_area().page().sequence_export_button->isEnabled());
    QVERIFY(w.sequences_part().sequences_area().page().sequence_clear_button->isEnabled());
    QVERIFY(!w.sequences_part().sequences_area().generation_running());
}

void TestSequencesWorkspace::clear_during_a_run_drops_its_result()
{
    GatedMain &w = *window_;
    // A gate put in before the click holds the run, so that the clear surely falls in the middle
    // of it.
    w.gate = std::make_shared<Gate>();
    QTest::mouseClick(generate_button(w), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&w] { return w.gate->reached.load(); }));
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Cancel"));
    // The Clear button is disabled during a run, so the test calls the window's own clear instead.
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_clear_button->isEnabled());
    w.sequences_shared().clear_sequences();
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Cancelled"));
    QVERIFY(!generate_button(w)->isEnabled());
    // The gate is never released, so the cancel alone has to bring the run out of its wait.
    QVERIFY(QTest::qWaitFor([&w] { return w.sequences_part().sequences_area().thread() == nullptr; }));
    QVERIFY(!w.sequences_part().sequences_area().generation_running());
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_empty_label->text(),
             QStringLiteral("Sequence generation was cancelled."));
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_status_label->text(), BOUNDARY_NOTE);
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_time_label->text(), QStringLiteral("Time: \u2014"));
    // The table never had a model in this window; one here would be the dropped run's rows.
    QVERIFY(w.sequences_part().sequence_table_view()->model() == nullptr);
    QVERIFY(!w.services_shared().heavy_operation_is_active(QStringLiteral("sequences")));
    // With the thread gone the button is ready for a new run, and the length still needs no
    // update.
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Generate Sequences"));
}

void TestSequencesWorkspace::failure_keeps_the_rows_and_reports()
{
    GatedMain &w = *window_;
    QVERIFY(generate_and_wait());
    // Taken from a run that succeeded, to be compared with what the table shows after the failure.
    const QStringList rows = shown_rows(w.sequences_part().sequence_table_view()->model());
    w.gate = std::make_shared<Gate>();
    w.gate->fail = true;
    // The third button, four words, so the failing run asks for something other than the rows on
    // screen, which were counted for two.
    QTest::mouseClick(w.sequences_part().sequences_area().page().sequence_length_buttons[2], Qt::LeftButton);
    QVERIFY(generate_and_wait());
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_status_label->text(),
             QStringLiteral("Sequence generation was not completed."));
    // The rows of the earlier run are still on show, so no message may lie over them; the status
    // line alone reports the failure.
    QVERIFY(w.sequences_part().sequences_area().page().sequence_empty_label->isHidden());
    QCOMPARE(shown_rows(w.sequences_part().sequence_table_view()->model()), rows);
    // A clock left running would go on counting the time of a run that has ended.
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_elapsed_timer->isActive());

    // Without rows on screen the failure says so over the table.
    w.sequences_shared().clear_sequences();
    // A new gate, because the first belongs to the run that has already failed.
    w.gate = std::make_shared<Gate>();
    w.gate->fail = true;
    QVERIFY(generate_and_wait());
    QCOMPARE(w.sequences_part().sequences_area().page().sequence_empty_label->text(),
             QStringLiteral("Sequences could not be generated."));
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_empty_label->isHidden());
    // The failed run's scope is the live one: nothing reads as out of date.
    QCOMPARE(generate_button(w)->text(), QStringLiteral("Generate Sequences"));
    // A failed run must give the lane back too, or the next heavy operation would wait for it in
    // vain.
    QVERIFY(!w.services_shared().heavy_operation_is_active(QStringLiteral("sequences")));
}

void TestSequencesWorkspace::close_during_a_run_ends_it()
{
    GatedMain &w = *window_;
    w.gate = std::make_shared<Gate>();
    QTest::mouseClick(generate_button(w), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&w] { return w.gate->reached.load(); }));
    // A QPointer turns null when its object is deleted, so the check after the close can accept a
    // thread that is finished or already gone.
    QPointer<QThread> thread = w.sequences_part().sequences_area().thread();
    QVERIFY(!thread.isNull());
    // Nothing releases the gate but the close's cancel: the close waits for the thread.
    w.window_closing().shutdown_running_analyses();
    QVERIFY(thread.isNull() || thread->isFinished());
    // Signals the worker queued before it stopped are delivered here; without this turn the check
    // below would run before they could do harm.
    QCoreApplication::processEvents();
    // Whatever the run still sends reaches nothing: no rows were shown.
    QVERIFY(w.sequences_part().sequence_table_view()->model() == nullptr);
}

// The window closes while its run hands over: the close told the worker to stop, not the
// window's own cancel, and neither the run's late progress nor its rows reach the page.
void TestSequencesWorkspace::close_drops_what_the_stopped_run_still_sends()
{
    const QString log_path = config_home_.filePath(QStringLiteral("performance-late.jsonl"));
    qputenv("VELDRAN_PERFORMANCE_LOG", QFile::encodeName(log_path));
    // Unset on every way out, also when a failing check returns early, so that no other test
    // writes to this log.
    const auto unset = qScopeGuard([] { qunsetenv("VELDRAN_PERFORMANCE_LOG"); });
    LateMain w;
    PromptScript script;
    w.services_part().set_prompt_answerer(script.answerer());
    w.resize(1200, 800);
    load_corpus(w, fixture_corpus());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(generate_button(w), Qt::LeftButton);
    // The rows are counted but not handed over, so the close below falls exactly between the two.
    QVERIFY(QTest::qWaitFor([&w] { return w.counted->load(); }));
    // The texts were never saved: the close asks about them first.
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click(QStringLiteral("Don\u2019t Save")));
    // The close asks the worker to cancel, which ends its wait and sends the late progress and
    // rows on their way while the window is shutting down.
    QVERIFY(w.close());
    QCOMPARE(script.failures(), QStringList());
    QVERIFY(w.sequences_part().sequences_area().thread() == nullptr ||
            w.sequences_part().sequences_area().thread()->isFinished());
    // Gives whatever the worker queued its chance to arrive; the checks that follow show that it
    // was dropped.
    QCoreApplication::processEvents();
    QVERIFY(w.sequences_part().sequence_table_view()->model() == nullptr);
    QVERIFY(w.controls().sequence_source_model.isNull());
    // The worker sent 57 only after the cancel, so finding it would mean that late progress was
    // let through.
    QVERIFY(!w.sequences_part().sequences_area().page().sequence_status_label->text().contains(QStringLiteral("57%")));
    QVERIFY(!w.sequences_part().sequences_area().generation_running());
    // A stopped run leaves no performance record.
    QFile log(log_path);
    // A log that cannot be opened was never written, which is as good as one without a Sequences
    // record. Here a record of any outcome counts, not just one of success.
    QVERIFY(!log.open(QIODevice::ReadOnly) || !log.readAll().contains("\"operation\": \"Sequences\""));
}

QTEST_MAIN(TestSequencesWorkspace)
#include "test_sequences_workspace.moc"
