// The program started as `main` starts it, in child processes with their own home, made
// to fail in each way a run can end badly: an error thrown in a timer slot (recorded, the
// loop goes on), one thrown on a worker thread (recorded, then the process ends), a
// segmentation fault and kills at seeded moments (nothing written; the marker left behind
// becomes "Unexpected shutdown" at the next start). Then the next start offers a report,
// copies it and sends it to a receiver this test runs on 127.0.0.1. A run closed while a
// report waits on a receiver that never answers ends at once, and cleanly.

#include "entry/veldran_application.h"
#include "entry/veldran_startup.h"
#include "resources/veldran_resources.h"
#include "services/outbound_report.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/diagnostics/diagnostics_part.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/services/services_part.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

using veldran::ordered_json;

namespace {

constexpr int kills = 50;

// `service`, when given, is where the child sends reports.
QProcessEnvironment environment_of(const QString &home, const QString &service = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("VELDRAN_DIAGNOSTIC_SERVICE_URL"));
    if (!service.isEmpty()) {
        environment.insert(QStringLiteral("VELDRAN_DIAGNOSTIC_SERVICE_URL"), service);
    }
    return environment;
}

// The children never stop at the crash offer.
void make_home(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/.config/VELDRAN"));
    QFile settings(home + QStringLiteral("/.config/VELDRAN/VELDRAN.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[privacy]\nask_after_crash=false\n");
}

QString diagnostics_folder(const QString &home)
{
    return home + QStringLiteral("/.local/share/Tormel Brackin/VELDRAN/Diagnostics");
}

QStringList crash_files(const QString &home)
{
    return QDir(diagnostics_folder(home) + QStringLiteral("/Crash Reports"))
        .entryList({QStringLiteral("crash-*.json")}, QDir::Files, QDir::Name);
}

ordered_json read_json(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    return veldran::py::loads(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QList<ordered_json> crash_records(const QString &home)
{
    QList<ordered_json> records;
    for (const QString &name : crash_files(home)) {
        records.append(read_json(diagnostics_folder(home) + QStringLiteral("/Crash Reports/") + name));
    }
    return records;
}

int count_reason(const QList<ordered_json> &records, const char *reason)
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [reason](const ordered_json &record) {
        return record.value("reason", std::string()) == reason;
    }));
}

bool temporaries_left(const QString &home)
{
    QDirIterator files(diagnostics_folder(home), {QStringLiteral("*.writing")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    return files.hasNext();
}

// A start in this process, as the next run would make it: it turns what the last run left
// into crash files and then ends its own session normally.
void next_start(const QString &home)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    Main window;
    QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
    window.diagnostics_part().finish_crash_diagnostics_session();
}

void use_data_home(const QString &home)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
}

// Answers every request with an accepted report; `duplicate` says the receiver had it.
class Receiver : public QTcpServer {
public:
    int requests = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            const int length_at = buffer->toLower().indexOf("content-length:");
            const int length =
                length_at < 0
                    ? 0
                    : buffer->mid(length_at + 15, buffer->indexOf('\r', length_at) - length_at - 15).trimmed().toInt();
            if (buffer->size() < end + 4 + length) {
                return;
            }
            ++requests;
            const QByteArray body = "{\"accepted\": true, \"receipt\": \"0123456789abcdef0123456789abcdef\"}";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
};

}  // namespace

class TestCrashDiagnostics : public QObject {
    Q_OBJECT

public:
    static int run_child(VeldranApplication &app, const QString &mode);

private slots:
    void initTestCase();
    void throw_in_a_timer_slot();
    void throw_on_a_worker_thread();
    void segmentation_fault();
    void killed_at_seeded_moments();
    void closed_while_a_report_waits();
    void offer_after_crashed_runs();

private:
    // Runs a child in `home` and waits for it; `kill_after_ms` >= 0 kills it that long
    // after it said it is ready; `service` is where it sends reports; `after_ready_ms`
    // receives how long it ran on after saying so.
    QProcess::ExitStatus run(const QString &home, const QString &mode, int kill_after_ms = -1,
                             const QString &service = QString(), qint64 *after_ready_ms = nullptr);
    QTemporaryDir root_;
};

int TestCrashDiagnostics::run_child(VeldranApplication &app, const QString &mode)
{
    // Armed once the window is shown: its crash session has begun by then. On a busy
    // machine the window's construction can outlast the first timers, and a crash before
    // the session would leave nothing to find.
    auto *arm = new QTimer(&app);
    arm->setInterval(10);
    QObject::connect(arm, &QTimer::timeout, &app, [arm, mode] {
        Main *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<Main *>(widget); main != nullptr && main->isVisible()) {
                window = main;
            }
        }
        if (window == nullptr) {
            return;
        }
        arm->stop();
        if (mode == QLatin1String("slot")) {
            QTimer::singleShot(100, window, [] { throw std::runtime_error("secret words of the user"); });
            QTimer::singleShot(600, window, &QWidget::close);
        } else if (mode == QLatin1String("thread")) {
            QTimer::singleShot(
                100, window, [] { std::thread([] { throw std::length_error("secret words of the user"); }).detach(); });
        } else if (mode == QLatin1String("segv")) {
            QTimer::singleShot(100, window, [] { ::raise(SIGSEGV); });
        } else if (mode == QLatin1String("send")) {
            const ordered_json draft = {{"category", "other"},
                                        {"description", "The counts froze."},
                                        {"steps", ""},
                                        {"reply_email", ""},
                                        {"include_diagnostics", true}};
            if (!window->diagnostics_shared().start_problem_report_send(
                    window->menus_part().menus_area().build_problem_report(draft))) {
                std::_Exit(4);
            }
            QTimer::singleShot(300, window, &QWidget::close);
        } else {
            // Marker writes back to back, so that kills land inside them too; ready once
            // the session writes its marker (start-up may still be under way before).
            auto *busy = new QTimer(window);
            busy->setInterval(0);
            QObject::connect(busy, &QTimer::timeout, window, [window] {
                static bool said = false;
                if (window->diagnostics_shared().refresh_crash_diagnostics_marker() && !said) {
                    said = true;
                    std::fputs("ready\n", stdout);
                    std::fflush(stdout);
                }
            });
            busy->start();
            return;
        }
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    arm->start();
    return run_veldran(app);
}

void TestCrashDiagnostics::initTestCase() { QVERIFY(root_.isValid()); }

QProcess::ExitStatus TestCrashDiagnostics::run(const QString &home, const QString &mode, int kill_after_ms,
                                               const QString &service, qint64 *after_ready_ms)
{
    QProcess child;
    child.setProcessEnvironment(environment_of(home, service));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), mode});
    if (!child.waitForStarted()) {
        return QProcess::CrashExit;
    }
    QByteArray output;
    while (!output.contains("ready\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    QElapsedTimer since_ready;
    since_ready.start();
    if (kill_after_ms >= 0) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kill_after_ms) {
            child.waitForReadyRead(5);
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    }
    child.waitForFinished(30000);
    if (after_ready_ms != nullptr) {
        *after_ready_ms = since_ready.elapsed();
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0 ? QProcess::CrashExit
                                                                               : child.exitStatus();
}

void TestCrashDiagnostics::throw_in_a_timer_slot()
{
    const QString home = root_.filePath(QStringLiteral("slot"));
    make_home(home);
    QCOMPARE(run(home, QStringLiteral("slot")), QProcess::NormalExit);
    const QList<ordered_json> records = crash_records(home);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0]["reason"].get<std::string>(), std::string("Unhandled application error"));
    QCOMPARE(records[0]["error_type"].get<std::string>(), std::string("std.runtime_error"));
    veldran::services::build_outbound_report(records[0]);
    // The loop went on to a normal end: the marker is gone, and the next start adds nothing.
    QVERIFY(!QFileInfo::exists(diagnostics_folder(home) + QStringLiteral("/active-session.json")));
    next_start(home);
    QCOMPARE(crash_files(home).size(), 1);
}

void TestCrashDiagnostics::throw_on_a_worker_thread()
{
    const QString home = root_.filePath(QStringLiteral("thread"));
    make_home(home);
    QCOMPARE(run(home, QStringLiteral("thread")), QProcess::CrashExit);
    QList<ordered_json> records = crash_records(home);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0]["reason"].get<std::string>(), std::string("Unhandled application error"));
    QCOMPARE(records[0]["error_type"].get<std::string>(), std::string("std.length_error"));
    QVERIFY(records[0]["stack"].size() <= 40);
    veldran::services::build_outbound_report(records[0]);
    QVERIFY(!QByteArray::fromStdString(records[0].dump()).contains("secret"));
    // The session's error is on record: its marker is no second report.
    QVERIFY(QFileInfo::exists(diagnostics_folder(home) + QStringLiteral("/active-session.json")));
    next_start(home);
    QCOMPARE(count_reason(crash_records(home), "Unexpected shutdown"), 0);
}

void TestCrashDiagnostics::segmentation_fault()
{
    const QString home = root_.filePath(QStringLiteral("segv"));
    make_home(home);
    QCOMPARE(run(home, QStringLiteral("segv")), QProcess::CrashExit);
    QVERIFY(crash_files(home).isEmpty());
    next_start(home);
    const QList<ordered_json> records = crash_records(home);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0]["reason"].get<std::string>(), std::string("Unexpected shutdown"));
    QCOMPARE(records[0]["report_version"].get<int>(), 3);
    veldran::services::build_outbound_report(records[0]);
}

void TestCrashDiagnostics::killed_at_seeded_moments()
{
    const QString home = root_.filePath(QStringLiteral("kills"));
    make_home(home);
    QRandomGenerator random(20261218);
    // Kills that caught a marker write half done leave its temporary behind, which the
    // next start clears away. Where a kill lands is up to the scheduler (a few in 50 land
    // inside a write here), so their number is told, not required.
    int inside_writes = 0;
    for (int i = 0; i < kills; ++i) {
        run(home, QStringLiteral("busy"), static_cast<int>(random.bounded(200)));
        inside_writes += temporaries_left(home) ? 1 : 0;
    }
    qInfo("%d of %d kills landed inside a marker write", inside_writes, kills);
    next_start(home);
    const QList<ordered_json> records = crash_records(home);
    QStringList reasons;
    for (const ordered_json &record : records) {
        reasons << QString::fromStdString(record.value("reason", std::string()));
    }
    QVERIFY2(count_reason(records, "Unexpected shutdown") == kills, qPrintable(reasons.join(", ")));
    QSet<QString> sessions;
    for (const ordered_json &record : records) {
        sessions.insert(QString::fromStdString(record["session_id"].get<std::string>()));
        try {
            veldran::services::build_outbound_report(record);
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
    }
    QCOMPARE(sessions.size(), kills);
    QVERIFY(!temporaries_left(home));
}

void TestCrashDiagnostics::closed_while_a_report_waits()
{
    const QString home = root_.filePath(QStringLiteral("send"));
    make_home(home);
    // Takes the connection and never answers it.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    qint64 took = 0;
    const QProcess::ExitStatus ended = run(
        home, QStringLiteral("send"), -1, QStringLiteral("http://127.0.0.1:%1/report").arg(silent.serverPort()), &took);
    QCOMPARE(ended, QProcess::NormalExit);
    QVERIFY(silent.waitForNewConnection(1000));
    // Closed 300 ms after it was ready; the report's own wait is 8 s, which the close did
    // not sit out.
    QVERIFY2(took < 4000, qPrintable(QString::number(took)));
    QVERIFY(crash_files(home).isEmpty());
}

void TestCrashDiagnostics::offer_after_crashed_runs()
{
    const QString home = root_.filePath(QStringLiteral("offer"));
    make_home(home);
    QCOMPARE(run(home, QStringLiteral("segv")), QProcess::CrashExit);
    QCOMPARE(run(home, QStringLiteral("segv")), QProcess::CrashExit);
    QCOMPARE(crash_files(home).size(), 1);
    use_data_home(home);

    Receiver receiver;
    QVERIFY(receiver.listen(QHostAddress::LocalHost));
    qputenv("VELDRAN_DIAGNOSTIC_SERVICE_URL",
            QStringLiteral("http://127.0.0.1:%1/report").arg(receiver.serverPort()).toUtf8());
    {
        // The start as run_veldran makes it: the session first, the offer 350 ms after show.
        Main window;
        QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
        QCOMPARE(crash_files(home).size(), 2);
        PromptScript script;
        script.expect(QStringLiteral("VeldranExpandableSummaryPrompt"), QStringLiteral("Crash Diagnostic"),
                      PromptScript::inspect(
                          [](VeldranPopupWindow &popup) {
                              QVERIFY(PromptScript::button_of(popup, QStringLiteral("Send Report")) != nullptr);
                              if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
                                  auto &prompt = static_cast<VeldranExpandableSummaryPrompt &>(popup);
                                  prompt.toggle_details();
                                  QCoreApplication::processEvents();
                                  const QString picture =
                                      veldran::test::screenshot_path(QStringLiteral("crash-diagnostic-prompt.png"));
                                  QVERIFY(prompt.grab().save(picture));
                              }
                          },
                          PromptScript::click(QStringLiteral("Copy Report"))));
        window.services_part().set_prompt_answerer(script.answerer());
        window.show();
        QTimer::singleShot(350, &window, &Main::offer_pending_crash_diagnostic);
        QTRY_COMPARE(script.answered(), 1);
        const QString newest = crash_files(home).last();
        const ordered_json copied = read_json(diagnostics_folder(home) + QStringLiteral("/Crash Reports/") + newest);
        QCOMPARE(copied["offered"], ordered_json(true));
        QCOMPARE(QGuiApplication::clipboard()->text(), Main::crash_diagnostic_text(copied));
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
        window.diagnostics_part().finish_crash_diagnostics_session();
    }
    {
        // The next start offers the other report; Send Report delivers and removes it.
        Main window;
        QVERIFY(window.diagnostics_part().prepare_crash_diagnostics_session());
        const QString other = crash_files(home).first();
        PromptScript script;
        script.expect(QStringLiteral("VeldranExpandableSummaryPrompt"), QStringLiteral("Crash Diagnostic"),
                      PromptScript::click(QStringLiteral("Send Report")));
        script.expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Report Sent"),
                      PromptScript::click(QStringLiteral("OK")));
        window.services_part().set_prompt_answerer(script.answerer());
        window.show();
        QVERIFY(window.offer_pending_crash_diagnostic());
        QTRY_COMPARE_WITH_TIMEOUT(script.answered(), 2, 20000);
        QCOMPARE(receiver.requests, 1);
        QVERIFY(!crash_files(home).contains(other));
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
        window.diagnostics_part().finish_crash_diagnostics_session();
    }
    qunsetenv("VELDRAN_DIAGNOSTIC_SERVICE_URL");
}

int main(int argc, char *argv[])
{
    veldran_init_resources();
    if (argc == 3 && std::strcmp(argv[1], "--crash-child") == 0) {
        VeldranApplication app(argc, argv);
        return TestCrashDiagnostics::run_child(app, QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("HOME", QFile::encodeName(config.path()));
    VeldranApplication app(argc, argv);
    apply_veldran_application_identity(app);
    TestCrashDiagnostics test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_diagnostics.moc"
