// The screens changing under a running window, as when a laptop's external monitor is
// unplugged or the resolution lowered: the popups open at that moment come back into the
// free area that is left with their buttons in reach, one the user dragged to a place that
// is still there stays, an open list left off the screens closes, and the window comes back
// once its title strip is out of reach.
//
// The offscreen platform's screen can be neither resized nor joined by another: the test
// gives the program the screens after the change through the screen list it reads, then
// lets the real screen report a change, as a real one does.

#include "import_test_support.h"
#include "window/core/concordance_shared.h"
#include "window/core/services_shared.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"

#include "support/prompts/file_dialog_answer.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/screen_areas.h"
#include "widgets/veldran_accent_colour_prompt.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "widgets/veldran_export_progress_popup.h"
#include "window/concordance/concordance_page.h"
#include "window/import/file_import_job.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>

using namespace import_test;
using veldran::widgets::ScreenArea;

namespace {

const QString DECISION = QStringLiteral("VeldranDecisionPrompt");
const QString CODE_IN_CORPUS = QStringLiteral("Speaker Code Already in Corpus");
const QString SUMMARY = QStringLiteral("VeldranExpandableSummaryPrompt");

// The one wide screen before the change: a popup dragged before it may go anywhere on it.
const ScreenArea WIDE_SCREEN{QRect(0, 0, 3200, 1080), QRect(0, 0, 3200, 1050)};

// The screens become `after`, and the real screen reports a change of its size or of its
// free area, as the window system has it report one; the program places its windows once
// the events of the change are handled.
void change_screens(const QVector<ScreenArea> &after, const QString &report = QStringLiteral("available"))
{
    veldran::widgets::override_screen_areas(after);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (report == QLatin1String("size")) {
        emit screen->geometryChanged(screen->geometry());
    } else {
        emit screen->availableGeometryChanged(screen->availableGeometry());
    }
    QCoreApplication::processEvents();
}

QRect global_rect(const QWidget &widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

QString described(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

void send_mouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                const QPoint &global)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags the popup by its title strip until its top-left corner is at `place`.
void drag_to(VeldranPopupWindow &popup, const QPoint &place)
{
    const QPoint grip(40, 10);
    const QPoint press = popup.title_label->mapToGlobal(grip);
    const QPoint release = press + (place - popup.frameGeometry().topLeft());
    QTest::mousePress(popup.title_label, Qt::LeftButton, Qt::NoModifier, grip);
    send_mouse(popup.title_label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, release);
    send_mouse(popup.title_label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, release);
}

// The popup's buttons a user can see that `area` does not hold whole, each with where it is.
QStringList buttons_out_of(const VeldranPopupWindow &popup, const QRect &area)
{
    QStringList out;
    for (const QPushButton *button : popup.action_buttons()) {
        const QRect shown = global_rect(*button);
        if (button->isVisible() && !area.contains(shown)) {
            out << button->text() + QStringLiteral(": ") + described(shown);
        }
    }
    return out;
}

VeldranExportProgressPopup *shown_progress(Main &window)
{
    for (VeldranExportProgressPopup *progress : window.findChildren<VeldranExportProgressPopup *>()) {
        if (progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}

}  // namespace

class TestScreenChanges : public ImportWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void open_popups_come_back_onto_the_screen_data();
    void open_popups_come_back_onto_the_screen();
    void the_window_comes_back_onto_a_changed_screen_data();
    void the_window_comes_back_onto_a_changed_screen();
    void an_open_list_left_off_the_screens_closes_data();
    void an_open_list_left_off_the_screens_closes();

private:
    // Adds the files, each a name and its content, through the File menu and waits for the
    // import's end.
    void import_through_the_menu(const QVector<QPair<QString, QByteArray>> &files);

    std::unique_ptr<QTemporaryDir> folder_;
};

void TestScreenChanges::initTestCase() { set_up_application(); }

void TestScreenChanges::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    veldran::widgets::override_screen_areas(QVector<ScreenArea>{WIDE_SCREEN});
    open_window();
}

void TestScreenChanges::cleanup()
{
    close_window();
    veldran::widgets::override_screen_areas(std::nullopt);
}

void TestScreenChanges::import_through_the_menu(const QVector<QPair<QString, QByteArray>> &files)
{
    QStringList quoted;
    for (const auto &[name, content] : files) {
        write_file(folder_->filePath(name), content);
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    }
    QVERIFY(window().services_shared().set_configured_default_directory(folder_->path()));
    QVERIFY(answer_file_dialog(quoted.join(QLatin1Char(' ')), [this] { window().actionAdd_File->trigger(); }));
    QTRY_VERIFY_WITH_TIMEOUT(window().findChildren<FileImportJob *>().isEmpty(), 20000);
}

void TestScreenChanges::open_popups_come_back_onto_the_screen_data()
{
    // Which popup is open: the import's question about a speaker code, the import's
    // progress beside it, the import's summary or its warning about a file's formatting,
    // each with its details shown, or Settings.
    QTest::addColumn<QString>("popup");
    // Where it stood on the wide screen, placed there by the program or dragged there.
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<bool>("dragged");
    // The one screen left, and its free area.
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("stays");

    // The question is wider here than on the tester's screen, where 800 x 600 held it.
    const QRect smaller(0, 0, 1024, 768);
    const QRect small(0, 0, 800, 600);
    QTest::newRow("the question with 15 px left on 1024 x 768")
        << "question" << QPoint(624, 753) << false << smaller << smaller << false;
    QTest::newRow("the progress with its Cancel off 800 x 600")
        << "progress" << QPoint(745, 473) << false << small << small << false;
    QTest::newRow("Settings with 85 px left after a shrink to 1024 x 768")
        << "settings" << QPoint(939, 130) << false << smaller << QRect(0, 0, 1024, 738) << false;
    QTest::newRow("the summary's details give way on a low screen")
        << "summary" << QPoint(1500, 300) << false << QRect(0, 0, 1280, 360) << QRect(0, 0, 1280, 330) << false;
    QTest::newRow("the formatting warning's details give way on a low screen")
        << "warning" << QPoint(100, 500) << false << QRect(0, 0, 1280, 470) << QRect(0, 0, 1280, 440) << false;
    QTest::newRow("the question dragged off to the right of the wide screen")
        << "question" << QPoint(2200, 200) << true << smaller << smaller << false;
    QTest::newRow("the question dragged where the smaller screen still holds it")
        << "question" << QPoint(20, 30) << true << smaller << smaller << true;
}

void TestScreenChanges::open_popups_come_back_onto_the_screen()
{
    QFETCH(QString, popup);
    QFETCH(QPoint, placed);
    QFETCH(bool, dragged);
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(bool, stays);

    bool inspected = false;
    // Puts the popup where it stood, lets the screens change, and checks where it went.
    const auto change_under = [&](VeldranPopupWindow &shown) {
        if (dragged) {
            drag_to(shown, placed);
        } else {
            shown.move(placed);
        }
        const QRect before = shown.frameGeometry();
        QCOMPARE(before.topLeft(), placed);
        QVERIFY(!available.contains(before) || stays);

        change_screens({{screen, available}});
        const QRect after = shown.frameGeometry();
        if (stays) {
            QCOMPARE(after, before);
        }
        QVERIFY2(available.contains(after), qPrintable(described(after)));
        const QStringList out = buttons_out_of(shown, available);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
        inspected = true;
    };

    if (popup == QLatin1String("settings")) {
        script_->expect(QStringLiteral("VeldranAccentColourPrompt"), QStringLiteral("Settings"),
                        PromptScript::inspect(change_under, PromptScript::click(QStringLiteral("Cancel"))));
        window().menus_part().menus_area().widgets().action_native_appearance->trigger();
    } else if (popup == QLatin1String("warning")) {
        script_->expect(QStringLiteral("FormattingErrorDialog"), QStringLiteral("Possible Formatting Errors"),
                        PromptScript::inspect(
                            [&](VeldranPopupWindow &warning) {
                                QTest::mouseClick(static_cast<FormattingErrorDialog &>(warning).details_button,
                                                  Qt::LeftButton);
                                QVERIFY(warning.height() > available.height());
                                change_under(warning);
                            },
                            PromptScript::click(QStringLiteral("Cancel"))));
        import_through_the_menu({{"talk.txt", "[A hello\n(open\n"}});
    } else {
        script_->expect(DECISION, CODE_IN_CORPUS,
                        PromptScript::inspect(
                            [&](VeldranPopupWindow &question) {
                                if (popup == QLatin1String("question")) {
                                    change_under(question);
                                } else if (popup == QLatin1String("progress")) {
                                    VeldranExportProgressPopup *progress = shown_progress(window());
                                    QVERIFY(progress != nullptr);
                                    change_under(*progress);
                                }
                            },
                            PromptScript::click(QStringLiteral("Same Person"))));
        script_->expect(SUMMARY, QStringLiteral("Import Summary"),
                        PromptScript::inspect(
                            [&](VeldranPopupWindow &summary) {
                                if (popup != QLatin1String("summary")) {
                                    return;
                                }
                                QTest::mouseClick(static_cast<VeldranExpandableSummaryPrompt &>(summary).details_button,
                                                  Qt::LeftButton);
                                QVERIFY(summary.height() > available.height());
                                change_under(summary);
                            },
                            PromptScript::click(QStringLiteral("OK"))));
        import_through_the_menu({{"a.txt", "[A] one\n"}, {"b.txt", "[A] two\n"}});
    }
    QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
    QVERIFY(inspected);
}

void TestScreenChanges::the_window_comes_back_onto_a_changed_screen_data()
{
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<bool>("maximised");
    // The one screen's free area after the change, and how the screen reports it.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QRect>("expected");

    const QRect full_hd(0, 0, 1920, 1080);
    QTest::newRow("95 px of it left after 3200 -> 1920, clamped in")
        << QRect(1825, 121, 1390, 838) << false << full_hd << "size" << QRect(530, 121, 1390, 838);
    QTest::newRow("220 px of it left after 3200 -> 1920, moved wholly onto it")
        << QRect(1700, 121, 1390, 838) << false << full_hd << "available" << QRect(530, 121, 1390, 838);
    QTest::newRow("55 px off the right of 1600 x 1000, moved wholly onto it")
        << QRect(265, 121, 1390, 838) << false << QRect(0, 0, 1600, 1000) << "size" << QRect(210, 121, 1390, 838);
    QTest::newRow("still whole on the smaller screen: where the user has it")
        << QRect(100, 60, 700, 500) << false << QRect(0, 0, 1024, 768) << "size" << QRect(100, 60, 700, 500);
    QTest::newRow("larger than the screen left: its title strip brought within reach")
        << QRect(1825, 121, 1390, 838) << false << QRect(0, 0, 1024, 768) << "size" << QRect(0, 0, 1024, 768);
    QTest::newRow("all of it on the screen that went: centred on the one left")
        << QRect(2400, 100, 700, 500) << false << full_hd << "size" << QRect(610, 290, 700, 500);
    QTest::newRow("its strip under a new top panel, the rest on the screen")
        << QRect(200, 0, 1390, 838) << false << QRect(0, 40, 1920, 1040) << "available" << QRect(200, 40, 1390, 838);
    QTest::newRow("maximised: the window system's to place")
        << QRect() << true << QRect(1000, 0, 800, 600) << "size" << QRect();
}

void TestScreenChanges::the_window_comes_back_onto_a_changed_screen()
{
    QFETCH(QRect, placed);
    QFETCH(bool, maximised);
    QFETCH(QRect, available);
    QFETCH(QString, report);
    QFETCH(QRect, expected);

    Main &w = window();
    if (maximised) {
        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        expected = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(w.frameGeometry(), expected);
    } else {
        w.setMinimumSize(1, 1);
        w.setGeometry(placed);
        QCOMPARE(w.frameGeometry(), placed);
    }
    change_screens({{available, available}}, report);
    QCOMPARE(w.frameGeometry(), expected);
}

void TestScreenChanges::an_open_list_left_off_the_screens_closes_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<bool>("closed");

    // The list opens on the offscreen screen, 800 x 600 at the origin.
    QTest::newRow("the screen it was on is gone") << QRect(2000, 0, 1280, 1024) << true;
    QTest::newRow("the screen it is on stays") << QRect(0, 0, 1280, 1024) << false;
}

void TestScreenChanges::an_open_list_left_off_the_screens_closes()
{
    QFETCH(QRect, screen);
    QFETCH(bool, closed);

    Main &w = window();
    w.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    QComboBox *chooser = w.concordance_shared().concordance_page().calm_match_combo;
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->currentText(), QStringLiteral("Exact word"));
    QTest::mouseClick(chooser, Qt::LeftButton);
    QWidget *list = chooser->view()->window();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), list);

    change_screens({{screen, screen}});
    QCOMPARE(list->isVisible(), !closed);
    QCOMPARE(QApplication::activePopupWidget(), closed ? nullptr : list);
    if (!closed) {
        chooser->hidePopup();
    }
}

QTEST_MAIN(TestScreenChanges)
#include "test_screen_changes.moc"
