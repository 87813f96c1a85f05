#include "analysis/corpus/corpus_table.h"
#include "entry/release_smoke_test.h"
#include "entry/veldran_application.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/import/import_area.h"
#include "window/import/import_part.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The release smoke test as a release check runs it: the built program with
// VELDRAN_RELEASE_SMOKE_TEST in fresh home, configuration, data and cache folders, judged
// by its exit code and standard error alone. A hang would fail the wait, not the test run.
class TestReleaseSmokeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void passes_and_ends_with_zero();
    void failures_end_with_one_and_say_why_data();
    void failures_end_with_one_and_say_why();
    void only_the_exact_value_one_turns_it_on_data();
    void only_the_exact_value_one_turns_it_on();
    void in_process_run_imports_once_and_closes_quietly();

private:
    struct Run {
        bool finished = false;
        int exit_code = -1;
        qint64 elapsed_ms = 0;
        QString standard_error;
    };
    // Starts the program in its own folders and waits up to `wait_ms` for it to end; a
    // program still running then is killed and reported as not finished.
    Run run_program(const QString &smoke_value, const QStringList &arguments, int wait_ms);
    QString write_project(const QString &text_name, const QStringList &lines);

    std::unique_ptr<QTemporaryDir> home_;
};

void TestReleaseSmokeTest::initTestCase()
{
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    qputenv("HOME", QFile::encodeName(home_->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_->filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home_->filePath(QStringLiteral("cache"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home_->filePath(QStringLiteral("recovery"))));
    veldran_init_resources();
}

TestReleaseSmokeTest::Run TestReleaseSmokeTest::run_program(const QString &smoke_value, const QStringList &arguments,
                                                            int wait_ms)
{
    QTemporaryDir folders;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folders.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folders.filePath(QStringLiteral("cache")));
    environment.remove(QStringLiteral("VELDRAN_RECOVERY_DIR"));
    environment.insert(QStringLiteral("VELDRAN_RELEASE_SMOKE_TEST"), smoke_value);
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(VELDRAN_EXECUTABLE), arguments);
    Run run;
    if (!program.waitForStarted(10000)) {
        return run;
    }
    run.finished = program.waitForFinished(wait_ms);
    run.elapsed_ms = clock.elapsed();
    if (!run.finished) {
        // Ended as a session's end would end it, so it leaves nothing behind.
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(10000);
        }
    } else if (program.exitStatus() == QProcess::NormalExit) {
        run.exit_code = program.exitCode();
    }
    run.standard_error = QString::fromUtf8(program.readAllStandardError());
    return run;
}

QString TestReleaseSmokeTest::write_project(const QString &text_name, const QStringList &lines)
{
    veldran::storage::ProjectPayload payload;
    payload.corpus_rows = veldran::build_corpus_rows(text_name, lines);
    payload.file_names = QStringList{text_name};
    payload.speaker_names = payload.corpus_rows.speaker_codes();
    const QString path = home_->filePath(text_name + QStringLiteral(".veldran"));
    veldran::storage::save_project(path, payload);
    return path;
}

void TestReleaseSmokeTest::passes_and_ends_with_zero()
{
    const Run run = run_program(QStringLiteral("1"), {}, 15000);
    QVERIFY2(run.finished, qPrintable(run.standard_error));
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(!run.standard_error.contains(QStringLiteral("smoke test failed")), qPrintable(run.standard_error));
    QVERIFY2(!run.standard_error.contains(QStringLiteral("uncaught")), qPrintable(run.standard_error));
}

void TestReleaseSmokeTest::failures_end_with_one_and_say_why_data()
{
    QTest::addColumn<QString>("text_name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    // The import adds its row to the opened project's three.
    QTest::newRow("project of several rows")
        << QStringLiteral("Interview") << QStringList{"[A] one", "[B] two", "[A] three"}
        << QStringLiteral("Compiled import smoke test produced wrong data");
    // The pasted text repeats this one's content, so the import stops at the duplicate
    // question, which nobody answers: it is still running at the deadline.
    QTest::newRow("import held past the deadline")
        << QStringLiteral("Earlier") << QStringList{"[TEST] Compiled callback check."}
        << QStringLiteral("Compiled import smoke test timed out");
}

void TestReleaseSmokeTest::failures_end_with_one_and_say_why()
{
    QFETCH(QString, text_name);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    const QString project = write_project(text_name, lines);
    const Run run = run_program(QStringLiteral("1"), {project}, 15000);
    QVERIFY2(run.finished, qPrintable(run.standard_error));
    QCOMPARE(run.exit_code, 1);
    QVERIFY2(run.standard_error.contains(message), qPrintable(run.standard_error));
    // The project is opened, not changed: the failed run saved nothing over it.
    veldran::storage::ProjectPayload reloaded = veldran::storage::load_project(project);
    QCOMPARE(static_cast<int>(reloaded.corpus_rows.row_count()), lines.size());
}

void TestReleaseSmokeTest::only_the_exact_value_one_turns_it_on_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("true") << QStringLiteral("true");
    QTest::newRow("yes") << QStringLiteral("yes");
    QTest::newRow("1 with spaces") << QStringLiteral(" 1 ");
    QTest::newRow("empty") << QString();
}

void TestReleaseSmokeTest::only_the_exact_value_one_turns_it_on()
{
    QFETCH(QString, value);
    // Without the test nothing closes the window, so the program is still running long
    // after the smoke test would have ended it.
    const Run run = run_program(value, {}, 3000);
    QVERIFY2(!run.finished, qPrintable(run.standard_error));
}

void TestReleaseSmokeTest::in_process_run_imports_once_and_closes_quietly()
{
    int argc = 1;
    char program[] = "veldran";
    char *argv[] = {program, nullptr};
    VeldranApplication app(argc, argv);
    Main window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool summary_shown = false;
    window.import_part().import_area().summary_handler() = [&summary_shown](const std::vector<Main::ImportOutcome> &,
                                                                            bool) { summary_shown = true; };
    const double before = veldran::release_smoke::steady_seconds();
    run_release_smoke_test(window);
    // The run replaced the summary by one that shows nothing.
    window.import_part().import_area().summary_handler()({}, true);
    QVERIFY(!summary_shown);
    QVERIFY(window.import_part()._release_smoke_deadline >= before + 10.0);
    QVERIFY(window.import_part()._release_smoke_deadline <= veldran::release_smoke::steady_seconds() + 10.0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 12000);
    QCOMPARE(static_cast<int>(window.shared_state.combined_files_lines->row_count()), 1);
    QCOMPARE(window.shared_state.combined_files_lines->file_name(0), QStringLiteral("Release Smoke Test"));
    QCOMPARE(window.shared_state.combined_files_lines->current_line(0),
             QStringLiteral("[TEST] Compiled callback check."));
    QVERIFY(!window.shared_state.project_dirty);
    QCOMPARE(app.uncaught_error_count(), 0);
}

int main(int argc, char *argv[])
{
    // No application object here: the in-process test makes its own.
    TestReleaseSmokeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_release_smoke_test.moc"
