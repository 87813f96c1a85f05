// The window's questions and notices run over its scrim: the message calls, placement,
// the prompt runner (nesting, clean-up, timing, hooks) and the progress display.

#include "window/appearance/appearance_part.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "support/pixel_difference.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_export_progress_popup.h"
#include "widgets/veldran_modal_scrim.h"
#include "widgets/veldran_notice_prompt.h"
#include "widgets/veldran_text_input_prompt.h"
#include "widgets/window_silhouette.h"
#include "window/appearance/appearance_area.h"

#include <QBackingStore>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

const QVariant yes(int(QMessageBox::Yes));
const QVariant no(int(QMessageBox::No));

// Takes the first label in the popup that carries the dynamic property and returns its value, so a
// popup with two such labels is judged by the first one found. An empty string means that no label
// carries it.
QString icon_of(VeldranPopupWindow &popup)
{
    for (QLabel *label : popup.findChildren<QLabel *>()) {
        if (label->property("veldranSemanticIcon").isValid()) {
            return label->property("veldranSemanticIcon").toString();
        }
    }
    return {};
}

// Works on decision prompts and on what derives from them; other popups give an empty string. The
// notice tests compare this result with their message, so they also rely on a notice being a
// decision prompt.
QString statement_of(VeldranPopupWindow &popup)
{
    auto *decision = qobject_cast<VeldranDecisionPrompt *>(&popup);
    if (decision == nullptr) {
        return {};
    }
    // The label holds rich text. Parsing it as HTML and reading it back as plain text undoes the
    // escaping and the line breaks: "&lt;b&gt;" comes back as "<b>" and a break as a newline, so
    // callers can compare with the very string they passed in.
    QTextDocument document;
    document.setHtml(decision->reason_label->text());
    // As read: the breaks a long word is given show nothing.
    return document.toPlainText().remove(QChar(0x200B));
}

// A popup that notes the runner's hooks and can fail while it is styled.
class HookedPopup : public VeldranPopupWindow {
public:
    // The log is held by reference, so the caller's list must stay alive for as long as the runner
    // may still call a hook. The line edit starts with a text so that a test can tell whether the
    // runner focused the field and selected what it proposes.
    HookedPopup(QWidget *parent, QStringList &log) : VeldranPopupWindow(QStringLiteral("Hooked"), parent), log_(log)
    {
        field = new QLineEdit(QStringLiteral("proposal"), this);
        body_layout->addWidget(field);
    }
    // The call is noted before the failure is raised, so the log shows that the runner came this
    // far. On failure the base styling is skipped, which leaves the popup half prepared, just as a
    // real styling error would.
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override
    {
        log_ << QStringLiteral("appearance");
        if (fail_styling) {
            throw std::runtime_error("styling failed");
        }
        VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    }
    bool is_resizable_popup() const override { return resizable; }
    // The three hooks below replace the base versions without calling them. What a test sees of
    // the popup's size or place therefore comes from the runner itself or from the base styling,
    // not from these hooks.
    void lock_geometry() override { log_ << QStringLiteral("geometry"); }
    // Notes whether the popup had already been moved explicitly when the hook ran. A bool is
    // formatted as a number, so the entry reads "position 1" when the placing came first and
    // "position 0" when it did not.
    void lock_position() override { log_ << QStringLiteral("position %1").arg(testAttribute(Qt::WA_Moved)); }
    void lock_visible_geometry() override { log_ << QStringLiteral("visible %1").arg(isVisible()); }

    QLineEdit *field = nullptr;
    bool fail_styling = false;
    bool resizable = false;

private:
    QStringList &log_;
};

}  // namespace

// Each test gets a fresh shown window and a fresh script. A call such as show_notice does not
// return until its prompt is answered, so the expectation has to be queued before the call; the
// script then matches the prompt by class name and title and carries out the queued action. Tests
// that need prompts inside prompts put in an answerer of their own and drop the script.
class TestMainWindowPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void placement_beside_progress_data();
    void placement_beside_progress();
    void the_first_frame_is_placed();
    void notices_data();
    void notices();
    void ask_yes_no_data();
    void ask_yes_no();
    void decision_without_escape_result_gives_none();
    void an_asked_again_decision_is_shown_as_a_new_one();
    void a_decision_asked_while_its_kind_waits_gets_its_own();
    void a_kept_decision_takes_the_new_look_data();
    void a_kept_decision_takes_the_new_look();
    void an_asked_again_text_request_is_shown_as_a_new_one();
    void expandable_summary();
    void text_requests_data();
    void text_requests();
    void a_run_over_the_scrim();
    void the_covered_window_gets_no_keys();
    void the_scrim_dims_the_window_as_it_is();
    void hooks_in_order_and_sizes();
    void a_non_modal_popup_leaves_the_scrim();
    void import_timing();
    void a_failure_while_styling_leaves_nothing_behind();
    void a_popup_deleted_while_waiting_gives_none();
    void nested_runs_keep_the_scrim_until_the_outer_ends();
    void random_nests();
    void progress_display();
    void progress_display_keeps_a_waiting_prompts_scrim();
    void an_unexpected_prompt_ends_with_its_escape_result();
    void a_notice_leaves_the_window_s_parts_without_windows_of_their_own();
    void screenshots();

private:
    // The scrim is made by the first prompt that needs it, so a missing scrim and a hidden one
    // both count as an uncovered window. The null check has to come first.
    bool scrim_visible() const
    {
        return !window_->controls().veldran_modal_scrim.isNull() &&
               window_->controls().veldran_modal_scrim->isVisible();
    }

    // Declared first and so destroyed last: the folder the settings are directed to still exists
    // while the window is being taken down.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    std::unique_ptr<PromptScript> script_;
};

void TestMainWindowPrompts::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before the first window is built in init(), so settings found through this variable go
    // to the temporary folder and the tests do not depend on the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestMainWindowPrompts::init()
{
    // The fixed size and the wait for exposure are needed by what follows: the prompts are checked
    // for real focus, native window positions and painted frames, none of which a window still on
    // its way to the screen can give.
    window_ = std::make_unique<Main>();
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
}

void TestMainWindowPrompts::cleanup()
{
    // The script is null in tests that replaced the answerer. Otherwise its list of failures
    // covers wrong prompts, prompts left open and expectations that were not used up, so a test
    // that queued one prompt too many fails here even if its own checks passed.
    if (script_) {
        QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    }
    // The window holds the answerer made by the script, so it goes first; the other order would
    // leave it for a moment with an answerer whose script is gone.
    window_.reset();
    script_.reset();
}

void TestMainWindowPrompts::placement_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("position");
    const QRect screen(0, 0, 1920, 1040);
    // The dialog is centred on the window's frame: x = 100 + (1200 - 500) / 2 = 450 and y = 100 +
    // (800 - 200) / 2 = 400.
    QTest::newRow("centred") << QRect(100, 100, 1200, 800) << QSize(500, 200) << screen << QPoint(450, 400);
    // Centring gives x = 1500 + 250 = 1750, which would end at 2250. The largest x that keeps 500
    // px inside a width of 1920 is 1420.
    QTest::newRow("past the right edge") << QRect(1500, 100, 1000, 800) << QSize(500, 200) << screen
                                         << QPoint(1420, 400);
    // Centring gives x = -900 + 250 = -650, which is pulled back to the left edge of the area. The
    // height is unaffected and stays at 400.
    QTest::newRow("past the left edge") << QRect(-900, 100, 1000, 800) << QSize(500, 200) << screen << QPoint(0, 400);
    // A dialog that cannot fit keeps its top edge visible: y = 100 + (800 - 1200) / 2 = -100 and
    // the bottom limit is 1040 - 1200 = -160, yet the result is 0. The top limit has to be applied
    // after the bottom one.
    QTest::newRow("taller than the area") << QRect(100, 100, 1200, 800) << QSize(500, 1200) << screen << QPoint(450, 0);
    // The same rule sideways: centring gives -550 and the right limit 1920 - 2500 = -580, but the
    // left edge wins and x is 0.
    QTest::newRow("wider than the area") << QRect(100, 100, 1200, 800) << QSize(2500, 200) << screen << QPoint(0, 400);
    // The limits are those of the area and not of a screen starting at 0,0: x = 1920 + (800 - 400)
    // / 2 = 2120 lies inside 1920 to 3200, and y = (600 - 300) / 2 = 150 is below the area's top
    // at 30, so nothing is moved.
    QTest::newRow("area with an offset") << QRect(1920, 0, 800, 600) << QSize(400, 300) << QRect(1920, 30, 1280, 994)
                                         << QPoint(2120, 150);
    // Centring gives y = 900 + 100 = 1000 and the limit is 1040 - 100 = 940. QRect::bottom() of
    // this area is 1039, one less than top plus height, so a limit taken straight from it would
    // give 939 and fail this row.
    QTest::newRow("bottom edge inclusive") << QRect(0, 900, 400, 300) << QSize(100, 100) << screen << QPoint(150, 940);
}

void TestMainWindowPrompts::placement()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, position);
    QCOMPARE(ServicesArea::dialog_position(frame, size, available), position);
}

void TestMainWindowPrompts::placement_beside_progress_data()
{
    // A 500 x 200 dialog that the window at 100,100 (1200 x 800) centres at 450,400.
    QTest::addColumn<QRect>("progress");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("position");
    const QRect screen(0, 0, 1920, 1040);
    // The progress popup ends at x 300 and y 100, well clear of the dialog at 450,400, so the
    // centred place is kept.
    QTest::newRow("apart: centred") << QRect(0, 0, 300, 100) << screen << QPoint(450, 400);
    // The progress popup ends at 432 + 135 = 567 and overlaps the dialog. The dialog moves below
    // it with a gap of 12: 567 + 12 = 579, and its end at 779 still fits into 1040.
    QTest::newRow("covered: below") << QRect(485, 432, 430, 135) << screen << QPoint(450, 579);
    // Below would start at 635 + 12 = 647 and end at 847, past the area's 800. Above gives 500 -
    // 12 - 200 = 288.
    QTest::newRow("no room below: above") << QRect(485, 500, 430, 135) << QRect(0, 0, 1920, 800) << QPoint(450, 288);
    // Below would end at 450 + 12 + 200 = 662, past 500, and above would start at 150 - 12 - 200 =
    // -62. With neither side free the dialog goes to the top edge and overlaps the progress popup,
    // since staying on the screen matters more.
    QTest::newRow("no room either side: the top edge")
        << QRect(485, 150, 430, 300) << QRect(0, 0, 1920, 500) << QPoint(450, 0);
}

void TestMainWindowPrompts::placement_beside_progress()
{
    QFETCH(QRect, progress);
    QFETCH(QRect, available);
    QFETCH(QPoint, position);
    const QSize size(500, 200);
    const QPoint placed = ServicesArea::dialog_position_beside(QRect(100, 100, 1200, 800), size, available, progress);
    QCOMPARE(placed, position);
    // Holds for the last row as well: the dialog may cover the progress popup but must not leave
    // the area.
    QVERIFY(available.contains(QRect(placed, size)));
}

// The answerer runs inside the wait, so what the inspector notes is the state in which the popup
// is first met. Its native window must already have the final position by then; a popup placed
// only afterwards would be seen to jump.
void TestMainWindowPrompts::the_first_frame_is_placed()
{
    auto *notice = new VeldranNoticePrompt(QStringLiteral("Information"), QStringLiteral("Placed."), "information",
                                           "OK", window_.get());
    QPoint placed;
    script_->expect("VeldranNoticePrompt", "Information",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            QVERIFY(popup.testAttribute(Qt::WA_Moved));
                            QVERIFY(popup.windowHandle() != nullptr);
                            placed = popup.pos();
                            QCOMPARE(popup.windowHandle()->position(), placed);
                        },
                        PromptScript::key(Qt::Key_Escape)));
    const QSize size = notice->sizeHint();
    Q_UNUSED(size);
    window_->execute_veldran_popup(notice);
    // The expected place is worked out after the run because the notice gets its final size during
    // it. The notice can still be read here, as the runner leaves the deletion to the event loop.
    // The window's frame is used, title bar included, not its client area.
    const QRect available = window_->screen()->availableGeometry();
    QCOMPARE(placed, ServicesArea::dialog_position(window_->frameGeometry(), notice->size(), available));
}

// The "call" column picks the function to use. The icon number is ignored by "info" and "file",
// which take no icon. A question without an icon and the number 77, which is no message box icon,
// both fall back to the information icon.
void TestMainWindowPrompts::notices_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon_name");
    QTest::newRow("info box") << "info" << 0 << "Information"
                              << "information";
    QTest::newRow("file status") << "file" << 0 << "Information"
                                 << "information";
    QTest::newRow("standard critical") << "standard" << int(QMessageBox::Critical) << "Save Failed"
                                       << "critical";
    QTest::newRow("standard warning") << "standard" << int(QMessageBox::Warning) << "Careful"
                                      << "warning";
    QTest::newRow("notice question") << "notice" << int(QMessageBox::Question) << "Asked"
                                     << "question";
    QTest::newRow("notice no icon") << "notice" << int(QMessageBox::NoIcon) << "Plain"
                                    << "information";
    QTest::newRow("notice unknown icon") << "notice" << 77 << "Odd"
                                         << "information";
}

void TestMainWindowPrompts::notices()
{
    QFETCH(QString, call);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, icon_name);
    // The message holds an angle-bracketed letter, an ampersand and a line break on purpose. Put
    // into the rich-text label unescaped, "a<b>c.txt" would be taken for a tag and read back as
    // "ac.txt".
    const QString message = QStringLiteral("Saved “a<b>c.txt” & more.\nSecond line.");
    script_->expect("VeldranNoticePrompt", title,
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            QCOMPARE(icon_of(popup), icon_name);
                            QCOMPARE(statement_of(popup), message);
                            QVERIFY(scrim_visible());
                        },
                        PromptScript::click("OK")));
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (call == QLatin1String("info")) {
        answer = window_->services_shared().display_info_box(message);
    } else if (call == QLatin1String("file")) {
        answer = window_->services_shared().display_file_status(message);
    } else if (call == QLatin1String("standard")) {
        answer = window_->show_standard_message(icon, title, message);
    } else {
        answer = window_->show_notice(title, message, icon);
    }
    QCOMPARE(answer, QMessageBox::Ok);
    QVERIFY(!scrim_visible());
}

// Escape and closing answer No even when Yes is the default, so leaving the question does not
// confirm a deletion. Space presses the focused default button, and the letter Y reaches Yes
// although No has the focus.
void TestMainWindowPrompts::ask_yes_no_data()
{
    QTest::addColumn<int>("default_answer");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("Escape") << int(QMessageBox::Yes) << "escape" << int(QMessageBox::No);
    QTest::newRow("close") << int(QMessageBox::Yes) << "close" << int(QMessageBox::No);
    QTest::newRow("Space on default Yes") << int(QMessageBox::Yes) << "space" << int(QMessageBox::Yes);
    QTest::newRow("Space on default No") << int(QMessageBox::No) << "space" << int(QMessageBox::No);
    QTest::newRow("click Yes") << int(QMessageBox::No) << "yes" << int(QMessageBox::Yes);
    QTest::newRow("letter Y") << int(QMessageBox::No) << "Y" << int(QMessageBox::Yes);
}

void TestMainWindowPrompts::ask_yes_no()
{
    QFETCH(int, default_answer);
    QFETCH(QString, how);
    QFETCH(int, answer);
    // Serves the two "space" rows, which have no branch of their own below.
    PromptScript::Answer act = PromptScript::key(Qt::Key_Space);
    if (how == QLatin1String("escape")) {
        act = PromptScript::key(Qt::Key_Escape);
    } else if (how == QLatin1String("close")) {
        act = PromptScript::close();
    } else if (how == QLatin1String("yes")) {
        act = PromptScript::click("Yes");
    } else if (how == QLatin1String("Y")) {
        act = PromptScript::key(Qt::Key_Y);
    }
    script_->expect("VeldranDecisionPrompt", "Delete Files",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            QPushButton *yes_button = PromptScript::button_of(popup, "Yes");
                            QPushButton *no_button = PromptScript::button_of(popup, "No");
                            QVERIFY(yes_button != nullptr && no_button != nullptr);
                            QVERIFY(no_button->x() < yes_button->x());
                            // Yes is drawn as the primary button just when it is the default. No
                            // stays secondary even when it is the default and has the focus, so
                            // the focus and not the role tells which answer Space will give.
                            const bool yes_default = default_answer == QMessageBox::Yes;
                            QCOMPARE(QApplication::focusWidget(), yes_default ? yes_button : no_button);
                            QCOMPARE(yes_button->property("veldranDialogRole").toString(),
                                     yes_default ? QStringLiteral("primary") : QStringLiteral("secondary"));
                            QCOMPARE(no_button->property("veldranDialogRole").toString(), QStringLiteral("secondary"));
                            // Return and Enter leave the question open.
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
                            QVERIFY(!popup.is_finished());
                            QCOMPARE(icon_of(popup), QStringLiteral("question"));
                        },
                        act));
    QCOMPARE(int(window_->ask_yes_no("Delete Files", "Delete all files?",
                                     static_cast<QMessageBox::StandardButton>(default_answer))),
             answer);
}

void TestMainWindowPrompts::decision_without_escape_result_gives_none()
{
    // The three expectations are used up in order by the three rounds of the loop. Without an
    // escape result, Escape and closing give an invalid value even though there is an action
    // called Cancel: callers must check validity and cannot count on "cancel".
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::key(Qt::Key_Escape));
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::close());
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don't Save"));
    const PromptActions actions{{"Save", "save"}, {"Don't Save", "discard"}, {"Cancel", "cancel"}};
    for (const QVariant &expected : {QVariant(), QVariant(), QVariant("discard")}) {
        const QVariant result = window_->request_decision("Unsaved Changes", "Save the project?", QString(), actions,
                                                          "save", QVariant(), "warning");
        QCOMPARE(result.isValid(), expected.isValid());
        QCOMPARE(result, expected);
    }
}

void TestMainWindowPrompts::an_asked_again_decision_is_shown_as_a_new_one()
{
    // Each question asked of the window, then the same one built afresh: a prompt of the
    // same kind shown again must look and take the keys exactly as a new one would.
    struct Seen {
        // One look at a prompt, taken while it is open. The popup pointer serves just to compare
        // identities; after the run it is not followed.
        QString statement;
        bool information_shown = false;
        QSize size;
        QString focus;
        bool scrim = false;
        VeldranPopupWindow *popup = nullptr;
        QRect statement_place;
        QRect information_place;
        QImage image;
    };
    // The action writes into the record by reference, so the record must live until the prompt has
    // been answered. The look is taken before Keep is clicked, because the click ends the run and
    // hides the prompt.
    const auto seeing = [this](Seen &seen) {
        return PromptScript::inspect(
            [this, &seen](VeldranPopupWindow &popup) {
                auto &decision = static_cast<VeldranDecisionPrompt &>(popup);
                seen.statement = statement_of(popup);
                seen.information_shown = !decision.information_label->isHidden();
                seen.size = popup.size();
                auto *focused = qobject_cast<QPushButton *>(popup.focusWidget());
                seen.focus = focused != nullptr ? focused->text() : QString();
                seen.scrim = scrim_visible();
                seen.popup = &popup;
                seen.statement_place = decision.reason_label->geometry();
                seen.information_place = decision.information_label->geometry();
                seen.image = popup.grab().toImage();
            },
            PromptScript::click("Keep"));
    };
    const PromptActions actions{{"Drop", "drop"}, {"Keep", "keep"}};
    const QString long_statement = QStringLiteral("The speaker code \u201CInterviewer\u201D appears in the incoming "
                                                  "text and is already used in three other texts of the corpus, "
                                                  "which were imported earlier from another folder.");
    // A name too long for the column breaks inside itself: the prompt after it fits again.
    const QString unbroken_name = QStringLiteral("The incoming text \u201C") +
                                  QString(QStringLiteral("name")).repeated(40) +
                                  QStringLiteral(".txt\u201D is already used.");
    // The order matters, as each question inherits the state left by the one before it. A note is
    // shown, left out and shown again, and short, long and unbroken statements follow each other,
    // so a height, a width or a hidden label that was not reset would show up against the fresh
    // prompt.
    const QList<QPair<QString, QString>> questions{
        {"Keep it?", "A short note."},    {long_statement, QString()},
        {"Keep it?", QString()},          {long_statement, "A note that follows a longer statement."},
        {unbroken_name, "A short note."}, {long_statement, "A short note."}};
    QList<VeldranPopupWindow *> asked;
    for (const auto &[statement, information] : questions) {
        Seen again;
        Seen fresh;
        script_->expect("VeldranDecisionPrompt", "Keep", seeing(again));
        // The first call may show a kept prompt with new contents; the second, further down, runs
        // a prompt built for this one question. Both get the same arguments, so a difference in
        // size, layout, picture or focus is something left over from an earlier question.
        QCOMPARE(window_->request_decision("Keep", statement, information, actions, "keep", "drop", "warning"),
                 QVariant("keep"));
        QVERIFY(!scrim_visible());
        script_->expect("VeldranDecisionPrompt", "Keep", seeing(fresh));
        QCOMPARE(window_->execute_veldran_popup(new VeldranDecisionPrompt("Keep", statement, information, actions,
                                                                          "keep", "drop", "warning", window_.get())),
                 QVariant("keep"));
        QCOMPARE(again.statement, statement);
        QCOMPARE(again.information_shown, !information.isEmpty());
        QCOMPARE(again.size, fresh.size);
        QCOMPARE(again.statement_place, fresh.statement_place);
        // A note label without text is hidden, and a hidden label's rectangle is not kept up by
        // the layout, so its place is compared only when there is a note.
        if (!information.isEmpty()) {
            QCOMPARE(again.information_place, fresh.information_place);
        }
        QCOMPARE(again.image, fresh.image);
        // The button's text carries the mnemonic mark added to the label "Keep". The focus must be
        // on the default action and not on the button that was last clicked by chance.
        QCOMPARE(again.focus, QStringLiteral("&Keep"));
        QVERIFY(!fresh.focus.isEmpty());
        QCOMPARE(again.focus, fresh.focus);
        QVERIFY(again.scrim);
        asked << again.popup;
    }
    // The questions were asked of one window: what they showed was not a new prompt's.
    QCOMPARE(asked.count(asked.first()), asked.size());
}

void TestMainWindowPrompts::a_decision_asked_while_its_kind_waits_gets_its_own()
{
    const PromptActions actions{{"First", "first"}, {"Second", "second"}};
    QList<VeldranPopupWindow *> popups;
    QVariant inner;
    // The outer question is not answered at once but gets a timer, so the answerer returns and the
    // question really waits. The inner question is then asked from inside that wait, at a moment
    // when the kept prompt is on the screen and must not be refilled.
    window_->services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        popups << &popup;
        if (statement_of(popup) == QLatin1String("Outer")) {
            QTimer::singleShot(0, &popup, [&, outer = QPointer<VeldranPopupWindow>(&popup)]() {
                inner = window_->request_decision("Same", "Inner", QString(), actions, "first", "first");
                // The outer prompt is answered only after the inner one has returned. Had both
                // shared one window, the inner answer "first" would have ended the outer question
                // too, and its "second" could not come back.
                QTest::mouseClick(PromptScript::button_of(*outer, "Second"), Qt::LeftButton);
            });
            return;
        }
        QTest::mouseClick(PromptScript::button_of(popup, "First"), Qt::LeftButton);
    });
    // The new answerer is in place before the script is destroyed, so the window does not hold one
    // whose script is gone. From here on cleanup() has no failures to read.
    script_.reset();
    // The second round shows that both prompts were handed back properly: a prompt still marked as
    // in use, or an active popup left behind, would upset the repeat.
    for (int round = 0; round < 2; ++round) {
        popups.clear();
        QCOMPARE(window_->request_decision("Same", "Outer", QString(), actions, "first", "first"), QVariant("second"));
        QCOMPARE(inner, QVariant("first"));
        QCOMPARE(popups.size(), 2);
        QVERIFY(popups[0] != popups[1]);
        QVERIFY(!scrim_visible());
        QVERIFY(window_->services_part().services_area().active_popup().isNull());
    }
}

void TestMainWindowPrompts::a_kept_decision_takes_the_new_look_data()
{
    QTest::addColumn<bool>("starts_light");
    QTest::newRow("dark to light") << false;
    QTest::newRow("light to dark") << true;
}

void TestMainWindowPrompts::a_kept_decision_takes_the_new_look()
{
    // A kept prompt is not styled again while the look stays: a mode chosen from the menu
    // while it is kept must still reach it, as it reaches a new prompt.
    QFETCH(bool, starts_light);
    // The look is noted as values and not by reference to the prompt, since the same prompt is
    // restyled later. It covers the style sheet, the colours the popup paints itself, and the
    // style and text colour of its buttons.
    struct Look {
        QStringList styling;
        QImage icon;
        VeldranPopupWindow *popup = nullptr;
    };
    const auto seeing = [](Look &look) {
        return PromptScript::inspect(
            [&look](VeldranPopupWindow &popup) {
                auto &decision = static_cast<VeldranDecisionPrompt &>(popup);
                look.styling = QStringList{popup.styleSheet(), popup.popup_background().name(),
                                           popup.popup_title_background().name(), popup.popup_border().name()};
                for (QPushButton *button : decision.action_buttons()) {
                    look.styling << button->text() << button->styleSheet()
                                 << button->palette().color(QPalette::ButtonText).name();
                }
                look.icon = decision.warning_icon->pixmap(Qt::ReturnByValue).toImage();
                look.popup = &popup;
            },
            PromptScript::click("Keep"));
    };
    const PromptActions actions{{"Drop", "drop"}, {"Keep", "keep"}};
    const auto ask = [&](Look &look) {
        script_->expect("VeldranDecisionPrompt", "Look", seeing(look));
        QCOMPARE(window_->request_decision("Look", "Keep it?", QString(), actions, "keep", "drop", "warning"),
                 QVariant("keep"));
    };
    QAction *start = starts_light ? window_->appearance_part().appearance_area().action_light_mode()
                                  : window_->appearance_part().appearance_area().action_dark_mode();
    QAction *change = starts_light ? window_->appearance_part().appearance_area().action_dark_mode()
                                   : window_->appearance_part().appearance_area().action_light_mode();
    // Puts the window into a known mode first, so that the following trigger is a real change
    // whichever mode the window started in.
    start->trigger();
    Look before;
    ask(before);
    change->trigger();
    Look after;
    ask(after);
    Look unchanged;
    ask(unchanged);
    Look fresh;
    script_->expect("VeldranDecisionPrompt", "Look", seeing(fresh));
    QCOMPARE(window_->execute_veldran_popup(new VeldranDecisionPrompt("Look", "Keep it?", QString(), actions, "keep",
                                                                      "drop", "warning", window_.get())),
             QVariant("keep"));

    // The same window must have been shown before and after the change and once more without a
    // change. Without this the comparisons below could pass merely because a new prompt was built
    // for each question.
    QCOMPARE(after.popup, before.popup);
    QCOMPARE(unchanged.popup, before.popup);
    // This check and the one on the icons guard the test itself: if the two modes looked the same,
    // a prompt that ignored the change would still equal the fresh one.
    QVERIFY(after.styling != before.styling);
    QCOMPARE(after.styling, fresh.styling);
    QCOMPARE(after.icon, fresh.icon);
    QVERIFY(after.icon != before.icon);
    QCOMPARE(unchanged.styling, fresh.styling);
    QCOMPARE(unchanged.icon, fresh.icon);
}

void TestMainWindowPrompts::an_asked_again_text_request_is_shown_as_a_new_one()
{
    // An import asks for a new name for every copy of a text: asked again, the request is
    // the window it was asked in before, shows as a new one of its text would, and its
    // field takes the keys, holding the new text whole with nothing of the last to undo.
    const QString title = QStringLiteral("Import Text");
    const QString label = QStringLiteral("New text-file name:");
    // A name too long for the field.
    const QString long_name = QString(QStringLiteral("name")).repeated(40);
    SeenPrompt first;
    SeenPrompt again;
    SeenPrompt fresh;
    // The first request is typed into and accepted, so its field is left with other text, an undo
    // history and a moved cursor. These are the leftovers that the second request must not show.
    script_->expect("VeldranTextInputPrompt", title,
                    PromptScript::noting(first, PromptScript::type("typed", Qt::Key_Return)));
    QCOMPARE(window_->request_text_input(title, label, "first"), qMakePair(QStringLiteral("typed"), true));
    script_->expect("VeldranTextInputPrompt", title, PromptScript::noting(again, PromptScript::key(Qt::Key_Return)));
    // Return is pressed without typing, so the returned text is exactly what the field held: the
    // whole 160 characters, although they do not fit into its width.
    QCOMPARE(window_->request_text_input(title, label, long_name), qMakePair(long_name, true));
    script_->expect("VeldranTextInputPrompt", title, PromptScript::noting(fresh, PromptScript::key(Qt::Key_Return)));
    auto *prompt = new VeldranTextInputPrompt(title, label, long_name, QLineEdit::Normal, window_.get());
    // The runner returns the bare result of the prompt, the boolean true, while request_text_input
    // turns it into the pair of text and acceptance.
    QCOMPARE(window_->execute_veldran_popup(prompt, prompt->text_field), QVariant(true));
    // The pointer clears itself when its popup is deleted. Being still set shows that the
    // request's window outlived its run, so the equality on the following line compares live
    // windows and not an address used twice.
    QVERIFY(!first.popup.isNull());
    QVERIFY(again.popup == first.popup);
    QCOMPARE(again.size, fresh.size);
    QCOMPARE(again.focus_text, long_name);
    QCOMPARE(again.focus_selected, fresh.focus_selected);
    QVERIFY(!again.focus_undo);
    QCOMPARE(again.image, fresh.image);
}

// Opening the details must leave the prompt open, so that Escape can still end it with the escape
// result "later". The button is found by its full text, the two spaces and the arrow included. The
// second prompt is ended by its default button.
void TestMainWindowPrompts::expandable_summary()
{
    script_->expect("VeldranExpandableSummaryPrompt", "Import Summary",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            QCOMPARE(icon_of(popup), QStringLiteral("warning"));
                            QTest::mouseClick(PromptScript::button_of(popup, "Show Details  \u203A"), Qt::LeftButton);
                        },
                        PromptScript::key(Qt::Key_Escape)));
    script_->expect("VeldranExpandableSummaryPrompt", "Import Summary", PromptScript::click("Done"));
    for (const QVariant &expected : {QVariant("later"), QVariant("done")}) {
        QCOMPARE(window_->show_expandable_summary("Import Summary", "2 files imported.", "1 skipped.", "b.txt: empty",
                                                  {{"Done", "done"}, {"Show Log", "log"}}, "done", "later",
                                                  QMessageBox::Warning),
                 expected);
    }
}

// The "key" column also carries two special cases: 0 stands for a click on Cancel and -1 for
// finishing the prompt with the number 1. The text is handed back even when the request is turned
// down, so callers have to look at the acceptance and not at whether the text is empty.
void TestMainWindowPrompts::text_requests_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    for (const char *call : {"text", "code"}) {
        QTest::addRow("%s Return", call) << call << "NEW" << int(Qt::Key_Return) << "NEW" << true;
        QTest::addRow("%s Enter", call) << call << "NEW" << int(Qt::Key_Enter) << "NEW" << true;
        QTest::addRow("%s Escape after typing", call) << call << "typed" << int(Qt::Key_Escape) << "typed" << false;
    }
    QTest::newRow("text Cancel after typing") << "text"
                                              << "typed" << 0 << "typed" << false;
    // Only a boolean true accepts: a result of 1 is no acceptance.
    QTest::newRow("text finished with 1") << "text"
                                          << "" << -1 << "OLD" << false;
}

void TestMainWindowPrompts::text_requests()
{
    QFETCH(QString, call);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const QString title =
        call == QLatin1String("text") ? QStringLiteral("Rename Group") : QStringLiteral("Use a Unique Speaker Code");
    const QString class_name =
        call == QLatin1String("text") ? QStringLiteral("VeldranTextInputPrompt") : "VeldranUniqueSpeakerCodePrompt";
    script_->expect(class_name, title,
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            // Typing goes to the focused field, so it must belong to this popup
                            // and have its old text selected. With the selection, typing "NEW"
                            // replaces "OLD"; without it the result would be a mixture such as
                            // "OLDNEW".
                            auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                            QVERIFY(field != nullptr);
                            QCOMPARE(field->window(), &popup);
                            QCOMPARE(field->selectedText(), QStringLiteral("OLD"));
                        },
                        key == 0 ? PromptScript::inspect(
                                       [&](VeldranPopupWindow &popup) {
                                           QTest::keyClicks(QApplication::focusWidget(), typed);
                                           Q_UNUSED(popup);
                                       },
                                       PromptScript::click("Cancel"))
                        : key < 0 ? PromptScript::finish(1)
                                  : PromptScript::type(typed, key)));
    const QPair<QString, bool> answer = call == QLatin1String("text")
                                            ? window_->request_text_input(title, "Group name:", "OLD")
                                            : window_->request_unique_speaker_code("New code:", "OLD");
    QCOMPARE(answer.first, text);
    QCOMPARE(answer.second, accepted);
}

void TestMainWindowPrompts::a_run_over_the_scrim()
{
    QPointer<VeldranPopupWindow> seen;
    // A popup that is not run but entered as the active one. The runner has to put back what was
    // active before it, and a plain reset to null would go unnoticed without an earlier popup to
    // restore.
    QPointer<VeldranPopupWindow> earlier(new VeldranPopupWindow("Earlier", window_.get()));
    window_->services_part().services_area().active_popup() = earlier;
    script_->expect("VeldranNoticePrompt", "First",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            seen = &popup;
                            QCOMPARE(window_->services_part().services_area().active_popup().data(), &popup);
                            QVERIFY(scrim_visible());
                            QCOMPARE(window_->controls().veldran_modal_scrim->geometry(), window_->rect());
                            QCOMPARE(window_->controls().veldran_modal_scrim->objectName(),
                                     QStringLiteral("veldranModalScrim"));
                            // The popup does not use window modality: it is the scrim, laid over
                            // the full client area, that keeps clicks from the window beneath.
                            QCOMPARE(popup.windowModality(), Qt::NonModal);
                        },
                        PromptScript::finish(int(QMessageBox::Ok))));
    window_->show_notice("First", "One.");
    // Readable after the return, gone at the next turn of the event loop.
    QVERIFY(!seen.isNull());
    QCOMPARE(seen->result_value(), QVariant(int(QMessageBox::Ok)));
    QVERIFY(!scrim_visible());
    QCOMPARE(window_->services_part().services_area().active_popup().data(), earlier.data());
    QTRY_VERIFY(seen.isNull());

    // The scrim is kept hidden between prompts. The second run must use the same one, since a new
    // scrim for each prompt would pile up as children of the window.
    VeldranModalScrim *scrim = window_->controls().veldran_modal_scrim;
    script_->expect("VeldranNoticePrompt", "Second", PromptScript::key(Qt::Key_Escape));
    window_->show_notice("Second", "Two.");
    QCOMPARE(window_->controls().veldran_modal_scrim.data(), scrim);
    QCOMPARE(window_->findChildren<VeldranModalScrim *>().size(), 1);
}

void TestMainWindowPrompts::the_covered_window_gets_no_keys()
{
    // A click on the window beside the scrim (its menu strip) activates the window: the
    // question takes the keys back, or typing would reach the field it covers.
    window_->lineEdit->setFocus();
    script_->expect("VeldranNoticePrompt", "Keys",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            // The popup has to be active before the window is activated over it.
                            // Otherwise the second wait could be met by the first activation
                            // arriving late, and the taking back would not be tested.
                            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&popup));
                            window_->activateWindow();
                            QCoreApplication::processEvents();
                            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&popup));
                            // The keys go to whatever widget has the focus in the application. Had
                            // the window kept it, that would be the field focused at the start,
                            // and its text would no longer be empty.
                            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
                            QVERIFY(window_->lineEdit->text().isEmpty());
                        },
                        PromptScript::click("OK")));
    QCOMPARE(window_->show_notice("Keys", "Wait."), QMessageBox::Ok);
}

void TestMainWindowPrompts::the_scrim_dims_the_window_as_it_is()
{
    // What the window shows, painted now, against the window painted bare before the
    // prompt and dimmed once: the scrim may paint a kept frame of the window, never one
    // with itself on it nor one of another size. Before the window was painted bare under
    // its eyes, it has no frame to keep and the window shows through.
    const auto frame = [this] {
        // Repainting is done at once and not queued, so the backing store holds the present state.
        // The picture is copied because the next repaint draws into the same memory. The cast
        // holds where the backing store paints into a QImage, as it does for raster windows.
        window_->repaint();
        return static_cast<const QImage *>(window_->backingStore()->paintDevice())->copy();
    };
    QImage bare;
    QStringList problems;
    // Queues a notice, asks for it and compares while it is open. Problems are collected in a list
    // because a failed check inside the nested lambda would leave just that lambda and let the
    // test run on.
    const auto expect_dimmed = [&](const QString &title, bool kept_frame) {
        script_->expect(
            "VeldranNoticePrompt", title,
            PromptScript::inspect(
                [&, title, kept_frame](VeldranPopupWindow &) {
                    const VeldranModalScrim *scrim = window_->controls().veldran_modal_scrim;
                    if (scrim->paints_backdrop() != kept_frame) {
                        problems << title + QStringLiteral(": paints a kept frame %1").arg(scrim->paints_backdrop());
                        return;
                    }
                    if (!kept_frame) {
                        return;
                    }
                    // The expected picture is the bare frame dimmed once, in the scrim's own
                    // colour and outline with its rounded corners. A kept frame that already had
                    // the scrim on it would come out dimmed twice and differ.
                    QImage expected = bare;
                    QPainter painter(&expected);
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(scrim->surface());
                    painter.drawPath(veldran::widgets::window_silhouette(QRectF(scrim->rect()), scrim->top_radius(),
                                                                         scrim->bottom_radius(), scrim));
                    // Painting must be finished before the image is compared.
                    painter.end();
                    const QString difference = veldran::test::first_pixel_difference(expected, frame());
                    if (!difference.isEmpty()) {
                        problems << title + QStringLiteral(": ") + difference;
                    }
                },
                PromptScript::key(Qt::Key_Escape)));
        window_->show_notice(title, "x");
    };
    // In turn: no frame is kept over a new scrim; after a repaint one is; a prompt right after
    // another must not have kept the previous scrim in it, so the bare picture is deliberately not
    // taken again; and after the resize the old picture has the wrong size and is replaced.
    bare = frame();
    expect_dimmed("Over a new scrim", false);
    bare = frame();
    expect_dimmed("After the window repainted", true);
    expect_dimmed("At once after another", true);
    window_->resize(1000, 700);
    bare = frame();
    expect_dimmed("After a resize", true);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestMainWindowPrompts::hooks_in_order_and_sizes()
{
    QStringList log;
    auto *fixed = new HookedPopup(window_.get(), log);
    script_->expect("VeldranPopupWindow", "Hooked",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            // Equal limits mean that the user cannot resize the popup. The runner
                            // is also expected to focus the first field and select its text,
                            // though the call names no field to focus.
                            QCOMPARE(popup.minimumSize(), popup.maximumSize());
                            auto *field = static_cast<HookedPopup &>(popup).field;
                            QVERIFY(field->hasFocus());
                            QCOMPARE(field->selectedText(), QStringLiteral("proposal"));
                        },
                        PromptScript::finish("done")));
    QCOMPARE(window_->execute_veldran_popup(fixed), QVariant("done"));
    // The order is part of the contract: style first, because it decides the size, then fix the
    // size, then place, then show. The 1 after "position" says that the popup had been moved by
    // then, and the 1 after "visible" that it was on the screen.
    QCOMPARE(log, (QStringList{"appearance", "geometry", "position 1", "visible 1"}));

    log.clear();
    auto *resizable = new HookedPopup(window_.get(), log);
    resizable->resizable = true;
    // The minimum wins over the smaller request, so the popup starts at 420 x 260 and not at 100 x
    // 100. The upper limit must stay open, or a resizable popup could not be enlarged.
    resizable->setMinimumSize(420, 260);
    resizable->resize(100, 100);
    script_->expect("VeldranPopupWindow", "Hooked",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            QCOMPARE(popup.size(), QSize(420, 260));
                            QVERIFY(popup.maximumWidth() > 420);
                        },
                        PromptScript::close()));
    QCOMPARE(window_->execute_veldran_popup(resizable), QVariant());
    // No "geometry" entry: the size of a resizable popup is not locked, while its place and the
    // step after showing are treated as for a fixed one.
    QCOMPARE(log, (QStringList{"appearance", "position 1", "visible 1"}));
}

void TestMainWindowPrompts::a_non_modal_popup_leaves_the_scrim()
{
    // A card made non-modal runs inside the outer question without the scrim, and leaves
    // the scrim of the waiting question up.
    QStringList seen;
    window_->services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        if (popup.title_label->text() == QLatin1String("Outer")) {
            QTimer::singleShot(0, &popup, [&, outer = QPointer<VeldranPopupWindow>(&popup)]() {
                auto *card = new VeldranPopupWindow("Card", window_.get());
                // The modality has to be set before the run, as it decides whether this run takes
                // a share in the scrim. The card takes none and so must not release one on ending
                // either.
                card->setWindowModality(Qt::NonModal);
                window_->execute_veldran_popup(card);
                seen << QStringLiteral("after card %1").arg(scrim_visible());
                outer->finish_with(int(QMessageBox::Ok));
            });
            return;
        }
        seen << QStringLiteral("card %1").arg(scrim_visible());
        popup.finish_with(QVariant());
    });
    script_.reset();
    QCOMPARE(window_->show_notice("Outer", "Waiting."), QMessageBox::Ok);
    // Both entries are 1 on account of the waiting outer notice. The second is the telling one: a
    // card that hid the scrim when it ended would leave the window open to clicks under an
    // unanswered question.
    QCOMPARE(seen, (QStringList{"card 1", "after card 1"}));
    QVERIFY(!scrim_visible());

    // Alone, it shows no scrim at all.
    window_->services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        seen << QStringLiteral("alone %1").arg(scrim_visible());
        popup.finish_with(QVariant());
    });
    auto *card = new VeldranPopupWindow("Card", window_.get());
    card->setWindowModality(Qt::NonModal);
    window_->execute_veldran_popup(card);
    QCOMPARE(seen.last(), QStringLiteral("alone 0"));
}

void TestMainWindowPrompts::import_timing()
{
    // The starting value is not zero, so the test can tell time added to the sum from a sum that
    // was replaced. While timing is off, a prompt must leave it exactly as it is.
    window_->services_part().services_area().import_interaction_seconds() = 1.5;
    script_->expect("VeldranNoticePrompt", "Untimed", PromptScript::key(Qt::Key_Escape));
    window_->show_notice("Untimed", "x");
    QCOMPARE(window_->services_part().services_area().import_interaction_seconds(), 1.5);

    // Answered from a timer, so some time passes inside the wait.
    window_->services_part().services_area().import_timing_active() = true;
    window_->services_part().set_prompt_answerer([](VeldranPopupWindow &popup) {
        // The delay of 30 ms gives the wait a length that can be measured; an answer given at once
        // might add next to nothing. Replacing the sum would give about 0.03 and fail against 1.5.
        QTimer::singleShot(30, &popup, [&popup]() { popup.finish_with(int(QMessageBox::Ok)); });
    });
    script_.reset();
    window_->show_notice("Timed", "x");
    QVERIFY(window_->services_part().services_area().import_interaction_seconds() > 1.5);
}

void TestMainWindowPrompts::a_failure_while_styling_leaves_nothing_behind()
{
    QStringList log;
    QPointer<HookedPopup> popup(new HookedPopup(window_.get(), log));
    popup->fail_styling = true;
    // The exception goes through the runner to the caller, and the runner still has to undo what
    // it had begun: no scrim, no active popup, and the popup itself deleted at a later turn of the
    // event loop.
    QVERIFY_EXCEPTION_THROWN(window_->execute_veldran_popup(popup), std::runtime_error);
    QVERIFY(!scrim_visible());
    QVERIFY(window_->services_part().services_area().active_popup().isNull());
    QTRY_VERIFY(popup.isNull());
    // The window takes clicks again: the next prompt runs over a fresh scrim count.
    script_->expect("VeldranNoticePrompt", "After",
                    PromptScript::inspect([&](VeldranPopupWindow &) { QVERIFY(scrim_visible()); },
                                          PromptScript::key(Qt::Key_Escape)));
    window_->show_notice("After", "x");
    QVERIFY(!scrim_visible());
}

void TestMainWindowPrompts::a_popup_deleted_while_waiting_gives_none()
{
    // The popup is destroyed from inside its own wait, as can happen when its parent goes. The
    // runner must notice that it is gone and must not read a result from it, so the answer is an
    // invalid value and not the escape result "escape".
    window_->services_part().set_prompt_answerer(
        [](VeldranPopupWindow &popup) { QTimer::singleShot(0, &popup, [&popup]() { delete &popup; }); });
    script_.reset();
    const QVariant result = window_->request_decision("Gone", "x", QString(), {{"A", "a"}}, "a", "escape");
    QVERIFY(!result.isValid());
    QVERIFY(!scrim_visible());
    QVERIFY(window_->services_part().services_area().active_popup().isNull());
}

void TestMainWindowPrompts::nested_runs_keep_the_scrim_until_the_outer_ends()
{
    QStringList seen;
    window_->services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        const QString title = popup.title_label->text();
        if (title == QLatin1String("Outer")) {
            // The inner notice is raised from a timer while the outer question waits, the way a
            // background job would do it. The outer popup is held by a tracking pointer and is
            // answered last, after the state between the two runs has been noted.
            QTimer::singleShot(0, &popup, [&, outer = QPointer<VeldranPopupWindow>(&popup)]() {
                const QMessageBox::StandardButton inner = window_->show_notice("Inner", "A job's notice.");
                seen << QStringLiteral("inner %1").arg(int(inner));
                // The question behind the notice still waits: the window stays covered.
                seen << QStringLiteral("scrim %1").arg(scrim_visible());
                // After the inner run the outer question must be the active popup again, not null:
                // the runner restores what it found and does not just clear it.
                seen << QStringLiteral("active outer %1")
                            .arg(window_->services_part().services_area().active_popup() == outer);
                QTest::mouseClick(PromptScript::button_of(*outer, "Yes"), Qt::LeftButton);
            });
            return;
        }
        seen << QStringLiteral("%1 scrim %2").arg(title).arg(scrim_visible());
        QTest::keyClick(&popup, Qt::Key_Escape);
    });
    script_.reset();
    QCOMPARE(window_->ask_yes_no("Outer", "Save first?"), QMessageBox::Yes);
    // The first entry is written by the answerer before show_notice has returned, the other three
    // after it. Escape on a notice counts as Ok.
    QCOMPARE(seen, (QStringList{"Inner scrim 1", QStringLiteral("inner %1").arg(int(QMessageBox::Ok)), "scrim 1",
                                "active outer 1"}));
    QVERIFY(!scrim_visible());
    QVERIFY(window_->services_part().services_area().active_popup().isNull());
}

void TestMainWindowPrompts::random_nests()
{
    // Nests of prompts started from timers inside waiting prompts, modal or not, each ended
    // by a click, a key, closing or finish_with. Each run must return its own result, the
    // outer popup must be active again after an inner run, and the scrim must show exactly
    // while some run over it waits.
    window_->services_part().set_prompt_answerer({});
    script_.reset();
    // The fixed seed gives the same nests in each run of the test, so a failure can be repeated.
    // Adding or reordering a draw below changes them all.
    QRandomGenerator random(20261217);
    int runs = 0;
    QStringList problems;
    // Calls itself through the std::function, hence the named type. The timer's lambda takes the
    // depth and the stack by reference; that holds because this call is still inside the run when
    // the timer fires.
    std::function<void(int, QVector<bool> &)> run_level = [&](int depth, QVector<bool> &modal_stack) {
        // About two runs in three are modal. Up to two children are started at depths 0 to 2 and
        // none at depth 3, so a nest has at most 1 + 2 + 4 + 8 = 15 runs.
        const bool modal = random.bounded(3) != 0;
        const int ending = int(random.bounded(4));
        const int id = ++runs;
        const int children = depth < 3 ? int(random.bounded(3)) : 0;
        // The results are built from the run's own number, and the second button gives its
        // negative. A wrong button or another run's answer can so be told from the right one: run
        // 7 may return 7 or "escape 7", but not -7 or 8.
        auto *prompt = new VeldranDecisionPrompt(
            QStringLiteral("Level %1").arg(depth), QStringLiteral("Run %1").arg(id), QString(),
            {{"Other", -id}, {"Mine", id}}, id, QStringLiteral("escape %1").arg(id), "question", window_.get());
        if (!modal) {
            prompt->setWindowModality(Qt::NonModal);
        }
        // Entered before the run and taken off after it has returned, so the stack lists exactly
        // the runs that are waiting. The scrim must show as long as one of them is modal, even if
        // the innermost is not.
        modal_stack.append(modal);
        QPointer<VeldranDecisionPrompt> self(prompt);
        QTimer::singleShot(0, prompt, [&, self, children, ending, id]() {
            for (int child = 0; child < children; ++child) {
                run_level(depth + 1, modal_stack);
                if (window_->services_part().services_area().active_popup() != self) {
                    problems << QStringLiteral("run %1 not active again").arg(id);
                }
            }
            if (scrim_visible() != modal_stack.contains(true)) {
                problems << QStringLiteral("scrim wrong while run %1 waits").arg(id);
            }
            switch (ending) {
            case 0:
                QTest::mouseClick(self->buttons_by_result.at(id), Qt::LeftButton);
                break;
            case 1:
                // The letter M is the mnemonic of "Mine" and works without Alt.
                QTest::keyClick(self->buttons_by_result.at(id), Qt::Key_M);
                break;
            case 2:
                self->close();
                break;
            default:
                self->finish_with(id);
                break;
            }
        });
        const QVariant result = window_->execute_veldran_popup(prompt);
        modal_stack.removeLast();
        // Closing is the one ending that gives the escape result; the other three give the run's
        // number.
        const QVariant expected = ending == 2 ? QVariant(QStringLiteral("escape %1").arg(id)) : QVariant(id);
        if (!veldran::widgets::same_result(result, expected)) {
            problems << QStringLiteral("run %1 returned %2").arg(id).arg(result.toString());
        }
    };
    for (int nest = 0; nest < 12; ++nest) {
        QVector<bool> modal_stack;
        run_level(0, modal_stack);
        if (scrim_visible()) {
            problems << QStringLiteral("scrim left after nest %1").arg(nest);
        }
        if (!window_->services_part().services_area().active_popup().isNull()) {
            problems << QStringLiteral("active popup left after nest %1").arg(nest);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    // Twelve nests have at least twelve runs, so a larger number proves that at least one prompt
    // really was nested.
    QVERIFY(runs > 12);
}

void TestMainWindowPrompts::progress_display()
{
    // No scrim yet: the popup shows all the same.
    QVERIFY(window_->controls().veldran_modal_scrim.isNull());
    QPointer<VeldranExportProgressPopup> popup(new VeldranExportProgressPopup(1000, window_.get()));
    QSignalSpy finished(popup.data(), &VeldranPopupWindow::finished);
    window_->services_shared().show_csv_export_progress(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->windowModality(), Qt::NonModal);
    QVERIFY(popup->testAttribute(Qt::WA_Moved));
    const QSize size = popup->size();
    // The size is fixed when the popup is shown, so a status text of 260 characters set later must
    // not make it grow and jump during an export. The events are processed first to let a pending
    // layout take effect.
    QCOMPARE(popup->minimumSize(), size);
    QCOMPARE(popup->maximumSize(), size);
    popup->setLabelText(QString(QStringLiteral("A much longer status text ")).repeated(10));
    QCoreApplication::processEvents();
    QCOMPARE(popup->size(), size);
    // The window stays usable: a click reaches a tile under where a scrim would lie.
    QVERIFY(!scrim_visible());

    // Hiding is not an answer: no finished signal is sent. The popup is hidden at once but deleted
    // at a later turn of the event loop, so the caller may still touch it right after the call. A
    // null popup is accepted as well.
    window_->services_shared().hide_csv_export_progress(popup);
    QVERIFY(!popup.isNull());
    QVERIFY(popup->isHidden());
    QCOMPARE(finished.count(), 0);
    QTRY_VERIFY(popup.isNull());
    window_->services_shared().hide_csv_export_progress(nullptr);
}

void TestMainWindowPrompts::progress_display_keeps_a_waiting_prompts_scrim()
{
    QStringList seen;
    window_->services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        QTimer::singleShot(0, &popup, [&, question = QPointer<VeldranPopupWindow>(&popup)]() {
            auto *progress = new VeldranExportProgressPopup(10, window_.get());
            window_->services_shared().show_csv_export_progress(progress);
            seen << QStringLiteral("shown %1").arg(scrim_visible());
            // The question still waits while the progress popup comes and goes. Hiding the scrim
            // here would uncover the window too early, so the second entry must read 1 as the
            // first does.
            window_->services_shared().hide_csv_export_progress(progress);
            seen << QStringLiteral("hidden %1").arg(scrim_visible());
            question->finish_with(int(QMessageBox::No));
        });
    });
    script_.reset();
    window_->ask_yes_no("Clear", "Clear the clipboard?");
    QCOMPARE(seen, (QStringList{"shown 1", "hidden 1"}));
    QVERIFY(!scrim_visible());
}

void TestMainWindowPrompts::an_unexpected_prompt_ends_with_its_escape_result()
{
    // A script of its own, because its failures are wanted here. The one from init() stays without
    // expectations, and cleanup() finds nothing to report.
    PromptScript script;
    window_->services_part().set_prompt_answerer(script.answerer());
    // Nothing was expected, so the script notes a failure and ends the prompt with its escape
    // result, No, in spite of the default Yes. Without this an unplanned prompt would wait without
    // end and hang the test.
    QCOMPARE(window_->ask_yes_no("Surprise", "Unplanned?", QMessageBox::Yes), QMessageBox::No);
    // The action does nothing, so the prompt is still open when it returns. The script has to end
    // it too and note that.
    script.expect("VeldranNoticePrompt", "Left open", [](VeldranPopupWindow &) {});
    QCOMPARE(window_->show_notice("Left open", "x"), QMessageBox::Ok);
    script.expect("VeldranNoticePrompt", "Never shown", PromptScript::click("OK"));
    // The failures come in the order in which the prompts were asked, with unused expectations at
    // the end: the decision nobody expected, the notice left open, and the one that was not shown.
    const QStringList failures = script.failures();
    QCOMPARE(failures.size(), 3);
    QVERIFY(failures.at(0).startsWith(QStringLiteral("unexpected prompt VeldranDecisionPrompt")));
    QVERIFY(failures.at(1).contains(QStringLiteral("left open")));
    QVERIFY(failures.at(2).contains(QStringLiteral("never shown")));
}

void TestMainWindowPrompts::screenshots()
{
    // The colour checked below belongs to the dark mode, so another starting mode should fail here
    // with a clear message.
    QCOMPARE(window_->effective_appearance_mode(), QStringLiteral("dark"));
    QImage decision;
    script_->expect("VeldranDecisionPrompt", "Replace File",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            QPushButton *yes_button = PromptScript::button_of(popup, "Yes");
                            decision = popup.grab().toImage();
                            // Picks a point in the button's middle column close to its top edge,
                            // where the fill is not covered by the text. With a height of 32 the
                            // centre is at 15 and 16 - 3 = 13 is taken off, which leaves row 2.
                            const QPoint centre = yes_button->mapTo(&popup, yes_button->rect().center()) -
                                                  QPoint(0, yes_button->height() / 2 - 3);
                            // The picture may have more pixels than the popup has units. At a
                            // ratio of 2, a point at x = 100 is read at pixel 200.
                            QCOMPARE(decision
                                         .pixelColor(centre.x() * decision.width() / popup.width(),
                                                     centre.y() * decision.height() / popup.height())
                                         .name(),
                                     QStringLiteral("#b53464"));
                        },
                        PromptScript::click("No")));
    window_->ask_yes_no("Replace File", "“export.csv” already exists.\nReplace it?", QMessageBox::Yes);
    // The corner pixel must be transparent, which shows that the popup is rounded and that its
    // picture keeps the alpha channel.
    QCOMPARE(qAlpha(decision.pixel(0, 0)), 0);
    QVERIFY(decision.save(veldran::test::screenshot_path(QStringLiteral("decision-prompt.png"))));

    QImage composed;
    script_->expect("VeldranNoticePrompt", "Information",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            // The prompt is a window of its own, so a picture of the main window
                            // holds the scrim but not the prompt. It is drawn on top at its
                            // distance from the main window's corner, giving what a user would
                            // see.
                            composed = window_->grab().toImage();
                            QPainter painter(&composed);
                            painter.drawImage(popup.geometry().topLeft() - window_->geometry().topLeft(),
                                              popup.grab().toImage());
                        },
                        PromptScript::key(Qt::Key_Escape)));
    window_->services_shared().display_file_status("The table was exported to “results.csv”.");
    QVERIFY(!composed.isNull());
    QVERIFY(composed.save(veldran::test::screenshot_path(QStringLiteral("notice-over-window.png"))));
}

// Under a window manager the title bar hands its drag to the system from the pointer's
// last place over the main window's own window. A notice that left the window's parts with
// windows of their own kept their presses from it: the next drag of the title bar threw
// the window off the screen by where the button that raised the notice had been clicked.
void TestMainWindowPrompts::a_notice_leaves_the_window_s_parts_without_windows_of_their_own()
{
    // The button is taken by its position on the rail, so a change in the order of the rail
    // changes what this test opens.
    window_->controls().calm_navigation_rail->workspace_buttons.at(5)->click();
    script_->expect("VeldranNoticePrompt", "Information", PromptScript::key(Qt::Key_Space));
    // The notice is raised by a real click on a button inside the window and not by a direct call,
    // since the press is part of what is tested. The count of one answer shows that the notice did
    // appear; otherwise the search below would prove nothing.
    QTest::mouseClick(window_->btn_import_text, Qt::LeftButton);
    QVERIFY(script_->failures().isEmpty());
    QCOMPARE(script_->answered(), 1);
    QStringList native;
    for (QWidget *part : window_->findChildren<QWidget *>()) {
        // internalWinId() merely reports a native window and gives 0 where there is none. winId()
        // would create one and so cause the very state looked for. Top-level widgets are left out
        // because they have native windows by right.
        if (!part->isWindow() && part->internalWinId() != 0) {
            native << QString::fromLatin1(part->metaObject()->className());
        }
    }
    QCOMPARE(native, QStringList());
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots of the
// class in the order of their declaration. The generated file is included below because a class
// with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestMainWindowPrompts)
#include "test_main_window_prompts.moc"
