// A session driven only through the menu strip below the title bar, offscreen: each menu
// opened by a click on its title and each entry clicked. Transcripts of the import
// fixtures come in through File > Add Text Files…, the project is written by Save As… and
// Save, emptied by New and read back by Open…; the Edit entries act on the query field,
// Select All on the focused results checks every result; each View entry shows its
// workspace; the Window entries move the window; the VELDRAN and Help entries open their
// cards, prompts and form; Quit, last, closes it. Under a picture folder the strip with
// its View menu open is kept as a picture. Then options and inputs typed into the
// workspaces, File > New Project and Save As: the new project shows and saves a new
// window's values, none of the old one's.

#include "resources/veldran_resources.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "window/concordance/concordance_area.h"
#include "window/concordance/concordance_part.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/services/services_part.h"

#include "models/concordance_table_model.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "storage/vdn_storage.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/scope_line_edit.h"
#include "widgets/veldran_about_prompt.h"
#include "widgets/veldran_accent_colour_prompt.h"
#include "widgets/veldran_keyboard_shortcuts_prompt.h"
#include "widgets/veldran_problem_report_prompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QStringList FIXTURES{"bom_crlf.txt", "long_paragraph.docx", "latin1.txt", "truncated.docx"};

QStringList list_texts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

// Opens the strip's menu titled `title` by a click on its title; null when none opened.
QMenu *open_strip_menu(Main &window, const QString &title)
{
    auto *strip = qobject_cast<QMenuBar *>(window.menus_part().menus_area().widgets().windows_menu_bar.data());
    if (strip == nullptr) {
        return nullptr;
    }
    for (QAction *top : strip->actions()) {
        if (top->text().remove(QLatin1Char('&')) != title) {
            continue;
        }
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->actionGeometry(top).center());
        QMenu *menu = top->menu();
        return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
    }
    return nullptr;
}

// Clicks the entry shown as `text` in the strip menu `title`; false when the menu or an
// enabled entry of that text was not there.
bool choose(Main &window, const QString &title, const QString &text)
{
    QMenu *menu = open_strip_menu(window, title);
    if (menu == nullptr) {
        return false;
    }
    for (QAction *action : menu->actions()) {
        if (action->text() == text && action->isEnabled() && action->isVisible()) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return true;
        }
    }
    menu->hide();
    return false;
}

// The window with the strip's `title` menu open over it, as one picture.
QImage window_with_open_menu(Main &window, const QString &title)
{
    QMenu *menu = open_strip_menu(window, title);
    if (menu == nullptr) {
        return QImage();
    }
    QCoreApplication::processEvents();
    QImage picture = window.grab().toImage();
    const QImage shown = menu->grab().toImage();
    const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
    {
        QPainter painter(&picture);
        painter.drawImage(at, shown);
    }
    menu->hide();
    return picture;
}

// Shows the window, active, its file dialogs opening in `folder`; false when it did not.
bool show_active(Main &window, const QString &folder)
{
    window.resize(1280, 820);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window) && window.services_shared().set_configured_default_directory(folder);
}

// Clicks the rail's button of the workspace `key`; false when it did not open.
bool open_workspace(Main &window, const QString &key)
{
    const auto &workspaces = CalmNavigationRail::WORKSPACES;
    for (std::size_t index = 0; index < workspaces.size(); ++index) {
        if (workspaces[index].first == key) {
            QTest::mouseClick(window.controls().calm_navigation_rail->workspace_buttons.at(static_cast<int>(index)),
                              Qt::LeftButton);
        }
    }
    return window.shell_shared().current_workspace_key() == key;
}

// Clicks into `control` and presses the Up key `presses` times.
void step_up(QWidget *control, int presses)
{
    QTest::mouseClick(control, Qt::LeftButton);
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(control, Qt::Key_Up);
    }
}

}  // namespace

class TestMenusStripSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void session_through_the_strip();
    void new_project_forgets_the_old_project_s_options();

private:
    QTemporaryDir config_home_;
    QTemporaryDir folder_;
};

void TestMenusStripSession::initTestCase()
{
    QVERIFY(config_home_.isValid());
    QVERIFY(folder_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath(QStringLiteral("Recovery"))));
    veldran_init_resources();
    for (const QString &name : FIXTURES) {
        QVERIFY(QFile::copy(QStringLiteral(VELDRAN_FIXTURES_DIR "/import/") + name, folder_.filePath(name)));
    }
}

void TestMenusStripSession::session_through_the_strip()
{
    const QString ellipsis = QStringLiteral("\u2026");
    const QString study = folder_.filePath(QStringLiteral("Study.veldran"));
    Main w;
    QVERIFY(show_active(w, folder_.path()));
    PromptScript script;
    script.expect("VeldranDecisionPrompt", "Speaker Code Already in Corpus", PromptScript::click("Same Person"))
        .expect("VeldranExpandableSummaryPrompt", "Import Summary", PromptScript::click("OK"));
    w.services_part().set_prompt_answerer(script.answerer());

    // File: add, save as, save, new, open.
    QVERIFY(answer_file_dialog('"' + FIXTURES.join("\" \"") + '"',
                               [&] { QVERIFY(choose(w, "File", "Add Text Files" + ellipsis)); }));
    QTRY_COMPARE_WITH_TIMEOUT(list_texts(w.listview_files_conc), (QStringList{"bom_crlf", "long_paragraph"}), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(script.answered(), 2, 10000);
    QVERIFY(answer_file_dialog(QStringLiteral("Study"), [&] { QVERIFY(choose(w, "File", "Save As" + ellipsis)); }));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(study) && !w.shared_state.project_dirty, 30000);
    QCOMPARE(w.windowTitle(), QStringLiteral("Study.veldran \u2014 VELDRAN"));

    // Edit, on the query field. A closed file dialog leaves no window active on the
    // offscreen platform.
    w.shell_shared().open_calm_workspace(0);
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lineEdit->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w.lineEdit);
    QTest::keyClicks(w.lineEdit, QStringLiteral("Ann"));
    QVERIFY(choose(w, "Edit", "Select All"));
    QCOMPARE(w.lineEdit->selectedText(), QStringLiteral("Ann"));
    QVERIFY(choose(w, "Edit", "Copy"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Ann"));
    QVERIFY(choose(w, "Edit", "Cut"));
    QCOMPARE(w.lineEdit->text(), QString());
    QVERIFY(choose(w, "Edit", "Paste"));
    QCOMPARE(w.lineEdit->text(), QStringLiteral("Ann"));
    QVERIFY(choose(w, "Edit", "Undo"));
    QCOMPARE(w.lineEdit->text(), QString());
    QVERIFY(choose(w, "Edit", "Redo"));
    QCOMPARE(w.lineEdit->text(), QStringLiteral("Ann"));

    // Select All with the results focused checks every result.
    auto *search = qobject_cast<QAbstractButton *>(w.controls().btn_execute_search.data());
    QVERIFY(search != nullptr && search->isEnabled());
    search->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.concordance_part().concordance_results_model() != nullptr &&
                                 w.concordance_part().concordance_area().search_thread().isNull(),
                             30000);
    ConcordanceTableModel *results = w.concordance_part().concordance_results_model();
    QVERIFY(results->total_row_count() > 0);
    QApplication::setActiveWindow(&w);
    w.table_results_concordance->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w.table_results_concordance);
    QVERIFY(choose(w, "Edit", "Select All"));
    QCOMPARE(results->checked_count(), results->total_row_count());

    // View: each entry shows its workspace and is checked.
    const auto &workspaces = CalmNavigationRail::WORKSPACES;
    for (std::size_t position = 0; position < workspaces.size(); ++position) {
        QVERIFY(choose(w, "View", workspaces.at(position).second));
        QCOMPARE(w.shell_shared().current_workspace_key(), workspaces.at(position).first);
        QVERIFY(
            w.menus_part().menus_area().widgets().workspace_view_actions.at(static_cast<int>(position))->isChecked());
    }
    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        const QImage picture = window_with_open_menu(w, QStringLiteral("View"));
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(veldran::test::screenshot_path(QStringLiteral("menu-strip-view.png"))));
    }

    // Save keeps its path: no dialog.
    QVERIFY(w.shared_state.project_dirty);
    QVERIFY(choose(w, "File", "Save"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.shared_state.project_dirty, 30000);

    QVERIFY(choose(w, "File", "New Project"));
    QCOMPARE(w.listview_files_conc->count(), 0);
    QVERIFY(!w.shared_state.veldran_file_name.has_value());
    QVERIFY(answer_file_dialog(QStringLiteral("Study.veldran"),
                               [&] { QVERIFY(choose(w, "File", "Open Project" + ellipsis)); }));
    QCOMPARE(list_texts(w.listview_files_conc), (QStringList{"bom_crlf", "long_paragraph"}));
    QCOMPARE(w.lineEdit->text(), QStringLiteral("Ann"));
    QCOMPARE(w.shell_shared().current_workspace_key(), QStringLiteral("clipboard"));
    QCOMPARE(w.recent_projects(), QStringList{study});

    // Window.
    QVERIFY(choose(w, "Window", "Maximize"));
    QTRY_VERIFY(w.isMaximized());
    QVERIFY(choose(w, "Window", "Restore"));
    QTRY_VERIFY(!w.isMaximized());
    QVERIFY(choose(w, "Window", "Center Window"));
    const QRect available = w.screen()->availableGeometry();
    QVERIFY(qAbs(w.frameGeometry().center().x() - available.center().x()) <= 1);
    QVERIFY(choose(w, "Window", "Minimize"));
    QTRY_VERIFY(w.isMinimized());
    w.menus_part().menus_area().widgets().action_show_main_window->trigger();
    QTRY_VERIFY(!w.isMinimized());
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // VELDRAN and Help: each entry opens its card, prompt or form over the window.
    int settings_page = -1;
    script
        .expect("VeldranAboutPrompt", "About VELDRAN",
                [](VeldranPopupWindow &popup) {
                    QTest::mouseClick(static_cast<VeldranAboutPrompt &>(popup).close_button, Qt::LeftButton);
                })
        .expect("VeldranAccentColourPrompt", "Settings",
                PromptScript::inspect(
                    [&settings_page](VeldranPopupWindow &popup) {
                        settings_page = static_cast<VeldranAccentColourPrompt &>(popup).settings_pages->currentIndex();
                    },
                    PromptScript::click("Cancel")))
        .expect("VeldranNoticePrompt", "VELDRAN User Guide", PromptScript::click("OK"))
        .expect("VeldranKeyboardShortcutsPrompt", "Keyboard Shortcuts",
                [](VeldranPopupWindow &popup) {
                    QTest::mouseClick(static_cast<VeldranKeyboardShortcutsPrompt &>(popup).close_button,
                                      Qt::LeftButton);
                })
        .expect("VeldranProblemReportPrompt", "Report a Problem", PromptScript::key(Qt::Key_Escape));
    QVERIFY(choose(w, "VELDRAN", "About VELDRAN"));
    QTRY_COMPARE(script.answered(), 3);
    QVERIFY(choose(w, "VELDRAN", "Settings" + ellipsis));
    QTRY_COMPARE(script.answered(), 4);
    QCOMPARE(settings_page, 0);
    QVERIFY(choose(w, "Help", "VELDRAN User Guide"));
    QTRY_COMPARE(script.answered(), 5);
    QVERIFY(choose(w, "Help", "Keyboard Shortcuts"));
    QTRY_COMPARE(script.answered(), 6);
    QVERIFY(choose(w, "Help", "Report a Problem"));
    QTRY_COMPARE(script.answered(), 7);
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Quit, last: the unsaved change is answered, and the window closes.
    script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
    w.lineEdit->setText(QStringLiteral("Ben"));
    QVERIFY(w.shared_state.project_dirty);
    QVERIFY(choose(w, "VELDRAN", "Quit VELDRAN"));
    QTRY_VERIFY(!w.isVisible());
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
}

void TestMenusStripSession::new_project_forgets_the_old_project_s_options()
{
    const QString fresh = folder_.filePath(QStringLiteral("Fresh.veldran"));
    Main w;
    QVERIFY(show_active(w, folder_.path()));
    PromptScript script;
    w.services_part().set_prompt_answerer(script.answerer());
    Main::SharedControls &c = w.controls();
    auto *word_list_minimum = qobject_cast<QSpinBox *>(c.word_list_min_frequency.data());
    auto *context_value = qobject_cast<QSpinBox *>(c.calm_context_value_spin.data());
    QVERIFY(word_list_minimum != nullptr && context_value != nullptr);

    // One transcript pasted and added, a second one pasted and named only.
    QVERIFY(open_workspace(w, QStringLiteral("import")));
    const auto paste = [&w](const QString &text, const QString &name) {
        QApplication::clipboard()->setText(text);
        QTest::mouseClick(w.plainTextEdit->viewport(), Qt::LeftButton);
        QTest::keyClick(w.plainTextEdit, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(w.lineEdit_FileName, Qt::LeftButton);
        QTest::keyClicks(w.lineEdit_FileName, name);
    };
    paste(QStringLiteral("[S1] you know the darkness\n[S2] you see the kindness\n"), QStringLiteral("Market"));
    QTest::mouseClick(w.btn_import_text, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(list_texts(w.listview_files_conc), QStringList{"Market"}, 30000);
    paste(QStringLiteral("[S3] not for this project\n"), QStringLiteral("Left over"));

    QVERIFY(open_workspace(w, QStringLiteral("words")));
    QTest::mouseClick(c.word_list_filter_edit, Qt::LeftButton);
    QTest::keyClicks(c.word_list_filter_edit, QStringLiteral("ness"));
    step_up(word_list_minimum, 2);
    QCOMPARE(word_list_minimum->value(), 3);

    QVERIFY(open_workspace(w, QStringLiteral("sequences")));
    QTest::mouseClick(c.sequence_filter_edit, Qt::LeftButton);
    QTest::keyClicks(c.sequence_filter_edit, QStringLiteral("you"));
    step_up(c.sequence_min_frequency, 2);
    QCOMPARE(c.sequence_min_frequency->value(), 4);
    QTest::mouseClick(c.sequence_length_group->button(3), Qt::LeftButton);
    QCOMPARE(c.sequence_length_group->checkedId(), 3);

    QVERIFY(open_workspace(w, QStringLiteral("search")));
    QTest::mouseClick(w.concordance_part().calm_context_width_button, Qt::LeftButton);
    QTRY_VERIFY(c.calm_context_popover->isVisible());
    QTest::mouseClick(c.calm_context_characters_button, Qt::LeftButton);
    context_value->selectAll();
    QTest::keyClicks(context_value, QStringLiteral("150"));
    QTest::mouseClick(qobject_cast<QAbstractButton *>(c.calm_context_apply_button.data()), Qt::LeftButton);
    QCOMPARE(w.concordance_part().calm_context_width_button->text(),
             QStringLiteral("Context \u00b7 150 characters/side"));

    script.expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
    QVERIFY(choose(w, "File", "New Project"));
    QCOMPARE(script.answered(), 1);
    QCOMPARE(w.listview_files_conc->count(), 0);
    QCOMPARE(c.word_list_filter_edit->text(), QString());
    QCOMPARE(word_list_minimum->value(), 1);
    QCOMPARE(c.sequence_filter_edit->text(), QString());
    QCOMPARE(c.sequence_min_frequency->value(), 2);
    QCOMPARE(c.sequence_length_group->checkedId(), 2);
    QCOMPARE(w.concordance_part().calm_context_width_button->text(),
             QStringLiteral("Context \u00b7 80 characters/side"));
    // Nothing typed for the old project is left to add to the new one.
    QCOMPARE(w.plainTextEdit->toPlainText(), QString());
    QCOMPARE(w.lineEdit_FileName->text(), QString());

    // Saved now, the new project holds the defaults, none of the old values.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(answer_file_dialog(QStringLiteral("Fresh"),
                               [&] { QVERIFY(choose(w, "File", "Save As" + QStringLiteral("\u2026"))); }));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fresh) && !w.shared_state.project_dirty, 30000);
    const veldran::ordered_json saved = veldran::storage::load_project(fresh).project_state;
    const std::vector<std::pair<const char *, veldran::ordered_json>> defaults = {
        {"word_list_filter_text", ""}, {"word_list_minimum_frequency", 1},
        {"sequence_filter_text", ""},  {"sequence_minimum_frequency", 2},
        {"sequence_length", 2},        {"context_characters", 80},
        {"context_mode", "characters"}};
    for (const auto &[key, value] : defaults) {
        QCOMPARE(QString::fromStdString(key + (": " + saved.value(key, veldran::ordered_json()).dump())),
                 QString::fromStdString(key + (": " + value.dump())));
    }
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join("; ")));
}

QTEST_MAIN(TestMenusStripSession)
#include "test_menus_strip_session.moc"
