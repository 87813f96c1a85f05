#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/housekeeping/housekeeping_part.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "models/clipboard_store_lock.h"
#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_local_research_data_prompt.h"
#include "widgets/veldran_popup_window.h"
#include "widgets/veldran_settings_check_box.h"
#include "window/housekeeping/local_data_removal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using veldran::housekeeping::RemovalResult;

// The selection column of clearing_runs_selected_categories_in_order carries this type through
// QTest::addColumn and QFETCH, which need it known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Creates the parent folders too, so a case can lay out a nested tree by naming its files alone.
// An existing file is truncated and written again. A failed QVERIFY2 records the failure and
// returns from this helper; the calling case goes on.
void write_file(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// The target need not exist, which is how the dangling root of private_trees is made.
void make_link(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).path());
    QVERIFY2(QFile::link(target, link), qPrintable(link));
}

// Present as an entry, even as a dangling link.
bool present(const QString &path) { return QFileInfo(path).isSymLink() || QFileInfo::exists(path); }

// The labels' texts as the user reads them: the statement's markup taken back to text.
QString text_of(VeldranPopupWindow &popup)
{
    // Gathers the labels of the whole popup into one string, so a check can look for a passage
    // without knowing which label holds it.
    QStringList texts;
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        QString text = label->text();
        // Tags go before the entities are turned back. A literal "<b>" in a message arrives as
        // "&lt;b&gt;", and would be lost if it became a tag before the removal.
        text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
        text.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        text.replace(QStringLiteral("&#x27;"), QStringLiteral("'"));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" stands for the
        // text "&lt;", but with the ampersand first it would end up as "<".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The breaks a long word is given show nothing.
        texts << text.remove(QChar(0x200B));
    }
    return texts.join(QLatin1Char('\n'));
}

// The real window; only the deletion of single items can be made to fail, since these
// tests may run as a user whom no permission stops.
class HousekeepingWindow : public Main {
public:
    using Main::Main;
    // Takes the place of the real deletion when set. It returns an error number for a refusal, or
    // may throw to imitate a failure of a whole category. While empty, items are really deleted.
    std::function<int(const QString &path, bool folder)> remover;
    int remove_local_data_item(const QString &path, bool folder) override
    {
        return remover ? remover(path, folder) : Main::remove_local_data_item(path, folder);
    }
};

// What the window uses of the Settings prompt while it clears local data.
class PrivacyPage : public SettingsPromptAccess {
public:
    // The widget is a child of the window, and the destructor deletes it as well. The page must
    // therefore go before its window: cases keep it as a local, which dies before cleanup resets
    // window_. The other way round, the widget would be deleted twice.
    explicit PrivacyPage(QWidget *parent) : widget(new QWidget(parent, Qt::Tool)) {}
    ~PrivacyPage() override { delete widget; }
    QWidget *popup() const override { return widget; }
    QString selected_base_mode() const override { return QStringLiteral("dark"); }
    QString selected_visual_style() const override { return QStringLiteral("calm"); }
    QString selected_accent_family() const override { return QStringLiteral("veldran"); }
    QColor selected_colour() const override { return Qt::red; }
    QWidget *reopen_last_project_checkbox() const override { return nullptr; }
    QWidget *automatic_updates_checkbox() const override { return nullptr; }
    QWidget *crash_diagnostics_checkbox() const override { return nullptr; }
    QWidget *hex_field() const override { return nullptr; }
    void connect_previews(QObject *, const SettingsPreviewHandlers &) override {}
    void apply_appearance(ShellOwner &, DialogButtonStyler *) override {}
    void restore_locked_geometry() override {}
    // Counted, not acted on, so that cases can tell whether a clearing touched the default folder:
    // it rises when the history is among the cleared categories and stays at 0 when just the cache
    // is.
    void reset_default_folder_selection() override { ++folder_resets; }
    // Keeps each status in order, so a missing, repeated or unexpected message shows up as a
    // different list.
    void show_privacy_status(const QString &text) override { statuses << text; }

    QWidget *widget;
    int folder_resets = 0;
    QStringList statuses;
};

}  // namespace

class TestHousekeepingLocalData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void private_trees_data();
    void private_trees();
    void refused_and_vanished_items();
    void recovery_copies_in_a_folder_the_user_named();
    void default_recovery_folder_goes_only_when_empty();
    void temporary_files_spare_live_stores();
    void history_keys_and_crash_reports();
    void clearing_runs_selected_categories_in_order_data();
    void clearing_runs_selected_categories_in_order();
    void a_failing_category_is_one_error();
    void prompt_clears_everything_and_reports();
    void prompt_cancelled_or_errors_shown_data();
    void prompt_cancelled_or_errors_shown();
    void prompt_passes_fifos_and_keeps_copies_when_the_sweep_fails();
    void prompt_sweeps_the_stores_of_earlier_runs_stand_in_folders();

private:
    // Paths for folders a case makes itself. They lie outside home_, so the default recovery,
    // cache and temporary folders do not overlap with them.
    QString root(const QString &name) const { return work_.filePath(name); }
    // Clear Local Research Data with only the temporary files ticked, as the page offers it.
    std::optional<Main::LocalDataClearingReport> clear_only_temporary_files(SettingsPromptAccess &page);

    // Both folders are declared before window_. Members are destroyed in reverse order, so the
    // folders outlast a window that is still alive when the test object ends.
    QTemporaryDir home_;
    QTemporaryDir work_;
    std::unique_ptr<HousekeepingWindow> window_;
    std::unique_ptr<PromptScript> script_;
    // One entry per toast, as the message, " @" and the duration, for example "Cleared 5 local
    // data items. @4500".
    QStringList toasts_;
};

std::optional<Main::LocalDataClearingReport> TestHousekeepingLocalData::clear_only_temporary_files(
    SettingsPromptAccess &page)
{
    // The answer is queued before the prompt is opened, because the call below returns only with
    // the outcome, and by then the prompt has been dealt with.
    script_->expect(QStringLiteral("VeldranLocalResearchDataPrompt"), QStringLiteral("Clear Local Research Data"),
                    [](VeldranPopupWindow &popup) {
                        // The cast is unchecked and rests on the prompt being of the class named
                        // in the expectation.
                        auto &prompt = static_cast<VeldranLocalResearchDataPrompt &>(popup);
                        for (const auto &entry : prompt.option_checkboxes) {
                            // Sets every box, on or off, since the prompt opens with all of them
                            // ticked; ticking just the wanted one would clear the other categories
                            // too.
                            entry.second->setChecked(entry.first == VeldranLocalResearchDataPrompt::TEMPORARY_FILES);
                        }
                        // PromptScript::click yields a handler, which is called at once on this
                        // popup after the boxes are set.
                        PromptScript::click(QStringLiteral("Clear Data"))(popup);
                    });
    return window_->show_clear_local_research_data_prompt(&page);
}

void TestHousekeepingLocalData::initTestCase()
{
    QVERIFY(home_.isValid());
    // The variables are set before the first window is made in init, so paths worked out by a
    // window already fall inside the throwaway home. Without this the cases would delete the data
    // of whoever runs them.
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.filePath(QStringLiteral("cache"))));
    // The folder is made first, as QDir::tempPath merely reports what TMPDIR says and the cases
    // put files and FIFOs straight into it.
    QDir().mkpath(home_.filePath(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(home_.filePath(QStringLiteral("tmp"))));
    veldran_init_resources();
}

void TestHousekeepingLocalData::init()
{
    // Some cases name their own recovery folder. Unsetting the variable here too covers a cleanup
    // that stopped at its failure check.
    qunsetenv("VELDRAN_RECOVERY_DIR");
    window_ = std::make_unique<HousekeepingWindow>();
    script_ = std::make_unique<PromptScript>();
    // From here on the window's prompts go to the script, so a case has to queue an answer for
    // each prompt it causes.
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int duration) {
        toasts_ << message + QStringLiteral(" @") + QString::number(duration);
    };
}

void TestHousekeepingLocalData::cleanup()
{
    // Prompt failures surface here, after the body of the case, and so also count against cases
    // that make no check of the script themselves.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QLatin1Char('\n'))));
    window_.reset();
    qunsetenv("VELDRAN_RECOVERY_DIR");
}

void TestHousekeepingLocalData::private_trees_data()
{
    QTest::addColumn<QString>("layout");  // what is made under the case's folder
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("kept");  // relative to the case's folder, outside the root

    // Folders do not enter the count: an empty root is deleted and still gives 0, and a missing
    // root is no error.
    QTest::newRow("missing root") << "" << 0 << QStringList();
    // A link is removed as one item whether or not it leads anywhere, hence 1.
    QTest::newRow("dangling link as root") << "dangling" << 1 << QStringList();
    QTest::newRow("a file as root") << "file" << 1 << QStringList();
    QTest::newRow("empty folder") << "empty" << 0 << QStringList();
    // Counted are a.bin, one/.hidden and one/two/b.bin. The hidden file matters: a listing that
    // skipped it would leave folder "one" not empty, and the root would stay.
    QTest::newRow("three files in two nested folders") << "nested" << 3 << QStringList();
    // The 2 are own.bin and the link itself. The two files behind the link must survive, which
    // shows that the removal does not follow links into folders outside the root.
    QTest::newRow("link to an outside folder")
        << "outside-link" << 2 << QStringList{"outside/keep.txt", "outside/deeper/keep.txt"};
}

void TestHousekeepingLocalData::private_trees()
{
    QFETCH(QString, layout);
    QFETCH(int, removed);
    QFETCH(QStringList, kept);
    // A random number gives each row its own folder, since work_ is shared by all of them and one
    // row's files would otherwise change the next row's count.
    const QString base = root(QStringLiteral("tree-") + QString::number(QRandomGenerator::global()->generate()));
    const QString tree = base + QStringLiteral("/root");
    QDir().mkpath(base);
    if (layout == QLatin1String("dangling")) {
        make_link(base + QStringLiteral("/nowhere"), tree);
    } else if (layout == QLatin1String("file")) {
        write_file(tree);
    } else if (layout == QLatin1String("empty")) {
        QDir().mkpath(tree);
    } else if (layout == QLatin1String("nested")) {
        write_file(tree + QStringLiteral("/a.bin"));
        write_file(tree + QStringLiteral("/one/.hidden"));
        write_file(tree + QStringLiteral("/one/two/b.bin"));
    } else if (layout == QLatin1String("outside-link")) {
        write_file(base + QStringLiteral("/outside/keep.txt"));
        write_file(base + QStringLiteral("/outside/deeper/keep.txt"));
        write_file(tree + QStringLiteral("/own.bin"));
        make_link(base + QStringLiteral("/outside"), tree + QStringLiteral("/inner/to-outside"));
    }

    const RemovalResult result = Main::_remove_private_storage_tree(tree);
    QCOMPARE(result.removed, static_cast<std::int64_t>(removed));
    QCOMPARE(result.errors, QStringList());
    // Uses present rather than a plain existence test, because QFileInfo::exists follows links and
    // would report a dangling link left behind as gone.
    QVERIFY(!present(tree));
    for (const QString &path : kept) {
        QVERIFY2(QFileInfo::exists(base + QLatin1Char('/') + path), qPrintable(path));
    }
}

void TestHousekeepingLocalData::refused_and_vanished_items()
{
    const QString tree = root(QStringLiteral("refused"));
    write_file(tree + QStringLiteral("/a/b/locked.bin"));
    write_file(tree + QStringLiteral("/a/b/free.bin"));
    write_file(tree + QStringLiteral("/gone.bin"));
    write_file(tree + QStringLiteral("/top.bin"));
    QStringList seen;
    // Refuses one file, lets one vanish, and hands everything else, folders included, to the real
    // deletion, so the errors for the folders come from the system itself.
    const auto remover = [&](const QString &path, bool folder) {
        seen << path;
        if (path.endsWith(QLatin1String("locked.bin"))) {
            return EACCES;
        }
        if (path.endsWith(QLatin1String("gone.bin"))) {
            // Another process took it between the listing and its turn.
            QFile::remove(path);
            // The file is already gone, so this outcome counts neither as removed nor as an error.
            return ENOENT;
        }
        return veldran::housekeeping::remove_item(path, folder);
    };
    const RemovalResult result = veldran::housekeeping::remove_private_storage_tree(tree, remover);
    // The 2 are free.bin and top.bin: locked.bin was refused and gone.bin was taken by someone
    // else.
    QCOMPARE(result.removed, std::int64_t{2});
    const QString refused = QString::fromLocal8Bit(std::strerror(EACCES));
    const QString not_empty = QString::fromLocal8Bit(std::strerror(ENOTEMPTY));
    // One refusal climbs the tree. locked.bin stays, so b, then a, then the root cannot be removed
    // because they are not empty, giving four errors in the order of the attempts. The removal
    // goes on after each of them.
    QCOMPARE(result.errors, (QStringList{tree + "/a/b/locked.bin: " + refused, tree + "/a/b: " + not_empty,
                                         tree + "/a: " + not_empty, tree + ": " + not_empty}));
    QVERIFY(QFileInfo::exists(tree + QStringLiteral("/a/b/locked.bin")));
    QVERIFY(!QFileInfo::exists(tree + QStringLiteral("/a/b/free.bin")));
    // Deepest first: the inner files come before anything at the top.
    QVERIFY(seen.indexOf(tree + QStringLiteral("/a/b/free.bin")) < seen.indexOf(tree + QStringLiteral("/top.bin")));
}

void TestHousekeepingLocalData::recovery_copies_in_a_folder_the_user_named()
{
    const QString folder = root(QStringLiteral("my-documents"));
    // The target carries a recovery name itself, so its survival shows that links are not
    // followed, not merely that its name fails to match.
    const QString outside = root(QStringLiteral("elsewhere/target.recovery.veldran"));
    write_file(outside);
    // The names that count as recovery copies: the copy itself, its -wal, -shm and -journal
    // companions, and the hidden file of a save in progress with its long hexadecimal part.
    const QStringList ours{"0123456789abcdef01234567.recovery.veldran", "0123456789abcdef01234567.recovery.veldran-wal",
                           "0123456789abcdef01234567.recovery.veldran-shm",
                           ".0123456789abcdef01234567.recovery.0123456789abcdef0123456789abcdef.saving.veldran",
                           "untitled-s1.recovery.veldran-journal"};
    for (const QString &name : ours) {
        write_file(folder + QLatin1Char('/') + name);
    }
    make_link(outside, folder + QStringLiteral("/linked.recovery.veldran"));
    // Near misses that must stay: an ordinary project, a name with nothing before ".recovery", a
    // copy in a subfolder, a trailing extra suffix, and a saving file whose middle part is not
    // hexadecimal.
    const QStringList theirs{"thesis.veldran",           "notes.txt",
                             ".recovery.veldran",        "sub/inner.recovery.veldran",
                             "old.recovery.veldran.bak", ".x.recovery.nothex.saving.veldran"};
    for (const QString &name : theirs) {
        write_file(folder + QLatin1Char('/') + name);
    }
    // A folder whose own name matches is not a copy either, and neither it nor its contents may
    // go.
    QDir().mkpath(folder + QStringLiteral("/folder.recovery.veldran/inside"));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(folder));
    // The project area is made to point at one of the copies about to be deleted, so that the
    // checks below can show that it lets go of the path.
    window_->project_part().project_area().set_snapshot_path(folder + QLatin1Char('/') + ours.first());
    window_->shared_state._project_revision = 7;

    const RemovalResult result = window_->housekeeping_part().clear_all_recovery_copies();
    QCOMPARE(result.errors, QStringList());
    // Five files from the list plus the link, which is removed without its target.
    QCOMPARE(result.removed, std::int64_t{6});
    for (const QString &name : ours) {
        QVERIFY2(!QFileInfo::exists(folder + QLatin1Char('/') + name), qPrintable(name));
    }
    QVERIFY(!present(folder + QStringLiteral("/linked.recovery.veldran")));
    QVERIFY(QFileInfo::exists(outside));
    for (const QString &name : theirs) {
        QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + name), qPrintable(name));
    }
    QVERIFY(QFileInfo(folder + QStringLiteral("/folder.recovery.veldran/inside")).isDir());
    // With the copy deleted, the area must no longer hold its path, and its last recovery revision
    // has become the project's current revision, the 7 set above.
    QVERIFY(!window_->project_part().project_area().snapshot_path());
    QCOMPARE(window_->project_part().project_area().last_recovery_revision(), 7);

    // Left with only the user's things, the named folder stays even when emptied.
    for (const QString &name : theirs) {
        QFile::remove(folder + QLatin1Char('/') + name);
    }
    QDir(folder + QStringLiteral("/sub")).removeRecursively();
    QDir(folder + QStringLiteral("/folder.recovery.veldran")).removeRecursively();
    QCOMPARE(window_->housekeeping_part().clear_all_recovery_copies().removed, std::int64_t{0});
    QVERIFY(QFileInfo(folder).isDir());
}

void TestHousekeepingLocalData::default_recovery_folder_goes_only_when_empty()
{
    const QString folder = Main::recovery_directory();
    // Guards the user's real data: if the redirection of the home folder had not worked, the case
    // stops before anything is written or cleared.
    QVERIFY(folder.startsWith(home_.path()));
    write_file(folder + QStringLiteral("/abc.recovery.veldran"));
    write_file(folder + QStringLiteral("/keep-me.txt"));
    // One copy goes, and the foreign file keeps the folder in place without raising an error.
    QCOMPARE(window_->housekeeping_part().clear_all_recovery_copies().removed, std::int64_t{1});
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/keep-me.txt")));

    QFile::remove(folder + QStringLiteral("/keep-me.txt"));
    write_file(folder + QStringLiteral("/abc.recovery.veldran"));
    const RemovalResult result = window_->housekeeping_part().clear_all_recovery_copies();
    // The folder disappears this time as well, yet the count stays 1, as folders are not items.
    QCOMPARE(result.removed, std::int64_t{1});
    QCOMPARE(result.errors, QStringList());
    QVERIFY(!QFileInfo::exists(folder));
    // Nothing there at all is nothing to do.
    QCOMPARE(window_->housekeeping_part().clear_all_recovery_copies().removed, std::int64_t{0});
}

void TestHousekeepingLocalData::temporary_files_spare_live_stores()
{
    const QString temp = QDir::tempPath();
    QVERIFY(temp.startsWith(home_.path()));
    const QString live = window_->shared_state.table_results_to_export_model->database_path();
    // The live store lies below the very folder that is swept, so its survival is down to its lock
    // and not to its place.
    QVERIFY(live.startsWith(temp));
    // Confirms that the lock is held before the sweep; without it the later check would not show
    // that locked stores are spared.
    QVERIFY(veldran::models::clipboard_store_locked(live));
    // Another running instance: its own model, its own store and lock.
    auto other = std::make_unique<veldran::models::ClipboardTableModel>();
    const QString other_store = other->database_path();
    QStringList other_files;
    // The companion files may or may not exist at this moment, so just those found are expected to
    // survive. The check after the loop makes sure that the list is not empty.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(other_store + suffix)) {
            other_files << other_store + suffix;
        }
    }
    QVERIFY(other_files.contains(other_store));

    // Both kinds of leftovers match whatever their letter case, and a store's -wal companion
    // counts as an item of its own.
    const QStringList stale{"veldran-clipboard-OLD1.sqlite", "veldran-clipboard-OLD1.sqlite-wal",
                            "VELDRAN-CLIPBOARD-old2.SQLITE", ".study.1234.upgrading.veldran",
                            ".Other.X.UPGRADING.VELDRAN"};
    for (const QString &name : stale) {
        write_file(temp + QLatin1Char('/') + name);
    }
    // Each lacks part of a pattern: the first has another extension, the second no leading dot,
    // the third nothing in common.
    const QStringList unrelated{"veldran-clipboard-x.db", "study.upgrading.veldran", "notes.txt"};
    for (const QString &name : unrelated) {
        write_file(temp + QLatin1Char('/') + name);
    }
    QDir().mkpath(temp + QStringLiteral("/veldran-clipboard-folder.sqlite"));

    const RemovalResult result = window_->housekeeping_part().clear_orphaned_temporary_research_files();
    QCOMPARE(result.errors, QStringList());
    // An exact count of 5, so any extra item swept would fail the case even if nobody thought to
    // list it.
    QCOMPARE(result.removed, std::int64_t{stale.size()});
    for (const QString &name : stale) {
        QVERIFY2(!QFileInfo::exists(temp + QLatin1Char('/') + name), qPrintable(name));
    }
    for (const QString &name : unrelated) {
        QVERIFY2(QFileInfo::exists(temp + QLatin1Char('/') + name), qPrintable(name));
    }
    QVERIFY(QFileInfo(temp + QStringLiteral("/veldran-clipboard-folder.sqlite")).isDir());
    QVERIFY(QFileInfo::exists(live));
    for (const QString &path : other_files) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    // Once the other instance has let its store go, a stale copy of it is swept.
    other.reset();
    // Puts a file back under the same name with no lock held, so the name that was spared a moment
    // ago is now removed, as 1 item.
    write_file(other_store);
    QCOMPARE(window_->housekeeping_part().clear_orphaned_temporary_research_files().removed, std::int64_t{1});
    QVERIFY(!QFileInfo::exists(other_store));

    // A candidate the system refuses gives its error; the others still go.
    write_file(temp + QStringLiteral("/veldran-clipboard-a.sqlite"));
    write_file(temp + QStringLiteral("/veldran-clipboard-b.sqlite"));
    window_->remover = [](const QString &path, bool folder) {
        return path.endsWith(QLatin1String("-a.sqlite")) ? EBUSY : veldran::housekeeping::remove_item(path, folder);
    };
    const RemovalResult refused = window_->housekeeping_part().clear_orphaned_temporary_research_files();
    QCOMPARE(refused.removed, std::int64_t{1});
    QCOMPARE(refused.errors, (QStringList{temp + QStringLiteral("/veldran-clipboard-a.sqlite: ") +
                                          QString::fromLocal8Bit(std::strerror(EBUSY))}));
    // With the real deletion restored, the refused file is removed by hand; left there, it would
    // add to the exact counts of later cases.
    window_->remover = {};
    QVERIFY(QFile::remove(temp + QStringLiteral("/veldran-clipboard-a.sqlite")));
}

void TestHousekeepingLocalData::history_keys_and_crash_reports()
{
    {
        // The scope lets go of the store before the clearing works on the same preferences.
        const auto store = Main::window_preferences();
        store->setValue(Main::RECENT_PROJECTS_KEY, QStringList{"/a.veldran", "/b.veldran"});
        store->setValue(Main::LAST_OUTPUT_DIRECTORY_KEY, home_.path());
        store->setValue(Main::DEFAULT_FILE_DIRECTORY_KEY, home_.path());
        store->setValue(Main::AUTOMATIC_UPDATE_CHECK_KEY, false);
    }
    RemovalResult result = window_->housekeeping_part().clear_local_history_and_folders();
    // A key is one item whatever it holds: the list of two projects counts once, and the two
    // folder keys make 3. The update setting is a preference, not history, and has to stay.
    QCOMPARE(result.removed, std::int64_t{3});
    QVERIFY(result.errors.isEmpty());
    {
        const auto store = Main::window_preferences();
        QVERIFY(!store->contains(Main::RECENT_PROJECTS_KEY));
        QVERIFY(!store->contains(Main::DEFAULT_FILE_DIRECTORY_KEY));
        QVERIFY(store->contains(Main::AUTOMATIC_UPDATE_CHECK_KEY));
    }
    QCOMPARE(window_->housekeeping_part().clear_local_history_and_folders().removed, std::int64_t{0});

    const QString reports = Main::crash_diagnostics_directory();
    // The marker lies beside the reports folder, not in it, so removing that whole folder must
    // leave it alone.
    const QString marker = QFileInfo(reports).path() + QStringLiteral("/active-session.json");
    write_file(reports + QStringLiteral("/crash-a-20260101T000000Z.json"));
    write_file(reports + QStringLiteral("/crash-b-20260101T000001Z.json"));
    write_file(marker);
    result = window_->housekeeping_part().clear_crash_diagnostic_reports();
    QCOMPARE(result.removed, std::int64_t{2});
    QVERIFY(!QFileInfo::exists(reports));
    QVERIFY(QFileInfo::exists(marker));
}

void TestHousekeepingLocalData::clearing_runs_selected_categories_in_order_data()
{
    QTest::addColumn<std::optional<QStringList>>("selection");
    QTest::addColumn<QStringList>("keys");

    // No selection, an empty one and an unknown key all mean that nothing is cleared. In
    // particular, a missing selection does not stand for everything, and an unknown key is ignored
    // without an error.
    QTest::newRow("none") << std::optional<QStringList>() << QStringList();
    QTest::newRow("empty") << std::optional<QStringList>(QStringList()) << QStringList();
    QTest::newRow("unknown key") << std::optional<QStringList>(QStringList{"everything"}) << QStringList();
    // The categories run in a fixed order of their own, whatever order the caller gives.
    QTest::newRow("reversed order") << std::optional<QStringList>(
                                           QStringList{"crash_diagnostics", "recent_history", "analysis_cache"})
                                    << QStringList{"analysis_cache", "recent_history", "crash_diagnostics"};
}

void TestHousekeepingLocalData::clearing_runs_selected_categories_in_order()
{
    QFETCH(std::optional<QStringList>, selection);
    QFETCH(QStringList, keys);
    const QString cache_file = Main::analysis_cache_directory() + QStringLiteral("/x.idx");
    // Written anew for every row, since a row that clears the cache takes the file away.
    write_file(cache_file);
    const Main::LocalDataClearingReport report = window_->housekeeping_part().clear_local_research_data(selection);
    QStringList reported;
    for (const auto &entry : report.removed) {
        reported << entry.first;
    }
    QCOMPARE(reported, keys);
    QVERIFY(report.errors.isEmpty());
    // Works both ways: the file must be gone when its category ran and still be there when it did
    // not.
    QCOMPARE(QFileInfo::exists(cache_file), !keys.contains(QStringLiteral("analysis_cache")));
}

void TestHousekeepingLocalData::a_failing_category_is_one_error()
{
    write_file(Main::analysis_cache_directory() + QStringLiteral("/x.idx"));
    write_file(Main::crash_diagnostics_directory() + QStringLiteral("/crash-a.json"));
    // The exception stands for a failure that is not an error number for one item, and so breaks
    // off the whole category.
    window_->remover = [](const QString &path, bool folder) -> int {
        if (path.endsWith(QLatin1String("x.idx"))) {
            throw std::runtime_error("the disk went away");
        }
        return veldran::housekeeping::remove_item(path, folder);
    };
    const Main::LocalDataClearingReport report =
        window_->housekeeping_part().clear_local_research_data(QStringList{"analysis_cache", "crash_diagnostics"});
    QCOMPARE(report.removed.size(), std::size_t{2});
    // The failed category keeps its place in the report with a count of 0, and the next one still
    // runs and removes its file. The error is the category's key followed by the exception's text.
    QCOMPARE(report.removed[0], std::make_pair(QStringLiteral("analysis_cache"), std::int64_t{0}));
    QCOMPARE(report.removed[1], std::make_pair(QStringLiteral("crash_diagnostics"), std::int64_t{1}));
    QCOMPARE(report.errors, QStringList{"analysis_cache: the disk went away"});
}

void TestHousekeepingLocalData::prompt_clears_everything_and_reports()
{
    // One item of each kind, a recovery folder of the user's with a file of theirs in it,
    // and a clipboard store another instance keeps.
    const QString recovery = root(QStringLiteral("own-recovery"));
    // Set before the clearing, so the folder counts as one the user named.
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(recovery));
    write_file(recovery + QStringLiteral("/abc.recovery.veldran"));
    write_file(recovery + QStringLiteral("/mine.txt"));
    // The failing category case leaves a file of this name behind. Writing it again replaces it,
    // so the cache still holds one item and the total of 5 stands.
    write_file(Main::analysis_cache_directory() + QStringLiteral("/x.idx"));
    write_file(QDir::tempPath() + QStringLiteral("/veldran-clipboard-stale.sqlite"));
    // Held until the case ends, so its store stays locked through all three clearings below.
    veldran::models::ClipboardTableModel other;
    write_file(Main::crash_diagnostics_directory() + QStringLiteral("/crash-a.json"));
    const QString marker =
        QFileInfo(Main::crash_diagnostics_directory()).path() + QStringLiteral("/active-session.json");
    write_file(marker);
    Main::window_preferences()->setValue(Main::RECENT_PROJECTS_KEY, QStringList{"/a.veldran", "/b.veldran"});

    window_->show();
    PrivacyPage page(window_.get());
    page.widget->show();
    script_->expect(QStringLiteral("VeldranLocalResearchDataPrompt"), QStringLiteral("Clear Local Research Data"),
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            auto &prompt = static_cast<VeldranLocalResearchDataPrompt &>(popup);
                            // All five categories are offered, ticked in advance, with the
                            // keyboard focus on the first cache option. The checks run before the
                            // click, while the prompt is still open.
                            QCOMPARE(prompt.option_checkboxes.size(), std::size_t{5});
                            for (const auto &entry : prompt.option_checkboxes) {
                                QVERIFY(entry.second->isChecked());
                            }
                            QCOMPARE(prompt.focusWidget(),
                                     prompt.option_checkboxes.value(VeldranLocalResearchDataPrompt::ANALYSIS_CACHE));
                        },
                        PromptScript::click(QStringLiteral("Clear Data"))));
    const auto report = window_->show_clear_local_research_data_prompt(&page);
    QVERIFY(report.has_value());
    QCOMPARE(script_->answered(), 1);
    QVERIFY(report->errors.isEmpty());
    // cache file, recovery copy, the recent list, the stale store, the crash file
    QCOMPARE(toasts_, QStringList{"Cleared 5 local data items. @4500"});
    // The page shows the same sentence as the toast, and its folder selection is reset because the
    // history was among the cleared categories.
    QCOMPARE(page.statuses, QStringList{"Cleared 5 local data items."});
    QCOMPARE(page.folder_resets, 1);
    QVERIFY(QFileInfo::exists(recovery + QStringLiteral("/mine.txt")));
    QVERIFY(QFileInfo::exists(other.database_path()));
    QVERIFY(QFileInfo::exists(window_->shared_state.table_results_to_export_model->database_path()));
    QVERIFY(QFileInfo::exists(marker));

    // Again, with only the history chosen, there is one item left to clear.
    Main::window_preferences()->setValue(Main::RECENT_PROJECTS_KEY, QStringList{"/a.veldran"});
    toasts_.clear();
    page.statuses.clear();
    script_->expect(QStringLiteral("VeldranLocalResearchDataPrompt"), QStringLiteral("Clear Local Research Data"),
                    [](VeldranPopupWindow &popup) {
                        auto &prompt = static_cast<VeldranLocalResearchDataPrompt &>(popup);
                        for (const auto &entry : prompt.option_checkboxes) {
                            entry.second->setChecked(entry.first == VeldranLocalResearchDataPrompt::RECENT_HISTORY);
                        }
                        PromptScript::click(QStringLiteral("Clear Data"))(popup);
                    });
    QVERIFY(window_->show_clear_local_research_data_prompt(&page).has_value());
    // A single item takes the singular, "item" and not "items".
    QCOMPARE(page.statuses, QStringList{"Cleared 1 local data item."});
    QCOMPARE(page.folder_resets, 2);

    // A hidden Settings prompt is left alone.
    page.widget->hide();
    // All boxes stay ticked, but the two earlier clearings have left nothing to find, so this run
    // also covers the message for a count of 0.
    script_->expect(QStringLiteral("VeldranLocalResearchDataPrompt"), QStringLiteral("Clear Local Research Data"),
                    PromptScript::click(QStringLiteral("Clear Data")));
    // An accepted prompt yields a report even when nothing was removed; an absent report means
    // that the prompt was cancelled.
    QVERIFY(window_->show_clear_local_research_data_prompt(&page).has_value());
    // Still the one status from the clearing before, while the toast below appears whether or not
    // the page is visible.
    QCOMPARE(page.statuses.size(), 1);
    QCOMPARE(toasts_.last(), QStringLiteral("No selected local research data was found. @4500"));
}

void TestHousekeepingLocalData::prompt_cancelled_or_errors_shown_data()
{
    QTest::addColumn<int>("refused");  // of the four cache files; -1 cancels the prompt
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("closing");

    QTest::newRow("cancelled") << -1 << QString() << QString();
    // Each refused file leaves the folder not empty: one more error for the folder.
    QTest::newRow("three errors, no closing line")
        << 2 << "Cleared 2 local data items. Some items could not be removed." << QString();
    // All four files and the folder give 5 errors. Three are listed and the closing line stands
    // for the other 2. With nothing removed, the status opens with the sentence for an empty
    // result.
    QTest::newRow("five errors, nothing removed")
        << 4 << "No selected local research data was found. Some items could not be removed."
        << "\n\u2026and 2 more.";
}

void TestHousekeepingLocalData::prompt_cancelled_or_errors_shown()
{
    QFETCH(int, refused);
    QFETCH(QString, status);
    QFETCH(QString, closing);
    const QString cache = Main::analysis_cache_directory();
    // Earlier cases may have left cache files, and the counts below rest on exactly four.
    QDir(cache).removeRecursively();
    for (int i = 0; i < 4; ++i) {
        write_file(cache + QStringLiteral("/f") + QString::number(i) + QStringLiteral(".idx"));
    }
    // Refuses the files numbered below the limit: with 2, f0 and f1 stay while f2 and f3 go. With
    // -1 the loop does not run, so nothing is refused.
    window_->remover = [refused](const QString &path, bool folder) {
        for (int i = 0; i < refused; ++i) {
            if (path.endsWith(QStringLiteral("/f") + QString::number(i) + QStringLiteral(".idx"))) {
                return EACCES;
            }
        }
        return veldran::housekeeping::remove_item(path, folder);
    };
    window_->show();
    PrivacyPage page(window_.get());
    page.widget->show();
    if (refused < 0) {
        script_->expect(QStringLiteral("VeldranLocalResearchDataPrompt"), QStringLiteral("Clear Local Research Data"),
                        PromptScript::click(QStringLiteral("Cancel")));
        // Cancelling gives no report and has no side effects: the files stay, and neither toast,
        // status nor folder reset follows.
        QVERIFY(!window_->show_clear_local_research_data_prompt(&page).has_value());
        QVERIFY(QFileInfo::exists(cache + QStringLiteral("/f3.idx")));
        QVERIFY(toasts_.isEmpty());
        QVERIFY(page.statuses.isEmpty());
        QCOMPARE(page.folder_resets, 0);
        return;
    }
    QString shown;
    script_->expect(QStringLiteral("VeldranLocalResearchDataPrompt"), QStringLiteral("Clear Local Research Data"),
                    [](VeldranPopupWindow &popup) {
                        auto &prompt = static_cast<VeldranLocalResearchDataPrompt &>(popup);
                        for (const auto &entry : prompt.option_checkboxes) {
                            entry.second->setChecked(entry.first == VeldranLocalResearchDataPrompt::ANALYSIS_CACHE);
                        }
                        PromptScript::click(QStringLiteral("Clear Data"))(popup);
                    });
    // The notice opens during the same call as the first prompt, so both answers have to be
    // queued, in this order, before that call.
    script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Some Local Data Could Not Be Cleared"),
                    PromptScript::inspect([&shown](VeldranPopupWindow &popup) { shown = text_of(popup); },
                                          PromptScript::click(QStringLiteral("OK"))));
    const auto report = window_->show_clear_local_research_data_prompt(&page);
    QVERIFY(report.has_value());
    // One more than the refused files, for the folder that could not be removed.
    QCOMPARE(report->errors.size(), refused + 1);
    QCOMPARE(script_->answered(), 2);
    // With errors the notice takes the place of the toast, while the page still gets the status.
    QVERIFY(toasts_.isEmpty());
    QCOMPARE(page.statuses, QStringList{status});
    QCOMPARE(page.folder_resets, 0);
    // The same three errors the notice is expected to show, taken from the start of the report in
    // its order.
    const QString details = report->errors.mid(0, 3).join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(status + QStringLiteral("\n\n") + details + closing), qPrintable(shown));
    // An empty closing line makes the check above pass with or without a remainder line, so its
    // absence is tested on its own.
    if (closing.isEmpty()) {
        QVERIFY2(!shown.contains(QStringLiteral("\u2026and")), qPrintable(shown));
    }
}

// FIFOs left under clipboard store names, beside the live store and in the temporary
// folder, are passed over without being opened; a sweep that fails keeps the recovery
// copies, since they may be the last copy of unsaved work.
void TestHousekeepingLocalData::prompt_passes_fifos_and_keeps_copies_when_the_sweep_fails()
{
    const QString live = window_->shared_state.table_results_to_export_model->database_path();
    const QStringList fifos{QDir::tempPath() + QStringLiteral("/veldran-clipboard-fifo.sqlite"),
                            QFileInfo(live).path() + QStringLiteral("/veldran-clipboard-fifo.sqlite-wal")};
    // Owns the encoded names for the rest of the case, as the watchdog and the checks below both
    // use pointers into them.
    std::vector<QByteArray> names;
    for (const QString &fifo : fifos) {
        names.push_back(QFile::encodeName(fifo));
        QCOMPARE(::mkfifo(names.back().constData(), 0666), 0);
    }
    // A regular leftover beside the FIFOs: its count of 1 proves that the sweep really ran and did
    // not merely stop early.
    write_file(QDir::tempPath() + QStringLiteral("/veldran-clipboard-stale.sqlite"));
    // Should the clearing wait on a FIFO, a writer lets it go after a while and says so.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool had_to_unblock = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns true as soon as the clearing is done, and false after ten seconds without it.
        // The predicate also covers a signal sent before the wait begins.
        if (finished.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
            return;
        }
        had_to_unblock = true;
        for (const QByteArray &name : names) {
            // A non-blocking open for writing succeeds only if a reader has the FIFO open, and
            // otherwise fails at once, so the watchdog cannot hang itself. The descriptor releases
            // a reader stuck in its own open, and closing it gives that reader the end of the
            // file.
            const int descriptor = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    });
    PrivacyPage page(window_.get());
    page.widget->show();
    const auto report = clear_only_temporary_files(page);
    {
        // The flag is changed under the mutex, so the watchdog cannot test it, miss the change and
        // then sleep through the notification.
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    // The join comes before the checks. A failing QVERIFY returns from the case, and destroying a
    // thread that is still joinable ends the program. It also makes had_to_unblock readable
    // without the lock.
    watchdog.join();
    QVERIFY(!had_to_unblock);
    QVERIFY(report.has_value());
    QCOMPARE(report->errors, QStringList());
    QCOMPARE(page.statuses, QStringList{"Cleared 1 local data item."});
    for (const QByteArray &name : names) {
        struct stat status {};
        // Looks at the entry itself, to show that each FIFO is still there and still a FIFO,
        // before it is unlinked.
        QCOMPARE(::lstat(name.constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        ::unlink(name.constData());
    }
    QVERIFY(QFileInfo::exists(live));

    // The sweep fails as a whole: the copies stay.
    const QString recovery = root(QStringLiteral("kept-recovery"));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(recovery));
    write_file(recovery + QStringLiteral("/abc.recovery.veldran"));
    write_file(QDir::tempPath() + QStringLiteral("/veldran-clipboard-stale.sqlite"));
    // Any deletion of a clipboard store throws, which makes the temporary files fail as a
    // category, while a recovery copy could still be deleted if it were tried.
    window_->remover = [](const QString &path, bool folder) -> int {
        if (path.contains(QLatin1String("veldran-clipboard-"))) {
            throw std::runtime_error("the disk went away");
        }
        return veldran::housekeeping::remove_item(path, folder);
    };
    const Main::LocalDataClearingReport failed =
        window_->housekeeping_part().clear_local_research_data(QStringList{"recovery_copies", "temporary_files"});
    window_->remover = {};
    QCOMPARE(failed.removed.size(), std::size_t{2});
    // recovery_copies is reported first, although its outcome hangs on the sweep of the temporary
    // files: that failure must be known before a copy is touched. Both counts are 0, and each
    // category adds one error.
    QCOMPARE(failed.removed[0], std::make_pair(QStringLiteral("recovery_copies"), std::int64_t{0}));
    QCOMPARE(failed.removed[1], std::make_pair(QStringLiteral("temporary_files"), std::int64_t{0}));
    QCOMPARE(failed.errors.size(), 2);
    QVERIFY2(failed.errors[0].startsWith(QStringLiteral("recovery_copies: kept")), qPrintable(failed.errors[0]));
    QCOMPARE(failed.errors[1], QStringLiteral("temporary_files: the disk went away"));
    QVERIFY(QFileInfo::exists(recovery + QStringLiteral("/abc.recovery.veldran")));
}

// Supplies main and runs the private slots in the order of their declaration, which is why later
// cases can meet files left by earlier ones.
QTEST_MAIN(TestHousekeepingLocalData)
// A run that found another user's folder under its own store folder's name kept its
// Clipboard in a stand-in folder of a random name; killed, it left its rows there, and a
// later run's clearing of temporary files must find them, and only in this user's own
// private folders.
void TestHousekeepingLocalData::prompt_sweeps_the_stores_of_earlier_runs_stand_in_folders()
{
    // Whatever earlier cases left in the temporary folder goes first, to count only these.
    window_->housekeeping_part().clear_orphaned_temporary_research_files();
    // The effective user id is part of the folder names the sweep looks for.
    const QString uid = QString::number(::geteuid());
    // Makes one candidate folder holding a store that no instance has locked. The mode is set
    // explicitly with chmod, so the umask of the run has no say in it.
    const auto folder = [&](const QString &name, mode_t mode) {
        const QString path = QDir::tempPath() + QLatin1Char('/') + name;
        // QVERIFY contains a bare return, which would not compile in a lambda that returns a path,
        // hence the inner lambda without a result.
        [&] { QVERIFY(QDir().mkpath(path)); }();
        ::chmod(QFile::encodeName(path).constData(), mode);
        write_file(path + QStringLiteral("/veldran-clipboard-left.sqlite"));
        return path;
    };
    // Fits in every respect: this user's id, a random part of six characters and access for the
    // owner alone.
    const QString earlier = folder(QStringLiteral("veldran-%1-Ab12Cd").arg(uid), 0700);
    write_file(earlier + QStringLiteral("/veldran-clipboard-left.sqlite-wal"));
    // Each differs from the fitting folder in one point: the first is open to others, the second
    // has a random part of seven characters, and the third names another user's id.
    const QStringList kept{folder(QStringLiteral("veldran-%1-Zz99zz").arg(uid), 0755),
                           folder(QStringLiteral("veldran-%1-toolong").arg(uid), 0700),
                           folder(QStringLiteral("veldran-%1-Qq11qq").arg(::geteuid() + 1), 0700)};

    PrivacyPage page(window_.get());
    page.widget->show();
    const auto report = clear_only_temporary_files(page);
    QVERIFY(report.has_value());
    QCOMPARE(report->errors, QStringList());
    // The store and its -wal file make 2. The emptied folder goes too, without being counted.
    QCOMPARE(page.statuses, QStringList{"Cleared 2 local data items."});
    QVERIFY(!QFileInfo::exists(earlier));
    for (const QString &path : kept) {
        QVERIFY2(QFileInfo::exists(path + QStringLiteral("/veldran-clipboard-left.sqlite")), qPrintable(path));
        // Removed by hand, since the sweep rightly passes these folders over.
        QDir(path).removeRecursively();
    }
}

#include "test_housekeeping_local_data.moc"
