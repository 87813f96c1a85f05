#include "widgets/click_through_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

namespace {

// A window that counts the presses it is given.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

void press_and_release(QWidget &window, int at)
{
    const QPoint local(10, 10);
    const QPoint global = window.mapToGlobal(local);
    qt_handleMouseEvent(window.windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, at);
    qt_handleMouseEvent(window.windowHandle(), local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, at + 40);
    QCoreApplication::processEvents();
}

}  // namespace

// The guard belongs to the application: each application a process makes has one that
// filters its own presses, as the tests make one application after another.
class TestClickThroughGuard : public QObject {
    Q_OBJECT

private slots:
    void a_second_press_on_a_popup_just_shown_is_dropped_in_each_application();
};

void TestClickThroughGuard::a_second_press_on_a_popup_just_shown_is_dropped_in_each_application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    for (int round = 0; round < 2; ++round) {
        int argc = 1;
        char program[] = "test_click_through_guard";
        char *argv[] = {program, nullptr};
        QApplication application(argc, argv);
        ClickThroughGuard::instance();
        PressCounter window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int start = 100000 * (round + 1);
        press_and_release(window, start);
        QCOMPARE(window.presses, 1);

        // A popup opens under the pointer between the two presses of a double-click.
        PressCounter popup;
        popup.setWindowFlag(Qt::Tool);
        popup.resize(100, 100);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        ClickThroughGuard::instance().popup_shown(popup.windowHandle());
        press_and_release(popup, start + 100);
        QCOMPARE(popup.presses, 0);
        // A press of its own, after the double-click's interval, reaches it.
        press_and_release(popup, start + 5000);
        QCOMPARE(popup.presses, 1);
    }
}

QTEST_APPLESS_MAIN(TestClickThroughGuard)
#include "test_click_through_guard.moc"
