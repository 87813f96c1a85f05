// The classic concordance header and changing the context of the results on screen,
// with word boundaries prepared in the background.

#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "window/concordance/concordance_area.h"

#include "analysis/concordance/concordance_word_context.h"
#include "analysis/corpus/corpus_table.h"
#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "support/window/concordance_window.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/scope_line_edit.h"
#include "window/common/single_worker_queue.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <random>

namespace {

// The layout items of a box layout as "widget", "spacing N" or "stretch N".
QStringList items_of(QBoxLayout *layout, const std::map<const QWidget *, QString> &names)
{
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() != nullptr) {
            // Widgets are looked up by pointer, so a widget that the caller did not name comes out
            // as "?" and fails the comparison instead of being passed over.
            const auto found = names.find(item->widget());
            items << (found != names.end() ? found->second : QStringLiteral("?"));
        } else if (item->spacerItem() != nullptr) {
            // Stretches and fixed gaps are both spacer items and differ by their stretch factor. A
            // gap of 24 in a row reads "spacing 24"; the width is what counts there, so the helper
            // suits horizontal layouts, as a vertical one keeps its gap in the height.
            items << (layout->stretch(i) > 0
                          ? QStringLiteral("stretch %1").arg(layout->stretch(i))
                          : QStringLiteral("spacing %1").arg(item->spacerItem()->sizeHint().width()));
        } else {
            items << QStringLiteral("layout");
        }
    }
    return items;
}

}  // namespace

using veldran::test::search_through_window;

// Each case starts with a new window that holds no corpus; search() brings the fixture transcripts
// in when it is first needed. Contexts in characters apply at once, but contexts in words need
// word boundaries that a background worker prepares. To test what happens in between, a case
// blocks that worker on gate_, makes its request, changes something and then releases the gate.
// The outcome is read from the model's context_words(), which is empty while contexts are in
// characters, and from the recorded toasts.
class TestMainWindowContextControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void header_after_construction();
    void order_indicator_widths();
    void option_box_connections();
    void context_without_results_data();
    void context_without_results();
    void characters_apply_at_once();
    void words_prepared_in_the_background();
    void words_follow_a_changed_apostrophe_rule();
    void stale_preparations_are_dropped_data();
    void stale_preparations_are_dropped();
    void a_failed_preparation_is_reported();
    void random_requests_install_only_matching_preparations();
    void header_screenshot();

private:
    ConcordanceTableModel *search(const QString &query);

    QTemporaryDir home_;
    std::unique_ptr<Main> window_;
    std::unique_ptr<PromptScript> script_;
    QStringList toasts_;
    // Holds the window's one preparation worker until released, so a request waits
    // behind it.
    void hold_preparation_worker();

    // Starts without permits, so a task that acquires one blocks until somebody releases it; each
    // hold uses up one. Being declared last it would be destroyed before window_, so cleanup() has
    // to take the window down while the gate still exists.
    QSemaphore gate_;
};

void TestMainWindowContextControls::initTestCase()
{
    QVERIFY(home_.isValid());
    // Has to come before the first window, so that the settings it reads do not depend on the
    // machine the test runs on.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path()));
    veldran_init_resources();
}

void TestMainWindowContextControls::init()
{
    script_ = std::make_unique<PromptScript>();
    toasts_.clear();
    // The size is fixed because the header case checks widths, such as at most 640 for the search
    // group, that depend on the room the window has.
    window_ = veldran::test::shown_window(*script_, QSize(1400, 900));
    QVERIFY(window_ != nullptr);
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
}

void TestMainWindowContextControls::cleanup()
{
    // Frees a worker that a failed case left blocked, so that taking down the window does not have
    // to wait for it. The random case makes at most one hold in each of its 40 steps, so 100
    // permits are enough.
    gate_.release(100);
    QCOMPARE(script_->failures(), QStringList());
    window_.reset();
    // Takes back the surplus, since a left-over permit would let the next case's hold run straight
    // through. This waits until the window is gone, because acquire() would block if a held task
    // took a permit between the two calls.
    gate_.acquire(gate_.available());
}

void TestMainWindowContextControls::hold_preparation_worker()
{
    // Returns at once while the task blocks in the worker. What is submitted later queues behind
    // it until one permit is released.
    window_->concordance_part().concordance_area().word_context_executor().submit([this] { gate_.acquire(); });
}

ConcordanceTableModel *TestMainWindowContextControls::search(const QString &query)
{
    // The fixture texts arrive with the first search: the other cases see the window as
    // it starts.
    if (window_->listview_files_conc->count() == 0) {
        // A later search in the same case finds the list filled and keeps the corpus.
        veldran::test::load_fixture_corpus(*window_);
    }
    return search_through_window(*window_, query);
}

void TestMainWindowContextControls::header_after_construction()
{
    Main &w = *window_;
    // The names stand for the widgets themselves, not their object names. A layout lists only what
    // it still holds, so a widget moved to another place must turn up in the list of its new
    // layout and be absent from the old one.
    const std::map<const QWidget *, QString> names{
        {w.concordance_shared().concordance_page().search_group, "Search"},
        {w.concordance_shared().concordance_page().match_group, "Match"},
        {w.concordance_shared().concordance_page().context_group, "Context"},
        {w.concordance_shared().concordance_page().phrase_search_label, "phrase label"},
        {w.controls().check_partial_final_word, "partial word"},
        {w.controls().check_case_sensitive, "case"},
        {w.controls().check_search_comments, "comments"},
        {w.concordance_shared().concordance_page().check_keep_apostrophes, "apostrophes"},
        {w.controls().check_exclude_exact, "exclude exact"},
        {w.concordance_shared().concordance_page().label_search_in, "Search in:"},
        {w.controls().field_search_scope, "scope field"},
        {w.controls().btn_execute_search, "Search button"},
        {w.concordance_shared().concordance_page().btn_scope_details, "details"},
        {w.concordance_part().btn_scope_arrow, "arrow"},
        {w.label_n_tkn_found, "tokens"},
        {w.label_time_taken, "time"},
        {w.concordance_shared().concordance_page().concordance_order_stack, "order"},
        {w.concordance_shared().concordance_page().calm_scope_pill, "scope pill"},
        {w.lineEdit, "query"}};
    // The closing stretch takes up the spare width, so the three groups stay together at the left
    // with 24 px between them.
    QCOMPARE(items_of(w.horizontalLayout_9, names),
             QStringList({"Search", "spacing 24", "Match", "spacing 24", "Context", "stretch 1"}));
    QCOMPARE(items_of(w.concordance_shared().concordance_page().phrase_status_layout, names),
             QStringList({"phrase label", "partial word", "stretch 1"}));
    // The search options went to the page's option bar, hidden behind its mirror buttons.
    QCOMPARE(items_of(w.concordance_shared().concordance_page().search_primary_flags_layout, names),
             QStringList({"stretch 1"}));
    // The boxes are out of sight but still carry the settings: another case clicks the apostrophe
    // box directly and sees the project's rule change.
    for (QCheckBox *option : {w.controls().check_case_sensitive, w.controls().check_search_comments,
                              w.concordance_shared().concordance_page().check_keep_apostrophes}) {
        QCOMPARE(option->parentWidget()->objectName(), QStringLiteral("calmSearchOptions"));
        QVERIFY(!option->isVisible());
    }
    // The concordance page has taken the Search button into its query row and the scope
    // button and arrow into its pill; the rest keeps the header's places.
    QCOMPARE(items_of(w.horizontalLayout_7, names), QStringList({"Search in:", "scope field", "stretch 1"}));
    QCOMPARE(items_of(w.concordance_shared().concordance_page().search_status_row, names),
             QStringList({"scope pill", "spacing 28", "tokens", "spacing 28", "time", "stretch 1", "order"}));
    QCOMPARE(w.concordance_shared().concordance_page().btn_scope_details->parentWidget(),
             w.concordance_shared().concordance_page().calm_scope_pill.data());
    QCOMPARE(w.concordance_part().btn_scope_arrow->parentWidget(),
             w.concordance_shared().concordance_page().calm_scope_pill.data());
    // The query field above them went to the page's query row.
    QCOMPARE(w.lineEdit->parentWidget(), w.concordance_shared().concordance_page().calm_query_control.data());
    QCOMPARE(w.verticalLayout_8->itemAt(0)->layout(), w.concordance_shared().concordance_page().phrase_status_layout);
    QCOMPARE(w.verticalLayout_8->itemAt(1)->layout(), w.concordance_shared().concordance_page().search_flags_layout);

    // A common height and alignment to the top keep the three boxes level, however much each of
    // them contains.
    for (QGroupBox *group :
         {w.concordance_shared().concordance_page().search_group, w.concordance_shared().concordance_page().match_group,
          w.concordance_shared().concordance_page().context_group}) {
        QCOMPARE(group->height(), veldran::window::CONTEXT_HEADER_GROUP_HEIGHT);
        QCOMPARE(w.horizontalLayout_9->itemAt(w.horizontalLayout_9->indexOf(group))->alignment(), Qt::AlignTop);
    }
    QVERIFY(w.concordance_shared().concordance_page().search_group->width() <= 640);
    QVERIFY(w.concordance_shared().concordance_page().match_group->width() >= 205);
    // The index is the grid row. Rows 0, 1 and 3 reserve 208, 24 and 68, together 300 px, and row
    // 2 has the only stretch, so extra height goes there.
    const int minima[] = {208, 24, 0, 68};
    const int stretches[] = {0, 0, 1, 0};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(w.gridLayout->rowMinimumHeight(row), minima[row]);
        QCOMPARE(w.gridLayout->rowStretch(row), stretches[row]);
    }
    QCOMPARE(w.concordance_shared().concordance_page().search_status_container->height(),
             26);  // the page's status strip

    // The phrase row starts empty; what no search offers stays hidden (the header itself
    // is behind the concordance page, so only their own hiding is judged).
    QVERIFY(!w.concordance_shared().concordance_page().phrase_search_label->isHidden());
    QCOMPARE(w.concordance_shared().concordance_page().phrase_search_label->height(), 18);
    QVERIFY(w.concordance_shared().concordance_page().phrase_search_label->text().isEmpty());
    // The element type is spelled out because the widgets are of different classes and no common
    // type could be deduced from the list.
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             w.radio_single_wd, w.radio_multi_wd, w.label_3, w.label_4, w.label_8, w.label_15, w.btn_search_conc,
             w.btn_search_conc_selected, w.btn_search_spk, w.btn_search_merge, w.label_itm_sel_conc, w.label_9}) {
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    }
    // This label is out of the layout altogether and not just hidden, so it takes no place even if
    // it is shown again.
    QCOMPARE(w.verticalLayout_8->indexOf(w.label_itm_sel_conc), -1);
    int checked = 0;
    // The checked buttons are counted because a look at radio_equals alone would not reveal a
    // second one checked beside it.
    for (QRadioButton *radio : {w.radio_equals, w.radio_starts_with, w.radio_ends_with, w.radio_anywhere}) {
        checked += radio->isChecked() ? 1 : 0;
        QCOMPARE(radio->height(), 24);
    }
    QCOMPARE(checked, 1);
    QVERIFY(w.radio_equals->isChecked());
    QVERIFY(!w.controls().check_exclude_exact->isEnabled() && !w.controls().check_partial_final_word->isEnabled());

    // The scope field, the status row and the context group as a new window shows them.
    QCOMPARE(w.controls().field_search_scope->text(), QStringLiteral("All text files"));
    QVERIFY(w.controls().field_search_scope->isReadOnly());
    QCOMPARE(w.controls().field_search_scope->focusPolicy(), Qt::NoFocus);
    QCOMPARE(w.concordance_shared().concordance_page().btn_scope_details->text(),
             QStringLiteral("Results from: \u2014"));
    // The page's chevron starts as its button does: nothing to show before a search.
    QVERIFY(!w.concordance_shared().concordance_page().btn_scope_details->isEnabled() &&
            !w.concordance_part().btn_scope_arrow->isEnabled());
    QCOMPARE(w.concordance_part().btn_scope_arrow->arrowType(), Qt::RightArrow);
    QCOMPARE(w.label_n_tkn_found->text(), QStringLiteral("Tokens found: \u2014"));
    QCOMPARE(w.label_time_taken->text(), QStringLiteral("Time: \u2014"));
    QCOMPARE(w.concordance_shared().live_search_scope_mode, QStringLiteral("all"));
    QVERIFY(!w.concordance_shared().last_completed_scope);
    QCOMPARE(w.concordance_shared().context_mode, QStringLiteral("characters"));
    QCOMPARE(w.controls().spin_context_words->minimum(), 1);
    QCOMPARE(w.controls().spin_context_words->maximum(), 200);
    // Other cases rely on the starting values: a word request that leaves this box alone is
    // expected to give 10 words, and new results start at 80 characters.
    QCOMPARE(w.controls().spin_context_words->value(), 10);
    QCOMPARE(w.controls().spin_context_chars->minimum(), 20);
    QCOMPARE(w.controls().spin_context_chars->maximum(), 2000);
    QCOMPARE(w.controls().spin_context_chars->singleStep(), 10);
    QCOMPARE(w.controls().spin_context_chars->value(), 80);
    QVERIFY(!w.controls().btn_update_context->isEnabled() && !w.controls().btn_update_context_words->isEnabled());
    QVERIFY(w.controls().check_highlight_matched_tokens->isChecked());
    QCOMPARE(w.controls().scope_popover->objectName(), QStringLiteral("scopePopover"));
    QVERIFY(!w.controls().scope_popover->isVisible());
}

void TestMainWindowContextControls::order_indicator_widths()
{
    Main &w = *window_;
    // Measured in the fonts the widgets are drawn in, which the themes set after the build.
    const int restore = w.concordance_shared().concordance_page().btn_restore_concordance_order->width();
    QVERIFY(restore >= 154);
    QVERIFY(w.concordance_shared().concordance_page().label_concordance_order->width() > 0);
    // The stack has room for the label, an 8 px gap and the button side by side: a label of 130
    // and a button of 154 make it 292 wide.
    QCOMPARE(w.concordance_shared().concordance_page().concordance_order_stack->size(),
             QSize(w.concordance_shared().concordance_page().label_concordance_order->width() + 8 + restore, 26));
    // The width is worked out again from the button's present font. A width measured before the
    // theme set that font would differ as soon as the text needs more than the minimum.
    QCOMPARE(restore, veldran::window::restore_order_width(
                          w.concordance_shared().concordance_page().btn_restore_concordance_order->fontMetrics()));

    // A very small font still leaves the restore button 154 wide; a wide text sets the label.
    QFont tiny;
    tiny.setPixelSize(2);
    QCOMPARE(veldran::window::restore_order_width(QFontMetrics(tiny)), 154);
    QFont large;
    large.setPixelSize(30);
    const QFontMetrics metrics(large);
    // Which of the four texts is widest depends on the font, so all four are measured and the
    // largest decides.
    QCOMPARE(veldran::window::order_label_width(metrics),
             std::max({metrics.horizontalAdvance("Order: Speaker Z\u2013A"),
                       metrics.horizontalAdvance("Order: Token Z\u2013A"),
                       metrics.horizontalAdvance("Order: Source Z\u2013A"),
                       metrics.horizontalAdvance("Order: Line High\u2013Low")}));

    // The width holds whatever order is shown.
    const QSize before = w.concordance_shared().concordance_page().concordance_order_stack->size();
    // The text and the page are switched by hand, without any results to sort, to show that the
    // size does not come from what is displayed at the moment.
    w.concordance_shared().concordance_page().label_concordance_order->setText(
        QStringLiteral("Order: Line High\u2013Low"));
    qobject_cast<QStackedWidget *>(w.concordance_shared().concordance_page().concordance_order_stack)
        ->setCurrentIndex(1);
    QCOMPARE(w.concordance_shared().concordance_page().concordance_order_stack->size(), before);
}

void TestMainWindowContextControls::option_box_connections()
{
    // A click on the concordance box changes the project's rule; the partial-word box
    // rewrites the phrase status.
    window_->concordance_shared().concordance_page().check_keep_apostrophes->click();
    // click() toggles a box and sends its signals even while it is hidden, so this tests the
    // connection without the page's mirror button.
    QVERIFY(window_->shared_state.keep_apostrophe_forms);
    window_->lineEdit->setText(QStringLiteral("red house"));
    QCOMPARE(window_->concordance_shared().concordance_page().phrase_search_label->text(),
             QStringLiteral("Exact phrase search"));
    // This box starts disabled, and click() does nothing on a disabled button, so the two-word
    // phrase typed above has to come first.
    window_->controls().check_partial_final_word->click();
    QCOMPARE(window_->concordance_shared().concordance_page().phrase_search_label->text(),
             QStringLiteral("Phrase search \u00b7 partially typed final word allowed"));
}

void TestMainWindowContextControls::context_without_results_data()
{
    QTest::addColumn<bool>("request");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("mode");  // "-" for none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("context_mode");
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("pending");

    QTest::newRow("before any search") << false << false << "words" << false << "characters" << false << "";
    // An earlier request is enough for the new unit to be kept and the project to become dirty,
    // but with no model to change the call still returns false.
    QTest::newRow("no results model yet") << true << false << "words" << false << "words" << true << "";
    QTest::newRow("the current unit again") << true << false << "characters" << false << "characters" << false << "";
    QTest::newRow("an unknown unit keeps the current one")
        << true << false << "lines" << false << "characters" << false << "";
    // During a search the call returns true and the unit is noted as pending. In the next row no
    // unit is given: the current "characters" becomes pending, and since nothing changed the
    // project stays clean.
    QTest::newRow("while a search runs") << true << true << "words" << true << "words" << true << "words";
    QTest::newRow("no unit while a search runs")
        << true << true << "-" << true << "characters" << false << "characters";
}

void TestMainWindowContextControls::context_without_results()
{
    QFETCH(bool, request);
    QFETCH(bool, running);
    QFETCH(QString, mode);

    // Starts from a clean project, so that a dirty one afterwards can only come from the steps
    // below.
    window_->project_part().mark_project_clean();
    if (request) {
        // An empty request will do, as the rows differ only in whether there is one.
        window_->concordance_shared().last_concordance_request = Main::ConcordanceRequest{};
    }
    QThread thread;
    if (running) {
        // A thread that merely runs its event loop plays the part of a search in progress; nothing
        // is searched, so the state cannot change by itself during the call.
        thread.start();
        window_->concordance_part().concordance_area().set_search_thread(&thread);
    }
    const bool result =
        window_->update_context_results(mode == QLatin1String("-") ? std::nullopt : std::optional<QString>(mode));
    if (running) {
        // The thread is stopped before the checks because a failing check returns at once, and
        // destroying a QThread that still runs aborts the program. The area's pointer is cleared
        // too, since the thread is a local of this case.
        thread.quit();
        thread.wait();
        window_->concordance_part().concordance_area().set_search_thread(nullptr);
    }
    QTEST(result, "result");
    QTEST(window_->concordance_shared().context_mode, "context_mode");
    QTEST(window_->shared_state.project_dirty, "dirty");
    // No pending unit and an empty one both read as "" here.
    QTEST(window_->concordance_part().concordance_area().pending_context().value_or(QString()), "pending");
}

void TestMainWindowContextControls::characters_apply_at_once()
{
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    // Typed and committed with Return: that row's unit, with the typed width.
    window_->controls().spin_context_chars->selectAll();
    // The old value is selected, so the two digits replace the 80 and are not added to it.
    QTest::keyClicks(window_->controls().spin_context_chars, QStringLiteral("85"));
    QCOMPARE(model->context_characters(), int64_t(80));  // keyboard tracking is off
    QTest::keyClick(window_->controls().spin_context_chars, Qt::Key_Return);
    QCOMPARE(window_->controls().spin_context_chars->value(), 85);
    QCOMPARE(model->context_characters(), int64_t(85));
    QVERIFY(!model->context_words());
    // Characters need no preparation, so neither the start nor the end of one is announced.
    QVERIFY(toasts_.isEmpty());
}

void TestMainWindowContextControls::words_prepared_in_the_background()
{
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    // The case depends on this: with the boundaries already there, the first request would apply
    // at once and there would be nothing to wait for.
    QVERIFY(!model->missing_word_context_sources().empty());
    // However fast the machine is, the preparation cannot finish before the second count has been
    // asked for.
    hold_preparation_worker();
    window_->controls().spin_context_words->setValue(4);
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    QCOMPARE(toasts_, QStringList{"Preparing word context\u2026"});
    // A second count for the same results joins the running preparation.
    window_->controls().spin_context_words->setValue(6);
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    QCOMPARE(toasts_.size(), 1);
    // Both requests were accepted, but the results stay in characters until the boundaries are
    // there.
    QVERIFY(!model->context_words());
    // One permit ends the held task, and the preparation queued behind it can run.
    gate_.release();
    QTRY_COMPARE(toasts_.size(), 2);
    QCOMPARE(toasts_.last(), QStringLiteral("Word context updated."));
    // The count is the one in force when the preparation arrives, 6, and not the 4 it was started
    // with.
    QCOMPARE(model->context_words(), std::optional<int64_t>(6));

    // Prepared once: another count applies at once, without a thread or a toast.
    window_->controls().spin_context_words->setValue(3);
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    QCOMPARE(model->context_words(), std::optional<int64_t>(3));
    QCOMPARE(toasts_.size(), 2);
}

// Context words counted under the rule the window shows: the rule changed over results in
// words, by the page's own button, counts them again; so does a later width's Apply.
void TestMainWindowContextControls::words_follow_a_changed_apostrophe_rule()
{
    window_->shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows(
            QStringLiteral("talk.txt"), {QStringLiteral("[DR] we don't know l'homme est l\u00E0")}));
    // The search needs the corpus rows and the file's entry in the list under the same name. With
    // both set here, the fixture transcripts stay out and the single line gives exactly one
    // result.
    window_->listview_files_conc->addItem(QStringLiteral("talk.txt"));
    ConcordanceTableModel *model = search_through_window(*window_, QStringLiteral("know"));
    QVERIFY(model != nullptr);
    QCOMPARE(model->total_row_count(), qint64(1));
    window_->controls().spin_context_words->setValue(2);
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    const auto contexts = [model] {
        // Columns 1 and 3 are the left and right contexts; the bar between them shows which side a
        // word came from.
        return model->index(0, 1).data().toString() + QLatin1Char('|') + model->index(0, 3).data().toString();
    };
    QTRY_COMPARE(model->context_words(), std::optional<int64_t>(2));
    // With the rule off an apostrophe separates words. The two words before "know" are then "don"
    // and "t", the two after it "l" and "homme", though the text is shown with its apostrophes,
    // which replace() puts into the expected string.
    QCOMPARE(contexts(), QStringLiteral("\u2026don t|l homme\u2026").replace(QLatin1Char(' '), QLatin1Char('\'')));

    QPushButton *rule = window_->concordance_shared().concordance_page().calm_apostrophe_option_button;
    QTest::mouseClick(rule, Qt::LeftButton);
    QVERIFY(window_->shared_state.keep_apostrophe_forms);
    // Now "don't" and "l'homme" count as one word each, so the same width of 2 reaches "we" on the
    // left and "est" on the right. The wait is on the text because context_words() is 2 before and
    // after the change and would not show that the recount has happened.
    QTRY_COMPARE(contexts(), QStringLiteral("[DR] we don't|l'homme est\u2026"));

    QTest::mouseClick(rule, Qt::LeftButton);
    QVERIFY(!window_->shared_state.keep_apostrophe_forms);
    QTRY_COMPARE(contexts(), QStringLiteral("\u2026don t|l homme\u2026").replace(QLatin1Char(' '), QLatin1Char('\'')));
}

void TestMainWindowContextControls::stale_preparations_are_dropped_data()
{
    // Each row names what happens between the request and the end of its preparation; the outcome
    // must be the same for all four.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("characters asked for") << "characters";
    QTest::newRow("a new search started") << "search";
    QTest::newRow("the apostrophe rule changed") << "rule";
    QTest::newRow("the preparation was cancelled") << "cancel";
}

void TestMainWindowContextControls::stale_preparations_are_dropped()
{
    QFETCH(QString, meanwhile);
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    // Holding the worker makes sure that the change below comes before the preparation is
    // finished.
    hold_preparation_worker();
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    if (meanwhile == QLatin1String("characters")) {
        QVERIFY(window_->update_context_results(QStringLiteral("characters")));
    } else if (meanwhile == QLatin1String("search")) {
        // Only the request is advanced and no search is run, so the model stays on screen and can
        // be checked for an unwanted change.
        window_->concordance_part().concordance_area().next_request();
    } else if (meanwhile == QLatin1String("rule")) {
        // Only the state is changed and nobody is told, so the preparation has to be recognised as
        // out of date when its outcome comes in.
        window_->shared_state.keep_apostrophe_forms = true;
    } else {
        window_->concordance_part().concordance_area().cancel_concordance_word_context_preparation();
    }
    gate_.release();
    // The worker finishes; whatever it made is never installed.
    QTest::qWait(100);
    // A dropped preparation announces nothing that could be waited for, hence the fixed wait
    // before this; here the remaining events are handled.
    QCoreApplication::processEvents();
    // A preparation that was installed would have added "Word context updated." as a second toast.
    QCOMPARE(toasts_, QStringList{"Preparing word context\u2026"});
    QVERIFY(!model->context_words());
}

void TestMainWindowContextControls::a_failed_preparation_is_reported()
{
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    script_->expect("VeldranNoticePrompt", "Word Context Could Not Be Prepared", PromptScript::click("OK"));
    // The worker is held so that the real preparation cannot succeed before it is marked as failed
    // by hand.
    hold_preparation_worker();
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    // The worker reports that the preparation threw, as it does for any exception.
    window_->concordance_part().concordance_area().word_context_outcome()->finish({}, true);
    QTRY_COMPARE(script_->answered(), 1);
    QVERIFY(!model->context_words());
    // The chosen unit survives the failure although the model still shows characters, so the
    // user's choice is not lost.
    QCOMPARE(window_->concordance_shared().context_mode, QStringLiteral("words"));
    gate_.release();
    // The next request starts afresh.
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    // 10 is the starting value of the word count, which this case leaves alone.
    QTRY_COMPARE(model->context_words(), std::optional<int64_t>(10));
}

void TestMainWindowContextControls::random_requests_install_only_matching_preparations()
{
    // The fixed seed repeats the same choices from run to run with the same standard library. The
    // timing of the worker still varies, so the checks must hold for any interleaving.
    std::mt19937 random(3817);
    // A failure notice is answered whenever it comes.
    window_->services_part().set_prompt_answerer([](VeldranPopupWindow &popup) { PromptScript::click("OK")(popup); });
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    int installs = 0;
    // Takes the place of the recorder set by init(), so toasts_ gets nothing more. The checks run
    // at the moment of installation, before a later step can change the count or the unit.
    window_->services_part()._toast_observer = [&](const QString &message, int) {
        if (message != QLatin1String("Word context updated.")) {
            return;
        }
        ++installs;
        // Installed only for the shown model, in words, at the count now asked for.
        QCOMPARE(window_->concordance_part().concordance_results_model(), model);
        QCOMPARE(window_->concordance_shared().context_mode, QStringLiteral("words"));
        QCOMPARE(model->context_words(), std::optional<int64_t>(window_->controls().spin_context_words->value()));
    };

    // A failed check inside the observer returns only from the observer, so the loop itself looks
    // for a failure and stops.
    for (int step = 0; step < 40 && !QTest::currentTestFailed(); ++step) {
        // Words are asked for by two of the eight numbers and so come twice as often as any other
        // step.
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 0:
        case 1:
            window_->controls().spin_context_words->setValue(std::uniform_int_distribution<int>(1, 20)(random));
            window_->update_context_results(QStringLiteral("words"));
            break;
        case 2:
            window_->update_context_results(QStringLiteral("characters"));
            break;
        case 3:  // the apostrophe rule changes and the context is counted again
            window_->shared_state.keep_apostrophe_forms = !window_->shared_state.keep_apostrophe_forms;
            // Without a unit the call keeps the current one and counts again under the changed
            // rule.
            window_->update_context_results();
            break;
        case 4:  // a new search, in the unit now chosen
            // Cancelled before the search, because until search() returns, model still points to
            // the old results and an installation in between would be compared with the wrong one.
            window_->concordance_part().concordance_area().cancel_concordance_word_context_preparation();
            model = search(QStringLiteral("the"));
            QVERIFY(model != nullptr);
            break;
        case 5:  // the worker is busy a moment, so the next request waits
            hold_preparation_worker();
            // The window is the timer's context, so the release is dropped if the window goes
            // first; cleanup() then frees the worker.
            QTimer::singleShot(std::uniform_int_distribution<int>(0, 30)(random), window_.get(),
                               [this] { gate_.release(); });
            break;
        case 6:  // the running preparation throws
            // There is an outcome to fail only while a preparation is under way, so the pointer is
            // tested first.
            if (window_->concordance_part().concordance_area().word_context_outcome()) {
                window_->concordance_part().concordance_area().word_context_outcome()->finish({}, true);
            }
            break;
        default:
            // Waits of 0 to 80 ms let some preparations finish between the steps while others are
            // overtaken by the next request.
            QTest::qWait(std::uniform_int_distribution<int>(0, 80)(random));
        }
        QCoreApplication::processEvents();
    }
    // A last preparation left to finish is installed, with the checks above. The search
    // runs in characters, so its rows come without word boundaries.
    window_->concordance_part().concordance_area().cancel_concordance_word_context_preparation();
    window_->update_context_results(QStringLiteral("characters"));
    model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    // Counted only now, after the cancellation and the new search, so that exactly one more
    // installation can be expected below.
    const int before = installs;
    QVERIFY(window_->update_context_results(QStringLiteral("words")));
    QTRY_COMPARE(installs, before + 1);
}

void TestMainWindowContextControls::header_screenshot()
{
    ConcordanceTableModel *model = search(QStringLiteral("the"));
    QVERIFY(model != nullptr);
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_5);
    QWidget *page = window_->controls().calm_concordance_page;
    // Sorted by "Token": the order indicator shows its sorted page.
    const int token = Main::model_column(model, QStringLiteral("Token"));
    // A negative number means that the model has no such column, and it must not reach the
    // sorting.
    QVERIFY(token >= 0);
    // Sorts through the area itself and not by a click, so the picture does not depend on where
    // the heading lies.
    window_->concordance_part().concordance_area().sort_by_header(token);
    QCOMPARE(window_->concordance_shared().concordance_page().label_concordance_order->text(),
             QStringLiteral("Order: Token A–Z"));
    // Judged relative to the page, so that the answer does not depend on whether the page's own
    // parents are shown.
    QVERIFY(window_->concordance_shared().concordance_page().label_concordance_order->isVisibleTo(page));
    // Handles layout and repaint events still waiting after the sort, so that the picture shows
    // the finished page.
    QCoreApplication::processEvents();
    const QPixmap shot = page->grab();
    QVERIFY(!shot.isNull());
    // The picture is only written, not compared with another, so a change in appearance does not
    // fail the case.
    QVERIFY(shot.save(veldran::test::screenshot_path(QStringLiteral("search-header.png"))));
}

QTEST_MAIN(TestMainWindowContextControls)
#include "test_main_window_context_controls.moc"
