// The calm context popover's colours and frame, and the child context popover that
// hides itself on a press elsewhere or on Esc.

#include "widgets/calm_context_popover.h"
#include "widgets/veldran_child_context_popover.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Counts the key presses a widget receives.
class KeySpy : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            ++presses;
        }
        return false;
    }
};

}  // namespace

class TestContextPopovers : public QObject {
    Q_OBJECT

private slots:
    void colour_conversion_data();
    void colour_conversion();
    void colour_objects_are_copied();
    void set_colours_stores_both();
    void popover_frame_and_painting();
    void child_popover_presses_data();
    void child_popover_presses();
    void child_popover_escape();
};

void TestContextPopovers::colour_conversion_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QColor>("expected");  // an invalid QColor: the value is refused
    QTest::newRow("blanks around and inside") << QVariant(" rgba( 10 , 20 , 30 , 40 ) ") << QColor(10, 20, 30, 40);
    QTest::newRow("pieces truncated") << QVariant("rgba(10.9,20.1,30.5,127.99)") << QColor(10, 20, 30, 127);
    QTest::newRow("alpha is not a fraction") << QVariant("rgba( 12.9 , 34 , 56 , 0.5 )") << QColor(12, 34, 56, 0);
    QTest::newRow("a style sheet's translucent white")
        << QVariant("rgba(255,255,255,232)") << QColor(255, 255, 255, 232);
    QTest::newRow("exponent and underscore") << QVariant("rgba(1e2,1_0,+5,.5e1)") << QColor(100, 10, 5, 5);
    QTest::newRow("a small negative truncates to 0") << QVariant("rgba(-0.5,0,0,0)") << QColor(0, 0, 0, 0);
    QTest::newRow("hexadecimal") << QVariant("#D7DCE4") << QColor(0xD7, 0xDC, 0xE4);
    QTest::newRow("hexadecimal with alpha") << QVariant("#80FF0000") << QColor(255, 0, 0, 128);
    QTest::newRow("a colour name") << QVariant("transparent") << QColor(Qt::transparent);
    QTest::newRow("a colour object") << QVariant(QColor(1, 2, 3, 4)) << QColor(1, 2, 3, 4);
    // Not the rgba form: to the name parsing, which refuses them.
    QTest::newRow("three pieces") << QVariant("rgba(1, 2, 3)") << QColor();
    QTest::newRow("five pieces") << QVariant("rgba(1,2,3,4,5)") << QColor();
    QTest::newRow("upper case") << QVariant("RGBA(1, 2, 3, 4)") << QColor();
    QTest::newRow("a space before the parenthesis") << QVariant("rgba (1,2,3,4)") << QColor();
    QTest::newRow("an unknown name") << QVariant("notacolour") << QColor();
    QTest::newRow("empty") << QVariant("") << QColor();
    // Pieces that are no finite decimal, or channels outside 0–255.
    QTest::newRow("a percentage") << QVariant("rgba(50%,0,0,1)") << QColor();
    QTest::newRow("infinity") << QVariant("rgba(inf,0,0,1)") << QColor();
    QTest::newRow("not a number") << QVariant("rgba(0,nan,0,1)") << QColor();
    QTest::newRow("overflowing a double") << QVariant("rgba(1e400,0,0,1)") << QColor();
    QTest::newRow("beyond any integer") << QVariant("rgba(0,0,0,9223372036854775808)") << QColor();
    QTest::newRow("above 255") << QVariant("rgba(256,0,0,1)") << QColor();
    QTest::newRow("below 0") << QVariant("rgba(0,-1,0,1)") << QColor();
    QTest::newRow("an empty piece") << QVariant("rgba(,1,2,3)") << QColor();
    QTest::newRow("a hexadecimal piece") << QVariant("rgba(0x10,0,0,0)") << QColor();
    QTest::newRow("a doubled underscore") << QVariant("rgba(1__0,0,0,0)") << QColor();
    QTest::newRow("a lone point") << QVariant("rgba(.,0,0,0)") << QColor();
}

void TestContextPopovers::colour_conversion()
{
    QFETCH(QVariant, value);
    QFETCH(QColor, expected);
    const QColor got = CalmContextPopover::_colour(value);
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got.rgba(), expected.rgba());
    }
}

void TestContextPopovers::colour_objects_are_copied()
{
    QColor caller(10, 20, 30);
    CalmContextPopover popover;
    popover.set_colours(QVariant(caller), QVariant(QStringLiteral("#D7DCE4")));
    caller.setRed(200);
    QCOMPARE(popover.background(), QColor(10, 20, 30));
}

void TestContextPopovers::set_colours_stores_both()
{
    CalmContextPopover popover;
    QCOMPARE(popover.background(), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(popover.border(), QColor(QStringLiteral("#D7DCE4")));
    popover.set_colours(QStringLiteral("rgba(255,255,255,232)"), QStringLiteral("#D7DCE4"));
    QCOMPARE(popover.background(), QColor(255, 255, 255, 232));
    QCOMPARE(popover.border(), QColor(0xD7, 0xDC, 0xE4));
    // A refused border is an invalid colour: no exception, nothing half done.
    popover.set_colours(QStringLiteral("rgba(1,2,3,4)"), QStringLiteral("rgba(1,2,3,4%)"));
    QCOMPARE(popover.background(), QColor(1, 2, 3, 4));
    QVERIFY(!popover.border().isValid());
}

void TestContextPopovers::popover_frame_and_painting()
{
    QWidget owner;
    CalmContextPopover popover(&owner);
    QCOMPARE(popover.objectName(), QStringLiteral("calmContextPopover"));
    QVERIFY(popover.windowFlags().testFlag(Qt::Popup));
    QVERIFY(popover.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(popover.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(popover.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(popover.frameShape(), QFrame::NoFrame);
    QCOMPARE(popover.lineWidth(), 0);
    popover.resize(160, 80);
    const QImage image = popover.grab().toImage();
    QCOMPARE(image.pixelColor(80, 40), QColor(Qt::white));
    QCOMPARE(image.pixelColor(0, 40), QColor(QStringLiteral("#D7DCE4")));
    QCOMPARE(image.pixelColor(159, 40), QColor(QStringLiteral("#D7DCE4")));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestContextPopovers::child_popover_presses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("stays");
    QTest::newRow("its own button") << "inside" << true;
    QTest::newRow("elsewhere in the window") << "outside" << false;
    QTest::newRow("another window") << "other" << false;
}

void TestContextPopovers::child_popover_presses()
{
    QFETCH(QString, target);
    QFETCH(bool, stays);
    QWidget window;
    window.resize(400, 300);
    auto *outside = new QPushButton(QStringLiteral("Outside"), &window);
    outside->setGeometry(300, 250, 90, 30);
    VeldranChildContextPopover popover(&window);
    QVERIFY(popover.isHidden());
    QVERIFY(popover.testAttribute(Qt::WA_StyledBackground));
    auto *layout = new QVBoxLayout(&popover);
    auto *inside = new QPushButton(QStringLiteral("Copy"), &popover);
    layout->addWidget(inside);
    popover.setGeometry(20, 20, 164, 60);
    QPushButton other(QStringLiteral("Other window"));
    window.show();
    other.show();
    popover.show();

    QPushButton *pressed = target == QLatin1String("inside")    ? inside
                           : target == QLatin1String("outside") ? outside
                                                                : &other;
    QSignalSpy clicked(pressed, &QPushButton::clicked);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(popover.isVisible(), stays);
    // The press is never taken from the widget under the pointer.
    QCOMPARE(clicked.count(), 1);
}

void TestContextPopovers::child_popover_escape()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    VeldranChildContextPopover popover(&window);
    KeySpy spy;
    field->installEventFilter(&spy);
    window.show();
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(popover.isHidden());
    popover.show();
    QTest::keyClick(field, Qt::Key_A);
    QVERIFY(popover.isVisible());
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(popover.isHidden());
    QCOMPARE(spy.presses, 3);
}

QTEST_MAIN(TestContextPopovers)
#include "test_context_popovers.moc"
