// The desktop command surface on a real window, shown offscreen under a settings folder of
// the test's own: the actions' texts, keys and roles, the hidden bar's six menus and the
// strip built from them, the strip's Alt keys and arrows, the View entries, the
// focus-routed edit commands, and the keys of the action table pressed as real key events
// from every workspace.

#include "window/core/main_window.h"
#include "window/core/menus_shared.h"
#include "window/core/project_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/housekeeping/housekeeping_area.h"
#include "window/housekeeping/housekeeping_part.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/services/services_part.h"

#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/veldran_title_bar.h"
#include "shell/veldran_window_chrome.h"
#include "shell/veldran_windows_menu_bar.h"
#include "support/prompts/prompt_script.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>

using veldran::concordance::ConcordanceFileRecord;
using veldran::concordance::ConcordanceRow;
using veldran::concordance::ConcordanceRowList;

namespace {

// Entries as the user reads them: texts, "-" for a separator, "!" before a disabled one.
QStringList entries_of(const QMenu *menu)
{
    // Visibility is not looked at, so a hidden action is listed like a shown one: "Update
    // available" turns up in the VELDRAN menu's list although the action table has it invisible,
    // and Open Recent gives all its slots.
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        // Separators are sorted out first, since a separator is an action too and would otherwise
        // be listed by its text and its enabled state.
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
        } else {
            entries << (action->isEnabled() ? QString() : QStringLiteral("!")) + action->text();
        }
    }
    return entries;
}

// Ten results over four pages of three.
ConcordanceTableModel *paged_results(QObject *parent)
{
    // The text grows with the rows, one word and one space for each: "w0 w1 w2 ...". Every word is
    // two characters, so row i covers 3*i to 3*i+2; row 0 is 0 to 2 and row 1 is 3 to 5.
    QString text;
    std::vector<ConcordanceRow> rows;
    for (int i = 0; i < 10; ++i) {
        ConcordanceRow row;
        row.original_order = i;
        row.speaker = QStringLiteral("A");
        row.line_number = i + 1;
        // The start is read before the word is appended and the end after it, with the space added
        // last. The range therefore stops just behind the word and leaves the space out; moving
        // either read would shift every row.
        row.start = text.size();
        text += QStringLiteral("w%1").arg(i);
        row.end = text.size();
        text += QLatin1Char(' ');
        rows.push_back(row);
    }
    // The record is filled only after the loop, because it takes the whole text that the rows'
    // positions refer to.
    ConcordanceFileRecord record;
    record.name = QStringLiteral("talk.txt");
    record.text = veldran::CodePointText(text);
    // With ten rows in threes the last page holds a single row. A Select All that reached just one
    // page would check three rows or one, so a count of ten shows that it went over all four.
    return new ConcordanceTableModel(
        std::make_shared<ConcordanceRowList>(std::move(rows)),
        std::make_shared<const veldran::models::ConcordanceFiles>(veldran::models::ConcordanceFiles{record}), 80,
        std::nullopt, false, veldran::text_processing::MatchMode::equals, std::nullopt, 3, parent);
}

ConcordanceTableModel *empty_results(QObject *parent)
{
    // The same settings as the paged model with no rows and no files, so a difference between the
    // two in a test comes from the content alone.
    return new ConcordanceTableModel(
        std::make_shared<ConcordanceRowList>(),
        std::make_shared<const veldran::models::ConcordanceFiles>(veldran::models::ConcordanceFiles{}), 80,
        std::nullopt, false, veldran::text_processing::MatchMode::equals, std::nullopt, 3, parent);
}

// A push button on a panel of the window, shown and able to take the focus.
QPushButton *panel_button(Main &window)
{
    // The central widget owns the panel and the panel owns the button, so both go with the window
    // and the caller deletes nothing. A child added to a window already on screen stays hidden
    // until shown, hence the explicit show; raising puts the panel above its siblings.
    auto *panel = new QWidget(window.centralWidget());
    panel->setGeometry(0, 0, 120, 40);
    auto *button = new QPushButton(QStringLiteral("Go"), panel);
    button->setFocusPolicy(Qt::StrongFocus);
    panel->show();
    panel->raise();
    return button;
}

// Runs `command`; the first file dialog that opens meanwhile is cancelled, by Escape in
// its focused field when `by_escape`. Its title, or an empty text when none opened.
QString cancel_file_dialog(const std::function<void()> &command, bool by_escape = false)
{
    // The title is both the result and the sign that a dialog was dealt with. A file dialog runs
    // its own event loop inside the command, so the timer has to be running beforehand: its ticks
    // are what closes the dialog and lets the command return.
    QString title;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&title, by_escape] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Ticks go on while the command runs. Once a title is noted, later ticks leave everything
        // alone, so a second file dialog would not be answered.
        if (dialog != nullptr && title.isEmpty()) {
            title = dialog->windowTitle();
            if (by_escape) {
                // Escape goes to the field that has the dialog's focus, the way a typed key would
                // arrive, or to the dialog itself when no child has it.
                QTest::keyClick(dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog, Qt::Key_Escape);
            } else {
                // Rejecting skips the key handling altogether, for callers who want the dialog
                // gone and care just about its title.
                dialog->reject();
            }
        }
    });
    // The poll covers exactly the time the command takes. A dialog that opened after the command
    // had returned would not be seen, and the caller would get an empty title.
    poll.start();
    command();
    poll.stop();
    return title;
}

// The real window, noting each menu it styles; the refreshes show in the actions they set.
class HookSpyWindow : public Main {
public:
    // Borrowed from the test, which sets it right before opening a menu and clears it afterwards.
    // While it is null nothing is noted, so the styling done during start-up stays out of the log.
    QStringList *log = nullptr;
    void style_popup_menu(QMenu *menu) override
    {
        // The menu is noted by its object name, so one without a name gives "style " with nothing
        // behind the space; the rows for the bar's menus expect just that. The null check guards
        // the note alone, and a null menu is still passed on.
        if (log != nullptr && menu != nullptr) {
            *log << QStringLiteral("style ") + menu->objectName();
        }
        // The window's own styling still runs, so the spied window behaves like the real one.
        Main::style_popup_menu(menu);
    }
};

}  // namespace

// Qt Test runs init and cleanup around each function and each of its data rows, so every row
// starts with a new window over emptied preferences. A slot ending in _data fills the table for
// the slot of the same name. What lasts from one row to the next is the settings folder and the
// environment set once at the start.
class TestMenusDesktopMenus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void action_table_data();
    void action_table();
    void automatic_check_option_data();
    void automatic_check_option();
    void maximize_toggles_and_nothing_else();
    void menu_bar_holds_six_menus();
    void strip_shares_the_menus_actions();
    void strip_built_hidden_or_not_at_all();
    void strip_menus_draw_one_font_data();
    void strip_menus_draw_one_font();
    void preview_switch();
    void strip_keys_open_menus_data();
    void strip_keys_open_menus();
    void view_entries_follow_the_workspace();
    void menu_hooks_run_in_order_data();
    void menu_hooks_run_in_order();
    void edit_commands_follow_the_focus_data();
    void edit_commands_follow_the_focus();
    void select_all_on_results_after_edit_menu_over_a_button();
    void edit_menu_opened_by_its_key_data();
    void edit_menu_opened_by_its_key();
    void keys_work_from_every_workspace();
    void quit_key_closes_the_window();
    void window_commands_refresh_their_entries();
    void development_menu_mirrors_its_sources();
    void shortcut_sections_list_the_commands();

private:
    // Kept out of the slots so that Qt Test does not run it as a test. Besides init, the tests
    // that need a window built under other settings or another font call it again.
    void open_window();
    QAction *action_named(const QString &name) const;

    // Declared first and so destroyed last: the folder is removed after the script and the window
    // have gone, and a window writing its settings while closing still finds it.
    QTemporaryDir config_home_;
    // Declared before the window, so that it outlives it on destruction as well. The window holds
    // an answerer obtained from this script.
    std::unique_ptr<PromptScript> script_;
    std::unique_ptr<Main> window_;
};

void TestMenusDesktopMenus::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Both variables have to be set before the first window or preferences object exists. On
    // Linux, QSettings takes the user's settings folder from XDG_CONFIG_HOME, and with it unset
    // the tests would clear the settings of whoever runs them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath(QStringLiteral("Recovery"))));
    veldran_init_resources();
}

void TestMenusDesktopMenus::open_window()
{
    // Assigning builds the new window before the old one is deleted, so for a moment two would
    // exist. Tests that reopen the window therefore reset the pointer first.
    window_ = std::make_unique<Main>();
    // A new script goes with every new window, so expectations left from an earlier one cannot
    // answer its prompts.
    script_ = std::make_unique<PromptScript>();
    // Hooked up before the window is shown, so that a prompt opening from then on is answered by
    // the script and does not wait for a user.
    window_->services_part().set_prompt_answerer(script_->answerer());
    window_->resize(1200, 800);
    window_->show();
    // Geometry, focus and keys depend on a window that is really up: first it must be exposed,
    // then active. The activation is asked for explicitly because offscreen there is no window
    // manager to grant it.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestMenusDesktopMenus::init()
{
    // Emptied before the window is built, since the window takes its options from the stored
    // values while it starts. The other way round, one row's settings would show in the next.
    Main::window_preferences()->clear();
    open_window();
}

void TestMenusDesktopMenus::cleanup()
{
    // A prompt the script could not handle as expected is reported here, after the test body, with
    // all its messages joined into one. This has to come before the reset below, which frees the
    // script holding them.
    if (script_) {
        QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    }
    // The window goes first, as it may still call the script's answerer while closing. Resetting
    // is harmless for a test that has already dropped its window.
    window_.reset();
    script_.reset();
}

QAction *TestMenusDesktopMenus::action_named(const QString &name) const
{
    // The table is built anew on each call from the window open now, so no pointer to an action of
    // an earlier window is kept.
    Main &w = *window_;
    const QHash<QString, QAction *> actions = {
        {"actionNew", w.actionNew},
        {"actionOpen_File", w.actionOpen_File},
        {"actionAdd_File", w.actionAdd_File},
        {"actionSave", w.actionSave},
        {"actionSaveAs", w.actionSaveAs},
        {"actionQuit", w.actionQuit},
        {"actionAbout_Veldran", w.actionAbout_Veldran},
        {"actionMinimize", w.actionMinimize},
        {"actionMaximize", w.actionMaximize},
        {"action_native_appearance", w.menus_part().menus_area().widgets().action_native_appearance},
        {"action_check_for_updates", w.controls().action_check_for_updates},
        {"action_automatic_update_checks", w.controls().action_automatic_update_checks},
        {"action_update_available", w.controls().action_update_available},
        {"action_user_guide", w.controls().action_user_guide},
        {"action_keyboard_shortcuts", w.controls().action_keyboard_shortcuts},
        {"action_report_problem", w.controls().action_report_problem},
        {"action_center_window", w.menus_part().menus_area().widgets().action_center_window},
        {"action_show_main_window", w.menus_part().menus_area().widgets().action_show_main_window},
        {"action_full_screen", w.menus_part().menus_area().widgets().action_full_screen},
        {"action_edit_undo", w.menus_part().menus_area().widgets().action_edit_undo},
        {"action_edit_redo", w.menus_part().menus_area().widgets().action_edit_redo},
        {"action_edit_cut", w.menus_part().menus_area().widgets().action_edit_cut},
        {"action_edit_copy", w.menus_part().menus_area().widgets().action_edit_copy},
        {"action_edit_paste", w.menus_part().menus_area().widgets().action_edit_paste},
        {"action_edit_select_all", w.menus_part().menus_area().widgets().action_edit_select_all},
    };
    // An unknown name gives a null pointer, which the caller has to check for; a misspelt row then
    // fails on that check and not by a crash.
    return actions.value(name);
}

void TestMenusDesktopMenus::action_table_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("visible");

    // Despite its name this is Qt's default role, under which macOS may move an entry by its text.
    // It differs from NoRole, which the rows for Show Main Window and full screen demand and which
    // keeps an entry where it was put.
    const int none = QAction::TextHeuristicRole;
    // The name serves twice, as the row's tag in the test output and as the key for action_named.
    // The text is read as UTF-8 because several entries end in an ellipsis character. Visibility
    // defaults to true, so a row mentions it only for a hidden action.
    const auto row = [](const char *name, const char *text, const QKeySequence &key, int role, bool visible = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << key << role << visible;
    };
    // Standard keys are the running platform's: the expectations come from Qt too.
    row("actionNew", "New Project", QKeySequence(QKeySequence::New), none);
    row("actionOpen_File", "Open Project…", QKeySequence(QKeySequence::Open), none);
    row("actionAdd_File", "Add Text Files…", QKeySequence(), none);
    row("actionSave", "Save", QKeySequence(QKeySequence::Save), none);
    // Some platforms bind no key to Save As. The expected sequence is then empty and the row asks
    // for an action without a shortcut, so it holds there too.
    row("actionSaveAs", "Save As…", QKeySequence(QKeySequence::SaveAs), none);
    row("actionQuit", "Quit VELDRAN", QKeySequence(QKeySequence::Quit), QAction::QuitRole);
    // Written out, not taken from Qt's standard keys, so the expectation is the same on every
    // platform; the same goes for F11 below.
    row("actionMinimize", "Minimize", QKeySequence(QStringLiteral("Ctrl+M")), none);
    row("actionMaximize", "Maximize", QKeySequence(), none);
    row("action_native_appearance", "Settings…", QKeySequence(), QAction::PreferencesRole);
    row("action_check_for_updates", "Check for Updates…", QKeySequence(), QAction::ApplicationSpecificRole);
    row("action_automatic_update_checks", "Automatically Check for Updates", QKeySequence(),
        QAction::ApplicationSpecificRole);
    // The one row that expects a hidden action: after a normal start there is no update to
    // announce.
    row("action_update_available", "Update available", QKeySequence(), QAction::ApplicationSpecificRole, false);
    row("action_user_guide", "VELDRAN User Guide", QKeySequence(), none);
    row("action_keyboard_shortcuts", "Keyboard Shortcuts", QKeySequence(), none);
    row("action_report_problem", "Report a Problem", QKeySequence(), none);
    row("action_center_window", "Center Window", QKeySequence(), none);
    row("action_show_main_window", "Show Main Window", QKeySequence(), QAction::NoRole);
    row("action_full_screen", "Enter Full Screen", QKeySequence(QStringLiteral("F11")), QAction::NoRole);
    row("action_edit_undo", "Undo", QKeySequence(QKeySequence::Undo), none);
    row("action_edit_redo", "Redo", QKeySequence(QKeySequence::Redo), none);
    row("action_edit_cut", "Cut", QKeySequence(QKeySequence::Cut), none);
    row("action_edit_copy", "Copy", QKeySequence(QKeySequence::Copy), none);
    row("action_edit_paste", "Paste", QKeySequence(QKeySequence::Paste), none);
    row("action_edit_select_all", "Select All", QKeySequence(QKeySequence::SelectAll), none);
}

void TestMenusDesktopMenus::action_table()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, key);
    QFETCH(int, role);
    QFETCH(bool, visible);
    QAction *action = action_named(name);
    // Must come first, as everything below uses the pointer.
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), key);
    QCOMPARE(int(action->menuRole()), role);
    QCOMPARE(action->isVisible(), visible);
    // The window owns the actions, not the menus that show them. Menus can thus be rebuilt or
    // dropped, as the strip's are, without an action being lost.
    QCOMPARE(action->parent(), window_.get());
    if (name.startsWith(QLatin1String("action_edit_"))) {
        // Application-wide, so the edit keys work in whichever of the program's windows is active
        // and not just in the main one.
        QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    }
    // From here on the checks do not depend on the row and are repeated with each. The About
    // action has no row of its own, so its text and role are looked at here.
    QCOMPARE(window_->actionAbout_Veldran->text(), QStringLiteral("About VELDRAN"));
    QCOMPARE(window_->actionAbout_Veldran->menuRole(), QAction::AboutRole);
    QVERIFY(window_->menus_part().menus_area().widgets().action_full_screen->icon().isNull());
    QVERIFY(!window_->menus_part().menus_area().widgets().action_full_screen->isIconVisibleInMenu());
    // A normal start creates no preview action. The preview test and the development menu test put
    // one in themselves.
    QVERIFY(window_->menus_part().menus_area().widgets().action_preview_windows_menu.isNull());
}

void TestMenusDesktopMenus::automatic_check_option_data()
{
    QTest::addColumn<QVariant>("stored");  // invalid: absent
    QTest::addColumn<bool>("checked");
    // With nothing stored the option counts as on.
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
    // QVariant converts the text "no" to true, since it takes only an empty text, "0" and "false"
    // as false. This row therefore holds only if the window reads stored text by rules of its own.
    QTest::newRow("off as text") << QVariant(QStringLiteral("no")) << false;
}

void TestMenusDesktopMenus::automatic_check_option()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, checked);
    // The window from init goes before the store is touched. Whatever it writes while closing
    // comes before the clear below and cannot end up in the bytes compared later.
    window_.reset();
    const QString file = Main::window_preferences()->fileName();
    {
        const auto store = Main::window_preferences();
        store->clear();
        // Gives the file an entry even in the "absent" row, where nothing else is stored; without
        // it there might be no file to open and compare.
        store->setValue(QStringLiteral("window/marker"), 1);
        // An invalid variant means the key is left out altogether, which is a different case from
        // a stored false.
        if (stored.isValid()) {
            store->setValue(Main::AUTOMATIC_UPDATE_CHECK_KEY, stored);
        }
        // QSettings may hold changes back, so they are written out before the file is read
        // directly.
        store->sync();
    }
    QFile before_file(file);
    QVERIFY(before_file.open(QIODevice::ReadOnly));
    // The exact bytes are kept, so the comparison after the start notices any write, also one that
    // would store the default for an absent key.
    const QByteArray before = before_file.readAll();
    before_file.close();

    open_window();
    QCOMPARE(window_->controls().action_automatic_update_checks->isChecked(), checked);
    // The manual check is offered just when the automatic one is off, so the two are always
    // opposite: with "off" stored the option is unchecked and the command enabled.
    QCOMPARE(window_->controls().action_check_for_updates->isEnabled(), !checked);
    QFile after_file(file);
    QVERIFY(after_file.open(QIODevice::ReadOnly));
    // Starting reads the option without storing it. In the "absent" row the key has to stay
    // absent, although the action shows as checked.
    QCOMPARE(after_file.readAll(), before);
    // No menu holds the option: the Settings prompt drives it.
    for (QMenu *menu : window_->menus_part().menus_area().widgets().native_menubar->findChildren<QMenu *>()) {
        QVERIFY(!menu->actions().contains(window_->controls().action_automatic_update_checks));
    }
    // The timer already exists with its interval of 40 milliseconds set, but starting the window
    // does not set it going.
    QVERIFY(!window_->housekeeping_part().housekeeping_area().update_poll_timer()->isActive());
    QCOMPARE(window_->housekeeping_part().housekeeping_area().update_poll_timer()->interval(), 40);

    // The user's toggle is what stores it.
    window_->controls().action_automatic_update_checks->toggle();
    // Read back through the same reader the window uses, from the preferences and not from the
    // action. In the "absent" row the option starts checked, so the toggle has to leave false in
    // the store.
    QCOMPARE(Main::stored_setting(*Main::window_preferences(), Main::AUTOMATIC_UPDATE_CHECK_KEY).toBool(), !checked);
}

void TestMenusDesktopMenus::maximize_toggles_and_nothing_else()
{
    Main &w = *window_;
    // The wiring's own maximise is gone: a second choice restores.
    w.actionMaximize->trigger();
    // The window system reports a changed state later, through events, so the state is waited for
    // and not read straight after the trigger.
    QTRY_VERIFY(w.isMaximized());
    // The entry's text is brought up to date by the refresh, so it is called by hand here in place
    // of opening the Window menu.
    w.menus_part().menus_area().refresh_window_menu_actions();
    QCOMPARE(w.actionMaximize->text(), QStringLiteral("Restore"));
    w.actionMaximize->trigger();
    QTRY_VERIFY(!w.isMaximized());
    w.menus_part().menus_area().refresh_window_menu_actions();
    QCOMPARE(w.actionMaximize->text(), QStringLiteral("Maximize"));
}

void TestMenusDesktopMenus::menu_bar_holds_six_menus()
{
    Main &w = *window_;
    QMenuBar *bar = w.menus_part().menus_area().widgets().native_menubar;
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->parent(), window_.get());
    // The bar is never seen; it holds the menus from which the strip is built. It must not be the
    // platform's own bar or the window's menu widget either, or the menus would show in two
    // places.
    QVERIFY(bar->isHidden());
    QVERIFY(!bar->isNativeMenuBar());
    QVERIFY(w.menuWidget() != bar);
    QStringList titles;
    for (QAction *action : bar->actions()) {
        titles << action->text();
    }
    QCOMPARE(titles, (QStringList{"VELDRAN", "File", "Edit", "View", "Window", "Help"}));
    // These two menus are members of the window itself, unlike the others, which live among the
    // menus area's widgets; the bar is still their parent.
    QCOMPARE(w.menuFile->parent(), bar);
    QCOMPARE(w.menuWindow->parent(), bar);
    QVERIFY(w.menus_part().menus_area().widgets().menuVeldranDevelopment.isNull());
    // The list of proxies is unset, not empty: it gets a value once a development menu has been
    // filled.
    QVERIFY(!w.menus_part().menus_area().widgets().development_veldran_actions.has_value());

    const QString ellipsis = QStringLiteral("\u2026");
    // Update available is listed although it is hidden, since entries_of leaves visibility out.
    // Check for Updates is disabled because the preferences are empty and the automatic check is
    // therefore on.
    QCOMPARE(entries_of(w.menus_part().menus_area().widgets().menuVeldran),
             (QStringList{"About VELDRAN", "!Update available", "!Check for Updates" + ellipsis, "-",
                          "Settings" + ellipsis, "-", "Quit VELDRAN"}));
    QCOMPARE(entries_of(w.menuFile), (QStringList{"New Project", "Open Project" + ellipsis, "Open Recent",
                                                  "Add Text Files" + ellipsis, "-", "Save", "Save As" + ellipsis}));
    // Open Recent is an entry that opens a menu, so it shows as plain text in the list above. This
    // confirms that the entry at position 2 leads to the recent projects.
    QCOMPARE(w.menuFile->actions().at(2)->menu(), w.menus_part().menus_area().widgets().menuRecentProjects.data());
    // The marks for disabled entries are taken out because they depend on what has the focus at
    // this moment; that has a test of its own.
    QCOMPARE(
        entries_of(w.menus_part().menus_area().widgets().menuEdit).replaceInStrings(QStringLiteral("!"), QString()),
        (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "-", "Select All"}));
    QCOMPARE(entries_of(w.menus_part().menus_area().widgets().menuView),
             (QStringList{"Dududividur", "Word List", "Sequences", "Statistics", "Transcript", "Import", "Clipboard",
                          "-", "Enter Full Screen"}));
    // Maximize is missing on purpose: the strip's copy of this menu adds it, the bar's does not
    // have it.
    QCOMPARE(entries_of(w.menuWindow), (QStringList{"Minimize", "Center Window", "-", "Show Main Window"}));
    QCOMPARE(entries_of(w.menus_part().menus_area().widgets().menuHelp),
             (QStringList{"VELDRAN User Guide", "Keyboard Shortcuts", "-", "Report a Problem"}));

    // Open Recent keeps its ten slots whatever the history holds.
    QStringList recent = entries_of(w.menus_part().menus_area().widgets().menuRecentProjects);
    // Ten slots, a separator and the clear command make twelve, and they are counted with the
    // hidden slots included.
    QCOMPARE(recent.size(), 12);
    QCOMPARE(recent.first(), QStringLiteral("!No Recent Projects"));
    QCOMPARE(recent.mid(10), (QStringList{"-", "!Clear Recent Projects"}));
    QCOMPARE(w.controls().recent_project_actions.size(), Main::RECENT_PROJECT_LIMIT);
    // Starts at 1 because slot 0 shows the "No Recent Projects" line; the other nine have nothing
    // to show and are hidden.
    for (int slot = 1; slot < 10; ++slot) {
        QVERIFY(!w.controls().recent_project_actions.at(slot)->isVisible());
    }
}

void TestMenusDesktopMenus::strip_shares_the_menus_actions()
{
    Main &w = *window_;
    // The area holds the strip as a plain menu bar, so it is cast to its own type for its titles;
    // the cast gives null if another kind of bar was put there.
    auto *strip = qobject_cast<VeldranWindowsMenuBar *>(w.menus_part().menus_area().widgets().windows_menu_bar.data());
    QVERIFY(strip != nullptr);
    QVERIFY(strip->isVisible());
    VeldranWindowChrome *chrome = w.veldran_window_chrome();
    QCOMPARE(chrome->menu_strip(), strip);
    // The strip takes its height from the chrome and not from the page below: with it the chrome
    // is the title bar plus one strip high, without it the title bar alone.
    QCOMPARE(chrome->height(), VeldranTitleBar::HEIGHT + VeldranWindowsMenuBar::HEIGHT);
    QCOMPARE(strip->menu_titles(), (QStringList{"VELDRAN", "File", "Edit", "View", "Window", "Help"}));

    // The order matters: this list, the names below and the strip's menus are matched by index
    // alone.
    const QList<QMenu *> sources = {w.menus_part().menus_area().widgets().menuVeldran,
                                    w.menuFile,
                                    w.menus_part().menus_area().widgets().menuEdit,
                                    w.menus_part().menus_area().widgets().menuView,
                                    w.menuWindow,
                                    w.menus_part().menus_area().widgets().menuHelp};
    const QStringList names = {"windowsMenuVeldran", "windowsMenuFile",   "windowsMenuEdit",
                               "windowsMenuView",    "windowsMenuWindow", "windowsMenuHelp"};
    QCOMPARE(w.menus_part().menus_area().widgets().windows_desktop_menus.size(), 6);
    for (int index = 0; index < 6; ++index) {
        QMenu *menu = w.menus_part().menus_area().widgets().windows_desktop_menus.at(index);
        QCOMPARE(menu->objectName(), names.at(index));
        QCOMPARE(menu->parent(), chrome);
        // A copy of the source menu's list, so putting Maximize into it changes the expectation
        // and not the menu.
        QList<QAction *> expected = sources.at(index)->actions();
        QList<QAction *> shown = menu->actions();
        if (sources.at(index) == w.menuWindow) {
            // Maximize is expected second, right behind Minimize, which pushes Center Window from
            // position 1 to 2.
            expected.insert(1, w.actionMaximize);
        }
        // Equal lengths are settled first, since the loop below uses one index for both lists.
        QCOMPARE(shown.size(), expected.size());
        for (int entry = 0; entry < shown.size(); ++entry) {
            QVERIFY(!shown.at(entry)->isIconVisibleInMenu());
            if (expected.at(entry)->isSeparator()) {
                QVERIFY(shown.at(entry)->isSeparator());
                // Separators are made anew for the strip. Every other entry is the very same
                // action object, so its text, check and enabled state need setting once and show
                // in both menus.
                QVERIFY(shown.at(entry) != expected.at(entry));
            } else {
                QCOMPARE(shown.at(entry), expected.at(entry));
            }
        }
    }
    QCOMPARE(entries_of(w.menus_part().menus_area().widgets().windows_menuWindow),
             (QStringList{"Minimize", "Maximize", "Center Window", "-", "Show Main Window"}));
    // The strip's menus are filled from the sources without altering them, so the extra entry must
    // not turn up in the bar's menu.
    QVERIFY(!w.menuWindow->actions().contains(w.actionMaximize));
}

void TestMenusDesktopMenus::strip_built_hidden_or_not_at_all()
{
    Main &w = *window_;
    // The strip is already there from the start, so each call has to replace or remove what it
    // finds. This pair leaves a strip that exists but is hidden, and the chrome gives its height
    // back.
    w.configure_windows_menu_strip({false, true});
    QVERIFY(!w.menus_part().menus_area().widgets().windows_menu_bar.isNull());
    QVERIFY(w.menus_part().menus_area().widgets().windows_menu_bar->isHidden());
    QCOMPARE(w.veldran_window_chrome()->height(), VeldranTitleBar::HEIGHT);
    // Hidden is not the same as absent: Maximize still carries its proper text here.
    QCOMPARE(w.actionMaximize->text(), QStringLiteral("Maximize"));

    w.configure_windows_menu_strip({true, false});
    // This pair leaves no strip at all, and the list of its menus has to be emptied with it, or
    // the pointers in it would outlive the menus.
    QVERIFY(w.menus_part().menus_area().widgets().windows_menu_bar.isNull());
    QVERIFY(w.menus_part().menus_area().widgets().windows_desktop_menus.isEmpty());
}

void TestMenusDesktopMenus::strip_menus_draw_one_font_data()
{
    QTest::addColumn<int>("position");
    const QStringList titles = {"VELDRAN", "File", "Edit", "View", "Window", "Help"};
    for (int position = 0; position < titles.size(); ++position) {
        // One row for each title, so that the output names the menu that draws wrongly.
        QTest::newRow(qPrintable(titles.at(position))) << position;
    }
}

void TestMenusDesktopMenus::strip_menus_draw_one_font()
{
    QFETCH(int, position);
    // A desktop's system font comes with a point size; the menus' own sheet sets pixels.
    const QFont application_font = QApplication::font();
    // The application font has to be changed before the window is built, so that its menus start
    // out from a font given in points. It is put back right after the start, ahead of any check
    // that could end the test early and leave it to the tests that follow.
    QApplication::setFont(QFont(application_font.family(), 10));
    // Dropped first, so that no menu of the window built under the usual font is still around.
    window_.reset();
    open_window();
    QApplication::setFont(application_font);
    Main &w = *window_;
    QMenuBar *strip = w.menus_part().menus_area().widgets().windows_menu_bar;
    QVERIFY(strip != nullptr);
    QAction *title = strip->actions().at(position);
    QMenu *menu = title->menu();
    QVERIFY(menu != nullptr);

    // Opened as the user opens it: a click on its title in the strip.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->actionGeometry(title).center());
    QTRY_VERIFY(menu->isVisible());

    // Each entry is drawn in its action's font filled in from the menu's, as the menu
    // itself measures and paints it; a toolbar's or submenu's font must not show through.
    const QFontInfo menu_font(menu->font());
    // Deviations are collected, not reported one at a time, so a failure lists every entry that is
    // off.
    QStringList differing;
    // Empty until the first visible entry has been measured; that entry's row height becomes the
    // measure for the rest.
    std::optional<int> height;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        // Resolving keeps what the action's font sets itself and takes the rest from the menu's.
        // QFontInfo then tells the font really used, in pixels, which makes a size given in points
        // comparable with one given in pixels.
        const QFontInfo drawn(action->font().resolve(menu->font()));
        const int row = menu->actionGeometry(action).height();
        if (!height) {
            height = row;
        }
        if (drawn.pixelSize() != menu_font.pixelSize() || drawn.weight() != menu_font.weight() ||
            drawn.family() != menu_font.family() || row != *height) {
            differing << QStringLiteral("%1: %2px %3, row %4 of %5")
                             .arg(action->text())
                             .arg(drawn.pixelSize())
                             .arg(drawn.family())
                             .arg(row)
                             .arg(*height);
        }
    }
    // Closed before the verdict, because a failing check leaves the function at once and the popup
    // would stay open.
    menu->hide();
    QVERIFY2(differing.isEmpty(),
             qPrintable(QStringLiteral("menu %1px %2; ").arg(menu_font.pixelSize()).arg(menu_font.family()) +
                        differing.join(QStringLiteral("; "))));
}

void TestMenusDesktopMenus::preview_switch()
{
    Main &w = *window_;
    VeldranWindowChrome *chrome = w.veldran_window_chrome();
    // Without a preview action nothing is stored or changed.
    w.menus_part().menus_area().set_windows_menu_preview_enabled(false);
    // Without the action the call has to do nothing: a preference stored here would hide the strip
    // from a user who never had the switch.
    QVERIFY(!Main::window_preferences()->contains(Main::WINDOWS_MENU_PREVIEW_KEY));
    QVERIFY(w.menus_part().menus_area().widgets().windows_menu_bar->isVisible());

    // The window owns the new action. Its presence alone is what makes the same call take effect
    // this time.
    w.menus_part().menus_area().widgets().action_preview_windows_menu = new QAction(QStringLiteral("Preview"), &w);
    w.menus_part().menus_area().set_windows_menu_preview_enabled(false);
    // The value is compared as text, which pins the form it is stored in: the word "false".
    QCOMPARE(Main::window_preferences()->value(Main::WINDOWS_MENU_PREVIEW_KEY).toString(), QStringLiteral("false"));
    QVERIFY(w.menus_part().menus_area().widgets().windows_menu_bar->isHidden());
    QCOMPARE(chrome->height(), VeldranTitleBar::HEIGHT);
    w.menus_part().menus_area().set_windows_menu_preview_enabled(true);
    QVERIFY(w.menus_part().menus_area().widgets().windows_menu_bar->isVisible());
    // Switching goes both ways on a running window, and the chrome's height has to follow each
    // time.
    QCOMPARE(chrome->height(), VeldranTitleBar::HEIGHT + VeldranWindowsMenuBar::HEIGHT);
}

void TestMenusDesktopMenus::strip_keys_open_menus_data()
{
    // What the user did first, then the keys pressed on the window, and the one strip
    // menu open afterwards ("" for none). A Tab or an arrow anywhere turns the keyboard's
    // focus ring on, which a menu bar must survive.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("open");
    const QKeySequence alt_f(QStringLiteral("Alt+F"));
    const QKeySequence alt_h(QStringLiteral("Alt+H"));
    QTest::newRow("fresh window, Alt+F") << "" << alt_f << "File";
    // A sequence with commas is pressed one key after the other. Alt+F opens File, and each arrow
    // then moves one title along: Right to Edit, Right again to View, Left from File to VELDRAN.
    QTest::newRow("fresh window, Alt+F Right") << "" << QKeySequence(QStringLiteral("Alt+F, Right")) << "Edit";
    QTest::newRow("fresh window, Alt+F Right Right")
        << "" << QKeySequence(QStringLiteral("Alt+F, Right, Right")) << "View";
    QTest::newRow("fresh window, Alt+F Left") << "" << QKeySequence(QStringLiteral("Alt+F, Left")) << "VELDRAN";
    // Escape comes after the move to Edit, so these rows ask whether the strip still opens by its
    // keys once a menu was left from the keyboard.
    QTest::newRow("after File Right Escape, Alt+H") << "menu" << alt_h << "Help";
    QTest::newRow("after File Right Escape, Alt+F") << "menu" << alt_f << "File";
    QTest::newRow("after the shortcuts card, Alt+F") << "card" << alt_f << "File";
    QTest::newRow("after the shortcuts card, Alt+H") << "card" << alt_h << "Help";
    QTest::newRow("after the shortcuts card, Alt+H Left")
        << "card" << QKeySequence(QStringLiteral("Alt+H, Left")) << "Window";
    QTest::newRow("after Tab, Alt+F") << "tab" << alt_f << "File";
    // The only row with two steps before it. The test reads "tab" at the start of the text and
    // "open" at its end, so both are carried out.
    QTest::newRow("after Tab and the Open dialog, Alt+H") << "tab, open" << alt_h << "Help";
}

void TestMenusDesktopMenus::strip_keys_open_menus()
{
    QFETCH(QString, before);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, open);
    Main &w = *window_;
    // Keys go to the window as the window system delivers them: an open menu takes them.
    QWindow *window = w.windowHandle();
    const QList<QMenu *> menus = w.menus_part().menus_area().widgets().windows_desktop_menus;
    // Every visible menu of the strip is listed. Two open at once would give "File Edit" and match
    // no row, so the comparison also shows that moving on closed the previous menu. The ampersand
    // marking the key is dropped from the title.
    const auto open_menus = [&menus] {
        QStringList titles;
        for (const QMenu *menu : menus) {
            if (menu->isVisible()) {
                titles << menu->title().remove(QLatin1Char('&'));
            }
        }
        return titles.join(QLatin1Char(' '));
    };

    if (before == QLatin1String("menu")) {
        QTest::keySequence(window, QKeySequence(QStringLiteral("Alt+F, Right, Esc")));
    } else if (before == QLatin1String("card")) {
        // The answer is laid down before the keys are sent, because the prompt opens while they
        // are being delivered and has to be dismissed before that call can return.
        script_->expect(QStringLiteral("VeldranKeyboardShortcutsPrompt"), QStringLiteral("Keyboard Shortcuts"),
                        PromptScript::key(Qt::Key_Escape));
        // Keyboard Shortcuts is the second entry of Help: Down reaches it and Return chooses it.
        QTest::keySequence(window, QKeySequence(QStringLiteral("Alt+H, Down, Return")));
        QCOMPARE(script_->answered(), 1);
    } else if (before.startsWith(QLatin1String("tab"))) {
        QTest::keyClick(window, Qt::Key_Tab);
    }
    // Not part of the chain above, so that the row with Tab and the Open dialog goes through both.
    // The dialog is left by Escape in its own field, which is a key press again.
    if (before.endsWith(QLatin1String("open"))) {
        QVERIFY(!cancel_file_dialog([window] { QTest::keySequence(window, QKeySequence(QKeySequence::Open)); }, true)
                     .isEmpty());
    }
    // The preparation has to end with everything closed; otherwise a menu still open from it could
    // pass for the result of the keys.
    QCOMPARE(open_menus(), QString());
    // A closed prompt or dialog leaves no window active on the offscreen platform; a window
    // manager gives the activation back.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QTest::keySequence(window, keys);
    // An empty text would mean that no menu opened, so the keys were lost.
    QCOMPARE(open_menus(), open);
}

void TestMenusDesktopMenus::view_entries_follow_the_workspace()
{
    Main &w = *window_;
    // Returns all checked positions and not just one, so a missing check and a second one both
    // make the comparison fail.
    const auto checked = [&w] {
        QList<int> positions;
        for (int position = 0; position < w.menus_part().menus_area().widgets().workspace_view_actions.size();
             ++position) {
            if (w.menus_part().menus_area().widgets().workspace_view_actions.at(position)->isChecked()) {
                positions << position;
            }
        }
        return positions;
    };
    QCOMPARE(w.menus_part().menus_area().widgets().workspace_view_actions.size(), 7);
    for (int position = 0; position < 7; ++position) {
        // Each action carries its own position as data, in the order of the View menu.
        QCOMPARE(w.menus_part().menus_area().widgets().workspace_view_actions.at(position)->data(), QVariant(position));
    }
    QCOMPARE(checked(), QList<int>{0});
    // A rail button moves the check without the menu being opened.
    w.controls().calm_navigation_rail->workspace_buttons.at(3)->click();
    QCOMPARE(checked(), QList<int>{3});
    // Choosing an entry opens its workspace, whichever was checked.
    w.menus_part().menus_area().widgets().workspace_view_actions.at(4)->trigger();
    // Position 4 is the Transcript entry, and its workspace goes by the key "file".
    QCOMPARE(w.shell_shared().current_workspace_key(), QStringLiteral("file"));
    QCOMPARE(checked(), QList<int>{4});
    // The refresh sets marks only: it opens nothing.
    w.menus_part().menus_area().widgets().workspace_view_actions.at(1)->setChecked(true);
    // The check was moved to entry 1 by hand, which does not count as choosing it. The refresh has
    // to take the mark from the workspace really shown and put it back on 4.
    w.menus_shared().refresh_workspace_view_actions();
    QCOMPARE(checked(), QList<int>{4});
    QCOMPARE(w.shell_shared().current_workspace_key(), QStringLiteral("file"));
}

void TestMenusDesktopMenus::menu_hooks_run_in_order_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("hooks");

    // The strip's menus are styled by their own hook and once more, like every menu of
    // the window, when they show; the bar's menus only when they show.
    QTest::newRow("strip View") << "windowsMenuView"
                                << QStringList{"window", "workspace", "style windowsMenuView", "style windowsMenuView"};
    // The first note is the refresh and the two after it are the stylings, so a menu's entries are
    // up to date before it is styled.
    QTest::newRow("strip Window") << "windowsMenuWindow"
                                  << QStringList{"window", "style windowsMenuWindow", "style windowsMenuWindow"};
    QTest::newRow("strip Edit") << "windowsMenuEdit"
                                << QStringList{"edit", "style windowsMenuEdit", "style windowsMenuEdit"};
    // Help has no entry that changes with the window's state, so only its styling is expected.
    QTest::newRow("strip Help") << "windowsMenuHelp" << QStringList{"style windowsMenuHelp", "style windowsMenuHelp"};
    // No "workspace" here: opening the bar's View menu refreshes the full-screen entry, not the
    // checks. The text after "style" is empty because the bar's menus have no object name.
    QTest::newRow("bar View") << "View" << QStringList{"window", "style "};
    QTest::newRow("bar Window") << "Window" << QStringList{"window", "style "};
    QTest::newRow("bar Edit") << "Edit" << QStringList{"edit", "style "};
}

void TestMenusDesktopMenus::menu_hooks_run_in_order()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, hooks);

    // The window from init goes, so that the spied one is alone and the focus cannot sit in the
    // other.
    window_.reset();
    HookSpyWindow w;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QMenu *opened = nullptr;
    // The strip's menus are found by object name and the bar's by title. No title equals one of
    // the object names, so each row finds its menu in just one of the two loops.
    for (QMenu *candidate : w.menus_part().menus_area().widgets().windows_desktop_menus) {
        if (candidate->objectName() == menu) {
            opened = candidate;
        }
    }
    for (QMenu *candidate : {w.menus_part().menus_area().widgets().menuView.data(), static_cast<QMenu *>(w.menuWindow),
                             w.menus_part().menus_area().widgets().menuEdit.data()}) {
        if (candidate->title() == menu) {
            opened = candidate;
        }
    }
    QVERIFY(opened != nullptr);

    // Each refresh has something to put right, so each shows when it runs: the full-screen
    // entry's text, the check of the shown workspace, Undo with nothing focused to undo.
    if (QWidget *focused = QApplication::focusWidget()) {
        // With nothing focused the refresh has to disable Undo, which is what gives it a change to
        // report below.
        focused->clearFocus();
    }
    // Events still waiting are dealt with now; a refresh set off by one of them later would undo
    // the preparations or add a note before the menu opens.
    QCoreApplication::processEvents();
    // The notes are made by signals, and an action reports a change only when a value really
    // becomes another. That is why each of the three is first set to something the refresh has to
    // correct.
    QStringList log;
    w.menus_part().menus_area().widgets().action_full_screen->setText(QStringLiteral("stale"));
    w.menus_part().menus_area().widgets().workspace_view_actions.last()->setChecked(true);
    w.menus_part().menus_area().widgets().action_edit_undo->setEnabled(true);
    QObject::connect(w.menus_part().menus_area().widgets().action_full_screen, &QAction::changed, &w, [&log] {
        // A refresh may set several properties of the action and report each one, so notes in a
        // row are kept as one. After another note "window" would be added again, so the order is
        // still seen.
        if (log.isEmpty() || log.last() != QLatin1String("window")) {
            log << QStringLiteral("window");
        }
    });
    QObject::connect(w.menus_part().menus_area().widgets().workspace_view_actions.first(), &QAction::toggled, &w,
                     [&log](bool checked) {
                         // Moving the check switches one entry off and another on. The first entry
                         // belongs to the workspace shown, so its being checked again marks the
                         // refresh, and being switched off is left out.
                         if (checked) {
                             log << QStringLiteral("workspace");
                         }
                     });
    QObject::connect(w.menus_part().menus_area().widgets().action_edit_undo, &QAction::changed, &w,
                     [&log] { log << QStringLiteral("edit"); });
    // Set last, when the window is up and prepared, so the log starts with the opening itself.
    w.log = &log;

    opened->popup(w.mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY(opened->isVisible());
    opened->hide();
    // Taken off before the comparison, so nothing the window styles from here on is added to the
    // log.
    w.log = nullptr;
    QVERIFY2(log == hooks, qPrintable(log.join(QStringLiteral(", "))));
}

void TestMenusDesktopMenus::edit_commands_follow_the_focus_data()
{
    QTest::addColumn<QString>("focus");
    // One digit for each command in the order given, 1 for enabled. "000001" means that Select All
    // alone is offered.
    QTest::addColumn<QString>("enabled");  // undo redo cut copy paste selectAll

    QTest::newRow("no focus") << "none"
                              << "000000";
    // A text field offers all six, whether or not there is something to undo or cut: setting a
    // line edit's text empties its undo history and selects nothing, yet the flags are all ones.
    QTest::newRow("query field") << "query"
                                 << "111111";
    QTest::newRow("push button") << "button"
                                 << "000000";
    QTest::newRow("results over pages") << "results"
                                        << "000001";
    // Select All depends on the kind of widget and not on its content, so a table without results
    // still offers it.
    QTest::newRow("empty results") << "empty results"
                                   << "000001";
    QTest::newRow("another table") << "word list"
                                   << "000001";
    QTest::newRow("import editor") << "import editor"
                                   << "111111";
    // An editable combo keeps the focus itself and not its inner line edit, so it counts neither
    // as a text field nor as a table and nothing is offered.
    QTest::newRow("editable combo falls through") << "combo"
                                                  << "000000";
}

void TestMenusDesktopMenus::edit_commands_follow_the_focus()
{
    QFETCH(QString, focus);
    QFETCH(QString, enabled);
    Main &w = *window_;
    // Made for every row, also those that never show it, so that the checks at the end can ask
    // whether a Select All meant for another widget reached the results.
    auto *results = paged_results(&w);
    auto *words = new QStandardItemModel(3, 2, &w);
    QWidget *target = nullptr;
    QTableView *other_table = nullptr;
    if (focus == QLatin1String("query") || focus == QLatin1String("button") || focus.endsWith("results")) {
        // The workspace is opened first, because a widget on a page that is not shown cannot take
        // the focus.
        w.shell_shared().open_calm_workspace(0);
        w.table_results_concordance->setModel(focus == QLatin1String("empty results") ? empty_results(&w) : results);
        target = focus == QLatin1String("query")    ? static_cast<QWidget *>(w.lineEdit)
                 : focus == QLatin1String("button") ? static_cast<QWidget *>(panel_button(w))
                                                    : static_cast<QWidget *>(w.table_results_concordance);
        // Without text a Select All in the field would leave nothing to compare.
        w.lineEdit->setText(QStringLiteral("alpha beta"));
    } else if (focus == QLatin1String("word list")) {
        // A table of the word list page that lets several rows be selected.
        w.shell_shared().open_calm_workspace(1);
        other_table = new QTableView(w.tableWidget_word_list->parentWidget());
        other_table->setModel(words);
        // Select All on a table needs a mode that allows several rows; in single selection the
        // three rows could not be selected together.
        other_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        other_table->show();
        target = other_table;
    } else if (focus == QLatin1String("import editor")) {
        w.shell_shared().open_calm_workspace(5);
        w.plainTextEdit->setPlainText(QStringLiteral("*A: hello there"));
        target = w.plainTextEdit;
    } else if (focus == QLatin1String("combo")) {
        auto *combo = new QComboBox(w.centralWidget());
        combo->setEditable(true);
        combo->addItem(QStringLiteral("one"));
        combo->show();
        target = combo;
    }
    // A null target is the "no focus" row, where the focus is taken from whichever widget got it
    // at the start.
    if (target != nullptr) {
        target->setFocusPolicy(Qt::StrongFocus);
        target->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
    } else if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
        QTRY_VERIFY(QApplication::focusWidget() == nullptr);
    }

    // The order is that of the digits in the data rows; swapping two actions here would make the
    // flags disagree with them.
    const QList<QAction *> actions = {w.menus_part().menus_area().widgets().action_edit_undo,
                                      w.menus_part().menus_area().widgets().action_edit_redo,
                                      w.menus_part().menus_area().widgets().action_edit_cut,
                                      w.menus_part().menus_area().widgets().action_edit_copy,
                                      w.menus_part().menus_area().widgets().action_edit_paste,
                                      w.menus_part().menus_area().widgets().action_edit_select_all};
    const auto states = [&actions] {
        QString flags;
        for (QAction *action : actions) {
            flags += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        return flags;
    };
    // The focus change alone set them; opening the Edit menu computes the same.
    QCOMPARE(states(), enabled);
    // The signal is sent without the menu being shown, so its refresh runs while the focus stays
    // on the widget under test.
    emit w.menus_part().menus_area().widgets().windows_menuEdit->aboutToShow();
    QCOMPARE(states(), enabled);

    // For the rows without a branch below, nothing is compared after this; they are about the
    // enabled states alone.
    w.menus_part().menus_area().widgets().action_edit_select_all->trigger();
    if (focus == QLatin1String("query")) {
        QCOMPARE(w.lineEdit->selectedText(), QStringLiteral("alpha beta"));
        QCOMPARE(results->checked_count(), 0);
    } else if (focus == QLatin1String("results")) {
        // On the results the command checks rows across all four pages and does not select cells,
        // which is why the selection has to stay empty.
        QCOMPARE(results->checked_count(), 10);
        QVERIFY(!w.table_results_concordance->selectionModel()->hasSelection());
    } else if (focus == QLatin1String("word list")) {
        // Any other table gets the ordinary selection of its rows, and the results stay unchecked.
        QCOMPARE(other_table->selectionModel()->selectedRows().size(), 3);
        QCOMPARE(results->checked_count(), 0);
    } else if (focus == QLatin1String("import editor")) {
        QCOMPARE(w.plainTextEdit->textCursor().selectedText(), QStringLiteral("*A: hello there"));
    }
}

// Alt+E moves the keyboard into the menu strip: the commands still go to the field or
// table the user was in, and the menu offers them.
void TestMenusDesktopMenus::edit_menu_opened_by_its_key_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("query field") << "query";
    QTest::newRow("results") << "results";
}

void TestMenusDesktopMenus::edit_menu_opened_by_its_key()
{
    QFETCH(QString, focus);
    Main &w = *window_;
    w.shell_shared().open_calm_workspace(0);
    auto *results = paged_results(&w);
    w.table_results_concordance->setModel(results);
    w.lineEdit->setText(QStringLiteral("alpha beta"));
    // The field starts without a selection, so the one found at the end can only come from the
    // menu's command.
    w.lineEdit->deselect();
    QWidget *target = focus == QLatin1String("query") ? static_cast<QWidget *>(w.lineEdit)
                                                      : static_cast<QWidget *>(w.table_results_concordance);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QWindow *window = w.windowHandle();
    // Sent to the window and not to the field, the way the window system delivers keys.
    QTest::keySequence(window, QKeySequence(QStringLiteral("Alt+E")));
    QMenu *edit = w.menus_part().menus_area().widgets().windows_menuEdit;
    QTRY_VERIFY(edit->isVisible());
    QAction *select_all = w.menus_part().menus_area().widgets().action_edit_select_all;
    QVERIFY(select_all->isEnabled());
    // Paste tells the two targets apart even before a command is chosen: a field takes it, the
    // results do not. If the open menu itself counted as the focus, the field's row would fail
    // here.
    QCOMPARE(w.menus_part().menus_area().widgets().action_edit_paste->isEnabled(), focus == QLatin1String("query"));

    // Select All is the menu's last entry.
    for (int step = 0; step < 8 && edit->activeAction() != select_all; ++step) {
        // Eight steps cover the menu's eight entries, its two separators included. The limit ends
        // the loop if Select All never becomes active, and the comparison below then reports it.
        QTest::keyClick(edit, Qt::Key_Down);
    }
    QCOMPARE(edit->activeAction(), select_all);
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!edit->isVisible());
    if (focus == QLatin1String("query")) {
        QCOMPARE(w.lineEdit->selectedText(), QStringLiteral("alpha beta"));
        // The command goes to one target alone: selecting the field's text must not check any
        // result.
        QCOMPARE(results->checked_count(), 0);
    } else {
        QCOMPARE(results->checked_count(), 10);
    }
    // Once the menu has closed the user is back where the typing was, without another click or
    // key.
    QTRY_COMPARE(QApplication::focusWidget(), target);
}

void TestMenusDesktopMenus::select_all_on_results_after_edit_menu_over_a_button()
{
    Main &w = *window_;
    w.shell_shared().open_calm_workspace(0);
    auto *results = paged_results(&w);
    w.table_results_concordance->setModel(results);
    QPushButton *button = panel_button(w);
    button->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), button);
    // The Edit menu opened while the button had focus: nothing there to select.
    w.menus_part().menus_area().widgets().windows_menuEdit->popup(w.mapToGlobal(QPoint(20, 40)));
    QTRY_VERIFY(w.menus_part().menus_area().widgets().windows_menuEdit->isVisible());
    // A button has nothing to select, so opening the menu over it leaves the shared action
    // disabled. That is the state the rest of this test has to get out of.
    QVERIFY(!w.menus_part().menus_area().widgets().action_edit_select_all->isEnabled());
    w.menus_part().menus_area().widgets().windows_menuEdit->hide();

    w.table_results_concordance->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w.table_results_concordance);
    // The move of the focus has to enable the action by itself, as no menu opens in between. The
    // shortcut of a disabled action does not fire, and the key below would then end up with the
    // table.
    QVERIFY(w.menus_part().menus_area().widgets().action_edit_select_all->isEnabled());
    QTest::keySequence(w.table_results_concordance, QKeySequence(QKeySequence::SelectAll));
    QCOMPARE(results->checked_count(), 10);
    // Tells who took the key: the table's own Select All would leave a selection, the action
    // checks the results and leaves none.
    QVERIFY(!w.table_results_concordance->selectionModel()->hasSelection());
}

void TestMenusDesktopMenus::keys_work_from_every_workspace()
{
    Main &w = *window_;
    for (int workspace = 0; workspace < 7; ++workspace) {
        // Used as the message of the checks below, so that a failure names the workspace it
        // happened in.
        const QByteArray where = "workspace " + QByteArray::number(workspace);
        w.shell_shared().open_calm_workspace(workspace);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The focus is looked up again at each press, because a command or a closed dialog may
        // have moved it.
        const auto press = [&w](const QKeySequence &key) {
            // A closed file dialog leaves no window active on the offscreen platform.
            QApplication::setActiveWindow(&w);
            // A workspace may open with nothing focused; the keys then go to the window itself.
            QWidget *receiver = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &w;
            QTest::keySequence(receiver, key);
        };

        // Showing another workspace is a change of the project.
        if (w.shared_state.project_dirty) {
            // The answer is laid down only for a project with changes, since one without them is
            // replaced without asking. It has to be there before the key, and the button's text is
            // matched with its curved apostrophe.
            script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
        }
        // Made anew for each workspace, so the count covers this press alone. It has to be exactly
        // one: 0 means the key did not arrive, 2 that it was handled twice.
        QSignalSpy new_project(w.actionNew, &QAction::triggered);
        press(QKeySequence(QKeySequence::New));
        QVERIFY2(new_project.count() == 1, where.constData());
        // The project just created counts as unchanged, which also shows that the prompt, if there
        // was one, was answered by dropping the changes.
        QVERIFY2(!w.shared_state.project_dirty, where.constData());

        QCOMPARE(cancel_file_dialog([&] { press(QKeySequence(QKeySequence::Open)); }),
                 QStringLiteral("Open VELDRAN Dududividur"));
        // Save opens a dialog because the project made a moment ago has no file yet. Cancelling
        // leaves it that way, so Save As and the next round meet the same state.
        QVERIFY2(!cancel_file_dialog([&] { press(QKeySequence(QKeySequence::Save)); }).isEmpty(), where.constData());
        // On a platform that binds no key to Save As there is nothing to press, and no dialog
        // could open.
        if (!QKeySequence(QKeySequence::SaveAs).isEmpty()) {
            QVERIFY2(!cancel_file_dialog([&] { press(QKeySequence(QKeySequence::SaveAs)); }).isEmpty(),
                     where.constData());
        }

        press(QKeySequence(QStringLiteral("Ctrl+M")));
        QTRY_VERIFY2(w.isMinimized(), where.constData());
        // Brought back before the next round, which needs an active window for its keys.
        w.show_main_window();
        QTRY_VERIFY(!w.isMinimized());
    }

    QSignalSpy full_screen(w.menus_part().menus_area().widgets().action_full_screen, &QAction::triggered);
    QTest::keySequence(&w, QKeySequence(QStringLiteral("F11")));
    QCOMPARE(full_screen.count(), 1);
    // The title bar marks the change as under way at once, before the window reports the new
    // state.
    QVERIFY(w.veldran_title_bar()->full_screen_transition_pending());
    QTRY_VERIFY(w.isFullScreen());
    // The second F11 has to wait for the first change to finish. It gets three seconds, counted
    // apart from the window's own state, which may be reached sooner.
    QTRY_VERIFY_WITH_TIMEOUT(!w.veldran_title_bar()->full_screen_transition_pending(), 3000);
    w.menus_part().menus_area().refresh_window_menu_actions();
    QCOMPARE(w.menus_part().menus_area().widgets().action_full_screen->text(), QStringLiteral("Exit Full Screen"));
    // Centring and maximising make no sense for a window filling the screen, so both entries are
    // disabled by the refresh.
    QVERIFY(!w.menus_part().menus_area().widgets().action_center_window->isEnabled());
    QVERIFY(!w.actionMaximize->isEnabled());
    QTest::keySequence(&w, QKeySequence(QStringLiteral("F11")));
    QTRY_VERIFY(!w.isFullScreen());
}

void TestMenusDesktopMenus::quit_key_closes_the_window()
{
    Main &w = *window_;
    // Where the platform binds no key to Quit there is nothing to press, so the test is skipped
    // and not failed.
    if (QKeySequence(QKeySequence::Quit).isEmpty()) {
        QSKIP("The running platform theme binds no Quit key");
    }
    w.shell_shared().open_calm_workspace(6);
    QVERIFY(w.isVisible());
    QTest::keySequence(&w, QKeySequence(QKeySequence::Quit));
    // Closing hides the window without deleting it here; the object belongs to the test until
    // cleanup, so it can still be asked for its visibility.
    QTRY_VERIFY(!w.isVisible());
}

void TestMenusDesktopMenus::window_commands_refresh_their_entries()
{
    Main &w = *window_;
    // A frame wider than the screen's free area sits left of it, the half rounded down
    // (three pixels wider: two to the left).
    const QRect available = w.screen()->availableGeometry();
    w.setGeometry(QRect(QPoint(10, 10), QSize(available.width() + 3, 300)));
    QCoreApplication::processEvents();
    // Read after the pending events, as the frame may differ from the geometry asked for; the
    // expected position is worked out from the size it really has.
    const QRect frame = w.frameGeometry();
    w.center_window_on_current_screen();
    // Dividing by 2.0 and rounding down matters for a negative rest: with 3 pixels too many, -3 /
    // 2.0 is -1.5 and becomes -2, where whole-number division would give -1.
    QCOMPARE(w.frameGeometry().left(),
             available.left() + static_cast<int>(std::floor((available.width() - frame.width()) / 2.0)));
    QCOMPARE(w.frameGeometry().top(),
             available.top() + static_cast<int>(std::floor((available.height() - frame.height()) / 2.0)));

    // Minimised after being maximised, it comes back maximised and active.
    w.showMaximized();
    QTRY_VERIFY(w.isMaximized());
    w.showMinimized();
    QTRY_VERIFY(w.isMinimized());
    w.menus_part().menus_area().widgets().action_show_main_window->trigger();
    QTRY_VERIFY(!w.isMinimized());
    // The maximised state has to survive minimising; a command that simply showed the window at
    // its normal size would fail here.
    QVERIFY(w.isMaximized());

    // Without the strip Maximize is left alone.
    w.showNormal();
    QTRY_VERIFY(!w.isMaximized());
    w.configure_windows_menu_strip({true, false});
    // A text the refresh would never set itself, so finding it unchanged shows that the action was
    // not touched.
    w.actionMaximize->setText(QStringLiteral("kept"));
    w.menus_part().menus_area().refresh_window_menu_actions();
    QCOMPARE(w.actionMaximize->text(), QStringLiteral("kept"));
    // The rest of the refresh still runs without the strip: the full-screen and centring entries
    // show the state of a normal window.
    QCOMPARE(w.menus_part().menus_area().widgets().action_full_screen->text(), QStringLiteral("Enter Full Screen"));
    QVERIFY(w.menus_part().menus_area().widgets().action_center_window->isEnabled());

    // A full-screen entry given an icon loses it again.
    w.menus_part().menus_area().widgets().action_full_screen->setIcon(w.windowIcon());
    // The return value tells whether there was an icon to take off: true this time, false for the
    // second call, which finds nothing left to do.
    QVERIFY(w.remove_native_full_screen_menu_icon());
    QVERIFY(w.menus_part().menus_area().widgets().action_full_screen->icon().isNull());
    QVERIFY(!w.remove_native_full_screen_menu_icon());
}

void TestMenusDesktopMenus::development_menu_mirrors_its_sources()
{
    Main &w = *window_;
    // Belongs to the test and not to the window, and stays empty until the call below fills it.
    QMenu menu;
    w.menus_part().menus_area().populate_development_veldran_menu(&menu);
    QCOMPARE(entries_of(&menu), (QStringList{"About VELDRAN", "!Update available", "!Check for Updates\u2026", "-",
                                             "Settings\u2026", "-", "Quit VELDRAN"}));
    QVERIFY(w.menus_part().menus_area().widgets().development_veldran_actions.has_value());
    // Seven with the two separators counted, so an index into this list is also the position in
    // the menu.
    QCOMPARE(w.menus_part().menus_area().widgets().development_veldran_actions->size(), 7);
    QAction *update = w.menus_part().menus_area().widgets().development_veldran_actions->at(1);
    // The proxy does not take over the source's role, which is an application-specific one. On
    // macOS such a role would move the entry into the application's menu.
    QCOMPARE(update->menuRole(), QAction::NoRole);
    QVERIFY(!update->isVisible());
    w.controls().action_update_available->setText(QStringLiteral("Update available \u00b7 9.0"));
    w.controls().action_update_available->setVisible(true);
    // The proxy follows its source by itself; the menu is not filled again between the change and
    // this check.
    QVERIFY(update->isVisible());
    QCOMPARE(update->text(), QStringLiteral("Update available \u00b7 9.0"));

    // With a preview action it gets its own separator and entry; choosing a proxy
    // triggers its source.
    QMenu with_preview;
    auto *preview = new QAction(QStringLiteral("Preview Windows Menu"), &w);
    preview->setCheckable(true);
    w.menus_part().menus_area().widgets().action_preview_windows_menu = preview;
    w.menus_part().menus_area().populate_development_veldran_menu(&with_preview);
    // The seven entries from before plus a separator and the preview.
    QCOMPARE(entries_of(&with_preview).size(), 9);
    // Filling a second menu replaces the list. Position 6 held Quit for the first menu and holds
    // the preview now; had the new entries been added behind the old ones, this would still be
    // Quit, which is not checkable.
    QAction *preview_proxy = w.menus_part().menus_area().widgets().development_veldran_actions->at(6);
    QVERIFY(preview_proxy->isCheckable());
    preview_proxy->trigger();
    QVERIFY(preview->isChecked());
    // The check travels both ways: triggering the proxy checks the source, and the source's new
    // state shows on the proxy again.
    QVERIFY(preview_proxy->isChecked());
}

void TestMenusDesktopMenus::shortcut_sections_list_the_commands()
{
    Main &w = *window_;
    // The sections are compared by title and then by a few positions in them, so reordering
    // commands within a section can fail here even when none is missing.
    QStringList titles;
    for (const auto &section : w.menus_part().menus_area().shortcut_command_sections()) {
        titles << section.title;
    }
    QCOMPARE(titles, (QStringList{"Project", "Edit", "Corpus", "Window", "Transcript"}));
    QCOMPARE(w.menus_part().menus_area().shortcut_command_sections().at(0).commands.size(), 4);
    // Position 5 is the last of the six edit commands. The sections point to the same actions the
    // menus use, so a changed key shows in both.
    QCOMPARE(w.menus_part().menus_area().shortcut_command_sections().at(1).commands.at(5).data(),
             w.menus_part().menus_area().widgets().action_edit_select_all.data());
    QCOMPARE(w.menus_part().menus_area().shortcut_command_sections().at(2).commands.at(0).data(), w.actionMerge);
    QCOMPARE(w.menus_part().menus_area().shortcut_command_sections().at(3).commands.at(1).data(),
             w.menus_part().menus_area().widgets().action_full_screen.data());
    QCOMPARE(w.menus_part().menus_area().shortcut_command_sections().at(4).commands.size(), 3);
}

// The macro's main creates the QApplication before the test object, which the windows need. The
// class is declared in a source file, so its generated meta-object code is included right below.
QTEST_MAIN(TestMenusDesktopMenus)
#include "test_menus_desktop_menus.moc"
