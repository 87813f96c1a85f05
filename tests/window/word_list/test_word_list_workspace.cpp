// The Word List workspace in the real window: the Generate action through its states, runs
// that finish, are cancelled, restarted, fail or outlive the window, the overview and the
// summary texts, the scope's elision and hover, filters and sorting on the shown list, the
// comparison's figures and the export headings.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/services/services_part.h"
#include "window/word_list/word_list_part.h"

#include "window/concordance/concordance_area.h"
#include "window/core/word_index_caches.h"
#include "window/services/services_area.h"
#include "window/word_list/word_list_area.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/word_list/word_list_payload.h"
#include "models/word_list_table_model.h"
#include "resources/veldran_resources.h"
#include "support/private_folders.h"
#include "support/prompts/prompt_script.h"
#include "widgets/group_editor_dialog.h"
#include "widgets/scope_line_edit.h"
#include "widgets/word_list_overview_card.h"
#include "worker/worker.h"

#include "menu_answer.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using veldran::word_list_analysis::WordListPayload;

// The checks below lean on these words: abbey is in both texts, twice in lower case in a.txt and
// once capitalised in b.txt, bells only in a.txt and closed only in b.txt. Changing a line changes
// their expected files, rows and hits.
const std::vector<std::pair<QString, QStringList>> TEXTS{
    {"a.txt", {"[ANN] The abbey bells rang over the abbey.", "[BOB] Kebab for lunch, said Bob."}},
    {"b.txt", {"[ANN] The bar was closed.", "[CLEO] the Abbey again and the bar"}},
};

// Where a flooding run stands: it waits to be let go, reports 1% to 39% at once, and waits
// again until it may finish.
struct Flood {
    // The run sets reached and reported, the test sets released and resumed, and they follow each
    // other in the order reached, released, reported, resumed. They are atomic because two threads
    // share them, and nothing sets them back, so a second flooding run in the same window would
    // not stop.
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    std::atomic<bool> reported{false};
    std::atomic<bool> resumed{false};
};

// A worker whose run pauses, fails, or floods the window with reports where the engine
// first asks for an index.
class ScriptedWorker : public veldran::Worker {
public:
    // Pause sleeps for 300 ms and then goes on, fail throws, and flood goes through the handshake
    // above. Pause and flood end in the real index lookup, so their runs produce a real list.
    enum class Script { pause, fail, flood };
    // The counter and the flood are members of the window, held here as plain pointers. The window
    // must therefore outlive the run, which is why cleanup waits for the thread before it destroys
    // the window.
    ScriptedWorker(const veldran::WorkerFields &fields, Script script, std::atomic<int> *runs, Flood *flood)
        : Worker(fields), script_(script), runs_(runs), flood_(flood)
    {
    }
    veldran::analysis_index::CorpusWordIndexPtr _available_word_count_index() override
    {
        ++*runs_;
        if (script_ == Script::fail) {
            throw std::runtime_error("scripted failure");
        }
        if (script_ == Script::flood) {
            flood_->reached = true;
            // Bounded, so a failed check cannot leave the run waiting for ever.
            for (int waited = 0; !flood_->released && waited < 10000; ++waited) {
                QThread::msleep(1);
            }
            for (int percent = 1; percent < 40; ++percent) {
                // Sent from the run's thread without a pause between them, so all 39 reports can
                // be waiting before the window handles the first.
                emit word_list_progress(percent);
            }
            flood_->reported = true;
            for (int waited = 0; !flood_->resumed && waited < 10000; ++waited) {
                QThread::msleep(1);
            }
        } else {
            // Long enough for a test to click or cancel while the run is surely still there, since
            // nothing has been counted yet.
            QThread::msleep(300);
        }
        return Worker::_available_word_count_index();
    }

private:
    Script script_;
    std::atomic<int> *runs_;
    Flood *flood_;
};

// The real window with its run's worker scripted, or made to fail before it exists.
class ScriptedMain : public Main {
public:
    // Left empty, the window makes its ordinary worker, so a test that sets nothing runs the real
    // engine.
    std::optional<ScriptedWorker::Script> script;
    bool fail_to_start = false;
    std::atomic<int> runs{0};
    Flood flood;
    // Counts the attempts to make a worker, including one that throws, so a test can tell that a
    // restart made exactly one more.
    int created = 0;

protected:
    veldran::Worker *new_word_list_worker(const veldran::WorkerFields &fields) override
    {
        ++created;
        // Comes before the script is looked at, so a failing start wins over any script and no
        // worker exists when the exception leaves.
        if (fail_to_start) {
            throw std::runtime_error("no thread today");
        }
        if (script) {
            return new ScriptedWorker(fields, *script, &runs, &flood);
        }
        return Main::new_word_list_worker(fields);
    }
};

// Builds a single list as an engine would hand it over, with the given counts and the same rate of
// 1.00 for each word. The properties are optional; the overview test uses them to supply its
// figures.
std::shared_ptr<WordListPayload> payload_of(const std::vector<std::pair<QString, int>> &words,
                                            const std::vector<std::pair<QString, QVariant>> &properties = {})
{
    auto payload = std::make_shared<WordListPayload>();
    // Rows are stored as a flat run of cells, three to a row, so the appends below must stay in
    // heading order and complete. The words a and b give six cells: a, 3, 1.00, b, 1, 1.00.
    payload->rows = veldran::word_list_analysis::WordListRows(3);
    for (const auto &[word, count] : words) {
        // A cell pairs the text shown with a value: the word carries its lower case form and the
        // count a number, so neither depends on how the text is written.
        payload->rows.append({word, word.toLower()});
        payload->rows.append({QString::number(count), QVariant::fromValue<qlonglong>(count)});
        payload->rows.append({QStringLiteral("1.00"), 1.0});
    }
    payload->headers = QStringList{"Word", "Frequency", "Per 1,000"};
    for (const auto &[name, value] : properties) {
        payload->properties.insert_or_assign(name, value);
    }
    return payload;
}

QStringList column_texts(QAbstractItemModel *model, int column = 0)
{
    QStringList texts;
    // A missing model yields an empty list instead of a crash, since the pointer is tested before
    // each row count.
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

QStringList list_texts(QListWidget *list)
{
    QStringList texts;
    // Takes hidden items too, so it tells what the list holds and in which order, not what a
    // filter leaves in view.
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

}  // namespace

class TestWordListWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void generate_action_data();
    void generate_action();
    void empty_state_texts_data();
    void empty_state_texts();
    void scope_hover_text_data();
    void scope_hover_text();
    void scope_elision();
    void overview_of_a_result_data();
    void overview_of_a_result();
    void summary_of_each_scope_data();
    void summary_of_each_scope();

    void generate_publishes_the_engine_list();
    void listed_words_name_their_files();
    void a_text_renamed_during_the_run_is_still_searched();
    void cancel_then_restart_starts_one_new_run();
    void piled_up_reports_show_the_newest();
    void replaced_list_goes_once_the_run_ends();
    void a_queued_generation_runs_what_was_asked();
    void staleness_follows_the_case_box_only();
    void an_edited_group_makes_its_list_stale_data();
    void an_edited_group_makes_its_list_stale();
    void filters_and_sorting_never_recount();
    void order_button_texts();
    void navigator_takes_at_most_2000_words();

    void failure_to_start_releases_the_lane();
    void a_failing_worker_ends_not_completed();
    void closing_during_a_run_cancels_and_waits();
    void comparison_figures_and_export_headings();

private:
    void load_corpus();
    void generate_and_wait();

    QTemporaryDir home_;
    // Made anew for each test and each data row, so flags, caches and lists do not carry over from
    // one to the next.
    std::unique_ptr<ScriptedMain> window_;
    std::unique_ptr<PromptScript> script_;
    // Messages the window would show briefly, gathered by the observer set in init; tests look
    // them up by their full text.
    QStringList toasts_;
};

void TestWordListWorkspace::initTestCase()
{
    QVERIFY(home_.isValid());
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

void TestWordListWorkspace::init()
{
    window_ = std::make_unique<ScriptedMain>();
    script_ = std::make_unique<PromptScript>();
    // From here on the script answers the window's prompts. One that was expected and did not
    // come, or came unexpected, is meant to surface as a failure in cleanup.
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
}

void TestWordListWorkspace::cleanup()
{
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    // The scripted worker points into the window, so the window may go only after the run's thread
    // has. The wait covers tests that return with a cancelled run still sleeping.
    QTRY_VERIFY_WITH_TIMEOUT(window_->word_list_part().word_list_area().run_thread().isNull(), 10000);
    window_.reset();
}

void TestWordListWorkspace::load_corpus()
{
    auto table = std::make_shared<const veldran::CorpusTable>();
    for (const auto &[name, lines] : TEXTS) {
        // The table is immutable, so adding a text makes a new table from the old one and the
        // pointer moves on to it. After the loop it holds the lines of both texts in the order of
        // TEXTS.
        table = std::make_shared<const veldran::CorpusTable>(table->appended(veldran::build_corpus_rows(name, lines)));
        window_->import_shared().add_corpus_file_item(name);
    }
    window_->shared_state.combined_files_lines = table;
    window_->import_shared().add_speaker_code_items(window_->import_shared().get_speaker_names());
}

// For a window with no run under way: the same button cancels a running list, so a click then
// would end the run instead of starting one. It returns after a failed run too, because it waits
// for the end of the run and not for a list.
void TestWordListWorkspace::generate_and_wait()
{
    QTest::mouseClick(qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data()),
                      Qt::LeftButton);
    // The run's thread may be gone a moment before the window hears that it finished.
    QTRY_VERIFY_WITH_TIMEOUT(!window_->word_list_part().word_list_area().generation_running() &&
                                 window_->word_list_part().word_list_area().run_thread().isNull() &&
                                 !window_->services_shared().heavy_operation_is_active("word_list"),
                             10000);
}

// ---- Tables -------------------------------------------------------------------------------------------

void TestWordListWorkspace::generate_action_data()
{
    QTest::addColumn<bool>("texts");
    // Comma-separated flags that the test turns into the state of the window; an empty string
    // stands for no flag at all.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("idle") << true << ""
                          << "Generate Word List"
                          << "Generate a word list for the current Active selection" << true;
    // Without texts the words stay those of the idle button and just the click is taken away.
    QTest::newRow("no texts") << false << ""
                              << "Generate Word List"
                              << "Generate a word list for the current Active selection" << false;
    QTest::newRow("running") << true << "running"
                             << "Cancel"
                             << "Cancel Word List generation" << true;
    // The run still exists here, but the button already offers to generate again: a click at this
    // point asks for the restart that the next row shows.
    QTest::newRow("cancelling") << true << "running,cancelling"
                                << "Generate Word List"
                                << "Generate again as soon as cancellation finishes" << true;
    // The one state with texts in which the button is disabled, as there is nothing further to ask
    // for once a restart is waiting.
    QTest::newRow("restart queued") << true << "running,cancelling,restart"
                                    << "Restart queued"
                                    << "A new Word List will start when cancellation finishes" << false;
    QTest::newRow("stale") << true << "stale"
                           << "Update Word List"
                           << "The Active selection changed; generate updated results" << true;
    QTest::newRow("queued") << true << "queued"
                            << "Cancel queued"
                            << "Remove Word List generation from the queue" << true;
}

// Sets the flags by hand, with no run behind them, so each state can be held still and the choice
// of text, tooltip and enabling is checked by itself. The queued row is the exception and goes
// through the real queue.
void TestWordListWorkspace::generate_action()
{
    QFETCH(bool, texts);
    QFETCH(QString, state);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    QFETCH(bool, enabled);
    if (texts) {
        load_corpus();
    }
    // Empty parts are skipped, so an empty state gives an empty list and each flag below is set to
    // false.
    const QStringList flags = state.split(QLatin1Char(','), Qt::SkipEmptyParts);
    window_->word_list_part().word_list_area().set_generation_running(flags.contains("running"));
    window_->word_list_part().word_list_area().set_cancel_pending(flags.contains("cancelling"));
    window_->word_list_part().word_list_area().set_restart_requested(flags.contains("restart"));
    window_->word_list_part().word_list_area().set_generation_stale(flags.contains("stale"));
    if (flags.contains("queued")) {
        // Another operation holds the lane; the click waits behind it.
        QVERIFY(window_->request_heavy_operation("other", "Other", [] { return true; }));
        // The call succeeds although no run starts, because a place in the queue counts as
        // accepted.
        QVERIFY(window_->word_list());
        QVERIFY(window_->services_shared().heavy_operation_is_queued("word_list"));
    }
    // Brings the button up to date with the flags set above before it is read.
    window_->word_list_shared().update_word_list_generate_action();
    auto *button = qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data());
    QCOMPARE(button->text(), text);
    QCOMPARE(button->toolTip(), tooltip);
    QCOMPARE(button->isEnabled(), enabled);
    // While anything runs there is nothing to export or clear.
    QVERIFY(!window_->word_list_shared().word_list_page().calm_word_list_export_button->isEnabled());
    QVERIFY(!window_->word_list_shared().word_list_page().calm_word_list_clear_button->isEnabled());
    if (flags.contains("queued")) {
        // Removing the run has to come before the other operation finishes; freeing the lane with
        // the run still queued would start it.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!window_->services_shared().heavy_operation_is_queued("word_list"));
        QVERIFY(toasts_.contains(QStringLiteral("Word List generation removed from the queue.")));
        window_->services_shared().finish_heavy_operation("other");
    }
    // No thread stands behind these flags, so they are taken back before cleanup destroys the
    // window.
    window_->word_list_part().word_list_area().set_generation_running(false);
    window_->word_list_part().word_list_area().set_cancel_pending(false);
    window_->word_list_part().word_list_area().set_restart_requested(false);
}

void TestWordListWorkspace::empty_state_texts_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("model");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("text");
    // Running wins over everything else: a model with rows is present here and the text still
    // tells of the generation.
    QTest::newRow("running") << true << true << true << false << QString::fromUtf8("Generating the word list…");
    QTest::newRow("no model") << false << false << false << false
                              << "Choose an Active selection, then generate the word list.";
    // This row and the next differ only in the filter flag, which decides whether the missing rows
    // are blamed on the filters or on the selection.
    QTest::newRow("filtered away") << false << true << false << true << "No results match the current filters.";
    QTest::newRow("nothing found") << false << true << false << false << "No words were found for this selection.";
    // Rows on screen need no text, even with a filter set.
    QTest::newRow("rows") << false << true << true << true << "";
}

void TestWordListWorkspace::empty_state_texts()
{
    QFETCH(bool, running);
    QFETCH(bool, model);
    QFETCH(bool, rows);
    QFETCH(bool, filtered);
    QFETCH(QString, text);
    // A static function of four flags, so no list has to be made to reach the rarer combinations.
    QCOMPARE(WordListArea::word_list_empty_text(running, model, rows, filtered), text);
}

void TestWordListWorkspace::scope_hover_text_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("html");
    const QString hundred(100, QLatin1Char('x'));
    QTest::newRow("empty") << ""
                           << "<b>Scope:</b><br>";
    // The text wraps at 48 characters, and a word longer than that is cut hard: 100 characters
    // become 48, 48 and 4.
    QTest::newRow("long word cut 48/48/4")
        << hundred << "<b>Scope:</b><br>" + QString(48, 'x') + "<br>" + QString(48, 'x') + "<br>xxxx";
    // The summary may hold any name the user typed, so markup in it must come out as text; the
    // heading's own bold tags are the only ones left.
    QTest::newRow("escaped as typed") << "Tom & Jerry's <b>"
                                      << "<b>Scope:</b><br>Tom &amp; Jerry&#x27;s &lt;b&gt;";
    // Line breaks in the summary are kept one for one, so the blank line between the groups and
    // the members becomes two breaks in a row.
    QTest::newRow("lines kept, blank line kept") << "Groups:\nA\n\nMembers:\nx.txt"
                                                 << "<b>Scope:</b><br>Groups:<br>A<br><br>Members:<br>x.txt";
    // A no-break space binds: the wrap breaks only at plain white space.
    QTest::newRow("no-break space stays in its word")
        << QString(40, 'a') + QChar(0xa0) + "bbbbbbbbbbbb"
        << "<b>Scope:</b><br>" + QString(40, 'a') + QChar(0xa0) + "bbbbbbb<br>bbbbb";
    // 30 letters, a space and 30 more make 61 characters, over the 48 that fit, so the line breaks
    // at the space and the space itself is dropped.
    QTest::newRow("wrap at spaces") << QString(30, 'a') + " " + QString(30, 'b')
                                    << "<b>Scope:</b><br>" + QString(30, 'a') + "<br>" + QString(30, 'b');
    // Blanks inside a line stay; those where a line wraps go.
    QTest::newRow("blanks inside a line kept") << "Group:   A  &  B"
                                               << "<b>Scope:</b><br>Group:   A  &amp;  B";
    // The first word and its three blanks take 43 places and the ten letters after them would
    // reach 53, so the break falls there and the blanks go. The second line has 13 characters, so
    // its two blanks stay.
    QTest::newRow("blanks at a wrap dropped")
        << QString(40, 'a') + "   " + QString(10, 'b') + "  c"
        << "<b>Scope:</b><br>" + QString(40, 'a') + "<br>" + QString(10, 'b') + "  c";
}

void TestWordListWorkspace::scope_hover_text()
{
    QFETCH(QString, summary);
    QFETCH(QString, html);
    QCOMPARE(Main::WordListPart::word_list_scope_hover_html(summary), html);
}

void TestWordListWorkspace::scope_elision()
{
    // Measured with the label's own font, because how much of a text fits depends on the font and
    // not on a number of characters.
    const QFontMetrics metrics(window_->label_file_name->font());
    // Nothing fits: the marker alone.
    QFont large = window_->label_file_name->font();
    large.setPixelSize(40);
    QCOMPARE(WordListArea::elide_word_list_scope(QStringLiteral("Speaker group: Everybody"), QFontMetrics(large), 1),
             QString::fromUtf8("...  ⓘ"));
    const QString long_value(200, QLatin1Char('m'));
    const QString elided = WordListArea::elide_word_list_scope(long_value, metrics, 200);
    QVERIFY(elided.endsWith(QString::fromUtf8("...  ⓘ")));
    // The marker is six characters long: three dots, two spaces and the sign. Without it, the kept
    // text must fit into what the marker leaves of the 200 pixels.
    QVERIFY(metrics.horizontalAdvance(elided.chopped(6)) <=
            200 - metrics.horizontalAdvance(QString::fromUtf8("...  ⓘ")));
    // An astral character is never split in half.
    const QString astral = QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600");
    const QString cut = WordListArea::elide_word_list_scope(astral, metrics, 60);
    // Each of these characters takes two UTF-16 units, so a clean cut keeps an even number of
    // units; an odd number would mean that half a character was left before the marker.
    QVERIFY(!cut.front().isLowSurrogate());
    QCOMPARE(cut.chopped(6).size() % 2, 0);

    // The label: escaped rich text, a tooltip only with details.
    window_->label_file_name->setFixedWidth(600);
    // Called without details, so no marker and no tooltip are due, while the name is still escaped
    // because the label shows rich text.
    window_->set_word_list_scope_summary(QStringLiteral("Text file: R&D's notes"));
    QCOMPARE(window_->label_file_name->text(), QStringLiteral("Text file: R&amp;D&#x27;s notes"));
    QCOMPARE(window_->label_file_name->toolTip(), QString());
    window_->set_word_list_scope_summary(QStringLiteral("2 selected text files"), QStringLiteral("a.txt\nb.txt"));
    QVERIFY(window_->label_file_name->text().endsWith(QString::fromUtf8("  ⓘ")));
    QCOMPARE(window_->label_file_name->toolTip(), QStringLiteral("<b>Scope:</b><br>a.txt<br>b.txt"));
    // An empty hover text is still a hover text: the marker shows, and hovering shows the
    // heading alone, not the summary.
    window_->set_word_list_scope_summary(QStringLiteral("Speaker group: Quiet"), QString());
    QVERIFY(window_->label_file_name->text().endsWith(QString::fromUtf8("  ⓘ")));
    QCOMPARE(window_->label_file_name->toolTip(), QStringLiteral("<b>Scope:</b><br>"));
    // The hover is checked with isVisible(), which is false for a widget whose window is not
    // shown, so the window has to be on screen first.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Sends the tooltip event straight to the label instead of resting the mouse on it, which
    // keeps the test free of the desktop's hover delay and pointer position.
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), window_->label_file_name->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(window_->label_file_name, &hover);
    QTRY_VERIFY(window_->word_list_shared().word_list_page().word_list_scope_hover->isVisible());
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_scope_hover_text->text(),
             QStringLiteral("<b>Scope:</b><br>"));
}

void TestWordListWorkspace::overview_of_a_result_data()
{
    QTest::addColumn<qlonglong>("ngram");
    QTest::addColumn<double>("ttr");
    QTest::addColumn<double>("share");
    QTest::addColumn<qlonglong>("files");
    QTest::addColumn<qlonglong>("speakers");
    QTest::addColumn<QStringList>("labels");  // total, unique, ttr
    QTest::addColumn<QStringList>("card");    // words, files, speakers, words per text, words per speaker
    QTest::addColumn<QList<int>>("bars");     // diversity, corpus share
    QTest::addColumn<QStringList>("bar_texts");
    // The bars run from 0 to 1000. A diversity of 1.5 keeps its figure in the label but fills the
    // bar no further than 1000, and a share of 12.25 percent gives 122. With 3 speakers, 12345
    // words make 4,115 for one speaker; a file count of zero shows a dash, as does the figure
    // derived from it.
    QTest::newRow("words") << 1LL << 1.5 << 12.25 << 0LL << 3LL
                           << QStringList{"Total words: 12345", "Unique words: 4", "Lexical diversity (TTR): 1.500"}
                           << QStringList{"12,345", QString::fromUtf8("—"), "3", QString::fromUtf8("—"), "4,115"}
                           << QList<int>{1000, 122} << QStringList{"100.0%", "12.2%"};
    // A size of 2 turns words into sequences in the labels. The negative share is held at 0, and
    // 12345 over 2 files is 6172.5, shown as 6,172.
    QTest::newRow("sequences") << 2LL << 0.0 << -5.0 << 2LL << 0LL
                               << QStringList{"Total sequences: 12345", "Unique sequences: 4",
                                              "Sequence diversity: 0.000"}
                               << QStringList{"12,345", "2", QString::fromUtf8("—"), "6,172", QString::fromUtf8("—")}
                               << QList<int>{0, 0} << QStringList{"0.0%", "0.0%"};
}

void TestWordListWorkspace::overview_of_a_result()
{
    QFETCH(qlonglong, ngram);
    QFETCH(double, ttr);
    QFETCH(double, share);
    QFETCH(qlonglong, files);
    QFETCH(qlonglong, speakers);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, card);
    QFETCH(QList<int>, bars);
    QFETCH(QStringList, bar_texts);
    // The averages are worked out from the counts, with 0.0 where a count is zero to avoid the
    // division; the card must then show a dash and not that zero.
    const std::vector<std::pair<QString, QVariant>> properties{
        {"word_list_ngram_size", ngram},
        {"word_list_ttr", ttr},
        {"word_list_corpus_share_percentage", share},
        {"word_list_file_count", files},
        {"word_list_speaker_count", speakers},
        {"word_list_words_per_file", files == 0 ? 0.0 : 12345.0 / static_cast<double>(files)},
        {"word_list_words_per_speaker", speakers == 0 ? 0.0 : 12345.0 / static_cast<double>(speakers)},
        {"word_list_average_length", 4.125}};
    // The words are passed as b, a, while the navigator checked further down holds a, b with 3 as
    // the count of a. Both totals are passed separately from the two payload rows, so the labels
    // show 12345 and 4 whatever the rows add up to.
    window_->update_word_list(4, 12345, {"b", "a"}, payload_of({{"a", 3}, {"b", 1}}, properties));

    QCOMPARE(window_->label_tot_n->text(), labels[0]);
    QCOMPARE(window_->label_tot_unique_n->text(), labels[1]);
    QCOMPARE(window_->word_list_shared().word_list_page().label_word_list_ttr->text(), labels[2]);
    // Half to even at two decimals.
    QCOMPARE(window_->word_list_shared().word_list_page().label_word_list_average_length->text(),
             QStringLiteral("Average word length: 4.12 characters"));
    // In the same order as the figures in the card column, which are compared by position.
    const QStringList keys{"words", "files", "speakers", "words_per_text", "words_per_speaker"};
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(window_->word_list_shared().word_list_page().word_list_overview_values.value(keys[i])->text(),
                 card[i]);
    }
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_share_rows["diversity_overview"].bar->value(),
             bars[0]);
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_share_rows["corpus_share_overview"].bar->value(),
             bars[1]);
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_share_rows["diversity_overview"].value->text(),
             bar_texts[0]);
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_share_rows["corpus_share_overview"].value->text(),
             bar_texts[1]);
    QVERIFY(window_->word_list_part().word_list_area().overview_generated());
    QCOMPARE(list_texts(window_->listview_lateral_wordlist), (QStringList{"a", "b"}));
    QCOMPARE(window_->listview_lateral_wordlist->item(0)->data(WORD_LIST_FREQUENCY_ROLE).toLongLong(), 3);

    // Clearing returns every figure to its placeholder.
    window_->word_list_shared().clear_wordlist();
    QCOMPARE(window_->label_tot_n->text(), QString::fromUtf8("Total words: —"));
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_overview_values.value("words")->text(),
             QString::fromUtf8("—"));
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_share_rows["diversity_overview"].bar->value(), 0);
    QCOMPARE(window_->tableWidget_word_list->model(), nullptr);
    QCOMPARE(window_->listview_lateral_wordlist->count(), 0);
    QCOMPARE(window_->transcript_shared()._word_list_scope_summary_text, QStringLiteral("Not generated yet"));
}

// Details are the members a list counts, labels what the user sees for them. They part ways for
// lines without a speaker, where the detail is x and the label is a phrase, and for a group, whose
// tooltip names both the group and its members.
void TestWordListWorkspace::summary_of_each_scope_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QStringList>("active");
    QTest::newRow("all") << "all" << QStringList{} << QStringList{} << "Entire corpus"
                         << "" << QStringList{"All Text Files"};
    QTest::newRow("one text") << "selected_files" << QStringList{"a.txt"} << QStringList{"a.txt"} << "Text file: a.txt"
                              << "a.txt" << QStringList{"a.txt"};
    QTest::newRow("three texts") << "selected_files" << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"}
                                 << "3 selected text files"
                                 << "a\nb\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("speaker") << "selected_speakers" << QStringList{"ANN"} << QStringList{"ANN"} << "Speaker: ANN"
                             << "ANN" << QStringList{"ANN"};
    QTest::newRow("no speaker") << "selected_speakers" << QStringList{"x"} << QStringList{"No speaker assigned"}
                                << "No speaker assigned"
                                << "No speaker assigned" << QStringList{"No speaker assigned"};
    QTest::newRow("text group") << "selected_text_groups" << QStringList{"a.txt", "b.txt"} << QStringList{"Pilot"}
                                << "Text group: Pilot"
                                << "Groups:\nPilot\n\nMembers:\na.txt\nb.txt" << QStringList{"Pilot"};
}

void TestWordListWorkspace::summary_of_each_scope()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, details);
    QFETCH(QStringList, labels);
    QFETCH(QString, summary);
    QFETCH(QString, tooltip);
    QFETCH(QStringList, active);
    load_corpus();
    // Keeps the run busy for 300 ms, so the texts are read, and the run cancelled, before any
    // result can replace them.
    window_->script = ScriptedWorker::Script::pause;
    // Starts from the request the window itself would make and changes just its scope, so the rest
    // stays as for a real click.
    Main::WordListRequest request = window_->concordance_shared().capture_word_list_request();
    request.scope.mode = mode;
    request.scope.details = details;
    request.scope.source_labels = labels;
    request.scope.detail_kind = mode.contains("speaker") ? "speakers" : "files";
    QVERIFY(window_->word_list(request));
    // Read right after the start: the summary, its tooltip and the list of active items describe
    // the scope that was asked for before a word is counted.
    QCOMPARE(window_->transcript_shared()._word_list_scope_summary_text, summary);
    QCOMPARE(window_->word_list_shared()._word_list_scope_summary_tooltip, tooltip);
    QCOMPARE(list_texts(window_->listview_WL_active), active);
    const bool by_speaker = mode.contains("speaker");
    // The first slot holds a choice of texts and the second a choice of speakers. At most one is
    // filled, and for the entire corpus neither is.
    QCOMPARE(window_->shared_state.active_selection[0].has_value(), mode != "all" && !by_speaker);
    QCOMPARE(window_->shared_state.active_selection[1].has_value(), by_speaker);
    // Succeeds because the run is still in its pause. The thread ends a little later, and cleanup
    // waits for it.
    QVERIFY(window_->word_list_part().cancel_word_list_generation());
}

// ---- Runs through the window ---------------------------------------------------------------------------

void TestWordListWorkspace::generate_publishes_the_engine_list()
{
    load_corpus();
    window_->resize(1200, 800);
    // Shown because the check below that the empty label is not visible would hold trivially in a
    // hidden window.
    window_->show();
    generate_and_wait();
    QAbstractItemModel *model = window_->tableWidget_word_list->model();
    QVERIFY(model != nullptr);
    QCOMPARE(model->columnCount(), 3);

    // The engine's own list of the same corpus, run on this thread.
    veldran::WorkerFields fields;
    // The corpus is the one field set, so this engine counts all of it under the default rules, as
    // the click with nothing selected does.
    fields.org_df = window_->shared_state.combined_files_lines;
    veldran::Worker engine(fields);
    QStringList expected;
    // Sender and receiver are in the same thread, so the signal is delivered directly and the
    // expected words are complete when the run call returns.
    connect(&engine, &veldran::Worker::word_list_attributes, this,
            [&expected](qint64, qint64, const QStringList &, const veldran::WordListPayloadPtr &payload) {
                for (const auto row : payload->rows) {
                    expected << row[0].text;
                }
            });
    engine.run_word_list_safely();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(column_texts(model), expected);
    QCOMPARE(window_->label_file_name->text(), QStringLiteral("Entire corpus"));
    QCOMPARE(list_texts(window_->listview_WL_active), QStringList{"All Text Files"});
    QCOMPARE(window_->word_list_shared().word_list_page().calm_word_list_status_label->text(), QString());
    QVERIFY(window_->word_list_shared().word_list_page().calm_word_list_time_label->text().startsWith("Time: "));
    QVERIFY(window_->word_list_shared().word_list_page().calm_word_list_export_button->isEnabled());
    QVERIFY(!window_->word_list_shared().word_list_page().word_list_empty_label->isVisible());
    QVERIFY(!window_->services_shared().heavy_operation_is_active("word_list"));
    // One performance record per run, although completion passes twice.
    int records = 0;
    for (const auto &record : window_->services_part().services_area().performance_history()) {
        // Adds one for a record of a word list and zero for others; a record without an operation
        // falls back to an empty name and is not counted.
        records += QString::fromStdString(record.value("operation", std::string())) == QLatin1String("Word list");
    }
    QCOMPARE(records, 1);
}

void TestWordListWorkspace::listed_words_name_their_files()
{
    load_corpus();
    const auto files_of = [this](const char *word) {
        return window_->concordance_part().concordance_area().word_candidate_files(word);
    };
    // The first run scans the corpus and leaves its word index; the second is answered by it.
    for (int run = 0; run < 2; ++run) {
        // The cache must be empty before the first run and filled before the second, which shows
        // that the two passes really start from different conditions and must give the same
        // answers.
        QCOMPARE(window_->word_index_caches().indexes().empty(), run == 0);
        generate_and_wait();
        QCOMPARE(files_of("abbey"), std::optional<QStringList>(QStringList{"a.txt", "b.txt"}));
        // Asked with a capital although the text has bells in lower case: the lookup ignores case,
        // like the list it belongs to.
        QCOMPARE(files_of("Bells"), std::optional<QStringList>(QStringList{"a.txt"}));
        QCOMPARE(files_of("closed"), std::optional<QStringList>(QStringList{"b.txt"}));
        // A word the list does not hold is in no file.
        QCOMPARE(files_of("zebra"), std::optional<QStringList>(QStringList()));
    }
}

// A text renamed while the list is counted: the list that then arrives counted the text
// under its old name, so its hints must not steer the search of a word opened from it.
// They did, and the word's rows came back under the name no text carries any more.
void TestWordListWorkspace::a_text_renamed_during_the_run_is_still_searched()
{
    // The test holds the run at its first stop, renames the text in the sidebar, lets the run
    // finish and then opens a word of the list it published. The search that follows has to look
    // into the renamed text.
    load_corpus();
    window_->resize(1200, 800);
    window_->show();
    // The clicks at the end go to real positions in the table, so the window must be exposed and
    // its Word List page in front.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->tabWidget->setCurrentIndex(0);
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_6);
    // Counted by case, the list is made by reading the texts, not from a word index.
    window_->controls().check_word_list_case_sensitive->click();
    // Flood is used for its stops, not for its reports: the run stays where it is until the test
    // lets it go, so the rename falls within the run.
    window_->script = ScriptedWorker::Script::flood;
    QTest::mouseClick(qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data()),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window_->flood.reached, 10000);

    QListWidget *files = window_->listview_files_conc;
    QVERIFY(rename_in_place(files, 0, QStringLiteral("renamed.txt")));
    QTRY_COMPARE(files->item(0)->text(), QStringLiteral("renamed"));
    // The double click chose the text as the Active selection; its × goes back to the corpus.
    qobject_cast<QAbstractButton *>(window_->controls().calm_active_selection_reset.data())->click();

    // Both stops are opened together, as nothing has to be checked between them.
    window_->flood.released = true;
    window_->flood.resumed = true;
    QTRY_VERIFY_WITH_TIMEOUT(!window_->word_list_part().word_list_area().generation_running() &&
                                 window_->word_list_part().word_list_area().run_thread().isNull(),
                             10000);
    QTableView *table = window_->tableWidget_word_list;
    QVERIFY(table->model() != nullptr);
    // The search stops at the first exact match, so a size of 1 means that the word is in the
    // list.
    const QModelIndexList abbey = table->model()->match(table->model()->index(0, 0), Qt::DisplayRole,
                                                        QStringLiteral("abbey"), 1, Qt::MatchExactly);
    QCOMPARE(abbey.size(), 1);
    // The row has to be scrolled into view before its rectangle is used, since a click outside the
    // visible part would miss it.
    table->scrollTo(abbey.front());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(abbey.front()).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(abbey.front()).center());
    QTRY_COMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_5);
    // A model alone is not enough: the search may still be running, so its thread must be gone and
    // rows must have arrived.
    QTRY_VERIFY_WITH_TIMEOUT(window_->table_results_concordance->model() != nullptr &&
                                 window_->concordance_part().concordance_area().search_thread().isNull() &&
                                 window_->table_results_concordance->model()->rowCount() > 0,
                             10000);
    QAbstractItemModel *hits = window_->table_results_concordance->model();
    QStringList sources;
    for (int row = 0; row < hits->rowCount(); ++row) {
        // The fifth column names the text of a hit, here without its file ending, as the sidebar
        // does.
        sources << hits->index(row, 4).data().toString();
    }
    // Two hits, both from the renamed text, whose first line has abbey twice. The capitalised
    // Abbey of the other text is another word when case counts.
    QCOMPARE(sources, (QStringList{"renamed", "renamed"}));
}

// Reports that come faster than the window takes them (here: while the interface thread is
// held up) are not shown one by one: the bar and the status jump to the newest.
void TestWordListWorkspace::piled_up_reports_show_the_newest()
{
    load_corpus();
    window_->script = ScriptedWorker::Script::flood;
    QProgressBar *bar = window_->word_list_shared().word_list_page().calm_word_list_progress;
    std::vector<int> shown;
    const QObject watching;  // the watch ends with the test, whatever the bar does later
    // The recorder writes to a local vector, so its connection must not last longer than this
    // function; the local context object sees to that.
    connect(bar, &QProgressBar::valueChanged, &watching, [&shown](int value) { shown.push_back(value); });
    QTest::mouseClick(qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data()),
                      Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return window_->flood.reached.load(); }));
    // Lets the changes made at the start of the run pass and then forgets them, so what is
    // recorded from here on comes from the flood alone.
    QCoreApplication::processEvents();
    shown.clear();
    window_->flood.released = true;
    // Sleeps without turning the event loop, which is what makes the reports pile up; a wait that
    // handled events would take them one by one.
    for (int waited = 0; !window_->flood.reported && waited < 10000; ++waited) {
        QThread::msleep(1);
    }
    QVERIFY(window_->flood.reported);
    QCoreApplication::processEvents();
    // 39 reports were waiting and the bar changed once, straight to the last of them.
    QCOMPARE(shown, std::vector<int>{39});
    QCOMPARE(window_->word_list_shared().word_list_page().calm_word_list_status_label->text(),
             QStringLiteral("Generating Word List\u2026 39%"));
    window_->flood.resumed = true;
    QTRY_VERIFY_WITH_TIMEOUT(!window_->word_list_part().word_list_area().generation_running() &&
                                 window_->word_list_part().word_list_area().run_thread().isNull(),
                             10000);
    QVERIFY(window_->tableWidget_word_list->model()->rowCount() > 0);
}

// A new run takes the shown list off the table at once, but frees it only when it has
// ended, so the freeing does not take a core from the run.
void TestWordListWorkspace::replaced_list_goes_once_the_run_ends()
{
    load_corpus();
    generate_and_wait();
    // A QPointer turns null when its object is deleted, which lets the test see the moment the old
    // list is freed.
    const QPointer<QAbstractItemModel> replaced = window_->tableWidget_word_list->model();
    QVERIFY(replaced);
    const int rows = replaced->rowCount();
    QVERIFY(rows > 0);

    window_->script = ScriptedWorker::Script::flood;
    // If a check below returns early, the guard still lets the run go; otherwise it would sit in
    // its bounded waits, long enough for the wait in cleanup to run out.
    const auto let_go = qScopeGuard([this] {
        window_->flood.released = true;
        window_->flood.resumed = true;
    });
    QTest::mouseClick(qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data()),
                      Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return window_->flood.reached.load(); }));
    // Carries out deletions already asked for. If the old model had been given up at the start of
    // the run, it would be gone after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The table has let go of the old list while the list itself still exists with all its rows,
    // so detaching and freeing are two separate steps.
    QVERIFY(window_->tableWidget_word_list->model() == nullptr);
    QVERIFY(replaced);
    QCOMPARE(replaced->rowCount(), rows);

    window_->flood.released = true;
    window_->flood.resumed = true;
    QTRY_VERIFY_WITH_TIMEOUT(!window_->word_list_part().word_list_area().generation_running() &&
                                 window_->word_list_part().word_list_area().run_thread().isNull(),
                             10000);
    // The deletion may have been posted just now, so it is carried out before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!replaced);
    QVERIFY(window_->tableWidget_word_list->model() != nullptr);
    QCOMPARE(window_->tableWidget_word_list->model()->rowCount(), rows);
}

void TestWordListWorkspace::cancel_then_restart_starts_one_new_run()
{
    load_corpus();
    // The pause gives the three clicks below 300 ms to land on the same run: the first starts it,
    // the second cancels it and the third asks for the restart.
    window_->script = ScriptedWorker::Script::pause;
    auto *button = qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Cancel"));
    // Asks isHidden() and not isVisible(), because the window itself is not shown in this test and
    // nothing in it would count as visible.
    QVERIFY(!window_->word_list_shared().word_list_page().calm_word_list_progress->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
    // The cancellation is reported at once, although the thread has yet to end.
    QCOMPARE(window_->word_list_shared().word_list_page().calm_word_list_status_label->text(),
             QStringLiteral("Word List generation cancelled."));
    QCOMPARE(window_->word_list_shared().word_list_page().calm_word_list_time_label->text(),
             QString::fromUtf8("Time: —"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("Restart queued"));
    QVERIFY(!button->isEnabled());
    // The cancelled run shows nothing; the restart publishes.
    QTRY_VERIFY_WITH_TIMEOUT(window_->tableWidget_word_list->model() != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window_->word_list_part().word_list_area().run_thread().isNull(), 10000);
    // The cancelled run and its restart make two workers. A third would mean that one request had
    // started the run twice.
    QCOMPARE(window_->created, 2);
    QCOMPARE(button->text(), QStringLiteral("Generate Word List"));
    QVERIFY(window_->tableWidget_word_list->model()->rowCount() > 0);
}

void TestWordListWorkspace::a_queued_generation_runs_what_was_asked()
{
    load_corpus();
    QVERIFY(window_->request_heavy_operation("other", "Other", [] { return true; }));
    // With the lane taken the request joins the queue, so nothing is running yet and the button
    // offers to cancel the wait.
    window_->word_list_part().generate_word_list();
    QVERIFY(!window_->word_list_part().word_list_area().generation_running());
    QCOMPARE(window_->controls().calm_generate_word_list_button->property("text").toString(),
             QStringLiteral("Cancel queued"));
    // The case box changes after the click; the queued run counts what was asked then.
    window_->controls().check_word_list_case_sensitive->setChecked(true);
    window_->services_shared().finish_heavy_operation("other");
    QTRY_VERIFY_WITH_TIMEOUT(window_->tableWidget_word_list->model() != nullptr, 10000);
    QTRY_VERIFY(window_->word_list_part().word_list_area().run_thread().isNull());
    // The request was captured with the box off and kept that value through the queue. With the
    // box on by now, the list no longer matches the window and turns stale as soon as it is shown.
    QVERIFY(!window_->word_list_part().word_list_area().generated_scope()->word_list_case_sensitive);
    QTRY_VERIFY(window_->word_list_part().word_list_area().generation_stale());
    // The corpus has both abbey and Abbey. Counted without case they share one row; had the later
    // state of the box been used, there would be two.
    QCOMPARE(column_texts(window_->tableWidget_word_list->model())
                 .filter(QRegularExpression("^abbey$", QRegularExpression::CaseInsensitiveOption))
                 .size(),
             1);
}

void TestWordListWorkspace::staleness_follows_the_case_box_only()
{
    load_corpus();
    generate_and_wait();
    auto *button = qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data());
    QCOMPARE(button->text(), QStringLiteral("Generate Word List"));
    // Token rules are counted elsewhere and never make the list stale.
    window_->word_list_shared().word_list_page().check_word_list_numbers->setChecked(false);
    // Gives a delayed refresh time to happen; without the wait, the check that nothing changed
    // could pass too early.
    QTest::qWait(10);
    QCOMPARE(button->text(), QStringLiteral("Generate Word List"));
    QTest::mouseClick(window_->word_list_shared().word_list_page().calm_word_case_rule_button, Qt::LeftButton);
    QVERIFY(window_->controls().check_word_list_case_sensitive->isChecked());
    QTRY_COMPARE(button->text(), QStringLiteral("Update Word List"));
    QCOMPARE(button->toolTip(), QStringLiteral("The Active selection changed; generate updated results"));
    // Back at the setting the list was counted with, the button returns to its plain text:
    // staleness is a comparison with the current choice and not a mark that stays.
    QTest::mouseClick(window_->word_list_shared().word_list_page().calm_word_case_rule_button, Qt::LeftButton);
    QTRY_COMPARE(button->text(), QStringLiteral("Generate Word List"));
    // A speaker picked in the sidebar makes it stale too.
    window_->listview_speaker_code->item(window_->listview_speaker_code->count() - 1)->setSelected(true);
    QTRY_COMPARE(button->text(), QStringLiteral("Update Word List"));
}

void TestWordListWorkspace::an_edited_group_makes_its_list_stale_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("members edited") << "members";
    QTest::newRow("renamed") << "name";
}

void TestWordListWorkspace::an_edited_group_makes_its_list_stale()
{
    QFETCH(QString, change);
    load_corpus();
    QListWidgetItem *group =
        window_->add_merge_item(window_->listview_files_conc_merged, {"a.txt", "b.txt"}, "Pair", "text");
    // Selecting the group makes it the scope of the list, so a change to the group concerns what
    // is on screen.
    group->setSelected(true);
    generate_and_wait();
    auto *button = qobject_cast<QPushButton *>(window_->controls().calm_generate_word_list_button.data());
    QCOMPARE(button->text(), QStringLiteral("Generate Word List"));
    if (change == QLatin1String("members")) {
        // The answer is prepared before the editor is opened. It leaves a.txt as the sole member,
        // so the group goes from two texts to one.
        script_->expect("GroupEditorDialog", "Edit Text Group", [](VeldranPopupWindow &popup) {
            // A cast to a reference throws if another kind of popup turns up, so the answer cannot
            // work on the wrong dialog.
            auto &editor = dynamic_cast<GroupEditorDialog &>(popup);
            for (int row = 0; row < editor.member_list->count(); ++row) {
                QListWidgetItem *item = editor.member_list->item(row);
                item->setCheckState(item->text() == QLatin1String("a.txt") ? Qt::Checked : Qt::Unchecked);
            }
            QTest::mouseClick(editor.accept_button, Qt::LeftButton);
        });
        window_->corpus_part().corpus_area().edit_group_item(group);
    } else {
        // The members stay the same in this case; the new name alone has to be enough to make the
        // list stale.
        script_->expect("VeldranTextInputPrompt", "Rename Group", PromptScript::type("Interviews", Qt::Key_Return));
        window_->corpus_part().corpus_area().rename_group_item(group);
    }
    // Checked before the wait, so a dialog that did not open is reported as such and not as a
    // wrong button text ten lines on.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    // What is shown counts the group as it was: the button offers the update.
    QTRY_COMPARE(button->text(), QStringLiteral("Update Word List"));
    QCOMPARE(button->toolTip(), QStringLiteral("The Active selection changed; generate updated results"));
}

void TestWordListWorkspace::filters_and_sorting_never_recount()
{
    // The rows are neither in alphabetical order nor all in one case, so the orders checked below
    // come from sorting and not from the input.
    window_->update_word_list(5, 9, {},
                              payload_of({{"abbey", 3}, {"bar", 2}, {"Kebab", 2}, {"zebra", 1}, {"Abacus", 1}}));
    auto *model = qobject_cast<veldran::models::WordListTableModel *>(window_->tableWidget_word_list->model());
    QVERIFY(model != nullptr);
    QTest::keyClicks(window_->controls().word_list_filter_edit, QStringLiteral("AB"));
    // The filter finds its text anywhere in a word and ignores case: AB is inside Abacus, abbey
    // and Kebab. The navigator follows the table.
    QCOMPARE(column_texts(model), (QStringList{"Abacus", "abbey", "Kebab"}));
    QCOMPARE(list_texts(window_->listview_lateral_wordlist), (QStringList{"Abacus", "abbey", "Kebab"}));
    window_->controls().word_list_filter_edit->clear();

    // Five changes within the delay filter once; the minimum counts from then on.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    auto *minimum = qobject_cast<QSpinBox *>(window_->controls().word_list_min_frequency.data());
    for (int value : {2, 3, 4, 3, 2}) {
        minimum->setValue(value);
    }
    // No reset has happened yet, as the changes are gathered first. The one that comes later uses
    // the last value, 2, which keeps the words with counts 3, 2 and 2.
    QCOMPARE(resets.size(), 0);
    QTRY_COMPARE(resets.size(), 1);
    QCOMPARE(column_texts(model), (QStringList{"abbey", "bar", "Kebab"}));
    minimum->setValue(1);
    QTRY_COMPARE(model->rowCount(), 5);

    // Headings: the word ascending first, numbers descending first, a second click turns it.
    QHeaderView *header = window_->tableWidget_word_list->horizontalHeader();
    window_->word_list_part().sort_word_list_by_header(1);
    QCOMPARE(column_texts(model).first(), QStringLiteral("abbey"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    window_->word_list_part().sort_word_list_by_header(1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Two words share the lowest count, so either may come first.
    QVERIFY(column_texts(model).first() == "zebra" || column_texts(model).first() == "Abacus");
    window_->word_list_part().sort_word_list_by_header(0);
    QCOMPARE(column_texts(model), (QStringList{"Abacus", "abbey", "bar", "Kebab", "zebra"}));
    // A stored column the list does not have goes back to the word.
    window_->word_list_shared()._word_list_sort_column = 4;
    window_->apply_word_list_view_filters();
    QCOMPARE(window_->word_list_shared()._word_list_sort_column, 0);
    QCOMPARE(window_->word_list_shared()._word_list_sort_order, Qt::AscendingOrder);
    // Rows are shown, so the label is empty; the filter below, which matches no word, then gives
    // it its text.
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_empty_label->text(), QString());
    QTest::keyClicks(window_->controls().word_list_filter_edit, QStringLiteral("qq"));
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_empty_label->text(),
             QStringLiteral("No results match the current filters."));
}

void TestWordListWorkspace::order_button_texts()
{
    window_->update_word_list(2, 3, {}, payload_of({{"b", 2}, {"a", 1}}));
    QPushButton *order = window_->word_list_shared().word_list_page().btn_word_list_sort_order;
    // The button names the order a click would bring, not the one on screen. A failed comparison
    // inside the lambda returns from the lambda alone, so the steps after it still run and may add
    // failures of their own.
    const auto check = [order](const QString &text, const QString &tooltip) {
        QCOMPARE(order->text(), text);
        QCOMPARE(order->toolTip(), tooltip);
        QCOMPARE(order->accessibleName(), QStringLiteral("Change word-list order to ") + text);
    };
    check(QString::fromUtf8("Z–A"), "Show words from Z to A");
    order->click();
    check(QString::fromUtf8("A–Z"), "Show words from A to Z");
    // The button reads A–Z while the table shows b before a, the opposite of its text.
    QCOMPARE(column_texts(window_->tableWidget_word_list->model()), (QStringList{"b", "a"}));
    window_->radio_sort_frequency->setChecked(true);
    // After the change to frequency the most frequent word is first, b with 2 before a with 1, so
    // the button offers the reverse.
    check(QString::fromUtf8("Low–High"), "Show the least frequent words first");
    QCOMPARE(column_texts(window_->tableWidget_word_list->model()), (QStringList{"b", "a"}));
    order->click();
    check(QString::fromUtf8("High–Low"), "Show the most frequent words first");
    QCOMPARE(column_texts(window_->tableWidget_word_list->model()), (QStringList{"a", "b"}));
}

void TestWordListWorkspace::navigator_takes_at_most_2000_words()
{
    std::vector<std::pair<QString, std::optional<std::int64_t>>> entries;
    for (int i = 0; i < 2500; ++i) {
        // Entry 7 has no count, so the checks below can tell a missing count from a count of zero.
        entries.emplace_back(QStringLiteral("w%1").arg(i), i == 7 ? std::nullopt : std::optional<std::int64_t>(i));
    }
    window_->word_list_shared().refresh_word_list_sidebar(entries);
    QListWidget *list = window_->listview_lateral_wordlist;
    // Of 2500 entries the first 2000 are kept in the order given, so the last one is w1999.
    QCOMPARE(list->count(), 2000);
    QCOMPARE(list->item(1999)->text(), QStringLiteral("w1999"));
    // An unknown count stays unset; the neighbour with 8 shows that the gap does not shift the
    // counts after it.
    QVERIFY(!list->item(7)->data(WORD_LIST_FREQUENCY_ROLE).isValid());
    QCOMPARE(list->item(8)->data(WORD_LIST_FREQUENCY_ROLE).toLongLong(), 8);
    // A refresh that switches signals or repainting off while it fills the list has to switch both
    // on again.
    QVERIFY(list->signalsBlocked() == false && list->updatesEnabled());
}

// ---- Faults --------------------------------------------------------------------------------------------

void TestWordListWorkspace::failure_to_start_releases_the_lane()
{
    load_corpus();
    // The worker cannot even be made, so no thread exists whose end could free the lane; the
    // failed start has to free it by itself.
    window_->fail_to_start = true;
    // The failure is told in a notice that waits for OK, so the answer is set up before the call.
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::click("OK"));
    window_->word_list_part().generate_word_list();
    QVERIFY(!window_->services_shared().heavy_operation_is_active("word_list"));
    QVERIFY(!window_->word_list_part().word_list_area().generation_running());
    QCOMPARE(window_->word_list_shared().word_list_page().calm_word_list_status_label->text(),
             QStringLiteral("Word List generation was not completed."));
    QCOMPARE(window_->controls().calm_generate_word_list_button->property("text").toString(),
             QStringLiteral("Generate Word List"));
    // The next heavy operation is not kept waiting.
    QVERIFY(window_->request_heavy_operation("other", "Other", [] { return true; }));
    window_->services_shared().finish_heavy_operation("other");
    // The same window then generates normally, which shows that the failed start left no flag
    // behind.
    window_->fail_to_start = false;
    generate_and_wait();
    QVERIFY(window_->tableWidget_word_list->model() != nullptr);
}

void TestWordListWorkspace::a_failing_worker_ends_not_completed()
{
    load_corpus();
    window_->script = ScriptedWorker::Script::fail;
    generate_and_wait();
    QCOMPARE(window_->word_list_shared().word_list_page().calm_word_list_status_label->text(),
             QStringLiteral("Word List generation was not completed."));
    // A failure inside the run is told in a passing message, unlike the failed start above, which
    // opens a notice.
    QVERIFY(toasts_.contains(QStringLiteral(
        "VELDRAN could not generate the Word List. Your corpus and project data were not changed. Please try again.")));
    QCOMPARE(window_->tableWidget_word_list->model(), nullptr);
    QVERIFY(!window_->services_shared().heavy_operation_is_active("word_list"));
    // The mark of the failure is gone once the run has ended, so it cannot be taken for the
    // outcome of the next one.
    QVERIFY(!window_->word_list_part().word_list_area().failure_pending());
}

void TestWordListWorkspace::closing_during_a_run_cancels_and_waits()
{
    load_corpus();
    window_->script = ScriptedWorker::Script::pause;
    window_->show();
    window_->word_list_part().generate_word_list();
    // Held in a QPointer because the shutdown may delete the thread object, and the checks below
    // must not touch one that is gone.
    QPointer<QThread> thread = window_->word_list_part().word_list_area().run_thread();
    QVERIFY(!thread.isNull() && thread->isRunning());
    window_->word_list_part().shutdown_word_list_run();
    // The thread has ended before the close returns, and nothing of the run arrives later.
    QVERIFY(thread.isNull() || !thread->isRunning());
    QVERIFY(window_->word_list_part().word_list_area().run_thread().isNull());
    // Turns the event loop once more, so a result still waiting in the queue would be delivered
    // now and show up as a model on the table.
    QTest::qWait(50);
    QCOMPARE(window_->tableWidget_word_list->model(), nullptr);
}

void TestWordListWorkspace::comparison_figures_and_export_headings()
{
    auto payload = std::make_shared<veldran::word_list_analysis::WordComparisonPayload>();
    // Six cells to a row: the word, then count and rate for A, count and rate for B, and the
    // difference, in the order of the headings below.
    payload->rows = veldran::word_list_analysis::WordListRows(6);
    for (const auto &[word, a, b] : {std::tuple<QString, int, int>{"big", 1, 0}, {"small", 0, 2}}) {
        payload->rows.append({word, word});
        payload->rows.append({QString::number(a), QVariant::fromValue<qlonglong>(a)});
        payload->rows.append({"1.0", 1.0});
        payload->rows.append({QString::number(b), QVariant::fromValue<qlonglong>(b)});
        payload->rows.append({"2.0", 2.0});
        payload->rows.append({"-1.0", -1.0});
    }
    payload->headers = QStringList{"Word", "A", "A/1000", "B", "B/1000", "Diff"};
    payload->properties.insert_or_assign("word_list_comparison", true);
    // The texts checked below are derived from these figures: 1000 less 1037 gives -37, 5 less 5
    // gives +0 with its sign, and 4.5 less 4.25 gives +0.25.
    payload->properties.insert_or_assign("comparison_a_words", 1000LL);
    payload->properties.insert_or_assign("comparison_b_words", 1037LL);
    payload->properties.insert_or_assign("comparison_a_unique", 5LL);
    payload->properties.insert_or_assign("comparison_b_unique", 5LL);
    payload->properties.insert_or_assign("comparison_a_average_length", 4.5);
    payload->properties.insert_or_assign("comparison_b_average_length", 4.25);
    payload->properties.insert_or_assign("comparison_a_files", 2LL);
    // Zero speakers become a dash both in the speaker figure and in the footer of A, where no
    // average could be formed.
    payload->properties.insert_or_assign("comparison_a_speakers", 0LL);
    payload->properties.insert_or_assign("comparison_a_words_per_text", 500.5);
    payload->properties.insert_or_assign("comparison_b_files", 1234LL);
    payload->properties.insert_or_assign("comparison_b_speakers", 3LL);
    payload->properties.insert_or_assign("comparison_b_words_per_speaker", 345.67);
    payload->properties.insert_or_assign("comparison_a_hapax_count", 1204LL);
    payload->properties.insert_or_assign("comparison_a_hapax_percentage", 48.25);
    payload->properties.insert_or_assign("comparison_b_corpus_share_percentage", 112.5);
    auto *card = qobject_cast<WordListOverviewCard *>(
        window_->word_list_shared().word_list_page().word_list_summary_group.data());
    // Asked before the comparison is shown, so the change of the dividers afterwards is known to
    // come from it.
    QVERIFY(card != nullptr && card->shows_single_dividers());
    // The first label holds markup and an ampersand on purpose, to show that names typed by a user
    // are not read as rich text.
    window_->update_word_list_comparison("<b>Tom</b> & co", "All text files", 1000, 1037, payload);
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_overview_stack->currentWidget(),
             window_->word_list_shared().word_list_page().word_list_overview_comparison);
    QVERIFY(!card->shows_single_dividers());
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_overview_comparison_note->text(),
             QStringLiteral("-37 words in A"));
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_overview_comparison_unique_delta->text(),
             QStringLiteral("+0 unique words in A"));
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_overview_comparison_length_delta->text(),
             QStringLiteral("+0.25 avg. length in A"));
    const auto stat = [this](const char *scope, const char *key) {
        return window_->word_list_shared()
            .word_list_page()
            .word_list_overview_comparison_stats.at(scope)
            .at(key)
            ->text();
    };
    QCOMPARE(stat("a", "words"), QStringLiteral("1,000"));
    QCOMPARE(stat("b", "words"), QStringLiteral("1,037"));
    QCOMPARE(stat("a", "average_length"), QStringLiteral("4.50"));
    QCOMPARE(stat("b", "files"), QStringLiteral("1,234"));
    QCOMPARE(stat("a", "speakers"), QString::fromUtf8("—"));
    // 500.5 words for one text is shown as 500, and the 345.67 of the other footer as 346.
    QCOMPARE(stat("a", "footer"), QString::fromUtf8("500 words / text    ·    — words / speaker"));
    QCOMPARE(stat("b", "footer"), QString::fromUtf8("0 words / text    ·    346 words / speaker"));
    // The footer has its text although it is hidden, so the text is read from the label and not
    // judged by what is on screen.
    QVERIFY(window_->word_list_shared()
                .word_list_page()
                .word_list_overview_comparison_stats.at("a")
                .at("footer")
                ->isHidden());
    const auto distribution = [this](const char *key, int scope) {
        return window_->word_list_shared()
            .word_list_page()
            .word_list_overview_comparison_distribution.at(key)
            .at(scope)
            ->text();
    };
    // 1,204 is the count and 48.2% the share, from 48.25 at one decimal. Index 0 stands for A and
    // index 1 for B.
    QCOMPARE(distribution("hapax", 0), QString::fromUtf8("1,204 · 48.2%"));
    // Shares are shown as they come, not held to 100.
    QCOMPARE(distribution("corpus_share", 1), QStringLiteral("112.5%"));
    // The payload has no diversity for A, and a missing share reads as zero instead of a dash.
    QCOMPARE(distribution("diversity", 0), QStringLiteral("0.0%"));
    // Labels the user typed are shown as typed.
    QLabel *marker = window_->word_list_shared().word_list_page().word_list_overview_comparison_labels.at(0);
    QCOMPARE(marker->text(), QString::fromUtf8("●  A"));
    QCOMPARE(marker->textFormat(), Qt::PlainText);
    QCOMPARE(marker->toolTip(), QStringLiteral("<b>Tom</b> & co"));
    QVERIFY(!window_->word_list_shared().word_list_page().calm_word_list_comparison_key->isHidden());
    QCOMPARE(window_->word_list_shared().word_list_page().calm_word_list_scope_a->textFormat(), Qt::PlainText);
    // A comparison leaves no scope of a single list behind, so there is none to hold against the
    // current selection.
    QVERIFY(!window_->word_list_part().word_list_area().generated_scope());
    QCOMPARE(list_texts(window_->listview_lateral_wordlist), (QStringList{"big", "small"}));
    // The word small is absent from A and comes twice in B, and the navigator still gives it a
    // count of 2.
    QCOMPARE(window_->listview_lateral_wordlist->item(1)->data(WORD_LIST_FREQUENCY_ROLE).toLongLong(), 2);
    // A new single list forgets the comparison; the comparison page keeps its texts.
    window_->update_word_list(1, 1, {}, payload_of({{"a", 1}}));
    QVERIFY(window_->word_list_shared().word_list_page().calm_word_list_comparison_key->isHidden());
    QVERIFY(card->shows_single_dividers());
    // The page of the comparison is no longer in front but keeps its figures, so the next
    // comparison has to overwrite them.
    QCOMPARE(stat("a", "words"), QStringLiteral("1,000"));
}

QTEST_MAIN(TestWordListWorkspace)
#include "test_word_list_workspace.moc"
