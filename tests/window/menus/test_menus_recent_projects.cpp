// The recent projects history and File > Open Recent on a real window: the history as
// the INI store hands it back (a one-entry list comes back as a single text, booleans as
// texts), remembering, forgetting and clearing, the slots' labels, and projects saved and
// reopened through the menu.

#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"
#include "window/settings/settings_part.h"

#include "resources/veldran_resources.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Checks the recent projects list from the settings store up to the menu slots that show it. Tests
// either write the store's INI text or value directly, or go through the window's own calls, and
// then compare the stored list, the filtered list and the slots. The store outlives a single test,
// so init() empties it before building a window. A change made behind the window's back reaches
// the slots when the submenu's aboutToShow is emitted, while the window's own changes show at
// once. Popups are answered by a script, and cleanup() fails the test if the script recorded a
// failure.
class TestMenusRecentProjects : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void history_as_stored_data();
    void history_as_stored();
    void options_as_stored_data();
    void options_as_stored();
    void remember_forget_and_clear();
    void slots_show_the_history_data();
    void slots_show_the_history();
    void missing_project_is_forgotten();
    void saved_projects_reopen_from_the_menu();

private:
    // Replaces the store's file by `ini` (the text of an INI file) and reads it afresh.
    void write_store(const QByteArray &ini);
    // Reads the stored value as it is, without the filtering that recent_projects() applies.
    QStringList stored_history() const;

    QTemporaryDir config_home_;
    // Serves as the home folder and as the place where project files are saved.
    QTemporaryDir folder_;
    std::unique_ptr<PromptScript> script_;
    // Declared last and so destroyed first, before the script that answers its prompts.
    std::unique_ptr<Main> window_;
};

void TestMenusRecentProjects::initTestCase()
{
    QVERIFY(config_home_.isValid());
    QVERIFY(folder_.isValid());
    // The environment is set before init() first opens the store, which would otherwise be the
    // user's own. HOME points into a temporary folder too, and "~" in a stored path resolves
    // there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_home_.filePath(QStringLiteral("Recovery"))));
    qputenv("HOME", QFile::encodeName(folder_.path()));
    veldran_init_resources();
}

void TestMenusRecentProjects::init()
{
    // Comes before the window is built, so nothing left by the previous test or row is there when
    // it starts.
    Main::window_preferences()->clear();
    window_ = std::make_unique<Main>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
}

void TestMenusRecentProjects::cleanup()
{
    if (script_) {
        QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    }
    // The window holds an answerer taken from the script, so it goes first.
    window_.reset();
    script_.reset();
}

void TestMenusRecentProjects::write_store(const QByteArray &ini)
{
    const QString file = Main::window_preferences()->fileName();
    // The folder may not exist while nothing has been saved yet, and opening a file for writing
    // does not create it.
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // `out` is closed as the function returns, which writes the text to disk before the caller
    // reads the store.
    out.write(ini);
}

QStringList TestMenusRecentProjects::stored_history() const
{
    // toStringList() turns a single stored text into a list of one, so a one-entry history needs
    // no special case here.
    return Main::window_preferences()->value(Main::RECENT_PROJECTS_KEY).toStringList();
}

void TestMenusRecentProjects::history_as_stored_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("history");

    QTest::newRow("absent") << QByteArray("[window]\nmaximized=false\n") << QStringList();
    // "@Invalid()" is what QSettings writes for an empty list.
    QTest::newRow("empty list") << QByteArray("[files]\nrecent_projects=@Invalid()\n") << QStringList();
    QTest::newRow("one entry comes back as a text")
        << QByteArray("[files]\nrecent_projects=/work/Study.veldran\n") << QStringList{"/work/Study.veldran"};
    // An unquoted comma separates entries in the INI text, and the blank after it is not part of
    // the next path.
    QTest::newRow("list") << QByteArray("[files]\nrecent_projects=/b/B.veldran, /a/A.veldran\n")
                          << QStringList{"/b/B.veldran", "/a/A.veldran"};
    // The quotes keep the blank entry from vanishing while the file is read, so the window has to
    // skip it. The extension matches in capitals as well, and "/a/.veldran" is dropped because no
    // name stands before the extension.
    QTest::newRow("blank and other extensions skipped, capitals kept")
        << QByteArray("[files]\nrecent_projects=\"  \", /a/notes.txt, /a/B.VELDRAN, /a/.veldran\n")
        << QStringList{"/a/B.VELDRAN"};
    // "~" becomes the home folder, and doubled slashes and "." go, but ".." stays: "b/.." leads
    // back to "/a" only if "b" is no symbolic link.
    QTest::newRow("home and written form")
        << QByteArray("[files]\nrecent_projects=~/Study.veldran, /a//./b/../C.veldran\n")
        << QStringList{QDir::homePath() + "/Study.veldran", "/a/b/../C.veldran"};
    // Twelve paths, numbered 0 to 11, are joined with ", " before each one but the first. The
    // expected list keeps numbers 0 to 9, so the cut falls at the old end.
    QByteArray twelve("[files]\nrecent_projects=");
    QStringList first_ten;
    for (int index = 0; index < 12; ++index) {
        const QString path = QStringLiteral("/p/%1.veldran").arg(index);
        twelve += (index > 0 ? ", " : "") + path.toUtf8();
        if (index < 10) {
            first_ten << path;
        }
    }
    QTest::newRow("twelve give the first ten") << twelve + "\n" << first_ten;
}

void TestMenusRecentProjects::history_as_stored()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, history);
    write_store(ini);
    // The window was built before the file was written, so this passes only if the list is read
    // from the store at the time of the call.
    QCOMPARE(window_->recent_projects(), history);
}

void TestMenusRecentProjects::options_as_stored_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("ask_after_crash");

    // With nothing stored, reopening is off and asking after a crash is on.
    QTest::newRow("fresh store") << QByteArray() << false << true;
    // Case and surrounding blanks do not matter: "TRUE " and "Yes" both count as true.
    QTest::newRow("true with a blank")
        << QByteArray("[startup]\nreopen_last_project=\"TRUE \"\n[privacy]\nask_after_crash=Yes\n") << true << true;
    QTest::newRow("on and 1") << QByteArray("[startup]\nreopen_last_project=On\n[privacy]\nask_after_crash=1\n") << true
                              << true;
    // Asking defaults to true, so this row tells a stored "false" from a missing value.
    QTest::newRow("false text beats the default")
        << QByteArray("[startup]\nreopen_last_project=0\n[privacy]\nask_after_crash=false\n") << false << false;
    QTest::newRow("empty and no") << QByteArray("[startup]\nreopen_last_project=\n[privacy]\nask_after_crash=no\n")
                                  << false << false;
}

void TestMenusRecentProjects::options_as_stored()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, reopen);
    QFETCH(bool, ask_after_crash);
    write_store(ini);
    QCOMPARE(window_->reopen_last_project_enabled(), reopen);
    QCOMPARE(window_->crash_diagnostics_prompt_enabled(), ask_after_crash);
    // Written back as booleans, they read the same from the INI text.
    window_->settings_part().set_reopen_last_project_enabled(!reopen);
    window_->settings_part().set_crash_diagnostics_prompt_enabled(!ask_after_crash);
    // Each option is flipped, and the rows hold both values of both options, so true and false are
    // each written and read back.
    QCOMPARE(window_->reopen_last_project_enabled(), !reopen);
    QCOMPARE(window_->crash_diagnostics_prompt_enabled(), !ask_after_crash);
}

void TestMenusRecentProjects::remember_forget_and_clear()
{
    Main &w = *window_;
    const QString here = QDir::currentPath();
    w.project_part().remember_recent_project(QStringLiteral("/work/Study.veldran"));
    // On this platform letter case names another file.
    w.project_part().remember_recent_project(QStringLiteral("/work/STUDY.veldran"));
    // The same file spelled another way moves to the front as given.
    w.project_part().remember_recent_project(QStringLiteral("/work//./Study.veldran"));
    // The second call puts STUDY in front of Study; the third cleans to the first path again, so
    // that entry moves to the front and the list stays at two.
    QCOMPARE(stored_history(), (QStringList{"/work/Study.veldran", "/work/STUDY.veldran"}));
    // Relative paths are joined to the current folder; ".." stays as written.
    w.project_part().remember_recent_project(QStringLiteral("sub/../Rel.veldran"));
    QCOMPARE(stored_history().first(), here + QStringLiteral("/sub/../Rel.veldran"));
    // The form used for comparing does resolve "..", unlike the stored one, so two spellings of a
    // file can match while the list keeps the path as given.
    QCOMPARE(Main::comparable_project_path(QStringLiteral("sub/../Rel.veldran")),
             here + QStringLiteral("/Rel.veldran"));

    // An empty path changes nothing.
    const QStringList before = stored_history();
    w.project_part().remember_recent_project(QString());
    QCOMPARE(stored_history(), before);

    // Beyond ten the oldest goes; the front again changes no order.
    for (int index = 0; index < 10; ++index) {
        w.project_part().remember_recent_project(QStringLiteral("/p/%1.veldran").arg(index));
    }
    // Three entries were there and ten were added, so the three older ones have dropped out. The
    // last added, 9, is in front and 0 is at the end.
    QCOMPARE(stored_history().size(), 10);
    QCOMPARE(stored_history().first(), QStringLiteral("/p/9.veldran"));
    QCOMPARE(stored_history().last(), QStringLiteral("/p/0.veldran"));
    const QStringList ten = stored_history();
    w.project_part().remember_recent_project(QStringLiteral("/p/9.veldran"));
    QCOMPARE(stored_history(), ten);

    // Forgetting something not there still rewrites the list without unreadable entries.
    {
        // The block lets go of this store handle before the window reads the list through its own.
        const auto store = Main::window_preferences();
        store->setValue(Main::RECENT_PROJECTS_KEY, QStringList{"/p/9.veldran", "/p/notes.txt", " "});
    }
    w.project_part().forget_recent_project(QStringLiteral("/elsewhere.veldran"));
    QCOMPARE(stored_history(), QStringList{"/p/9.veldran"});
    // "/p/./9.veldran" matches the stored "/p/9.veldran" because paths are compared in cleaned
    // form.
    w.project_part().forget_recent_project(QStringLiteral("/p/./9.veldran"));
    // Forgetting the last entry leaves the key with an empty list, whereas the clear action
    // further down removes the key itself.
    QVERIFY(Main::window_preferences()->contains(Main::RECENT_PROJECTS_KEY));
    QCOMPARE(w.recent_projects(), QStringList());

    w.project_part().remember_recent_project(QStringLiteral("/p/1.veldran"));
    w.controls().action_clear_recent_projects->trigger();
    QVERIFY(!Main::window_preferences()->contains(Main::RECENT_PROJECTS_KEY));
    // The slot already shows the placeholder, without the submenu having been opened.
    QCOMPARE(w.controls().recent_project_actions.first()->text(), QStringLiteral("No Recent Projects"));
}

void TestMenusRecentProjects::slots_show_the_history_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("empty") << QStringList() << QStringList{"No Recent Projects"};
    QTest::newRow("three") << QStringList{"/x/C.veldran", "/x/B.veldran", "/x/A.veldran"}
                           << QStringList{"C.veldran", "B.veldran", "A.veldran"};
    // A name that occurs twice gets its folder added after a dash; "Other.veldran" occurs once and
    // stays plain.
    QTest::newRow("one name in two folders")
        << QStringList{"/w/A/Study.veldran", "/w/B/Study.veldran", "/w/B/Other.veldran"}
        << QStringList{"Study.veldran \u2014 A", "Study.veldran \u2014 B", "Other.veldran"};
    // Names are compared with their case, so these two count as different and need no folder.
    QTest::newRow("names differing in case only")
        << QStringList{"/w/A/Study.veldran", "/w/B/study.veldran"} << QStringList{"Study.veldran", "study.veldran"};
    // A single "&" in an action's text marks a mnemonic and is not drawn, so each real one has to
    // be doubled there. The folder "Q&&A" really has two, and both must show.
    QTest::newRow("ampersands in names and folders")
        << QStringList{"/w/R&D/Tom & Jerry.veldran", "/w/Q&&A/Tom & Jerry.veldran", "/w/&.veldran"}
        << QStringList{"Tom & Jerry.veldran \u2014 R&D", "Tom & Jerry.veldran \u2014 Q&&A", "&.veldran"};
}

void TestMenusRecentProjects::slots_show_the_history()
{
    QFETCH(QStringList, history);
    QFETCH(QStringList, labels);
    {
        const auto store = Main::window_preferences();
        store->setValue(Main::RECENT_PROJECTS_KEY, history);
    }
    // Another change of the store shows when the submenu opens.
    emit window_->menus_part().menus_area().widgets().menuRecentProjects->aboutToShow();
    QStringList shown;
    // Goes through every slot, including those beyond the history, since a hidden slot must not
    // keep the text or path of an earlier list.
    for (int slot = 0; slot < window_->controls().recent_project_actions.size(); ++slot) {
        QAction *action = window_->controls().recent_project_actions.at(slot);
        if (action->isVisible()) {
            // What the menu draws: the text with its mnemonic marks taken out.
            shown << action->iconText();
            // With an empty history the one visible slot is the placeholder, which cannot be
            // chosen.
            QCOMPARE(action->isEnabled(), !history.isEmpty());
            // value() gives an empty string past the end of the list, which is also what the
            // placeholder's missing data reads as. at() has no such fallback, hence the check
            // before the tooltip.
            QCOMPARE(action->data().toString(), history.value(slot));
            if (!history.isEmpty()) {
                QCOMPARE(action->toolTip(), history.at(slot));
            }
        } else {
            QVERIFY(action->text().isEmpty());
            QVERIFY(!action->isEnabled());
            QVERIFY(!action->data().isValid());
        }
    }
    QCOMPARE(shown, labels);
    // The clear action stays in the menu even with nothing to clear and is merely disabled.
    QCOMPARE(window_->controls().action_clear_recent_projects->isEnabled(), !history.isEmpty());
    QVERIFY(window_->controls().action_clear_recent_projects->isVisible());
}

void TestMenusRecentProjects::missing_project_is_forgotten()
{
    const QString gone = folder_.filePath(QStringLiteral("Gone.veldran"));
    const QString other = folder_.filePath(QStringLiteral("Other.veldran"));
    {
        const auto store = Main::window_preferences();
        // None of the three is a project file: the first two are never created and the third
        // becomes a folder. "Other.veldran" still stays listed, because an entry is checked when
        // it is opened and not when it is shown.
        store->setValue(Main::RECENT_PROJECTS_KEY, QStringList{gone, other, folder_.path() + "/Folder.veldran"});
    }
    QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("Folder.veldran")));
    // One notice is for the slot triggered below, the other for the direct call with the folder.
    script_->expect("VeldranNoticePrompt", "Recent Project Not Found", PromptScript::click("OK"))
        .expect("VeldranNoticePrompt", "Recent Project Not Found", PromptScript::click("OK"));
    emit window_->menus_part().menus_area().widgets().menuRecentProjects->aboutToShow();
    window_->controls().recent_project_actions.at(0)->trigger();
    // The notice has been answered by the time trigger() returns, so no waiting is needed.
    QCOMPARE(script_->answered(), 1);
    QCOMPARE(window_->recent_projects(), (QStringList{other, folder_.path() + "/Folder.veldran"}));
    // The next entry has moved up into the first slot without the submenu being opened again.
    QCOMPARE(window_->controls().recent_project_actions.at(0)->text(), QStringLiteral("Other.veldran"));
    // A folder named like a project is no project file.
    QVERIFY(!window_->project_shared().open_recent_project(folder_.path() + "/Folder.veldran"));
    QCOMPARE(window_->recent_projects(), QStringList{other});
    // Neither attempt may leave the window believing that a project is open.
    QVERIFY(!window_->shared_state.veldran_file_name.has_value());
}

void TestMenusRecentProjects::saved_projects_reopen_from_the_menu()
{
    Main &w = *window_;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The dialogs are given bare names, and the files are expected in this folder with the
    // extension added.
    QVERIFY(w.services_shared().set_configured_default_directory(folder_.path()));
    const QString first = folder_.filePath(QStringLiteral("First.veldran"));
    const QString second = folder_.filePath(QStringLiteral("Second.veldran"));
    QVERIFY(answer_file_dialog(QStringLiteral("First"), [&w] { w.actionSaveAs->trigger(); }));
    // The list changes once the save has finished, which can be after the dialog closes, so the
    // test waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(w.recent_projects(), QStringList{first}, 20000);
    // Makes the second project differ from the first, whose text is still empty; that difference
    // later shows which one was loaded.
    w.lineEdit->setText(QStringLiteral("second"));
    QVERIFY(answer_file_dialog(QStringLiteral("Second"), [&w] { w.actionSaveAs->trigger(); }));
    QTRY_COMPARE_WITH_TIMEOUT(w.recent_projects(), (QStringList{second, first}), 20000);
    // Waits for the save to clear the unsaved mark, so that the switch to the other project starts
    // with no pending change.
    QTRY_VERIFY(!w.shared_state.project_dirty);

    emit w.menus_part().menus_area().widgets().menuRecentProjects->aboutToShow();
    QCOMPARE(w.controls().recent_project_actions.at(0)->text(), QStringLiteral("Second.veldran"));
    QCOMPARE(w.controls().recent_project_actions.at(1)->text(), QStringLiteral("First.veldran"));
    // Slot 1 holds the older project, First, while Second is the one now open.
    w.controls().recent_project_actions.at(1)->trigger();
    QCOMPARE(w.shared_state.veldran_file_name.value_or(QString()), first);
    // An empty field shows that the contents of First were loaded, and not just its name taken
    // over.
    QCOMPARE(w.lineEdit->text(), QString());
    // Opening moved it to the front.
    QCOMPARE(w.recent_projects(), (QStringList{first, second}));
    QCOMPARE(w.controls().recent_project_actions.at(0)->text(), QStringLiteral("First.veldran"));
}

// Creates the QApplication before the tests run, which the windows, menus and dialogs here depend
// on.
QTEST_MAIN(TestMenusRecentProjects)
#include "test_menus_recent_projects.moc"
