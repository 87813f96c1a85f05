// The flip action tile: its flip, its faces, its label texture, its two-tone icon and its
// shared label font.

#include "widgets/flip_action_button.h"

#include <QFocusEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A tile whose screen has the pixel ratio the test gives.
class RatioTile : public FlipActionButton {
public:
    // The base constructor runs before ratio_ is set, and a virtual call made inside it does not
    // reach the metric() below. A label texture made during construction therefore knows nothing
    // of the given ratio, so a test has to call render_label_image() on the finished tile.
    RatioTile(const QString &label, qreal ratio) : FlipActionButton(QString(), label), ratio_(ratio) {}

protected:
    // Qt asks for the ratio in two forms, a whole number and a scaled integer that keeps the
    // fraction. Both must answer from ratio_, or code reading one form would see another screen
    // than code reading the other. Other metrics, such as width and height, stay those of the real
    // widget.
    int metric(PaintDeviceMetric metric) const override
    {
        if (metric == PdmDevicePixelRatio) {
            // The cast drops the fraction: 1.25 answers 1 and 0.75 answers 0.
            return static_cast<int>(ratio_);
        }
        if (metric == PdmDevicePixelRatioScaled) {
            // devicePixelRatioF() divides this value by the same scale of 65536, so 1.25 travels
            // as 81920 and comes back exact.
            return static_cast<int>(std::lround(ratio_ * devicePixelRatioFScale()));
        }
        return FlipActionButton::metric(metric);
    }

private:
    qreal ratio_;
};

// Left half accent artwork (pure red), right half neutral artwork (pure blue), with a
// transparent frame 10 px wide.
QString write_two_tone_icon(const QTemporaryDir &folder)
{
    QImage icon(84, 84, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // Columns and rows 10 to 73 are painted, 64 each way, and the colour changes at column 42, the
    // middle of 84. Tests that sample the recoloured icon rely on this layout: (20, 40) is red,
    // (60, 40) is blue and (2, 2) lies in the frame.
    for (int y = 10; y < 74; ++y) {
        for (int x = 10; x < 74; ++x) {
            icon.setPixel(x, y, x < 42 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 255));
        }
    }
    // PNG is lossless and keeps alpha, so the colours read back are exactly those set above. The
    // file lasts as long as the QTemporaryDir, which deletes its folder when destroyed.
    const QString path = folder.filePath(QStringLiteral("two-tone.png"));
    icon.save(path);
    return path;
}

// sendEvent() delivers at once and does not take ownership, so the event can live on the stack and
// a caller can check the effect on the next line.
void send(QWidget *target, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(target, &event);
}

// Focus handlers receive a QFocusEvent, so a plain QEvent of the same type would not do. Sending
// the event runs the handler but does not move the real focus: hasFocus() answers as it did
// before.
void send_focus(QWidget *target, QEvent::Type type)
{
    QFocusEvent event(type, Qt::OtherFocusReason);
    QApplication::sendEvent(target, &event);
}

// Leftmost and rightmost columns of row `y` whose pixel is not transparent.
QPair<int, int> painted_span(const QImage &image, int y)
{
    // A row with nothing painted gives {-1, -1}, so a caller looking for the smallest column has
    // to skip negative values. Columns are image pixels, which match widget coordinates at a pixel
    // ratio of 1.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) > 0) {
            if (first < 0) {
                first = x;
            }
            last = x;
        }
    }
    return {first, last};
}

}  // namespace

// Qt Test runs initTestCase() first, then the slots in the order declared, calling a slot's _data
// partner beforehand and the slot once per row. The tests share just the temporary folder and the
// icon path; each builds its own tiles, so the flip, focus or colours left by one do not reach the
// next.
class TestFlipActionButton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void flip_progress_is_clamped();
    void scale_and_face_per_progress_data();
    void scale_and_face_per_progress();
    void faces_paint_their_cards_data();
    void faces_paint_their_cards();
    void label_texture_follows_the_pixel_ratio_data();
    void label_texture_follows_the_pixel_ratio();
    void four_lines_stand_on_the_last_baseline();
    void label_texture_edge_cases_data();
    void label_texture_edge_cases();
    void recolouring_data();
    void recolouring();
    void appearance_modes_data();
    void appearance_modes();
    void hover_and_focus_turn_the_tile();
    void a_click_returns_to_the_icon();
    void a_right_press_darkens_without_a_click();
    void a_reversal_starts_where_the_flip_got_to();
    void a_missing_icon_leaves_an_empty_card();
    void label_font_is_chosen_once();

private:
    QTemporaryDir folder_;
    QString icon_path_;
};

void TestFlipActionButton::initTestCase()
{
    // QVERIFY returns from the function on failure, and a failed initTestCase() stops the
    // remaining tests from running, so none of them starts with an empty icon path.
    QVERIFY(folder_.isValid());
    icon_path_ = write_two_tone_icon(folder_);
}

void TestFlipActionButton::construction()
{
    FlipActionButton tile(icon_path_, QStringLiteral("CLEAR\nRESULTS"));
    QCOMPARE(tile.size(), QSize(68, 68));
    // Equal minimum, actual and maximum sizes mean that a layout can neither stretch nor shrink
    // the tile. The fixed pixel positions in the painting tests depend on this.
    QCOMPARE(tile.minimumSize(), QSize(68, 68));
    QCOMPARE(tile.maximumSize(), QSize(68, 68));
    QCOMPARE(tile.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(tile.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(tile.text().isEmpty());
    QCOMPARE(tile.styleSheet(), QStringLiteral("background: transparent; border: none;"));
    QCOMPARE(tile.get_flip_progress(), 0.0);
    // Reading through the meta-object as well as the getter checks the path that the animation
    // uses, since QPropertyAnimation finds the property by its name.
    QCOMPARE(tile.property("flipProgress").toReal(), 0.0);
    QVERIFY(!tile.pressed_state());
    QCOMPARE(tile.appearance_mode(), QStringLiteral("dark"));
    QCOMPARE(tile.accent(), QColor(QStringLiteral("#B53464")));
    QCOMPARE(tile.on_accent(), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(tile.source_icon().format(), QImage::Format_ARGB32);
    // The recoloured icon keeps the 84 px of its file rather than the tile's 68, so fitting it to
    // the card is left to painting. The label texture on the next line is made at the tile's own
    // size, times the pixel ratio.
    QCOMPARE(tile.display_icon().size(), QSize(84, 84));
    QCOMPARE(tile.label_image().size(), QSize(68, 68));
    QCOMPARE(tile.animation()->duration(), 260);
    QCOMPARE(tile.animation()->easingCurve().type(), QEasingCurve::InOutCubic);
    QCOMPARE(tile.animation()->propertyName(), QByteArray("flipProgress"));
    // A property without a change signal, as the animation needs no more.
    const QMetaProperty property = tile.metaObject()->property(tile.metaObject()->indexOfProperty("flipProgress"));
    QVERIFY(property.isWritable());
    QVERIFY(!property.hasNotifySignal());
}

void TestFlipActionButton::flip_progress_is_clamped()
{
    FlipActionButton tile(icon_path_, QStringLiteral("A"));
    tile.set_flip_progress(-0.2);
    QCOMPARE(tile.get_flip_progress(), 0.0);
    // This goes through the property system, as an animation step does, and has to meet the same
    // limits as the direct setter: 1.7 is stored as 1.0.
    tile.setProperty("flipProgress", 1.7);
    QCOMPARE(tile.get_flip_progress(), 1.0);
    tile.set_flip_progress(0.4);
    QCOMPARE(tile.get_flip_progress(), 0.4);
}

void TestFlipActionButton::scale_and_face_per_progress_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("label_face");
    // The scales follow |1 - 2p| with a floor of 0.035. Progress 0.25 gives 0.5, while 0.49 would
    // give 0.02 and 0.5 would give 0, and both are raised to the floor so the card keeps some
    // width. The face changes at exactly 0.5, where the card is narrowest.
    QTest::newRow("0") << 0.0 << 1.0 << false;
    QTest::newRow("0.25") << 0.25 << 0.5 << false;
    QTest::newRow("0.49: the floor") << 0.49 << 0.035 << false;
    QTest::newRow("0.5: the other face") << 0.5 << 0.035 << true;
    QTest::newRow("0.75") << 0.75 << 0.5 << true;
    QTest::newRow("1") << 1.0 << 1.0 << true;
}

void TestFlipActionButton::scale_and_face_per_progress()
{
    QFETCH(double, progress);
    QFETCH(double, scale);
    QFETCH(bool, label_face);
    // qFuzzyCompare works relative to the size of its arguments and is unsuited to zero. It can be
    // used here because the floor keeps each expected scale above zero.
    QVERIFY(qFuzzyCompare(FlipActionButton::horizontal_scale(progress), scale));
    QCOMPARE(FlipActionButton::shows_label_face(progress), label_face);
}

void TestFlipActionButton::faces_paint_their_cards_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<int>("half_width");  // of the painted card, about the centre line
    // A half width of 33 is a card of 66 px within the tile's 68. Half turned, the scale of 0.5
    // makes that 33 px, and its half, 16.5, is written as 16.
    QTest::newRow("dark icon face") << 0.0 << "dark"
                                    << "#18212B" << 33;
    QTest::newRow("light icon face") << 0.0 << "light"
                                     << "#E5E7EB" << 33;
    QTest::newRow("icon face half turned") << 0.25 << "dark"
                                           << "#18212B" << 16;
    QTest::newRow("label face half turned") << 0.75 << "light"
                                            << "#B53464" << 16;
    QTest::newRow("label face") << 1.0 << "dark"
                                << "#B53464" << 33;
}

void TestFlipActionButton::faces_paint_their_cards()
{
    QFETCH(double, progress);
    QFETCH(QString, mode);
    QFETCH(QString, fill);
    QFETCH(int, half_width);
    // Braces are needed: with parentheses, two bare QString() arguments would declare a function
    // instead of a tile. The empty path and label leave the card bare, so the centre pixel shows
    // its fill and not artwork or text.
    FlipActionButton tile{QString(), QString()};
    tile.set_appearance(mode, QColor(QStringLiteral("#B53464")), Qt::white);
    tile.set_flip_progress(progress);
    const QImage image = tile.grab().toImage();
    QCOMPARE(image.pixelColor(34, 34), QColor(fill));
    const QPair<int, int> span = painted_span(image, 34);
    // At full width, columns 1 to 66 give (66 - 1 + 1) / 2 = 33. One pixel of tolerance allows for
    // antialiased edges and for the rounding of 16.5.
    QVERIFY2(std::abs((span.second - span.first + 1) / 2 - half_width) <= 1,
             qPrintable(QStringLiteral("painted %1..%2").arg(span.first).arg(span.second)));
    // The card has to shrink evenly about column 34: a span of 1 to 66 gives (1 + 66 + 1) / 2 =
    // 34. A card that turned about its left edge would pass the width check but fail here.
    QVERIFY(std::abs((span.first + span.second + 1) / 2 - 34) <= 1);
}

void TestFlipActionButton::label_texture_follows_the_pixel_ratio_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("texture_ratio");
    // The side is 68 times the ratio, so 1.25 gives 85 and 1.5 gives 102. A ratio below 1 is
    // raised to 1, so the texture does not get smaller than the tile.
    QTest::newRow("0.75 counts as 1") << 0.75 << 68 << 1.0;
    QTest::newRow("1") << 1.0 << 68 << 1.0;
    QTest::newRow("1.25: 85") << 1.25 << 85 << 1.25;
    QTest::newRow("1.5: 102") << 1.5 << 102 << 1.5;
    QTest::newRow("2") << 2.0 << 136 << 2.0;
}

void TestFlipActionButton::label_texture_follows_the_pixel_ratio()
{
    QFETCH(double, ratio);
    QFETCH(int, side);
    QFETCH(double, texture_ratio);
    RatioTile tile(QStringLiteral("IMPORT\nTEXT"), ratio);
    // Rendered anew here rather than read from label_image(), because the texture made during
    // construction could not have seen the test's ratio.
    const QImage texture = tile.render_label_image();
    QCOMPARE(texture.size(), QSize(side, side));
    // The texture carries its ratio, so 85 px at 1.25 still covers 68 px of the tile when drawn. A
    // texture without it would be drawn too large.
    QCOMPARE(texture.devicePixelRatio(), texture_ratio);
    QCOMPARE(texture.format(), QImage::Format_ARGB32_Premultiplied);
}

void TestFlipActionButton::four_lines_stand_on_the_last_baseline()
{
    FlipActionButton four(QString(), QStringLiteral("CHECK /\nUNCHECK\nALL\nRESULTS"));
    FlipActionButton first_alone(QString(), QStringLiteral("CHECK /"));
    FlipActionButton last_alone(QString(), QStringLiteral("RESULTS"));
    const QImage block = four.label_image();
    const QImage first = first_alone.label_image();
    const QImage last = last_alone.label_image();
    // The first line lies 33 px (three steps of 11) above where a single line lies; the
    // last line lies where a single line lies.
    int compared = 0;
    for (int y = 33; y < 68; ++y) {
        for (int x = 0; x < 68; ++x) {
            // Only painted pixels are compared: where the single line is blank, the block may hold
            // pixels of its second and later lines.
            if (qAlpha(first.pixel(x, y)) > 0) {
                QCOMPARE(block.pixel(x, y - 33), first.pixel(x, y));
                ++compared;
            }
        }
    }
    // Without this count the loop above would also pass on a blank texture, as it would have
    // compared nothing.
    QVERIFY(compared > 20);
    // Rows 49 to 67 are compared whole, transparent pixels included. This also shows that nothing
    // of the third line, one step of 11 px higher, reaches into the last line's rows.
    for (int y = 60 - 11; y < 68; ++y) {
        for (int x = 0; x < 68; ++x) {
            QCOMPARE(block.pixel(x, y), last.pixel(x, y));
        }
    }
    // Lines start 5 px from the left.
    int leftmost = 68;
    for (int y = 0; y < 68; ++y) {
        const int from = painted_span(block, y).first;
        if (from >= 0) {
            leftmost = std::min(leftmost, from);
        }
    }
    // The range leaves room for the blank space a glyph carries on its left side and for
    // antialiasing, both of which vary with the font in use.
    QVERIFY(leftmost >= 4 && leftmost <= 7);
}

void TestFlipActionButton::label_texture_edge_cases_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("same_as");  // empty: fully transparent
    QTest::newRow("empty") << ""
                           << "";
    // Lines are stacked upwards from the last one, so an extra empty line at the end would push
    // both words up by 11 px and the textures would differ.
    QTest::newRow("a final line break adds no line") << "IMPORT\nTEXT\n"
                                                     << "IMPORT\nTEXT";
    QTest::newRow("lower case is drawn in capitals") << "clear\nresults"
                                                     << "CLEAR\nRESULTS";
    // The carriage return and line feed together count as one break. Taken as two, they would put
    // an empty line between the words and raise the first by another 11 px.
    QTest::newRow("a carriage return breaks a line too") << "MOVE TO\r\nCLIPBOARD"
                                                         << "MOVE TO\nCLIPBOARD";
}

void TestFlipActionButton::label_texture_edge_cases()
{
    QFETCH(QString, label);
    QFETCH(QString, same_as);
    const QImage texture = FlipActionButton(QString(), label).label_image();
    if (same_as.isEmpty()) {
        // QImage equality compares size and format as well as pixels, so the blank image takes
        // both from the texture.
        QImage transparent(texture.size(), texture.format());
        transparent.fill(Qt::transparent);
        QCOMPARE(texture, transparent);
        return;
    }
    QCOMPARE(texture, FlipActionButton(QString(), same_as).label_image());
}

void TestFlipActionButton::recolouring_data()
{
    QTest::addColumn<QColor>("source");
    QTest::addColumn<QColor>("expected");
    const QColor accent(10, 200, 30);
    const QColor neutral(100, 110, 120);
    // Transparent white becomes all zeros, not the accent with zero alpha, although its red value
    // alone would choose the accent.
    QTest::newRow("transparent stays transparent") << QColor(255, 255, 255, 0) << QColor(0, 0, 0, 0);
    QTest::newRow("white is accent") << QColor(Qt::white) << accent;
    QTest::newRow("pure red is accent") << QColor(Qt::red) << accent;
    QTest::newRow("black is neutral") << QColor(Qt::black) << neutral;
    QTest::newRow("pure blue is neutral") << QColor(Qt::blue) << neutral;
    // Red alone decides, with 80 as the last neutral value. Full green and blue do not tip this
    // pixel over, while the next row, with red at 81 and no other colour, is accent.
    QTest::newRow("red 80 is neutral") << QColor(80, 255, 255) << neutral;
    QTest::newRow("red 81 is accent") << QColor(81, 0, 0) << accent;
    QTest::newRow("alpha kept") << QColor(200, 0, 0, 90) << QColor(10, 200, 30, 90);
    // Alpha 1 is the hardest case for keeping colours. In a premultiplied format the channels
    // would be rounded almost to nothing, but the straight ARGB32 result still holds 100, 110 and
    // 120.
    QTest::newRow("faint neutral") << QColor(0, 0, 0, 1) << QColor(100, 110, 120, 1);
}

void TestFlipActionButton::recolouring()
{
    QFETCH(QColor, source);
    QFETCH(QColor, expected);
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, source);
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    // copy() duplicates the pixels instead of sharing them, so the comparison further down would
    // show a write into the source image.
    const QImage before = image.copy();
    // The accent's own alpha never reaches the result.
    const QImage result =
        FlipActionButton::recolour_duotone_icon(image, QColor(10, 200, 30, 40), QColor(100, 110, 120));
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    QCOMPARE(result.size(), image.size());
    QCOMPARE(result.pixelColor(0, 0), expected);
    // The raw value is compared, so the colour channels have to be zero along with the alpha.
    QCOMPARE(result.pixel(1, 0), 0u);
    QCOMPARE(image, before);
    QVERIFY(FlipActionButton::recolour_duotone_icon(QImage(), Qt::red, Qt::blue).isNull());
}

void TestFlipActionButton::appearance_modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("neutral");
    QTest::newRow("light") << "light"
                           << "light"
                           << "#66727D";
    QTest::newRow("dark") << "dark"
                          << "dark"
                          << "#687C8E";
    // The mode is matched exactly, capitals included. Each of the other names tried here is stored
    // as "dark", so appearance_mode() gives back the mode in force and not the text passed in.
    QTest::newRow("Light is not light") << "Light"
                                        << "dark"
                                        << "#687C8E";
    QTest::newRow("system is dark") << "system"
                                    << "dark"
                                    << "#687C8E";
}

void TestFlipActionButton::appearance_modes()
{
    QFETCH(QString, mode);
    QFETCH(QString, stored);
    QFETCH(QString, neutral);
    FlipActionButton tile(icon_path_, QStringLiteral("DOWNLOAD"));
    // A value between the two ends shows a reset in either direction, which 0 or 1 could hide.
    tile.set_flip_progress(0.6);
    tile.set_appearance(mode, QColor(QStringLiteral("#2266AA")), QColor(QStringLiteral("#111111")));
    QCOMPARE(tile.appearance_mode(), stored);
    QCOMPARE(tile.display_icon().pixelColor(20, 40), QColor(QStringLiteral("#2266AA")));
    QCOMPARE(tile.display_icon().pixelColor(60, 40), QColor(neutral));
    QCOMPARE(tile.display_icon().pixelColor(2, 2).alpha(), 0);
    QCOMPARE(tile.on_accent(), QColor(QStringLiteral("#111111")));
    // The flip is left where it was.
    QCOMPARE(tile.get_flip_progress(), 0.6);
    // The same appearance again gives the same images.
    const QImage icon = tile.display_icon();
    const QImage label = tile.label_image();
    // Recolouring has to start from the source icon each time. Started from the icon on display,
    // it would swap the colours: the accent #2266AA has red 34 and would count as neutral, while
    // the neutral #687C8E has red 104 and would count as accent.
    tile.set_appearance(mode, QColor(QStringLiteral("#2266AA")), QColor(QStringLiteral("#111111")));
    QCOMPARE(tile.display_icon(), icon);
    QCOMPARE(tile.label_image(), label);
}

void TestFlipActionButton::hover_and_focus_turn_the_tile()
{
    FlipActionButton tile(icon_path_, QStringLiteral("CLEAR"));
    tile.show();
    tile.activateWindow();
    // A widget has the focus only while its window is active, so the hasFocus() check below
    // depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&tile));
    // Showing the window may have given the tile the focus. It is dropped so that the first Enter
    // and Leave are judged by the pointer alone.
    tile.clearFocus();
    send(&tile, QEvent::Enter);
    // The end value tells which face the tile is heading for, so the test can check each decision
    // at once instead of waiting 260 ms for the flip.
    QCOMPARE(tile.animation()->endValue().toReal(), 1.0);
    QCOMPARE(tile.animation()->state(), QAbstractAnimation::Running);
    send(&tile, QEvent::Leave);
    QCOMPARE(tile.animation()->endValue().toReal(), 0.0);

    // With the focus on the tile, the pointer leaving keeps the label face.
    tile.setFocus();
    send_focus(&tile, QEvent::FocusIn);
    QCOMPARE(tile.animation()->endValue().toReal(), 1.0);
    send(&tile, QEvent::Enter);
    // The pointer flag is set by hand here and below, which keeps each case independent of where
    // the real pointer lies. With it off, focus is the one reason left to stay on the label face.
    tile.setAttribute(Qt::WA_UnderMouse, false);
    QVERIFY(tile.hasFocus());
    send(&tile, QEvent::Leave);
    QCOMPARE(tile.animation()->endValue().toReal(), 1.0);

    // With the pointer resting on it, losing the focus keeps the label face too.
    tile.setAttribute(Qt::WA_UnderMouse, true);
    send_focus(&tile, QEvent::FocusOut);
    QCOMPARE(tile.animation()->endValue().toReal(), 1.0);
    tile.setAttribute(Qt::WA_UnderMouse, false);
    // The tile still holds the real focus, as sending the event does not move it. The target of 0
    // therefore has to come from the event and the pointer flag, not from asking hasFocus().
    send_focus(&tile, QEvent::FocusOut);
    QCOMPARE(tile.animation()->endValue().toReal(), 0.0);
}

void TestFlipActionButton::a_click_returns_to_the_icon()
{
    FlipActionButton tile(icon_path_, QStringLiteral("CLEAR"));
    QSignalSpy clicked(&tile, &QPushButton::clicked);
    bool focus_gone_when_clicked = false;
    // The lambda runs inside the release, at the moment the signal is sent, so it records the
    // focus as an action's handler would find it. Checking after the release could not tell which
    // came first.
    connect(&tile, &QPushButton::clicked, this, [&] { focus_gone_when_clicked = !tile.hasFocus(); });
    tile.show();
    tile.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tile));
    tile.setFocus();
    tile.set_flip_progress(1.0);
    QTest::mousePress(&tile, Qt::LeftButton);
    QVERIFY(tile.pressed_state());
    QTest::mouseRelease(&tile, Qt::LeftButton);
    QVERIFY(!tile.pressed_state());
    QCOMPARE(clicked.count(), 1);
    // Focus dropped and the flip back started before the action's own handler ran.
    QVERIFY(focus_gone_when_clicked);
    QCOMPARE(tile.animation()->startValue().toReal(), 1.0);
    QCOMPARE(tile.animation()->endValue().toReal(), 0.0);
}

void TestFlipActionButton::a_right_press_darkens_without_a_click()
{
    FlipActionButton tile(icon_path_, QStringLiteral("CLEAR"));
    QSignalSpy clicked(&tile, &QPushButton::clicked);
    tile.show();
    tile.set_flip_progress(1.0);
    // A push button reacts to the left button alone, so the pressed look has to come from the
    // tile's own handling of the press, with no click following from it.
    QTest::mousePress(&tile, Qt::RightButton);
    QVERIFY(tile.pressed_state());
    // Row 4 lies above the single line of text, so the pixel is bare card. Names are compared
    // because darker() works with finer steps than the 8 bits per channel of an image, and equal
    // shades could otherwise compare as different.
    QCOMPARE(tile.grab().toImage().pixelColor(34, 4).name(), QColor(QStringLiteral("#B53464")).darker(125).name());
    QTest::mouseRelease(&tile, Qt::RightButton);
    QVERIFY(!tile.pressed_state());
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(tile.get_flip_progress(), 1.0);
    QCOMPARE(tile.grab().toImage().pixelColor(34, 4), QColor(QStringLiteral("#B53464")));
    // On the icon face a press changes nothing visible.
    tile.set_flip_progress(0.0);
    // The whole image is compared, so a change anywhere on the tile would show, not only one in
    // the card's fill.
    const QImage resting = tile.grab().toImage();
    QTest::mousePress(&tile, Qt::RightButton);
    QCOMPARE(tile.grab().toImage(), resting);
    QTest::mouseRelease(&tile, Qt::RightButton);
}

void TestFlipActionButton::a_reversal_starts_where_the_flip_got_to()
{
    FlipActionButton tile(icon_path_, QStringLiteral("CLEAR"));
    tile.show();
    send(&tile, QEvent::Enter);
    QCOMPARE(tile.animation()->startValue().toReal(), 0.0);
    // Part way through, the pointer leaves again.
    tile.animation()->setCurrentTime(100);
    const qreal reached = tile.get_flip_progress();
    QVERIFY(reached > 0.0 && reached < 1.0);
    send(&tile, QEvent::Leave);
    // Starting from the progress reached, and not from 1.0, is what keeps the card from jumping.
    // The way back is shorter but still takes the full 260 ms.
    QCOMPARE(tile.animation()->startValue().toReal(), reached);
    QCOMPARE(tile.animation()->endValue().toReal(), 0.0);
    QCOMPARE(tile.animation()->currentTime(), 0);
    QCOMPARE(tile.animation()->duration(), 260);
    // A target equal to where the tile is still runs the whole time.
    tile.animation()->stop();
    tile.set_flip_progress(1.0);
    tile.animate_to(1.0);
    QCOMPARE(tile.animation()->state(), QAbstractAnimation::Running);
    QCOMPARE(tile.animation()->startValue().toReal(), 1.0);
}

void TestFlipActionButton::a_missing_icon_leaves_an_empty_card()
{
    // The folder exists but holds no file of this name, so loading fails and both icon images stay
    // null. The label does not depend on the icon and is still made, and both faces still paint
    // their cards.
    FlipActionButton tile(folder_.filePath(QStringLiteral("missing.png")), QStringLiteral("IMPORT\nTEXT"));
    QVERIFY(tile.source_icon().isNull());
    QVERIFY(tile.display_icon().isNull());
    QVERIFY(!tile.label_image().isNull());
    const QImage card = tile.grab().toImage();
    QCOMPARE(card.pixelColor(34, 34), QColor(QStringLiteral("#18212B")));
    tile.set_flip_progress(1.0);
    QCOMPARE(tile.grab().toImage().pixelColor(34, 4), QColor(QStringLiteral("#B53464")));
}

void TestFlipActionButton::label_font_is_chosen_once()
{
    const QFont first = FlipActionButton::make_label_font();
    QFont second = FlipActionButton::make_label_font();
    QCOMPARE(first, second);
    // Which family is chosen depends on the fonts installed, so any of the listed ones is
    // accepted, with Arial as the fallback.
    QVERIFY(FlipActionButton::LABEL_FONT_FAMILIES.contains(first.family()) || first.family() == QLatin1String("Arial"));
    QCOMPARE(first.pixelSize(), 11);
    QCOMPARE(first.weight(), int(QFont::Bold));
    QCOMPARE(first.styleStrategy(), QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality));
    QCOMPARE(first.hintingPreference(), QFont::PreferVerticalHinting);
    // Copies: changing one leaves the shared font and the tiles' fonts alone.
    second.setPixelSize(30);
    QCOMPARE(FlipActionButton::make_label_font(), first);
    FlipActionButton tile(QString(), QStringLiteral("A"));
    QCOMPARE(tile.label_font(), first);
}

// Creates the QApplication that widgets need and runs the slots. As it defines main(), each test
// file becomes a program of its own.
QTEST_MAIN(TestFlipActionButton)
#include "test_flip_action_button.moc"
