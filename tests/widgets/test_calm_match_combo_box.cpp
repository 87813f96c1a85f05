// The match combo box: the painted chevron's worked geometry, pen and colour rule, and
// the window's popup styling asked before and after the list opens, never for a combo
// box in another window or one deleted before the deferred call.

#include "widgets/calm_match_combo_box.h"

#include "fake_shell_owner.h"
#include "glyph_recording.h"

#include <QAbstractItemView>
#include <QVBoxLayout>
#include <QtTest>

using veldran::test::PaintOp;
using veldran::test::render_ops;
using veldran::test::stroke_points;
using veldran::test::strokes_of_width;

namespace {

// Records, for each styling request, whether the combo box's list was already showing.
class RecordingOwner : public FakeShellOwner {
public:
    QList<bool> list_visible_at_call;
    void style_combo_popup(QComboBox *combo) override
    {
        FakeShellOwner::style_combo_popup(combo);
        list_visible_at_call << combo->view()->isVisible();
    }
};

CalmMatchComboBox *add_combo(QWidget &window)
{
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new CalmMatchComboBox(&window);
    combo->setObjectName(QStringLiteral("calmMatchCombo"));
    combo->addItems({QStringLiteral("Exact"), QStringLiteral("Starts with"), QStringLiteral("Contains")});
    layout->addWidget(combo);
    window.resize(240, 120);
    window.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&window));
    return combo;
}

}  // namespace

class CalmMatchComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void chevron_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("right_to_left");
        QTest::addColumn<QVariant>("colour");
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QColor>("expected");
        const QVector<QPointF> at_30{{101.5, 13.0}, {104.5, 16.0}, {107.5, 13.0}};
        const QColor grey(QStringLiteral("#5F6672"));
        QTest::newRow("120 x 30") << QSize(120, 30) << true << false << QVariant() << at_30 << grey;
        QTest::newRow("120 x 31 one row lower")
            << QSize(120, 31) << true << false << QVariant()
            << QVector<QPointF>{{101.5, 14.0}, {104.5, 17.0}, {107.5, 14.0}} << grey;
        QTest::newRow("empty colour") << QSize(120, 30) << true << false << QVariant(QString()) << at_30 << grey;
        QTest::newRow("named colour") << QSize(120, 30) << true << false << QVariant("#7D8795") << at_30
                                      << QColor(QStringLiteral("#7D8795"));
        QTest::newRow("disabled keeps colour")
            << QSize(120, 30) << false << false << QVariant("#7D8795") << at_30 << QColor(QStringLiteral("#7D8795"));
        QTest::newRow("right to left stays at the right")
            << QSize(120, 30) << true << true << QVariant() << at_30 << grey;
    }
    void chevron()
    {
        QFETCH(QSize, size);
        QFETCH(bool, enabled);
        QFETCH(bool, right_to_left);
        QFETCH(QVariant, colour);
        QFETCH(QVector<QPointF>, points);
        QFETCH(QColor, expected);
        CalmMatchComboBox combo;
        combo.addItem(QStringLiteral("A rather long match mode"));
        combo.resize(size);
        combo.setEnabled(enabled);
        combo.setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
        combo.setProperty("calmChevronColour", colour);
        const std::vector<PaintOp> ops = render_ops(combo);
        const std::vector<PaintOp> strokes = strokes_of_width(ops, 1.15);
        QCOMPARE(strokes.size(), 1u);
        QCOMPARE(stroke_points(strokes), points);
        const PaintOp &chevron = strokes.front();
        QCOMPARE(chevron.pen.color(), expected);
        QCOMPARE(chevron.pen.capStyle(), Qt::RoundCap);
        QCOMPARE(chevron.pen.joinStyle(), Qt::RoundJoin);
        QCOMPARE(chevron.brush.style(), Qt::NoBrush);
        QVERIFY(chevron.hints.testFlag(QPainter::Antialiasing));
        QCOMPARE(ops.back().path, chevron.path);
    }

    void popup_styled_before_and_after_opening()
    {
        RecordingOwner window;
        CalmMatchComboBox *combo = add_combo(window);
        combo->showPopup();
        QCOMPARE(window.requests, QStringList{QStringLiteral("style combo calmMatchCombo")});
        QCOMPARE(window.list_visible_at_call, QList<bool>{false});
        QTRY_COMPARE(window.requests.size(), 2);
        QCOMPARE(window.requests.last(), QStringLiteral("style combo calmMatchCombo"));
        QCOMPARE(window.list_visible_at_call.last(), true);
        combo->hidePopup();

        // Every opening asks twice again, styled before or not.
        combo->showPopup();
        QTRY_COMPARE(window.requests.size(), 4);
        QCoreApplication::processEvents();
        QCOMPARE(window.requests.size(), 4);
        combo->hidePopup();
    }

    void other_window_gets_the_plain_list()
    {
        QWidget window;
        CalmMatchComboBox *combo = add_combo(window);
        combo->showPopup();
        QVERIFY(combo->view()->isVisible());
        QCoreApplication::processEvents();
        combo->hidePopup();
    }

    void combo_deleted_before_the_deferred_call()
    {
        RecordingOwner window;
        CalmMatchComboBox *combo = add_combo(window);
        combo->showPopup();
        delete combo;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(window.requests.size(), 1);
    }
};

QTEST_MAIN(CalmMatchComboBoxTest)
#include "test_calm_match_combo_box.moc"
