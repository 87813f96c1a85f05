// The Transcript workspace through the real window: loading a text on its thread (and
// dropping replaced or failed loads), the inspector, finding, going to a line, zooming and
// opening a result's hit.

#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_page.h"
#include "window/transcript/transcript_part.h"

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "support/pixel_difference.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "support/window/stand_in_window.h"
#include "widgets/calm_flow_layout.h"
#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/clickable_label.h"
#include "widgets/line_number_area.h"
#include "widgets/transcript_text_edit.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_text_input_prompt.h"
#include "widgets/veldran_tooltip_filter.h"
#include "widgets/veldran_tooltip_popup.h"
#include "widgets/wrapping_bar_layout.h"
#include "worker/worker.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A worker that waits before preparing, or fails instead; or that holds its counts back
// once its text has gone out.
class ScriptedFileViewWorker : public veldran::Worker {
public:
    // The plan's values are copied here, before process_file_view() runs, so the script's list can
    // change afterwards without touching a load under way.
    ScriptedFileViewWorker(veldran::WorkerFields fields, int delay_ms, bool fail, int counts_delay_ms)
        : veldran::Worker(std::move(fields)), delay_ms_(delay_ms), fail_(fail), counts_delay_ms_(counts_delay_ms)
    {
    }
    // Sleeps first, then either throws or hands over to the real preparation. A failing load
    // throws before the base method is reached, so its text is not sent out at all; a load with
    // held counts sends its text and then stalls.
    void process_file_view() override
    {
        // The sleep blocks whichever thread runs this method. A delay of 0 returns at once, so a
        // plan with the default values adds no wait.
        QThread::msleep(static_cast<unsigned long>(delay_ms_));
        if (fail_) {
            throw std::runtime_error("prepared nothing");
        }
        // Connected after the window's own connection, so the text is on its way first.
        if (counts_delay_ms_ > 0) {
            // A direct connection runs the lambda inside the emit itself. The base method
            // therefore stands still between sending the text and whatever it does next, which
            // gives a test a stretch of time with the text shown and the counts still missing.
            connect(
                this, &veldran::Worker::file_view_text_ready, this,
                [this] { QThread::msleep(static_cast<unsigned long>(counts_delay_ms_)); }, Qt::DirectConnection);
        }
        veldran::Worker::process_file_view();
    }

private:
    int delay_ms_;
    bool fail_;
    int counts_delay_ms_;
};

// The real window, with the next loads' workers scripted.
class ScriptedMain : public veldran::test::StandInWindow {
public:
    // The script of one load. The defaults describe a plain, successful load, and trailing values
    // may be left out: {300, false} waits 300 ms, succeeds and holds nothing back, as
    // counts_delay_ms stays 0.
    struct Plan {
        int delay_ms = 0;
        bool fail = false;
        int counts_delay_ms = 0;
    };
    // Used up from the front, one plan for each load started. Fill it before calling
    // load_file_view(), and with as many plans as the loads to be scripted; once it is empty,
    // later loads get the window's ordinary worker.
    QList<Plan> plans;

    // The point where the window asks for a load's worker, overridden so that delays and failures
    // pass through the window's own thread and signal handling instead of being faked around it.
    veldran::Worker *new_file_view_worker(veldran::WorkerFields fields) override
    {
        if (plans.isEmpty()) {
            return Main::new_file_view_worker(std::move(fields));
        }
        // Taking the plan off the list ties plans to loads by order: with {300, false} and {0,
        // false} set, the first load is the slow one and the second the fast one, whichever texts
        // they name.
        const Plan plan = plans.takeFirst();
        return new ScriptedFileViewWorker(std::move(fields), plan.delay_ms, plan.fail, plan.counts_delay_ms);
    }
};

// Builds a corpus table from pairs of a name and its lines, in the order given. An empty list
// gives an empty table.
veldran::CorpusTablePtr corpus_of(const QList<QPair<QString, QStringList>> &texts)
{
    // The table is held as const, so it can't be extended in place. Each round of the loop makes a
    // new table from the previous one plus one text's rows and lets the pointer move on to it.
    auto table = std::make_shared<const veldran::CorpusTable>();
    for (const auto &[name, lines] : texts) {
        table = std::make_shared<const veldran::CorpusTable>(table->appended(veldran::build_corpus_rows(name, lines)));
    }
    return table;
}

}  // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot ending in _data
// fills the rows for the slot of the same name. init() and cleanup() surround each row too, so
// every row starts with a new window and the three texts set up there, and nothing a row changes
// in the window reaches the next one.
class TestTranscriptWorkspace : public QObject {
    Q_OBJECT

private slots:
    // These three names are known to Qt Test and are not run as tests: initTestCase() runs once
    // before the first test, init() and cleanup() before and after each test function or data row.
    void initTestCase();
    void init();
    void cleanup();

    void composition();
    void find_bar_breaks_onto_a_second_row_data();
    void find_bar_breaks_onto_a_second_row();
    void loading_fills_the_inspector();
    void a_text_of_many_speakers_keeps_the_window_on_its_screen_data();
    void a_text_of_many_speakers_keeps_the_window_on_its_screen();
    void text_opens_ahead_of_its_counts();
    void speaker_preview_data();
    void speaker_preview();
    void block_breaking_characters_keep_rows_as_blocks();
    void copies_take_the_stored_characters();
    void selection_and_page_changes();
    void replaced_and_failed_loads();
    void random_loads_show_the_newest();
    void clearing();

    void find_matches_data();
    void find_matches();
    void a_find_of_many_matches_highlights_those_in_view();
    void find_steps_and_keys();
    void find_options_show_their_boxes_data();
    void find_options_show_their_boxes();
    void find_against_a_plain_scan();
    void go_to_line_data();
    void go_to_line();
    void zoom();
    void ctrl_wheel_leaves_the_size_to_the_zoom_control();
    void zoomed_numbers_keep_to_their_lines();
    void a_long_speaker_codes_tooltip_shows_it_whole();
    void zoom_base_data();
    void zoom_base();

    void matching_token_offset_data();
    void matching_token_offset();
    void opening_a_result_selects_its_hit_data();
    void opening_a_result_selects_its_hit();
    void refused_rows_keep_the_record();

    void renaming_a_text_data();
    void renaming_a_text();
    void export_names_data();
    void export_names();
    void exporting();

private:
    // The "Transcript" timing records of one outcome.
    static int transcript_records(const Main &window, bool success);
    // Shows `name` and waits for its text.
    void show_text(const QString &name);
    // The text shown in the Transcript workspace of the window on screen; false when the
    // window never appeared.
    bool show_on_screen(const QString &name);

    // Declared ahead of the window so that it is destroyed after it: members go in reverse order,
    // and the folder is deleted with this object.
    QTemporaryDir config_home_;
    // Made in init() and let go in cleanup(), so it is null between two tests.
    std::unique_ptr<ScriptedMain> window_;
    // Replaced in init() after the new window is made. The previous script thus lives until the
    // previous window, which held its answerer, has been destroyed.
    std::unique_ptr<PromptScript> script_;
};

void TestTranscriptWorkspace::initTestCase()
{
    // Without a usable temporary folder the variable set next would point at nothing, so the run
    // stops here before any window is built.
    QVERIFY(config_home_.isValid());
    // Has to be set before init() builds the first window, so that settings looked up through the
    // XDG folders come from the temporary folder and not from those of the person running the
    // tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// Prepares the window in the order the tests rely on: the prompts' answerer and the toast observer
// first, then the corpus, then the sidebar items that name its texts.
void TestTranscriptWorkspace::init()
{
    window_ = std::make_unique<ScriptedMain>();
    script_ = std::make_unique<PromptScript>();
    // Prompts opened by a test are answered by the script, so no test waits for a person. A test
    // calls expect() before the action that opens the prompt, and cleanup() reads the script's
    // failures.
    window_->services_part().set_prompt_answerer(script_->answerer());
    // An observer that ignores what it is told. Tests that check toasts put their own in its
    // place, collecting the messages into a list.
    window_->services_part()._toast_observer = [](const QString &, int) {};
    // Three texts for three needs: two speakers over three lines with an emoji, a name full of
    // markup characters, and a line without a speaker. Many expected numbers below, such as
    // offsets, word counts and line counts, are worked out from these exact strings, so a change
    // here changes them too.
    window_->shared_state.combined_files_lines = corpus_of({
        {"talk.txt", {"[A] hello there", "[B] hello again 😀 hello", "[A] the end"}},
        {"a & <b>.txt", {"[C] one"}},
        {"plain.txt", {"no speaker here"}},
    });
    // The order fixes the sidebar rows used below: row 0 is talk.txt, row 1 is the name with
    // markup, row 2 is plain.txt.
    for (const char *name : {"talk.txt", "a & <b>.txt", "plain.txt"}) {
        window_->import_shared().add_corpus_file_item(QString::fromUtf8(name));
    }
}

void TestTranscriptWorkspace::cleanup()
{
    // Checked here so that every test that uses prompts gets the check without repeating it. The
    // failures are joined into the message, one to a line.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join('\n')));
    // Closing comes before the release so that the window goes through its close handling while
    // the object is still whole.
    window_->close();
    window_.reset();
}

// Counts the matching entries in the window's whole performance history. The history grows over a
// test, so a test that loads in rounds has to take the count beforehand and compare the
// difference.
int TestTranscriptWorkspace::transcript_records(const Main &window, bool success)
{
    int count = 0;
    for (const veldran::ordered_json &record : window.services_part().services_area().performance_history()) {
        if (record["operation"] == "Transcript" && record["success"] == success) {
            ++count;
        }
    }
    return count;
}

// Returns once the area has no load thread any more, with the event loop running meanwhile so that
// the worker's signals can arrive. A failed load ends its thread as well, so the end of the wait
// by itself doesn't show that the text was loaded.
void TestTranscriptWorkspace::show_text(const QString &name)
{
    window_->transcript_shared().load_file_view(name);
    QTRY_VERIFY(!window_->transcript_part().transcript_area().load_thread());
}

// Loads while the window is still hidden and picks the page before showing it, so the window
// appears with the Transcript workspace in front. The result must be checked by the caller, as
// tests that click, grab or measure need an exposed window.
bool TestTranscriptWorkspace::show_on_screen(const QString &name)
{
    show_text(name);
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_7);
    window_->show();
    return QTest::qWaitForWindowExposed(window_.get());
}

// Checks how the page is put together before any text is loaded: which widgets were taken into the
// new workspace, which were left behind hidden, and what the empty inspector shows.
void TestTranscriptWorkspace::composition()
{
    Main &w = *window_;
    // The label is gone and its pointer null, but the editor carries its object name, so a lookup
    // or style rule by that name reaches the editor.
    QCOMPARE(w.label_text_FileView, nullptr);
    QCOMPARE(w.controls().file_view_text->objectName(), QStringLiteral("label_text_FileView"));
    QCOMPARE(w.verticalLayout_16->count(), 1);
    QCOMPARE(w.verticalLayout_16->itemAt(0)->widget(),
             w.transcript_shared().transcript_page().calm_transcript_workspace.data());
    QCOMPARE(w.btn_clear_results_FVIEW->text(), QStringLiteral("Clear"));
    QCOMPARE(w.btn_clear_results_FVIEW->size(), QSize(54, 34));
    // Clear must be the last item of the bar's layout. The narrow-window test relies on this when
    // it takes Clear's right edge as the end of the bar's controls.
    QLayout *find_layout = w.transcript_shared().transcript_page().file_view_find_bar->layout();
    QCOMPARE(find_layout->itemAt(find_layout->count() - 1)->widget(), w.btn_clear_results_FVIEW);
    QCOMPARE(w.label_FileName->objectName(), QStringLiteral("calmTranscriptInspectorTitle"));
    QCOMPARE(w.transcript_shared().transcript_page().file_view_speaker_count->text(), QStringLiteral("SPEAKERS · —"));
    QVERIFY(w.transcript_shared().transcript_page().calm_transcript_speaker_scroll->isHidden());
    QVERIFY(!w.controls().file_view_go_to_line->isEnabled());
    // The extra Ctrl+F exists exactly where Find is bound elsewhere.
    const bool find_is_ctrl_f = QKeySequence(QKeySequence::Find) == QKeySequence(QStringLiteral("Ctrl+F"));
    // Two shortcuts on one key are ambiguous to Qt, which then triggers neither in the usual way.
    // Where Find already means Ctrl+F the extra shortcut must therefore be null, and it must exist
    // where Find is bound to other keys.
    QCOMPARE(w.transcript_shared().transcript_page().file_view_ctrl_find_shortcut == nullptr, find_is_ctrl_f);
    // The key is read from the shortcut and written in the platform's own form, because the keys
    // for the next match differ between platforms and a fixed text would match just one of them.
    QVERIFY(w.controls().file_view_find_next->toolTip().contains(
        w.controls().file_view_find_next_shortcut->key().toString(QKeySequence::NativeText)));
    QVERIFY(w.controls().file_view_find_next->toolTip().startsWith(QStringLiteral("Next match (Enter or ")));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_workspace->editor_top(), 49);

    // The header blocks the page was built with: emptied, hidden, out of the page's layout.
    auto *header = w.tab_7->findChild<QWidget *>(QStringLiteral("fileViewHeaderContainer"));
    QVERIFY(header != nullptr);
    QVERIFY(header->isHidden());
    // indexOf() gives -1 for a widget the layout doesn't hold, here and for the labels checked
    // below.
    QCOMPARE(w.verticalLayout_16->indexOf(header), -1);
    QCOMPARE(header->height(), 132);
    QLayout *row = header->layout();
    QCOMPARE(row, w.horizontalLayout_11);
    QCOMPARE(row->count(), 3);
    QStringList titles;
    // Each group box still stands in the row, hidden, but no longer holds the file name or the
    // speaker count: these two were moved to the inspector, as the parent checks further down
    // confirm.
    for (int i = 0; i < row->count(); ++i) {
        auto *group = qobject_cast<QGroupBox *>(row->itemAt(i)->widget());
        QVERIFY(group != nullptr);
        QVERIFY(group->isHidden());
        QCOMPARE(group->layout()->indexOf(w.label_FileName), -1);
        QCOMPARE(group->layout()->indexOf(w.transcript_shared().transcript_page().file_view_speaker_count), -1);
        titles << group->title();
    }
    QCOMPARE(titles, (QStringList{"File", "Statistics", "Speakers"}));
    QCOMPARE(qobject_cast<QBoxLayout *>(row)->stretch(2), 1);
    // The casts give the list one element type, as the widgets are of different classes and a
    // braced list in a range loop can't mix them.
    for (QWidget *old : {static_cast<QWidget *>(w.btn_File_View_Show), static_cast<QWidget *>(w.label_14),
                         static_cast<QWidget *>(w.label_13), static_cast<QWidget *>(w.label_6)}) {
        QVERIFY(old->isHidden());
    }
    QCOMPARE(w.label_FileName->parentWidget(),
             w.transcript_shared().transcript_page().calm_transcript_inspector.data());
    QCOMPARE(w.transcript_shared().transcript_page().file_view_speaker_count->parentWidget(),
             w.transcript_shared().transcript_page().calm_transcript_inspector.data());
    QCOMPARE(w.controls().btn_edit_file_view_transcript->parentWidget(),
             w.transcript_shared().transcript_page().calm_transcript_inspector.data());
    QCOMPARE(w.controls().btn_edit_file_view_transcript->size(), QSize(228, 34));
    QVERIFY(!w.controls().btn_edit_file_view_transcript->isEnabled());
    QVERIFY(w.transcript_shared().transcript_page().btn_file_view_speakers->isHidden() &&
            !w.transcript_shared().transcript_page().btn_file_view_speakers->isEnabled());
    QCOMPARE(w.transcript_shared().transcript_page().btn_file_view_speakers->text(),
             QStringLiteral("List of speakers"));

    // The speakers list lives on in a popup of the window, unclipped by the page.
    QWidget *popover = w.controls().file_view_speakers_popover;
    // The list keeps its identity and just changes its parent, so code that fills
    // list_FileView_participants works on the list in the popup.
    QCOMPARE(w.list_FileView_participants->parentWidget(), popover);
    // A popup is a window of its own and may reach beyond the page's edges. Its parent is still
    // the main window, so it is destroyed along with it.
    QVERIFY(popover->isWindow());
    QVERIFY(popover->windowFlags().testFlag(Qt::Popup));
    QCOMPARE(popover->parentWidget(), static_cast<QWidget *>(&w));
    QCOMPARE(w.list_FileView_participants->selectionMode(), QAbstractItemView::NoSelection);
    QVERIFY(w.list_FileView_participants->maximumHeight() > 100);
    // However the popup closes, the arrow points right again.
    w.transcript_part().btn_file_view_speakers_arrow->setArrowType(Qt::DownArrow);
    popover->show();
    popover->hide();
    QTRY_COMPARE(w.transcript_part().btn_file_view_speakers_arrow->arrowType(), Qt::RightArrow);
}

// Follows one load into the inspector, then calls the counts' update directly with large numbers,
// and last loads a name with markup and a name the corpus doesn't have.
void TestTranscriptWorkspace::loading_fills_the_inspector()
{
    Main &w = *window_;
    show_text(QStringLiteral("talk.txt"));
    // The rows are joined by line feeds with none after the last, so three rows give three lines
    // in the editor and no empty fourth.
    QCOMPARE(w.controls().file_view_text->toPlainText(),
             QStringLiteral("[A] hello there\n[B] hello again 😀 hello\n[A] the end"));
    QCOMPARE(w.label_number_of_lines->text(), QStringLiteral("Lines: <b>3</b>"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_lines_value->text(), QStringLiteral("3"));
    // Speakers are counted once each: A speaks in the first and third line, B in the second, which
    // makes 2 and not 3.
    QCOMPARE(w.transcript_shared().transcript_page().file_view_speaker_count->text(), QStringLiteral("SPEAKERS · 2"));
    QVERIFY(w.controls().btn_edit_file_view_transcript->isEnabled());
    QVERIFY(!w.transcript_shared().transcript_page().calm_transcript_speaker_scroll->isHidden());
    QStringList chips;
    // The chips come in the order of the speakers' first appearance in the text. Plain text format
    // keeps a code that looks like markup from being taken as rich text.
    for (QLabel *chip :
         w.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->findChildren<QLabel *>()) {
        chips << chip->text();
        QCOMPARE(chip->textFormat(), Qt::PlainText);
    }
    QCOMPARE(chips, (QStringList{"A", "B"}));
    QCOMPARE(transcript_records(w, true), 1);
    QVERIFY(w.controls().file_view_go_to_line->isEnabled());
    QVERIFY(w.controls().file_view_text->line_number_area_width() > 0);

    // Counts group by threes whatever the locale; the title escapes the name's markup.
    w.update_file_view(1234567, 1234567, 999, {}, QStringLiteral("x"));
    QCOMPARE(w.label_tot_number_of_words->text(), QStringLiteral("Total words: <b>1,234,567</b>"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_words_value->text(), QStringLiteral("1,234,567"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_unique_value->text(), QStringLiteral("999"));
    QVERIFY(w.transcript_shared().transcript_page().btn_file_view_speakers->isHidden());
    QVERIFY(w.transcript_shared().transcript_page().calm_transcript_speaker_scroll->isHidden());
    show_text(QStringLiteral("a & <b>.txt"));
    // A name without spaces may break after its full stops, dashes and underscores to fit
    // the panel; a project saves the title as it always did.
    QCOMPARE(w.label_FileName->text(), QStringLiteral("<b>a &amp; &lt;b&gt;.\u200Btxt</b>"));
    QCOMPARE(w.label_FileName->toolTip(), QStringLiteral("a & <b>.txt"));
    QCOMPARE(w.collect_project_payload().project_state.at("label_FileName").get<std::string>(),
             std::string("<b>a &amp; &lt;b&gt;.txt</b>"));
    // A name without rows: zero counts, nothing reported.
    show_text(QStringLiteral("gone.txt"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_lines_value->text(), QStringLiteral("0"));
    QCOMPARE(w.controls().file_view_text->toPlainText(), QString());
}

// The speakers' chips of a text with ninety speakers must not make the window taller than
// its screen: its lower controls would be out of reach on every workspace.
void TestTranscriptWorkspace::a_text_of_many_speakers_keeps_the_window_on_its_screen_data()
{
    QTest::addColumn<QString>("opened");
    QTest::newRow("clicked in the sidebar on the Transcript workspace") << "transcript";
    // The text loads while the inspector is hidden, then the Transcript workspace is shown.
    QTest::newRow("clicked in the sidebar on the Word List") << "word list";
    // A project opened with its text chosen loads it before the window is on screen.
    QTest::newRow("loaded before the window is shown") << "before show";
}

void TestTranscriptWorkspace::a_text_of_many_speakers_keeps_the_window_on_its_screen()
{
    QFETCH(QString, opened);
    Main &w = *window_;
    QStringList lines;
    // Ninety different codes, one to a line, so that no two lines share a chip and the count
    // awaited below is exactly 90.
    for (int speaker = 1; speaker <= 90; ++speaker) {
        lines << QStringLiteral("[SPEAKER%1] hello there").arg(speaker);
    }
    w.shared_state.combined_files_lines = corpus_of({{"crowd.txt", lines}});
    // The sidebar is emptied so that the crowd text becomes item 0, the one clicked below.
    w.listview_files_conc->clear();
    w.import_shared().add_corpus_file_item(QStringLiteral("crowd.txt"));
    if (opened == QLatin1String("before show")) {
        show_text(QStringLiteral("crowd.txt"));
    }
    const QRect screen = w.screen()->availableGeometry();
    // Starts the window nearly as tall as the screen, 40 px short of it, or at its least height if
    // that is more. Little room is left, so chips asking for much more height would push it past
    // the limit.
    w.resize(w.width(), std::max(w.minimumSizeHint().height(), screen.height() - 40));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The test screen may be smaller than the window's least size: the window may then
    // stay as tall as it is, but no taller.
    const int allowed = std::max(w.height(), screen.height());

    QListWidget *list = w.listview_files_conc;
    if (opened != QLatin1String("before show")) {
        // Button 1 of the rail leads to the Word List and button 4 to the Transcript workspace.
        QTest::mouseClick(
            w.controls().calm_navigation_rail->workspace_buttons.at(opened == QLatin1String("word list") ? 1 : 4),
            Qt::LeftButton);
        // A real click at the middle of the item's rectangle, sent to the viewport because that is
        // the widget an item view takes its mouse events on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
        // Layout requests are handled later through the event loop. The short wait lets a window
        // that wants to grow do so before its height is read.
        QTest::qWait(50);
        QVERIFY(w.height() <= allowed);
    }
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    QTRY_COMPARE(
        w.transcript_shared().transcript_page().calm_transcript_speaker_chip_host->findChildren<QLabel *>().size(), 90);
    QScrollArea *chips = w.transcript_shared().transcript_page().calm_transcript_speaker_scroll;
    QVERIFY(!chips->isHidden());
    // With the scroll bar on demand, chips that don't fit are reached by scrolling and need not
    // add to the panel's height.
    QCOMPARE(chips->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QTest::qWait(50);
    // The chips ask no more of the inspector than it has: what else it needs would grow
    // the window.
    const QWidget *inspector = w.transcript_shared().transcript_page().calm_transcript_inspector;
    QVERIFY2(inspector->minimumSizeHint().height() <= inspector->height(),
             qPrintable(QStringLiteral("%1 px asked of %2 px")
                            .arg(inspector->minimumSizeHint().height())
                            .arg(inspector->height())));
    QVERIFY2(w.height() <= allowed,
             qPrintable(QStringLiteral("%1 px tall, %2 px allowed").arg(w.height()).arg(allowed)));
    // Leaving for another workspace is checked as well, since the chips stay filled while hidden
    // and must not raise the window's height from there.
    QTest::mouseClick(w.controls().calm_navigation_rail->workspace_buttons.at(1), Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(w.height() <= allowed);
}

// Checks that a text is readable before its counts are ready, then that a load replaced in between
// adds nothing afterwards.
void TestTranscriptWorkspace::text_opens_ahead_of_its_counts()
{
    ScriptedMain &w = *window_;
    const QString talk = QStringLiteral("[A] hello there\n[B] hello again 😀 hello\n[A] the end");
    // Opened from the page, as a user opens it; the counts are held back a second.
    w.plans = {{0, false, 1000}};
    // Choosing the row on another page loads nothing, and the page change on the next line starts
    // the load. One load is started, so the single plan is enough.
    w.listview_files_conc->setCurrentRow(0);
    w.tabWidget_Concordance->setCurrentWidget(w.tab_7);
    // The text is here while the load's thread still runs, held by the script. Until it ends, the
    // counts stay at a dash and no timing record is written.
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), talk);
    QVERIFY(w.transcript_part().transcript_area().load_thread());
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_words_value->text(), QStringLiteral("—"));
    QCOMPARE(transcript_records(w, true), 0);
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    QCOMPARE(w.controls().file_view_text->toPlainText(), talk);
    // Seven words: hello there, hello again hello, the end. Speaker codes and the emoji are not
    // counted. With hello standing three times, five different words remain, the unique count
    // below.
    QCOMPARE(w.label_tot_number_of_words->text(), QStringLiteral("Total words: <b>7</b>"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_words_value->text(), QStringLiteral("7"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_unique_value->text(), QStringLiteral("5"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_lines_value->text(), QStringLiteral("3"));
    QCOMPARE(w.transcript_shared().transcript_page().file_view_speaker_count->text(), QStringLiteral("SPEAKERS · 2"));
    QCOMPARE(transcript_records(w, true), 1);

    // A load replaced while its counts are held back: neither its counts nor a second copy
    // of its text come after the newer text's.
    w.plans = {{0, false, 600}, {0, false, 0}};
    w.transcript_shared().load_file_view(QStringLiteral("plain.txt"));
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), QStringLiteral("no speaker here"));
    w.transcript_shared().load_file_view(QStringLiteral("a & <b>.txt"));
    // Waiting for the replaced load's thread to end gives its held counts every chance to arrive.
    // Checked sooner, the labels could be right just because the late result was still on its way.
    QTRY_VERIFY(w.transcript_part().transcript_area().ending_threads().isEmpty());
    QCOMPARE(w.controls().file_view_text->toPlainText(), QStringLiteral("[C] one"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_words_value->text(), QStringLiteral("1"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_lines_value->text(), QStringLiteral("1"));
    // The two records are those of talk.txt and of the text with markup in its name. The replaced
    // load of plain.txt leaves none, although its text had been shown.
    QCOMPARE(transcript_records(w, true), 2);
}

// Up to five speakers are listed in full. With seven, the first five are followed by an empty line
// and the number left out: 7 - 5 gives "+2 more".
void TestTranscriptWorkspace::speaker_preview_data()
{
    QTest::addColumn<int>("speakers");
    QTest::addColumn<QString>("preview");
    QTest::newRow("five") << 5 << "Speakers:\nS1\nS2\nS3\nS4\nS5";
    QTest::newRow("seven") << 7 << "Speakers:\nS1\nS2\nS3\nS4\nS5\n\n+2 more";
}

void TestTranscriptWorkspace::speaker_preview()
{
    QFETCH(int, speakers);
    QFETCH(QString, preview);
    QStringList names;
    for (int i = 1; i <= speakers; ++i) {
        names << QStringLiteral("S%1").arg(i);
    }
    // Filled directly, without a load, as the preview depends on the names alone. The button and
    // the arrow beside it must show the same tooltip, and the label counts every speaker,
    // including those the preview leaves out.
    window_->update_file_view(1, 1, 1, names, QStringLiteral("x"));
    QCOMPARE(window_->transcript_shared().transcript_page().btn_file_view_speakers->toolTip(), preview);
    QCOMPARE(window_->transcript_part().btn_file_view_speakers_arrow->toolTip(), preview);
    QCOMPARE(window_->transcript_shared().transcript_page().file_view_speaker_count->text(),
             QStringLiteral("SPEAKERS · %1").arg(speakers));
}

// A row's number and its block's number must agree, because going to a line works on blocks.
// Characters that a text document would take as a break inside a row would shift every later line.
void TestTranscriptWorkspace::block_breaking_characters_keep_rows_as_blocks()
{
    Main &w = *window_;
    // One row each with a carriage return, a paragraph separator and U+FDD0, which Qt's text
    // documents use as an internal mark, and then a plain row that shows whether the count has
    // held: row 4 must be block 4.
    w.shared_state.combined_files_lines = corpus_of({{"odd.txt",
                                                      {QStringLiteral("a\rb"), QString("c") + QChar(0x2029) + "d",
                                                       QString("e") + QChar(0xFDD0) + "f", QStringLiteral("last")}}});
    show_text(QStringLiteral("odd.txt"));
    QCOMPARE(w.controls().file_view_text->blockCount(), 4);
    QCOMPARE(w.controls().file_view_text->document()->findBlockByNumber(3).text(), QStringLiteral("last"));
    // The character is replaced one for one, so the row keeps its length of three units and
    // offsets within it stay valid.
    QCOMPARE(w.controls().file_view_text->document()->findBlockByNumber(0).text(), QString("a") + QChar(0xFFFD) + "b");
    QVERIFY(w.transcript_part().go_to_file_view_line(4));
    QCOMPARE(w.controls().file_view_text->textCursor().block().text(), QStringLiteral("last"));
}

// The view shows a replacement character for a carriage return inside a line (a Word
// document's), but what is copied is the transcript: by Ctrl+C over a selection and by
// the right-click panel's Copy Line.
void TestTranscriptWorkspace::copies_take_the_stored_characters()
{
    Main &w = *window_;
    w.shared_state.combined_files_lines =
        corpus_of({{"odd.txt", {QStringLiteral("[A] carriage\rreturn"), QStringLiteral("[B] next")}}});
    w.import_shared().add_corpus_file_item(QStringLiteral("odd.txt"));
    QVERIFY(show_on_screen(QStringLiteral("odd.txt")));
    TranscriptTextEdit *view = w.controls().file_view_text;
    // A drag from the fifth character of the first line to the fifth of the second.
    QTextCursor dragged(view->document());
    // The first four units are "[A] ", so the selection begins at "carriage". It ends four units
    // into the second row, after "[B] ".
    dragged.setPosition(4);
    dragged.setPosition(view->document()->findBlockByNumber(1).position() + 4, QTextCursor::KeepAnchor);
    view->setTextCursor(dragged);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The carriage return is back and the rows are parted by a line feed. A text cursor's own
    // selectedText() would give a paragraph separator at that place.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("carriage\rreturn\n[B] "));

    // Emptied so that the next check can't be met by what Ctrl+C has left there.
    QApplication::clipboard()->clear();
    const QPoint at = view->cursorRect(QTextCursor(view->document()->firstBlock())).center();
    // The event is sent to the viewport with a position in its coordinates and the same point in
    // global ones, where the panel is to open. The position lies on the first line, the one that
    // Copy Line must take.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &request);
    QPushButton *copy_line = w.transcript_shared().transcript_page().file_view_context_copy_line;
    QTRY_VERIFY(copy_line->isVisible());
    QTest::mouseClick(copy_line, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("[A] carriage\rreturn"));
}

// Goes through what may start a load and what must not. The load number tells the two apart: as
// long as it stays the same, no load has been started.
void TestTranscriptWorkspace::selection_and_page_changes()
{
    Main &w = *window_;
    QListWidget *list = w.listview_files_conc;
    // Another page: a selection change loads nothing.
    list->setCurrentRow(0);
    QVERIFY(!w.transcript_part().transcript_area().active_file_name());
    // The page change loads the current text.
    w.tabWidget_Concordance->setCurrentWidget(w.tab_7);
    // The active name is set as soon as the load starts, ahead of its text, which is why the text
    // is waited for and the name is not.
    QCOMPARE(w.transcript_part().transcript_area().active_file_name(),
             std::optional<QString>(QStringLiteral("talk.txt")));
    QTRY_VERIFY(!w.controls().file_view_text->toPlainText().isEmpty());
    // The shown text is not loaded again.
    const quint64 loads = w.transcript_part().transcript_area().load_id();
    w.load_selected_file_when_file_view_opens();
    QCOMPARE(w.transcript_part().transcript_area().load_id(), loads);
    // A pending record holds off selection changes.
    w.transcript_part().transcript_area().pending_highlight() =
        Main::PendingFileViewHighlight{QStringLiteral("plain.txt"), 1, "x", "", {}, {}};
    list->setCurrentRow(2);
    QCOMPARE(w.transcript_part().transcript_area().load_id(), loads);
    // The Show command drops the record and loads the current item.
    w.file_view();
    QVERIFY(!w.transcript_part().transcript_area().pending_highlight());
    QCOMPARE(w.transcript_part().transcript_area().active_file_name(),
             std::optional<QString>(QStringLiteral("plain.txt")));
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), QStringLiteral("no speaker here"));
}

// Three cases in a row on one window, so the record counts add up: a slow load replaced, a failing
// load replaced, and a failure that isn't replaced.
void TestTranscriptWorkspace::replaced_and_failed_loads()
{
    ScriptedMain &w = *window_;
    QStringList toasts;
    w.services_part()._toast_observer = [&toasts](const QString &message, int) { toasts << message; };
    // A slow load replaced by a fast one: the newest shows, one record, the slow one's
    // result is dropped when it comes.
    w.plans = {{300, false}, {0, false}};
    w.transcript_shared().load_file_view(QStringLiteral("talk.txt"));
    w.transcript_shared().load_file_view(QStringLiteral("plain.txt"));
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), QStringLiteral("no speaker here"));
    // The slow load ends about 300 ms after it began. The text is compared before and after that
    // end, as a late result could still overwrite it.
    QTRY_VERIFY(w.transcript_part().transcript_area().ending_threads().isEmpty());
    QCOMPARE(w.controls().file_view_text->toPlainText(), QStringLiteral("no speaker here"));
    // plain.txt has no speakers, whereas talk.txt would have left two in the list.
    QCOMPARE(w.list_FileView_participants->count(), 0);
    QCOMPARE(transcript_records(w, true), 1);

    // A failing load replaced while it fails: the interface never waits, nothing is told.
    w.plans = {{200, true}, {0, false}};
    w.transcript_shared().load_file_view(QStringLiteral("plain.txt"));
    w.transcript_shared().load_file_view(QStringLiteral("talk.txt"));
    QTRY_VERIFY(w.transcript_part().transcript_area().ending_threads().isEmpty());
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_lines_value->text(), QStringLiteral("3"));
    QVERIFY(toasts.isEmpty());
    QCOMPARE(transcript_records(w, false), 0);

    // The current load failing: toast, a failed record, Edit disabled, the text kept.
    w.plans = {{0, true}};
    w.transcript_shared().load_file_view(QStringLiteral("plain.txt"));
    QTRY_VERIFY(!w.transcript_part().transcript_area().load_thread());
    QCOMPARE(toasts, QStringList{"VELDRAN could not prepare this transcript for viewing. The imported text was not "
                                 "changed. Please try again."});
    QCOMPARE(transcript_records(w, false), 1);
    QVERIFY(!w.controls().btn_edit_file_view_transcript->isEnabled());
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_lines_value->text(), QStringLiteral("3"));
    QCOMPARE(w.transcript_part().transcript_area().active_file_name(),
             std::optional<QString>(QStringLiteral("plain.txt")));
    // The crash diagnostics hear of it as of any failed analysis.
    QVERIFY(w.services_part().services_area().last_background_failure().has_value());
    // The expected name is taken from the window's own naming function, so rewording it doesn't
    // break this check.
    QCOMPARE((*w.services_part().services_area().last_background_failure())["operation"],
             veldran::ordered_json(w._diagnostic_operation_name(QStringLiteral("file_view")).toStdString()));
}

void TestTranscriptWorkspace::random_loads_show_the_newest()
{
    ScriptedMain &w = *window_;
    const QStringList names{"talk.txt", "plain.txt", "a & <b>.txt"};
    const QStringList texts{"[A] hello there\n[B] hello again 😀 hello\n[A] the end", "no speaker here", "[C] one"};
    // The seed is fixed, so the drawn plans, names and waits are the same in each run and a
    // failing round can be repeated.
    QRandomGenerator random(45);
    for (int round = 0; round < 6; ++round) {
        // The history goes on over the rounds, so each round remembers both counts and later looks
        // at what was added.
        const int successes = transcript_records(w, true);
        const int failures = transcript_records(w, false);
        int last = -1;
        bool last_fails = false;
        // bounded(4) gives 0 to 3, so a round starts between two and five loads.
        const int loads = 2 + static_cast<int>(random.bounded(4));
        w.plans.clear();
        for (int i = 0; i < loads; ++i) {
            // Delays of 0, 40 or 80 ms, with about one load in four failing. Later loads can thus
            // finish before earlier ones, the order in which an old result could overwrite a new
            // one.
            w.plans.append({static_cast<int>(random.bounded(3)) * 40, random.bounded(4) == 0});
        }
        for (int i = 0; i < loads; ++i) {
            // Read before the load is started, as starting it takes this plan off the list. After
            // the loop the two variables describe the last load, whose outcome the round must
            // show.
            last_fails = w.plans.at(0).fail;
            last = static_cast<int>(random.bounded(3));
            w.transcript_shared().load_file_view(names.at(last));
            // About one time in three the event loop runs for up to 49 ms, so some loads are
            // replaced at once and others when they are already under way.
            if (random.bounded(3) == 0) {
                QTest::qWait(static_cast<int>(random.bounded(50)));
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(w.transcript_part().transcript_area().ending_threads().isEmpty(), 10000);
        QCOMPARE(w.transcript_part().transcript_area().active_file_name(), std::optional<QString>(names.at(last)));
        const int replaced_results = transcript_records(w, true) - successes;
        const int replaced_failures = transcript_records(w, false) - failures;
        // Exactly one record: the unreplaced load's, of its own outcome.
        QCOMPARE(replaced_results + replaced_failures, 1);
        QCOMPARE(replaced_failures, last_fails ? 1 : 0);
        // After a failure the editor keeps what an earlier load left there, which depends on the
        // drawn order, so the text is compared just for a round that ended well.
        if (!last_fails) {
            QCOMPARE(w.controls().file_view_text->toPlainText(), texts.at(last));
        }
    }
}

// Gives each part something to lose first, a shown text, a query and a navigation mark, and then
// checks that one click on Clear returns the workspace to its state before any load.
void TestTranscriptWorkspace::clearing()
{
    Main &w = *window_;
    show_text(QStringLiteral("talk.txt"));
    w.transcript_part().file_view_find_field->setText(QStringLiteral("hello"));
    QVERIFY(w.transcript_part().go_to_file_view_line(2));
    QTest::mouseClick(w.btn_clear_results_FVIEW, Qt::LeftButton);
    QVERIFY(!w.transcript_part().transcript_area().active_file_name());
    QVERIFY(!w.controls().btn_edit_file_view_transcript->isEnabled());
    QCOMPARE(w.transcript_part().file_view_find_field->text(), QString());
    QVERIFY(!w.transcript_part().transcript_area().navigation_selection());
    QCOMPARE(w.controls().file_view_text->toPlainText(), QString());
    QCOMPARE(w.label_FileName->text(), QStringLiteral("—"));
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_words_value->text(), QStringLiteral("—"));
    QCOMPARE(w.transcript_shared().transcript_page().file_view_speaker_count->text(), QStringLiteral("SPEAKERS · —"));
    QVERIFY(w.transcript_shared().transcript_page().calm_transcript_speaker_scroll->isHidden());
    QVERIFY(!w.controls().file_view_go_to_line->isEnabled());
}

// The starts are offsets in UTF-16 units, as the text document counts them, and the count is the
// label's text right after the query is set: the current match and the total.
void TestTranscriptWorkspace::find_matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QList<int>>("starts");
    // The search goes on behind a match, not one place further: "aa" in "aaaa" is found at 0 and
    // 2, and not at 1.
    QTest::newRow("no overlaps") << "aaaa"
                                 << "aa" << false << false << "1 / 2" << QList<int>{0, 2};
    // Letters, digits and the underscore belong to a word, so "art_" and "art1" don't count, nor
    // do "start" and "artist". A full stop or bracket ends a word, which leaves the places 0, 6
    // and 34.
    QTest::newRow("whole word art") << "art. (art) start artist art_ art1 art"
                                    << "art" << false << true << "1 / 3" << QList<int>{0, 6, 34};
    // What counts is that no word character stands beside the match. A plain word boundary would
    // decide the other way round: there is one between "a" and "-", but none between a blank and
    // "-".
    QTest::newRow("-x after a letter and a blank") << "a-x b -x"
                                                   << "-x" << false << true << "1 / 1" << QList<int>{6};
    QTest::newRow("literal dot") << "a.b axb"
                                 << "." << false << false << "1 / 1" << QList<int>{1};
    // Folding is done character by character, so "ß" equals itself but not "SS", and the second
    // word is not found.
    QTest::newRow("case folded") << "Straße STRASSE"
                                 << "straße" << false << false << "1 / 1" << QList<int>{0};
    QTest::newRow("case-sensitive") << "The the"
                                    << "the" << true << false << "1 / 1" << QList<int>{4};
    QTest::newRow("whole word é") << "café cafée"
                                  << "café" << false << true << "1 / 1" << QList<int>{0};
    // The emoji takes two units and the blank one, so "hi" starts at 3. Counted in code points it
    // would be 2, and the selection would sit one place too far left.
    QTest::newRow("astral before the match") << "😀 hi"
                                             << "hi" << false << false << "1 / 1" << QList<int>{3};
    // A no-break space shows as a space: typed as one, or copied from the text as it is.
    QTest::newRow("space typed for a no-break space") << "two\u00A0three four"
                                                      << "two three" << false << false << "1 / 1" << QList<int>{0};
    QTest::newRow("no-break space copied from the text")
        << "one two\u00A0three"
        << "two\u00A0three" << false << true << "1 / 1" << QList<int>{4};
    QTest::newRow("no match") << "abc"
                              << "z" << false << false << "0 / 0" << QList<int>{};
    QTest::newRow("empty query") << "abc"
                                 << "" << false << false << "—" << QList<int>{};
}

// The text is set straight into the editor, as finding works on what it shows and needs no load.
void TestTranscriptWorkspace::find_matches()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, case_sensitive);
    QFETCH(bool, whole_word);
    Main &w = *window_;
    w.controls().file_view_text->setPlainText(text);
    w.transcript_shared().transcript_page().file_view_find_case_sensitive->setChecked(case_sensitive);
    w.transcript_shared().transcript_page().file_view_find_whole_word->setChecked(whole_word);
    w.transcript_part().file_view_find_field->setText(query);
    QTEST(w.transcript_shared().transcript_page().file_view_find_count->text(), "count");
    QList<int> starts;
    for (const auto &match : w.transcript_part().transcript_area().find_matches()) {
        starts << match.first;
    }
    QTEST(starts, "starts");
    // The step buttons are of use just when there is a match. For a handful of matches each gets
    // one highlight, with no other extra selection added beside them.
    QCOMPARE(w.controls().file_view_find_next->isEnabled(), !starts.isEmpty());
    QCOMPARE(w.controls().file_view_text->extraSelections().size(), starts.size());
}

// A letter found tens of thousands of times: the count and the steps have every match, and
// the highlights follow the view, the current match among them wherever it is.
void TestTranscriptWorkspace::a_find_of_many_matches_highlights_those_in_view()
{
    Main &w = *window_;
    QStringList lines;
    // Two hits on each of 6000 lines give the 12000 matches expected below.
    for (int line = 0; line < 6000; ++line) {
        lines << QStringLiteral("[A] x and x");
    }
    w.shared_state.combined_files_lines = corpus_of({{"many.txt", lines}});
    w.listview_files_conc->clear();
    w.import_shared().add_corpus_file_item(QStringLiteral("many.txt"));
    QVERIFY(show_on_screen(QStringLiteral("many.txt")));
    QPlainTextEdit *view = w.controls().file_view_text;
    const auto highlighted = [view] {
        QList<int> starts;
        for (const QTextEdit::ExtraSelection &selection : view->extraSelections()) {
            starts << selection.cursor.selectionStart();
        }
        return starts;
    };
    // The background of the highlight starting at this offset, or an invalid colour when there is
    // none, so that a missing highlight doesn't compare equal to a real colour.
    const auto current_colour = [view](int start) {
        for (const QTextEdit::ExtraSelection &selection : view->extraSelections()) {
            if (selection.cursor.selectionStart() == start) {
                return selection.format.background().color();
            }
        }
        return QColor();
    };
    QTest::keyClicks(w.transcript_part().file_view_find_field, QStringLiteral("x"));
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("1 / 12000"));
    const QVector<QPair<int, int>> matches = w.transcript_part().transcript_area().find_matches();
    QCOMPARE(matches.size(), 12000);
    QVERIFY(highlighted().contains(matches.first().first));
    // Far fewer highlights than matches: the list must hold those near the view and not the whole
    // 12000. The limit is loose because the number of lines in view depends on screen and font.
    QVERIFY(highlighted().size() < 2000);
    // Remembered while the first match is the current one. It serves as the reference for the last
    // match and, after scrolling, shows that the first has gone back to the ordinary colour.
    const QColor current = current_colour(matches.first().first);

    // Back from the first: the last match, at the end of the text, highlighted as current.
    QTest::mouseClick(w.controls().file_view_find_previous, Qt::LeftButton);
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("12000 / 12000"));
    QVERIFY(highlighted().contains(matches.last().first));
    QCOMPARE(current_colour(matches.last().first), current);
    QVERIFY(!highlighted().contains(matches.first().first));

    // Scrolled back to the top by hand, the first matches are highlighted again.
    view->verticalScrollBar()->setValue(0);
    QVERIFY(highlighted().contains(matches.first().first));
    QVERIFY(current_colour(matches.first().first) != current);
}

// A width of 0 stands for the window's least size for the workspaces, worked out in the test.
void TestTranscriptWorkspace::find_bar_breaks_onto_a_second_row_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::newRow("wide window") << 1900 << 1;
    QTest::newRow("least window") << 0 << 2;
}

// A narrow window puts the find bar's last controls on a second row; the editor and the
// frame's surfaces start under it, and a find typed there still steps through the text.
void TestTranscriptWorkspace::find_bar_breaks_onto_a_second_row()
{
    QFETCH(int, width);
    QFETCH(int, rows);
    Main &w = *window_;
    QVERIFY(show_on_screen(QStringLiteral("talk.txt")));
    // At least, the window's room for the workspaces: the test's screen is narrower, and the
    // window's own least size gives way to fit it.
    w.resize(width > 0 ? QSize(width, 900) : veldran::test::least_size_for_workspaces(w));
    // The resize reaches the bar's layout through the event loop. Read before that, the bar's
    // height and the editor's place would be the old ones.
    QCoreApplication::processEvents();
    QFrame *bar = w.transcript_shared().transcript_page().file_view_find_bar;
    auto *layout = qobject_cast<WrappingBarLayout *>(bar->layout());
    QVERIFY(layout != nullptr);
    QCOMPARE(layout->rows_at(bar->width()), rows);
    // One row makes the bar 48 px tall and each further row adds 40, so two rows need 88.
    QCOMPARE(bar->height(), 48 + (rows - 1) * 40);
    // bottom() of a QRect is its last row, top + height - 1, so the first free row below the bar
    // is one further.
    QCOMPARE(w.controls().file_view_text->y(), bar->geometry().bottom() + 1);
    // The frame's idea of where the editor starts must equal the editor's real place in the
    // frame's coordinates, also after the bar has grown by a row.
    QCOMPARE(w.transcript_shared().transcript_page().calm_transcript_workspace->editor_top(),
             w.controls()
                 .file_view_text->mapTo(w.transcript_shared().transcript_page().calm_transcript_workspace, QPoint(0, 0))
                 .y());
    // Clear is the bar's last control. Its right edge inside the bar shows that the controls were
    // wrapped and not cut off.
    QVERIFY(w.btn_clear_results_FVIEW->geometry().right() < bar->width());
    QTest::keyClicks(w.transcript_part().file_view_find_field, QStringLiteral("hello"));
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("1 / 3"));
    QTest::mouseClick(w.controls().file_view_find_next, Qt::LeftButton);
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("2 / 3"));
}

// The find options' sheet gives them a see-through background, from which the platform
// style takes the box's outline and fill: unticked, they showed as bare words.
void TestTranscriptWorkspace::find_options_show_their_boxes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

// Looks at the drawn pixels, because a box without an outline has the same geometry and state as
// one with it.
void TestTranscriptWorkspace::find_options_show_their_boxes()
{
    QFETCH(QString, mode);
    Main &w = *window_;
    QVERIFY(show_on_screen(QStringLiteral("talk.txt")));
    w.apply_appearance(mode, false);
    QCoreApplication::processEvents();
    // The whole window is grabbed and not the box alone, so that the see-through box is drawn over
    // the background it really has.
    const QImage image = w.grab().toImage();
    using veldran::test::colour_distance;
    for (QCheckBox *box : {w.transcript_shared().transcript_page().file_view_find_case_sensitive.data(),
                           w.transcript_shared().transcript_page().file_view_find_whole_word.data()}) {
        QVERIFY(!box->isChecked());
        // The indicator's place depends on the platform style, so the style is asked with the
        // box's own state instead of assuming a place at its left edge.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QVERIFY(indicator.width() >= 8 && indicator.height() >= 8);
        const auto colour = [&](const QPoint &point) {
            // The image is in device pixels and widget points are not: at a ratio of 2, the point
            // (10, 5) in the window is pixel (20, 10).
            return QColor(image.pixel(box->mapTo(&w, point) * image.devicePixelRatio()));
        };
        // The left and bottom edges stand out from what is beside them.
        for (const auto &[edge, beside] : {std::pair{QPoint(indicator.left(), indicator.center().y()),
                                                     QPoint(indicator.left() - 2, indicator.center().y())},
                                           std::pair{QPoint(indicator.center().x(), indicator.bottom()),
                                                     QPoint(indicator.center().x(), indicator.bottom() + 2)}}) {
            const QString where = box->text() + QStringLiteral(" at (%1, %2)").arg(edge.x()).arg(edge.y());
            QVERIFY2(colour_distance(colour(edge), colour(beside)) >= 40, qPrintable(where));
        }
    }
}

// Steps through the three places of "hello" with keys and buttons, round both ends, and then
// checks what keeps and what drops the navigation mark.
void TestTranscriptWorkspace::find_steps_and_keys()
{
    Main &w = *window_;
    show_text(QStringLiteral("talk.txt"));
    w.tabWidget_Concordance->setCurrentWidget(w.tab_7);
    w.show();
    // Waits for an active window, not just an exposed one, since the focus is compared at the end
    // and a widget gets it only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.transcript_part().file_view_find_field->setFocus();
    QTest::keyClicks(w.transcript_part().file_view_find_field, QStringLiteral("hello"));
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("1 / 3"));
    // For a person to look at: gutter, find highlights, the current hit, counts and chips.
    const QString folder = qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("transcript-workspace.png"))));
    }
    // The first hit starts behind "[A] ", four units into the text.
    QCOMPARE(w.controls().file_view_text->textCursor().selectionStart(), 4);
    QTest::keyClick(w.transcript_part().file_view_find_field, Qt::Key_Return);
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("2 / 3"));
    // From the second match back to the first, and with the keypad's Enter from the first round to
    // the last. Both keys must step, and neither may alter the query.
    QTest::keyClick(w.transcript_part().file_view_find_field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(w.transcript_part().file_view_find_field, Qt::Key_Enter, Qt::ShiftModifier);
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("3 / 3"));
    QCOMPARE(w.transcript_part().file_view_find_field->text(), QStringLiteral("hello"));
    // The match after the emoji is selected by its UTF-16 place in the document.
    QCOMPARE(w.controls().file_view_text->textCursor().selectedText(), QStringLiteral("hello"));
    // Forward from the third match the count returns to the first.
    QTest::mouseClick(w.controls().file_view_find_next, Qt::LeftButton);
    QCOMPARE(w.transcript_shared().transcript_page().file_view_find_count->text(), QStringLiteral("1 / 3"));
    // Toggling an option keeps the navigation mark; editing the query drops it.
    QVERIFY(w.transcript_part().go_to_file_view_line(3));
    w.transcript_shared().transcript_page().file_view_find_case_sensitive->setChecked(true);
    QVERIFY(w.transcript_part().transcript_area().navigation_selection());
    // Takes the last letter from the query, which is an edit. The field then holds "hell", the
    // text the Find command is expected to select below.
    QTest::keyClick(w.transcript_part().file_view_find_field, Qt::Key_Backspace);
    QVERIFY(!w.transcript_part().transcript_area().navigation_selection());
    // The Find shortcut focuses the field and selects its text.
    w.controls().file_view_text->setFocus();
    w.transcript_part().focus_file_view_search();
    QCOMPARE(QApplication::focusWidget(), w.transcript_part().file_view_find_field.data());
    QCOMPARE(w.transcript_part().file_view_find_field->selectedText(), QStringLiteral("hell"));
}

// Compares the search with a scan simple enough to be checked by eye, over texts too varied to
// list by hand. The function is static, so the window takes no part.
void TestTranscriptWorkspace::find_against_a_plain_scan()
{
    // Random texts with astral characters: the matches are where a plain scan of UTF-16
    // units finds them.
    QRandomGenerator random(7);
    const QStringList pieces{"a", "b", "A", " ", "😀", "é", "\n", "ab"};
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int length = static_cast<int>(random.bounded(30));
        for (int i = 0; i < length; ++i) {
            text += pieces.at(static_cast<int>(random.bounded(pieces.size())));
        }
        // The last two pieces, the line feed and "ab", are left out as queries but do occur in the
        // texts. The emoji remains, a query of two units.
        const QString query = pieces.at(static_cast<int>(random.bounded(pieces.size() - 2)));
        QVector<QPair<int, int>> expected;
        // Goes on behind a match and by one unit otherwise, the rule of matches that don't
        // overlap. An empty text gives no round at all, as the query doesn't fit in it.
        for (int at = 0; !query.isEmpty() && at + query.size() <= text.size();) {
            if (text.mid(at, query.size()).compare(query, Qt::CaseSensitive) == 0) {
                expected.append({at, at + query.size()});
                at += query.size();
            } else {
                ++at;
            }
        }
        // Case-sensitive and without whole words, the setting that an exact comparison can mirror.
        QCOMPARE(Main::TranscriptPart::file_view_find_matches(text, query, true, false), expected);
    }
}

// The shown text has three lines, so 4 is the first number above the range. A number is made of
// digits alone: signs, letters and blanks are refused, while leading zeros are allowed and "003"
// means 3.
void TestTranscriptWorkspace::go_to_line_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok_enabled");
    QTest::addColumn<int>("line");  // 0: nothing moves
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("zero") << "0" << false << 0;
    QTest::newRow("plus") << "+2" << false << 0;
    QTest::newRow("letters") << "2a" << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
    QTest::newRow("above the maximum") << "4" << false << 0;
    QTest::newRow("leading zeros") << "003" << true << 3;
    QTest::newRow("first") << "1" << true << 1;
}

void TestTranscriptWorkspace::go_to_line()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok_enabled);
    QFETCH(int, line);
    Main &w = *window_;
    show_text(QStringLiteral("talk.txt"));
    // Registered before the prompt is opened, as the script answers it while
    // prompt_go_to_file_view_line() is still waiting. The typed text decides whether OK can be
    // clicked, otherwise the prompt is left by Cancel.
    script_->expect("VeldranTextInputPrompt", "Go to Line", [&](VeldranPopupWindow &popup) {
        auto &prompt = static_cast<VeldranTextInputPrompt &>(popup);
        QCOMPARE(prompt.prompt_label->text(), QStringLiteral("Enter a transcript line number from 1 to 3."));
        prompt.text_field->setText(typed);
        QCOMPARE(prompt.ok_button->isEnabled(), ok_enabled);
        if (ok_enabled) {
            PromptScript::click(QStringLiteral("OK"))(popup);
        } else {
            PromptScript::click(QStringLiteral("Cancel"))(popup);
        }
    });
    w.controls().file_view_text->moveCursor(QTextCursor::Start);
    QCOMPARE(w.transcript_part().prompt_go_to_file_view_line(), line > 0);
    // Block numbers start at 0 and transcript lines at 1.
    QCOMPARE(w.controls().file_view_text->textCursor().blockNumber() + 1, line > 0 ? line : 1);
    QCOMPARE(bool(w.transcript_part().transcript_area().navigation_selection()), line > 0);
    // The same limits hold without the prompt, for callers that bring a line number of their own.
    QVERIFY(!w.transcript_part().go_to_file_view_line(0));
    QVERIFY(!w.transcript_part().go_to_file_view_line(4));
}

// Works from a base of 10 points, so that the percentages can be read off the sizes: 110 % is 11
// points and 50 % is 5.
void TestTranscriptWorkspace::zoom()
{
    Main &w = *window_;
    QFont font = w.controls().file_view_text->font();
    font.setPointSizeF(10);
    w.controls().file_view_text->setFont(font);
    // At 100 % a reset captures nothing.
    w.transcript_part().transcript_area().reset_zoom();
    QVERIFY(!w.transcript_part().transcript_area().zoom_base_size());
    qobject_cast<QToolButton *>(w.controls().file_view_zoom_in.data())->click();
    QCOMPARE(w.controls().file_view_text->font().pointSizeF(), 11.0);
    // Already at 110 %, twelve steps of 10 would lead to 230 %. The zoom stops at 200 %, where the
    // button for a larger text is switched off.
    for (int i = 0; i < 12; ++i) {
        w.transcript_part().transcript_area().adjust_zoom(10);
    }
    QCOMPARE(w.transcript_part().transcript_area().zoom_percent(), 200);
    QVERIFY(!w.controls().file_view_zoom_in->isEnabled());
    QCOMPARE(qobject_cast<QToolButton *>(w.controls().file_view_zoom_reset.data())->text(), QStringLiteral("200%"));
    w.transcript_part().transcript_area().reset_zoom();
    QCOMPARE(w.controls().file_view_text->font().pointSizeF(), 10.0);
    for (int i = 0; i < 5; ++i) {
        w.transcript_part().transcript_area().adjust_zoom(-10);
    }
    QCOMPARE(w.transcript_part().transcript_area().zoom_percent(), 50);
    QVERIFY(!w.controls().file_view_zoom_out->isEnabled());
    QCOMPARE(w.controls().file_view_text->font().pointSizeF(), 5.0);

    // Steps beyond a bound are clamped, and every size comes from the base.
    w.transcript_part().transcript_area().adjust_zoom(140);
    w.transcript_part().transcript_area().adjust_zoom(30);
    QCOMPARE(w.transcript_part().transcript_area().zoom_percent(), 200);
    w.transcript_part().transcript_area().reset_zoom();
    w.transcript_part().transcript_area().adjust_zoom(-200);
    QCOMPARE(w.transcript_part().transcript_area().zoom_percent(), 50);
    QVERIFY(w.controls().file_view_zoom_in->isEnabled());
    // Half of the base of 10, after all the steps before it. Sizes derived from the previous size
    // instead would drift with each clamped step.
    QCOMPARE(w.controls().file_view_text->font().pointSizeF(), 5.0);
}

// A read-only QPlainTextEdit changes its font by itself on Ctrl and the wheel. The percentage on
// the zoom control would then no longer describe the size shown.
void TestTranscriptWorkspace::ctrl_wheel_leaves_the_size_to_the_zoom_control()
{
    Main &w = *window_;
    TranscriptTextEdit *view = w.controls().file_view_text;
    const qreal size = view->font().pointSizeF();
    auto *reset = qobject_cast<QToolButton *>(w.controls().file_view_zoom_reset.data());
    QVERIFY(reset != nullptr);
    const QString shown = reset->text();
    // Ctrl held over the text, the wheel turned a few notches each way, as a user does.
    for (const int notches : {3, -12}) {
        const QPoint inside = view->viewport()->rect().center();
        QWheelEvent wheel(QPointF(inside), QPointF(view->viewport()->mapToGlobal(inside)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(view->font().pointSizeF(), size);
        QCOMPARE(reset->text(), shown);
    }
    qobject_cast<QToolButton *>(w.controls().file_view_zoom_in.data())->click();
    QVERIFY(view->font().pointSizeF() > size);
    // The zoom control itself still works after the wheel, and its 100 % is the size from before
    // the test touched anything.
    reset->click();
    QCOMPARE(view->font().pointSizeF(), size);
}

namespace {

// The pixel rows of a strip where anything but its background is drawn.
QVector<int> inked_rows(QWidget *strip)
{
    const QImage image = strip->grab().toImage();
    // One pixel near the lower left corner stands for the background, so the strip must be blank
    // there: the text has to be short enough to end well above it.
    const QRgb background = image.pixel(1, image.height() - 2);
    QVector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        // The four rightmost columns are left out of the scan. One differing pixel is enough for a
        // row, and the rest of it is skipped.
        for (int x = 0; x < image.width() - 4; ++x) {
            if (image.pixel(x, y) != background) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

}  // namespace

// Measures the drawn line numbers, since the zoom may change the editor's font and leave the
// numbers' own size or spacing behind.
void TestTranscriptWorkspace::zoomed_numbers_keep_to_their_lines()
{
    Main &w = *window_;
    QVERIFY(show_on_screen(QStringLiteral("talk.txt")));
    TranscriptTextEdit *view = w.controls().file_view_text;
    const QVector<int> at_full = inked_rows(view->line_number_area);
    QVERIFY(!at_full.isEmpty());
    // Five clicks of 10 each take the zoom from 100 % to 50 %.
    for (int click = 0; click < 5; ++click) {
        QTest::mouseClick(w.controls().file_view_zoom_out, Qt::LeftButton);
    }
    QCOMPARE(w.transcript_part().transcript_area().zoom_percent(), 50);
    QCoreApplication::processEvents();
    // The three numbers, drawn at half the size, end within the three half-height lines.
    const QVector<int> at_half = inked_rows(view->line_number_area);
    QVERIFY(!at_half.isEmpty());
    // The lower edge of the last line's cursor, with 2 px to spare. Numbers still drawn at full
    // size would run past it.
    const int text_bottom = view->cursorRect(QTextCursor(view->document()->lastBlock())).bottom() + 2;
    QVERIFY2(at_half.last() <= text_bottom, qPrintable(QStringLiteral("%1 > %2").arg(at_half.last()).arg(text_bottom)));
    // Half the line height should about halve the span of the numbers. Three quarters leaves room
    // for rounding and still fails when the spacing hasn't shrunk.
    QVERIFY(at_half.last() - at_half.first() < (at_full.last() - at_full.first()) * 3 / 4);
}

void TestTranscriptWorkspace::a_long_speaker_codes_tooltip_shows_it_whole()
{
    Main &w = *window_;
    const QString code = QStringLiteral("SPEAKER_WITH_A_VERY_LONG_CODE_NAME_THAT_WILL_BE_ELIDED_IN_CHIP");
    w.shared_state.combined_files_lines = corpus_of({{QStringLiteral("long.txt"), {"[" + code + "] hello"}}});
    w.import_shared().add_corpus_file_item(QStringLiteral("long.txt"));
    QVERIFY(show_on_screen(QStringLiteral("long.txt")));
    QWidget *chip = nullptr;
    // The chip is found by its tooltip, because the text it shows may be shortened and need not
    // contain the whole code.
    for (QWidget *widget :
         w.transcript_shared().transcript_page().calm_transcript_speaker_scroll->findChildren<QWidget *>()) {
        if (widget->toolTip().contains(code)) {
            chip = widget;
        }
    }
    QVERIFY(chip != nullptr);
    // Sent as the event Qt itself sends for a tooltip, so the test neither moves the pointer nor
    // waits for the hover delay.
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), chip->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(chip, &hover);
    VeldranTooltipPopup *popup = w.services_part().services_area().veldran_tooltip_filter()->popup();
    QVERIFY(popup->isVisible());
    // Wider than the card allows, the code is broken over lines, not cut at the card's edge.
    QVERIFY(popup->width() <= VeldranTooltipPopup::MAXIMUM_CONTENT_WIDTH + 14);
    // At least two lines tall: the code has no blanks to break at, so a card of one line would
    // mean that its end was cut off.
    QVERIFY2(popup->height() >= 2 * popup->fontMetrics().lineSpacing(), qPrintable(QString::number(popup->height())));
    popup->hide();
}

// The base is the editor's size in points if it has one, else the application's, else 13. A font
// sized in pixels reports -1 as its point size and can't serve as the base.
void TestTranscriptWorkspace::zoom_base_data()
{
    QTest::addColumn<double>("editor_points");       // <= 0: the editor's font is sized in pixels
    QTest::addColumn<double>("application_points");  // <= 0: so is the application's
    QTest::addColumn<double>("base");
    QTest::newRow("editor in points") << 10.0 << 9.0 << 10.0;
    QTest::newRow("editor in pixels") << 0.0 << 9.0 << 9.0;
    QTest::newRow("neither in points") << 0.0 << 0.0 << 13.0;
}

void TestTranscriptWorkspace::zoom_base()
{
    QFETCH(double, editor_points);
    QFETCH(double, application_points);
    Main &w = *window_;
    show_text(QStringLiteral("talk.txt"));
    // Kept so that the application's font, which every widget shares, can be put back.
    const QFont application_font = QApplication::font();
    QFont application = application_font;
    if (application_points > 0) {
        application.setPointSizeF(application_points);
    } else {
        application.setPixelSize(15);
    }
    QFont editor = w.controls().file_view_text->font();
    if (editor_points > 0) {
        editor.setPointSizeF(editor_points);
    } else {
        editor.setPixelSize(14);
    }
    QApplication::setFont(application);
    w.controls().file_view_text->setFont(editor);
    const int gutter = w.controls().file_view_text->line_number_area_width();
    const int blocks = w.controls().file_view_text->blockCount();
    // Goes from 100 to 200 %, which makes the area take its base. Both fonts must be in place
    // before this.
    w.transcript_part().transcript_area().adjust_zoom(100);
    // Put back before the checks, as a failed check leaves the function and would pass the altered
    // font on to later tests.
    QApplication::setFont(application_font);
    QTEST(*w.transcript_part().transcript_area().zoom_base_size(), "base");
    QCOMPARE(w.controls().file_view_text->font().pointSizeF(),
             2 * *w.transcript_part().transcript_area().zoom_base_size());
    // The gutter widens with the larger font; the text and its numbered lines stay.
    QVERIFY(w.controls().file_view_text->line_number_area_width() > gutter);
    QCOMPARE(w.controls().file_view_text->blockCount(), blocks);
    QCOMPARE(w.controls().file_view_text->toPlainText(), w.import_shared().corpus_text(QStringLiteral("talk.txt")));
    // The base is kept: a later font change does not move 100 %.
    QFont other = w.controls().file_view_text->font();
    other.setPointSizeF(30);
    w.controls().file_view_text->setFont(other);
    w.transcript_part().transcript_area().reset_zoom();
    QTEST(w.controls().file_view_text->font().pointSizeF(), "base");
}

// Picks the occurrence whose text before it agrees best with the result's left context, compared
// from the end. The offset is in UTF-16 units.
void TestTranscriptWorkspace::matching_token_offset_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("offset");  // -1: none
    // Before the second "we" stands "said ", as in the context, while nothing stands before the
    // first. So 8 wins over 0, and the ellipsis that marks a shortened context does no harm.
    QTest::newRow("we said we did") << "we said we did"
                                    << "we"
                                    << "…said " << 8;
    QTest::newRow("no context: the earliest") << "we said we did"
                                              << "we"
                                              << "" << 0;
    QTest::newRow("case ignored") << "then the end"
                                  << "The"
                                  << "then " << 5;
    QTest::newRow("no overlaps") << "aaaa"
                                 << "aa"
                                 << "aa" << 2;
    QTest::newRow("literal") << "axb a.b"
                             << "a.b"
                             << "" << 4;
    // With a single occurrence there is nothing to choose, so a context that doesn't fit is no
    // reason to give up.
    QTest::newRow("one occurrence wins") << "x we y"
                                         << "we"
                                         << "nothing alike" << 2;
    QTest::newRow("absent") << "abc"
                            << "z"
                            << "" << -1;
    QTest::newRow("empty token") << "abc"
                                 << ""
                                 << "" << -1;
    // The emoji counts as two units: the second one takes 6 and 7, the blank 8, and "hi" starts at
    // 9.
    QTest::newRow("astral context") << "😀 hi 😀 hi"
                                    << "hi"
                                    << "hi 😀 " << 9;
}

void TestTranscriptWorkspace::matching_token_offset()
{
    QFETCH(QString, line);
    QFETCH(QString, token);
    QFETCH(QString, left);
    QFETCH(int, offset);
    QCOMPARE(Main::matching_token_offset(line, token, left).value_or(-1), offset);
}

// Start and end count code points within the result's line, while from and to are UTF-16 places in
// the whole document. The third line starts at 16 + 25 = 41, so offset 4 there becomes 45.
void TestTranscriptWorkspace::opening_a_result_selects_its_hit_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // "[A] hello there\n" is 16 units, "[B] hello again 😀 hello\n" 25.
    QTest::newRow("offsets on the third row") << "3" << QVariant(4) << QVariant(7) << "the"
                                              << "" << 45 << 48;
    // Code point 18 lies behind the emoji, which is one code point but two units, so it becomes
    // unit 19 of a line that starts at 16.
    QTest::newRow("code points after the emoji") << "2" << QVariant(18) << QVariant(23) << "hello"
                                                 << "" << 16 + 19 << 16 + 24;
    QTest::newRow("no offsets: from the context") << "2" << QVariant() << QVariant() << "hello"
                                                  << "…again 😀 " << 16 + 19 << 16 + 24;
    // Offsets outside the text are drawn to the nearest valid place: -3 becomes 0, an end before
    // its start becomes an empty selection at 5, and 500 becomes 52, the end of the document at 41
    // + 11.
    QTest::newRow("negative start") << "1" << QVariant(-3) << QVariant(2) << "x"
                                    << "" << 0 << 2;
    QTest::newRow("end before start") << "1" << QVariant(5) << QVariant(2) << "x"
                                      << "" << 5 << 5;
    QTest::newRow("end past the transcript") << "3" << QVariant(4) << QVariant(500) << "x"
                                             << "" << 45 << 52;
    QTest::newRow("a line number as a float") << "3.0" << QVariant(0) << QVariant(2) << "x"
                                              << "" << 41 << 43;
}

// Builds a result table of one row by hand, opens it as a double click would, and compares the
// editor's selection once the text has loaded.
void TestTranscriptWorkspace::opening_a_result_selects_its_hit()
{
    QFETCH(QString, line);
    QFETCH(QVariant, start);
    QFETCH(QVariant, end);
    QFETCH(QString, token);
    QFETCH(QString, left);
    Main &w = *window_;
    auto *model = new QStandardItemModel(1, 5, &w);
    model->setHorizontalHeaderLabels({"Left Context", "Token", "Right Context", "Source", "Line"});
    model->setItem(0, 0, new QStandardItem(left));
    auto *token_item = new QStandardItem(token);
    // The token's cell carries the offsets, the start under UserRole and the end under the role
    // after it. An invalid QVariant stands for a result without offsets, where the context must
    // decide.
    token_item->setData(start, Qt::UserRole);
    token_item->setData(end, Qt::UserRole + 1);
    model->setItem(0, 1, token_item);
    model->setItem(0, 3, new QStandardItem(QStringLiteral("talk.txt")));
    auto *line_item = new QStandardItem();
    line_item->setData(line == QLatin1String("3.0") ? QVariant(3.0) : QVariant(line), Qt::DisplayRole);
    model->setItem(0, 4, line_item);
    // Another text is selected beforehand. Opening the hit must make talk.txt the current item and
    // still leave this selection as it was, as the checks below show.
    w.listview_files_conc->item(1)->setSelected(true);
    w.transcript_shared().open_concordance_result_in_file_view(model->index(0, 2));
    QCOMPARE(w.tabWidget_Concordance->currentWidget(), w.tab_7);
    QCOMPARE(w.listview_files_conc->currentRow(), 0);
    QCOMPARE(w.listview_files_conc->selectedItems().size(), 1);
    QVERIFY(w.listview_files_conc->item(1)->isSelected());
    // The record is dropped when the hit has been selected, so its absence tells that the load has
    // come in and the cursor can be read.
    QTRY_VERIFY(!w.transcript_part().transcript_area().pending_highlight());
    const QTextCursor cursor = w.controls().file_view_text->textCursor();
    QTEST(cursor.selectionStart(), "from");
    QTEST(cursor.selectionEnd(), "to");
    QVERIFY(w.transcript_part().transcript_area().navigation_selection());
}

void TestTranscriptWorkspace::refused_rows_keep_the_record()
{
    Main &w = *window_;
    // A record from an earlier opening that still waits. Its source tells below whether a refused
    // row has touched it.
    const Main::PendingFileViewHighlight earlier{QStringLiteral("plain.txt"), 1, "x", "", {}, {}};
    w.transcript_part().transcript_area().pending_highlight() = earlier;
    auto *model = new QStandardItemModel(3, 4, &w);
    model->setHorizontalHeaderLabels({"Left Context", "Token", "Source", "Line"});
    // Three reasons to refuse a row: a line that isn't a number, an empty line, and for the last
    // row a good line without a source.
    const QStringList lines{"12a", "", "2"};
    for (int row = 0; row < 3; ++row) {
        model->setItem(row, 1, new QStandardItem(QStringLiteral("x")));
        model->setItem(row, 2, new QStandardItem(row == 2 ? QString() : QStringLiteral("talk.txt")));
        model->setItem(row, 3, new QStandardItem(lines.at(row)));
    }
    for (int row = 0; row < 3; ++row) {
        w.transcript_shared().open_concordance_result_in_file_view(model->index(row, 0));
        QCOMPARE(w.transcript_part().transcript_area().pending_highlight()->source, earlier.source);
    }
    // A model without one of the four headings opens nothing.
    auto *partial = new QStandardItemModel(1, 3, &w);
    // The left context's heading is missing here. The columns are told apart by their headings, so
    // a table that lacks one of the needed ones can't be read, however good its row.
    partial->setHorizontalHeaderLabels({"Token", "Source", "Line"});
    w.transcript_shared().open_concordance_result_in_file_view(partial->index(0, 0));
    QCOMPARE(w.transcript_part().transcript_area().pending_highlight()->source, earlier.source);
    QVERIFY(!w.transcript_part().transcript_area().active_file_name());
}

// Columns: the name to change, what is typed, what the item shows afterwards and the notice. Where
// the shown name equals the old one, the change was refused or came to nothing.
void TestTranscriptWorkspace::renaming_a_text_data()
{
    QTest::addColumn<QString>("old_name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // the item's text afterwards
    QTest::addColumn<QString>("notice");  // "" for none, "*" for any
    QTest::newRow("renamed") << "talk"
                             << "chat"
                             << "chat"
                             << "";
    // The name "b" also occurs in the title's bold tags. Replacing it inside the finished title
    // would damage the tags, so the title must be built again from the plain name.
    QTest::newRow("one-letter name inside the title's markup") << "b"
                                                               << "c"
                                                               << "c"
                                                               << "";
    QTest::newRow("taken ignoring case") << "talk"
                                         << "B"
                                         << "talk"
                                         << "The file name \"B\" is already used in this concordance.";
    QTest::newRow("only the extension differs") << "talk"
                                                << "talk.txt"
                                                << "talk"
                                                << "";
    QTest::newRow("empty") << "talk"
                           << ""
                           << "talk"
                           << "*";
}

void TestTranscriptWorkspace::renaming_a_text()
{
    QFETCH(QString, old_name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, notice);
    Main &w = *window_;
    w.listview_files_conc->clear();
    w.shared_state.combined_files_lines = corpus_of({{"talk", {"[A] hello there"}}, {"b", {"[B] bee line"}}});
    QListWidgetItem *item = w.import_shared().add_corpus_file_item(QStringLiteral("talk"));
    QListWidgetItem *other = w.import_shared().add_corpus_file_item(QStringLiteral("b"));
    QListWidgetItem *renamed = old_name == QLatin1String("b") ? other : item;
    // Gives the text a record under its old name, so the check below can see that the record
    // follows to the new one.
    w.shared_state.import_metadata.insert_or_assign(
        old_name, veldran::window::ImportMetadataRecord(veldran::ordered_json{{"source_type", "txt"}}));
    show_text(old_name);
    const int revision = w.shared_state._corpus_revision;
    QString told;
    if (!notice.isEmpty()) {
        // Registered before the item is changed, as the notice opens while setText() is still
        // running.
        script_->expect("VeldranNoticePrompt", "Information",
                        PromptScript::inspect(
                            [&told](VeldranPopupWindow &popup) {
                                told = qobject_cast<VeldranDecisionPrompt *>(&popup)->reason_label->text();
                            },
                            PromptScript::click(QStringLiteral("OK"))));
    }
    // Changing the item's text sends the same signal as an edit typed into the list, so the
    // window's own handling of a renamed item runs here. When it returns, the name is either taken
    // over or put back.
    renamed->setText(typed);
    QCOMPARE(renamed->text(), shown);
    // The item holds its name twice, as shown text and under UserRole, and both must agree after a
    // refused change too.
    QCOMPARE(renamed->data(Qt::UserRole).toString(), shown);
    if (notice == QLatin1String("*")) {
        QVERIFY(!told.isEmpty());
    } else if (!notice.isEmpty()) {
        QVERIFY2(told.contains(notice.toHtmlEscaped()) || told.contains(notice), qPrintable(told));
    }
    const bool changed = shown != old_name;
    // A real change raises the revision by exactly one. A refused or empty one leaves it, so
    // results made from the corpus aren't taken for outdated without cause.
    QCOMPARE(w.shared_state._corpus_revision, revision + (changed ? 1 : 0));
    QCOMPARE(w.shared_state.combined_files_lines->file_names().contains(shown), true);
    QCOMPARE(w.shared_state.combined_files_lines->file_names().contains(old_name), !changed);
    QVERIFY(w.shared_state.import_metadata.contains(shown));
    // The shown text follows: its name, a title built from the plain name, and its reload.
    QCOMPARE(w.transcript_part().transcript_area().active_file_name(), std::optional<QString>(shown));
    QCOMPARE(w.label_FileName->text(), QStringLiteral("<b>") + shown + QStringLiteral("</b>"));
    // The editor is emptied by hand, so the text awaited at the end must have been fetched again
    // under the name the item now has.
    const QString text = w.controls().file_view_text->toPlainText();
    w.controls().file_view_text->clear();
    w.tabWidget_Concordance->setCurrentWidget(w.tab_7);
    w.listview_files_conc->setCurrentItem(renamed);
    QTRY_COMPARE(w.controls().file_view_text->toPlainText(), text);
}

// ".txt" is added unless the file's own name already ends in it, in upper or lower case. Another
// extension is kept in front of it, and an ending on the folder doesn't count.
void TestTranscriptWorkspace::export_names_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "/d/notes"
                                  << "/d/notes.txt";
    QTest::newRow("another extension kept") << "/d/notes.md"
                                            << "/d/notes.md.txt";
    QTest::newRow("upper-case .TXT") << "/d/notes.TXT"
                                     << "/d/notes.TXT";
    QTest::newRow("a folder named .txt") << "/d.txt/notes"
                                         << "/d.txt/notes.txt";
}

void TestTranscriptWorkspace::export_names()
{
    QFETCH(QString, chosen);
    QTEST(Main::TranscriptPart::transcript_export_path(chosen), "written");
}

// Exports three times on one window: to a free name, to a taken one with the question answered by
// No, and with two texts selected.
void TestTranscriptWorkspace::exporting()
{
    ScriptedMain &w = *window_;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString chosen = folder.filePath(QStringLiteral("notes"));
    // Stands in for the file dialog. It answers with the chosen path just when the title, the
    // filter and the suggested name are as expected, and otherwise with an empty string, as a
    // cancelled dialog does, which makes the export fail.
    w.save_file_chooser = [&chosen](QWidget *, const QString &title, const QString &path, const QString &filter) {
        if (title != QLatin1String("Export Current VELDRAN Transcript") ||
            filter != QLatin1String("Text Files (*.txt);;All Files (*)") ||
            !path.endsWith(QLatin1String("talk.txt.txt"))) {
            return QString();
        }
        return chosen;
    };
    QStringList toasts;
    w.services_part()._toast_observer = [&toasts](const QString &message, int) { toasts << message; };
    w.listview_files_conc->item(0)->setSelected(true);
    QVERIFY(w.transcript_shared().export_selected_transcript());
    QFile written(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file holds the stored lines as UTF-8, joined by line feeds and with none at the end. It
    // is read without text conversion, so the line ends are compared as written.
    QCOMPARE(written.readAll(), QStringLiteral("[A] hello there\n[B] hello again 😀 hello\n[A] the end").toUtf8());
    QCOMPARE(toasts, QStringList{"Exported notes.txt"});
    // The appended name is taken: the dialog never asked about it, so the export does.
    // Asked in the words of every other export's question.
    QString question;
    script_->expect("VeldranDecisionPrompt", "Replace Existing File",
                    PromptScript::inspect(
                        [&question](VeldranPopupWindow &popup) {
                            for (const QLabel *label : popup.findChildren<QLabel *>()) {
                                question += label->text();
                            }
                        },
                        PromptScript::click(QStringLiteral("No"))));
    // Other contents than the file already has, so that an export in spite of the No would write
    // something different.
    w.shared_state.combined_files_lines = corpus_of({{"talk.txt", {"changed"}}});
    QVERIFY(!w.transcript_shared().export_selected_transcript());
    QVERIFY2(question.contains(QStringLiteral("\u201Cnotes.txt\u201D already exists. Do you want to replace it?")),
             qPrintable(question));
    written.seek(0);
    QCOMPARE(written.readAll().left(3), QByteArray("[A]"));
    // Not exactly one text selected.
    w.listview_files_conc->item(1)->setSelected(true);
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::click(QStringLiteral("OK")));
    QVERIFY(!w.transcript_shared().export_selected_transcript());
}

// Supplies main() with a QApplication, which the widgets need, and runs the tests. The generated
// .moc is included after it because the class with Q_OBJECT stands in this source file and not in
// a header.
QTEST_MAIN(TestTranscriptWorkspace)
#include "test_transcript_workspace.moc"
