// The window's event filter on synthetic events: which step takes an event, what it calls
// and when it lets the event through to the widget.

#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/services/services_part.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "analysis/word_list/word_list_payload.h"
#include "models/word_list_table_model.h"
#include "support/window/stand_in_window.h"

#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "search_request_recorder.h"
#include "support/prompts/prompt_script.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/veldran_popup_window.h"

#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The event's text stays empty, even for a letter key. Tests that need typed text, such as the
// type-ahead one, build their QKeyEvent themselves.
QKeyEvent key_press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool auto_repeat = false)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, QString(), auto_repeat);
}

}  // namespace

// Synthetic events go straight into the window's eventFilter, and its return value tells whether a
// step consumed the event. Nothing delivers the event afterwards, so an effect seen in a test
// comes from the filter and not from the widget's own handling. Qt Test runs init and cleanup
// around each data row, so every row gets a fresh window, while the configuration directory is
// shared by the whole run. The clipboard resize test is the exception: it never calls the filter
// itself and relies on Qt's real delivery.
class TestWindowEventFilter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void header_clicks_data();
    void header_clicks();
    void sidebar_buttons_data();
    void sidebar_buttons();
    void context_unit_buttons_data();
    void context_unit_buttons();
    void escape_in_context_popover();
    void concordance_table_keys_data();
    void concordance_table_keys();
    void clipboard_viewport_resize_lays_the_empty_label_over_it();
    void delete_keys_act_on_their_page_only_data();
    void delete_keys_act_on_their_page_only();
    void find_field_return();
    void minimum_frequency_return_applies_once();
    void held_navigation_key_searches_once_after_release();
    void word_list_typeahead_and_return();
    void scope_label_resizes_fit_once();
    void scope_popover_mask_and_arrow();
    void query_focus_property();

private:
    // Bypasses Qt's event delivery: true means a step took the event, false means the widget would
    // have received it next. The event is taken by non-const reference, so callers need a named
    // event and can't pass a temporary.
    bool filter(QObject *watched, QEvent &event) { return window_->eventFilter(watched, &event); }

    // Lives as long as the test object, so the directory outlasts every window; QTemporaryDir
    // removes it on destruction.
    QTemporaryDir config_home_;
    std::unique_ptr<veldran::test::StandInWindow> window_;
    // Toast messages in the order shown, each prefixed with "toast ". The observer installed in
    // init fills it, and concordance_table_keys compares it as part of its effect string.
    QStringList calls_;
};

void TestWindowEventFilter::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions, so none of them runs against an
    // unusable configuration path.
    QVERIFY(config_home_.isValid());
    // Must come before the first window is built: whatever looks up its configuration through this
    // variable then lands in the temporary directory and not in the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestWindowEventFilter::init()
{
    window_ = std::make_unique<veldran::test::StandInWindow>();
    // The observer belongs to this window's services part, so it has to be installed again for
    // every new window. The second argument is ignored; the message text alone is recorded.
    window_->services_part()._toast_observer = [this](const QString &message, int) {
        calls_ << QStringLiteral("toast ") + message;
    };
    // Drops what an earlier row recorded, along with anything reported since the observer was set.
    calls_.clear();
    window_->resize(1200, 800);
    window_->show();
    // Later checks on isVisible, geometry and focus need a window that is really on screen. If it
    // never gets exposed, the row fails here and its test body is skipped.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

// Runs after a failed row too. Destroying the window also destroys the models and widgets the test
// parented to it, which is why the tests never delete them.
void TestWindowEventFilter::cleanup() { window_.reset(); }

// The columns in model order with "Left Context" wide: every section 100 px but the
// second, 300 px, so the boundary between "Left Context" and "Token" lies at x = 400.
void TestWindowEventFilter::header_clicks_data()
{
    QTest::addColumn<int>("x");
    // False empties the sortable set; true leaves the set the window came with.
    QTest::addColumn<bool>("sortable_set");
    QTest::addColumn<bool>("consumed");
    // The tolerance around a boundary is inclusive: 400 - 395 = 5 px still counts as grabbing the
    // edge to resize, while 394 is 6 px away and is treated as a click on "Left Context", which is
    // not sortable and is therefore swallowed.
    QTest::newRow("5 px left of a boundary") << 395 << true << false;
    QTest::newRow("6 px left of a boundary") << 394 << true << true;
    QTest::newRow("5 px right of a boundary") << 405 << true << false;
    // 50 px from the nearest boundary, so this passes because Token is sortable and not because of
    // the edge rule.
    QTest::newRow("middle of Token") << 450 << true << false;
    QTest::newRow("middle of Left Context") << 250 << true << true;
    QTest::newRow("middle of Right Context") << 550 << true << true;
    QTest::newRow("middle of the check column") << 850 << true << true;
    // The sections end at 300 + 6 * 100 = 900. The last edge can be grabbed from the empty area
    // beyond it, up to x = 905; at 906 there is neither an edge nor a section, and the click is
    // consumed.
    QTest::newRow("within 5 px past the last edge") << 905 << true << false;
    QTest::newRow("6 px past the last edge") << 906 << true << true;
    QTest::newRow("no sortable set, middle of Token") << 450 << false << true;
    // 398 is 2 px from the boundary at 400. Resizing does not depend on the sortable set, so the
    // event passes even when no column may be sorted.
    QTest::newRow("no sortable set, near an edge") << 398 << false << false;
}

void TestWindowEventFilter::header_clicks()
{
    QFETCH(int, x);
    QFETCH(bool, sortable_set);
    QFETCH(bool, consumed);
    auto *model = new QStandardItemModel(3, 7, window_->table_results_concordance);
    window_->table_results_concordance->setModel(model);
    QHeaderView *header = window_->table_results_concordance->horizontalHeader();
    // A stretched last section would fill the viewport and move the last edge away from x = 900,
    // which the rows at 905 and 906 depend on.
    header->setStretchLastSection(false);
    for (int column = 0; column < 7; ++column) {
        header->resizeSection(column, column == 1 ? 300 : 100);
    }
    // The event's x is relative to the viewport. With the scroll bar at 0 it equals the position
    // within the sections, so the boundary at 400 stays where the data rows expect it.
    window_->table_results_concordance->horizontalScrollBar()->setValue(0);
    if (!sortable_set) {
        window_->concordance_part().concordance_area().set_sortable_columns({});
    }
    QSignalSpy sorted(header, &QHeaderView::sectionClicked);
    // Press, release and double click must get the same verdict; if one were let through and
    // another swallowed, the header would see half a click.
    for (const QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent event(type, QPointF(x, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(filter(window_->concordance_part().concordance_area().header_viewport(), event), consumed);
    }
    // Any other object or event type is never gated.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Uses the same x, so even where a press is swallowed, as at 250, the header still gets its
    // moves and can track the pointer.
    QVERIFY(!filter(window_->concordance_part().concordance_area().header_viewport(), move));
    QMouseEvent elsewhere(QEvent::MouseButtonPress, QPointF(x, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The table itself is watched here and not the header's viewport; the same press at the same
    // coordinates must pass.
    QVERIFY(!filter(window_->table_results_concordance, elsewhere));
}

void TestWindowEventFilter::sidebar_buttons_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("target");  // -1: not consumed
    // Left and Up step back and Right and Down step forward, modulo the three buttons: from 0 one
    // step back gives 2, and from 2 one step forward gives 0.
    QTest::newRow("left on the first wraps") << 0 << int(Qt::Key_Left) << 2;
    QTest::newRow("up on the second") << 1 << int(Qt::Key_Up) << 0;
    QTest::newRow("right on the last wraps") << 2 << int(Qt::Key_Right) << 0;
    QTest::newRow("down on the first") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("home") << 2 << int(Qt::Key_Home) << 0;
    // The target equals the start, yet the key is consumed. That is why -1 and not "no change"
    // marks a key that falls through.
    QTest::newRow("home on the first still acts") << 0 << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << 2;
    QTest::newRow("space falls through") << 1 << int(Qt::Key_Space) << -1;
    QTest::newRow("tab falls through") << 1 << int(Qt::Key_Tab) << -1;
}

void TestWindowEventFilter::sidebar_buttons()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, target);
    // The window's own layer buttons: Corpus, Speakers, Word List.
    const QList<QPointer<QAbstractButton>> buttons = window_->shell_part().calm_sidebar_buttons;
    QCOMPARE(buttons.size(), 3);
    window_->set_calm_sidebar_panel(from);
    window_->activateWindow();
    // A widget can hold the keyboard focus only in an active window, so without this wait the
    // focus check at the end could not succeed.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));

    QKeyEvent event = key_press(key);
    QCOMPARE(filter(buttons[from], event), target >= 0);
    // A key that falls through must leave the starting panel in place, so the same checks serve
    // both outcomes.
    const int shown = target >= 0 ? target : from;
    // The panel index is held in three places, the sidebar stack, tabWidget and the buttons'
    // checked states, and after a key they have to agree.
    QCOMPARE(window_->shell_part().shell_area().sidebar_stack()->currentIndex(), shown);
    QCOMPARE(window_->tabWidget->currentIndex(), shown);
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->isChecked(), i == shown);
    }
    if (target >= 0) {
        // Polled because the focus need not have arrived by the time the filter returns.
        QTRY_VERIFY(buttons[target]->hasFocus());
    }
}

void TestWindowEventFilter::context_unit_buttons_data()
{
    QTest::addColumn<bool>("from_words");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("mode");  // empty: not consumed
    // Unlike the sidebar, this pair does not wrap: Left, Up and Home lead to words, Right and Down
    // to characters. A key that points at the current end changes nothing but is still consumed.
    QTest::newRow("left on words stays") << true << int(Qt::Key_Left) << "words";
    QTest::newRow("up on words stays") << true << int(Qt::Key_Up) << "words";
    QTest::newRow("home on characters") << false << int(Qt::Key_Home) << "words";
    QTest::newRow("right on words") << true << int(Qt::Key_Right) << "characters";
    QTest::newRow("down on words") << true << int(Qt::Key_Down) << "characters";
    QTest::newRow("right on characters does not wrap") << false << int(Qt::Key_Right) << "characters";
    // Space and Return are left alone so the button's own activation by keyboard keeps working.
    QTest::newRow("space reaches the button") << true << int(Qt::Key_Space) << "";
    QTest::newRow("return reaches the button") << false << int(Qt::Key_Return) << "";
}

void TestWindowEventFilter::context_unit_buttons()
{
    QFETCH(bool, from_words);
    QFETCH(int, key);
    QFETCH(QString, mode);
    QAbstractButton *words = window_->controls().calm_context_words_button;
    QAbstractButton *characters = window_->controls().calm_context_characters_button;
    // Two different values, so the value box shows which unit it was loaded from: 7 can only come
    // from the words spin box and 90 from the characters one.
    window_->controls().spin_context_words->setValue(7);
    window_->controls().spin_context_chars->setValue(90);
    const QString before = from_words ? QStringLiteral("words") : QStringLiteral("characters");
    window_->set_calm_context_popover_mode(before, false);
    QKeyEvent event = key_press(key);
    // The event goes to the button of the starting unit, the one that would hold the focus.
    QCOMPARE(filter(from_words ? words : characters, event), !mode.isEmpty());
    // The draft unit, its button and the value box's range and value follow the key.
    const QString shown = mode.isEmpty() ? before : mode;
    // The draft mode is optional. A missing one turns into an empty string here and fails the
    // comparison, since the expected unit is never empty.
    QCOMPARE(window_->concordance_part().concordance_area().context_draft_mode().value_or(QString()), shown);
    QCOMPARE(words->isChecked(), shown == QLatin1String("words"));
    QCOMPARE(characters->isChecked(), shown == QLatin1String("characters"));
    auto *value_box = qobject_cast<QSpinBox *>(window_->controls().calm_context_value_spin.data());
    QCOMPARE(value_box->value(), shown == QLatin1String("words") ? 7 : 90);
    // The limit has to change with the unit, 200 for words and 2000 for characters; a value of 90
    // alone would fit either range and prove nothing about it.
    QCOMPARE(value_box->maximum(), shown == QLatin1String("words") ? 200 : 2000);
}

void TestWindowEventFilter::escape_in_context_popover()
{
    // A child created after its parent was shown stays hidden until show() is called, which gives
    // the first check its closed popover without a hide().
    auto *popover = new QFrame(window_->centralwidget);
    auto *spin = new QSpinBox(popover);
    auto *width_button = new CalmChevronToolButton(window_->centralwidget);
    auto *outside = new QPushButton(QStringLiteral("Outside"), window_->centralwidget);
    // A hidden widget can't take the focus, so the button has to be visible for the focus to
    // return to it.
    width_button->show();
    // The filter is pointed at these two widgets, so the test decides when the popover is open and
    // where the focus goes once it closes.
    window_->controls().calm_context_popover = popover;
    window_->concordance_part().calm_context_width_button = width_button;
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));

    // Hidden: the Escape is left to the later steps.
    QKeyEvent hidden = key_press(Qt::Key_Escape);
    QVERIFY(!filter(spin, hidden));

    popover->show();
    QKeyEvent from_outside = key_press(Qt::Key_Escape);
    // The popover is open, but the key comes from a widget that is not inside it, so it must stay
    // open.
    QVERIFY(!filter(outside, from_outside));
    QVERIFY(popover->isVisible());
    QKeyEvent other_key = key_press(Qt::Key_Return);
    // Return from inside the popover is not this step's key and has to reach the spin box.
    QVERIFY(!filter(spin, other_key));

    QKeyEvent escape = key_press(Qt::Key_Escape);
    // With the popover open and the key coming from its child, Escape is consumed, closes the
    // popover and hands the focus back to the width button.
    QVERIFY(filter(spin, escape));
    QVERIFY(!popover->isVisible());
    QTRY_VERIFY(width_button->hasFocus());
}

void TestWindowEventFilter::concordance_table_keys_data()
{
    QTest::addColumn<bool>("on_results_page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("row_selected");  // row 1, also the current row
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("effect");
    const int none = int(Qt::NoModifier);
    const int control = int(Qt::ControlModifier);
    // Row 1 yields its Source cell, "r1c3", and its Line cell, which holds row + 1 = 2.
    QTest::newRow("return opens") << true << int(Qt::Key_Return) << none << true << true << "open r1c3 line 2";
    // A key that finds nothing to act on is passed on, in contrast to the copy row below.
    QTest::newRow("enter with nothing to open") << true << int(Qt::Key_Enter) << none << false << false << "";
    QTest::newRow("space checks") << true << int(Qt::Key_Space) << none << true << true << "checked";
    QTest::newRow("shift+space is space")
        << true << int(Qt::Key_Space) << int(Qt::ShiftModifier) << true << true << "checked";
    QTest::newRow("space with no selection") << true << int(Qt::Key_Space) << none << false << false << "";
    // The effect is empty because clearing the selection leaves no trace in the string; the
    // selection model is checked separately in the test.
    QTest::newRow("escape clears the selection") << true << int(Qt::Key_Escape) << none << true << true << "";
    // The copied text is row 1's five text cells and its line number, joined by tabs, without the
    // check column. The toast follows after a semicolon, the separator the test joins effects
    // with.
    QTest::newRow("copy") << true << int(Qt::Key_C) << control << true << true
                          << "copied r1c0\tr1c1\tr1c2\tr1c3\tr1c4\t2;toast Copied 1 result.";
    // Consumed although nothing is copied: the user gets a notice, and the table's own copy
    // handling never sees the key.
    QTest::newRow("copy with nothing selected")
        << true << int(Qt::Key_C) << control << false << true << "toast Select one or more concordance results first.";
    QTest::newRow("other key") << true << int(Qt::Key_X) << none << true << false << "";
    QTest::newRow("return on another page") << false << int(Qt::Key_Return) << none << true << false << "";
    QTest::newRow("escape on another page") << false << int(Qt::Key_Escape) << none << true << false << "";
}

void TestWindowEventFilter::concordance_table_keys()
{
    QFETCH(bool, on_results_page);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, row_selected);
    QFETCH(QString, effect);
    // Six text columns and the check column last, headed as the results are.
    auto *model = new QStandardItemModel(4, 7, window_->table_results_concordance);
    model->setHorizontalHeaderLabels(
        {"Left Context", "Token", "Right Context", "Source", "Speaker", "Line", QStringLiteral("\u2611")});
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            model->setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        }
        model->setItem(row, 5, new QStandardItem(QString::number(row + 1)));
        // Only a checkable item has a state the Space key can flip; starting unchecked makes any
        // change visible.
        auto *check = new QStandardItem();
        check->setCheckable(true);
        check->setCheckState(Qt::Unchecked);
        model->setItem(row, 6, check);
    }
    window_->table_results_concordance->setModel(model);
    if (row_selected) {
        window_->table_results_concordance->selectRow(1);
    }
    window_->tabWidget_Concordance->setCurrentWidget(on_results_page ? window_->tab_5 : window_->tab_2);
    QStringList effects;
    // The clipboard outlives the window, so text copied by an earlier row would otherwise count as
    // an effect of this one.
    QApplication::clipboard()->clear();
    calls_.clear();

    QKeyEvent event = key_press(key, Qt::KeyboardModifiers(modifiers));
    // QTEST compares the result with the "consumed" column directly, which is why that column is
    // not fetched above.
    QTEST(filter(window_->table_results_concordance->viewport(), event), "consumed");
    // Effects are collected in a fixed order, opened result, check, clipboard, then toasts, and
    // the expected strings must follow it. The pending highlight shows which source and line the
    // key asked to open.
    if (const auto &opened = window_->transcript_part().transcript_area().pending_highlight()) {
        effects << QStringLiteral("open %1 line %2").arg(opened->source).arg(opened->line);
    }
    if (model->item(1, 6)->checkState() == Qt::Checked) {
        effects << QStringLiteral("checked");
    }
    if (!QApplication::clipboard()->text().isEmpty()) {
        effects << QStringLiteral("copied ") + QApplication::clipboard()->text();
    }
    effects << calls_;
    QCOMPARE(effects.join(QLatin1Char(';')), effect);
    // Escape clears the selection on the results page alone; every other row must leave the
    // selection as the setup made it.
    const bool cleared = on_results_page && key == Qt::Key_Escape;
    QCOMPARE(window_->table_results_concordance->selectionModel()->hasSelection(), row_selected && !cleared);
    // Only the selected row's check moves.
    for (const int other : {0, 2, 3}) {
        QCOMPARE(model->item(other, 6)->checkState(), Qt::Unchecked);
    }
}

void TestWindowEventFilter::clipboard_viewport_resize_lays_the_empty_label_over_it()
{
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_2);
    QWidget *viewport = window_->table_results_to_export->viewport();
    QLabel *label = window_->clipboard_part().clipboard_area().card().clipboard_empty_label;
    QVERIFY(label != nullptr);
    // The viewport becomes visible with its page, and its geometry means little before that, so
    // the test waits before comparing.
    QTRY_VERIFY(viewport->isVisible());
    QVERIFY(label->isVisible());
    QCOMPARE(label->geometry(), viewport->rect());
    window_->resize(1000, 700);
    // Resizing the window resizes the viewport through the layout, which may take a few turns of
    // the event loop, hence the polling.
    QTRY_COMPARE(label->geometry(), viewport->rect());

    // A row hides it; removing the last row shows it again.
    QList<QStandardItem *> cells;
    for (int column = 0; column < 6; ++column) {
        cells << new QStandardItem(QStringLiteral("cell %1").arg(column));
    }
    // The row goes into the shared model and not through the view, so the label has to react to
    // the model itself. Both changes are checked without waiting, so it must follow at once.
    window_->shared_state.table_results_to_export_model->appendRow(cells);
    QVERIFY(!label->isVisible());
    window_->shared_state.table_results_to_export_model->removeRow(0);
    QVERIFY(label->isVisible());
}

void TestWindowEventFilter::delete_keys_act_on_their_page_only_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("on_its_page");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("clipboard delete") << "clipboard" << int(Qt::Key_Delete) << true << true;
    QTest::newRow("clipboard backspace") << "clipboard" << int(Qt::Key_Backspace) << true << true;
    QTest::newRow("clipboard on another page") << "clipboard" << int(Qt::Key_Delete) << false << false;
    QTest::newRow("clipboard other key") << "clipboard" << int(Qt::Key_X) << true << false;
    QTest::newRow("text files delete") << "files" << int(Qt::Key_Delete) << true << true;
    QTest::newRow("text files backspace") << "files" << int(Qt::Key_Backspace) << true << true;
    // Watches the files list as well, but with the second sidebar tab current, so the key must
    // neither be consumed nor start a deletion.
    QTest::newRow("speakers shown") << "files" << int(Qt::Key_Delete) << false << false;
}

void TestWindowEventFilter::delete_keys_act_on_their_page_only()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(bool, on_its_page);
    // With no text selected, deleting answers with its notice: one notice is one call.
    int deleted_files = 0;
    // The answerer counts each popup and closes it straight away, so the notice doesn't wait for a
    // user.
    window_->services_part().set_prompt_answerer([&deleted_files](VeldranPopupWindow &popup) {
        ++deleted_files;
        PromptScript::close()(popup);
    });
    QWidget *watched = nullptr;
    // The clipboard table is watched through its viewport, the files list as the widget itself.
    if (target == QLatin1String("clipboard")) {
        window_->tabWidget_Concordance->setCurrentWidget(on_its_page ? window_->tab_2 : window_->tab_5);
        watched = window_->table_results_to_export->viewport();
    } else {
        window_->tabWidget->setCurrentIndex(on_its_page ? 0 : 1);
        watched = window_->listview_files_conc;
    }
    QKeyEvent event = key_press(key);
    QTEST(filter(watched, event), "consumed");
    // Only the files rows on their own page expect a notice. The clipboard rows expect 0, which
    // proves that a Delete consumed there never ends up deleting text files.
    QCOMPARE(deleted_files, target == QLatin1String("files") && on_its_page && key != Qt::Key_X ? 1 : 0);
}

void TestWindowEventFilter::find_field_return()
{
    QLineEdit *field = window_->transcript_part().file_view_find_field;
    // Three matches, indices 0 to 2, starting at the first. Return moves to 1; Shift+Enter goes
    // back to 0 and a second one wraps round to 2, hence the expected {1, 2}.
    window_->controls().file_view_text->setPlainText(QStringLiteral("aa aa aa"));
    field->setText(QStringLiteral("aa"));
    QList<int> moves;
    QKeyEvent forward = key_press(Qt::Key_Return);
    QKeyEvent backward = key_press(Qt::Key_Enter, Qt::ShiftModifier);
    QKeyEvent other = key_press(Qt::Key_A);
    QVERIFY(filter(field, forward));
    moves << window_->transcript_part().transcript_area().find_index();
    QVERIFY(filter(field, backward));
    QVERIFY(filter(field, backward));
    moves << window_->transcript_part().transcript_area().find_index();
    // Letters must reach the field, or nothing could be typed into it.
    QVERIFY(!filter(field, other));
    QCOMPARE(moves, (QList<int>{1, 2}));
}

void TestWindowEventFilter::minimum_frequency_return_applies_once()
{
    // A shown list whose every filter pass resets the table once.
    auto rows = std::make_shared<veldran::word_list_analysis::WordListRows>(3);
    for (const auto &[word, count] : {std::pair<QString, int>{"a", 9}, {"b", 5}, {"c", 1}}) {
        // Three cells make one row, in the order of the model's three headers; each cell pairs the
        // shown text with its value.
        rows->append({word, word});
        rows->append({QString::number(count), QVariant::fromValue<qlonglong>(count)});
        rows->append({QStringLiteral("1.0"), 1.0});
    }
    auto *model =
        new veldran::models::WordListTableModel(rows, {"Word", "Frequency", "Per 1,000"}, {}, {}, window_.get());
    window_->word_list_part().install_word_list_model(model);
    // Attached after the model is installed, so a reset caused by the installation is not counted.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    auto *spin = qobject_cast<QSpinBox *>(window_->controls().word_list_min_frequency.data());
    QVERIFY(spin != nullptr);
    // Leaves a delayed filter pass pending on its 50 ms timer. Return then has to replace that
    // pass and not add a second one.
    spin->setValue(3);
    QVERIFY(window_->word_list_shared().word_list_page().word_list_minimum_filter_timer->isActive());
    QCOMPARE(window_->word_list_shared().word_list_page().word_list_minimum_filter_timer->interval(), 50);

    QLineEdit *edit = spin->findChild<QLineEdit *>();
    edit->setText(QStringLiteral("7"));
    QKeyEvent elsewhere = key_press(Qt::Key_Return);
    // The step watches the line edit inside the spin box; Return on the spin box itself passes
    // through.
    QVERIFY(!filter(spin, elsewhere));
    QKeyEvent event = key_press(Qt::Key_Return);
    QVERIFY(filter(edit, event));
    QCOMPARE(spin->value(), 7);
    // One reset means one filter pass. With a minimum of 7, "a" with 9 stays while "b" with 5 and
    // "c" with 1 go, so one row is left.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(!window_->word_list_shared().word_list_page().word_list_minimum_filter_timer->isActive());
    // 80 ms is longer than the timer's 50 ms interval, so a pass still pending would have shown up
    // as a second reset by now.
    QTest::qWait(80);
    QCOMPARE(resets.size(), 1);
}

void TestWindowEventFilter::held_navigation_key_searches_once_after_release()
{
    QListWidget *list = window_->listview_lateral_wordlist;
    // Thirty words leave room for the ten row moves made over the two passes of the loop below.
    for (int i = 0; i < 30; ++i) {
        list->addItem(QStringLiteral("word%1").arg(i));
    }
    // The real browsing path, down to the search command.
    window_->import_shared().add_corpus_file_item(QStringLiteral("a.txt"));
    veldran::test::SearchRequests requests;
    // Replaces the worker with a recorder, so the number and text of the searches can be counted.
    window_->concordance_worker = requests.factory();

    for (const bool results_page : {true, false}) {
        requests.fields.clear();
        window_->tabWidget_Concordance->setCurrentWidget(results_page ? window_->tab_5 : window_->tab_2);
        QKeyEvent first = key_press(Qt::Key_Down);
        QVERIFY(!filter(list, first));
        QVERIFY(window_->word_list_shared()._word_list_keyboard_navigating);
        for (int i = 0; i < 5; ++i) {
            // A held key can arrive as release and press pairs flagged as auto-repeat. Taking such
            // a release for the real one would end the navigation and start a search at every
            // repeat.
            QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
            QVERIFY(!filter(list, repeat_release));
            QKeyEvent repeat_press = key_press(Qt::Key_Down, Qt::NoModifier, true);
            QVERIFY(!filter(list, repeat_press));
            // The filter let the press through but nothing delivers it to the list, so the test
            // moves the row as the list would have.
            list->setCurrentRow(list->currentRow() + 1);
        }
        QVERIFY(window_->word_list_shared()._word_list_keyboard_navigating);
        QVERIFY(!window_->controls().word_list_browse_timer->isActive());
        // Releasing some other key must not end the navigation while Down is still held.
        QKeyEvent left(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
        QVERIFY(!filter(list, left));
        QVERIFY(window_->word_list_shared()._word_list_keyboard_navigating);

        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        // The final release arrives at the viewport and not at the list, and must end the
        // navigation all the same.
        QVERIFY(!filter(list->viewport(), release));
        QVERIFY(!window_->word_list_shared()._word_list_keyboard_navigating);
        // Browsing starts a search only while the results page is shown; on the other page the
        // navigation ends without one.
        QCOMPARE(window_->controls().word_list_browse_timer->isActive(), results_page);
        if (results_page) {
            QTRY_COMPARE(requests.fields.size(), std::size_t(1));
            // One search for the row where the key was let go; the rows passed on the way are
            // never searched.
            QCOMPARE(requests.queries(), QStringList{list->currentItem()->text()});
        }
        // Gives a surplus search time to appear, or any search at all on the other page.
        QTest::qWait(60);
        QCOMPARE(requests.fields.size(), std::size_t(results_page ? 1 : 0));
        // Waits for the search thread to be gone, so the next pass or the window's destruction
        // does not meet a running search.
        QTRY_VERIFY(window_->concordance_part().concordance_area().search_thread().isNull());
    }

    // Losing the focus while a key is held ends the navigation.
    QKeyEvent press = key_press(Qt::Key_PageDown);
    // Only the side effect matters here: the key starts a new navigation with no release to
    // follow.
    filter(list, press);
    QFocusEvent focus_out(QEvent::FocusOut);
    QVERIFY(!filter(list, focus_out));
    QVERIFY(!window_->word_list_shared()._word_list_keyboard_navigating);
}

void TestWindowEventFilter::word_list_typeahead_and_return()
{
    QListWidget *list = window_->listview_lateral_wordlist;
    list->addItems({"apple", "bark", "cafe", "cat"});
    window_->import_shared().add_corpus_file_item(QStringLiteral("a.txt"));
    // Starting away from the results page makes the page switch caused by Enter visible.
    window_->tabWidget_Concordance->setCurrentWidget(window_->tab_2);
    veldran::test::SearchRequests requests;
    window_->concordance_worker = requests.factory();

    // A letter goes to the type-ahead and selects; a key without text reaches the list.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    QVERIFY(filter(list, letter));
    QCOMPARE(window_->word_list_part().word_list_area().typeahead_text(), QStringLiteral("c"));
    // "cafe" and "cat" both begin with "c"; the first one in the list is chosen.
    QCOMPARE(list->currentItem()->text(), QStringLiteral("cafe"));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QVERIFY(!filter(list, right));
    // An arrow key passes to the list without dropping what was typed so far.
    QCOMPARE(window_->word_list_part().word_list_area().typeahead_text(), QStringLiteral("c"));
    // A click ends the typing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!filter(list->viewport(), press));
    QVERIFY(window_->word_list_part().word_list_area().typeahead_text().isEmpty());
    // The timer goes together with the typed text, so it can't fire later for a search string that
    // no longer exists.
    QVERIFY(!window_->word_list_part().word_list_typeahead_timer->isActive());
    QVERIFY(!window_->word_list_shared()._word_list_keyboard_navigating);

    // Enter searches the current word at once, on the concordance page.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    // After the click the buffer starts afresh: "b" alone finds "bark", while a leftover "cb"
    // would match nothing in the list.
    QVERIFY(filter(list, typed));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    QVERIFY(filter(list, enter));
    QVERIFY(window_->word_list_part().word_list_area().typeahead_text().isEmpty());
    // Checked without waiting, so Enter must search at once and not through the browse timer. A
    // single entry also shows that selecting by letter started no search.
    QCOMPARE(requests.queries(), QStringList{QStringLiteral("bark")});
    QCOMPARE(window_->tabWidget_Concordance->currentWidget(), window_->tab_5);
    QTRY_VERIFY(window_->concordance_part().concordance_area().search_thread().isNull());
}

void TestWindowEventFilter::scope_label_resizes_fit_once()
{
    auto *group = new QWidget(window_->centralwidget);
    window_->word_list_shared().word_list_page().word_list_summary_group = group;
    // A summary changed behind the label's back shows only once a resize has fitted it.
    window_->transcript_shared()._word_list_scope_summary_text = QStringLiteral("Entire corpus");
    const QString before = window_->label_file_name->text();
    // Resizes of the label and of the group lead to the same fitting, so three events in a row
    // should leave one pending fit.
    for (QWidget *watched :
         {static_cast<QWidget *>(window_->label_file_name), group, static_cast<QWidget *>(window_->label_file_name)}) {
        QResizeEvent resize(QSize(10, 10), QSize(5, 5));
        QVERIFY(!filter(watched, resize));
    }
    // The filter only marks the fit as pending; the text changes in a later turn of the event
    // loop, where the polling below sees it.
    QCOMPARE(window_->label_file_name->text(), before);
    QVERIFY(window_->word_list_part().word_list_area().scope_elision_pending());
    QTRY_COMPARE(window_->label_file_name->text(), QStringLiteral("Entire corpus"));
    QVERIFY(!window_->word_list_part().word_list_area().scope_elision_pending());

    // Only the label's own tooltip event brings the hover card, and only with details.
    window_->set_word_list_scope_summary(QStringLiteral("2 selected text files"), QStringLiteral("a.txt\nb.txt"));
    QHelpEvent on_label(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QVERIFY(filter(window_->label_file_name, on_label));
    QVERIFY(window_->word_list_shared().word_list_page().word_list_scope_hover->isVisible());
    // Hidden first, so the check after the group's event can tell a card shown again from one
    // still left open.
    window_->word_list_shared().word_list_page().word_list_scope_hover->hide();
    QHelpEvent on_group(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QVERIFY(!filter(group, on_group));
    QVERIFY(!window_->word_list_shared().word_list_page().word_list_scope_hover->isVisible());

    // The hover card goes when the pointer leaves; without one, nothing happens.
    QEvent leave(QEvent::Leave);
    QVERIFY(!filter(window_->label_file_name, leave));
    // A fresh visible card takes the place of the hover card, so the next Leave has something to
    // hide. Leave is passed on in both cases.
    auto *card = new QFrame(window_.get());
    card->show();
    window_->word_list_shared().word_list_page().word_list_scope_hover = card;
    QVERIFY(!filter(window_->label_file_name, leave));
    QVERIFY(!card->isVisible());
}

void TestWindowEventFilter::scope_popover_mask_and_arrow()
{
    auto *popover = new QFrame(window_.get());
    auto *arrow = new QToolButton(window_.get());
    arrow->setArrowType(Qt::DownArrow);
    // The filter finds the popover and its arrow through these fields. The popover itself is never
    // shown; hand-made show, resize and hide events drive the step.
    window_->controls().scope_popover = popover;
    window_->concordance_part().btn_scope_arrow = arrow;

    // A width of 2 px is too narrow for a mask even at 200 px height, while 3 by 3 already gets
    // one: the smaller dimension decides, not the area.
    popover->resize(2, 200);
    QShowEvent thin;
    QVERIFY(!filter(popover, thin));
    QVERIFY(popover->mask().isEmpty());
    popover->resize(3, 3);
    QShowEvent small;
    QVERIFY(!filter(popover, small));
    QVERIFY(!popover->mask().isEmpty());
    popover->resize(200, 100);
    QResizeEvent resize(QSize(200, 100), QSize(3, 3));
    // A resize must rebuild the mask. Left at 3 by 3 it would not contain the middle of the new
    // size, (100, 50).
    filter(popover, resize);
    // The rounded corners are cut away, the middle kept.
    QVERIFY(popover->mask().contains(QPoint(100, 50)));
    QVERIFY(!popover->mask().contains(QPoint(0, 0)));

    QHideEvent hide;
    QVERIFY(!filter(popover, hide));
    // The arrow doesn't turn inside the filter call: it still points down right after the hide and
    // changes to the right later, once the event loop runs.
    QCOMPARE(arrow->arrowType(), Qt::DownArrow);
    QTRY_COMPARE(arrow->arrowType(), Qt::RightArrow);
}

void TestWindowEventFilter::query_focus_property()
{
    auto *frame = new QFrame(window_->centralwidget);
    // The frame around the query field carries the focus state as a dynamic property, since the
    // field inside it is what receives the focus events.
    window_->concordance_shared().concordance_page().calm_query_control = frame;
    QFocusEvent in(QEvent::FocusIn);
    // The event is let through, as the field still has to handle its own focus change.
    QVERIFY(!filter(window_->lineEdit, in));
    QCOMPARE(frame->property("focused"), QVariant(true));
    QFocusEvent out(QEvent::FocusOut);
    QVERIFY(!filter(window_->lineEdit, out));
    QCOMPARE(frame->property("focused"), QVariant(false));
    QFocusEvent elsewhere(QEvent::FocusIn);
    // Focus in another line edit must not mark the query frame.
    filter(window_->lineEdit_FileName, elsewhere);
    QCOMPARE(frame->property("focused"), QVariant(false));
}

// QTEST_MAIN creates the application object that the widgets need. The class with Q_OBJECT is
// declared in this source file, so the .moc include has to follow it.
QTEST_MAIN(TestWindowEventFilter)
#include "test_window_event_filter.moc"
