// The project commands as a user meets them: the save dialog and the names it returns,
// the unsaved-changes question before New, Open and a save, opening files the storage
// refuses (the open project stays), an open that migrates the file, shutting down
// while a save runs, a save over a file replaced on disk since it was opened, a file
// another program left in write-ahead log mode,
// projects deep in nested folders, and the permissions and group a saved file keeps.

#include "window/core/corpus_shared.h"
#include "window/core/import_shared.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/project_test_support.h"
#include "window/services/services_part.h"

#include "base/sqlite_database.h"
#include "storage/vdn_storage.h"
#include "support/deep_folder.h"
#include "support/window/stand_in_window.h"
#include "widgets/scope_line_edit.h"
#include "widgets/veldran_export_progress_popup.h"
#include "widgets/veldran_popup_window.h"
#include "window/project/project_area.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

using veldran::ordered_json;
namespace storage = veldran::storage;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file; callers that
// compare contents rely on the file being there.
QByteArray bytes_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small saved project of one text, stamped with another schema version when asked.
void write_project(const QString &path, const QString &text_name, std::optional<int> stamp = std::nullopt)
{
    // The parts have to agree with one another: the listed file name is the one the corpus rows
    // were built with, and the speakers are taken from those rows. The lineEdit value "saved" is
    // the mark by which later tests tell that a file's state was restored.
    storage::ProjectPayload payload;
    payload.corpus_rows = veldran::build_corpus_rows(text_name, {"*S1: saved words"});
    payload.file_names = QStringList{text_name};
    payload.speaker_names = payload.corpus_rows.speaker_codes();
    payload.project_state = ordered_json{{"workspace_state_version", 2}, {"lineEdit", "saved"}};
    storage::save_project(path, payload);
    // The project is first saved in the current schema and then relabelled, in SQLite's
    // user_version and in the metadata table alike. The tables keep their present shape, so a file
    // stamped 0 needs no real conversion and a test can use an empty migration step.
    if (stamp) {
        veldran::Database database(path);
        database.set_user_version(*stamp);
        veldran::Statement statement = database.prepare("UPDATE metadata SET value = ? WHERE key = 'schema_version'");
        statement.bind(1, std::to_string(*stamp));
        statement.execute();
    }
}

// The texts of a notice, joined, to find its reason in.
QString popup_text(VeldranPopupWindow &popup)
{
    // The search covers nested children too. Labels return their text as it was set, markup
    // included, which is why a test looking for a quotation mark in a notice may have to look for
    // &quot;.
    QStringList texts;
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        texts << label->text();
    }
    return texts.join(QLatin1Char('\n'));
}

// A window whose open reads its file only once the test lets it, or once the window asks
// the read to stop; the read says where it is and that it runs off the interface thread.
class HeldOpenWindow : public Main {
public:
    // Gets a permit as soon as the read has begun, so a test can wait for that moment instead of
    // guessing a delay.
    QSemaphore started;
    // A permit here lets one read go on. Given in advance, it lets the next read through without a
    // stop.
    QSemaphore release;
    std::atomic<bool> off_interface_thread{false};
    // Set on the reading thread when the held read saw the request to stop; it remains false if
    // the read was let go by a permit.
    std::atomic<bool> stop_asked{false};

    storage::ProjectPayload read_project_file(const QString &path, const storage::LoadOptions &options,
                                              const storage::SchemaRules &rules,
                                              const veldran::CancelEvent &cancel) override
    {
        // The application object lives on the interface thread, so its thread is the one to
        // compare with.
        off_interface_thread = QThread::currentThread() != QCoreApplication::instance()->thread();
        started.release();
        // A test that fails before it lets the read go ends, rather than waiting for good.
        QElapsedTimer held;
        held.start();
        // Each turn waits up to 5 ms for the permit and then looks at the cancel event, so a
        // cancelled open gets away within about one turn. The limit of 30000 ms ends the wait when
        // neither comes.
        while (!release.tryAcquire(1, 5) && held.elapsed() < 30000) {
            if (cancel.is_set()) {
                stop_asked = true;
                break;
            }
        }
        // Reached after a stop as well. The cancel event is passed on, so the real read meets the
        // same request and the usual path for a cancelled open is taken.
        return Main::read_project_file(path, options, rules, cancel);
    }
};

// The progress popup an open shows, or null.
VeldranExportProgressPopup *shown_progress(Main &window)
{
    // Popups of earlier opens can remain children of the window while hidden, so existence alone
    // is not enough.
    for (auto *popup : window.findChildren<VeldranExportProgressPopup *>()) {
        if (popup->isVisible()) {
            return popup;
        }
    }
    return nullptr;
}

}  // namespace

// QObject has to be the first base for moc. The session base supplies what the tests share, among
// it the scripted prompt answers, the test folder and the recorded toasts. A prompt appears while
// the call under test is still blocked, so its answer is scripted before that call.
class TestProjectCommands : public QObject, public project_test::Session {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void save_dialog_names_data();
    void save_dialog_names();
    void unsaved_changes_question_data();
    void unsaved_changes_question();
    void new_after_the_question();
    void sidebar_filters_go_with_the_project();
    void window_shortcuts_wait_while_a_question_is_open();
    void drops_wait_while_a_question_is_open();
    void open_errors_keep_the_open_project_data();
    void open_errors_keep_the_open_project();
    void a_migrated_file_opens_dirty();
    void a_failed_put_back_leaves_an_empty_project();
    void shutdown_waits_for_a_running_save();
    void save_writes_the_window_s_lines_over_a_replaced_file();
    void a_project_in_write_ahead_log_mode_opens_and_saves_in_place();
    void saving_a_project_deep_in_folders_data();
    void saving_a_project_deep_in_folders();
    void save_as_into_a_deep_folder();
    void saved_files_permissions_and_group_data();
    void saved_files_permissions_and_group();
    void an_open_reads_while_the_window_answers();
    void what_the_user_does_while_an_open_reads_data();
    void what_the_user_does_while_an_open_reads();
    void a_save_over_a_file_changed_on_disk_asks_first_data();
    void a_save_over_a_file_changed_on_disk_asks_first();

private:
    // The file dialogs open in the test's folder.
    void watch(Main &window)
    {
        // A test calls watch() right after building a window, before anything that could ask a
        // question: prompts are then answered from the script and toasts are recorded.
        window.services_part().set_prompt_answerer(script_->answerer());
        window.services_part()._toast_observer = toast_recorder();
        QVERIFY(window.services_shared().set_configured_default_directory(folder_->path()));
    }
    // Answers the next file dialog by typing `typed` (empty: cancel), keeping what it
    // proposed.
    std::function<void()> answer_file_dialog(const QString &typed, QString *proposed, bool *answered);
    // A window holding one text "Old.txt", named after Old.veldran and dirty.
    static void hold_old_project(Main &window, const QString &file);
};

void TestProjectCommands::initTestCase() { QVERIFY(start_session()); }

void TestProjectCommands::init() { begin_test(); }

// Runs after each row. Problems noted with the prompts fail the row here even when its own checks
// passed, because a check that fails inside a prompt's callback leaves only that callback.
void TestProjectCommands::cleanup()
{
    const QStringList failures = prompt_failures();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
}

// The dialog runs its own event loop inside the call under test, so nothing after that call can
// type into it. The returned function is meant for a repeating timer that ticks inside the loop.
// `proposed` and `answered` are written through pointers and must outlive the timer.
std::function<void()> TestProjectCommands::answer_file_dialog(const QString &typed, QString *proposed, bool *answered)
{
    return [typed, proposed, answered] {
        // Ticks that come before the dialog is up find no file dialog and do nothing. Later ticks
        // are stopped by `answered`, so one timer answers one dialog.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || *answered) {
            return;
        }
        *answered = true;
        // fileNameEdit is the object name of the name field in Qt's own file dialog. The
        // platform's native dialog has no such child.
        auto *name_field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        *proposed = name_field->text();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        name_field->setText(typed);
        // Return goes through the dialog's own acceptance, including its checks on the name, as it
        // does for a user.
        QTest::keyClick(name_field, Qt::Key_Return);
    };
}

// The corpus table, the sidebar item and the name are set directly, without a load. No file of
// that name is written, so a test can tell from its absence that nothing was saved.
void TestProjectCommands::hold_old_project(Main &window, const QString &file)
{
    window.shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows("Old.txt", {"*S1: kept"}));
    window.import_shared().add_corpus_file_item("Old.txt");
    window.shared_state.veldran_file_name = file;
    // Comes last, so the project is dirty whatever the steps before it did to the flag.
    window.mark_project_dirty();
}

void TestProjectCommands::save_dialog_names_data()
{
    QTest::addColumn<bool>("save_as");
    QTest::addColumn<QString>("open_file");  // empty: untitled
    QTest::addColumn<QString>("existing");   // a file made before the dialog
    QTest::addColumn<QString>("typed");
    // An empty answer means that no "Replace Project" prompt is scripted for the row.
    QTest::addColumn<QString>("replace");  // the answer to "Replace Project"; empty: not asked
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("chosen");  // empty: no path

    QTest::newRow("a bare name gains the extension") << false << ""
                                                     << ""
                                                     << "Study"
                                                     << ""
                                                     << "Untitled.veldran"
                                                     << "Study.veldran";
    // The extension is added behind the other one and does not replace it: Study.txt becomes
    // Study.txt.veldran.
    QTest::newRow("another extension is kept") << false << ""
                                               << ""
                                               << "Study.txt"
                                               << ""
                                               << "Untitled.veldran"
                                               << "Study.txt.veldran";
    // Letter case is ignored when looking for the extension, so Study.VELDRAN neither gains a
    // second one nor is rewritten.
    QTest::newRow("the extension in capitals stays") << false << ""
                                                     << ""
                                                     << "Study.VELDRAN"
                                                     << ""
                                                     << "Untitled.veldran"
                                                     << "Study.VELDRAN";
    QTest::newRow("Save As proposes the open file's name") << true << "Field notes.veldran"
                                                           << ""
                                                           << "Copy"
                                                           << ""
                                                           << "Field notes.veldran"
                                                           << "Copy.veldran";
    // The dialog asked about "Study"; the file the extension names is asked about apart.
    QTest::newRow("replacing the named file is declined") << false << ""
                                                          << "Study.veldran"
                                                          << "Study"
                                                          << "No"
                                                          << "Untitled.veldran"
                                                          << "";
    QTest::newRow("replacing the named file is accepted") << false << ""
                                                          << "Study.veldran"
                                                          << "Study"
                                                          << "Yes"
                                                          << "Untitled.veldran"
                                                          << "Study.veldran";
    // Nothing typed means the dialog is rejected. The empty `chosen` then stands for a result
    // without a path; the proposal is still checked.
    QTest::newRow("cancelled") << true << ""
                               << ""
                               << ""
                               << ""
                               << "Untitled.veldran"
                               << "";
}

void TestProjectCommands::save_dialog_names()
{
    QFETCH(bool, save_as);
    QFETCH(QString, open_file);
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(QString, replace);
    QFETCH(QString, proposed);
    QFETCH(QString, chosen);

    Main window;
    watch(window);
    if (!open_file.isEmpty()) {
        // The open project lives elsewhere: Save As proposes its name in the dialog folder.
        QVERIFY(QDir().mkpath(path("elsewhere")));
        window.shared_state.veldran_file_name = path("elsewhere/" + open_file);
    }
    if (!existing.isEmpty()) {
        write_project(path(existing), "Kept.txt");
    }
    // Taken before the dialog. Choosing a path must not touch the file, not even after "Yes" to
    // replacing it, since the writing belongs to the save that follows.
    const QByteArray existing_bytes = existing.isEmpty() ? QByteArray() : bytes_of(path(existing));
    if (!replace.isEmpty()) {
        script_->expect("VeldranDecisionPrompt", "Replace Project", PromptScript::click(replace));
    }

    QString shown;
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, answer_file_dialog(typed, &shown, &answered));
    poll.start();
    // Blocks until the dialog and a possible replace question are done; the poll timer and the
    // prompt script answer them from inside this call.
    const std::optional<QString> result = window.choose_vdn_save_path(save_as);
    poll.stop();
    // Shows that a dialog really opened. Without it an empty result could pass for a cancelled
    // one.
    QVERIFY(answered);
    // Compares the name without its folder, as the dialog may propose a full path.
    QCOMPARE(QFileInfo(shown).fileName(), proposed);
    QCOMPARE(result.value_or(QString()), chosen.isEmpty() ? QString() : path(chosen));
    if (!existing.isEmpty()) {
        QCOMPARE(bytes_of(path(existing)), existing_bytes);
    }
}

void TestProjectCommands::unsaved_changes_question_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<QString>("file");  // empty: untitled
    QTest::addColumn<QString>("answer");
    // Tells whether a file dialog is expected to appear; the test cancels one that does.
    QTest::addColumn<bool>("dialog_cancelled");
    // What maybe_save_changes() returns: true means the caller may go on and replace the project,
    // false means it must stop.
    QTest::addColumn<bool>("result");

    QTest::newRow("clean untitled asks nothing") << false << ""
                                                 << "" << false << true;
    QTest::newRow("clean named asks nothing") << false << "A.veldran"
                                              << "" << false << true;
    // The button's label has the typographic apostrophe U+2019, so it is written as an escape here
    // and in the scripted click.
    QTest::newRow("Don't Save goes on") << true << "A.veldran"
                                        << "Don\u2019t Save" << false << true;
    QTest::newRow("Cancel stops") << true << "A.veldran"
                                  << "Cancel" << false << false;
    QTest::newRow("Escape stops") << true << "A.veldran"
                                  << "Escape" << false << false;
    QTest::newRow("Save writes the named file") << true << "A.veldran"
                                                << "Save" << false << true;
    // Saving an untitled project needs a name first. With the dialog cancelled nothing was saved,
    // so the answer is false and the pending command must not go on.
    QTest::newRow("Save of an untitled project, dialog cancelled") << true << ""
                                                                   << "Save" << true << false;
}

void TestProjectCommands::unsaved_changes_question()
{
    QFETCH(bool, dirty);
    QFETCH(QString, file);
    QFETCH(QString, answer);
    QFETCH(bool, dialog_cancelled);
    QFETCH(bool, result);

    Main window;
    watch(window);
    if (!file.isEmpty()) {
        // Only the name is set. The file does not exist until the "Save" row writes it.
        window.shared_state.veldran_file_name = path(file);
    }
    window.shared_state.combined_files_lines =
        std::make_shared<const veldran::CorpusTable>(veldran::build_corpus_rows("A.txt", {"*S1: words"}));
    window.import_shared().add_corpus_file_item("A.txt");
    if (dirty) {
        window.mark_project_dirty();
    } else {
        // The clean state is set explicitly, after the corpus and the list item, so that the row
        // does not depend on whether adding them marked the project.
        window.project_part().mark_project_clean();
    }
    if (!answer.isEmpty()) {
        const QString name = file.isEmpty() ? QStringLiteral("Untitled") : file;
        const PromptScript::Answer reply =
            answer == "Escape" ? PromptScript::key(Qt::Key_Escape) : PromptScript::click(answer);
        // inspect() pairs a check of the shown text with the answer that follows. The question has
        // to name the project, "Untitled" if it has no file.
        script_->expect("VeldranDecisionPrompt", "Unsaved Changes",
                        PromptScript::inspect(
                            [name](VeldranPopupWindow &popup) {
                                QVERIFY(popup_text(popup).contains("Do you want to save the changes made to \u201c" +
                                                                   name + "\u201d?"));
                            },
                            reply));
    }
    QString shown;
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    // Armed in every row with an empty name, so that an unexpected file dialog is cancelled and
    // noted instead of blocking the test.
    connect(&poll, &QTimer::timeout, this, answer_file_dialog(QString(), &shown, &answered));
    poll.start();
    QCOMPARE(window.project_part().maybe_save_changes(), result);
    poll.stop();
    QCOMPARE(answered, dialog_cancelled);
    if (answer == "Save" && result) {
        QVERIFY(!window.shared_state.project_dirty);
        // Read back from disk directly after the call: true after "Save" has to mean that the file
        // is written and not merely that a save has begun.
        QCOMPARE(storage::load_project(path(file)).file_names, QStringList{"A.txt"});
    } else {
        // The question itself leaves the flag alone. After "Don't Save" the result is true and the
        // project still dirty; it is the caller that discards the changes.
        QCOMPARE(window.shared_state.project_dirty, dirty);
    }
}

void TestProjectCommands::new_after_the_question()
{
    Main window;
    watch(window);
    hold_old_project(window, path("Old.veldran"));
    // The recovery copy has to exist before New is asked for, since the test follows what happens
    // to it after each answer.
    QVERIFY(window.create_recovery_snapshot());
    window._consume_recovery_future(true);
    const QString copy = window.project_part().recovery_path_for_current_project();
    QVERIFY(QFileInfo::exists(copy));
    // Kept to show that New begins another session and does not go on under the old id.
    const QString session = window.project_part().project_area().session_id();

    // After "Cancel" nothing may have moved: the text, the name, the dirty flag and the recovery
    // copy are all still there.
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Cancel"));
    window.actionNew->trigger();
    QCOMPARE(window.listview_files_conc->count(), 1);
    QCOMPARE(*window.shared_state.veldran_file_name, path("Old.veldran"));
    QVERIFY(window.shared_state.project_dirty);
    QVERIFY(QFileInfo::exists(copy));

    script_->expect("VeldranDecisionPrompt", "Unsaved Changes", PromptScript::click("Don\u2019t Save"));
    // The second New action has to take the same path through the question as the first.
    window.actionNew_2->trigger();
    QCOMPARE(window.listview_files_conc->count(), 0);
    QCOMPARE(window.shared_state.combined_files_lines->row_count(), size_t(0));
    QVERIFY(!window.shared_state.veldran_file_name.has_value());
    QVERIFY(!window.shared_state.project_dirty);
    QVERIFY(window.windowTitle().startsWith("Untitled"));
    // The changes were given up on purpose, so their recovery copy goes too; left behind, it could
    // be offered again later.
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(window.project_part().project_area().session_id() != session);
}

// A filter typed in the sidebar belongs to the corpus it was typed for: after New and
// after opening another project every text of the new one is in the list.
void TestProjectCommands::sidebar_filters_go_with_the_project()
{
    Main window;
    watch(window);
    write_project(path("Shop.veldran"), "shop.txt");
    write_project(path("Bus.veldran"), "bus.txt");
    // The first pass of the loop starts from Shop.veldran and ends with Bus.veldran open, from
    // which the second pass starts.
    QVERIFY(window.load_state(path("Shop.veldran")));
    QLineEdit *filter = window.corpus_shared().sidebar_filter_for(window.listview_files_conc);
    QVERIFY(filter != nullptr);
    // false goes through New and then opens a project, true opens one straight over the other.
    // Both ways have to clear the filter.
    for (const bool open_another : {false, true}) {
        // Neither shop.txt nor bus.txt contains "zz", so the item is hidden whichever project is
        // open.
        QTest::keyClicks(filter, "zz");
        // Tried repeatedly, because the filter need not take effect within the key press.
        QTRY_VERIFY(window.listview_files_conc->item(0)->isHidden());
        // Cleared by hand so that no unsaved-changes question comes between, for which no answer
        // is scripted.
        window.shared_state.project_dirty = false;
        if (open_another) {
            QVERIFY(window.load_state(path("Bus.veldran")));
        } else {
            window.actionNew->trigger();
            QVERIFY(window.load_state(path("Bus.veldran")));
        }
        // The field and the list are checked apart: an emptied field over a list still filtered
        // would hide the new project's text.
        QCOMPARE(filter->text(), QString());
        QCOMPARE(window.listview_files_conc->count(), 1);
        QVERIFY(!window.listview_files_conc->item(0)->isHidden());
    }
}

// The question is a tool window over the window, and Qt keeps a tool window's parent's
// shortcuts working while it is active: Open could run inside New's question, whose
// answer would then empty the project just opened.
void TestProjectCommands::window_shortcuts_wait_while_a_question_is_open()
{
    // Counts requests for a save name and gives back an empty string, so that a Save getting
    // through cannot block the test with a dialog.
    class CountingWindow : public Main {
    public:
        int save_dialogs = 0;
        QString choose_save_file(const QString &, const QString &, const QString &, bool) override
        {
            ++save_dialogs;
            return QString();
        }
    };
    CountingWindow window;
    watch(window);
    window.show();
    window.activateWindow();
    // Shortcuts work in the active window, so without this wait the key presses could go nowhere
    // and the test would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    hold_old_project(window, path("Old.veldran"));
    // Any file dialog that opens is cancelled and noted.
    QString shown;
    bool open_dialog = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, answer_file_dialog(QString(), &shown, &open_dialog));
    poll.start();

    QStringList pressed_in_the_question;
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &popup) {
                            // The question has to be active as well, because the test is about
                            // shortcuts pressed while it has the focus.
                            QVERIFY(QTest::qWaitForWindowActive(&popup));
                            for (const QKeySequence::StandardKey key :
                                 {QKeySequence::Open, QKeySequence::New, QKeySequence::Save}) {
                                const QKeySequence sequence(key);
                                // Sent to the question, from where Qt could still hand them to the
                                // parent window's shortcuts.
                                QTest::keySequence(&popup, sequence);
                                pressed_in_the_question << sequence.toString();
                            }
                        },
                        PromptScript::click("Cancel")));
    // Opens the question by the New shortcut and returns once the script has clicked "Cancel"; the
    // three key presses happen within this call.
    QTest::keySequence(&window, QKeySequence(QKeySequence::New));
    // A failed check inside the callback leaves the callback early. The count of 3 shows that
    // Open, New and Save were all pressed.
    QCOMPARE(pressed_in_the_question.size(), 3);
    QVERIFY(!open_dialog);
    QCOMPARE(window.save_dialogs, 0);
    // Nothing was saved or emptied beneath the question.
    QCOMPARE(window.listview_files_conc->count(), 1);
    QVERIFY(window.shared_state.project_dirty);
    // hold_old_project() wrote no such file, so its presence would mean that Save ran beneath the
    // question.
    QVERIFY(!QFileInfo::exists(path("Old.veldran")));

    // Answered, the question gives the window its shortcuts back.
    QTest::keySequence(&window, QKeySequence(QKeySequence::Open));
    // The counterpart to the checks above: Open does bring up a file dialog now, so the earlier
    // silence came from the question.
    QVERIFY(QTest::qWaitFor([&open_dialog] { return open_dialog; }, 5000));
    poll.stop();
}

void TestProjectCommands::drops_wait_while_a_question_is_open()
{
    Main window;
    watch(window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    hold_old_project(window, path("Old.veldran"));
    const QString other = path("Other.veldran");
    write_project(other, "Other.txt");
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(other)});
    // Sent to the window's native window, as the window system delivers a drag: the
    // widget under the pointer that takes drops, or the first parent that does, gets it.
    const auto drag_enter = [&window, &dragged] {
        QDragEnterEvent enter(window.rect().center(), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so that an accepted event can only have been accepted by a widget
        // that handled it.
        enter.ignore();
        QCoreApplication::sendEvent(window.windowHandle(), &enter);
        return enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
    };
    // Without a question the window takes the drag. This has to hold first, or the refusals
    // further down would prove nothing.
    QVERIFY(drag_enter());
    QDragLeaveEvent leave;
    // Ends the first drag, so that the one beneath the question begins afresh.
    QCoreApplication::sendEvent(window.windowHandle(), &leave);

    // Both start as true, the outcome that fails the test, so a callback that did not run is not
    // taken for a refusal.
    bool entered = true;
    bool dropped = true;
    script_->expect("VeldranDecisionPrompt", "Unsaved Changes",
                    PromptScript::inspect(
                        [&](VeldranPopupWindow &) {
                            entered = drag_enter();
                            QDropEvent drop(QPointF(window.rect().center()), Qt::CopyAction, &dragged, Qt::LeftButton,
                                            Qt::NoModifier);
                            drop.ignore();
                            QCoreApplication::sendEvent(window.windowHandle(), &drop);
                            dropped = drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
                            // Gives an open put off to the event loop the chance to run while the
                            // question is still up.
                            QCoreApplication::processEvents();
                        },
                        PromptScript::click("Cancel")));
    QTest::keySequence(&window, QKeySequence(QKeySequence::New));
    QVERIFY(!entered);
    QVERIFY(!dropped);
    // And once more after the answer, for an open that was held back until the question closed.
    QCoreApplication::processEvents();
    // The dropped project was not opened beneath the question, nor after it.
    QCOMPARE(window.listview_files_conc->count(), 1);
    QCOMPARE(window.listview_files_conc->item(0)->text(), QString("Old.txt"));
    QCOMPARE(*window.shared_state.veldran_file_name, path("Old.veldran"));
    QVERIFY(window.shared_state.project_dirty);
}

void TestProjectCommands::open_errors_keep_the_open_project_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("a newer schema") << "newer"
                                    << "Newer VELDRAN Project"
                                    << "This project was created with a newer version of VELDRAN.";
    QTest::newRow("a failed upgrade") << "upgrade"
                                      << "Project Upgrade Could Not Be Completed"
                                      << "VELDRAN could not safely upgrade this older project.";
    QTest::newRow("a Word document renamed") << "word"
                                             << "Project Could Not Be Opened"
                                             << "This file is not a valid current-format VELDRAN project.";
    QTest::newRow("a stored text that is not UTF-8") << "not utf8"
                                                     << "Project Could Not Be Opened"
                                                     << "holds bytes that are not UTF-8 text.";
    QTest::newRow("a missing file") << "missing"
                                    << "Project Could Not Be Opened"
                                    << "No such file or directory";
    // Written by another tool without the format's constraints: opened, no later save that
    // touched its corpus would succeed.
    QTest::newRow("a text listed twice") << "twice"
                                         << "Project Could Not Be Opened"
                                         << "New.txt&quot; is listed twice.";
    QTest::newRow("a line of a text not listed") << "orphan"
                                                 << "Project Could Not Be Opened"
                                                 << "belongs to no text file or has no number.";
    // Opened the usual way, a pipe nobody writes into would hold the window.
    QTest::newRow("a named pipe") << "pipe"
                                  << "Project Could Not Be Opened"
                                  << "This file is not a valid current-format VELDRAN project.";
    // Its statistics table computes 900 M characters as SQLite loads the schema, before a
    // row of the project is read: seconds and gigabytes before anything else could refuse it.
    QTest::newRow("a schema that computes values") << "computed"
                                                   << "Project Could Not Be Opened"
                                                   << "schema calls functions, which no VELDRAN project does.";
}

void TestProjectCommands::open_errors_keep_the_open_project()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const QString file = path("x.veldran");
    // Declared before the window, which is given a plain pointer to it. Locals are destroyed in
    // reverse order, so the table outlives the window that refers to it.
    storage::MigrationTable failing_steps;
    // The step for schema 0 reads a table that does not exist, so the upgrade fails with an SQL
    // error part of the way.
    failing_steps[0] = [](veldran::Database &connection) { connection.exec("SELECT * FROM no_such_table"); };
    Main window;
    watch(window);
    if (kind == "newer") {
        // One above the schema this program writes, the smallest version that counts as newer.
        write_project(file, "New.txt", storage::SCHEMA_VERSION + 1);
    } else if (kind == "upgrade") {
        write_project(file, "New.txt", 0);
        // With the minimum lowered to 0, a file stamped 0 counts as old but supported, and so it
        // gets as far as the failing step.
        window.project_part()._project_schema_rules.minimum_supported = 0;
        window.project_part()._project_schema_rules.steps = &failing_steps;
    } else if (kind == "not utf8") {
        write_project(file, "New.txt");
        // The connection closes at the end of the branch, here and in the branches below, so the
        // damage is complete on disk before load_state() reads the file.
        veldran::Database database(file);
        // The cast relabels the blob as text without checking its bytes, which is how an invalid
        // text gets into the column. The byte ff cannot occur in UTF-8.
        database.exec("UPDATE transcript_lines SET current_text = CAST(x'7361ff' AS TEXT) WHERE line_number = 1");
    } else if (kind == "word") {
        QVERIFY(QFile::copy(QStringLiteral(VELDRAN_FIXTURES_DIR "/import/no_codes.docx"), file));
    } else if (kind == "twice") {
        write_project(file, "New.txt");
        veldran::Database database(file);
        // The rows are parked in `loose` while text_files is made again without its constraints;
        // then the second New.txt can be inserted. SELECT * copies by position, so the new table
        // has to keep the order of the columns.
        database.exec("CREATE TABLE loose AS SELECT * FROM text_files; DROP TABLE text_files;"
                      "CREATE TABLE text_files (id INTEGER PRIMARY KEY, display_name TEXT, sort_order INTEGER);"
                      "INSERT INTO text_files SELECT * FROM loose; DROP TABLE loose;"
                      "INSERT INTO text_files(display_name, sort_order) VALUES ('New.txt', 5)");
    } else if (kind == "orphan") {
        write_project(file, "New.txt");
        veldran::Database database(file);
        // Leaves the transcript lines without the text they belong to.
        database.exec("DELETE FROM text_files");
    } else if (kind == "pipe") {
        // The mode lets the owner read and write, so a refusal cannot come from the permissions.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == "computed") {
        write_project(file, "New.txt");
        veldran::Database database(file);
        // ANALYZE creates sqlite_stat1, and one row is kept in it. With writable_schema on, the
        // table's stored definition can be edited as text, which turns `stat` into a column
        // computed on reading. The doubled quotes are quotes inside an SQL string.
        database.exec("ANALYZE; DELETE FROM sqlite_stat1 WHERE rowid > 1; PRAGMA writable_schema = ON;"
                      "UPDATE sqlite_master SET sql = 'CREATE TABLE sqlite_stat1 (tbl, idx, stat TEXT GENERATED "
                      "ALWAYS AS (printf(''%.*c'', 900000000, ''s'')) VIRTUAL, kept)' WHERE name = 'sqlite_stat1'");
    }
    // The old project is set up dirty, so there is something to lose if the failed open replaced
    // it.
    hold_old_project(window, path("Old.veldran"));
    const veldran::CorpusTablePtr corpus = window.shared_state.combined_files_lines;
    const QString window_title = window.windowTitle();

    // Refused before the unsaved changes are asked about.
    script_->expect("VeldranNoticePrompt", title,
                    PromptScript::inspect(
                        [text](VeldranPopupWindow &popup) {
                            QVERIFY2(popup_text(popup).contains(text), qPrintable(popup_text(popup)));
                        },
                        PromptScript::click("OK")));
    QVERIFY(!window.load_state(file));
    // Compares the pointers: the window must still hold the very same table, and not one rebuilt
    // after a failed restore.
    QCOMPARE(window.shared_state.combined_files_lines, corpus);
    QCOMPARE(window.listview_files_conc->count(), 1);
    QCOMPARE(*window.shared_state.veldran_file_name, path("Old.veldran"));
    QVERIFY(window.shared_state.project_dirty);
    QCOMPARE(window.windowTitle(), window_title);
    // A wait cursor set during the open has to be taken back on the way out through an error too,
    // or it would stay for the rest of the session.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestProjectCommands::a_migrated_file_opens_dirty()
{
    const QString file = path("Old schema.veldran");
    write_project(file, "Interview.txt", 0);
    const QByteArray before = bytes_of(file);
    storage::MigrationTable steps;
    // The step does nothing: write_project() stamped version 0 on tables that already have the
    // current shape. What counts is that a migration ran.
    steps[0] = [](veldran::Database &) {};

    Main window;
    watch(window);
    window.project_part()._project_schema_rules.minimum_supported = 0;
    window.project_part()._project_schema_rules.steps = &steps;
    QVERIFY(window.load_state(file));
    QCOMPARE(window.listview_files_conc->item(0)->text(), QString("Interview.txt"));
    QCOMPARE(window.lineEdit->text(), QString("saved"));
    // The user has changed nothing, but the window's content and the file now differ in schema, so
    // a save is due.
    QVERIFY(window.shared_state.project_dirty);
    QVERIFY(window.windowTitle().contains(" *"));
    QCOMPARE(window.project_part().project_upgraded_from, std::optional<int>(0));
    QCOMPARE(toasts_.last(), QString("Project safely upgraded in memory \u2014 choose Save to update the file"));
    // The upgrade happened in memory. The file stays as it was until the user saves, and an older
    // program can still read it.
    QCOMPARE(bytes_of(file), before);
    // A migrated project is written whole: the old file's tables are not reused.
    QVERIFY(!window.project_part().reusable_save_source().has_value());
    QCOMPARE(window.project_part().upgraded_save_source(file), std::optional<QString>(file));
}

void TestProjectCommands::a_failed_put_back_leaves_an_empty_project()
{
    // The opened file restores badly; the previous project's own state restores badly too,
    // so neither can be shown.
    storage::ProjectPayload bad;
    bad.file_names = QStringList{"New.txt"};
    bad.corpus_rows = veldran::build_corpus_rows("New.txt", {"*S1: new"});
    // The file itself is valid and is read without trouble. The failure comes later, when the
    // state is applied to the window, as this setting holds a text.
    bad.project_state = {{"context_characters", "wide"}};
    const QString file = path("Bad.veldran");
    storage::save_project(file, bad);

    Main window;
    watch(window);
    hold_old_project(window, path("Old.veldran"));
    // Clean, so that no unsaved-changes question comes before the error notice.
    window.project_part().mark_project_clean();
    // A metadata record that is no JSON object makes the old project's own state impossible to
    // restore, so the attempt to put it back fails as well.
    window.shared_state.import_metadata.insert_or_assign(
        QString("Old.txt"), veldran::window::ImportMetadataRecord(ordered_json("not a record")));

    script_->expect("VeldranNoticePrompt", "Project Could Not Be Opened",
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            const QString shown = popup_text(popup);
                            QVERIFY2(shown.contains("could not be put back"), qPrintable(shown));
                            // The notice for an ordinary failed open may say that the old project
                            // was kept. Here that would be untrue, so the wording has to differ.
                            QVERIFY(!shown.contains("was retained"));
                        },
                        PromptScript::click("OK")));
    QVERIFY(!window.load_state(file));
    // With neither project restorable, the window ends up empty, untitled and clean, and not with
    // a mixture of the two.
    QCOMPARE(window.listview_files_conc->count(), 0);
    QCOMPARE(window.shared_state.combined_files_lines->row_count(), size_t(0));
    QVERIFY(!window.shared_state.veldran_file_name.has_value());
    QVERIFY(!window.shared_state.project_dirty);
    // Tracking has to be running again after the failure, or later edits would not mark the
    // project as changed.
    QVERIFY(!window.shared_state._project_tracking_suspended);
    QVERIFY(window.windowTitle().startsWith("Untitled"));
}

void TestProjectCommands::shutdown_waits_for_a_running_save()
{
    // Shared pointers captured by value: the saver runs on another thread and its captures must
    // stay valid however this function ends.
    auto gate = std::make_shared<QSemaphore>();
    auto written = std::make_shared<QAtomicInt>(0);
    veldran::test::StandInWindow window;
    watch(window);
    // Takes the place of the real saver. It blocks until the gate opens and sets `written` after
    // that, so `written` shows whether the save was allowed to finish.
    window.project_saver = [gate, written](const QString &filepath, storage::ProjectPayload,
                                           const veldran::CorpusTable &, const QString &, const QString &) {
        gate->acquire();
        written->storeRelease(1);
        return filepath;
    };
    window.mark_project_dirty();
    QVERIFY(window.project_part().start_manual_save(path("A.veldran")));
    // The timer fires on this same thread. The gate therefore opens only if shutdown_recovery()
    // lets events run while it waits; a plain blocking wait would hold up the save it waits for.
    QTimer::singleShot(100, [gate] { gate->release(); });
    window.project_part().shutdown_recovery();
    QCOMPARE(written->loadAcquire(), 1);
    // The finished save has been taken in and not merely ended: its future and its thread are
    // gone, and the window has the new name and the clean state.
    QVERIFY(!window.project_part().project_area().save_future().has_value());
    QVERIFY(!window.project_part().project_area().has_save_thread());
    QCOMPARE(*window.shared_state.veldran_file_name, path("A.veldran"));
    QVERIFY(!window.shared_state.project_dirty);
}

void TestProjectCommands::save_writes_the_window_s_lines_over_a_replaced_file()
{
    // An older copy of the open project put in its file's place (a restored backup, a
    // sync, another window's save): the same text and speaker, fewer lines.
    const QString file = path("Study.veldran");
    const QString older = path("Older.veldran");
    const auto write = [](const QString &target, const QStringList &lines) {
        storage::ProjectPayload payload;
        payload.corpus_rows = veldran::build_corpus_rows(QStringLiteral("Interview.txt"), lines);
        payload.file_names = QStringList{QStringLiteral("Interview.txt")};
        payload.speaker_names = payload.corpus_rows.speaker_codes();
        payload.project_state = ordered_json{{"workspace_state_version", 2}, {"lineEdit", "saved"}};
        storage::save_project(target, payload);
    };
    // One line in the older copy against three in the file the window opens; this difference shows
    // whose lines a save wrote.
    write(older, {"[S1] saved words"});
    write(file, {"[S1] saved words", "[S1] three newer lines", "[S1] the window holds"});

    Main window;
    watch(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(file));
    // The path stays the same, but another file now lies there while the window still holds the
    // three lines it loaded.
    QVERIFY(QFile::remove(file) && QFile::copy(older, file));
    // A change outside the corpus, then Save, over the file put there since.
    window.lineEdit->setText(QStringLiteral("changed"));
    QVERIFY(window.shared_state.project_dirty);
    script_->expect("VeldranDecisionPrompt", "Project Changed on Disk", PromptScript::click("Save Anyway"));
    QTest::keySequence(&window, QKeySequence(QKeySequence::Save));
    QVERIFY(window.project_part().wait_for_manual_save());
    QVERIFY(!window.shared_state.project_dirty);

    const storage::ProjectPayload saved = storage::load_project(file);
    QCOMPARE(saved.project_state["lineEdit"].get<std::string>(), std::string("changed"));
    QCOMPARE(saved.corpus_rows.row_count(), window.shared_state.combined_files_lines->row_count());
    // Three lines are the window's; one would mean that they came from the file put in its place.
    QCOMPARE(saved.corpus_rows.row_count(), std::size_t(3));
}

void TestProjectCommands::a_project_in_write_ahead_log_mode_opens_and_saves_in_place()
{
    // Another program switched the project to write-ahead logging and closed it cleanly.
    const QString file = path("Logged.veldran");
    write_project(file, "Interview.txt");
    {
        // The scope closes the connection. SQLite then folds the log into the database and removes
        // its side files, while the file itself remains marked as being in log mode.
        veldran::Database database(file);
        database.exec("PRAGMA journal_mode = WAL");
    }
    const QByteArray before = bytes_of(file);
    // Listed before the window opens the file, as the state to compare with.
    const QStringList entries = QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden);

    Main window;
    watch(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(file));
    QCOMPARE(window.listview_files_conc->item(0)->text(), QString("Interview.txt"));
    QCOMPARE(window.lineEdit->text(), QString("saved"));
    // Opening it changed nothing, and left no log or index file of SQLite's beside it: only
    // the lock that says the window has it open.
    const QStringList open_entries = QStringList{QStringLiteral(".Logged.veldran.lock")} + entries;
    QCOMPARE(bytes_of(file), before);
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), open_entries);

    // Saved, it is written in this program's own journal mode, with nothing beside it.
    window.lineEdit->setText(QStringLiteral("changed"));
    QTest::keySequence(&window, QKeySequence(QKeySequence::Save));
    QVERIFY(window.project_part().wait_for_manual_save());
    // Bytes 18 and 19 of an SQLite header are the write and read versions: 1 stands for the
    // rollback journal, 2 for write-ahead logging. Both being 1 shows that the save did not carry
    // the other mode over.
    QCOMPARE(bytes_of(file).mid(18, 2), QByteArray("\x01\x01", 2));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), open_entries);
    QCOMPARE(storage::load_project(file).project_state["lineEdit"].get<std::string>(), std::string("changed"));
}

void TestProjectCommands::saving_a_project_deep_in_folders_data()
{
    QTest::addColumn<int>("bytes");  // of the project's path; 0: in the test's folder
    QTest::addColumn<QString>("name");
    // It opened, but its save's temporary file, beside it, has a longer name.
    QTest::newRow("480 bytes") << 480 << "Study.veldran";
    // It did not open.
    QTest::newRow("600 bytes") << 600 << "Study.veldran";
    // The longest names a folder takes: the save's temporary, with SQLite's journal beside
    // it, would not fit unless cut.
    QTest::newRow("a 207-byte name") << 0 << QString(199, QLatin1Char('d')) + QStringLiteral(".veldran");
    QTest::newRow("a 255-byte name in two-byte letters")
        << 0 << QString(123, QChar(0x416)) + QStringLiteral("d.veldran");
}

void TestProjectCommands::saving_a_project_deep_in_folders()
{
    QFETCH(int, bytes);
    QFETCH(QString, name);
    // Common Linux file systems allow 255 bytes per name, so the length is measured in the encoded
    // form.
    QCOMPARE(QFile::encodeName(name).size() <= 255, true);
    const QString folder = bytes == 0
                               ? folder_->path()
                               : veldran::test::deep_folder(folder_->path(), bytes - 1 - static_cast<int>(name.size()));
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QLatin1Char('/') + name;
    if (bytes != 0) {
        // Makes sure the path really has the length its row is named after.
        QCOMPARE(QFile::encodeName(file).size(), bytes);
    }
    // Saved elsewhere, then moved there.
    write_project(path(QStringLiteral("Study.veldran")), QStringLiteral("Interview.txt"));
    QVERIFY(QFile::rename(path(QStringLiteral("Study.veldran")), file));

    Main window;
    watch(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(file));
    window.lineEdit->setText(QStringLiteral("changed"));
    QVERIFY(window.shared_state.project_dirty);
    QTest::keySequence(&window, QKeySequence(QKeySequence::Save));
    QVERIFY(window.project_part().wait_for_manual_save());
    // Waiting tells that the save has ended; whether it worked is asked separately.
    QVERIFY(window.project_part().project_area().last_save_succeeded());
    QVERIFY(!window.shared_state.project_dirty);
    // Nothing of the save is left beside it, only the lock that says the window has it open.
    QStringList beside = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Lock files are set aside, and what remains has to be the project alone. A temporary file or
    // journal left over from the save would show up here.
    beside.erase(std::remove_if(beside.begin(), beside.end(),
                                [](const QString &entry) { return entry.endsWith(QLatin1String(".lock")); }),
                 beside.end());
    QCOMPARE(beside, QStringList{name});

    Main reopened;
    watch(reopened);
    // The first window is still open and holds the lock, so the second one asks before it opens
    // the same file.
    script_->expect("VeldranDecisionPrompt", "Project Open in Another Window", PromptScript::click("Open Anyway"));
    QVERIFY(reopened.load_state(file));
    QCOMPARE(reopened.lineEdit->text(), QStringLiteral("changed"));
    QCOMPARE(reopened.listview_files_conc->count(), 1);
    QCOMPARE(reopened.listview_files_conc->item(0)->text(), QStringLiteral("Interview.txt"));
    // Opening by the long path is an ordinary open: no upgrade and no repair that would leave the
    // project dirty.
    QVERIFY(!reopened.shared_state.project_dirty);
}

void TestProjectCommands::save_as_into_a_deep_folder()
{
    // The folder alone takes 2000 bytes, well beyond the longest path in the test before.
    const QString folder = veldran::test::deep_folder(folder_->path(), 2000);
    QVERIFY(!folder.isEmpty());
    write_project(path("Study.veldran"), QStringLiteral("Interview.txt"));

    Main window;
    watch(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(path("Study.veldran")));
    window.lineEdit->setText(QStringLiteral("copied"));
    QString shown;
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    // A full path is typed, without the extension, so the dialog's folder is not used and .veldran
    // is still added.
    connect(&poll, &QTimer::timeout, this, answer_file_dialog(folder + QStringLiteral("/Copy"), &shown, &answered));
    poll.start();
    window.actionSaveAs->trigger();
    poll.stop();
    QVERIFY(answered);
    QVERIFY(window.project_part().wait_for_manual_save());
    QVERIFY(window.project_part().project_area().last_save_succeeded());
    const QString copy = folder + QStringLiteral("/Copy.veldran");
    // After Save As the window belongs to the copy, and a later Save would go there.
    QCOMPARE(*window.shared_state.veldran_file_name, copy);
    QVERIFY(!window.shared_state.project_dirty);

    Main reopened;
    watch(reopened);
    // The lock went along with the new name: the window now holds the copy, which is why opening
    // that one asks.
    script_->expect("VeldranDecisionPrompt", "Project Open in Another Window", PromptScript::click("Open Anyway"));
    QVERIFY(reopened.load_state(copy));
    QCOMPARE(reopened.lineEdit->text(), QStringLiteral("copied"));
    QCOMPARE(reopened.listview_files_conc->count(), 1);
    QCOMPARE(reopened.listview_files_conc->item(0)->text(), QStringLiteral("Interview.txt"));
    // The project it was copied from stays as it was.
    QCOMPARE(storage::load_project(path("Study.veldran")).project_state["lineEdit"], ordered_json("saved"));
}

void TestProjectCommands::saved_files_permissions_and_group_data()
{
    QTest::addColumn<bool>("save_as");
    QTest::addColumn<unsigned>("opened_mode");
    QTest::addColumn<bool>("other_group");  // the opened file belongs to another group
    QTest::addColumn<unsigned>("saved_mode");
    // Another user's file open to everyone, saved as the user's own new file: a new file's
    // permissions, not the opened file's.
    QTest::newRow("save as from a file open to everyone") << true << 0666u << false << 0600u;
    // A project shared through a group folder stays with its group and keeps its mode.
    QTest::newRow("save over a group's project") << false << 0660u << true << 0660u;
}

void TestProjectCommands::saved_files_permissions_and_group()
{
    QFETCH(bool, save_as);
    QFETCH(unsigned, opened_mode);
    QFETCH(bool, other_group);
    QFETCH(unsigned, saved_mode);
    const QString opened = path("Team.veldran");
    write_project(opened, QStringLiteral("Interview.txt"));
    QVERIFY(::chmod(QFile::encodeName(opened).constData(), opened_mode) == 0);
    struct stat status {};
    // Read back from the file, as the group of a new file depends on the folder and the user.
    QVERIFY(::stat(QFile::encodeName(opened).constData(), &status) == 0);
    gid_t group = status.st_gid;
    if (other_group) {
        // A group the user may give a file: any, for root, as the tests run here.
        group = status.st_gid + 4242;
        // A user id of -1 leaves the owner unchanged. A user who may not give the file to that
        // group gets the row skipped and not failed.
        if (::chown(QFile::encodeName(opened).constData(), static_cast<uid_t>(-1), group) != 0) {
            QSKIP("no second group to give the project");
        }
    }
    // A fixed mask makes the rows independent of the environment. Under 022 a file created with
    // 0660 ends up as 0640, so finding 0660 after the save shows that the mode was set explicitly.
    // The mask holds for the whole process, the saving thread included.
    const mode_t mask = ::umask(022);

    Main window;
    watch(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(opened));
    window.lineEdit->setText(QStringLiteral("changed"));
    QString saved = opened;
    if (save_as) {
        QString shown;
        bool answered = false;
        QTimer poll;
        poll.setInterval(20);
        // "Mine" gains the extension in the dialog, hence the path Mine.veldran below.
        connect(&poll, &QTimer::timeout, this, answer_file_dialog(path("Mine"), &shown, &answered));
        poll.start();
        window.actionSaveAs->trigger();
        poll.stop();
        QVERIFY(answered);
        saved = path("Mine.veldran");
    } else {
        window.actionSave->trigger();
    }
    // The save runs on after the action returns, so the mask is put back after this wait and not
    // before it.
    QVERIFY(window.project_part().wait_for_manual_save());
    ::umask(mask);
    QVERIFY(window.project_part().project_area().last_save_succeeded());
    QCOMPARE(storage::load_project(saved).project_state["lineEdit"], ordered_json("changed"));
    QVERIFY(::stat(QFile::encodeName(saved).constData(), &status) == 0);
    // st_mode also holds the type of the file; the mask leaves the permission bits.
    QCOMPARE(status.st_mode & 07777u, saved_mode);
    QCOMPARE(status.st_gid, group);
}

// A large project takes a second or more to read, and an older one longer still while it
// is brought up to date: File › Open reads it on a thread of its own while the window
// paints and answers, with the progress up, and then shows it.
void TestProjectCommands::an_open_reads_while_the_window_answers()
{
    const QString file = path("Study.veldran");
    // Stamped 0 so that opening it runs the migration step, which is the place where the test can
    // hold the read.
    write_project(file, QStringLiteral("Interview.txt"), 0);
    // The read waits in its migration until the window has answered, or gives up.
    QSemaphore window_answered;
    std::atomic<bool> reading{false};
    std::atomic<bool> off_interface_thread{false};
    storage::MigrationTable steps;
    steps[0] = [&](veldran::Database &) {
        off_interface_thread = QThread::currentThread() != QCoreApplication::instance()->thread();
        reading = true;
        // Holds the read until the window has painted and shown its progress. Should that not
        // happen, it goes on after 5 seconds and the checks below fail, but the test does not
        // hang.
        window_answered.tryAcquire(1, 5000);
    };
    Main window;
    watch(window);
    window.project_part()._project_schema_rules.minimum_supported = 0;
    window.project_part()._project_schema_rules.steps = &steps;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Counts paint events and returns false, so the widget still gets them and paints as usual.
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    QString progress_title;
    QString progress_status;
    bool answered = false;
    QString proposed;
    QTimer dialog_poll;
    dialog_poll.setInterval(20);
    connect(&dialog_poll, &QTimer::timeout, this, answer_file_dialog(file, &proposed, &answered));
    dialog_poll.start();
    QTimer read_poll;
    read_poll.setInterval(10);
    connect(&read_poll, &QTimer::timeout, &window, [&] {
        // Nothing is tried before the read is held in its step: a paint counted earlier would not
        // show that the window answers during the read.
        if (!reading || window_answered.available() > 0) {
            return;
        }
        if (paints.count == 0) {
            // Repeated on each tick until a paint arrives. Qt does not add the same filter twice,
            // so a paint is not counted double.
            window.listview_files_conc->viewport()->installEventFilter(&paints);
            window.listview_files_conc->viewport()->update();
            return;
        }
        // The popup may come up later than the first paint, so the next ticks keep looking. Its
        // texts are copied while it is up, and then the read is released.
        if (VeldranExportProgressPopup *progress = shown_progress(window)) {
            progress_title = progress->title_label->text();
            progress_status = progress->status_label->text();
            window_answered.release();
        }
    });
    read_poll.start();
    // Returns when the project is open or refused. The dialog, the held read and both timers run
    // inside this call.
    window.actionOpen->trigger();
    read_poll.stop();
    dialog_poll.stop();
    window.listview_files_conc->viewport()->removeEventFilter(&paints);

    QVERIFY(answered);
    QVERIFY(off_interface_thread);
    QVERIFY(paints.count > 0);
    QCOMPARE(progress_title, QStringLiteral("Opening Project"));
    QCOMPARE(progress_status, QStringLiteral("Reading \u201cStudy.veldran\u201d\u2026"));
    // Tried repeatedly, as the popup may be hidden a little after the open has returned.
    QTRY_VERIFY(shown_progress(window) == nullptr);
    QCOMPARE(window.listview_files_conc->count(), 1);
    QCOMPARE(*window.shared_state.veldran_file_name, file);
    QCOMPARE(window.recent_projects().value(0), file);
    QCOMPARE(window.lineEdit->text(), QStringLiteral("saved"));
    QCOMPARE(window.project_part().project_upgraded_from, std::optional<int>(0));
}

void TestProjectCommands::what_the_user_does_while_an_open_reads_data()
{
    QTest::addColumn<QString>("action");
    // The open stops, its read with it, and nothing of it goes on screen.
    QTest::newRow("closes the window") << "close";
    // The open stops as at a close, and the window stays as it was.
    QTest::newRow("cancels the open") << "cancel";
    // Each of these would replace or add to the project the open is about to replace: it
    // is refused, and the open goes on.
    QTest::newRow("opens another project") << "open";
    QTest::newRow("starts a new project") << "new";
    QTest::newRow("adds text files") << "import";
    QTest::newRow("adds a pasted text") << "paste";
}

void TestProjectCommands::what_the_user_does_while_an_open_reads()
{
    QFETCH(QString, action);
    write_project(path("Study.veldran"), QStringLiteral("Interview.txt"));
    write_project(path("Other.veldran"), QStringLiteral("Other.txt"));
    QFile text(path("Added.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("[S1] added words\n");
    text.close();
    HeldOpenWindow window;
    watch(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Remembered so that an open given up on can be shown to have left no entry in the list.
    const QStringList recent = window.recent_projects();
    bool acted = false;
    QTimer read_poll;
    read_poll.setInterval(10);
    bool reading = false;
    connect(&read_poll, &QTimer::timeout, &window, [&] {
        // The permit can be taken once, so `reading` keeps the fact for later ticks. The cancel
        // row needs it, as it goes on waiting for the popup.
        reading = reading || window.started.tryAcquire();
        if (!reading) {
            return;
        }
        if (action == QLatin1String("cancel")) {
            // The progress shows once the read has taken a moment.
            VeldranExportProgressPopup *progress = shown_progress(window);
            if (progress == nullptr) {
                return;
            }
            // Stopped before the click: handling it may run events, and another tick would act a
            // second time.
            read_poll.stop();
            acted = true;
            QTest::mouseClick(progress->cancel_button, Qt::LeftButton);
            return;
        }
        read_poll.stop();
        acted = true;
        if (action == QLatin1String("close")) {
            // No permit is given here or for cancel. The read has to end through its cancel event,
            // which stop_asked confirms afterwards.
            QVERIFY(window.close());
            return;
        }
        if (action == QLatin1String("open")) {
            // Called while the first load_state() is still running further up the stack; it has to
            // return false at once and not wait for that open.
            QVERIFY(!window.load_state(path("Other.veldran")));
        } else if (action == QLatin1String("new")) {
            window.actionNew->trigger();
        } else if (action == QLatin1String("import")) {
            QVERIFY(!window.start_file_import({path("Added.txt")}));
        } else {
            QVERIFY(!window.start_pasted_import(false, false, QStringLiteral("Pasted.txt"),
                                                QStringLiteral("[S1] pasted words")));
        }
        // The refused command is over, so the held read may finish and the first open can succeed.
        window.release.release();
    });
    read_poll.start();
    // Serves events while it waits for the reading thread, which is what lets read_poll tick and
    // the user's action happen inside this call.
    const bool opened = window.load_state(path("Study.veldran"));
    read_poll.stop();
    // Without this a read that ended before the action would pass for one that withstood it.
    QVERIFY(acted);

    if (action == QLatin1String("cancel")) {
        QVERIFY(!opened);
        QVERIFY(window.stop_asked);
        QVERIFY(window.isVisible());
        QCOMPARE(window.listview_files_conc->count(), 0);
        QVERIFY(!window.shared_state.veldran_file_name.has_value());
        QCOMPARE(window.recent_projects(), recent);
        QTRY_VERIFY(shown_progress(window) == nullptr);
        // Given up on once, the same file still opens.
        window.release.release();
        QVERIFY(window.load_state(path("Study.veldran")));
        QCOMPARE(window.listview_files_conc->count(), 1);
        return;
    }
    if (action == QLatin1String("close")) {
        QVERIFY(!opened);
        QVERIFY(window.stop_asked);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.listview_files_conc->count(), 0);
        // The name is taken over when an open succeeds and not when it begins, so a window closed
        // in between has none.
        QVERIFY(!window.shared_state.veldran_file_name.has_value());
        QCOMPARE(window.recent_projects(), recent);
        QVERIFY(shown_progress(window) == nullptr);
        return;
    }
    QVERIFY(opened);
    // A refusal has to tell the user why; the same message serves the open, new, import and paste
    // rows.
    QVERIFY(toasts_.contains(QStringLiteral("A project is being opened. Try again once it is open.")));
    QCOMPARE(*window.shared_state.veldran_file_name, path("Study.veldran"));
    // Holds the one text of Study.veldran: nothing of the refused import or paste was kept back
    // and added after the open.
    QCOMPARE(window.shared_state.combined_files_lines->file_names(), QStringList{QStringLiteral("Interview.txt")});
    QCOMPARE(window.listview_files_conc->count(), 1);
    QVERIFY(!window.shared_state.project_dirty);
    // Once it is open, the same command goes through.
    window.release.release();
    QVERIFY(window.load_state(path("Other.veldran")));
    QCOMPARE(window.shared_state.combined_files_lines->file_names(), QStringList{QStringLiteral("Other.txt")});
}

void TestProjectCommands::a_save_over_a_file_changed_on_disk_asks_first_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer");  // empty: no question
    // Whether the file ends up with this window's text. If not, the other writer's text must still
    // be there.
    QTest::addColumn<bool>("written");
    QTest::newRow("unchanged") << "none" << QString() << true;
    // Each window saves the whole project over the file: the later save would drop the
    // other window's work without a word.
    QTest::newRow("another window saved it, kept") << "window"
                                                   << "Cancel" << false;
    QTest::newRow("another window saved it, replaced") << "window"
                                                       << "Save Anyway" << true;
    QTest::newRow("another program wrote into it") << "in place"
                                                   << "Cancel" << false;
    // Nothing is there to lose.
    QTest::newRow("deleted") << "deleted" << QString() << true;
    // The window's own save is the file it knows.
    QTest::newRow("saved by this window since") << "own save" << QString() << true;
}

void TestProjectCommands::a_save_over_a_file_changed_on_disk_asks_first()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(bool, written);
    const QString file = path("Study.veldran");
    write_project(file, QStringLiteral("Interview.txt"));
    Main window;
    watch(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load_state(file));

    // Lives to the end of the test, so the other window still has the project open while this one
    // saves.
    std::unique_ptr<Main> other;
    if (change == QLatin1String("window")) {
        other = std::make_unique<Main>();
        watch(*other);
        // Asked by the other window, since the first one already holds the project's lock.
        script_->expect("VeldranDecisionPrompt", "Project Open in Another Window", PromptScript::click("Open Anyway"));
        QVERIFY(other->load_state(file));
        other->lineEdit->setText(QStringLiteral("other's"));
        QVERIFY(other->save(false, true));
    } else if (change == QLatin1String("in place")) {
        veldran::Database database(file);
        veldran::Statement statement =
            database.prepare("UPDATE project_state SET value_json = '\"other''s\"' WHERE key = 'lineEdit'");
        statement.execute();
    } else if (change == QLatin1String("deleted")) {
        // The save then has to create the file anew, without asking.
        QVERIFY(QFile::remove(file));
    } else if (change == QLatin1String("own save")) {
        // A different text from the last edit, so that "mine" on disk can only come from the
        // second save.
        window.lineEdit->setText(QStringLiteral("first"));
        QVERIFY(window.save(false, true));
    }

    // Makes the window dirty again in every row, the one that has just saved included.
    window.lineEdit->setText(QStringLiteral("mine"));
    if (!answer.isEmpty()) {
        script_->expect("VeldranDecisionPrompt", "Project Changed on Disk", PromptScript::click(answer));
    }
    window.actionSave->trigger();
    // The result is left unchecked, because in the rows answered with "Cancel" no save is
    // expected.
    window.project_part().wait_for_manual_save();
    // Comes before the contents are compared, so that a question missing or asked out of turn is
    // reported as such and not as a wrong text in the file.
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join("; ")));
    // In the "window" change answered with "Cancel" the file still says other's; answered with
    // "Save Anyway" it says mine.
    QCOMPARE(storage::load_project(file).project_state["lineEdit"], ordered_json(written ? "mine" : "other's"));
    // A declined save leaves the window dirty, so the user's edit is still known to be unsaved.
    QCOMPARE(window.shared_state.project_dirty, !written);
}

// The .moc include that follows holds the generated code for the Q_OBJECT class defined above.
QTEST_MAIN(TestProjectCommands)
#include "test_project_commands.moc"
