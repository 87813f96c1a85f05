// The small painted buttons and the clickable label: each glyph's worked geometry, its
// pen, the colour properties with their fallbacks, the chevron's visibility switch, the
// scope arrow's refusal of the native look, and the label's click rule.

#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_find_arrow_button.h"
#include "widgets/calm_query_clear_button.h"
#include "widgets/calm_scope_arrow_button.h"
#include "widgets/clickable_label.h"

#include "glyph_recording.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using veldran::test::PaintOp;
using veldran::test::render_ops;
using veldran::test::stroke_points;
using veldran::test::strokes_of_width;

namespace {

// "clear", "chevron", "scope <arrow>" (down, right, up, left, none) or "find <direction>".
std::unique_ptr<QToolButton> make_button(const QString &kind)
{
    // The first word picks the class and the rest is its detail: "scope down" gives "scope" and
    // "down", while "clear" leaves the detail empty. A first word that matches none of the tests
    // below ends up as a scope arrow, so a misspelt kind does not fail here.
    const QString what = kind.section(QLatin1Char(' '), 0, 0);
    const QString detail = kind.section(QLatin1Char(' '), 1);
    if (what == QLatin1String("clear"))
        return std::make_unique<CalmQueryClearButton>();
    if (what == QLatin1String("chevron"))
        return std::make_unique<CalmChevronToolButton>();
    // The direction is passed on unchanged, case included, which the "find Up" row relies on.
    if (what == QLatin1String("find"))
        return std::make_unique<CalmFindArrowButton>(detail);
    auto scope = std::make_unique<CalmScopeArrowButton>();
    const QMap<QString, Qt::ArrowType> arrows{{"down", Qt::DownArrow},
                                              {"right", Qt::RightArrow},
                                              {"up", Qt::UpArrow},
                                              {"left", Qt::LeftArrow},
                                              {"none", Qt::NoArrow}};
    // value() gives a default-made entry for a detail not in the map. That is zero, Qt::NoArrow,
    // the same as for "none".
    scope->setArrowType(arrows.value(detail));
    return scope;
}

// The pen's width is what picks the glyph out of all the recorded painting, so these numbers must
// follow the widgets. A stale width finds no strokes, and the tests report a missing glyph rather
// than a wrong pen. The last value serves both scope and find.
double pen_width_of(const QString &kind)
{
    if (kind.startsWith(QLatin1String("clear")))
        return 1.4;
    if (kind.startsWith(QLatin1String("chevron")))
        return 1.05;
    return 1.35;
}

// For the kinds whose colour does not depend on the enabled state. The find arrow reads a second
// property when disabled, so its rows in colours_data() name theirs directly. The result points to
// a literal and stays valid after the call.
const char *colour_property_of(const QString &kind)
{
    return kind.startsWith(QLatin1String("clear")) ? "calmClearColour" : "calmChevronColour";
}

// The using declaration makes the release handler public, so label_release() can call it without
// going through Qt's event delivery.
class ProbeLabel : public ClickableLabel {
public:
    using ClickableLabel::ClickableLabel;
    using ClickableLabel::mouseReleaseEvent;
};

}  // namespace

// The painting tests share one path: make_button() or a local button, render_ops() to record what
// its painting draws, then strokes_of_width() to keep the strokes of the glyph's pen. Comparing
// recorded operations instead of pixels lets fractional coordinates be checked directly.
class PaintedButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void glyph_geometry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVector<QPointF>>("points");
        // A cross reaches 2.75 either way from the centre: at 22 the centre is 11, giving 8.25 and
        // 13.75. The points are listed stroke by stroke, first top left to bottom right, then top
        // right to bottom left, so the drawing order counts too.
        QTest::newRow("clear 22") << "clear" << QSize(22, 22)
                                  << QVector<QPointF>{{8.25, 8.25}, {13.75, 13.75}, {13.75, 8.25}, {8.25, 13.75}};
        QTest::newRow("clear 24") << "clear" << QSize(24, 24)
                                  << QVector<QPointF>{{9.25, 9.25}, {14.75, 14.75}, {14.75, 9.25}, {9.25, 14.75}};
        // Halves are kept: 23 wide puts the centre at 11.5, giving 8.75 and 14.25, while 20 high
        // puts it at 10, giving 7.25 and 12.75.
        QTest::newRow("clear odd width") << "clear" << QSize(23, 20)
                                         << QVector<QPointF>{
                                                {8.75, 7.25}, {14.25, 12.75}, {14.25, 7.25}, {8.75, 12.75}};
        // The tip is 12.5 from the right edge, 96 - 12.5 = 83.5, with arms of 2.5 to either side.
        // Its position hangs on the right edge and not on the middle, which leaves the text its
        // room.
        QTest::newRow("chevron 96x26") << "chevron" << QSize(96, 26)
                                       << QVector<QPointF>{{81.0, 11.25}, {83.5, 13.75}, {86.0, 11.25}};
        // One more pixel of height moves the glyph a whole row: its middle goes from 12.5 to 13.5.
        // Exact halving would give 13 and 13.5; a whole-number centre of 12, then 13, plus a half
        // gives these values.
        QTest::newRow("chevron 96x27 one row lower")
            << "chevron" << QSize(96, 27) << QVector<QPointF>{{81.0, 12.25}, {83.5, 14.75}, {86.0, 12.25}};
        // Around the centre (12, 12) the chevron reaches 2.5 along its opening and 1.25 along its
        // direction. The right-pointing form below is the same with x and y swapped.
        QTest::newRow("scope down") << "scope down" << QSize(24, 24)
                                    << QVector<QPointF>{{9.5, 10.75}, {12.0, 13.25}, {14.5, 10.75}};
        QTest::newRow("scope right") << "scope right" << QSize(24, 24)
                                     << QVector<QPointF>{{10.75, 9.5}, {13.25, 12.0}, {10.75, 14.5}};
        // Down is the one arrow type with a shape of its own; up, left and none share the points
        // of right.
        QTest::newRow("scope up points right")
            << "scope up" << QSize(24, 24) << QVector<QPointF>{{10.75, 9.5}, {13.25, 12.0}, {10.75, 14.5}};
        QTest::newRow("scope left points right")
            << "scope left" << QSize(24, 24) << QVector<QPointF>{{10.75, 9.5}, {13.25, 12.0}, {10.75, 14.5}};
        QTest::newRow("scope no arrow points right")
            << "scope none" << QSize(24, 24) << QVector<QPointF>{{10.75, 9.5}, {13.25, 12.0}, {10.75, 14.5}};
        // Here the centre is the exact half, (12.5, 10.5), so the y values are 10.5 ± 1.25. This
        // differs from the chevron button, whose middle moves by whole rows.
        QTest::newRow("scope odd size halves")
            << "scope down" << QSize(25, 21) << QVector<QPointF>{{10.0, 9.25}, {12.5, 11.75}, {15.0, 9.25}};
        QTest::newRow("find up") << "find up" << QSize(24, 24)
                                 << QVector<QPointF>{{9.5, 13.25}, {12.0, 10.75}, {14.5, 13.25}};
        QTest::newRow("find down") << "find down" << QSize(24, 24)
                                   << QVector<QPointF>{{9.5, 10.75}, {12.0, 13.25}, {14.5, 10.75}};
        // The match is case-sensitive: "Up" is not "up" and gets the downward points.
        QTest::newRow("find other direction points down")
            << "find Up" << QSize(24, 24) << QVector<QPointF>{{9.5, 10.75}, {12.0, 13.25}, {14.5, 10.75}};
    }
    void glyph_geometry()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(QVector<QPointF>, points);
        std::unique_ptr<QToolButton> button = make_button(kind);
        // Gives the base class a text to paint, so the glyph has to be found among other
        // operations where the button draws them.
        button->setText(QStringLiteral("Export results"));
        button->resize(size);
        const std::vector<PaintOp> ops = render_ops(*button);
        const std::vector<PaintOp> strokes = strokes_of_width(ops, pen_width_of(kind));
        // QCOMPARE leaves the slot on a mismatch. Each row expects points, so with no stroke of
        // this width the test ends here, before back() is called on an empty list below.
        QCOMPARE(stroke_points(strokes), points);
        for (const PaintOp &op : strokes) {
            QVERIFY(op.hints.testFlag(QPainter::Antialiasing));
            QCOMPARE(op.pen.style(), Qt::SolidLine);
            QCOMPARE(op.pen.capStyle(), Qt::RoundCap);
            QCOMPARE(op.pen.joinStyle(), Qt::RoundJoin);
            // With a brush set, the open chevron would be filled to a triangle.
            QCOMPARE(op.brush.style(), Qt::NoBrush);
        }
        // The glyph lies over whatever the base painting drew.
        QCOMPARE(ops.back().kind, strokes.back().kind);
        // Kind and path together identify the last operation as the glyph's last stroke. Painting
        // the glyph before the base would leave the text or frame on top and fail here.
        QCOMPARE(ops.back().path, strokes.back().path);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QColor>("expected");
        const QColor grey(QStringLiteral("#5F6672"));
        const QColor quiet(QStringLiteral("#7D8795"));
        const QColor set(QStringLiteral("#123456"));
        // Each kind runs through the same five cases, with its name in the row's title to keep the
        // titles unique. The fallback differs: the clear button's is the quiet grey, the other two
        // use the darker one.
        for (const QString kind : {"clear", "chevron", "scope down"}) {
            const QByteArray property = colour_property_of(kind);
            const QColor fallback = kind == QLatin1String("clear") ? quiet : grey;
            // Setting an invalid QVariant on a dynamic property removes it, so this row stands for
            // a property that was not set. The next row has it present but with an empty text, and
            // both must end at the fallback.
            QTest::addRow("%s unset", qPrintable(kind)) << kind << true << property << QVariant() << fallback;
            QTest::addRow("%s empty", qPrintable(kind)) << kind << true << property << QVariant(QString()) << fallback;
            QTest::addRow("%s named", qPrintable(kind)) << kind << true << property << QVariant("#123456") << set;
            QTest::addRow("%s colour value", qPrintable(kind)) << kind << true << property << QVariant(set) << set;
            // These kinds have one colour for both states, so disabling must not send them back to
            // the fallback.
            QTest::addRow("%s disabled keeps it", qPrintable(kind))
                << kind << false << property << QVariant("#123456") << set;
        }
        QTest::newRow("find enabled named")
            << "find up" << true << QByteArray("calmChevronColour") << QVariant("#123456") << set;
        QTest::newRow("find enabled unset")
            << "find up" << true << QByteArray("calmChevronColour") << QVariant() << quiet;
        // The find arrow has a property for each state: disabled, it reads
        // calmDisabledChevronColour.
        QTest::newRow("find disabled named")
            << "find up" << false << QByteArray("calmDisabledChevronColour") << QVariant("#123456") << set;
        QTest::newRow("find disabled empty")
            << "find up" << false << QByteArray("calmDisabledChevronColour") << QVariant(QString()) << quiet;
        // A colour set for the enabled state must not leak into the disabled one: the arrow takes
        // the quiet fallback, not "#123456".
        QTest::newRow("find disabled ignores the enabled colour")
            << "find down" << false << QByteArray("calmChevronColour") << QVariant("#123456") << quiet;
    }
    void colours()
    {
        QFETCH(QString, kind);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QColor, expected);
        std::unique_ptr<QToolButton> button = make_button(kind);
        button->resize(24, 24);
        button->setEnabled(enabled);
        button->setProperty(property.constData(), value);
        const std::vector<PaintOp> strokes = strokes_of_width(render_ops(*button), pen_width_of(kind));
        // Without this an empty list would let the loop below pass with nothing compared.
        QVERIFY(!strokes.empty());
        for (const PaintOp &op : strokes)
            QCOMPARE(op.pen.color(), expected);
        // A later change shows at the next paint, with no call on the button.
        button->setProperty(property.constData(), QStringLiteral("#ABCDEF"));
        for (const PaintOp &op : strokes_of_width(render_ops(*button), pen_width_of(kind))) {
            // True just for the row that sets the enabled colour on a disabled find arrow. The
            // property goes on being ignored after the change, so the expected colour is still the
            // fallback and not the new one.
            if (kind.startsWith(QLatin1String("find")) && property == "calmChevronColour" && !enabled) {
                QCOMPARE(op.pen.color(), expected);
            } else {
                QCOMPARE(op.pen.color(), QColor(QStringLiteral("#ABCDEF")));
            }
        }
    }

    // Only a real boolean false hides the chevron. The number 0 and the text "false" would both
    // turn false under QVariant::toBool(), yet the chevron stays, so the button has to look at the
    // value's type and not just convert it.
    void chevron_visibility_data()
    {
        QTest::addColumn<QVariant>("visible");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("unset") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("number 0") << QVariant(0) << true;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true;
    }
    void chevron_visibility()
    {
        QFETCH(QVariant, visible);
        QFETCH(bool, drawn);
        CalmChevronToolButton button;
        button.setText(QStringLiteral("Export"));
        button.resize(96, 26);
        button.setProperty("calmChevronVisible", visible);
        const std::vector<PaintOp> ops = render_ops(button);
        // The whole chevron is one stroke, so the count is 1 or 0; a glyph split into two lines
        // would fail as well.
        QCOMPARE(strokes_of_width(ops, 1.05).size(), drawn ? 1u : 0u);
        // The base painting stays either way: the button's text is drawn.
        bool text_drawn = false;
        // Looks through the whole recording, since the text's place among the base operations does
        // not matter here.
        for (const PaintOp &op : ops)
            text_drawn = text_drawn || op.text.contains(QLatin1String("Export"));
        QVERIFY(text_drawn);
    }

    void scope_arrow_draws_only_its_chevron()
    {
        CalmScopeArrowButton button;
        button.setArrowType(Qt::DownArrow);
        // Text, icon and a style that shows both give the native look plenty to draw, so a single
        // recorded operation proves that none of it was painted.
        button.setText(QStringLiteral("Scope"));
        button.setIcon(QIcon(QPixmap(16, 16)));
        button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button.resize(24, 24);
        const std::vector<PaintOp> plain = render_ops(button);
        QCOMPARE(plain.size(), 1u);
        QCOMPARE(plain.front().kind, PaintOp::Path);

        button.setDown(true);
        // setChecked() has no effect on a button that is not checkable, so the order matters. The
        // hover attribute is set by hand because no pointer is involved.
        button.setCheckable(true);
        button.setChecked(true);
        button.setAttribute(Qt::WA_UnderMouse, true);
        const std::vector<PaintOp> pressed = render_ops(button);
        QCOMPARE(pressed.size(), 1u);
        // Path and pen are compared with the plain painting: being pressed, checked or hovered
        // must neither move the glyph nor recolour it.
        QCOMPARE(pressed.front().path, plain.front().path);
        QCOMPARE(pressed.front().pen, plain.front().pen);
    }

    void label_release_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left, enabled") << int(Qt::LeftButton) << true << 1;
        QTest::newRow("right") << int(Qt::RightButton) << true << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << true << 0;
        // The handler is called directly as well, where Qt does not filter for disabled widgets,
        // so the label has to check its own enabled state to give 0.
        QTest::newRow("left, disabled") << int(Qt::LeftButton) << false << 0;
    }
    void label_release()
    {
        QFETCH(int, button);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        const auto mouse_button = static_cast<Qt::MouseButton>(button);
        ProbeLabel label(QStringLiteral("Speakers"));
        label.setEnabled(enabled);
        QSignalSpy spy(&label, &ClickableLabel::clicked);

        // Straight to the handler, so the rule holds even where Qt would not deliver.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), mouse_button, Qt::NoButton, Qt::NoModifier);
        // The event starts out accepted, so finding it ignored afterwards shows that the label's
        // handling declined it.
        release.accept();
        bool accepted_at_click = false;
        // The slot runs directly inside the emission, so it reads the event's state at that
        // moment; reading it after the handler returned would show just the final state. It refers
        // to locals by reference, which outlive each emission in this test.
        connect(&label, &ClickableLabel::clicked, &label, [&] { accepted_at_click = release.isAccepted(); });
        label.mouseReleaseEvent(&release);
        QCOMPARE(spy.count(), clicks);
        if (clicks > 0) {
            // Emitted before the label's own handling, which then declines the event.
            QVERIFY(accepted_at_click);
            QVERIFY(!release.isAccepted());
        }

        // Through the event system, pressed on the label and released far outside it.
        spy.clear();
        // The size puts (4, 4) on the label and (400, 300) well off it. The click still counts
        // there: the rule asks for the left button and an enabled label, not for where the release
        // lands.
        label.resize(80, 20);
        QTest::mousePress(&label, mouse_button, Qt::NoModifier, QPoint(4, 4));
        QTest::mouseRelease(&label, mouse_button, Qt::NoModifier, QPoint(400, 300));
        QCOMPARE(spy.count(), clicks);
    }
};

// Supplies main() with the application object that widgets need. The generated .moc is included at
// the end because a Q_OBJECT class defined in a source file needs its meta-object code compiled
// after the class is complete.
QTEST_MAIN(PaintedButtonsTest)
#include "test_painted_buttons.moc"
