// The full and the fast save: a failure at any step leaves the destination byte for byte
// as it was and no temporary file behind; the fast save's identity test; what each save
// keeps of the files it replaces; and when the clipboard source is closed.

#include "project_fixtures.h"
#include "storage/save_steps.h"
#include "storage/storage_files.h"
#include "support/file_size_limit.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

// QtTest can hold a SaveStep in a data column only once it is a metatype, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(veldran::storage::SaveStep)

namespace {

// Makes one step fail while it is in scope.
class FailingStep {
public:
    explicit FailingStep(SaveStep failing)
    {
        set_save_step_hook([failing, this](SaveStep step) {
            // Recorded before the throw, so the failing step is itself the last entry of reached.
            reached.push_back(step);
            if (step == failing) {
                throw FileSystemError("injected failure", EIO);
            }
        });
    }
    // The hook holds a pointer to this object, so it must be gone before the object is.
    ~FailingStep() { set_save_step_hook(nullptr); }
    // A copy would leave the hook recording into the first object, and destroying either one would
    // remove the hook for both.
    FailingStep(const FailingStep &) = delete;
    FailingStep &operator=(const FailingStep &) = delete;

    std::vector<SaveStep> reached;
};

unsigned mode_of(const QString &path)
{
    // Zeroed first, so a path that stat() cannot read gives mode 0 and no leftover value.
    struct stat status {};
    ::stat(path.toLocal8Bit().constData(), &status);
    // The mask drops the file type bits and keeps the permissions, so the result compares directly
    // with values such as 0600.
    return status.st_mode & 07777;
}

// Replaces groups, clipboard rows and state but leaves names and lines alone, so the fast save can
// still reuse a file made from the same base. The "changed" entry is what the tests look for to
// tell the new state from the old.
ProjectPayload changed_light_state(const ProjectPayload &base)
{
    ProjectPayload payload = base;
    payload.file_merges = {ordered_json{{"members", {"interview one.txt"}}, {"display_name", "new group"}}};
    payload.speaker_merges.clear();
    payload.clipboard_rows = std::make_shared<ClipboardRowList>(std::vector<ordered_json>{ordered_json("new row")});
    payload.project_state = ordered_json{{"workspace_state_version", 2}, {"changed", true}};
    return payload;
}

}  // namespace

class VdnSaveTest : public QObject {
    Q_OBJECT

    ScratchFolders folders_;

    // A fresh folder holding an existing project "p.veldran".
    QString existing_project()
    {
        // Having the folder to itself lets a test compare the complete folder listing and so
        // notice any file left behind.
        const QString path = QDir(folders_.fresh()).filePath(QStringLiteral("p.veldran"));
        save_project(path, small_payload());
        return path;
    }

    static void add_steps(const std::vector<SaveStep> &steps)
    {
        QTest::addColumn<SaveStep>("step");
        for (const SaveStep step : steps) {
            QTest::addRow("step %d", static_cast<int>(step)) << step;
        }
    }

private slots:
    // QtTest runs this after each test function, also when a failed check has returned early. A
    // hook set directly, as in permissions(), refers to local variables of that test and must not
    // last into the next one.
    void cleanup() { set_save_step_hook(nullptr); }

    void a_failing_step_of_the_full_save_changes_nothing_data()
    {
        // The step sync_folder is left out because its failure does not fail a save.
        add_steps({SaveStep::connect, SaveStep::create_schema, SaveStep::write_payload, SaveStep::commit,
                   SaveStep::close_connection, SaveStep::sync_file, SaveStep::validate, SaveStep::rename});
    }
    void a_failing_step_of_the_full_save_changes_nothing()
    {
        QFETCH(SaveStep, step);
        const QString path = existing_project();
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray before = file_bytes(path);
        ProjectPayload payload = changed_light_state(small_payload());
        auto clipboard = std::make_shared<CountingClipboard>(std::vector<ordered_json>{ordered_json(1)});
        payload.clipboard_rows = clipboard;
        // Created only after existing_project(), which saves as well and would otherwise run into
        // the injected failure.
        FailingStep failing(step);
        try {
            save_project(path, payload);
            QFAIL("saved");
        } catch (const FileSystemError &error) {
            QCOMPARE(std::string(error.what()), std::string("injected failure"));
        }
        // Shows that the step was really reached and that no further step was reported after the
        // failure.
        QCOMPARE(failing.reached.back(), step);
        QCOMPARE(file_bytes(path), before);
        // The listing includes hidden names, so a leftover temporary file would show up here.
        QCOMPARE(folder_entries(folder), QStringList{"p.veldran"});
        QCOMPARE(clipboard->closes, 1);
    }

    // A disk that fills while SQLite writes (here a file size limit, which fails the
    // writes alike) leaves SQLite's journal beside the temporary file: it goes with it.
    void a_save_that_runs_out_of_room_leaves_only_the_project()
    {
        const QString path = existing_project();
        const QByteArray before = file_bytes(path);
        ProjectPayload payload = small_payload();
        std::vector<ordered_json> rows;
        // 40000 rows with over 200 characters each make more than 8 million bytes, well above the
        // limit of 3 MiB (3145728 bytes) set below.
        for (int row = 0; row < 40000; ++row) {
            rows.push_back(ordered_json{{"values",
                                         {"ANN", std::string(200, 'x') + std::to_string(row), "hello", "",
                                          "interview one.txt", std::to_string(row)}}});
        }
        payload.clipboard_rows = std::make_shared<storage::ClipboardRowList>(std::move(rows));
        veldran::test::FileSizeLimit limit(3 * 1024 * 1024);
        // Without a working limit the save would simply succeed and the shortage of room would not
        // be tried at all.
        QVERIFY(limit.active());
        bool failed = false;
        try {
            save_project(path, payload);
        } catch (const std::exception &) {
            // The failure is only noted here and checked after the limit is lifted, so that the
            // checks themselves do not run under it. The type of the exception is left open.
            failed = true;
        }
        limit.lift();
        QVERIFY(failed);
        QCOMPARE(file_bytes(path), before);
        QCOMPARE(folder_entries(QFileInfo(path).absolutePath()), QStringList{"p.veldran"});
    }

    // A save killed part way leaves its hidden file and journal behind: the next save of
    // the project removes them, but not a save's that is still running (its file is held),
    // one just begun, nor another project's.
    void a_later_save_removes_what_a_killed_save_left_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::newRow("full save") << false;
        QTest::newRow("fast save") << true;
    }
    void a_later_save_removes_what_a_killed_save_left()
    {
        QFETCH(bool, fast);
        const QString path = existing_project();
        const QDir folder = QFileInfo(path).absoluteDir();
        const auto leave = [&folder](const QString &name, bool old) {
            const QString file = folder.filePath(name);
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write("partial");
            out.close();
            if (old) {
                // Ten minutes back, to count as old. The file is closed before its time is set,
                // since writing out buffered data later would make it look new again.
                const time_t when = ::time(nullptr) - 600;
                const utimbuf times{when, when};
                ::utime(QFile::encodeName(file).constData(), &times);
            }
            return file;
        };
        const QString hex(32, QLatin1Char('a'));
        // Five files, each a case of its own: an old one and its journal, which must go; a new one
        // (b), an old one that is locked (c) and an old one of the project q, which must stay.
        leave(QStringLiteral(".p.") + hex + QStringLiteral(".saving.veldran"), true);
        leave(QStringLiteral(".p.") + hex + QStringLiteral(".saving.veldran-journal"), true);
        leave(QStringLiteral(".p.") + QString(32, QLatin1Char('b')) + QStringLiteral(".saving.veldran"), false);
        const QString running =
            leave(QStringLiteral(".p.") + QString(32, QLatin1Char('c')) + QStringLiteral(".saving.veldran"), true);
        leave(QStringLiteral(".q.") + hex + QStringLiteral(".saving.veldran"), true);
        const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        // The lock belongs to this opening of the file and not to the process, so the save meets
        // it when it opens the file itself, just as it would meet the lock of another process. It
        // has to be held until the save has returned.
        QCOMPARE(::flock(held, LOCK_SH), 0);
        if (fast) {
            QVERIFY(save_project_from_existing(path, path, changed_light_state(load_project(path))));
        } else {
            save_project(path, changed_light_state(small_payload()));
        }
        ::close(held);
        // In the order of the listing, which is compared as a whole: the three hidden files first,
        // then the project.
        const QStringList expected{
            QStringLiteral(".p.") + QString(32, QLatin1Char('b')) + QStringLiteral(".saving.veldran"),
            QStringLiteral(".p.") + QString(32, QLatin1Char('c')) + QStringLiteral(".saving.veldran"),
            QStringLiteral(".q.") + hex + QStringLiteral(".saving.veldran"), QStringLiteral("p.veldran")};
        QCOMPARE(folder_entries(folder.path()), expected);
        QCOMPARE(load_project(path).project_state["changed"], ordered_json(true));
    }

    void a_failing_step_of_the_fast_save_changes_nothing_data()
    {
        // Steps of its own stand where the full save creates the schema and writes the payload:
        // the source is validated and copied, its names are read and only the light parts are
        // written.
        add_steps({SaveStep::validate_source, SaveStep::copy_source, SaveStep::connect, SaveStep::read_names,
                   SaveStep::write_extras, SaveStep::commit, SaveStep::close_connection, SaveStep::sync_file,
                   SaveStep::validate, SaveStep::rename});
    }
    void a_failing_step_of_the_fast_save_changes_nothing()
    {
        QFETCH(SaveStep, step);
        const QString path = existing_project();
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray before = file_bytes(path);
        // The project is loaded before the failing step is set up. Source and destination are the
        // same file here, so the unchanged bytes hold for both.
        ProjectPayload payload = changed_light_state(load_project(path));
        auto clipboard = std::make_shared<CountingClipboard>(std::vector<ordered_json>{ordered_json(1)});
        payload.clipboard_rows = clipboard;
        FailingStep failing(step);
        QVERIFY_EXCEPTION_THROWN(save_project_from_existing(path, path, payload), FileSystemError);
        QCOMPARE(failing.reached.back(), step);
        QCOMPARE(file_bytes(path), before);
        QCOMPARE(folder_entries(folder), QStringList{"p.veldran"});
        // The fast save leaves the source to the snapshot save, which closes it.
        QCOMPARE(clipboard->closes, 0);
    }

    void a_folder_that_cannot_be_synced_does_not_fail_a_save()
    {
        const QString path = existing_project();
        FailingStep failing(SaveStep::sync_folder);
        save_project(path, changed_light_state(small_payload()));
        QCOMPARE(load_project(path).project_state["changed"], ordered_json(true));
        QVERIFY(save_project_from_existing(path, path, changed_light_state(load_project(path))));
        // The last step recorded is the one that threw, so the fast save got through in spite of
        // the failure and not because the step was skipped.
        QCOMPARE(failing.reached.back(), SaveStep::sync_folder);
    }

    void missing_folders_are_created()
    {
        // Two folder levels are missing, so creating just the last one would not be enough.
        const QString path = folders_.file(QStringLiteral("new/deeper/p.veldran"));
        save_project(path, small_payload());
        QCOMPARE(load_project(path).file_names, small_payload().file_names);
        const QString copy = folders_.file(QStringLiteral("other/p.veldran"));
        QVERIFY(save_project_from_existing(path, copy, load_project(path)));
        QCOMPARE(file_bytes(copy).size(), file_bytes(path).size());
    }

    void a_folder_that_cannot_be_created_leaves_the_clipboard_open()
    {
        // An ordinary file stands where a folder is needed, so creating the folder has to fail.
        const QString blocker = folders_.file(QStringLiteral("a file"));
        write_bytes(blocker, "x");
        ProjectPayload payload = small_payload();
        auto clipboard = std::make_shared<CountingClipboard>(std::vector<ordered_json>{});
        payload.clipboard_rows = clipboard;
        QVERIFY_EXCEPTION_THROWN(save_project(blocker + QStringLiteral("/p.veldran"), payload), FileSystemError);
        // Here the save gives up before it takes charge of the clipboard source, which stays open
        // for the caller. Once the steps have begun, a failing full save closes it, as the test of
        // its steps checks.
        QCOMPARE(clipboard->closes, 0);
    }

    void a_clipboard_source_is_walked_once_and_closed_once()
    {
        const QString path = existing_project();
        ProjectPayload payload = small_payload();
        auto clipboard =
            std::make_shared<CountingClipboard>(std::vector<ordered_json>{ordered_json("a"), ordered_json{{"b", 2}}});
        payload.clipboard_rows = clipboard;
        save_project(path, payload);
        // The counts are checked before the last line, which reads the same source once more to
        // compare the rows.
        QCOMPARE(clipboard->walks, 1);
        QCOMPARE(clipboard->closes, 1);
        QCOMPARE(clipboard_list(load_project(path).clipboard_rows), clipboard_list(clipboard));
    }

    void fast_save_identity_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<bool>("reused");
        // These must equal the names in small_payload(), the project that is saved as the source,
        // or the first row would no longer be a match.
        const QStringList files{"interview one.txt", "Interview two.docx"};
        const QStringList speakers{"ANN", "BOB"};
        QTest::newRow("same lists") << files << speakers << true;
        QTest::newRow("files in another order") << QStringList{files.at(1), files.at(0)} << speakers << false;
        QTest::newRow("one file more") << (files + QStringList{"third"}) << speakers << false;
        QTest::newRow("one file fewer") << QStringList{files.at(0)} << speakers << false;
        // Names must match character for character: a change of letter case or a trailing blank is
        // enough to refuse the reuse.
        QTest::newRow("a name in other letter case")
            << QStringList{files.at(0), QStringLiteral("interview two.docx")} << speakers << false;
        QTest::newRow("a name with a trailing blank")
            << QStringList{files.at(0), files.at(1) + QLatin1Char(' ')} << speakers << false;
        QTest::newRow("one speaker differs") << files << QStringList{"ANN", "BOb"} << false;
        QTest::newRow("speakers in another order") << files << QStringList{"BOB", "ANN"} << false;
        QTest::newRow("no speakers") << files << QStringList{} << false;
    }
    void fast_save_identity()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, speakers);
        QFETCH(bool, reused);
        const QString source = existing_project();
        const QString folder = QFileInfo(source).absolutePath();
        const QString destination = QDir(folder).filePath(QStringLiteral("copy.veldran"));
        // Not a project at all, so the bytes show whether a refused fast save touched the
        // destination.
        write_bytes(destination, "old destination");
        ProjectPayload payload = changed_light_state(small_payload());
        payload.file_names = files;
        payload.speaker_names = speakers;
        // Differing names are answered with false and not with an exception, and the destination
        // then stays as it was.
        QCOMPARE(save_project_from_existing(source, destination, payload), reused);
        if (reused) {
            QCOMPARE(load_project(destination).project_state["changed"], ordered_json(true));
        } else {
            QCOMPARE(file_bytes(destination), QByteArray("old destination"));
        }
        QCOMPARE(folder_entries(folder), (QStringList{"copy.veldran", "p.veldran"}));
    }

    void an_empty_project_is_reused()
    {
        const QString path = folders_.file(QStringLiteral("empty.veldran"));
        save_project(path, ProjectPayload());
        // Two empty lists count as equal, so having no names is not mistaken for a mismatch.
        QVERIFY(save_project_from_existing(path, path, changed_light_state(ProjectPayload())));
        QCOMPARE(load_project(path).file_merges.size(), std::size_t(1));
    }

    void a_source_that_is_not_current_is_an_error_not_a_mismatch()
    {
        const QString source = existing_project();
        {
            // The inner block closes the connection, so the change is complete before the save
            // opens the file.
            Database database(source);
            database.exec("PRAGMA user_version = 2");
        }
        const QString destination = folders_.file(QStringLiteral("never written.veldran"));
        try {
            // The names match the source, so only its version, 2 where 1 is current, can stop the
            // save. That is thrown, which keeps false for differing names.
            save_project_from_existing(source, destination, small_payload());
            QFAIL("saved");
        } catch (const UnsupportedVdnVersionError &error) {
            QCOMPARE(error.version(), 2);
        }
        QVERIFY(!QFileInfo::exists(destination));
        QCOMPARE(folder_entries(QFileInfo(source).absolutePath()), QStringList{"p.veldran"});
    }

    void the_fast_save_keeps_what_it_does_not_rewrite()
    {
        const QString source = existing_project();
        {
            Database database(source);
            // An extra row that no payload holds: it can reach the destination only if the
            // metadata is copied from the source.
            database.exec("INSERT INTO metadata(key, value) VALUES ('note', 'kept')");
        }
        QVERIFY(::chmod(source.toLocal8Bit().constData(), 0640) == 0);
        const QString destination = QDir(QFileInfo(source).absolutePath()).filePath(QStringLiteral("d.veldran"));
        save_project(destination, ProjectPayload());
        // The two modes differ from each other and from the 0600 of a new project, so the result
        // tells which file the permissions were taken from.
        QVERIFY(::chmod(destination.toLocal8Bit().constData(), 0604) == 0);
        const ProjectPayload payload = changed_light_state(load_project(source));
        QVERIFY(save_project_from_existing(source, destination, payload));
        // As the complete save: the permissions of the file replaced, not the source's.
        QCOMPARE(mode_of(destination), 0604u);
        QCOMPARE(query_rows(destination, "SELECT key, value FROM metadata ORDER BY rowid"),
                 QStringLiteral("format|VELDRAN; schema_version|1; note|kept"));
        QCOMPARE(query_integer(destination, "PRAGMA application_id"), std::int64_t(APPLICATION_ID));
        // The destination was saved as an empty project, so the three lines can only come from the
        // source.
        QCOMPARE(query_rows(destination, "SELECT count(*) FROM transcript_lines"), QStringLiteral("3"));
        const ProjectPayload loaded = load_project(destination);
        QCOMPARE(loaded.corpus_rows.rows(), small_payload().corpus_rows.rows());
        QCOMPARE(loaded.file_merges, (std::vector<ordered_json>{ordered_json{{"members", {"interview one.txt"}},
                                                                             {"display_name", "new group"}}}));
        QVERIFY(loaded.speaker_merges.empty());
    }

    void permissions_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("full save over a read-only project") << false << 0444u;
        QTest::newRow("full save over a shared project") << false << 0664u;
        QTest::newRow("fast save from a read-only project") << true << 0444u;
        QTest::newRow("fast save from a private project") << true << 0600u;
    }
    void permissions()
    {
        QFETCH(bool, fast);
        QFETCH(unsigned, mode);
        const QString path = existing_project();
        QVERIFY(::chmod(path.toLocal8Bit().constData(), mode) == 0);
        // While it is written the temporary file is its owner's alone and writable, so
        // that SQLite can write it whatever permissions the project has.
        std::vector<unsigned> writing_modes;
        set_save_step_hook([&](SaveStep step) {
            // At the commit the temporary file exists and has not yet been renamed. The suffix
            // test leaves out SQLite's journal, whose name goes on with "-journal".
            if (step == SaveStep::commit) {
                for (const QString &entry : folder_entries(QFileInfo(path).absolutePath())) {
                    if (entry.endsWith(QLatin1String(".saving.veldran"))) {
                        writing_modes.push_back(mode_of(QDir(QFileInfo(path).absolutePath()).filePath(entry)));
                    }
                }
            }
        });
        if (fast) {
            QVERIFY(save_project_from_existing(path, path, changed_light_state(load_project(path))));
        } else {
            save_project(path, changed_light_state(small_payload()));
        }
        // One entry means that one commit was seen with one temporary file beside the project. The
        // project's own mode, 0444 for instance, returns only once the writing is over.
        QCOMPARE(writing_modes, std::vector<unsigned>{0600u});
        QCOMPARE(mode_of(path), mode);
        QCOMPARE(load_project(path).project_state["changed"], ordered_json(true));
    }

    void a_new_project_is_its_owners_alone()
    {
        const QString path = folders_.file(QStringLiteral("brand new.veldran"));
        // Under this mask an ordinary new file would get 0644 (0666 without 022), so 0600 has to
        // come from the save. The old mask is put back before the check, which may end the test
        // early.
        const mode_t mask = ::umask(022);
        save_project(path, small_payload());
        ::umask(mask);
        QCOMPARE(mode_of(path), 0600u);
    }

    void a_fast_save_over_its_own_source_while_reading_the_saved_clipboard_rows()
    {
        const QString path = existing_project();
        const ProjectPayload loaded = load_project(path, LoadOptions{true});
        // The rows must be the kind that reads from the project file and not a list in memory, or
        // saving over that file would be no special case.
        QVERIFY(std::dynamic_pointer_cast<ProjectClipboardRows>(loaded.clipboard_rows));
        // The copy shares the clipboard source with the loaded payload, so the rows are read from
        // the very file that the save replaces.
        ProjectPayload payload = loaded;
        payload.project_state["changed"] = true;
        QVERIFY(save_project_from_existing(path, path, payload));
        const ProjectPayload after = load_project(path);
        QCOMPARE(clipboard_list(after.clipboard_rows), clipboard_list(small_payload().clipboard_rows));
        QCOMPARE(after.project_state["changed"], ordered_json(true));
        QCOMPARE(folder_entries(QFileInfo(path).absolutePath()), QStringList{"p.veldran"});
        // The full save over the same file streams the rows as well.
        payload = load_project(path, LoadOptions{true});
        save_project(path, payload);
        QCOMPARE(clipboard_list(load_project(path).clipboard_rows), clipboard_list(small_payload().clipboard_rows));
    }
};

QTEST_GUILESS_MAIN(VdnSaveTest)
#include "test_vdn_save.moc"
