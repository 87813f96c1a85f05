/*
 * Drives the settings widgets through events, setters and grabbed images, then compares their
 * state, signals and pixels. Many tests pack state and emissions into one string, so a single
 * QCOMPARE covers both, and the order of the parts must match the expected column. The file-local
 * helpers turn images into colours, colour roles or drawn columns, which lets tests tolerate
 * smoothed edges. Spies are mostly created after the setup calls, so they hold only what the
 * tested action announced. Focus tests first wait for an active window, because hasFocus() is
 * false without one.
 */
#include "widgets/accent_colour_preview.h"
#include "widgets/accent_hue_picker.h"
#include "widgets/accent_saturation_value_picker.h"
#include "widgets/veldran_settings_category_rail.h"
#include "widgets/veldran_settings_check_box.h"
#include "widgets/veldran_settings_form_label.h"
#include "widgets/veldran_settings_radio_button.h"

#include <QApplication>
#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

namespace {

// Takes logical coordinates and scales them, as a grabbed image is in device pixels: at ratio 2, x
// = 110 reads column 220. The widget is rendered on each call, even if it was never shown.
QColor pixel(QWidget &widget, int x, int y)
{
    const QImage image = widget.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return QColor(image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)));
}

// A style whose check box indicator is the 13 x 13 square at (0, 7).
class IndicatorStyle : public QProxyStyle {
public:
    // A named base style keeps everything but the indicator independent of the platform's default.
    IndicatorStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override
    {
        // The option is ignored, so the indicator stays put whatever the box's size or text, and
        // tests can name exact pixels.
        if (element == SE_CheckBoxIndicator) {
            return QRect(0, 7, 13, 13);
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// The name of whichever of `names` the colour is nearest to.
QString nearest(const QColor &colour, const QMap<QString, QColor> &names)
{
    QString best;
    int distance = INT_MAX;
    for (auto it = names.begin(); it != names.end(); ++it) {
        const int d = std::abs(colour.red() - it->red()) + std::abs(colour.green() - it->green()) +
                      std::abs(colour.blue() - it->blue());
        // Strictly less, so on a tie the first key in QMap's sorted order wins. With white for
        // both "field" and "mark" the answer is "field", which is why check_box_colours compares
        // colours and not keys.
        if (d < distance) {
            distance = d;
            best = it.key();
        }
    }
    return best;
}

// Reads the picker's own three numbers instead of converting its colour, so a hue kept at
// saturation 0 shows up.
QString hsv(const AccentSaturationValuePicker &picker)
{
    return QStringLiteral("%1 %2 %3").arg(picker.hue()).arg(picker.saturation()).arg(picker.value());
}

// The columns of an image row where its colour differs from the first pixel's.
QPair<int, int> drawn_columns(const QImage &image, int row)
{
    // Stays -1 in both places for a row without ink, which is how callers recognise a blank row.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        // The reference is the image's top left pixel, not the row's own first one, so that corner
        // must be background. Gaps between letters don't matter: first is set once, last moves on
        // with each differing pixel.
        if (image.pixel(x, row) != image.pixel(0, 0)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

QStringList rail_labels()
{
    // The rail tests depend on there being four labels, and on the "&" in the last one, which a
    // button would otherwise take as a shortcut mark.
    return {QStringLiteral("General"), QStringLiteral("Appearance"), QStringLiteral("Updates"),
            QStringLiteral("Privacy & Storage")};
}

}  // namespace

class TestSettingsControls : public QObject {
    Q_OBJECT

private slots:
    void saturation_surface_starts_at_its_marker();
    void saturation_surface_mouse_data();
    void saturation_surface_mouse();
    void saturation_surface_keys_data();
    void saturation_surface_keys();
    void saturation_surface_set_colour_is_silent();

    void hue_strip_set_hue_data();
    void hue_strip_set_hue();
    void hue_strip_rows_data();
    void hue_strip_rows();
    void hue_strip_mouse_and_keys_data();
    void hue_strip_mouse_and_keys();

    void preview_fills_edge_to_edge();

    void radio_geometry_and_colours_data();
    void radio_geometry_and_colours();
    void radio_focus_ring_only_after_keyboard_navigation();

    void check_box_follows_the_style_indicator();
    void check_box_colours_data();
    void check_box_colours();

    void form_label_paints_its_own_font();

    void rail_rows_data();
    void rail_rows();
    void rail_navigation_keys_data();
    void rail_navigation_keys();
    void rail_clicks_and_labels();
};

void TestSettingsControls::saturation_surface_starts_at_its_marker()
{
    AccentSaturationValuePicker picker;
    QCOMPARE(picker.size(), QSize(220, 200));
    QCOMPARE(hsv(picker), QStringLiteral("330 220 194"));
    // The surface has columns 0 to 219 and rows 0 to 199. Saturation 220 gives 220 * 219 / 255 =
    // 188.9, so 189; value 194 gives (255 - 194) * 199 / 255 = 47.6, so 48.
    QCOMPARE(picker.marker_centre(), QPointF(189, 48));
    QCOMPARE(picker.accessibleName(), QStringLiteral("Saturation and brightness"));
    QVERIFY(picker.property("veldranKeyboardFocusable").toBool());
    // White at the top left, the pure hue at the top right, black along the bottom.
    QVERIFY(pixel(picker, 0, 0).lightness() >= 250);
    QVERIFY(pixel(picker, 110, 199).value() <= 2);
}

void TestSettingsControls::saturation_surface_mouse_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("drag");       // (-1, -1) for no drag
    QTest::addColumn<QString>("expected");  // hue saturation value, then emissions

    QTest::newRow("top left") << int(Qt::LeftButton) << QPoint(0, 0) << QPoint(-1, -1) << "330 0 255 1";
    // 110 * 255 / 219 = 128.1 gives saturation 128, and 255 - 100 * 255 / 199 = 126.9 gives value
    // 127.
    QTest::newRow("middle") << int(Qt::LeftButton) << QPoint(110, 100) << QPoint(-1, -1) << "330 128 127 1";
    // Two emissions, one for the press and one for the move; the release adds none. The point is
    // clamped to (219, 199), so saturation is 255 and value 0.
    QTest::newRow("dragged out past the bottom right")
        << int(Qt::LeftButton) << QPoint(100, 100) << QPoint(500, 400) << "330 255 0 2";
    // Other buttons leave the initial colour and announce nothing.
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(0, 0) << QPoint(-1, -1) << "330 220 194 0";
    QTest::newRow("middle button") << int(Qt::MiddleButton) << QPoint(0, 0) << QPoint(-1, -1) << "330 220 194 0";
}

void TestSettingsControls::saturation_surface_mouse()
{
    QFETCH(int, button);
    QFETCH(QPoint, press);
    QFETCH(QPoint, drag);
    QFETCH(QString, expected);

    AccentSaturationValuePicker picker;
    QSignalSpy changed(&picker, &AccentSaturationValuePicker::colourChanged);
    // Sent as events: QTest reads the point (0, 0) as "the middle".
    QMouseEvent down(QEvent::MouseButtonPress, press, Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier);
    QApplication::sendEvent(&picker, &down);
    if (drag.x() >= 0) {
        // A move names no causing button, only the one held down, which is what marks it as a
        // drag.
        QMouseEvent move(QEvent::MouseMove, drag, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&picker, &move);
    }
    QMouseEvent up(QEvent::MouseButtonRelease, drag.x() >= 0 ? drag : press, Qt::MouseButton(button), Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&picker, &up);
    QCOMPARE(hsv(picker) + QLatin1Char(' ') + QString::number(changed.count()), expected);
    if (!changed.isEmpty()) {
        QCOMPARE(changed.last().at(0).value<QColor>(), picker.current_colour());
        // The marker lands where the pointer picked (clamped into the surface).
        const QPoint at = drag.x() >= 0 ? drag : press;
        // Picking and drawing must round back to the same pixel: x = 110 gives saturation 128, and
        // 128 * 219 / 255 = 109.9 is 110 again. The drag to (500, 400) ends at (219, 199).
        QCOMPARE(picker.marker_centre(), QPointF(std::min(at.x(), 219), std::min(at.y(), 199)));
    }
}

void TestSettingsControls::saturation_surface_keys_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");  // saturation value emissions

    // Built from HSV so that the hue 200 is kept; a grey built from RGB has no hue, and the hue
    // check in the test would fail.
    const QColor grey_edge = QColor::fromHsv(200, 0, 100);
    // Values clamp at the ends instead of wrapping, yet the key is still announced.
    QTest::newRow("Left at 0 stays and still announces") << grey_edge << int(Qt::Key_Left) << 0 << "0 100 1";
    // Shift makes the step 10: 250 + 10 is cut to 255.
    QTest::newRow("Shift+Right near the top")
        << QColor::fromHsv(200, 250, 100) << int(Qt::Key_Right) << int(Qt::ShiftModifier) << "255 100 1";
    QTest::newRow("Ctrl+Up steps 1") << grey_edge << int(Qt::Key_Up) << int(Qt::ControlModifier) << "0 101 1";
    // Shift decides the step even with Ctrl held: 100 becomes 110, where Ctrl alone gives 101.
    QTest::newRow("Shift+Ctrl+Up steps 10")
        << grey_edge << int(Qt::Key_Up) << int(Qt::ShiftModifier | Qt::ControlModifier) << "0 110 1";
    QTest::newRow("Down") << grey_edge << int(Qt::Key_Down) << 0 << "0 99 1";
    QTest::newRow("Return is left to the parent") << grey_edge << int(Qt::Key_Return) << 0 << "0 100 0";
    QTest::newRow("Escape is left to the parent") << grey_edge << int(Qt::Key_Escape) << 0 << "0 100 0";
    QTest::newRow("a letter") << grey_edge << int(Qt::Key_A) << 0 << "0 100 0";
}

void TestSettingsControls::saturation_surface_keys()
{
    QFETCH(QColor, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);

    AccentSaturationValuePicker picker;
    picker.set_colour(start);
    QSignalSpy changed(&picker, &AccentSaturationValuePicker::colourChanged);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(&picker, &press);
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(picker.saturation()).arg(picker.value()).arg(changed.count()), expected);
    // The event starts out accepted, so for the keys left to the parent the picker has to ignore
    // it. A key is accepted exactly when it announces a colour.
    QCOMPARE(press.isAccepted(), changed.count() == 1);
    // The hue comes only from set_colour.
    QCOMPARE(picker.hue(), 200);
}

void TestSettingsControls::saturation_surface_set_colour_is_silent()
{
    AccentSaturationValuePicker picker;
    QSignalSpy changed(&picker, &AccentSaturationValuePicker::colourChanged);
    picker.set_colour(QColor(QStringLiteral("#808080")));
    // Qt reports hue -1 for an RGB grey. The picker stores 0 for it and doesn't keep the 330 it
    // started with.
    QCOMPARE(hsv(picker), QStringLiteral("0 0 128"));
    QColor translucent(QStringLiteral("#336699"));
    translucent.setAlpha(40);
    picker.set_colour(translucent);
    // The alpha of 40 is dropped, so the picker's colour is opaque.
    QCOMPARE(picker.current_colour().alpha(), 255);
    // Its own colour back changes nothing, also at saturation 0.
    picker.set_colour(QColor::fromHsv(200, 0, 0));
    // This round trip works only if current_colour() carries the hue itself. Black passed through
    // RGB would come back without one, and the 200 would be lost.
    picker.set_colour(picker.current_colour());
    QCOMPARE(hsv(picker), QStringLiteral("200 0 0"));
    // Covers all four set_colour calls above: only user input announces a colour.
    QCOMPARE(changed.count(), 0);
}

void TestSettingsControls::hue_strip_set_hue_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<int>("stored");

    // Hues wrap into 0 to 359: 725 - 720 = 5. Negative input needs care, as in C++ -361 % 360 is
    // -1, which must still become 359.
    QTest::newRow("360") << 360.0 << 0;
    QTest::newRow("-1") << -1.0 << 359;
    QTest::newRow("725") << 725.0 << 5;
    QTest::newRow("12.7 is truncated") << 12.7 << 12;
    QTest::newRow("-361") << -361.0 << 359;
}

void TestSettingsControls::hue_strip_set_hue()
{
    QFETCH(double, given);
    QFETCH(int, stored);

    AccentHuePicker strip;
    QSignalSpy changed(&strip, &AccentHuePicker::hueChanged);
    strip.set_hue(given);
    QCOMPARE(strip.hue(), stored);
    // Setting the hue from code is silent, like set_colour on the saturation surface.
    QCOMPARE(changed.count(), 0);
}

void TestSettingsControls::hue_strip_rows_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("row");

    // The strip runs from hue 359 in row 0 down to hue 0 in row 199, so the row is (359 - hue) *
    // 199 / 359, rounded. Hue 330 gives 16.1, so 16; hue 180 gives 99.2 and hue 179 gives 99.8,
    // which fall in rows 99 and 100.
    QTest::newRow("top") << 359 << 0;
    QTest::newRow("bottom") << 0 << 199;
    QTest::newRow("initial") << 330 << 16;
    QTest::newRow("180") << 180 << 99;
    QTest::newRow("179") << 179 << 100;
}

void TestSettingsControls::hue_strip_rows()
{
    QFETCH(int, hue);
    QFETCH(int, row);

    AccentHuePicker strip;
    strip.set_hue(hue);
    QCOMPARE(strip.marker_row(), row);
    // The near-black marker line crosses that row; a hue picked there is painted there.
    QVERIFY(pixel(strip, 9, row).value() < 40);
    QSignalSpy changed(&strip, &AccentHuePicker::hueChanged);
    strip.update_from_position(QPoint(3, row));
    // Rows are compared, not hues: 360 hues share 200 rows, so neighbours such as 358 and 357 both
    // land in row 1 and a picked hue need not be the one set before.
    QCOMPARE(strip.marker_row(), row);
}

void TestSettingsControls::hue_strip_mouse_and_keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("emitted");  // the hues announced

    // The row is clamped to the strip and x plays no part, so a press above gives the top hue and
    // one below gives the bottom hue.
    QTest::newRow("press above the strip") << 100 << "press 50,-40"
                                           << "359";
    QTest::newRow("press below, far right") << 100 << "press 300,500"
                                            << "0";
    // 359 - 1 * 359 / 199 = 357.2, so one row down skips hue 358.
    QTest::newRow("row 1") << 100 << "press 5,1"
                           << "357";
    QTest::newRow("right press") << 100 << "right 5,1"
                                 << "";
    // Keys wrap round the colour circle, unlike those of the saturation surface, which stop at the
    // ends.
    QTest::newRow("Up at 359 wraps") << 359 << "key Up"
                                     << "0";
    QTest::newRow("Down at 0 wraps") << 0 << "key Down"
                                     << "359";
    // Shift steps by 10 here too: 5 - 10 = -5 wraps to 355.
    QTest::newRow("Shift+Left at 5") << 5 << "shift Left"
                                     << "355";
    QTest::newRow("Shift+Right at 355") << 355 << "shift Right"
                                        << "5";
    QTest::newRow("Shift+Down at 3") << 3 << "shift Down"
                                     << "353";
    QTest::newRow("Page Up is left to the parent") << 100 << "key PageUp"
                                                   << "";
    QTest::newRow("Home") << 100 << "key Home"
                          << "";
}

void TestSettingsControls::hue_strip_mouse_and_keys()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(QString, emitted);

    AccentHuePicker strip;
    strip.set_hue(start);
    QSignalSpy changed(&strip, &AccentHuePicker::hueChanged);
    // The action is a verb and an argument: "press" or "right" with "x,y" for a left or right
    // button press, "key" or "shift" with a key name.
    const QStringList parts = action.split(QLatin1Char(' '));
    if (parts[0] == QLatin1String("press") || parts[0] == QLatin1String("right")) {
        const QStringList xy = parts[1].split(QLatin1Char(','));
        const QPoint at(xy[0].toInt(), xy[1].toInt());
        // Only a press is sent, so the hue has to be announced then and not on release.
        QMouseEvent press(QEvent::MouseButtonPress, at,
                          parts[0] == QLatin1String("press") ? Qt::LeftButton : Qt::RightButton,
                          parts[0] == QLatin1String("press") ? Qt::LeftButton : Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &press);
    } else {
        static const QHash<QString, int> keys{{"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                                              {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},
                                              {"PageUp", Qt::Key_PageUp}, {"Home", Qt::Key_Home}};
        // A name absent from the table above yields 0, which is no key, so a new data row with
        // another key needs an entry there.
        QKeyEvent press(QEvent::KeyPress, keys.value(parts[1]),
                        parts[0] == QLatin1String("shift") ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(&strip, &press);
    }
    QStringList hues;
    for (const QList<QVariant> &arguments : changed) {
        // An extra announcement would appear as a further number in the list, so the comparison
        // checks the count as well as the hues.
        hues << QString::number(arguments.at(0).toInt());
    }
    QCOMPARE(hues.join(QLatin1Char(',')), emitted);
}

void TestSettingsControls::preview_fills_edge_to_edge()
{
    AccentColourPreview preview;
    QCOMPARE(preview.size(), QSize(60, 124));
    QCOMPARE(preview.focusPolicy(), Qt::NoFocus);
    const QImage first = preview.grab().toImage();
    // (59, 123) is the last pixel of a 60 by 124 widget. Exact colours at the corners rule out a
    // frame, a margin or rounded corners.
    for (const QPoint &at : {QPoint(0, 0), QPoint(59, 123), QPoint(30, 60)}) {
        QCOMPARE(QColor(first.pixel(at)), QColor(QStringLiteral("#B53464")));
    }
    preview.set_colour(QColor(QStringLiteral("#00FF00")));
    const QImage second = preview.grab().toImage();
    for (const QPoint &at : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 123), QPoint(59, 123)}) {
        QCOMPARE(QColor(second.pixel(at)), QColor(QStringLiteral("#00FF00")));
    }
}

void TestSettingsControls::radio_geometry_and_colours_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("ring");  // the colour the ring leans to
    QTest::addColumn<QString>("dot");   // the dot's colour, or "none"

    // Border red, accent blue, muted green: each part shows which colour it took.
    QTest::newRow("enabled, unchecked") << true << false << "border"
                                        << "none";
    QTest::newRow("enabled, checked") << true << true << "accent"
                                      << "#0000ff";
    // A disabled button keeps its dot, but in the muted colour, and its ring goes back to the
    // border colour although it is checked.
    QTest::newRow("disabled, checked") << false << true << "border"
                                       << "#00ff00";
    QTest::newRow("disabled, unchecked") << false << false << "border"
                                         << "none";
}

void TestSettingsControls::radio_geometry_and_colours()
{
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    QFETCH(QString, ring);
    QFETCH(QString, dot);

    VeldranSettingsRadioButton radio(QStringLiteral("Classic"));
    radio.setFixedSize(90, 22);
    // The 14 pixel ring is centred in the height: (22 - 14) / 2 = 4.
    QCOMPARE(radio.ring_rect(), QRectF(1, 4, 14, 14));
    QCOMPARE(radio.ring_rect().center(), QPointF(8, 11));
    // The label takes what is left of the width: 90 - 22 = 68.
    QCOMPARE(radio.label_rect(), QRect(22, 0, 68, 22));
    // Inset by half a pixel, so a pen one pixel wide covers whole pixels along the edge.
    QCOMPARE(radio.focus_ring_rect(), QRectF(0.5, 0.5, 89, 21));
    QCOMPARE(radio.paint_font().pixelSize(), 13);
    QCOMPARE(radio.paint_font().weight(), int(QFont::Normal));

    radio.set_indicator_colours(QColor(QStringLiteral("#ffffff")), QColor(QStringLiteral("#ff0000")),
                                QColor(QStringLiteral("#0000ff")), QColor(QStringLiteral("#000000")),
                                QColor(QStringLiteral("#00ff00")));
    radio.setChecked(checked);
    radio.setEnabled(enabled);
    const QImage image = radio.grab().toImage();
    // (1, 11) is the ring's left edge at mid height. Smoothing mixes the ring colour with its
    // surroundings there, so the test asks whether red or blue prevails instead of comparing
    // exactly.
    const QColor ring_pixel(image.pixel(1, 11));
    QCOMPARE(ring_pixel.red() > ring_pixel.blue() ? QStringLiteral("border") : QStringLiteral("accent"), ring);
    const QColor centre(image.pixel(8, 11));
    // The first colour passed above, white, fills the ring, so a white centre means that no dot
    // was drawn. The dot itself is compared exactly, as its middle is clear of smoothed edges.
    QCOMPARE(centre == QColor(QStringLiteral("#ffffff")) ? QStringLiteral("none") : centre.name(), dot);

    // An odd height puts the ring on a half pixel.
    radio.setFixedSize(90, 23);
    // (23 - 14) / 2 = 4.5: the position is not rounded to a whole pixel.
    QCOMPARE(radio.ring_rect().top(), 4.5);
}

void TestSettingsControls::radio_focus_ring_only_after_keyboard_navigation()
{
    QWidget host;
    auto *radio = new VeldranSettingsRadioButton(QStringLiteral("Dark"), &host);
    radio->setFixedSize(90, 22);
    auto *other = new QPushButton(QStringLiteral("other"), &host);
    other->move(0, 40);
    host.show();
    // hasFocus() holds only in an active window, so being merely visible would not be enough for
    // the checks below.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    radio->setFocus(Qt::MouseFocusReason);
    QVERIFY(radio->hasFocus());
    QVERIFY(!radio->shows_focus_ring());
    const QImage mouse = radio->grab().toImage();
    // The property stands for keyboard navigation here. Focus is already on the button, so the
    // property alone makes the ring appear.
    radio->setProperty("keyboardFocus", true);
    QVERIFY(radio->shows_focus_ring());
    const QImage keyboard = radio->grab().toImage();
    // The dotted ring runs along the edge: the bottom-right corner area changes.
    QVERIFY(mouse != keyboard);
    other->setFocus();
    // The test leaves the property as it set it, so losing focus must be enough to hide the ring.
    QVERIFY(!radio->shows_focus_ring());
    // The picture without focus equals the one with mouse focus, so focus gained by mouse must not
    // alter the painting at all.
    QCOMPARE(radio->grab().toImage(), mouse);
}

void TestSettingsControls::check_box_follows_the_style_indicator()
{
    // setStyle doesn't take ownership. Declared before the box, the style is destroyed after it.
    IndicatorStyle style;
    VeldranSettingsCheckBox box(QStringLiteral("Reopen"));
    box.setStyle(&style);
    // The drawn box is the style's 13 x 13 square drawn in by one pixel on each side, so (0, 7)
    // becomes (1, 8) and 13 becomes 11.
    QCOMPARE(box.indicator_rect(), QRect(1, 8, 11, 11));
    const QPainterPath tick = box.tick_path();
    // One starting point and two line ends: a short stroke down to the right, then a longer one
    // up. The points are absolute, so they have to move with the indicator.
    QCOMPARE(tick.elementCount(), 3);
    QCOMPARE(QPointF(tick.elementAt(0)), QPointF(4.2, 13));
    QCOMPARE(QPointF(tick.elementAt(1)), QPointF(7.2, 14.8));
    QCOMPARE(QPointF(tick.elementAt(2)), QPointF(8.2, 11.1));
}

void TestSettingsControls::check_box_colours_data()
{
    QTest::addColumn<bool>("given");    // the colours below pushed, else the initial ones
    QTest::addColumn<QString>("steps"); // c check, u uncheck, d disable, f focus
    QTest::addColumn<QString>("edge");  // nearest colour on the box's left edge
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("tick");

    QTest::newRow("new, unchecked") << false << "" << "border" << "field" << "field";
    QTest::newRow("new, checked") << false << "c" << "accent" << "accent" << "mark";
    QTest::newRow("given, unchecked") << true << "" << "border" << "field" << "field";
    QTest::newRow("given, checked") << true << "c" << "accent" << "accent" << "mark";
    // Disabling must not change the colours, in contrast to the radio button's muted dot.
    QTest::newRow("checked and disabled") << true << "cd" << "accent" << "accent" << "mark";
    QTest::newRow("unchecked and disabled") << true << "d" << "border" << "field" << "field";
    QTest::newRow("checked with focus") << true << "cf" << "accent" << "accent" << "mark";
    QTest::newRow("unchecked again") << true << "cu" << "border" << "field" << "field";
}

void TestSettingsControls::check_box_colours()
{
    QFETCH(bool, given);
    QFETCH(QString, steps);
    QFETCH(QString, edge);
    QFETCH(QString, inside);
    QFETCH(QString, tick);

    const QMap<QString, QColor> colours =
        given ? QMap<QString, QColor>{{"field", QColor(0x10, 0x20, 0x30)},
                                      {"border", QColor(0xff, 0x00, 0x00)},
                                      {"accent", QColor(0x00, 0x00, 0xff)},
                                      {"mark", QColor(0x00, 0xff, 0x00)}}
              : QMap<QString, QColor>{{"field", QColor(QStringLiteral("#FFFFFF"))},
                                      {"border", QColor(QStringLiteral("#AEB3BA"))},
                                      {"accent", QColor(QStringLiteral("#B53464"))},
                                      {"mark", QColor(QStringLiteral("#FFFFFF"))}};
    IndicatorStyle style;
    VeldranSettingsCheckBox box(QStringLiteral("Reopen"));
    box.setStyle(&style);
    box.setFixedSize(120, 27);
    // Otherwise the box keeps the colours it was constructed with, and the second map above has to
    // match those.
    if (given) {
        box.set_indicator_colours(colours["field"], colours["border"], colours["accent"], colours["mark"]);
    }
    // Steps apply in order, so "cd" checks the box before disabling it. A character without a
    // branch here is skipped silently.
    for (const QChar step : steps) {
        if (step == QLatin1Char('c') || step == QLatin1Char('u')) {
            box.setChecked(step == QLatin1Char('c'));
        } else if (step == QLatin1Char('d')) {
            box.setEnabled(false);
        } else if (step == QLatin1Char('f')) {
            box.show();
            box.activateWindow();
            box.setFocus(Qt::TabFocusReason);
        }
    }
    const QImage image = box.grab().toImage();
    // The colour of the role nearest to a pixel: with the initial colours field and tick
    // are both white.
    const auto role_at = [&](int x, int y) {
        const qreal ratio = image.devicePixelRatio();
        const QColor pixel(image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)));
        return colours.value(nearest(pixel, colours)).name();
    };
    // The box covers columns 1 to 11 and rows 8 to 18, so this is the middle of its left edge.
    QCOMPARE(role_at(1, 13), colours.value(edge).name());
    // Inside the box but right of the tick, which ends at x = 8.2, so it shows the fill.
    QCOMPARE(role_at(9, 16), colours.value(inside).name());
    // Lies on the tick's first stroke, just after its start at (4.2, 13). Unchecked, the same
    // pixel shows the field.
    QCOMPARE(role_at(5, 13), colours.value(tick).name());
    // The same colours again change nothing.
    if (given) {
        box.set_indicator_colours(colours["field"], colours["border"], colours["accent"], colours["mark"]);
        QCOMPARE(box.grab().toImage(), image);
    }
}

void TestSettingsControls::form_label_paints_its_own_font()
{
    QWidget host;
    // A sheet on the parent would normally restyle a child QLabel, so the 13 pixel font and the
    // dark text show that the label resists it.
    host.setStyleSheet(QStringLiteral("QLabel { font-size: 30px; color: red; }"));
    auto *label = new VeldranSettingsFormLabel(QStringLiteral("Style:"), &host);
    label->setFixedSize(58, 22);
    QCOMPARE(label->paint_font().pixelSize(), 13);
    QCOMPARE(label->text_colour(), QColor(QStringLiteral("#202124")));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage enabled = label->grab().toImage();
    // Right-aligned: its ink reaches close to the right edge and starts well inside.
    int rightmost = -1;
    int leftmost = enabled.width();
    for (int y = 0; y < enabled.height(); ++y) {
        // The rows are merged, so the two limits describe the whole text and not one line of
        // pixels.
        const QPair<int, int> columns = drawn_columns(enabled, y);
        if (columns.first >= 0) {
            leftmost = std::min(leftmost, columns.first);
            rightmost = std::max(rightmost, columns.second);
        }
    }
    // The label's columns run from 0 to 57, so ink must reach the last four. Left-aligned or
    // centred text would fail one of the two checks.
    QVERIFY2(rightmost >= 54, qPrintable(QString::number(rightmost)));
    QVERIFY(leftmost > 10);
    label->setEnabled(false);
    // The disabled label has to look the same as the enabled one, where a plain QLabel would turn
    // to the palette's disabled colour.
    QCOMPARE(label->grab().toImage(), enabled);
    label->set_text_colour(QColor(QStringLiteral("#00ff00")));
    QVERIFY(label->grab().toImage() != enabled);

    auto *empty = new VeldranSettingsFormLabel(QString(), &host);
    empty->setFixedSize(58, 22);
    const QImage blank = empty->grab().toImage();
    // Row 11 is the middle of the 22 rows, where text would leave ink.
    QCOMPARE(drawn_columns(blank, 11).first, -1);
}

void TestSettingsControls::rail_rows_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("rows");   // setCurrentRow calls
    QTest::addColumn<QString>("expected");  // current row | emissions | focusable rows | height

    // Row 0 is out of range in an empty rail, so the call is ignored and the current row stays -1.
    QTest::newRow("no labels") << QStringList() << QList<int>{0} << "-1 |  |  | 0";
    // The height is 4 * 34 + 3 * 5 = 151, with no gap after the last row. Only the current row
    // takes focus, so the rail is a single Tab stop.
    QTest::newRow("first call announces, a repeat does not") << rail_labels() << QList<int>{1, 1} << "1 | 1 | 1 | 151";
    // Until a row is current all rows can take focus; otherwise the keyboard could not get into
    // the rail.
    QTest::newRow("outside the rows") << rail_labels() << QList<int>{-1, 4} << "-1 |  | 0,1,2,3 | 151";
    // The rail starts at -1 and not at 0, so selecting row 0 is a real change and is announced.
    QTest::newRow("row 0 still announces once") << rail_labels() << QList<int>{0} << "0 | 0 | 0 | 151";
}

void TestSettingsControls::rail_rows()
{
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, rows);
    QFETCH(QString, expected);

    VeldranSettingsCategoryRail rail(labels, 176, 34, 5);
    QSignalSpy changed(&rail, &VeldranSettingsCategoryRail::currentRowChanged);
    for (int row : rows) {
        rail.setCurrentRow(row);
    }
    QStringList emitted;
    for (const QList<QVariant> &arguments : changed) {
        emitted << QString::number(arguments.at(0).toInt());
    }
    QStringList focusable;
    for (int row = 0; row < rail.count(); ++row) {
        QCOMPARE(rail.item(row)->size(), QSize(176, 34));
        if (rail.item(row)->focusPolicy() == Qt::StrongFocus) {
            focusable << QString::number(row);
        }
    }
    QCOMPARE(QStringLiteral("%1 | %2 | %3 | %4")
                 .arg(rail.currentRow())
                 .arg(emitted.join(QLatin1Char(',')), focusable.join(QLatin1Char(',')))
                 .arg(rail.height()),
             expected);
}

void TestSettingsControls::rail_navigation_keys_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");  // new row | emissions | focused row

    // Moves wrap at both ends: 0 - 1 leads to 3, and 3 + 1 leads to 0.
    QTest::newRow("Up on the first wraps") << 4 << 0 << int(Qt::Key_Up) << "3 | 3 | 3";
    QTest::newRow("Left acts like Up") << 4 << 0 << int(Qt::Key_Left) << "3 | 3 | 3";
    QTest::newRow("Down on the last wraps") << 4 << 3 << int(Qt::Key_Down) << "0 | 0 | 0";
    QTest::newRow("Right acts like Down") << 4 << 1 << int(Qt::Key_Right) << "2 | 2 | 2";
    // A key that leads to the current row announces nothing but still leaves focus there. With one
    // row, Down wraps onto the same row and behaves alike.
    QTest::newRow("Home on the current row") << 4 << 0 << int(Qt::Key_Home) << "0 |  | 0";
    QTest::newRow("End") << 4 << 0 << int(Qt::Key_End) << "3 | 3 | 3";
    QTest::newRow("one row") << 1 << 0 << int(Qt::Key_Down) << "0 |  | 0";
}

void TestSettingsControls::rail_navigation_keys()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, key);
    QFETCH(QString, expected);

    VeldranSettingsCategoryRail rail(rail_labels().mid(0, rows), 176, 34, 5);
    rail.show();
    QVERIFY(QTest::qWaitForWindowActive(&rail));
    // Selected before the spy exists, so this announcement isn't counted.
    rail.setCurrentRow(current);
    rail.item(current)->setFocus();
    QSignalSpy changed(&rail, &VeldranSettingsCategoryRail::currentRowChanged);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The key goes to the focused button, as in real use, and must be reported as handled.
    QVERIFY(QApplication::sendEvent(rail.item(current), &press));
    QStringList emitted;
    for (const QList<QVariant> &arguments : changed) {
        emitted << QString::number(arguments.at(0).toInt());
    }
    QCOMPARE(QStringLiteral("%1 | %2 | %3")
                 .arg(rail.currentRow())
                 .arg(emitted.join(QLatin1Char(',')))
                 .arg(rail.buttons.indexOf(qobject_cast<QPushButton *>(QApplication::focusWidget()))),
             expected);
}

void TestSettingsControls::rail_clicks_and_labels()
{
    QWidget host;
    auto *rail = new VeldranSettingsCategoryRail(rail_labels(), 176, 34, 5, &host);
    auto *elsewhere = new QPushButton(QStringLiteral("elsewhere"), &host);
    elsewhere->move(0, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // Makes row 0 current ahead of the spy, so the first click below falls on a row that is
    // already selected.
    rail->setCurrentRow(0);
    elsewhere->setFocus();
    QSignalSpy changed(rail, &VeldranSettingsCategoryRail::currentRowChanged);

    // A click on the current row announces it again; a click elsewhere leaves focus alone.
    rail->item(0)->click();
    rail->item(2)->click();
    // This differs from setCurrentRow, where repeating the current row is silent.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    QCOMPARE(changed.at(1).at(0).toInt(), 2);
    QCOMPARE(rail->currentRow(), 2);
    // The focusable row moves with the selection: the old row must lose its policy, or Tab would
    // stop in the rail twice.
    QCOMPARE(rail->item(2)->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(rail->item(0)->focusPolicy(), Qt::NoFocus);

    // Tab and letters are not the rail's.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // False passes the event on, so Tab can still leave the rail. Returning true would trap the
    // focus.
    QVERIFY(!rail->eventFilter(rail->item(2), &tab));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
    QVERIFY(!rail->eventFilter(rail->item(2), &letter));

    // "&&" makes the button show one ampersand. The accessible name below is read out as it
    // stands, so it keeps the single one.
    QCOMPARE(rail->item(3)->text(), QStringLiteral("Privacy && Storage"));
    QCOMPARE(rail->item(3)->accessibleName(), QStringLiteral("Open Privacy & Storage settings"));
    QVERIFY(rail->item(3)->property("veldranManagedFocusGroup").toBool());
    QCOMPARE(rail->item(3)->style()->objectName().toLower(), QStringLiteral("fusion"));
}

QTEST_MAIN(TestSettingsControls)
#include "test_settings_controls.moc"
