/*
 * Checks how a window finds, offers, restores and keeps to itself the recovery copies of unsaved
 * work. Before each test, init makes new folders for copies and projects, points
 * VELDRAN_RECOVERY_DIR at the first and builds a window whose prompts a script answers. A test
 * writes copies with chosen creation times and markers, or lets a window write its own, then
 * lists, chooses or restores them. It checks the result and often also which files are left on
 * disk. Expected prompts must be queued on the script before the call that opens them, and cleanup
 * checks the failures the script recorded.
 */
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_area.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "support/window/stand_in_window.h"
#include "window/project/recovery_copies.h"

#include "resources/veldran_resources.h"
#include "support/other_user.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/veldran_popup_window.h"
#include "window/recovery_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <stdexcept>

using recovery_test::CopyState;
using recovery_test::write_copy;

namespace {

// The texts of a popup's labels, joined by line feeds.
QString label_texts(VeldranPopupWindow &popup)
{
    // findChildren also descends into nested widgets. Empty labels are skipped so that they add no
    // blank lines; callers look for a passage with contains, so the order of the labels matters
    // little.
    QStringList texts;
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// CopyState takes the creation time as JSON, which is why a number needs wrapping and why a row
// can also store text there.
veldran::ordered_json ns(std::int64_t value) { return veldran::ordered_json(value); }

// A window whose reads of project files wait until the interface thread has turned once:
// on that thread itself they would wait in vain.
class TickWaitingWindow : public veldran::test::StandInWindow {
public:
    // The counters and the flag are atomic because the reads are expected on another thread, while
    // the interface thread sets window_ticked and checks the counts.
    std::atomic<int> reads{0};
    std::atomic<int> on_interface_thread{0};
    std::atomic<bool> window_ticked{false};

    // Holds back the real read until the flag is set. Called on the interface thread, it would
    // block the timer that sets the flag, so the wait would run its full five seconds and the
    // count of such reads would rise. The limit turns what would be a hang into a failed check.
    veldran::storage::ProjectPayload read_project_file(const QString &path,
                                                       const veldran::storage::LoadOptions &options,
                                                       const veldran::storage::SchemaRules &rules,
                                                       const veldran::CancelEvent &cancel) override
    {
        ++reads;
        // The application object lives on the interface thread, so its thread is the one to
        // compare with.
        on_interface_thread += QThread::currentThread() == QCoreApplication::instance()->thread() ? 1 : 0;
        QElapsedTimer waited;
        waited.start();
        // Once the flag is set it stays set, so later reads go straight through.
        while (!window_ticked && waited.elapsed() < 5000) {
            QThread::msleep(2);
        }
        return StandInWindow::read_project_file(path, options, rules, cancel);
    }
};

// Sets the access and modification times of an existing file or folder to the nanosecond. The
// value is split into whole seconds and the rest: 1733412345678901567 becomes 1733412345 s and
// 678901567 ns. Coarser calls would lose the single nanosecond that some listing rows turn on.
void set_mtime_ns(const QString &path, std::int64_t value)
{
    const timespec times[2] = {{value / 1000000000, value % 1000000000}, {value / 1000000000, value % 1000000000}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

// QtTest passes column values through QVariant, so the type must be declared as a metatype, at
// global scope and before addColumn uses it.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestRecoveryOffer : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, but init and cleanup around each row of a data-driven test,
    // so no row sees the copies of the row before it.
    void initTestCase();
    void init();
    void cleanup();

    void no_folder_lists_nothing();
    void listing_data();
    void listing();
    void equal_times_keep_the_listing_order();
    void prompt_texts_data();
    void prompt_texts();
    void choice_data();
    void choice();
    void damaged_copy_warns_only_alone();
    void restore_makes_the_copy_current();
    void restore_failure_resumes_tracking();
    void unrestorable_copy_at_start_up_is_kept();
    void a_running_window_keeps_its_copy_to_itself();
    void a_shared_folder_s_planted_files_are_left_alone();
    void another_user_s_lock_hides_no_copy();
    void copies_are_read_while_the_window_answers();
    void screenshot();

private:
    // The name "a" gives a.recovery.veldran in the folder for copies. The listing test recovers
    // the name by cutting at the first dot, so row names must hold no dot.
    QString copy_path(const QString &name) const
    {
        return folder_.filePath(name + QStringLiteral(".recovery.veldran"));
    }
    // Projects lie in a folder of their own, so a saved project is not found among the copies.
    QString project_path(const QString &name) const { return projects_.filePath(name + QStringLiteral(".veldran")); }

    // Holds the folders of every run and removes them when the test object is destroyed.
    QTemporaryDir home_;
    QDir folder_;
    QDir projects_;
    // Lives from init to cleanup. The script is replaced only in the next init, so it outlives the
    // window that asks it for answers.
    std::unique_ptr<veldran::test::StandInWindow> window_;
    std::unique_ptr<PromptScript> script_;
    // Filled by the observer set in init, with the message of each toast.
    QStringList toasts_;
};

void TestRecoveryOffer::initTestCase()
{
    QVERIFY(home_.isValid());
    // HOME and the XDG folders point into the temporary folder before the first window is built,
    // so settings and data written under them stay apart from the user's own.
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    veldran_init_resources();
}

void TestRecoveryOffer::init()
{
    // A random number in the name, as in run-12345/copies, gives each run its own folders below
    // the shared home.
    const QString base =
        home_.filePath(QStringLiteral("run-") + QString::number(QRandomGenerator::global()->generate()));
    folder_ = QDir(base + QStringLiteral("/copies"));
    projects_ = QDir(base + QStringLiteral("/projects"));
    // A QDir only names a folder; mkpath creates it together with its missing parents.
    QVERIFY(QDir().mkpath(folder_.path()));
    QVERIFY(QDir().mkpath(projects_.path()));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(folder_.path()));
    window_ = std::make_unique<veldran::test::StandInWindow>();
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    // The observer captures this test object, which outlives the window: cleanup destroys the
    // window first.
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
}

void TestRecoveryOffer::cleanup()
{
    QCOMPARE(script_->failures(), QStringList());
    // The window goes before the variable is unset, so whatever it does while closing still sees
    // this test's folder.
    window_.reset();
    qunsetenv("VELDRAN_RECOVERY_DIR");
}

void TestRecoveryOffer::no_folder_lists_nothing()
{
    // The variable names a folder that was not created. Both lists must come back empty, and the
    // last check shows that looking for copies does not create the folder either.
    const QString missing = folder_.filePath(QStringLiteral("absent"));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(missing));
    const Main::RecoveryCandidates candidates = window_->recovery_candidates();
    QVERIFY(candidates.valid.empty());
    QVERIFY(candidates.corrupt.empty());
    QVERIFY(!QFileInfo::exists(missing));
}

// Each row's copies: name (also the copy's marker), project (a name under projects/, ""
// for untitled), creation time (-1 leaves the key out, -2 stores the text "soon", -3
// writes no project at all), and the project file's modification time (0 for no file).
struct CopyRow {
    QString name;
    QString project;
    std::int64_t created;
    std::int64_t project_mtime;
};

// Declaring the element type is enough: Qt then accepts QVector of it as a column type too.
Q_DECLARE_METATYPE(CopyRow)

void TestRecoveryOffer::listing_data()
{
    QTest::addColumn<QVector<CopyRow>>("copies");
    // No value asks for the copies of every project, as at start-up; a name asks for the copies of
    // that project.
    QTest::addColumn<std::optional<QString>>("source");
    QTest::addColumn<QStringList>("valid");    // in the order returned
    QTest::addColumn<QStringList>("corrupt");  // sorted
    // The copies still on disk afterwards. The lock files are compared with the same list.
    QTest::addColumn<QStringList>("remaining");

    // The last digits are not zero, so rounding to microseconds would upset the rows one
    // nanosecond apart. So would a double: near this value its steps are 256, and t and t + 1
    // would become equal.
    const std::int64_t t = Q_INT64_C(1733412345678901567);
    const std::optional<QString> any;
    // The times t + 5, t + 2 and t give the order b, c, a. The project file of b does not exist,
    // so nothing can make that copy stale.
    QTest::newRow("newest first, untitled at start-up")
        << QVector<CopyRow>{{"a", "", t, 0}, {"b", "thesis", t + 5, 0}, {"c", "", t + 2, 0}} << any
        << QStringList{"b", "c", "a"} << QStringList{} << QStringList{"a", "b", "c"};
    QTest::newRow("project saved after the copy: deleted")
        << QVector<CopyRow>{{"a", "thesis", t, t + 1}} << any << QStringList{} << QStringList{} << QStringList{};
    // A copy must be strictly newer than its project file to survive; at the same nanosecond it is
    // deleted.
    QTest::newRow("equal times are stale")
        << QVector<CopyRow>{{"a", "thesis", t, t}} << any << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("copy newer than its project by one nanosecond")
        << QVector<CopyRow>{{"a", "thesis", t, t - 1}} << any << QStringList{"a"} << QStringList{} << QStringList{"a"};
    // Only a file written after the copy makes it stale: a folder now at the project's
    // path, however new, holds none of its work.
    QTest::newRow("a folder at the project's path: valid")
        << QVector<CopyRow>{{"a", "folder", t, t + 1}} << any << QStringList{"a"} << QStringList{} << QStringList{"a"};
    QTest::newRow("project file gone: valid")
        << QVector<CopyRow>{{"a", "gone", t, 0}} << any << QStringList{"a"} << QStringList{} << QStringList{"a"};
    // A missing time counts as older than a real one. So a sorts behind b, and c loses against its
    // project file of time t and is deleted.
    QTest::newRow("creation time missing: last, or stale beside its project")
        << QVector<CopyRow>{{"a", "", -1, 0}, {"b", "", t, 0}, {"c", "thesis", -1, t}} << any << QStringList{"b", "a"}
        << QStringList{} << QStringList{"a", "b"};
    // A time of the wrong type makes the whole copy damaged, though its project content is
    // readable. It is reported but stays on disk.
    QTest::newRow("creation time as text: damaged, kept")
        << QVector<CopyRow>{{"a", "", -2, 0}, {"b", "", t, 0}} << any << QStringList{"b"} << QStringList{"a"}
        << QStringList{"a", "b"};
    // The copies b and c are newer, yet belong to another project and to none. They are left out
    // of the result without being deleted.
    QTest::newRow("a project's own copies only")
        << QVector<CopyRow>{{"a", "thesis", t, 0}, {"b", "other", t + 1, 0}, {"c", "", t + 2, 0}}
        << std::optional<QString>("thesis") << QStringList{"a"} << QStringList{} << QStringList{"a", "b", "c"};
    // An unreadable file cannot say which project it belongs to, so a is reported when asking for
    // thesis. The readable b names its project and is left out.
    QTest::newRow("not a project: damaged in every scope")
        << QVector<CopyRow>{{"a", "other", -3, 0}, {"b", "other", t, 0}} << std::optional<QString>("thesis")
        << QStringList{} << QStringList{"a"} << QStringList{"a", "b"};
}

void TestRecoveryOffer::listing()
{
    QFETCH(QVector<CopyRow>, copies);
    QFETCH(std::optional<QString>, source);
    QFETCH(QStringList, valid);
    QFETCH(QStringList, corrupt);
    QFETCH(QStringList, remaining);

    for (const CopyRow &row : copies) {
        // The lock a window that was killed while it wrote the copy leaves beside it.
        QFile lock(copy_path(row.name) + QStringLiteral(".lock"));
        // Opening for writing creates an empty file, on which no process holds a lock. Its mere
        // presence must not hide the copy.
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        if (row.created == -3) {
            QFile garbage(copy_path(row.name));
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            // The length is given because the text holds a zero byte: 15 characters, the zero and
            // 17 more make 33. Without it the write would stop at 15, short of the full 16-byte
            // SQLite header.
            garbage.write("SQLite format 3\0 but nothing more", 33);
            // A damaged row gets neither a copy state nor a project file, whatever its other
            // fields say.
            continue;
        }
        CopyState state;
        state.source_path = row.project.isEmpty() ? QString() : project_path(row.project);
        // For -1 neither branch runs, and the creation time keeps its default.
        if (row.created == -2) {
            state.created_ns = veldran::ordered_json("soon");
        } else if (row.created >= 0) {
            state.created_ns = ns(row.created);
        }
        write_copy(copy_path(row.name), row.name, state);
        if (row.project_mtime > 0 && row.project == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(project_path(row.project)));
            // The time is set last, since creating the folder gives it the current time. The same
            // order holds for the saved project below.
            set_mtime_ns(project_path(row.project), row.project_mtime);
        } else if (row.project_mtime > 0) {
            veldran::storage::save_project(project_path(row.project), recovery_test::project_with("p"));
            set_mtime_ns(project_path(row.project), row.project_mtime);
        }
    }
    // Files the listing must leave alone: a temporary of the writer and a foreign file.
    QFile temporary(folder_.filePath(QStringLiteral(".a.recovery.0f.saving.veldran")));
    QVERIFY(temporary.open(QIODevice::WriteOnly));
    temporary.write("partial");
    temporary.close();

    // Rows hold bare names because the data slot runs before init chooses the projects folder; the
    // full path can only be built here.
    const std::optional<QString> requested =
        source ? std::optional<QString>(project_path(*source)) : std::optional<QString>();
    const Main::RecoveryCandidates candidates = window_->recovery_candidates(requested);
    QStringList valid_markers;
    for (const Main::RecoveryCandidate &candidate : candidates.valid) {
        valid_markers << recovery_test::marker_of(*candidate.payload);
        // The marker comes from the content and the path from the listing, so this shows that each
        // path was paired with its own payload.
        QCOMPARE(candidate.path, copy_path(valid_markers.last()));
    }
    QCOMPARE(valid_markers, valid);
    QStringList corrupt_names;
    for (const Main::DamagedRecoveryCopy &damaged : candidates.corrupt) {
        // Cuts a.recovery.veldran down to a.
        corrupt_names << QFileInfo(damaged.path).fileName().section(QLatin1Char('.'), 0, 0);
        QVERIFY(!damaged.error.isEmpty());
    }
    corrupt_names.sort();
    QCOMPARE(corrupt_names, corrupt);
    // entryList sorts by name unless told otherwise, which matches the alphabetical lists in the
    // rows.
    QStringList left = folder_.entryList({QStringLiteral("*.recovery.veldran")}, QDir::Files);
    for (QString &name : left) {
        name = name.section(QLatin1Char('.'), 0, 0);
    }
    QCOMPARE(left, remaining);
    QStringList locks = folder_.entryList({QStringLiteral("*.recovery.veldran.lock")}, QDir::Files);
    for (QString &name : locks) {
        name = name.section(QLatin1Char('.'), 0, 0);
    }
    // A deleted copy takes its lock with it, and a kept copy keeps its lock.
    QCOMPARE(locks, remaining);
    QVERIFY(temporary.exists());
}

void TestRecoveryOffer::equal_times_keep_the_listing_order()
{
    // Four copies share the time t and one has t + 1. That one must come first and the four must
    // keep their order, which a sort that is not stable could break.
    const std::int64_t t = veldran::recovery::now_ns();
    for (const char *name : {"p", "q", "r", "s"}) {
        write_copy(copy_path(name), name, {QString(), ns(t), QStringLiteral("Untitled")});
    }
    write_copy(copy_path("newest"), "newest", {QString(), ns(t + 1), QStringLiteral("Untitled")});
    // The folder's own order, whatever it is, decides between equal times.
    QStringList expected{QStringLiteral("newest")};
    // Unsorted asks for the names as the folder yields them, so the expected order is found at run
    // time and not fixed here.
    for (const QString &name : folder_.entryList({QStringLiteral("*.recovery.veldran")}, QDir::Files, QDir::Unsorted)) {
        if (!name.startsWith(QStringLiteral("newest"))) {
            expected << name.section(QLatin1Char('.'), 0, 0);
        }
    }
    QStringList listed;
    for (const Main::RecoveryCandidate &candidate : window_->recovery_candidates().valid) {
        listed << recovery_test::marker_of(*candidate.payload);
    }
    QCOMPARE(listed, expected);
}

void TestRecoveryOffer::prompt_texts_data()
{
    QTest::addColumn<bool>("with_name");
    QTest::addColumn<std::int64_t>("created");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("information");

    // A local time, turned from milliseconds into nanoseconds, with 59 seconds and 999 ns on top.
    // The prompt must cut these off: rounding would show 14:08 instead of 14:07.
    const std::int64_t created = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 59)).toMSecsSinceEpoch() * 1000000 + 999;
    QTest::newRow("named, with a time")
        << true << created << QStringLiteral("VELDRAN found unsaved work for \u201cthesis.veldran\u201d.")
        << QStringLiteral("Recovery copy created 2024-03-05 at 14:07.\n\nRecover it, discard the recovery copy, "
                          "or cancel and decide later.");
    // A time of 0 stands for no time, so the sentence about the creation time is left out.
    QTest::newRow("no name, no time") << false << std::int64_t(0)
                                      << QStringLiteral("VELDRAN found unsaved work for \u201cUntitled\u201d.")
                                      << QStringLiteral("Recover it, discard the recovery copy, or cancel and "
                                                        "decide later.");
}

void TestRecoveryOffer::prompt_texts()
{
    QFETCH(bool, with_name);
    QFETCH(std::int64_t, created);
    QFETCH(QString, statement);
    QFETCH(QString, information);

    veldran::storage::ProjectPayload payload;
    if (with_name) {
        // Without this key the prompt must fall back to "Untitled".
        payload.project_state["__recovery_project_name"] = "thesis.veldran";
    }
    payload.project_state["__recovery_created_ns"] = created;
    QString shown;
    QStringList buttons;
    // The labels and buttons are read while the popup is open, before Escape closes it.
    script_->expect("VeldranDecisionPrompt", "Recover Unsaved Work",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            shown = label_texts(popup);
                            for (const char *text : {"Recover", "Discard Recovery", "Cancel"}) {
                                // button_of gives null for a missing button, so the list shows
                                // which buttons exist, in the order of this loop and not of the
                                // layout.
                                if (PromptScript::button_of(popup, text) != nullptr) {
                                    buttons << text;
                                }
                            }
                        },
                        PromptScript::key(Qt::Key_Escape)));
    QCOMPARE(window_->project_part().project_area().prompt_for_recovery(QStringLiteral("/nowhere"), payload),
             QStringLiteral("cancel"));
    QVERIFY2(shown.contains(statement), qPrintable(shown));
    QVERIFY2(shown.contains(information), qPrintable(shown));
    // The copy's path is passed to the prompt but must not appear in its text.
    QVERIFY(!shown.contains(QStringLiteral("/nowhere")));
    QCOMPARE(buttons, (QStringList{"Recover", "Discard Recovery", "Cancel"}));
}

void TestRecoveryOffer::choice_data()
{
    QTest::addColumn<QString>("answer");  // the button clicked, "" for Escape
    QTest::addColumn<QString>("action");
    // Whether the offered copy and its lock are still there afterwards. Only discarding removes
    // them; recovering does not.
    QTest::addColumn<bool>("kept");
    QTest::newRow("recover") << "Recover"
                             << "recover" << true;
    QTest::newRow("discard") << "Discard Recovery"
                             << "discard" << false;
    QTest::newRow("cancel") << "Cancel"
                            << "cancel" << true;
    QTest::newRow("escape") << ""
                            << "cancel" << true;
}

void TestRecoveryOffer::choice()
{
    QFETCH(QString, answer);
    QFETCH(QString, action);
    QFETCH(bool, kept);

    const std::int64_t t = veldran::recovery::now_ns();
    // The copies are ten nanoseconds apart. Only the newer one is offered, which the marker and
    // the single expected prompt confirm.
    write_copy(copy_path("older"), "older", {QString(), ns(t - 10), QStringLiteral("Untitled")});
    write_copy(copy_path("newer"), "newer", {QString(), ns(t), QStringLiteral("Untitled")});
    // Each copy as a window killed while writing it leaves it: with its lock beside it.
    for (const char *name : {"older", "newer"}) {
        // The file is closed at the end of each turn of the loop, so no lock is held when the
        // copies are listed.
        QFile lock(copy_path(name) + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
    }
    script_->expect("VeldranDecisionPrompt", "Recover Unsaved Work",
                    answer.isEmpty() ? PromptScript::key(Qt::Key_Escape) : PromptScript::click(answer));
    const Main::RecoveryDecision decision = window_->choose_recovery();
    QCOMPARE(decision.action, action);
    // A path and a payload come back only with "recover"; the other answers carry neither.
    QCOMPARE(decision.path.has_value(), action == QLatin1String("recover"));
    QCOMPARE(decision.payload != nullptr, action == QLatin1String("recover"));
    if (decision.payload) {
        QCOMPARE(recovery_test::marker_of(*decision.payload), QStringLiteral("newer"));
    }
    QCOMPARE(QFileInfo::exists(copy_path("newer")), kept);
    QCOMPARE(QFileInfo::exists(copy_path("newer") + QStringLiteral(".lock")), kept);
    // Discarding applies to the offered copy alone, so the older one and its lock remain after
    // every answer.
    QVERIFY(QFileInfo::exists(copy_path("older")));
    QVERIFY(QFileInfo::exists(copy_path("older") + QStringLiteral(".lock")));
}

void TestRecoveryOffer::damaged_copy_warns_only_alone()
{
    QFile damaged(copy_path("broken"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a project");
    damaged.close();
    script_->expect("VeldranNoticePrompt", "Recovery Copy Could Not Be Read",
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            QVERIFY(label_texts(popup).contains(
                                "VELDRAN found a damaged recovery copy and left it untouched. Your normal project "
                                "file was not changed."));
                        },
                        PromptScript::click("OK")));
    // The damaged copy is reported although a particular project was asked for, and with nothing
    // to offer the action is "none".
    QCOMPARE(window_->choose_recovery(project_path("any")).action, QStringLiteral("none"));
    QVERIFY(damaged.exists());

    // Beside a valid copy no notice comes: the valid copy is offered.
    write_copy(copy_path("good"), "good", {QString(), ns(veldran::recovery::now_ns()), QStringLiteral("Untitled")});
    // The damaged file is still in the folder, so the script would meet an unexpected notice if
    // one were shown.
    script_->expect("VeldranDecisionPrompt", "Recover Unsaved Work", PromptScript::click("Cancel"));
    QCOMPARE(window_->choose_recovery().action, QStringLiteral("cancel"));
    // A valid copy of another project, opening a third: nothing at all.
    QCOMPARE(window_->recovery_candidates(project_path("third")).valid.size(), std::size_t(0));
}

void TestRecoveryOffer::restore_makes_the_copy_current()
{
    veldran::storage::ProjectPayload payload = recovery_test::project_with("restored");
    // The copy has no record of its own about an upgrade yet, so this value must be the one taken
    // over.
    payload.upgraded_from = 3;
    const QString old_session = window_->project_part().project_area().session_id();
    // Set beforehand so that the check below can tell a cleared revision from one that was never
    // there.
    window_->shared_state._last_saved_corpus_revision = 4;
    const int revision = window_->project_revision();
    window_->project_part().project_area().restore_recovery_payload(copy_path("x"), payload);
    // The payload names no source project, so the window becomes untitled.
    QCOMPARE(window_->shared_state.veldran_file_name, std::optional<QString>());
    QCOMPARE(window_->project_part().project_upgraded_from, std::optional<int>(3));
    // The restored copy becomes the window's own snapshot, under its existing path.
    QCOMPARE(window_->project_part().project_area().snapshot_path(), std::optional<QString>(copy_path("x")));
    QVERIFY(window_->project_part().project_area().session_id() != old_session);
    QCOMPARE(window_->project_part().project_area().session_id().size(), 32);
    QVERIFY(!window_->shared_state._last_saved_corpus_revision);
    // Restored work counts as unsaved: the window is dirty, its revision rises by one, the idle
    // timer runs and the title carries a star.
    QVERIFY(window_->shared_state.project_dirty);
    QCOMPARE(window_->project_revision(), revision + 1);
    QVERIFY(!window_->shared_state._project_tracking_suspended);
    QVERIFY(window_->project_part().project_area().idle_timer()->isActive());
    QVERIFY(window_->windowTitle().startsWith(QStringLiteral("Untitled *")));
    QCOMPARE(toasts_, QStringList{QStringLiteral("Unsaved work recovered \u2014 choose Save to keep it")});
    // Shows that the content itself reached the window, not only the state around it.
    QCOMPARE(window_->shared_state.combined_files_lines->current_line(0), QStringLiteral("restored line 1"));

    // The copy's own record wins over the payload's, even when it holds null.
    payload.project_state["__recovery_source_path"] = project_path("thesis").toStdString();
    // Null here means no upgrade. The payload still says 3, so an empty result shows that a key
    // holding null is not treated like a missing key, for which 3 was used above.
    payload.project_state["__recovery_upgraded_from"] = nullptr;
    window_->project_part().project_area().restore_recovery_payload(copy_path("y"), payload);
    QCOMPARE(window_->shared_state.veldran_file_name, std::optional<QString>(project_path("thesis")));
    QCOMPARE(window_->project_part().project_upgraded_from, std::optional<int>());
    QVERIFY(window_->windowTitle().startsWith(QStringLiteral("thesis.veldran *")));
}

void TestRecoveryOffer::restore_failure_resumes_tracking()
{
    // Replaces the step that loads the payload, so the failure strikes in the middle of the
    // restore.
    window_->project_restorer = [](const veldran::storage::ProjectPayload &) {
        throw std::runtime_error("restore failed");
    };
    bool thrown = false;
    try {
        window_->project_part().project_area().restore_recovery_payload(copy_path("x"),
                                                                        recovery_test::project_with("x"));
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    // The exception must reach the caller; the restore only puts its own state back in order.
    QVERIFY(thrown);
    QVERIFY(!window_->shared_state._project_tracking_suspended);
    // Read after the failed restore, so that only the next change is measured. If tracking were
    // still suspended, that change could go uncounted.
    const int revision = window_->project_revision();
    window_->mark_project_dirty();
    QCOMPARE(window_->project_revision(), revision + 1);
}

void TestRecoveryOffer::unrestorable_copy_at_start_up_is_kept()
{
    write_copy(copy_path("copy"), "copy",
               {project_path("thesis"), ns(veldran::recovery::now_ns()), QStringLiteral("thesis.veldran")});
    int restores = 0;
    // Fails for a payload with corpus rows and accepts one without. The copy's payload is refused
    // first, then the empty project that replaces it is accepted, which makes the two restores
    // checked below.
    window_->project_restorer = [&restores](const veldran::storage::ProjectPayload &payload) {
        ++restores;
        if (!payload.corpus_rows.empty()) {
            throw std::runtime_error("restore failed");
        }
    };
    // The two prompts are queued in the order they appear: first the offer, then the notice that
    // the restore failed.
    script_->expect("VeldranDecisionPrompt", "Recover Unsaved Work", PromptScript::click("Recover"));
    script_->expect("VeldranNoticePrompt", "Recovery Could Not Be Opened", PromptScript::click("OK"));
    QVERIFY(!window_->project_part().check_for_recovery_at_startup());
    QCOMPARE(restores, 2);
    QVERIFY(QFileInfo::exists(copy_path("copy")));
    // The window must end as a clean untitled one, without the copy's project name or its path as
    // snapshot. Otherwise later work could be tied to a project that was never opened.
    QVERIFY(!window_->shared_state.veldran_file_name);
    QVERIFY(!window_->shared_state.project_dirty);
    QVERIFY(!window_->project_part().project_area().snapshot_path());
    QVERIFY(!window_->shared_state._project_tracking_suspended);
    QVERIFY(window_->windowTitle().startsWith(QStringLiteral("Untitled \u2014")));
}

void TestRecoveryOffer::a_running_window_keeps_its_copy_to_itself()
{
    // The first window holds unsaved work and writes its recovery copy, as it does when idle.
    window_->lineEdit->setText(QStringLiteral("unsaved"));
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    // The pending snapshot must be taken in before its path and file are checked.
    window_->_consume_recovery_future(true);
    const QString copy = window_->project_part().project_area().snapshot_path().value_or(QString());
    QVERIFY(QFileInfo::exists(copy));

    // A second window starts meanwhile: the first one's live work is not its to recover.
    veldran::test::StandInWindow second;
    // The second window shares the script, for which no prompt is queued; the count of 0 answers
    // shows that none was opened.
    second.services_part().set_prompt_answerer(script_->answerer());
    QVERIFY(second.recovery_candidates(std::nullopt).valid.empty());
    QVERIFY(!second.project_part().project_area().check_for_recovery());
    QCOMPARE(script_->answered(), 0);

    // Gone without clearing its copy, as after a crash: now the copy is offered.
    window_->project_part().shutdown_recovery();
    QVERIFY(QFileInfo::exists(copy));
    const Main::RecoveryCandidates candidates = second.recovery_candidates(std::nullopt);
    QCOMPARE(candidates.valid.size(), std::size_t(1));
    QCOMPARE(candidates.valid.front().path, copy);
}

// A recovery folder the user shares with others (the variable may name any folder): what
// another user plants there must neither reach this user's files nor be offered as theirs.
void TestRecoveryOffer::a_shared_folder_s_planted_files_are_left_alone()
{
    window_->lineEdit->setText(QStringLiteral("unsaved"));
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    window_->_consume_recovery_future(true);
    ProjectArea &area = window_->project_part().project_area();
    const QString copy = area.snapshot_path().value_or(QString());
    // While the window holds its copy, the lock file lies beside it.
    QVERIFY(QFileInfo::exists(copy + QStringLiteral(".lock")));

    // A link under the lock's name, to a file of this user's: the next copy must not
    // empty it (nor create a missing one).
    area.release_recovery_copy();
    const QString notes = projects_.filePath(QStringLiteral("notes.txt"));
    {
        // The inner block closes the file, so its content is on disk before the snapshot runs.
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my notes");
    }
    QVERIFY(QFile::link(notes, copy + QStringLiteral(".lock")));
    const QString absent = projects_.filePath(QStringLiteral("absent.txt"));
    window_->lineEdit->setText(QStringLiteral("more unsaved"));
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    window_->_consume_recovery_future(true);
    QFile kept(notes);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("my notes"));
    // The link must still be a link: it was neither followed nor replaced by a real lock file.
    QVERIFY(QFileInfo(copy + QStringLiteral(".lock")).isSymLink());
    // Removing a link leaves its target, so the notes stay and the name is free for the next link.
    QVERIFY(QFile::remove(copy + QStringLiteral(".lock")));
    // This link points to nothing. Opening it with permission to create would make the target
    // file, which the check on absent rules out.
    QVERIFY(QFile::link(absent, copy + QStringLiteral(".lock")));
    area.release_recovery_copy();
    window_->lineEdit->setText(QStringLiteral("still more"));
    window_->mark_project_dirty();
    QVERIFY(window_->create_recovery_snapshot());
    window_->_consume_recovery_future(true);
    QVERIFY(!QFileInfo::exists(absent));
    // Ends the window's hold, and the copy and the link are then removed, so the second half
    // starts without them.
    window_->project_part().shutdown_recovery();
    QVERIFY(QFile::remove(copy));
    QVERIFY(QFile::remove(copy + QStringLiteral(".lock")));

    // Copies that are links, or another user's, are not this user's unsaved work.
    const std::int64_t t = veldran::recovery::now_ns();
    // The copy is well formed and recent; only the link leading to it keeps it from being offered.
    write_copy(projects_.filePath(QStringLiteral("elsewhere.veldran")), "linked", {QString(), ns(t), "Untitled"});
    QVERIFY(QFile::link(projects_.filePath(QStringLiteral("elsewhere.veldran")), copy_path("linked")));
    write_copy(copy_path("planted"), "planted", {QString(), ns(t + 1), "Untitled"});
    // Only root may give a file to another user. Otherwise planted stays this user's own and is
    // rightly offered, ahead of own because t + 1 is newer than t - 1.
    const bool foreign = veldran::test::runs_as_root();
    if (foreign) {
        // A group of -1 leaves the group as it is, so only the owner changes.
        QCOMPARE(::chown(QFile::encodeName(copy_path("planted")).constData(), veldran::test::other_user_id(),
                         static_cast<gid_t>(-1)),
                 0);
    }
    write_copy(copy_path("own"), "own", {QString(), ns(t - 1), "Untitled"});
    QStringList offered;
    for (const Main::RecoveryCandidate &candidate : window_->recovery_candidates(std::nullopt).valid) {
        offered << recovery_test::marker_of(*candidate.payload);
    }
    const QStringList expected = foreign ? QStringList{"own"} : QStringList{"planted", "own"};
    QCOMPARE(offered, expected);
}

// In a folder shared with others, another user's program holds a lock under the name of the
// lock beside this user's copy: a lock that is not this user's says nothing of their copy.
void TestRecoveryOffer::another_user_s_lock_hides_no_copy()
{
    // A folder everyone may write in, as /tmp is, that the other user can reach.
    QCOMPARE(::chmod(QFile::encodeName(home_.path()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(QFileInfo(folder_.path()).path()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder_.path()).constData(), 01777), 0);
    write_copy(copy_path("mine"), "mine", {QString(), ns(veldran::recovery::now_ns()), "Untitled"});
    const QByteArray lock = QFile::encodeName(copy_path("mine") + QStringLiteral(".lock"));
    // Kept as a local variable so that the lock is still held while the copies are listed.
    const veldran::test::OtherUserLock held(lock.constData());
    QVERIFY(held.held());

    QStringList offered;
    for (const Main::RecoveryCandidate &candidate : window_->recovery_candidates(std::nullopt).valid) {
        offered << recovery_test::marker_of(*candidate.payload);
    }
    // Without a second user to play, the lock is this user's own: the copy is live work.
    const QStringList expected = veldran::test::runs_as_root() ? QStringList{"mine"} : QStringList();
    QCOMPARE(offered, expected);
}

// A copy is as large as the project it copies, and the offer reads every one: while it does,
// the window (showing the project being opened) goes on answering.
void TestRecoveryOffer::copies_are_read_while_the_window_answers()
{
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
        // The length of the name serves as creation time: 5 for first and 6 for second, so second
        // is the newer.
        write_copy(copy_path(name), name, CopyState{std::nullopt, ns(name.size()), QStringLiteral("Untitled")});
    }
    TickWaitingWindow window;
    QTimer tick;
    tick.setInterval(1);
    // The timer fires only when the interface thread handles events. The listing must therefore
    // keep doing so while it waits for the reads.
    connect(&tick, &QTimer::timeout, &window, [&window] { window.window_ticked = true; });
    tick.start();
    const Main::RecoveryCandidates candidates = window.recovery_candidates();
    // One read for each copy, both away from the interface thread.
    QCOMPARE(window.reads.load(), 2);
    QCOMPARE(window.on_interface_thread.load(), 0);
    QVERIFY(window.window_ticked);
    QCOMPARE(candidates.valid.size(), std::size_t(2));
    // The newest copy still comes first, although the files were read on another thread.
    QCOMPARE(recovery_test::marker_of(*candidates.valid.front().payload), QStringLiteral("second"));
}

void TestRecoveryOffer::screenshot()
{
    window_->resize(1200, 760);
    window_->show();
    // Waits until the window is on screen before the prompt opens over it.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    write_copy(copy_path("shown"), "shown",
               {project_path("thesis"), ns(veldran::recovery::now_ns()), QStringLiteral("thesis.veldran")});
    script_->expect(
        "VeldranDecisionPrompt", "Recover Unsaved Work",
        PromptScript::inspect(
            [](VeldranPopupWindow &popup) {
                // The picture is taken while the prompt is open; Cancel then closes it and leaves
                // the copy in place.
                QVERIFY(popup.grab().save(veldran::test::screenshot_path(QStringLiteral("recovery-prompt.png"))));
            },
            PromptScript::click("Cancel")));
    QCOMPARE(window_->choose_recovery().action, QStringLiteral("cancel"));
}

// Supplies main with an application object. The class is declared in this source file, so the moc
// output must be included after it.
QTEST_MAIN(TestRecoveryOffer)
#include "test_recovery_offer.moc"
