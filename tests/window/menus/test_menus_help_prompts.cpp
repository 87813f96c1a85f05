// The about card, the keyboard shortcuts card and the planned help item on a real window:
// reached from the rail's help popup and the actions, and the shortcut rows read from the
// live commands.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "shell/calm_fixed_action_popup.h"
#include "shell/calm_navigation_rail.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_about_prompt.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_keyboard_shortcuts_prompt.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

// Reads the label's text through a QTextDocument so that markup and entities drop out and callers
// can compare plain words. A popup that is not a decision prompt gives an empty string, which then
// fails the caller's comparison instead of crashing on a bad cast.
QString statement_of(VeldranPopupWindow &popup)
{
    auto *decision = qobject_cast<VeldranDecisionPrompt *>(&popup);
    if (decision == nullptr) {
        return {};
    }
    QTextDocument document;
    document.setHtml(decision->reason_label->text());
    return document.toPlainText();
}

// Gives the text of the platform's first binding for a standard key. Where the platform has no
// binding the sequence is empty, and so is the text.
QString native(QKeySequence::StandardKey key) { return QKeySequence(key).toString(QKeySequence::NativeText); }

// "TITLE: label=key, ..." per section, " / " between sections.
QString describe(const MenusArea::ShortcutSections &sections)
{
    QStringList out;
    for (const auto &section : sections) {
        QStringList rows;
        for (const auto &row : section.second) {
            rows.append(row.first + QLatin1Char('=') + row.second);
        }
        out.append(section.first + QStringLiteral(": ") + rows.join(QStringLiteral(", ")));
    }
    return out.join(QStringLiteral(" / "));
}

void click_widget(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so every
// row gets its own window and its own prompt script. Only the configuration folder is shared by
// the whole run. Tests queue the expected prompt first, then open it, then check how many were
// answered.
class TestMenusHelpPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void help_popup_rows_and_the_about_card();
    void about_action_opens_the_card_data();
    void about_action_opens_the_card();
    void ctrl_u_in_a_field_opens_the_card_data();
    void ctrl_u_in_a_field_opens_the_card();
    void shortcuts_card_lists_the_live_commands();
    void shortcut_rows_data();
    void shortcut_rows();
    void command_labels_and_keys();
    void user_guide_is_announced();
    void cards_in_dark_calm_pictures();

private:
    // Declared before the window so that it is destroyed after it; the folder is deleted from disk
    // when this member goes.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    PromptScript script_;
};

void TestMenusHelpPrompts::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before init() builds the first Main, so that anything resolving its paths from this
    // variable during construction already sees the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestMenusHelpPrompts::init()
{
    // Replaces the script before its answerer is handed to the new window, so expectations and the
    // answered() count start afresh and the tests can compare against absolute numbers such as 1
    // or 2.
    script_ = PromptScript();
    window_ = std::make_unique<Main>();
    window_->services_part().set_prompt_answerer(script_.answerer());
    window_->resize(1100, 760);
    window_->show();
    // Geometry, grabs and mouse clicks in the tests depend on a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestMenusHelpPrompts::cleanup()
{
    // Turns problems the script recorded while answering prompts into a test failure, one per
    // line. They are collected there because a prompt's answer runs inside a callback, away from
    // the test function's own checks.
    QVERIFY2(script_.failures().isEmpty(), qPrintable(script_.failures().join(QLatin1Char('\n'))));
    window_.reset();
}

void TestMenusHelpPrompts::help_popup_rows_and_the_about_card()
{
    Main &w = *window_;
    CalmNavigationRail *rail = w.controls().calm_navigation_rail;
    // The row is sent a left-button release alone, with no press before it. Position (20, 10) is
    // in the row's own coordinates, and sendEvent() delivers it before returning.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rail->help_button_row, &release);
    // Polls because the popup may appear only after the event loop has run; the pointer is tested
    // first, as the menu need not exist until then.
    QTRY_VERIFY(rail->help_menu && rail->help_menu->isVisible());
    QStringList rows;
    for (QAction *action : rail->help_menu->actions()) {
        // Separators are written as "---" so that the joined list in a failure message shows the
        // popup's real layout.
        rows << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    QVERIFY2(rows.contains(QStringLiteral("About VELDRAN")), qPrintable(rows.join('|')));
    for (const QString &help : {QStringLiteral("VELDRAN User Guide"), QStringLiteral("Keyboard Shortcuts"),
                                QStringLiteral("Report a Problem")}) {
        QVERIFY2(rows.contains(help), qPrintable(rows.join('|')));
    }
    QAction *about = nullptr;
    for (QAction *action : rail->help_menu->actions()) {
        if (action->text() == QLatin1String("About VELDRAN")) {
            about = action;
        }
    }
    QVERIFY(about != nullptr);
    // The popup must hold the window's own action, not a copy, so that its text, key and handler
    // stay the same wherever the command is reached.
    QCOMPARE(about, w.actionAbout_Veldran);

    // Queued before the click, because the card is answered while it is opening. The checks inside
    // return from the lambda only, not from the test function, although a failing one still marks
    // the test as failed.
    script_.expect(QStringLiteral("VeldranAboutPrompt"), QStringLiteral("About VELDRAN"),
                   [](VeldranPopupWindow &popup) {
                       auto &card = static_cast<VeldranAboutPrompt &>(popup);
                       QCOMPARE(card.width(), 380);
                       // Position and size are relative to the card: the button covers x 10 to 23
                       // and y 7 to 20. The picture test samples a pixel inside this square, so
                       // moving the button affects both tests.
                       QCOMPARE(card.close_button->geometry(), QRect(10, 7, 14, 14));
                       QCOMPARE(card.mark_label->pixmap(Qt::ReturnByValue).size(), QSize(58, 58));
                       QCOMPARE(card.about_background(), QColor(QStringLiteral("#20262D")));
                       QCOMPARE(QApplication::focusWidget(), card.close_button);
                       click_widget(card.close_button);
                   });
    // Clicks the widget that draws the action in the popup, so the path from row to action is
    // covered as well. The retry below allows for a card that opens after the click has returned.
    click_widget(rail->help_menu->action_widget(about));
    QTRY_COMPARE(script_.answered(), 1);
}

void TestMenusHelpPrompts::about_action_opens_the_card_data()
{
    // Each row pairs an appearance with a way of closing. "closed" is not the same value as
    // "close": it matches neither named branch in the test and so ends in a direct call to
    // close().
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("how");
    QTest::newRow("dark, escape") << "dark"
                                  << "escape";
    QTest::newRow("light, close button") << "light"
                                         << "close";
    QTest::newRow("system, closed") << "system"
                                    << "closed";
}

void TestMenusHelpPrompts::about_action_opens_the_card()
{
    QFETCH(QString, mode);
    QFETCH(QString, how);
    Main &w = *window_;
    // Applied before the card opens, since the expected colours are chosen from the mode in effect
    // at that point.
    w.apply_appearance(mode, false);
    // "system" follows the resolved mode, whichever it is here.
    const bool light = w.effective_appearance_mode() == QLatin1String("light");
    // Both values are captured by copy, and the same answer serves two openings, so it must not
    // keep state between calls.
    const auto answer = [light, how](VeldranPopupWindow &popup) {
        auto &card = static_cast<VeldranAboutPrompt &>(popup);
        QCOMPARE(card.about_background(), QColor(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#20262D")));
        QCOMPARE(card.about_border(), QColor(light ? QStringLiteral("#CCD2DA") : QStringLiteral("#46535F")));
        if (how == QLatin1String("escape")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            click_widget(card.close_button);
        } else {
            card.close();
        }
    };
    // Two expectations for two openings: one through the action and one through the direct
    // about_box() call below.
    script_.expect(QStringLiteral("VeldranAboutPrompt"), QStringLiteral("About VELDRAN"), answer);
    script_.expect(QStringLiteral("VeldranAboutPrompt"), QStringLiteral("About VELDRAN"), answer);
    w.actionAbout_Veldran->trigger();
    QCOMPARE(script_.answered(), 1);
    // The result is Ok for every row, so Escape and a plain close() count the same as the close
    // button. The call returns only once the card has been answered.
    QCOMPARE(w.menus_part().about_box(), QVariant(int(QMessageBox::Ok)));
    QCOMPARE(script_.answered(), 2);
}

void TestMenusHelpPrompts::ctrl_u_in_a_field_opens_the_card_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("the query field") << "query";
    QTest::newRow("the pasted text's name") << "name";
}

// The menu lists Ctrl+U for About: in a one-line field it opens the card too, and what was
// typed there stays.
void TestMenusHelpPrompts::ctrl_u_in_a_field_opens_the_card()
{
    QFETCH(QString, field);
    Main &w = *window_;
    QLineEdit *edit = field == QLatin1String("query") ? w.lineEdit : w.lineEdit_FileName;
    // Key shortcuts and keyboard focus work only in the active window, so the test waits for
    // activation before it focuses the field and types.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("harbour"));
    script_.expect(QStringLiteral("VeldranAboutPrompt"), QStringLiteral("About VELDRAN"),
                   [](VeldranPopupWindow &popup) { popup.close(); });
    // On X11 platforms Qt gives line edits Ctrl+U as "delete the whole line". The text comparison
    // below therefore shows that the key went to the About command and was not used up by the
    // field.
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(script_.answered(), 1);
    QCOMPARE(edit->text(), QStringLiteral("harbour"));
}

void TestMenusHelpPrompts::shortcuts_card_lists_the_live_commands()
{
    Main &w = *window_;
    QVERIFY(w.controls().action_keyboard_shortcuts != nullptr);
    // Read before the card opens, as the reference that its labels are compared with. The lambda
    // holds it by reference, and it stays alive until trigger() has returned.
    const MenusArea::ShortcutSections sections = w.menus_part().menus_area().keyboard_shortcut_sections();
    QVERIFY(!sections.isEmpty());
    script_.expect(QStringLiteral("VeldranKeyboardShortcutsPrompt"), QStringLiteral("Keyboard Shortcuts"),
                   [&sections](VeldranPopupWindow &popup) {
                       auto &card = static_cast<VeldranKeyboardShortcutsPrompt &>(popup);
                       QCOMPARE(card.section_labels.size(), sections.size());
                       // The card shows section titles in capitals, while the section data keeps
                       // them as "Project".
                       QCOMPARE(card.section_labels.first()->text(), QStringLiteral("PROJECT"));
                       QStringList shown;
                       // The card keeps commands and keys in two parallel lists that run on across
                       // sections, so index n in both is one row. The expected list is flattened
                       // in the same order, which makes the comparison check order as well as
                       // content.
                       for (int row = 0; row < card.command_labels.size(); ++row) {
                           shown.append(card.command_labels.at(row)->text() + QLatin1Char('=') +
                                        card.shortcut_labels.at(row)->text());
                       }
                       QStringList expected;
                       for (const auto &section : sections) {
                           for (const auto &row : section.second) {
                               expected.append(row.first + QLatin1Char('=') + row.second);
                           }
                       }
                       QCOMPARE(shown, expected);
                       QCOMPARE(card.width(), 440);
                       QCOMPARE(QApplication::focusWidget(), card.close_button);
                       QTest::mouseClick(card.close_button, Qt::LeftButton);
                   });
    w.controls().action_keyboard_shortcuts->trigger();
    QCOMPARE(script_.answered(), 1);
}

void TestMenusHelpPrompts::shortcut_rows_data()
{
    // "F11" matches no branch in the test and leaves the starting setup alone, while an empty
    // value removes the full screen key. In that case the row is still expected, with Ctrl+Meta+F
    // standing in for the missing key.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("window_rows");  // the Window section, or "-" for none
    const QString minimize =
        QStringLiteral("Minimize=") + QKeySequence(QStringLiteral("Ctrl+M")).toString(QKeySequence::NativeText);
    QTest::newRow("full screen with its key") << "F11" << minimize + QStringLiteral(", Enter / Exit Full Screen=F11");
    QTest::newRow("full screen without a key")
        << ""
        << minimize + QStringLiteral(", Enter / Exit Full Screen=") +
               QKeySequence(QStringLiteral("Ctrl+Meta+F")).toString(QKeySequence::NativeText);
    QTest::newRow("minimize cleared") << "clear minimize" << QStringLiteral("Enter / Exit Full Screen=F11");
    QTest::newRow("whole section keyless") << "clear both" << QStringLiteral("-");
}

void TestMenusHelpPrompts::shortcut_rows()
{
    QFETCH(QString, change);
    QFETCH(QString, window_rows);
    Main &w = *window_;
    // Its text is "Exit Full Screen", yet the expected row reads "Enter / Exit Full Screen", so
    // the label does not simply follow this action's text.
    QAction full_screen(QStringLiteral("Exit Full Screen"));
    // The menus area now points at a local variable. The pointer has to be cleared again before
    // this function ends, or the window would be left with a dangling one.
    w.menus_part().menus_area().widgets().action_full_screen = &full_screen;
    full_screen.setShortcut(QKeySequence(QStringLiteral("F11")));
    w.actionMinimize->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    // Needed after the pointer changes, because the command list is built here. Keys are read
    // later, when the sections are requested: the branches below clear a key without rebuilding
    // and still expect the new state.
    w.menus_part().menus_area().configure_shortcut_command_sections();
    if (change.isEmpty()) {
        full_screen.setShortcut(QKeySequence());
    } else if (change == QLatin1String("clear minimize")) {
        w.actionMinimize->setShortcut(QKeySequence());
    } else if (change == QLatin1String("clear both")) {
        w.actionMinimize->setShortcut(QKeySequence());
        // Clearing the key would not be enough, since a full screen action without one gets the
        // fallback key. Only a missing action removes the row, and with Minimize keyless too the
        // whole section disappears.
        w.menus_part().menus_area().widgets().action_full_screen = nullptr;
        w.menus_part().menus_area().configure_shortcut_command_sections();
    }
    const QString text = describe(w.menus_part().menus_area().keyboard_shortcut_sections());
    const QString window_section = QStringLiteral("Window: ") + window_rows;
    if (window_rows == QLatin1String("-")) {
        QVERIFY2(!text.contains(QStringLiteral("Window:")), qPrintable(text));
    } else {
        // The title is part of the searched text, so the first expected row must follow it
        // directly. With Minimize cleared, a leftover Minimize row would sit between "Window: "
        // and the full screen row and break the match.
        QVERIFY2(text.contains(window_section), qPrintable(text));
    }
    // Texts lose "&" and the ellipsis; the project keys are this platform's.
    QStringList project{QStringLiteral("New Project=") + native(QKeySequence::New),
                        QStringLiteral("Open Project=") + native(QKeySequence::Open),
                        QStringLiteral("Save=") + native(QKeySequence::Save)};
    w.actionNew->setText(QStringLiteral("New Project"));
    w.actionSave->setText(QStringLiteral("Save"));
    w.actionOpen_File->setText(QStringLiteral("&Open Project\u2026"));
    w.actionSaveAs->setShortcut(QKeySequence(QKeySequence::SaveAs));
    // Some platforms have no standard key for Save As. The command then has an empty shortcut, and
    // its row is left out of the list just as a cleared Minimize is.
    if (!QKeySequence(QKeySequence::SaveAs).isEmpty()) {
        project.append(QStringLiteral("Save As=") + native(QKeySequence::SaveAs));
    }
    w.actionNew->setShortcut(QKeySequence(QKeySequence::New));
    w.actionOpen_File->setShortcut(QKeySequence(QKeySequence::Open));
    w.actionSave->setShortcut(QKeySequence(QKeySequence::Save));
    w.actionSaveAs->setText(QStringLiteral("Save As\u2026"));
    // Matching from the start also fixes Project as the first section and its rows in the order
    // New, Open, Save, Save As.
    QVERIFY2(describe(w.menus_part().menus_area().keyboard_shortcut_sections())
                 .startsWith(QStringLiteral("Project: ") + project.join(", ")),
             qPrintable(describe(w.menus_part().menus_area().keyboard_shortcut_sections())));
    w.menus_part().menus_area().widgets().action_full_screen = nullptr;
}

void TestMenusHelpPrompts::command_labels_and_keys()
{
    Main &w = *window_;
    // Null, and an object that is neither an action nor a shortcut, give an empty key and an empty
    // label instead of failing.
    QCOMPARE(w.menus_part().menus_area().shortcut_for_command(nullptr), QKeySequence());
    QCOMPARE(w.menus_part().menus_area().label_for_command(nullptr), QString());
    QObject plain;
    QCOMPARE(w.menus_part().menus_area().shortcut_for_command(&plain), QKeySequence());
    QCOMPARE(w.menus_part().menus_area().label_for_command(&plain), QString());
    QVERIFY(w.controls().file_view_find_shortcut != nullptr);
    // A QShortcut has no text of its own as a QAction does, so these names must come from the
    // menus area.
    QCOMPARE(w.menus_part().menus_area().label_for_command(w.controls().file_view_find_shortcut),
             QStringLiteral("Find in Transcription"));
    QCOMPARE(w.menus_part().menus_area().label_for_command(w.controls().file_view_find_next_shortcut),
             QStringLiteral("Find Next"));
    QCOMPARE(w.menus_part().menus_area().label_for_command(w.controls().file_view_find_previous_shortcut),
             QStringLiteral("Find Previous"));
    QCOMPARE(w.menus_part().menus_area().shortcut_for_command(w.controls().file_view_find_next_shortcut),
             QKeySequence(QKeySequence::FindNext));

    // A missing transcript shortcut is skipped; the other two stay.
    QShortcut *find = w.controls().file_view_find_shortcut;
    // The pointer is null only while the list is rebuilt and is restored at once. The sections
    // read afterwards still lack the Find row, which shows that the missing entry was decided
    // during the rebuild.
    w.controls().file_view_find_shortcut = nullptr;
    w.menus_part().menus_area().configure_shortcut_command_sections();
    w.controls().file_view_find_shortcut = find;
    const MenusArea::ShortcutSections sections = w.menus_part().menus_area().keyboard_shortcut_sections();
    QCOMPARE(sections.last().first, QStringLiteral("Transcript"));
    QCOMPARE(sections.last().second,
             (MenusArea::ShortcutRows{{QStringLiteral("Find Next"), native(QKeySequence::FindNext)},
                                      {QStringLiteral("Find Previous"), native(QKeySequence::FindPrevious)}}));

    // One empty line between sections, no line feed at the end.
    const QString text = w.menus_part().menus_area().keyboard_shortcut_text();
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    // In the plain text form a title stands in capitals on its own line, and a tab separates each
    // label from its key.
    QVERIFY(text.contains(QStringLiteral("\n\nTRANSCRIPT\nFind Next\t") + native(QKeySequence::FindNext)));
    QVERIFY(!text.contains(QStringLiteral("\n\n\n")));
}

void TestMenusHelpPrompts::user_guide_is_announced()
{
    Main &w = *window_;
    QString statement;
    // The statement is copied out while the prompt is still open, and then OK is clicked. The
    // comparison waits until after trigger(), so it does not touch the popup.
    script_.expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("VELDRAN User Guide"),
                   PromptScript::inspect([&statement](VeldranPopupWindow &popup) { statement = statement_of(popup); },
                                         PromptScript::click(QStringLiteral("OK"))));
    w.controls().action_user_guide->trigger();
    QCOMPARE(script_.answered(), 1);
    QCOMPARE(statement, QStringLiteral("The detailed VELDRAN User Guide is coming soon."));
}

// Grabs each card as shown, in dark calm; the pictures go to VELDRAN_SCREENSHOT_DIR when set.
void TestMenusHelpPrompts::cards_in_dark_calm_pictures()
{
    Main &w = *window_;
    w.apply_appearance(QStringLiteral("dark"), false);
    // The colours checked below belong to this style, so a different default is reported here and
    // not as a puzzling pixel mismatch.
    QCOMPARE(w.visual_style(), QStringLiteral("calm"));
    const QString folder = qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR");
    QImage about;
    QImage shortcuts;
    QColor panel;
    script_.expect(QStringLiteral("VeldranAboutPrompt"), QStringLiteral("About VELDRAN"),
                   [&about](VeldranPopupWindow &popup) {
                       // The grab has to come before the click, which closes the card.
                       about = popup.grab().toImage();
                       click_widget(static_cast<VeldranAboutPrompt &>(popup).close_button);
                   });
    script_.expect(QStringLiteral("VeldranKeyboardShortcutsPrompt"), QStringLiteral("Keyboard Shortcuts"),
                   [&shortcuts, &panel](VeldranPopupWindow &popup) {
                       auto &card = static_cast<VeldranKeyboardShortcutsPrompt &>(popup);
                       shortcuts = card.grab().toImage();
                       // Picks a point halfway across the inner panel and 6 below its top edge,
                       // then maps it into the card's coordinates. Images are indexed in device
                       // pixels, hence the scaling: at a ratio of 2, a point at y 50 is read from
                       // row 100.
                       const QPoint inside =
                           card.shortcuts_card->mapTo(&card, QPoint(card.shortcuts_card->width() / 2, 6));
                       panel = shortcuts.pixelColor(inside * shortcuts.devicePixelRatio());
                       QTest::mouseClick(card.close_button, Qt::LeftButton);
                   });
    w.actionAbout_Veldran->trigger();
    w.controls().action_keyboard_shortcuts->trigger();
    QCOMPARE(script_.answered(), 2);

    // With the variable unset nothing is written. Saving comes before the pixel checks, so the
    // pictures are there to look at even when one of those fails.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(about.save(QDir(folder).filePath(QStringLiteral("about-prompt.png"))));
        QVERIFY(shortcuts.save(QDir(folder).filePath(QStringLiteral("shortcuts-prompt.png"))));
    }

    // Converts device pixels back to logical ones: a grab 760 pixels wide at ratio 2 is a card of
    // width 380.
    const qreal ratio = about.devicePixelRatio();
    QCOMPARE(qRound(about.width() / ratio), 380);
    // Samples the middle of the card 12 logical pixels above its bottom edge, where plain
    // background is expected.
    QCOMPARE(about.pixelColor(about.width() / 2, about.height() - int(12 * ratio)).name().toUpper(),
             QStringLiteral("#20262D"));
    // Point (17, 14) lies 7 in from the left and top of the close button's 14 by 14 square at (10,
    // 7), so this reads the button's fill.
    QCOMPARE(about.pixelColor(int(17 * ratio), int(14 * ratio)).name().toUpper(), QStringLiteral("#FF5F57"));
    // The outermost corner must be fully transparent, so the card does not paint its whole
    // rectangle.
    QCOMPARE(about.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(qRound(shortcuts.width() / shortcuts.devicePixelRatio()), 440);
    QCOMPARE(panel.name().toUpper(), QStringLiteral("#26323D"));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMenusHelpPrompts)
#include "test_menus_help_prompts.moc"
