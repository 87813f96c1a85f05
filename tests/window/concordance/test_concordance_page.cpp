/*
 * Drives a real Main window through its concordance page and checks what the query row, the
 * results bar, the table header and the context popover show after each step. A new window is
 * built before a test or data row and destroyed after it, so what can pass from one to the next is
 * the preferences store, kept in a temporary directory. Instead of running a search, the tests put
 * a ready model into the results table and then call sync_calm_results_actions(), which brings the
 * bar in line with it. Later changes to that model reach the bar through the model's signals.
 * Tests that need real geometry, focus, visibility or mouse clicks on laid-out widgets show the
 * window first.
 */
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/services/services_part.h"

#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_results_card.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/elegant_spin_box.h"
#include "window/concordance/concordance_page_rules.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Builds a model of the wanted size without a search. The parent owns it, so a test may replace a
// table's model and leave the old one to be deleted with the table; setModel() does not delete it.
ConcordanceTableModel *results(std::size_t count, QObject *parent)
{
    // The rows keep their default values. The tests look at counts, checks and paging and do not
    // read a row's text.
    std::vector<ConcordanceTableModel::ConcordanceRow> rows(count);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Numbers the rows from zero in their order of creation: a count of 3 gives 0, 1 and 2.
        rows[i].original_order = static_cast<int64_t>(i);
    }
    return new ConcordanceTableModel(rows, {}, parent);
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot whose name ends in _data fills the table for the test of the same name, which then
// runs once for each row.
class TestConcordancePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test treats init() and cleanup() by name: they surround each test function, and each data
    // row of a data-driven one.
    void init();
    void cleanup();

    void page_stands_in_the_stack();
    void clear_button_follows_the_query();
    void query_focus_decorates_the_control();
    void match_modes_data();
    void match_modes();
    void typing_within_a_word_leaves_the_list_alone();
    void option_buttons_mirror_their_check_boxes();
    void marker_limit_spin_reads_its_range();
    void results_actions_follow_the_model_data();
    void results_actions_follow_the_model();
    void pager_turns_pages();
    void each_stop_of_the_bars_shows_its_focus();
    void select_button_toggles_one_page();
    void selection_menu_over_several_pages();
    void header_refresh_connects_once();
    void column_widths_are_fitted_remembered_and_reset();
    void stored_column_widths_are_read_at_start_data();
    void stored_column_widths_are_read_at_start();
    void context_popover_drafts_and_applies();
    void progress_line_spans_the_bar();

private:
    // Kept out of the slots section, since Qt Test would otherwise run it as a test of its own.
    void show_window();
    // Declared before window_, so it is destroyed after it: the directory with the settings still
    // exists while a window is closing.
    QTemporaryDir config_home_;
    // Held by pointer because the window is rebuilt for each test, and once more inside
    // stored_column_widths_are_read_at_start().
    std::unique_ptr<Main> window_;
    // The toast messages of the current window, in order of arrival, collected by the observer
    // that init() installs.
    QStringList toasts_;
};

// Runs once, before the first window. The configuration path has to be redirected before any
// settings object is made, or the tests would read and write the settings of the user who runs
// them.
void TestConcordancePage::initTestCase()
{
    // A failure here ends the whole run, because Qt Test skips the tests when initTestCase()
    // fails. Nothing then runs without the redirected path.
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

// Order matters here: the window reads the stored column widths while it is built, so the key has
// to go first or widths saved by an earlier test would shape this one.
void TestConcordancePage::init()
{
    Main::window_preferences()->remove(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY);
    window_ = std::make_unique<Main>();
    toasts_.clear();
    // Installed after construction, so toasts_ holds what the test itself causes and nothing shown
    // while the window was being built. The duration argument is ignored.
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_.append(message); };
}

// Qt Test calls this after a failed check too, so a window left in an odd state does not reach the
// next test.
void TestConcordancePage::cleanup() { window_.reset(); }

// Gives the tests a fixed starting size, which makes positions and column widths comparable
// between runs.
void TestConcordancePage::show_window()
{
    window_->resize(1400, 900);
    window_->show();
    // Widgets have their final layout, and can be visible and take the focus, only once the window
    // system has exposed the window.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Checks the page as built, without showing the window. That is why it asks isHidden(), which
// reports a widget hidden on its own account; isVisible() would be false for all of them here.
void TestConcordancePage::page_stands_in_the_stack()
{
    Main &w = *window_;
    QCOMPARE(w.controls().calm_concordance_page->objectName(), QStringLiteral("calmConcordancePage"));
    QCOMPARE(w.lineEdit->parentWidget(), w.concordance_shared().concordance_page().calm_query_control.data());
    QCOMPARE(w.lineEdit->placeholderText(), QStringLiteral("Search the corpus\u2026"));
    QCOMPARE(w.table_results_concordance->objectName(), QStringLiteral("calmResultsTable"));
    QVERIFY(w.controls().calm_results_card->isAncestorOf(w.table_results_concordance));
    QCOMPARE(w.controls().btn_execute_search->objectName(), QStringLiteral("calmSearchButton"));
    QVERIFY(w.controls().btn_execute_search->styleSheet().isEmpty());
    // The query row has a fixed order: query field at 0, match control at 1, options at 2, search
    // button at 3. The options are reached by position and recognised by object name.
    QCOMPARE(w.concordance_shared().concordance_page().calm_query_row->indexOf(
                 w.concordance_shared().concordance_page().calm_query_control),
             0);
    QCOMPARE(w.concordance_shared().concordance_page().calm_query_row->indexOf(
                 w.concordance_shared().concordance_page().calm_match_control),
             1);
    QCOMPARE(w.concordance_shared().concordance_page().calm_query_row->itemAt(2)->widget()->objectName(),
             QStringLiteral("calmSearchOptions"));
    QCOMPARE(w.concordance_shared().concordance_page().calm_query_row->indexOf(w.controls().btn_execute_search), 3);
    for (QPushButton *legacy : {w.btn_check_boxes_results, w.btn_add_to_list, w.btn_export_results,
                                w.btn_export_full_concordance, w.btn_clear_results}) {
        // These buttons still exist as members of the window but must stay hidden on this page,
        // where the results bar offers the commands.
        QVERIFY(legacy->isHidden());
    }
    QVERIFY(w.controls().calm_concordance_pager->isHidden());
    // An empty query counts as a single word, so the five-entry list is in place and its fourth
    // entry, index 3, explains the "contains" search.
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->currentText(), QStringLiteral("Exact word"));
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->itemData(3, Qt::ToolTipRole).toString(),
             QStringLiteral("Match words containing the search text anywhere"));
    // Before the first search every command of the bar is off.
    for (QWidget *command :
         {static_cast<QWidget *>(w.concordance_shared().concordance_page().calm_select_results_button.data()),
          static_cast<QWidget *>(w.controls().calm_add_to_clipboard_button.data()),
          static_cast<QWidget *>(w.controls().calm_export_results_button.data()),
          static_cast<QWidget *>(w.concordance_shared().concordance_page().calm_clear_results_button.data())}) {
        QVERIFY(!command->isEnabled());
    }
}

// The button depends on whether the field holds any text at all. The match list judges the same
// text with its outer blanks ignored, so the two can differ: a single space shows the button and
// is still no phrase.
void TestConcordancePage::clear_button_follows_the_query()
{
    Main &w = *window_;
    show_window();
    QWidget *clear = w.controls().calm_query_clear_button;
    QVERIFY(clear->isHidden());
    QTest::keyClicks(w.lineEdit, QStringLiteral("a"));
    QVERIFY(!clear->isHidden());
    QTest::keyClick(w.lineEdit, Qt::Key_Backspace);
    QVERIFY(clear->isHidden());
    // A query of one blank looks empty to the user, and the button is the visible sign that it is
    // not.
    w.lineEdit->setText(QStringLiteral(" "));
    QVERIFY(!clear->isHidden());
    // At the right end, centred in the field, which fills its control inside the border.
    QCOMPARE(clear->pos(), QPoint(w.lineEdit->width() - 30, (w.lineEdit->height() - clear->height()) / 2));
    // QRect::bottom() is the last pixel row inside the field, so it has to be strictly less than
    // the control's height for the field to lie within it.
    QVERIFY(w.lineEdit->geometry().bottom() < w.concordance_shared().concordance_page().calm_query_control->height());

    w.lineEdit->setText(QStringLiteral("red house"));
    // Two words make a phrase, which shortens the list from five entries to three. The click below
    // has to bring the five back.
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->count(), 3);
    // Moves the focus away first; otherwise the hasFocus() check after the click would pass even
    // if clearing did not return the focus to the field.
    w.concordance_shared().concordance_page().calm_match_combo->setFocus();
    QTest::mouseClick(static_cast<QAbstractButton *>(clear), Qt::LeftButton);
    QVERIFY(w.lineEdit->text().isEmpty());
    QVERIFY(clear->isHidden());
    QVERIFY(w.lineEdit->hasFocus());
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->count(), 5);

    w.resize(1100, 900);
    // Lets the pending resize and layout events run. The button is placed by hand from the field's
    // width, so it has to follow: in a field 600 wide it stands at x = 570.
    QTest::qWait(0);
    QCOMPARE(clear->pos(), QPoint(w.lineEdit->width() - 30, (w.lineEdit->height() - clear->height()) / 2));
}

// The focus look belongs to the control around the field, not to the field itself, and is carried
// by a dynamic property named "focused".
void TestConcordancePage::query_focus_decorates_the_control()
{
    Main &w = *window_;
    show_window();
    w.lineEdit->setFocus();
    QVERIFY(w.concordance_shared().concordance_page().calm_query_control->property("focused").toBool());
    // The combo stands in the same row, so this also shows that the mark follows the field alone
    // and not the row.
    w.concordance_shared().concordance_page().calm_match_combo->setFocus();
    QVERIFY(!w.concordance_shared().concordance_page().calm_query_control->property("focused").toBool());
}

void TestConcordancePage::match_modes_data()
{
    // Steps: "type:<query>" sets the query, "choose:<label>" picks a combo entry as a user.
    QTest::addColumn<QStringList>("steps");
    // The entry shown after the last step. The next column is the list's length, which tells the
    // two lists apart: 5 for an empty query or one word, 3 for a phrase.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("entries");
    // The object name of the one radio button that must be checked. For a phrase it is
    // radio_equals, whatever word mode was chosen before.
    QTest::addColumn<QString>("checked_radio");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("markers");

    QTest::newRow("empty query") << QStringList{} << "Exact word" << 5 << "radio_equals" << false << false;
    // Blanks around a word do not make a phrase.
    QTest::newRow("word with blanks") << QStringList{"type:  red  "} << "Exact word" << 5 << "radio_equals" << false
                                      << false;
    // This row and the next two fix what separates words: a tab, a no-break space and the unit
    // separator U+001F split a query just as a plain space does.
    QTest::newRow("tab makes a phrase") << QStringList{"type:red\thouse"} << "Exact phrase" << 3 << "radio_equals"
                                        << false << false;
    QTest::newRow("no-break space makes a phrase") << QStringList{QStringLiteral("type:red\u00a0house")}
                                                   << "Exact phrase" << 3 << "radio_equals" << false << false;
    QTest::newRow("unit separator makes a phrase") << QStringList{QStringLiteral("type:red\u001fhouse")}
                                                   << "Exact phrase" << 3 << "radio_equals" << false << false;
    QTest::newRow("contains") << QStringList{"type:red", "choose:Contains"} << "Contains" << 5 << "radio_anywhere"
                              << false << false;
    // The word mode is remembered while a phrase is typed. It cannot be kept in the radio buttons,
    // since the next row finds radio_equals checked for the phrase; it has to be put back when the
    // query is one word again.
    QTest::newRow("ends with survives a phrase typed in between")
        << QStringList{"type:red", "choose:Ends with", "type:red house", "type:red"} << "Ends with" << 5
        << "radio_ends_with" << false << false;
    QTest::newRow("ends with shows exact phrase for a phrase")
        << QStringList{"type:red", "choose:Ends with", "type:red house"} << "Exact phrase" << 3 << "radio_equals"
        << false << false;
    // This mode is held by a check box of its own, on top of radio_equals.
    QTest::newRow("partial last word") << QStringList{"type:red hou", "choose:Partial last word"} << "Partial last word"
                                       << 3 << "radio_equals" << true << false;
    // The marker search is a separate state and leaves the radio buttons alone, so the mode chosen
    // before it, here "Begins with", stays checked underneath.
    QTest::newRow("between markers for a word")
        << QStringList{"type:red", "choose:Begins with", "choose:Between markers"} << "Between markers" << 5
        << "radio_starts_with" << false << true;
    // Choosing any other mode is the way out of the marker search; here it ends with the state it
    // had at the start.
    QTest::newRow("leaving between markers") << QStringList{"type:red", "choose:Between markers", "choose:Exact word"}
                                             << "Exact word" << 5 << "radio_equals" << false << false;
    // The marker search is offered in both lists, so it stays chosen when the list is rebuilt:
    // here from 3 entries to 5, in the next row from 5 to 3.
    QTest::newRow("between markers kept back to one word")
        << QStringList{"type:(en) (fr)", "choose:Between markers", "type:(en)"} << "Between markers" << 5
        << "radio_equals" << false << true;
    QTest::newRow("between markers kept when a word becomes a phrase")
        << QStringList{"type:(en)", "choose:Between markers", "type:(en) (fr)"} << "Between markers" << 3
        << "radio_equals" << false << true;
}

// Replays the steps of a row and then compares every place where the mode is held: the combo, the
// radio buttons, the partial-word box, the marker state and the placeholder.
void TestConcordancePage::match_modes()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(int, entries);
    QFETCH(QString, checked_radio);
    QFETCH(bool, partial);
    QFETCH(bool, markers);
    Main &w = *window_;
    // The marker state after the previous choice. The revision is checked only where it flips: for
    // "Begins with" followed by "Between markers", the first choice is passed over and the second
    // must raise it.
    bool last_marker = false;
    for (const QString &step : steps) {
        // Takes everything after the first colon, blanks and tabs included, so "type:  red  " sets
        // the query with its blanks intact.
        const QString value = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QStringLiteral("type:"))) {
            w.lineEdit->setText(value);
            continue;
        }
        // Looked up afresh at each step, since typing may have rebuilt the list and moved the
        // entries. A label that is not in the current list fails the row and is named in the
        // message.
        const int index = w.concordance_shared().concordance_page().calm_match_combo->findText(value);
        QVERIFY2(index >= 0, qPrintable(value));
        // Taken after the typing steps and directly before the choice, so a rise can come only
        // from the choice.
        const int revision = w.project_revision();
        w.concordance_shared().concordance_page().calm_match_combo->setCurrentIndex(index);
        // Entering or leaving the marker search marks the project dirty itself.
        if (w.concordance_part().concordance_area().between_markers_active() != last_marker) {
            last_marker = w.concordance_part().concordance_area().between_markers_active();
            QVERIFY(w.project_revision() > revision);
        }
    }
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->currentText(), shown);
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->count(), entries);
    // Checks the unchecked buttons as well as the checked one, so two checked at once would fail.
    for (QRadioButton *radio : {w.radio_equals, w.radio_starts_with, w.radio_ends_with, w.radio_anywhere}) {
        QCOMPARE(radio->isChecked(), radio->objectName() == checked_radio);
    }
    QCOMPARE(w.controls().check_partial_final_word->isChecked(), partial);
    QCOMPARE(w.concordance_part().concordance_area().between_markers_active(), markers);
    QCOMPARE(w.lineEdit->placeholderText(),
             markers ? QStringLiteral("Start marker \u2026 End marker") : QStringLiteral("Search the corpus\u2026"));
}

// Rebuilding the list on each keystroke would be wasted work and could disturb an open list or the
// choice, so it may happen only when the query turns from word to phrase or back.
void TestConcordancePage::typing_within_a_word_leaves_the_list_alone()
{
    Main &w = *window_;
    // Set before the spies exist, so that the first text does not count.
    w.lineEdit->setText(QStringLiteral("r"));
    // Refilling a combo box removes and inserts rows, so the two model spies together notice a
    // rebuild even if it ends with the same entries.
    QSignalSpy reset(w.concordance_shared().concordance_page().calm_match_combo->model(),
                     &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(w.concordance_shared().concordance_page().calm_match_combo->model(),
                       &QAbstractItemModel::rowsRemoved);
    // This signal is how a user's choice reaches the search state. A rebuild that let it out would
    // be taken for a choice.
    QSignalSpy chosen(w.concordance_shared().concordance_page().calm_match_combo.data(),
                      QOverload<int>::of(&QComboBox::currentIndexChanged));
    // The last text adds outer blanks, which change the query but not its kind.
    for (const QString &text : {QStringLiteral("re"), QStringLiteral("red"), QStringLiteral(" red ")}) {
        w.lineEdit->setText(text);
    }
    QCOMPARE(reset.count() + removed.count() + chosen.count(), 0);
    // The switch to a phrase rebuilds without a choice reaching the state.
    w.lineEdit->setText(QStringLiteral("red house"));
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->count(), 3);
    QCOMPARE(chosen.count(), 0);
    QVERIFY(!w.concordance_part().concordance_area().between_markers_active());
}

// Each visible button stands for a hidden check box that holds the setting. The test goes both
// ways: a click must reach the box, and a box set by code must show on the button.
void TestConcordancePage::option_buttons_mirror_their_check_boxes()
{
    Main &w = *window_;
    show_window();
    const std::vector<std::pair<QPushButton *, QAbstractButton *>> pairs{
        {w.concordance_shared().concordance_page().calm_case_option_button, w.controls().check_case_sensitive},
        {w.concordance_shared().concordance_page().calm_comments_option_button, w.controls().check_search_comments},
        {w.concordance_shared().concordance_page().calm_apostrophe_option_button,
         w.concordance_shared().concordance_page().check_keep_apostrophes},
    };
    QCOMPARE(w.concordance_shared().concordance_page().calm_case_option_button->accessibleName(),
             QStringLiteral("Case-sensitive"));
    QCOMPARE(w.concordance_shared().concordance_page().calm_case_option_button->toolTip(),
             QStringLiteral("Match uppercase and lowercase letters exactly"));
    QCOMPARE(w.concordance_shared().concordance_page().calm_apostrophe_option_button->text(),
             QStringLiteral("Join at apostrophes"));
    // An icon-only button shows no text, so its name and tool tip have to say what it does. The
    // apostrophe button has a caption, and the property is not set on it at all, hence isValid()
    // rather than toBool().
    QVERIFY(w.concordance_shared().concordance_page().calm_case_option_button->property("calmIconOnly").toBool());
    QVERIFY(
        !w.concordance_shared().concordance_page().calm_apostrophe_option_button->property("calmIconOnly").isValid());
    for (const auto &[button, box] : pairs) {
        QVERIFY(box->isHidden());
        // Counts the changes of this pair's box. With button and box wired to each other, an echo
        // would show as more than one signal for one click.
        QSignalSpy toggled(box, &QAbstractButton::toggled);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(box->isChecked() && button->isChecked());
        QCOMPARE(toggled.count(), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!box->isChecked() && !button->isChecked());
        box->setChecked(true);
        QVERIFY(button->isChecked());
        // One signal each for the two clicks and the direct setChecked(): three in all.
        QCOMPARE(toggled.count(), 3);
    }
    // The length limit belongs to the marker search, which is off in a new window, so its control
    // is hidden while the apostrophe option is shown.
    QVERIFY(w.concordance_shared().concordance_page().calm_marker_limit_control->isHidden());
    QVERIFY(!w.concordance_shared().concordance_page().calm_apostrophe_option_button->isHidden());
}

// In a new window the box shows words in place of a number, meaning that no limit is set.
void TestConcordancePage::marker_limit_spin_reads_its_range()
{
    QSpinBox *spin = window_->controls().calm_marker_limit_spin;
    QCOMPARE(spin->text(), QStringLiteral("Any length"));
    // Changing the limit has to count as a change to the project, so the revision is read before
    // the value is set.
    const int revision = window_->project_revision();
    spin->setValue(1);
    QCOMPARE(spin->text(), QStringLiteral("1 words"));
    QVERIFY(window_->project_revision() > revision);
    // The spin box clamps to its maximum: 12000 becomes 9999.
    spin->setValue(12000);
    QCOMPARE(spin->value(), 9999);
}

// The rows cover no result, one page with nothing checked, one page fully checked, and several
// pages partly checked. A page holds 1,000 rows, so 2,500 need the pager and 250 do not.
void TestConcordancePage::results_actions_follow_the_model_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("pager");
    QTest::addColumn<bool>("add");
    QTest::newRow("none") << 0 << 0 << "Select all"
                          << "" << false << false;
    QTest::newRow("250") << 250 << 0 << "Select all"
                         << "" << false << false;
    // With one page the button is a toggle, and it offers to deselect once all rows are checked.
    QTest::newRow("250 checked") << 250 << 250 << "Deselect all"
                                 << "250 selected" << false << true;
    // With several pages the caption is a plain "Select", since the button opens a menu rather
    // than toggling. Counts from a thousand up are shown with a separator.
    QTest::newRow("2,500 with 1,200 checked") << 2500 << 1200 << "Select"
                                              << "1,200 selected" << true << true;
}

void TestConcordancePage::results_actions_follow_the_model()
{
    QFETCH(int, rows);
    QFETCH(int, checked);
    QFETCH(QString, select);
    QFETCH(QString, label);
    QFETCH(bool, pager);
    QFETCH(bool, add);
    Main &w = *window_;
    ConcordanceTableModel *model = results(static_cast<std::size_t>(rows), w.table_results_concordance);
    for (int row = 0; row < checked; ++row) {
        // Done before the model is in the table, so the bar learns of these checks from the sync
        // call below. The row counts through the whole result, not the page: 1,200 checks go past
        // the first page of 1,000.
        model->set_result_check_state(row, Qt::Checked);
    }
    w.table_results_concordance->setModel(model);
    // Needed after setModel(): the bar takes its texts, its enabled commands and the pager from
    // the model now in the table.
    w.sync_calm_results_actions();
    QCOMPARE(w.concordance_shared().concordance_page().calm_select_results_button->text(), select);
    QCOMPARE(w.concordance_shared().concordance_page().calm_results_selection_label->text(), label);
    QCOMPARE(!w.controls().calm_concordance_pager->isHidden(), pager);
    QCOMPARE(w.controls().calm_add_to_clipboard_button->isEnabled(), add);
    // Clearing needs rows, while adding to the clipboard needs checked rows. With 250 rows and
    // none checked, the one is on and the other off.
    QCOMPARE(w.concordance_shared().concordance_page().calm_clear_results_button->isEnabled(), rows > 0);
    // The concordance table keeps its headings over an empty result.
    QVERIFY(!w.table_results_concordance->horizontalHeader()->isHidden());
    if (rows > 0) {
        QCOMPARE(w.concordance_shared().concordance_page().calm_select_all_results_action->text(),
                 QStringLiteral("Select all results (%1 rows)")
                     .arg(rows == 2500 ? QStringLiteral("2,500") : QString::number(rows)));
    }
    // One checked row more: the bar follows through the model's own signal.
    if (rows > checked) {
        // Rows 0 to checked - 1 are already checked, so the row with index checked is the first
        // free one: 1200 when 1,200 are checked.
        model->set_result_check_state(checked, Qt::Checked);
        QVERIFY(w.concordance_shared().concordance_page().calm_results_selection_label->text().endsWith(
            QStringLiteral(" selected")));
        QVERIFY(w.controls().calm_add_to_clipboard_button->isEnabled());
    }
}

// The page's own looks must not hide the window's focus ring: a keyboard user reaching a
// stop of the query row or the results bar by Tab sees that it has the focus.
void TestConcordancePage::each_stop_of_the_bars_shows_its_focus()
{
    Main &w = *window_;
    show_window();
    // A widget gets the keyboard focus only in an active window; being exposed is not enough.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    ConcordanceTableModel *model = results(20, w.table_results_concordance);
    // One checked row turns on the clipboard command, which would otherwise be disabled and could
    // not take the focus.
    model->set_result_check_state(0, Qt::Checked);
    w.table_results_concordance->setModel(model);
    w.sync_calm_results_actions();
    const QList<QWidget *> stops{w.concordance_shared().concordance_page().calm_match_combo.data(),
                                 w.concordance_part().calm_context_width_button.data(),
                                 w.concordance_shared().concordance_page().calm_select_results_button.data(),
                                 w.controls().calm_add_to_clipboard_button.data(),
                                 w.controls().calm_export_results_button.data(),
                                 w.concordance_shared().concordance_page().calm_clear_results_button.data()};
    for (QWidget *stop : stops) {
        QVERIFY(stop != nullptr && stop->isVisible() && stop->isEnabled());
        // Puts the focus elsewhere before the first picture, so that each stop is compared with
        // its own unfocused look and not left focused from the round before.
        w.lineEdit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage unfocused = stop->grab().toImage();
        // The tab reason matters, as a focus ring may be drawn for the keyboard and left out for
        // the mouse.
        stop->setFocus(Qt::TabFocusReason);
        // Gives the focus change time to reach the widget's look before the second picture is
        // taken.
        QCoreApplication::processEvents();
        // Checked before the pictures, so a stop that cannot take the focus is told apart from one
        // that takes it without showing it.
        QVERIFY2(stop->hasFocus(), qPrintable(stop->objectName()));
        QVERIFY2(stop->grab().toImage() != unfocused, qPrintable(stop->objectName()));
    }
}

// 1,001 rows are the fewest that need a second page: 1,000 on the first and one on the second.
void TestConcordancePage::pager_turns_pages()
{
    Main &w = *window_;
    ConcordanceTableModel *model = results(1001, w.table_results_concordance);
    w.table_results_concordance->setModel(model);
    w.sync_calm_results_actions();
    QVERIFY(!w.controls().calm_concordance_pager->isHidden());
    QCOMPARE(w.concordance_shared().concordance_page().calm_concordance_page_label->text(),
             QStringLiteral("Page 1 of 2  \u00b7  Results 1\u20131,000 of 1,001"));
    QVERIFY(!w.concordance_shared().concordance_page().calm_concordance_previous_page->isEnabled() &&
            w.concordance_shared().concordance_page().calm_concordance_next_page->isEnabled());
    // Selects a row so that turning the page has something to drop: the same row number on the
    // next page is a different result.
    w.table_results_concordance->selectRow(3);
    QTest::mouseClick(w.concordance_shared().concordance_page().calm_concordance_next_page, Qt::LeftButton);
    QCOMPARE(w.concordance_shared().concordance_page().calm_concordance_page_label->text(),
             QStringLiteral("Page 2 of 2  \u00b7  Results 1,001\u20131,001 of 1,001"));
    QVERIFY(w.concordance_shared().concordance_page().calm_concordance_previous_page->isEnabled() &&
            !w.concordance_shared().concordance_page().calm_concordance_next_page->isEnabled());
    QVERIFY(w.table_results_concordance->selectionModel()->selectedRows().isEmpty());
    // The argument is a step, not a page number, and the target is held within the pages. From the
    // last page, five forward changes nothing and gives false; three back stops at the first page
    // and gives true.
    QVERIFY(!w.concordance_part().concordance_area().change_page(5));
    QVERIFY(w.concordance_part().concordance_area().change_page(-3));
    QCOMPARE(model->page_index(), 0);

    // Exactly one page hides the pager; so does a table without a concordance model.
    w.table_results_concordance->setModel(results(1000, w.table_results_concordance));
    w.sync_calm_results_actions();
    QVERIFY(w.controls().calm_concordance_pager->isHidden());
    w.table_results_concordance->setModel(nullptr);
    w.sync_calm_results_actions();
    QVERIFY(w.controls().calm_concordance_pager->isHidden());
    // Without a model there is no page to turn, and the call reports that nothing changed.
    QVERIFY(!w.concordance_part().concordance_area().change_page(1));
}

// With a single page the button acts at once, without a menu, and its caption tells which way the
// next click goes.
void TestConcordancePage::select_button_toggles_one_page()
{
    Main &w = *window_;
    show_window();
    ConcordanceTableModel *model = results(250, w.table_results_concordance);
    w.table_results_concordance->setModel(model);
    w.sync_calm_results_actions();
    // Nothing is checked yet, so the click checks all 250; the second click finds all of them
    // checked and clears them.
    QTest::mouseClick(w.concordance_shared().concordance_page().calm_select_results_button, Qt::LeftButton);
    QCOMPARE(model->checked_count(), int64_t(250));
    QCOMPARE(w.concordance_shared().concordance_page().calm_results_selection_label->text(),
             QStringLiteral("250 selected"));
    QCOMPARE(w.concordance_shared().concordance_page().calm_select_results_button->text(),
             QStringLiteral("Deselect all"));
    QTest::mouseClick(w.concordance_shared().concordance_page().calm_select_results_button, Qt::LeftButton);
    QCOMPARE(model->checked_count(), int64_t(0));
    QCOMPARE(w.concordance_shared().concordance_page().calm_results_selection_label->text(), QString());
    // A request that changes nothing sends no model signal but still refreshes.
    QSignalSpy changed(model, &ConcordanceTableModel::itemChanged);
    // Nothing is checked at this point, so the call reports no change.
    QVERIFY(!w.concordance_part().concordance_area().set_all_checked(false));
    QCOMPARE(changed.count(), 0);
    // Both ways of checking have to cope with a table that has no model, and report no change.
    w.table_results_concordance->setModel(nullptr);
    QVERIFY(!w.concordance_part().concordance_area().set_all_checked(true));
    QVERIFY(!w.concordance_part().concordance_area().set_page_checked(true));
}

// With several pages the user has to say whether the page or the whole result is meant, so the
// button opens a menu, and opening it checks nothing.
void TestConcordancePage::selection_menu_over_several_pages()
{
    Main &w = *window_;
    show_window();
    ConcordanceTableModel *model = results(2500, w.table_results_concordance);
    w.table_results_concordance->setModel(model);
    w.sync_calm_results_actions();
    QVERIFY(
        w.concordance_shared().concordance_page().calm_select_results_button->property("calmChevronVisible").toBool());
    // Called directly in place of a click. It returns while the menu is still open, which the next
    // check relies on.
    QVERIFY(w.handle_calm_select_results_button());
    QVERIFY(w.concordance_shared().concordance_page().calm_results_selection_menu->isVisible());
    QCOMPARE(model->checked_count(), int64_t(0));
    w.concordance_shared().concordance_page().calm_results_selection_menu->hide();

    // All 2,500 rows are checked, then the second page's 1,000 are cleared, which leaves 1,500.
    w.concordance_shared().concordance_page().calm_select_all_results_action->trigger();
    QVERIFY(w.concordance_part().concordance_area().change_page(1));
    w.concordance_shared().concordance_page().calm_deselect_current_page_action->trigger();
    QCOMPARE(w.concordance_shared().concordance_page().calm_results_selection_label->text(),
             QStringLiteral("1,500 selected"));
    // The page actions look at the current page alone: nothing on it is checked, so there is
    // something to select and nothing to deselect, although 1,500 rows are checked elsewhere.
    QVERIFY(w.concordance_shared().concordance_page().calm_select_current_page_action->isEnabled());
    QVERIFY(!w.concordance_shared().concordance_page().calm_deselect_current_page_action->isEnabled());
    // Moves on to the third and last page, which holds the remaining 500 of 2,500. The page
    // action's text follows the page; the other keeps the total.
    QVERIFY(w.concordance_part().concordance_area().change_page(1));
    QCOMPARE(w.concordance_shared().concordance_page().calm_select_current_page_action->text(),
             QStringLiteral("Select current page (500 rows)"));
    QCOMPARE(w.concordance_shared().concordance_page().calm_select_all_results_action->text(),
             QStringLiteral("Select all results (2,500 rows)"));
}

// Uses a plain table and model of its own, because the concordance table is the exception that
// keeps its headings when empty.
void TestConcordancePage::header_refresh_connects_once()
{
    Main &w = *window_;
    QTableView table;
    QStandardItemModel model(0, 2);
    table.setModel(&model);
    QVERIFY(!w.concordance_shared().sync_result_table_header(&table));
    QVERIFY(table.horizontalHeader()->isHidden());
    // The second call on the same table and model must leave the header as the first did; the
    // header is refreshed often.
    QVERIFY(!w.concordance_shared().sync_result_table_header(&table));
    model.appendRow({new QStandardItem(QStringLiteral("a")), new QStandardItem(QStringLiteral("b"))});
    // No call stands between the new row and this check: after the first refresh the header
    // follows the model's own signals, here and for the removal below.
    QVERIFY(!table.horizontalHeader()->isHidden());
    model.removeRow(0);
    QVERIFY(table.horizontalHeader()->isHidden());
    // A missing table is accepted and gives false.
    QVERIFY(!w.concordance_shared().sync_result_table_header(nullptr));
}

// Follows the widths from the automatic fit through a user's drag, the delayed save and the reset.
// A fit is never taken for a user's choice; a drag is.
void TestConcordancePage::column_widths_are_fitted_remembered_and_reset()
{
    Main &w = *window_;
    show_window();
    w.table_results_concordance->setModel(results(20, w.table_results_concordance));
    QVERIFY(w.concordance_part().concordance_area().fit_concordance_columns_to_viewport());
    QHeaderView *header = w.table_results_concordance->horizontalHeader();
    const int available = w.table_results_concordance->viewport()->width();
    QCOMPARE(header->sectionSize(0), 110);
    // The two context columns share what is left after 570 for the others, but never less than 280
    // together: a viewport of 1200 gives them 630, one of 800 gives 280 because 230 would be too
    // little.
    QCOMPARE(header->sectionSize(1) + header->sectionSize(3), std::max(280, available - 570));
    // The fit itself resizes sections, and the page must not record that as widths chosen by the
    // user.
    QVERIFY(!w.concordance_part().concordance_area().column_proportions());
    QCOMPARE(header->sectionResizeMode(6), QHeaderView::Interactive);

    // A drag: the layout in memory follows each step; the store waits for the pause.
    header->resizeSection(2, 200);
    // resizeSection() sends the same signal as a drag with the mouse. Two steps in a row stand for
    // a drag in progress, during which nothing may be written yet.
    header->resizeSection(2, 220);
    QVERIFY(w.concordance_part().concordance_area().column_proportions().has_value());
    QVERIFY(w.concordance_part().concordance_area().column_save_timer()->isActive());
    QVERIFY(!Main::window_preferences()->contains(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY));
    // A copy, so that the stored text and the later fit can be compared with the widths as they
    // were right after the drag.
    const auto remembered = *w.concordance_part().concordance_area().column_proportions();
    // The spy watches the save timer and is set up before the event loop runs again, so the
    // timeout cannot be missed.
    QSignalSpy saved(w.concordance_part().concordance_area().column_save_timer(), &QTimer::timeout);
    QVERIFY(saved.wait(2000));
    const QString stored = Main::window_preferences()->value(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY).toString();
    // Stored as one compact array without blanks, in the form that the next window reads back.
    QVERIFY(stored.startsWith(QLatin1Char('[')) && !stored.contains(QLatin1Char(' ')));
    QCOMPARE(stored, veldran::window::format_concordance_column_proportions(remembered));
    const auto read_back = *w.concordance_part().concordance_area().stored_concordance_column_proportions();
    for (std::size_t column = 0; column < read_back.size(); ++column) {
        // Compared with a tolerance, because a number written as text and read again may differ in
        // its last digits.
        QVERIFY(qFuzzyCompare(read_back[column], remembered[column]));
    }
    // A fit never changes what is remembered.
    QVERIFY(w.concordance_part().concordance_area().fit_concordance_columns_to_viewport());
    // Exact equality is right here: the values in memory have not gone through text and must not
    // have been touched.
    QCOMPARE(*w.concordance_part().concordance_area().column_proportions(), remembered);

    // Starts a new delayed save, so that the reset meets one that is still waiting.
    header->resizeSection(0, 150);
    QVERIFY(w.concordance_part().concordance_area().column_save_timer()->isActive());
    w.concordance_shared().reset_concordance_column_widths();
    // The reset has to stop the timer as well as remove the key; a save still waiting would write
    // the old widths back a moment later.
    QVERIFY(!w.concordance_part().concordance_area().column_save_timer()->isActive());
    QVERIFY(!w.concordance_part().concordance_area().column_proportions());
    QVERIFY(!Main::window_preferences()->contains(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY));
    QCOMPARE(header->sectionSize(0), 110);
    // Exactly one message in the whole test: neither the fit nor the save shows one.
    QCOMPARE(toasts_, QStringList{QStringLiteral("Dududividur column widths reset.")});

    // Without seven sections nothing is fitted, and the pending flag still clears.
    w.table_results_concordance->setModel(nullptr);
    w.concordance_part().concordance_area().schedule_concordance_column_fit();
    // The fit is put off to a later moment and marked as pending until it has run. Calling the fit
    // directly stands in for that moment.
    QVERIFY(w.concordance_part().concordance_area().column_fit_pending());
    QVERIFY(!w.concordance_part().concordance_area().fit_concordance_columns_to_viewport());
    QVERIFY(!w.concordance_part().concordance_area().column_fit_pending());
}

void TestConcordancePage::stored_column_widths_are_read_at_start_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("kept");
    // The seven numbers are taken as proportions and need not add up to one, so plain pixel widths
    // are accepted.
    QTest::newRow("pixel widths") << "[110,215,160,215,170,75,55]" << true;
    // The table has seven columns, so a list one short is refused as a whole rather than filled
    // up.
    QTest::newRow("six entries") << "[1,1,1,1,1,1]" << false;
    QTest::newRow("not JSON") << "wide" << false;
    // A truth value is no width, though a reading that takes it as 1 finds all seven positive.
    QTest::newRow("true as a width") << "[110,215,160,true,170,75,55]" << false;
}

// The window from init() was built before the value was stored, so it has to go and a second one
// be built. It goes first, so that nothing it does while closing can touch the value under test.
void TestConcordancePage::stored_column_widths_are_read_at_start()
{
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    window_.reset();
    Main::window_preferences()->setValue(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY, stored);
    window_ = std::make_unique<Main>();
    QCOMPARE(window_->concordance_part().concordance_area().column_proportions().has_value(), kept);
    // Reading never rewrites the stored value.
    QCOMPARE(Main::window_preferences()->value(Main::CONCORDANCE_COLUMN_PROPORTIONS_KEY).toString(), stored);
}

// The popover edits a draft. The applied values live in two other boxes, one for characters and
// one for words, and context_mode says which of them counts; only Apply carries the draft over.
void TestConcordancePage::context_popover_drafts_and_applies()
{
    Main &w = *window_;
    show_window();
    // The box in the popover, shared by both units. It shows the draft for the unit chosen there.
    auto *value = qobject_cast<QSpinBox *>(w.controls().calm_context_value_spin.data());
    QCOMPARE(w.concordance_part().calm_context_width_button->text(),
             QStringLiteral("Context \u00b7 80 characters/side"));
    QTest::mouseClick(w.concordance_part().calm_context_width_button, Qt::LeftButton);
    QVERIFY(w.controls().calm_context_popover->isVisible());
    QVERIFY(w.controls().calm_context_characters_button->isChecked());
    QCOMPARE(value->value(), 80);

    // Switching the unit loads that unit's applied value, with no signal from the box.
    QSignalSpy value_changes(value, QOverload<int>::of(&QSpinBox::valueChanged));
    // Loads both the range and the value for words: 10 within 1 to 200. With no signal sent, the
    // switch cannot be taken for a number typed by the user.
    QTest::mouseClick(static_cast<QPushButton *>(w.controls().calm_context_words_button.data()), Qt::LeftButton);
    QCOMPARE(value->value(), 10);
    QCOMPARE(value->minimum(), 1);
    QCOMPARE(value->maximum(), 200);
    QCOMPARE(value_changes.count(), 0);
    // Closing without Apply drops the draft.
    w.concordance_part().toggle_calm_context_popover();
    QVERIFY(!w.controls().calm_context_popover->isVisible());
    // Opening the popover again starts from the applied setting, so the characters button is
    // checked although words was chosen just before closing.
    w.concordance_part().toggle_calm_context_popover();
    QVERIFY(w.controls().calm_context_characters_button->isChecked());

    QTest::mouseClick(static_cast<QPushButton *>(w.controls().calm_context_words_button.data()), Qt::LeftButton);
    // Read after the draft has been made, so the rise below comes from Apply.
    const int revision = w.project_revision();
    QTest::mouseClick(static_cast<QPushButton *>(w.controls().calm_context_apply_button.data()), Qt::LeftButton);
    QCOMPARE(w.concordance_shared().context_mode, QStringLiteral("words"));
    QCOMPARE(w.concordance_part().calm_context_width_button->text(), QStringLiteral("Context \u00b7 10 words/side"));
    QVERIFY(w.project_revision() > revision);
    // Each unit keeps its own number, so applying 10 words leaves the 80 characters for a later
    // switch back.
    QCOMPARE(w.controls().spin_context_chars->value(), 80);
    QVERIFY(!w.controls().calm_context_popover->isVisible());

    // A change to the applied box reaches the button's caption without the popover, and a single
    // word is written in the singular.
    w.controls().spin_context_words->setValue(1);
    QCOMPARE(w.concordance_part().calm_context_width_button->text(), QStringLiteral("Context \u00b7 1 word/side"));

    // Reset loads the default draft; only Apply makes it the setting, words kept.
    w.concordance_part().toggle_calm_context_popover();
    QTest::mouseClick(static_cast<QPushButton *>(w.controls().calm_context_reset_button.data()), Qt::LeftButton);
    QVERIFY(w.controls().calm_context_characters_button->isChecked());
    QCOMPARE(value->value(), 80);
    // The applied mode is still words after Reset, which shows that Reset touched the draft alone.
    QCOMPARE(w.concordance_shared().context_mode, QStringLiteral("words"));
    w.concordance_part().apply_calm_context_width();
    QCOMPARE(w.concordance_shared().context_mode, QStringLiteral("characters"));
    QCOMPARE(w.controls().spin_context_words->value(), 1);

    // With a search on screen the change goes to its results: while it runs, the unit
    // waits for them.
    QThread search;
    // A started thread with no work sits in its event loop, so it counts as running for as long as
    // the test needs.
    search.start();
    w.concordance_part().concordance_area().set_search_thread(&search);
    // Both are needed to look like a search in progress: the running thread and a last request to
    // apply the change to.
    w.concordance_shared().last_concordance_request = Main::ConcordanceRequest();
    w.concordance_part().toggle_calm_context_popover();
    QTest::mouseClick(static_cast<QPushButton *>(w.controls().calm_context_words_button.data()), Qt::LeftButton);
    w.concordance_part().apply_calm_context_width();
    // A QThread must not be destroyed while it runs, so it is stopped and awaited before this
    // function ends.
    search.quit();
    search.wait();
    // The window outlives the local thread until cleanup(), so it must not be left with a pointer
    // to it.
    w.concordance_part().concordance_area().set_search_thread(nullptr);
    // The unit is held back, not dropped. If nothing were pending, value_or() would give an empty
    // text and the comparison would fail.
    QCOMPARE(w.concordance_part().concordance_area().pending_context().value_or(QString()), QStringLiteral("words"));
}

void TestConcordancePage::progress_line_spans_the_bar()
{
    Main &w = *window_;
    show_window();
    w.resize(1200, 800);
    // Lets the layout settle after the resize, since the line takes its width from the bar.
    QTest::qWait(0);
    QProgressBar *progress = w.concordance_shared().concordance_page().calm_concordance_progress;
    // The line is laid over the bar by hand, at its left edge, 34 pixels down and 3 high, and as
    // wide as the bar itself.
    QCOMPARE(progress->geometry(),
             QRect(0, 34, w.concordance_shared().concordance_page().calm_results_actions->width(), 3));
    // Lying over the bar, the line must let clicks through to whatever is beneath it.
    QVERIFY(progress->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Supplies main() with a QApplication, which widgets need. The include after it brings in the
// generated meta-object code, required because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestConcordancePage)
#include "test_concordance_page.moc"
