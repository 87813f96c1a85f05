// The two popups of a broken transcript, run over the window by its prompt runner and
// answered with real keys and clicks: the formatting error warning and the review editor.

#include "window/core/main_window.h"

#include "import_test_support.h"

#include "analysis/text/transcript_validation.h"
#include "resources/veldran_resources.h"
#include "shell/shell_owner.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/transcript_review_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWindow>
#include <QtTest>

#include <memory>

using Record = veldran::text_processing::FormatDiagnostic;

namespace {

// Builds a diagnostic by hand, without running the validator. Number and column count from 1, as
// the expected texts and excerpts show. The text may be left empty, which is enough for the focus
// tests, since they take the line from the editor.
Record record(int number, int column, const QString &message, const QString &text = QString())
{
    Record made;
    made.unit = QStringLiteral("Line");
    made.number = number;
    made.column = column;
    made.message = message;
    made.text = text;
    return made;
}

std::vector<Record> records(int count)
{
    std::vector<Record> made;
    for (int i = 1; i <= count; ++i) {
        made.push_back(record(i * 3, i, QStringLiteral("speaker code is empty"), QStringLiteral("[] text")));
    }
    return made;
}

// A minimal owner for apply_appearance(): a widget that reports whatever mode string the test has
// put in it, including values that are no known mode.
class ModeOwner : public QWidget, public ShellOwner {
public:
    QString mode;
    QString effective_appearance_mode() const override { return mode; }
};

// Reads the selection from the editor's own cursor, so a test sees exactly what typing would
// replace.
QString selected(TranscriptReviewDialog &dialog) { return dialog.editor->textCursor().selectedText(); }

}  // namespace

// Tests come in two forms. Those that need real input create the dialog with new under window_,
// queue the answers with script_->expect(), and then call execute_veldran_popup(), which runs the
// popup and returns its result. The expectations have to be queued before that call, because the
// answers are given while it runs. The others keep a dialog on the stack and call it directly.
class TestTranscriptPopups : public import_test::ImportWindowTest {
    Q_OBJECT

private slots:
    void initTestCase() { set_up_application(); }
    // Qt Test calls init() and cleanup() around each test function and each data row, so a row
    // never inherits the window of the one before it.
    void init() { open_window(); }
    void cleanup() { close_window(); }

    // ---- The formatting error warning ------------------------------------------------------

    void warning_titles_and_list_data()
    {
        // The rows column is the expected visible height of the list in rows, not its item count.
        // 0 means that the list isn't placed in the details at all.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("rows");
        QTest::newRow("one") << 1 << "Possible Formatting Error"
                             << "Possible formatting error" << 0;
        QTest::newRow("three") << 3 << "Possible Formatting Errors"
                               << "3 possible formatting errors" << 3;
        // Seven records still give seven items, but the height stops at four rows and the rest is
        // reached by scrolling.
        QTest::newRow("seven: four rows tall") << 7 << "Possible Formatting Errors"
                                               << "7 possible formatting errors" << 4;
    }
    void warning_titles_and_list()
    {
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(int, rows);
        auto *dialog = new FormattingErrorDialog(records(count), QStringLiteral("talk.txt"), window_.get());
        // The queued answer first inspects the open dialog and then presses Return. The lambda
        // captures by reference, which holds because the popup runs inside this function.
        script_->expect(
            "FormattingErrorDialog", title,
            PromptScript::inspect(
                [&](VeldranPopupWindow &) {
                    QCOMPARE(dialog->heading_label->text(), "<b>" + heading + "</b>");
                    QCOMPARE(dialog->title_label->text(), title);
                    QCOMPARE(dialog->summary_label->text(), QStringLiteral("Line 3: speaker code is empty"));
                    QCOMPARE(dialog->width(), 560);
                    // Return goes to the focused widget, so this focus is what makes the key press
                    // below end in "review".
                    QVERIFY(dialog->review_button->hasFocus());
                    QCOMPARE(dialog->error_list->count(), count);
                    QCOMPARE(dialog->error_list->item(0)->text(),
                             QStringLiteral("Line 3 \u2014 speaker code is empty"));
                    QCOMPARE(dialog->error_list->currentRow(), 0);
                    // With a single record the list is still created, filled and owned by the
                    // details widget. It is merely absent from the layout, for which indexOf()
                    // returns -1.
                    QCOMPARE(dialog->error_list->parentWidget() == dialog->details_widget, true);
                    QCOMPARE(dialog->details_widget->layout()->indexOf(dialog->error_list) >= 0, rows > 0);
                    if (rows > 0) {
                        const int row = dialog->error_list->sizeHintForRow(0);
                        // The expected height is the rows plus 6 px, at least 38, with one row of
                        // tolerance for style differences. With 20 px rows and four of them that
                        // is 86, so 66 to 106 passes.
                        QVERIFY(std::abs(dialog->error_list->height() - std::max(38, row * rows + 6)) <= row);
                        QCOMPARE(dialog->error_list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                    }
                },
                PromptScript::key(Qt::Key_Return)));
        // The dialog's fields are read after the popup has ended, so the result can be compared
        // both as the returned value and as the state left in the dialog.
        const QVariant result = window_->execute_veldran_popup(dialog);
        QCOMPARE(result.toString(), QStringLiteral("review"));
        QCOMPARE(dialog->result_action, QStringLiteral("review"));
        QCOMPARE(dialog->selected_error_index, 0);
    }

    // On the test's 600 px screen the shown details make the warning taller than the
    // screen: the excerpt gives way and the warning moves up, so its buttons stay in reach.
    void warning_details_stay_on_a_low_screen()
    {
        auto *dialog = new FormattingErrorDialog(records(6), QStringLiteral("talk.txt"), window_.get());
        // The measurements are stored here and checked after the popup has closed. A failing
        // QVERIFY inside the lambda would return from it before the click that ends the dialog.
        QRect screen;
        bool buttons_on_screen = false;
        bool on_screen = false;
        int excerpt = 0;
        script_->expect("FormattingErrorDialog", "Possible Formatting Errors", [&](VeldranPopupWindow &) {
            screen = dialog->screen()->availableGeometry();
            // Puts the dialog at the lower edge, so that the details can't open downwards in
            // place. With a screen from 0 to 599 and a dialog 200 px high, y becomes 399 and its
            // last pixel row is 598.
            dialog->move(dialog->x(), screen.bottom() - dialog->height());
            QTest::mouseClick(dialog->details_button, Qt::LeftButton);
            on_screen = screen.contains(dialog->geometry());
            buttons_on_screen = true;
            for (QPushButton *button : {dialog->review_button, dialog->import_button, dialog->cancel_button}) {
                // A button's own geometry is relative to its parent, so its corner is mapped to
                // global coordinates before it is compared with the screen.
                buttons_on_screen =
                    buttons_on_screen && screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
            }
            excerpt = dialog->error_excerpt->height();
            QTest::mouseClick(dialog->import_button, Qt::LeftButton);
        });
        QCOMPARE(window_->execute_veldran_popup(dialog).toString(), QStringLiteral("import"));
        QVERIFY(on_screen);
        QVERIFY(buttons_on_screen);
        // The excerpt may shrink to make room, but must keep at least 40 px to stay readable.
        QVERIFY(excerpt >= 40);
    }

    void warning_selection_reaches_caller()
    {
        auto *dialog = new FormattingErrorDialog(records(3), QStringLiteral("talk.txt"), window_.get());
        QPoint origin;
        int collapsed = 0;
        script_->expect("FormattingErrorDialog", "Possible Formatting Errors", [&](VeldranPopupWindow &) {
            // High enough on the test's low screen for the details to open below in place.
            dialog->move(dialog->x(), dialog->screen()->availableGeometry().top());
            // Position and height are taken after the move and before the details open. They are
            // the reference for both the opened and the folded state below.
            origin = dialog->pos();
            collapsed = dialog->height();
            QTest::mouseClick(dialog->details_button, Qt::LeftButton);
            QCOMPARE(dialog->details_button->text(), QStringLiteral("Hide details  \u2304"));
            QVERIFY(dialog->height() > collapsed);
            QCOMPARE(dialog->width(), 560);
            QCOMPARE(dialog->pos(), origin);
            QListWidget *list = dialog->error_list;
            // The click goes to the viewport, because that is the widget that receives an item
            // view's mouse events and visualItemRect() is given in its coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(2)).center());
            QCOMPARE(dialog->selected_error_index, 2);
            QVERIFY(dialog->error_excerpt->toPlainText().startsWith(
                QStringLiteral("Line 9, column 3\nspeaker code is empty\n\n")));
            QTest::mouseClick(dialog->details_button, Qt::LeftButton);
            QCOMPARE(dialog->details_button->text(), QStringLiteral("Show details  \u203A"));
            // Folding has to restore the exact earlier height. Any leftover would make the dialog
            // grow each time the details are opened and closed.
            QCOMPARE(dialog->height(), collapsed);
            QCOMPARE(dialog->pos(), origin);
            QTest::mouseClick(dialog->review_button, Qt::LeftButton);
        });
        QCOMPARE(window_->execute_veldran_popup(dialog).toString(), QStringLiteral("review"));
        // The chosen row outlives the folding of the details and the closing of the dialog, so a
        // caller can open the review at the same problem.
        QCOMPARE(dialog->selected_error_index, 2);
    }

    void warning_screenshot()
    {
        // Each column points at the bracket its message names: in "and then) it went" the
        // parenthesis is the ninth character, and in "a [] b" the opening bracket is the third.
        std::vector<Record> three{record(2, 1, QStringLiteral("opening [ has no closing ]"), "[SPK1 said hello"),
                                  record(5, 9, QStringLiteral("closing ) has no opening ("), "and then) it went"),
                                  record(8, 3, QStringLiteral("speaker code is empty"), "a [] b")};
        auto *dialog = new FormattingErrorDialog(three, QStringLiteral("interview_03.txt"), window_.get());
        script_->expect("FormattingErrorDialog", "Possible Formatting Errors", [&](VeldranPopupWindow &) {
            QTest::mouseClick(dialog->details_button, Qt::LeftButton);
            QCOMPARE(dialog->width(), 560);
            // save() returns false when the image can't be written, so a bad screenshot path fails
            // the test instead of passing unnoticed.
            QVERIFY(dialog->grab().save(veldran::test::screenshot_path(QStringLiteral("formatting-error-dialog.png"))));
            QTest::mouseClick(dialog->cancel_button, Qt::LeftButton);
        });
        window_->execute_veldran_popup(dialog);
    }

    void warning_endings_data()
    {
        QTest::addColumn<QString>("relabel");
        QTest::addColumn<int>("ending");  // 0 Cancel, 1 Escape, 2 close, 3 the import button
        QTest::addColumn<QString>("action");
        QTest::newRow("Cancel") << QString() << 0 << "cancel";
        QTest::newRow("Escape") << QString() << 1 << "cancel";
        QTest::newRow("closed") << QString() << 2 << "cancel";
        QTest::newRow("Import Anyway") << QString() << 3 << "import";
        // The outcome belongs to the button and not to its label: with another text on it, the
        // same button still reports "import".
        QTest::newRow("Leave Unchanged still imports") << QStringLiteral("Leave Unchanged") << 3 << "import";
    }
    void warning_endings()
    {
        QFETCH(QString, relabel);
        QFETCH(int, ending);
        QFETCH(QString, action);
        auto *dialog = new FormattingErrorDialog(records(1), QStringLiteral("talk.txt"), window_.get());
        // An empty relabel leaves the button as the dialog made it. The click below then looks for
        // the default text, which checks that label as well.
        if (!relabel.isEmpty())
            dialog->import_button->setText(relabel);
        const QString import_text = relabel.isEmpty() ? QStringLiteral("Import Anyway") : relabel;
        // The order must match the numbers of the ending column, since ending is used directly as
        // the index.
        const PromptScript::Answer answers[] = {PromptScript::click("Cancel"), PromptScript::key(Qt::Key_Escape),
                                                PromptScript::close(), PromptScript::click(import_text)};
        script_->expect("FormattingErrorDialog", "Possible Formatting Error", answers[ending]);
        window_->execute_veldran_popup(dialog);
        QCOMPARE(dialog->result_action, action);
        // Finishing a second time must not replace the first result. The "import" rows are the
        // telling ones: an empty value stands for cancel, so an overwritten result would read
        // "cancel" there.
        dialog->finish_with(QVariant());
        QCOMPARE(dialog->result_action, action);
    }

    void warning_finish_with_nothing_is_cancel()
    {
        // This dialog is never shown and has no window, so finish_with() and show_error_details()
        // are tested apart from the prompt runner.
        FormattingErrorDialog dialog(records(2), QStringLiteral("talk.txt"));
        dialog.finish_with(QString());
        QCOMPARE(dialog.result_action, QStringLiteral("cancel"));
        // With two records the valid indices are 0 and 1. The values -1 and 2 lie just outside on
        // either side and must leave the selection at 0.
        dialog.show_error_details(-1);
        dialog.show_error_details(2);
        QCOMPARE(dialog.selected_error_index, 0);
    }

    void warning_shows_file_names_as_written()
    {
        FormattingErrorDialog dialog(records(1), QStringLiteral("<b>a</b> & b.txt"));
        // QLabel guesses the format by default and would render this name in bold without its
        // tags. Plain text keeps every character of the file name visible.
        QCOMPARE(dialog.file_label->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.file_label->text(), QStringLiteral("<b>a</b> & b.txt"));
    }

    void warning_appearance_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("colours");
        QTest::newRow("light") << "light" << QStringList{"#FFFFFF", "#1C1C1E", "#C7CBD1", "#D9E9FA"};
        QTest::newRow("dark") << "dark" << QStringList{"#202020", "#F7F7F8", "#151719", "#0B64B5"};
        // The mode is compared exactly, so "Light" with a capital isn't "light" and gets the dark
        // colours.
        QTest::newRow("anything else is dark") << "Light" << QStringList{"#202020", "#F7F7F8", "#151719", "#0B64B5"};
    }
    void warning_appearance()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, colours);
        ModeOwner owner;
        owner.mode = mode;
        FormattingErrorDialog dialog(records(2), QStringLiteral("talk.txt"));
        // The dialog takes its mode from the owner passed in, so no main window is needed to
        // switch between the two sets of colours.
        dialog.apply_appearance(&owner, nullptr);
        const QString sheet = dialog.details_widget->styleSheet();
        // The search is case-sensitive, so the style sheet must write its hex colours in capitals.
        // On failure the whole sheet is printed.
        for (const QString &colour : colours)
            QVERIFY2(sheet.contains(colour), qPrintable(sheet));
        // The fourth colour has a fixed role: it must be the border of the keyboard focus rule,
        // and not just occur somewhere in the sheet.
        QVERIFY(sheet.contains(QStringLiteral("[keyboardFocus=\"true\"]:focus { border: 2px solid ") + colours[3]));
        QCOMPARE(dialog.width(), 560);
    }

    void excerpts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("excerpt");
        // A repeating alphabet makes neighbouring characters differ, so an excerpt that is off by
        // one position doesn't compare equal.
        QString long_line;
        for (int i = 0; i < 400; ++i)
            long_line += QChar(u'a' + i % 26);
        // The excerpt keeps up to 75 characters on each side of the column. Column 200 is index
        // 199, so it starts at 199 - 75 = 124 and is 75 + 1 + 75 = 151 long, with an ellipsis at
        // both cut ends.
        QTest::newRow("column 200 of 400")
            << long_line << 200 << QStringLiteral("\u2026") + long_line.mid(124, 151) + QStringLiteral("\u2026");
        // At index 0 there is nothing to the left, so the character itself and 75 after it remain,
        // 76 in all, with an ellipsis on the right side alone.
        QTest::newRow("column 1") << long_line << 1 << long_line.left(76) + QStringLiteral("\u2026");
        QTest::newRow("column 10 of 50: whole line") << long_line.left(50) << 10 << long_line.left(50);
        const QString padded = QStringLiteral("    ") + long_line.left(200);
        // The blanks are stripped first and the column is then applied unchanged to the shorter
        // line. Index 104 minus 75 gives 29 in the text without its four spaces.
        QTest::newRow("4 leading spaces, column 105: not shifted back")
            << padded << 105 << QStringLiteral("\u2026") + long_line.mid(29, 151) + QStringLiteral("\u2026");
        // Columns count code points: characters above U+FFFF take one position each.
        QString astral;
        for (int i = 0; i < 200; ++i)
            astral += QString::fromUcs4(U"\U0001F600", 1);
        // Each of these characters takes two UTF-16 units. Column 100 starts at code point 99 - 75
        // = 24, which is unit 48, and 151 code points are 302 units.
        QTest::newRow("astral characters")
            << astral << 100 << QStringLiteral("\u2026") + astral.mid(48, 302) + QStringLiteral("\u2026");
        // The control characters U+001F and U+001C count as blanks at the ends, just as spaces do.
        QTest::newRow("trailing blanks and U+001F stripped")
            << QStringLiteral("\u001F ab \u001C") << 2 << QStringLiteral("ab");
        // The start, 499 - 75 = 424, lies far beyond the three characters. Nothing is left to
        // show, and just the ellipsis for the cut left side remains.
        QTest::newRow("column past the end") << QStringLiteral("abc") << 500 << QStringLiteral("\u2026");
    }
    void excerpts()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QString, excerpt);
        QCOMPARE(FormattingErrorDialog::excerpt(record(12, column, QStringLiteral("m"), line)), excerpt);
    }

    // ---- The review editor -----------------------------------------------------------------

    void clean_text_and_notice()
    {
        // Clean text from the start: there is no current problem, so the index is -1 and both
        // navigation buttons are off. Apply is off too, as there is no change to hand back.
        auto *dialog =
            new TranscriptReviewDialog(QStringLiteral("talk.txt"), QStringLiteral("[SPK1] fine\nmore"), window_.get());
        QVERIFY(!dialog->apply_button->isEnabled());
        QVERIFY(!dialog->previous_problem->isEnabled());
        QVERIFY(!dialog->next_problem->isEnabled());
        QCOMPARE(dialog->problem_status->text(), QStringLiteral("No formatting problems found"));
        QCOMPARE(dialog->error_index, -1);
        script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript \u2014 talk.txt"),
                        [&](VeldranPopupWindow &) {
                            // This click opens the notice and returns once that has been answered
                            // by the second expectation. The line after it therefore sees the
                            // review after a completed check, and Apply must still be off because
                            // the text is unchanged.
                            QTest::mouseClick(dialog->check_button, Qt::LeftButton);
                            QVERIFY(!dialog->apply_button->isEnabled());
                            QTest::mouseClick(dialog->cancel_button, Qt::LeftButton);
                        });
        script_->expect("VeldranNoticePrompt", "Formatting Check Complete",
                        PromptScript::inspect(
                            [](VeldranPopupWindow &notice) {
                                // The message is searched for in all labels of the notice, so the
                                // test doesn't depend on which label carries it.
                                bool found = false;
                                for (QLabel *label : notice.findChildren<QLabel *>()) {
                                    found = found || label->text().contains("No formatting problems were found.");
                                }
                                QVERIFY(found);
                            },
                            PromptScript::click("OK")));
        QCOMPARE(window_->execute_veldran_popup(dialog).toInt(), int(QDialog::Rejected));
        // A cancelled review leaves the optional empty, which lets a caller tell "no correction"
        // from a corrected text that happens to be empty.
        QVERIFY(!dialog->corrected_text);
    }

    // The notice of a check opens over the review: until it is answered the review's
    // buttons do nothing; afterwards they work, and the review has its window and focus back.
    void a_notice_over_the_review_holds_its_buttons()
    {
        auto *dialog =
            new TranscriptReviewDialog(QStringLiteral("talk.txt"), QStringLiteral("[SPK1] fine"), window_.get());
        script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript \u2014 talk.txt"),
                        [&](VeldranPopupWindow &) {
                            QTest::keyClick(dialog->editor, Qt::Key_End, Qt::ControlModifier);
                            // The text has to change here. Otherwise Apply would stay off even
                            // after a clean check, and clicks on it would prove nothing about the
                            // notice holding it.
                            QTest::keyClicks(dialog->editor, QStringLiteral(" now"));
                            // The second expectation runs inside this click. All checks below it
                            // describe the review after the notice has gone.
                            QTest::mouseClick(dialog->check_button, Qt::LeftButton);
                            QVERIFY(!dialog->is_finished());
                            QVERIFY(dialog->isEnabled());
                            QCOMPARE(dialog->focusWidget(), dialog->check_button);
                            // Window activation arrives through the event loop, so it is waited
                            // for instead of compared at once.
                            QTRY_COMPARE(QApplication::activeWindow(), dialog);
                            // A window manager may focus the covered window once the notice
                            // has gone, after the review asked for the focus: the review
                            // takes it back, or it would take no key until clicked.
                            QSignalSpy focus_moves(qApp, &QGuiApplication::focusWindowChanged);
                            window_->activateWindow();
                            QTRY_VERIFY(!focus_moves.isEmpty());
                            QTRY_COMPARE(QApplication::activeWindow(), dialog);
                            QCOMPARE(dialog->focusWidget(), dialog->check_button);
                            QTest::mouseClick(dialog->apply_button, Qt::LeftButton);
                        });
        script_->expect("VeldranNoticePrompt", "Formatting Check Complete", [&](VeldranPopupWindow &notice) {
            // The notice stands for the review, so a window manager keeps it above; a click
            // that activates the review gives the notice its keys back.
            QVERIFY(notice.windowHandle() != nullptr);
            // The transient parent is a relation between native windows, so it is compared through
            // the window handles and not through the widgets' parents.
            QCOMPARE(notice.windowHandle()->transientParent(), dialog->windowHandle());
            QTRY_COMPARE(QApplication::activeWindow(), &notice);
            dialog->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &notice);
            // Apply must not be off merely for its own reasons, such as unchecked text. Either it
            // is enabled, or the whole review is disabled and holds it that way. Only then do the
            // clicks below test the hold.
            QVERIFY(dialog->apply_button->isEnabled() || !dialog->isEnabled());
            QTest::mouseClick(dialog->apply_button, Qt::LeftButton);
            QTest::mouseClick(dialog->cancel_button, Qt::LeftButton);
            QVERIFY(!dialog->is_finished());
            // click() makes an answer, which is called here at once on the notice. This lets the
            // review's click on Check Formatting return.
            PromptScript::click("OK")(notice);
        });
        QCOMPARE(window_->execute_veldran_popup(dialog).toInt(), int(QDialog::Accepted));
        // Both expectations must have been used, the review and the notice over it.
        QCOMPARE(script_->answered(), 2);
        // value_or() turns a missing correction into an ordinary failed comparison.
        QCOMPARE(dialog->corrected_text.value_or(QString()), QStringLiteral("[SPK1] fine now"));
    }

    void no_notice_without_a_window()
    {
        // No window is given and no popup is expected by the script, yet the check must still
        // report clean text with true.
        TranscriptReviewDialog dialog(QStringLiteral("talk.txt"), QStringLiteral("fine"));
        QVERIFY(dialog.check_formatting(true));
    }

    void initial_problem_clamped_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<QString>("status");
        // The three problems have indices 0 to 2, while the status counts from 1. So 9 is clamped
        // to 2 and shown as 3, and -4 is clamped to 0 and shown as 1.
        QTest::newRow("past the end: last") << 9 << "Problem 3 of 3";
        QTest::newRow("negative: first") << -4 << "Problem 1 of 3";
        QTest::newRow("second") << 1 << "Problem 2 of 3";
    }
    void initial_problem_clamped()
    {
        QFETCH(int, initial);
        QFETCH(QString, status);
        // Each line holds one closing bracket without an opening one, which gives exactly one
        // problem per line.
        TranscriptReviewDialog dialog(QStringLiteral("t"), QStringLiteral("a]\nb)\nc]"), nullptr,
                                      QStringLiteral("Continue Import"), initial);
        QCOMPARE(dialog.problem_status->text(), status);
        QVERIFY(!dialog.apply_button->isEnabled());
        QCOMPARE(dialog.apply_button->text(), QStringLiteral("Continue Import"));
    }

    void problems_wrap_around()
    {
        TranscriptReviewDialog dialog(QStringLiteral("t"), QStringLiteral("a]\nb)\nc]"));
        QCOMPARE(dialog.problem_status->text(), QStringLiteral("Problem 1 of 3"));
        // Going back from the first problem leads to the last, and going forward from the last
        // leads to the first again.
        dialog.previous_problem->click();
        QCOMPARE(dialog.problem_status->text(), QStringLiteral("Problem 3 of 3"));
        QCOMPARE(dialog.problem_explanation->text(), QStringLiteral("Line 3, column 2: closing ] has no opening ["));
        dialog.next_problem->click();
        QCOMPARE(dialog.problem_status->text(), QStringLiteral("Problem 1 of 3"));
        // With a single problem both buttons would lead back to the same place, so they are off.
        TranscriptReviewDialog single(QStringLiteral("t"), QStringLiteral("fine\n(open"));
        QCOMPARE(single.problem_status->text(), QStringLiteral("Problem 1 of 1"));
        QVERIFY(!single.previous_problem->isEnabled());
        QVERIFY(!single.next_problem->isEnabled());
    }

    void focus_selects_the_code_data()
    {
        // The selection covers the bracket together with the word next to it, so that typing
        // replaces the whole code.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("block");
        // The problem sits at the closing bracket in column 5, and the selection reaches back from
        // it to the start of the code.
        QTest::newRow("closing bracket takes the code") << "SPK1] said so"
                                                        << "SPK1]" << 0;
        QTest::newRow("opening bracket takes the code") << "[SPK1 said so"
                                                        << "[SPK1" << 0;
        QTest::newRow("parenthesis takes the word") << "fine\n(word never closed"
                                                    << "(word" << 1;
        // A code may contain straight and curly apostrophes, hyphens and underscores. The blank
        // before the "o" ends it.
        QTest::newRow("apostrophes and hyphens belong to codes") << "x o'k-\u2019_1] y"
                                                                 << "o'k-\u2019_1]" << 0;
        // Columns count code points while cursor positions count UTF-16 units. The bracket is in
        // column 7 but at cursor index 7 instead of 6, since the emoji takes two units.
        QTest::newRow("emoji before the bracket") << QString::fromUcs4(U"\U0001F600 SPK1] so") << "SPK1]" << 0;
        // A letter above U+FFFF belongs to the code and must be selected whole, not cut between
        // its two units.
        QTest::newRow("emoji inside the code")
            << QString::fromUcs4(U"a[\U0001D49Cb x") << QString::fromUcs4(U"[\U0001D49Cb") << 0;
        QTest::newRow("empty code selects its bracket") << "a [] b"
                                                        << "[" << 0;
    }
    void focus_selects_the_code()
    {
        QFETCH(QString, text);
        QFETCH(QString, selection);
        QFETCH(int, block);
        TranscriptReviewDialog dialog(QStringLiteral("t"), text);
        QCOMPARE(selected(dialog), selection);
        QCOMPARE(dialog.editor->textCursor().blockNumber(), block);
        // The cursor stands at the end and the anchor at the start, so the selection runs
        // forwards.
        QVERIFY(dialog.editor->textCursor().position() > dialog.editor->textCursor().anchor());
    }

    void focus_past_the_line()
    {
        TranscriptReviewDialog dialog(QStringLiteral("t"), QStringLiteral("abc\n\nxyz"));
        // Column 40 of a three-character line is pulled back to the last character, so something
        // visible is still selected.
        dialog.focus_error(record(1, 40, QStringLiteral("m")));
        QCOMPARE(selected(dialog), QStringLiteral("c"));
        // An empty line has nothing to select. The cursor still moves to it, which shows which
        // line is meant.
        dialog.focus_error(record(2, 3, QStringLiteral("m")));
        QCOMPARE(selected(dialog), QString());
        QCOMPARE(dialog.editor->textCursor().blockNumber(), 1);
        dialog.focus_error(record(9, 1, QStringLiteral("m")));
        QCOMPARE(dialog.editor->textCursor().blockNumber(), 1);
    }

    void lines_are_the_editors_blocks()
    {
        // A vertical tab, a form feed and U+0085 do not start a line of the editor, so the
        // problem on the second visible line is numbered 2 and selected there.
        const QString text = QStringLiteral("one\u000Btwo\u000Cthree\u0085four\n[SPK1 open");
        TranscriptReviewDialog dialog(QStringLiteral("t"), text);
        QCOMPARE(dialog.errors.size(), size_t(1));
        QCOMPARE(dialog.errors[0].number, 2);
        QCOMPARE(dialog.problem_explanation->text(), QStringLiteral("Line 2, column 1: opening [ has no closing ]"));
        QCOMPARE(selected(dialog), QStringLiteral("[SPK1"));
    }

    void editing_then_applying()
    {
        auto *dialog =
            new TranscriptReviewDialog(QStringLiteral("talk.txt"), QStringLiteral("[SPK1 hello\nok]"), window_.get());
        script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript \u2014 talk.txt"),
                        [&](VeldranPopupWindow &) {
                            QCOMPARE(dialog->problem_status->text(), QStringLiteral("Problem 1 of 2"));
                            QCOMPARE(selected(*dialog), QStringLiteral("[SPK1"));
                            // Typing over the selection: unchecked, Apply off, Undo on.
                            QTest::keyClicks(dialog->editor, QStringLiteral("[SPK1]"));
                            QCOMPARE(dialog->problem_status->text(), QStringLiteral("Changes not checked"));
                            QCOMPARE(dialog->problem_explanation->text(),
                                     QStringLiteral("Choose Check Formatting before applying these changes."));
                            QVERIFY(!dialog->apply_button->isEnabled());
                            QVERIFY(dialog->undo_button->isEnabled());
                            // Apply with a problem left: stays open on problem 1.
                            dialog->apply_changes();
                            QVERIFY(!dialog->is_finished());
                            QCOMPARE(dialog->problem_status->text(), QStringLiteral("Problem 1 of 1"));
                            // The next problem is already selected, so typing "ok" replaces "ok]"
                            // and removes the bracket.
                            QCOMPARE(selected(*dialog), QStringLiteral("ok]"));
                            QTest::keyClicks(dialog->editor, QStringLiteral("ok"));
                            QTest::mouseClick(dialog->check_button, Qt::LeftButton);
                            QVERIFY(dialog->apply_button->isEnabled());
                            QTest::mouseClick(dialog->apply_button, Qt::LeftButton);
                        });
        // The one notice belongs to the check that finds the text clean. The earlier attempt to
        // apply reports its problem in the review itself.
        script_->expect("VeldranNoticePrompt", "Formatting Check Complete", PromptScript::click("OK"));
        QCOMPARE(window_->execute_veldran_popup(dialog).toInt(), int(QDialog::Accepted));
        QCOMPARE(dialog->corrected_text.value_or(QString()), QStringLiteral("[SPK1] hello\nok"));
    }

    void review_screenshot()
    {
        auto *dialog = new TranscriptReviewDialog(
            QStringLiteral("interview_03.txt"),
            QStringLiteral("[SPK1] Good morning.\n[SPK2 Morning, how are you?\n[SPK1] Fine (laughs.\n[SPK2] Good.]"),
            window_.get(), QStringLiteral("Continue Import"), 1);
        script_->expect(
            "TranscriptReviewDialog", QStringLiteral("Review Transcript \u2014 interview_03.txt"),
            [&](VeldranPopupWindow &) {
                QCOMPARE(dialog->problem_status->text(), QStringLiteral("Problem 2 of 3"));
                QVERIFY(dialog->grab().save(veldran::test::screenshot_path(QStringLiteral("transcript-review.png"))));
                QTest::mouseClick(dialog->cancel_button, Qt::LeftButton);
            });
        window_->execute_veldran_popup(dialog);
    }

    void apply_needs_a_change()
    {
        TranscriptReviewDialog dialog(QStringLiteral("t"), QStringLiteral("fine"));
        // The text is set again but stays the same. What counts is the difference from the
        // original text and not that an edit took place, so there is nothing to apply.
        dialog.editor->setPlainText(QStringLiteral("fine"));
        dialog.apply_changes();
        QVERIFY(!dialog.is_finished());
        QVERIFY(!dialog.corrected_text);
    }

    void escape_rejects()
    {
        auto *dialog = new TranscriptReviewDialog(QStringLiteral("a<b>&c.txt"), QStringLiteral("x]"), window_.get());
        // This label shows rich text, so the name is escaped before it is put between the bold
        // tags. The window title is no markup and carries the name as it is.
        QCOMPARE(dialog->file_label->text(), QStringLiteral("File: <b>a&lt;b&gt;&amp;c.txt</b>"));
        QVERIFY(dialog->is_resizable_popup());
        script_->expect("TranscriptReviewDialog", QStringLiteral("Review Transcript \u2014 a<b>&c.txt"),
                        PromptScript::key(Qt::Key_Escape));
        QCOMPARE(window_->execute_veldran_popup(dialog).toInt(), int(QDialog::Rejected));
        QVERIFY(!dialog->corrected_text);
    }

    void large_paste_enables_undo()
    {
        TranscriptReviewDialog dialog(QStringLiteral("t"), QStringLiteral("start"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.undo_button->isEnabled());
        // Five characters repeated 20001 times give 100005, a single edit of more than 100000
        // characters. Undo and the status must react to it at once, without further typing.
        QApplication::clipboard()->setText(QString(QStringLiteral("word ")).repeated(20001));
        dialog.editor->moveCursor(QTextCursor::End);
        dialog.editor->paste();
        QVERIFY(dialog.undo_button->isEnabled());
        QCOMPARE(dialog.problem_status->text(), QStringLiteral("Changes not checked"));
    }

    void long_transcript_broken_at_both_ends()
    {
        QStringList lines;
        for (int i = 0; i < 100000; ++i)
            lines << QStringLiteral("[SPK1] line");
        // The problems sit on the first and last of 100000 lines, so the check has to read the
        // whole text and the step between them crosses all of it.
        lines.first() = QStringLiteral("[SPK1 open");
        lines.last() = QStringLiteral("closed] late");
        TranscriptReviewDialog dialog(QStringLiteral("t"), lines.join(QLatin1Char('\n')));
        const int advance = dialog.editor->fontMetrics().horizontalAdvance(QLatin1Char('9'));
        // The highest line number, 100000, has six digits. The area is six digit widths plus 16
        // px, at least 42: with digits 8 px wide it is 64.
        QCOMPARE(dialog.editor->line_number_area_width(), std::max(42, 16 + 6 * advance));
        QCOMPARE(dialog.problem_status->text(), QStringLiteral("Problem 1 of 2"));
        dialog.previous_problem->click();
        QCOMPARE(dialog.problem_status->text(), QStringLiteral("Problem 2 of 2"));
        QCOMPARE(dialog.editor->textCursor().blockNumber(), 99999);
        QCOMPARE(selected(dialog), QStringLiteral("closed]"));
    }
};

// Provides main() with the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTranscriptPopups)
#include "test_transcript_popups.moc"
