#include "entry/veldran_application.h"

#include "base/error.h"
#include "resources/veldran_resources.h"

#include <QEventLoop>
#include <QFile>
#include <QFileOpenEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

VELDRAN_DECLARE_ERROR(HandlerFailure, ::veldran::Error);

// An object whose event handler fails, as a faulty slot or timer callback would.
class Throwing : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            throw HandlerFailure("user text that must not be reported");
        }
        return QObject::event(event);
    }
};

VeldranApplication *application() { return static_cast<VeldranApplication *>(QCoreApplication::instance()); }

}  // namespace

class TestVeldranApplication : public QObject {
    Q_OBJECT

private slots:
    void init();
    void file_open_requests_data();
    void file_open_requests();
    void repeated_requests_are_all_queued();
    void other_events_queue_nothing();
    void escaped_exception_is_recorded_and_the_loop_goes_on();
    void identity_names_and_icon();
};

void TestVeldranApplication::init()
{
    application()->pending_open_files.clear();
    application()->set_uncaught_error_handler({});
}

void TestVeldranApplication::file_open_requests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("project") << "/home/r/Field notes.veldran" << true;
    QTest::newRow("suffix in capitals") << "/home/r/STUDY.VELDRAN" << true;
    QTest::newRow("mixed case, file need not exist") << "/nowhere/x.VelDran" << true;
    QTest::newRow("text file") << "/home/r/notes.txt" << false;
    QTest::newRow("only a dot name") << "/home/r/.veldran" << false;
    QTest::newRow("other last suffix") << "/home/r/x.veldran.bak" << false;
    QTest::newRow("no suffix") << "/home/r/veldran" << false;
    // The last component as pathlib sees it: trailing slashes and "." parts do not count.
    QTest::newRow("trailing slash") << "/home/r/x.veldran/" << true;
    QTest::newRow("dot component after the name") << "/home/r/x.veldran/." << true;
    QTest::newRow("parent component after the name") << "/home/r/x.veldran/.." << false;
}

void TestVeldranApplication::file_open_requests()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);

    QSignalSpy spy(application(), &VeldranApplication::file_open_requested);
    QFileOpenEvent event(path);
    const bool handled = QCoreApplication::sendEvent(application(), &event);

    QCOMPARE(handled, accepted);
    if (accepted) {
        QCOMPARE(application()->pending_open_files, QStringList{path});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), path);  // exactly as delivered
    } else {
        QVERIFY(application()->pending_open_files.isEmpty());
        QCOMPARE(spy.count(), 0);
    }
}

void TestVeldranApplication::repeated_requests_are_all_queued()
{
    QSignalSpy spy(application(), &VeldranApplication::file_open_requested);
    const QString path = QStringLiteral("/home/r/a.veldran");
    QFileOpenEvent first(path);
    QFileOpenEvent second(path);
    QVERIFY(QCoreApplication::sendEvent(application(), &first));
    QVERIFY(QCoreApplication::sendEvent(application(), &second));
    // Removing duplicates is the start-up's job, not the application object's.
    QCOMPARE(application()->pending_open_files, (QStringList{path, path}));
    QCOMPARE(spy.count(), 2);
}

void TestVeldranApplication::other_events_queue_nothing()
{
    QSignalSpy spy(application(), &VeldranApplication::file_open_requested);
    QEvent user(QEvent::User);
    QCoreApplication::sendEvent(application(), &user);
    QVERIFY(application()->pending_open_files.isEmpty());
    QCOMPARE(spy.count(), 0);
}

void TestVeldranApplication::escaped_exception_is_recorded_and_the_loop_goes_on()
{
    QStringList seen;
    application()->set_uncaught_error_handler([&seen](const std::exception *error) {
        seen.append(error ? QString::fromStdString(veldran::error_type_name(*error)) : QStringLiteral("?"));
    });
    const int before = application()->uncaught_error_count();

    // Sent directly: the failing handler's event counts as not handled.
    Throwing throwing;
    QEvent user(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&throwing, &user), false);
    QCOMPARE(application()->uncaught_error_count(), before + 1);
    QCOMPARE(application()->last_uncaught_error_type(), std::string("HandlerFailure"));

    // From a timer callback inside a running loop: the loop keeps running to its end.
    QEventLoop loop;
    bool reached_after = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("timer failed"); });
    QTimer::singleShot(20, [&] {
        reached_after = true;
        loop.quit();
    });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(reached_after);
    QCOMPARE(application()->uncaught_error_count(), before + 2);
    QCOMPARE(seen, (QStringList{"HandlerFailure", "RuntimeError"}));

    // A handler that fails itself does not end the loop either; the plain note that
    // replaces it names the error's type and place, never its text.
    application()->set_uncaught_error_handler([](const std::exception *) { throw std::logic_error("handler"); });
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^VELDRAN: uncaught HandlerFailure in [^ ]+ "
                                                           "\\(test_veldran_application\\.cpp:\\d+\\)$")));
    QCOMPARE(QCoreApplication::sendEvent(&throwing, &user), false);
    QCOMPARE(application()->uncaught_error_count(), before + 3);
}

void TestVeldranApplication::identity_names_and_icon()
{
    apply_veldran_application_identity(*application());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("VELDRAN"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("VELDRAN"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tormel Brackin"));

    if (!QFile::exists(QStringLiteral(":/icons/veldran_icon_64x64.png"))) {
        QSKIP("the application icons are not embedded in this build");
    }
    QCOMPARE(QApplication::windowIcon().availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
}

int main(int argc, char *argv[])
{
    veldran_init_resources();
    VeldranApplication app(argc, argv);
    TestVeldranApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_veldran_application.moc"
