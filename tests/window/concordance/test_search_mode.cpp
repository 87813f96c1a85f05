/*
 * Drives a real `Main` window through search mode and apostrophe rule changes, then reads back the
 * state of its controls. The search mode tests play short scripts of typing, radio choices, marker
 * switches and clicks, and compare the radios, the partial-word box, the label and the remembered
 * single-token mode with the expected end state. The apostrophe tests change one project-wide rule
 * from several sources and check that the shared flag, its mirrored controls, the stored request
 * and the project's dirty mark agree. Each data row runs against its own window, so a row's script
 * has to set up everything it relies on.
 */
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/project/project_part.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "window/concordance/concordance_area.h"
#include "window/transcript/transcript_area.h"

#include "resources/veldran_resources.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Qt Test runs the private slots by name: initTestCase once, init and cleanup around each data
// row, and a slot ending in _data as the table for the slot without that ending. Renaming one half
// of such a pair separates the test from its rows.
class TestSearchMode : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mode_follows_the_query_data();
    void mode_follows_the_query();
    void exclude_exact_is_never_on();
    void apostrophe_rule_reaches_every_control_data();
    void apostrophe_rule_reaches_every_control();
    void apostrophe_rule_updates_the_shown_workspace_data();
    void apostrophe_rule_updates_the_shown_workspace();
    void word_list_button_offers_the_other_rule();

private:
    // Finds a mode radio by object name, so that data rows can name radios as plain text. The
    // pointer is borrowed from window_ and dies with it.
    QRadioButton *radio(const QString &name) const;
    // Declared before window_, so that members destroyed in reverse order take down any remaining
    // window before the directory is removed.
    QTemporaryDir config_home_;
    // Holds a window only between init and cleanup.
    std::unique_ptr<Main> window_;
};

void TestSearchMode::initTestCase()
{
    // If initTestCase fails, Qt Test runs none of the tests, so no window is ever built without
    // the temporary directory.
    QVERIFY(config_home_.isValid());
    // Must run before the first Main is built, so that settings looked up through this variable
    // come from the empty temporary directory and not from the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestSearchMode::init() { window_ = std::make_unique<Main>(); }

// Destroys the old window before the next init. Without this, make_unique would build the new
// window while the previous one was still alive.
void TestSearchMode::cleanup() { window_.reset(); }

QRadioButton *TestSearchMode::radio(const QString &name) const
{
    Main &w = *window_;
    for (QRadioButton *each : {w.radio_equals, w.radio_starts_with, w.radio_ends_with, w.radio_anywhere}) {
        if (each->objectName() == name) {
            return each;
        }
    }
    // Reached when no radio has the name. The "radio:" step uses the result at once, so a script
    // must name one of the four radios above.
    return nullptr;
}

void TestSearchMode::mode_follows_the_query_data()
{
    // Steps: "type:<query>", "radio:<name>", "none" (no radio checked), "markers:on|off",
    // "partial" (click the partial-word box).
    QTest::addColumn<QStringList>("steps");
    // Object name of the one radio expected to be checked at the end.
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("radios_enabled");
    QTest::addColumn<bool>("partial_enabled");
    QTest::addColumn<bool>("partial_checked");
    QTest::addColumn<QString>("label");
    // Object name of the mode kept aside for single-token queries. It is written on entering a
    // phrase, so choosing a radio while a single token is typed leaves it at radio_equals.
    QTest::addColumn<QString>("remembered");

    const QString exact = QStringLiteral("Exact phrase search");
    // An empty query counts as a single token: the radios stay usable and the partial-word box
    // stays off.
    QTest::newRow("empty query") << QStringList{"type:"} << "radio_equals" << true << false << false << ""
                                 << "radio_equals";
    QTest::newRow("spaces only") << QStringList{"type:   "} << "radio_equals" << true << false << false << ""
                                 << "radio_equals";
    // Outer spaces do not split the query, so radio_anywhere survives. It is not remembered
    // either, because no phrase was entered.
    QTest::newRow("a word with spaces around")
        << QStringList{"radio:radio_anywhere", "type: red "} << "radio_anywhere" << true << false << false << ""
        << "radio_equals";
    QTest::newRow("apostrophe and hyphen stay one token")
        << QStringList{"radio:radio_ends_with", "type:don't-know"} << "radio_ends_with" << true << false << false << ""
        << "radio_equals";
    // Each separator gets its own row and must break the text into two tokens. The phrase then
    // forces radio_equals, disables the radios and remembers radio_starts_with for later.
    for (const auto &[name, gap] : {std::pair<const char *, const char *>{"space", " "},
                                    {"tab", "\t"},
                                    {"line feed", "\n"},
                                    {"no-break space", "\u00a0"},
                                    {"unit separator", "\u001f"}}) {
        QTest::newRow(qPrintable(QStringLiteral("a %1 makes a phrase").arg(QLatin1String(name))))
            << QStringList{"radio:radio_starts_with", QStringLiteral("type:red") + QLatin1String(gap) + "house"}
            << "radio_equals" << false << true << false << exact << "radio_starts_with";
    }
    // "red house" remembers radio_starts_with and checks radio_equals. "red house door" is still a
    // phrase, so the forced radio_equals must not overwrite the remembered mode. The final "red"
    // then brings radio_starts_with back.
    QTest::newRow("back from a phrase") << QStringList{"radio:radio_starts_with", "type:red", "type:red house",
                                                       "type:red house door", "type:red"}
                                        << "radio_starts_with" << true << false << false << ""
                                        << "radio_starts_with";
    // radio_anywhere is checked while the phrase is already active. The next edit puts
    // radio_equals back, and the remembered mode stays radio_ends_with, as it was on entering the
    // phrase.
    QTest::newRow("a longer phrase keeps the remembered mode")
        << QStringList{"radio:radio_ends_with", "type:red house", "radio:radio_anywhere", "type:red house door"}
        << "radio_equals" << false << true << false << exact << "radio_ends_with";
    // With no checked radio to remember, entering a phrase falls back to radio_equals, so there is
    // always a mode to return to.
    QTest::newRow("no radio checked remembers equals")
        << QStringList{"none", "type:red house"} << "radio_equals" << false << true << false << exact << "radio_equals";
    QTest::newRow("partial final word allowed")
        << QStringList{"type:red house", "partial"} << "radio_equals" << false << true << true
        << "Phrase search \u00b7 partially typed final word allowed"
        << "radio_equals";
    // Going back to one token clears the box as well as disabling it, so the choice does not carry
    // over.
    QTest::newRow("partial box cleared by a single token")
        << QStringList{"type:red house", "partial", "type:red"} << "radio_equals" << true << false << false << ""
        << "radio_equals";
    // The phrase has already checked radio_equals and remembered radio_anywhere. Marker mode then
    // clears and disables the partial-word box, and "[ ]", which has a space inside, changes
    // neither the label nor the radios.
    QTest::newRow("between markers ignores the text")
        << QStringList{"radio:radio_anywhere", "type:red house", "partial", "markers:on", "type:[ ]"} << "radio_equals"
        << false << false << false << "Between marker search"
        << "radio_anywhere";
    // No phrase was entered, so the checked radio_anywhere stays as it is and is only disabled.
    QTest::newRow("between markers keeps the checked radio")
        << QStringList{"radio:radio_anywhere", "type:red", "markers:on"} << "radio_anywhere" << false << false << false
        << "Between marker search"
        << "radio_equals";
    // The text is still "red house" when the markers go off, so the phrase is entered a second
    // time, now with radio_equals checked. That replaces the remembered radio_starts_with, and the
    // final "red" restores radio_equals.
    QTest::newRow("leaving markers into a phrase remembers equals")
        << QStringList{"radio:radio_starts_with", "type:red house", "markers:on", "markers:off", "type:red", }
        << "radio_equals" << true << false << false << ""
        << "radio_equals";
}

void TestSearchMode::mode_follows_the_query()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, checked);
    QFETCH(bool, radios_enabled);
    QFETCH(bool, partial_enabled);
    QFETCH(bool, partial_checked);
    QFETCH(QString, label);
    QFETCH(QString, remembered);
    Main &w = *window_;
    for (const QString &step : steps) {
        // Takes everything after the first colon, spaces included, so " red " reaches the field
        // unchanged. Steps without a colon give an empty value.
        const QString value = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("type:"))) {
            // No refresh is called here: the edit alone has to bring the search mode up to date.
            w.lineEdit->setText(value);
        } else if (step.startsWith(QLatin1String("radio:"))) {
            // setChecked also works on a disabled radio, where click() would do nothing. The row
            // that picks a radio during a phrase depends on this.
            radio(value)->setChecked(true);
        } else if (step == QLatin1String("none")) {
            for (QRadioButton *each : {w.radio_equals, w.radio_starts_with, w.radio_ends_with, w.radio_anywhere}) {
                // An auto-exclusive group refuses to uncheck its checked button, so the rule is
                // lifted for the moment it takes to clear each radio.
                each->setAutoExclusive(false);
                each->setChecked(false);
                each->setAutoExclusive(true);
            }
        } else if (step.startsWith(QLatin1String("markers:"))) {
            w.concordance_part().concordance_area().set_between_markers_active(value == QLatin1String("on"));
            // The line above sets the flag on the area directly, and this call applies it to the
            // controls.
            w.update_search_mode();
        } else if (step == QLatin1String("partial")) {
            // click() is ignored on a disabled box, so this step has an effect only after a phrase
            // has enabled it.
            w.controls().check_partial_final_word->click();
        }
    }
    for (QRadioButton *each : {w.radio_equals, w.radio_starts_with, w.radio_ends_with, w.radio_anywhere}) {
        // Comparing all four radios also proves that no second one is checked.
        QCOMPARE(each->isChecked(), each->objectName() == checked);
        QCOMPARE(each->isEnabled(), radios_enabled);
    }
    QCOMPARE(w.controls().check_partial_final_word->isEnabled(), partial_enabled);
    QCOMPARE(w.controls().check_partial_final_word->isChecked(), partial_checked);
    QCOMPARE(w.concordance_shared().concordance_page().phrase_search_label->text(), label);
    // Guards the next line, which dereferences the option. A failed QVERIFY leaves the function at
    // once.
    QVERIFY(!w.concordance_part().concordance_area().single_token_match_option().isNull());
    QCOMPARE(w.concordance_part().concordance_area().single_token_match_option()->objectName(), remembered);
    const bool markers = w.concordance_part().concordance_area().between_markers_active();
    QCOMPARE(w.concordance_shared().concordance_page().check_keep_apostrophes->isEnabled(), !markers);
    // isHidden() is used because the window is never shown, so isVisible() would be false for
    // every control. The box holds the state but stays hidden in all modes, while the option
    // button is what marker mode hides.
    QVERIFY(w.concordance_shared().concordance_page().check_keep_apostrophes->isHidden());
    QCOMPARE(w.concordance_shared().concordance_page().calm_apostrophe_option_button->isHidden(), markers);
    // Marker mode swaps the two controls: the marker limit appears exactly when the apostrophe
    // button goes.
    QCOMPARE(w.concordance_shared().concordance_page().calm_marker_limit_control->isHidden(), !markers);
    QCOMPARE(w.concordance_shared().concordance_page().check_keep_apostrophes->toolTip(),
             markers ? QStringLiteral("Between Markers reads both markers literally, so this setting does not apply")
                     : QStringLiteral("On: treat an apostrophe form as one word. Off: count each separated part as a "
                                      "word. This applies throughout the project"));
}

// Forces the box on twice and expects the next mode change to turn it off and disable it, once
// through a radio and once through the text.
void TestSearchMode::exclude_exact_is_never_on()
{
    Main &w = *window_;
    w.controls().check_exclude_exact->setEnabled(true);
    w.controls().check_exclude_exact->setChecked(true);
    w.radio_anywhere->setChecked(true);
    QVERIFY(!w.controls().check_exclude_exact->isChecked());
    QVERIFY(!w.controls().check_exclude_exact->isEnabled());
    // Armed again, since otherwise the second half would pass on the result of the first.
    w.controls().check_exclude_exact->setEnabled(true);
    w.controls().check_exclude_exact->setChecked(true);
    w.lineEdit->setText(QStringLiteral("red house"));
    QVERIFY(!w.controls().check_exclude_exact->isChecked());
    QVERIFY(!w.controls().check_exclude_exact->isEnabled());
}

void TestSearchMode::apostrophe_rule_reaches_every_control_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("how");  // "click" the search box, else the source given
    QTest::addColumn<bool>("after");
    // Used only as a flag: above 0 means that a new schedule must have run.
    QTest::addColumn<int>("rescheduled");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("search box turns it on") << false << "click" << true << 1 << true;
    QTest::newRow("word list turns it on") << false << "word_list" << true << 1 << true;
    // Setting the value it already has schedules nothing, yet the project still becomes dirty.
    QTest::newRow("same value from a workspace") << true << "sequences" << true << 0 << true;
    // "restore" schedules even when the value is unchanged and leaves the project clean, and
    // "clear" below does the same with a changed value. The sources above them mark the project
    // dirty.
    QTest::newRow("restore of the same value") << false << "restore" << false << 1 << false;
    QTest::newRow("clear with the rule on") << true << "clear" << false << 1 << false;
}

void TestSearchMode::apostrophe_rule_reaches_every_control()
{
    QFETCH(bool, before);
    QFETCH(QString, how);
    QFETCH(bool, after);
    QFETCH(int, rescheduled);
    QFETCH(bool, dirty);
    Main &w = *window_;
    // The word list's own controls, and the rule buttons of the sequences and statistics
    // pages.
    QCheckBox *word_list_box = w.controls().check_keep_apostrophes_word_list;
    QPushButton *sequence_button = w.controls().sequence_apostrophe_rule_button.data();
    QPushButton *statistics_button = w.controls().statistics_apostrophe_rule_button.data();
    QAction *action = w.controls().action_word_list_apostrophes;
    // Sets the starting value before the spies exist, so its own toggles are not counted. It also
    // has to come before the fake key, which the schedule from "clear" would empty.
    w.update_apostrophe_setting(before, QStringLiteral("clear"));
    // A schedule empties the accepted figures; a fake accepted key shows whether one ran.
    w.transcript_part().transcript_area().speaker_figures_key() = TranscriptArea::SpeakerTooltipKey{-7, false};
    // The dirty mark checked at the end can then come only from the change under test.
    w.project_part().mark_project_clean();

    QSignalSpy box_signals(w.concordance_shared().concordance_page().check_keep_apostrophes, &QCheckBox::toggled);
    QSignalSpy word_list_signals(word_list_box, &QCheckBox::toggled);
    QSignalSpy sequence_signals(sequence_button, &QPushButton::toggled);
    QSignalSpy statistics_signals(statistics_button, &QPushButton::toggled);
    QSignalSpy action_signals(action, &QAction::toggled);
    if (how == QLatin1String("click")) {
        w.concordance_shared().concordance_page().check_keep_apostrophes->click();
    } else {
        // Passes the source name on, which decides about scheduling and the dirty mark even when
        // the value is the same.
        w.update_apostrophe_setting(after, how);
    }
    QCOMPARE(w.shared_state.keep_apostrophe_forms, after);
    QCOMPARE(w.concordance_shared().concordance_page().check_keep_apostrophes->isChecked(), after);
    QCOMPARE(word_list_box->isChecked(), after);
    QCOMPARE(sequence_button->isChecked(), after);
    QCOMPARE(statistics_button->isChecked(), after);
    QCOMPARE(action->isChecked(), after);
    QCOMPARE(w.concordance_shared().concordance_page().calm_apostrophe_option_button->isChecked(), after);
    // Only a click on the search box itself was heard; no mirror called back.
    QCOMPARE(box_signals.count(), how == QLatin1String("click") ? 1 : 0);
    // Counts cannot be negative, so a sum of 0 proves that all four are 0. A mirror that emitted
    // toggled could feed the change back into the update that caused it.
    QCOMPARE(word_list_signals.count() + sequence_signals.count() + statistics_signals.count() + action_signals.count(),
             0);
    // The key is optional: emptied means that a schedule ran, and still holding the fake key means
    // that none did.
    QCOMPARE(!w.transcript_part().transcript_area().speaker_figures_key(), rescheduled > 0);
    QCOMPARE(w.shared_state.project_dirty, dirty);
}

void TestSearchMode::apostrophe_rule_updates_the_shown_workspace_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("texts");
    QTest::addColumn<bool>("request");
    // Expected refreshes in order. An empty list means that the word list must not turn stale.
    QTest::addColumn<QStringList>("refreshes");
    QTest::newRow("word list with texts") << "tab_6" << 1 << false << QStringList{"word list stale"};
    QTest::newRow("word list without texts") << "tab_6" << 0 << false << QStringList{};
    QTest::newRow("transcript without an open text") << "tab_7" << 1 << false << QStringList{};
    QTest::newRow("concordance without results") << "tab_5" << 1 << false << QStringList{};
    QTest::newRow("concordance with results") << "tab_5" << 1 << true << QStringList{};
}

void TestSearchMode::apostrophe_rule_updates_the_shown_workspace()
{
    QFETCH(QString, page);
    QFETCH(int, texts);
    QFETCH(bool, request);
    QFETCH(QStringList, refreshes);
    Main &w = *window_;
    for (int index = 0; index < texts; ++index) {
        // Names the texts t0, t1 and so on, which makes "t0" in the stored request below a text of
        // the project.
        w.import_shared().add_corpus_file_item(QStringLiteral("t%1").arg(index));
    }
    QStringList calls;
    // A list generated under the old rule turns stale once the rule changes.
    w.word_list_part().word_list_area().set_generated_scope(w.concordance_shared().word_list_generation_scope());
    if (request) {
        Main::ConcordanceRequest stored;
        stored.query_pattern = QStringLiteral("red");
        // Holds the old rule, a hint naming candidate texts and one unrelated option, so the check
        // below can tell what is rewritten, dropped and kept.
        stored.options = {{"keep_apostrophe_forms", false}, {"_candidate_file_names", {"t0"}}, {"case", true}};
        w.concordance_shared().last_concordance_request = stored;
    }
    // The page must be current before the rule changes, since the refresh depends on which
    // workspace is shown.
    w.tabWidget_Concordance->setCurrentWidget(w.findChild<QWidget *>(page));
    w.update_apostrophe_setting(true, QStringLiteral("search"));
    if (w.word_list_part().word_list_area().generation_stale()) {
        calls << QStringLiteral("word list stale");
    }
    QCOMPARE(calls, refreshes);
    if (request) {
        // The shown matches stay; a re-use of the request carries the rule and no text hint.
        const veldran::ordered_json expected = {{"keep_apostrophe_forms", true}, {"case", true}};
        // ordered_json keeps insertion order, so comparing the dumps also checks that the rule
        // keeps its place before "case". Strings make a failure readable.
        QCOMPARE(QString::fromStdString(w.concordance_shared().last_concordance_request->options.dump()),
                 QString::fromStdString(expected.dump()));
        QCOMPARE(w.concordance_shared().last_concordance_request->query_pattern, QStringLiteral("red"));
    }
}

// The button names the rule that a press would switch to, not the one in force. With the rule off
// it offers "One word", and after the toggle it offers "Split into tokens".
void TestSearchMode::word_list_button_offers_the_other_rule()
{
    Main &w = *window_;
    QPushButton *button = w.controls().btn_word_list_apostrophe_action;
    w.concordance_shared().refresh_word_list_apostrophe_action_button();
    QCOMPARE(button->text(), QStringLiteral("One word"));
    QCOMPARE(button->toolTip(), QStringLiteral("Count each apostrophe form as one word"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Change apostrophe handling to One word"));
    w.concordance_shared().toggle_word_list_apostrophe_mode();
    QVERIFY(w.shared_state.keep_apostrophe_forms);
    // No refresh is called after the toggle, so the toggle itself must update the button's texts.
    QCOMPARE(button->text(), QStringLiteral("Split into tokens"));
    QCOMPARE(button->toolTip(), QStringLiteral("Count apostrophe-separated parts as individual words"));
    QVERIFY(w.concordance_shared().concordance_page().check_keep_apostrophes->isChecked());
}

// Supplies the application object that must exist before any widget is built. The include below is
// needed because a Q_OBJECT class defined in a .cpp file has its generated code compiled in here.
QTEST_MAIN(TestSearchMode)
#include "test_search_mode.moc"
