/*
 * Exercises the shell's custom widgets by setting their state through setters, properties or
 * attributes, then checking getters, static geometry helpers, emitted signals and the pixels of a
 * grabbed image. The static helpers fix the exact numbers, while the grabs show that painting
 * really uses them. Each test builds its own widgets, so nothing carries over except what the
 * widgets themselves cache. Where visibility or real mouse delivery matters, the window is shown
 * and waited for first; elsewhere a grab of a widget that was never shown is enough.
 */
#include "shell/aurora_workspace_body.h"
#include "shell/calm_application_menu.h"
#include "shell/calm_project_header.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_results_card.h"
#include "shell/calm_v_button.h"
#include "shell/calm_workspace_row.h"

#include "support/test_support.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// How many pixels of an image are close to a colour.
int pixels_near(const QImage &image, const QColor &colour, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// Turns the check marks into a list in button order, so one comparison covers all buttons and a
// mismatch names the position that differs.
QStringList checked_states(const CalmProjectHeader &header)
{
    QStringList states;
    for (const QPushButton *button : header.local_buttons) {
        states << (button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    }
    return states;
}

}  // namespace

// Groups the tests by widget; slots ending in _data only fill the table for the slot they are
// named after.
class TestShellWidgets : public QObject {
    Q_OBJECT

private slots:
    void rail_button_defaults_and_mode();
    void rail_button_glyphs_render_data();
    void rail_button_glyphs_render();
    void rail_button_glyph_colour();
    void rail_button_glyph_follows_appearance_mode();
    void import_arrow_end_points_data();
    void import_arrow_end_points();

    void workspace_row_tile_data();
    void workspace_row_tile();

    void attention_frames_data();
    void attention_frames();
    void attention_trail_and_alphas();
    void v_button_state_and_painting();

    void aurora_surface_corner_data();
    void aurora_surface_corner();
    void aurora_ray_axes();
    void aurora_body_painting();

    void results_card_contour_and_band();
    void results_card_overlay_and_floating_widget();

    void project_header_workspace_data();
    void project_header_workspace();
    void project_header_performance_and_signals();
    void project_header_theme();
    void application_menu_is_inert();

    void aurora_body_screenshot();
};

// ---- Rail button -------------------------------------------------------------------------

void TestShellWidgets::rail_button_defaults_and_mode()
{
    // The first argument selects the glyph, the second becomes both the tool tip and the
    // accessible name.
    CalmRailButton button(QStringLiteral("appearance"), QStringLiteral("Appearance"));
    QCOMPARE(button.kind(), QStringLiteral("appearance"));
    QCOMPARE(button.toolTip(), QStringLiteral("Appearance"));
    QCOMPARE(button.accessibleName(), QStringLiteral("Appearance"));
    QCOMPARE(button.size(), QSize(40, 40));
    QVERIFY(button.isCheckable());
    QVERIFY(button.autoExclusive());
    QCOMPARE(button.muted_colour(), QColor(QStringLiteral("#8993A1")));
    QCOMPARE(button.active_colour(), QColor(QStringLiteral("#FFFFFF")));
    QVERIFY(button.text().isEmpty());
    QVERIFY(button.appearance_is_light());

    // The texts name the mode a click would switch to, not the current one: light mode reads
    // "Switch to Dark mode". The tool tip and accessible name must change together, or screen
    // readers would announce a stale action.
    button.set_appearance_mode(true);
    QCOMPARE(button.toolTip(), QStringLiteral("Switch to Dark mode"));
    QCOMPARE(button.accessibleName(), QStringLiteral("Switch to Dark mode"));
    QVERIFY(
        CalmRailButton::glyph_markup(button.kind(), button.appearance_is_light()).contains(QStringLiteral("r=\"4\"")));
    button.set_appearance_mode(false);
    QCOMPARE(button.toolTip(), QStringLiteral("Switch to Light mode"));
    QCOMPARE(CalmRailButton::glyph_markup(button.kind(), button.appearance_is_light()),
             QStringLiteral("<path d=\"M12 3a6 6 0 0 0 9 9 9 9 0 1 1-9-9Z\"/>"));
}

void TestShellWidgets::rail_button_glyphs_render_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("painted");
    for (const char *kind :
         {"search", "words", "sequences", "stats", "file", "import", "clipboard", "settings", "help", "appearance"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind) << true;
    }
    // The negative row keeps the pixel count honest: if a grab of an empty button already held red
    // pixels, this row would fail.
    QTest::newRow("unknown kind draws no glyph") << QStringLiteral("unknown") << false;
}

void TestShellWidgets::rail_button_glyphs_render()
{
    QFETCH(QString, kind);
    QFETCH(bool, painted);
    const QString markup = CalmRailButton::glyph_markup(kind, true);
    // Empty markup skips only the SVG check. The pixel check below still runs, so a kind listed as
    // painted cannot pass by returning nothing.
    if (!markup.isEmpty()) {
        QSvgRenderer renderer(CalmRailButton::glyph_svg(markup, Qt::red, QStringLiteral("1.8")).toUtf8());
        QVERIFY(renderer.isValid());
    }
    CalmRailButton button(kind, kind);
    // Without a transparent background the style's own button face and border would end up in the
    // grab and could be counted as glyph pixels.
    button.setStyleSheet(QStringLiteral("QToolButton { background:transparent; border:none; }"));
    button.set_colours(QColor(255, 0, 0), QColor(0, 0, 255));
    const QImage image = button.grab().toImage();
    QCOMPARE(pixels_near(image, QColor(255, 0, 0)) > 0, painted);
}

void TestShellWidgets::rail_button_glyph_colour()
{
    CalmRailButton button(QStringLiteral("file"), QStringLiteral("Transcript"));
    button.setStyleSheet(QStringLiteral("QToolButton { background:transparent; border:none; }"));
    // Pure red and pure blue lie far outside each other's tolerance, so a pixel counts for at most
    // one of the two states.
    button.set_colours(QColor(255, 0, 0), QColor(0, 0, 255));
    QCOMPARE(button.glyph_colour(), QColor(255, 0, 0));
    QImage image = button.grab().toImage();
    QVERIFY(pixels_near(image, Qt::red) > 20);
    // Zero, not merely few: the colour of the other state must not shine through, neither here nor
    // after checking the button.
    QCOMPARE(pixels_near(image, Qt::blue), 0);
    button.setChecked(true);
    QCOMPARE(button.glyph_colour(), QColor(0, 0, 255));
    image = button.grab().toImage();
    QCOMPARE(pixels_near(image, Qt::red), 0);
    QVERIFY(pixels_near(image, Qt::blue) > 20);
    // The page rectangle spans 13 to 27 across and 11 to 29 down.
    QVERIFY(image.pixelColor(13, 20).blue() > 100);
    QVERIFY(image.pixelColor(20, 11).blue() > 100);
    QVERIFY(image.pixelColor(9, 20).alpha() < 60);
}

// The glyphs are drawn once per look and reused: switching the mode must still show the
// other glyph, the same as a button made in that mode.
void TestShellWidgets::rail_button_glyph_follows_appearance_mode()
{
    // Applies the same style and colours on each call, so two images can differ only through the
    // appearance mode or a wrongly reused glyph.
    const auto glyph_in = [](CalmRailButton &button) {
        button.setStyleSheet(QStringLiteral("QToolButton { background:transparent; border:none; }"));
        button.set_colours(QColor(255, 0, 0), QColor(0, 0, 255));
        return button.grab().toImage();
    };
    CalmRailButton button(QStringLiteral("appearance"), QStringLiteral("Appearance"));
    button.set_appearance_mode(true);
    const QImage sun = glyph_in(button);
    button.set_appearance_mode(false);
    const QImage moon = glyph_in(button);
    QVERIFY(sun != moon);
    QVERIFY(pixels_near(moon, Qt::red) > 0);

    // A button that has never been in light mode gives the reference image: if the earlier switch
    // had left anything of the sun behind, the two would differ.
    CalmRailButton fresh(QStringLiteral("appearance"), QStringLiteral("Appearance"));
    fresh.set_appearance_mode(false);
    QCOMPARE(glyph_in(fresh), moon);
    // Going back to light mode checks that drawing the moon did not overwrite the stored sun.
    button.set_appearance_mode(true);
    QCOMPARE(glyph_in(button), sun);
}

void TestShellWidgets::import_arrow_end_points_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QList<QLine>>("lines");
    // The lines are the shaft, the upper wing ending in the tip, and the lower wing starting from
    // it. Around (20, 20) the shaft runs from x - 10 to x + 3, and the wings reach 4 px back and 4
    // px up or down.
    QTest::newRow("the 40 px button") << QPointF(20, 20)
                                      << QList<QLine>{QLine(10, 20, 23, 20), QLine(19, 16, 23, 20),
                                                      QLine(23, 20, 19, 24)};
    // 20.5 - 10 = 10.5 becomes 10 and 20.5 + 3 = 23.5 becomes 23; rounding to nearest would give
    // 11 and 24 and move the arrow by a pixel.
    QTest::newRow("half-pixel centre truncates toward zero")
        << QPointF(20.5, 19.5) << QList<QLine>{QLine(10, 19, 23, 19), QLine(19, 15, 23, 19), QLine(23, 19, 19, 23)};
}

void TestShellWidgets::import_arrow_end_points()
{
    QFETCH(QPointF, centre);
    QFETCH(QList<QLine>, lines);
    const auto arrow = CalmRailButton::import_arrow_lines(centre.x(), centre.y());
    // Copied into a QList so that it has the same type as the expected column; order and direction
    // of the lines count too.
    QCOMPARE(QList<QLine>(arrow.begin(), arrow.end()), lines);
}

// ---- Workspace row ------------------------------------------------------------------------

void TestShellWidgets::workspace_row_tile_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("under_mouse");
    QTest::addColumn<bool>("tile");
    // The tile needs all three conditions: expanded, idle and hovered. Each further row breaks
    // exactly one of them, so a dropped condition shows up as one failing row.
    QTest::newRow("expanded, idle, hovered") << false << false << true << true;
    QTest::newRow("not hovered") << false << false << false << false;
    QTest::newRow("compact") << true << false << true << false;
    QTest::newRow("active") << false << true << true << false;
}

void TestShellWidgets::workspace_row_tile()
{
    QFETCH(bool, compact);
    QFETCH(bool, active);
    QFETCH(bool, under_mouse);
    QFETCH(bool, tile);
    CalmWorkspaceRow row;
    row.resize(218, 40);
    row.setProperty("compact", compact);
    row.setProperty("active", active);
    // Sets the hover state directly, so the test does not depend on where the real pointer is.
    row.setAttribute(Qt::WA_UnderMouse, under_mouse);
    QCOMPARE(row.hover_colour(), QColor(QStringLiteral("#E6E9EE")));
    // A green that is unlike the default hover colour, so that finding it in the grab can only
    // mean the tile was painted.
    row.set_hover_colour(QColor(0, 200, 0));
    QCOMPARE(row.paints_hover_tile(), tile);
    // The tile leaves out the first 5 px and reaches the right edge: 218 - 5 = 213.
    QCOMPARE(CalmWorkspaceRow::hover_tile(row.rect()), QRectF(5, 0, 213, 40));
    const QImage image = row.grab().toImage();
    QCOMPARE(image.pixelColor(100, 20) == QColor(0, 200, 0), tile);
    // The tile begins on the icon axis: nothing at the row's own left edge.
    QVERIFY(image.pixelColor(2, 20) != QColor(0, 200, 0));
}

// ---- Logo button ---------------------------------------------------------------------------

void TestShellWidgets::attention_frames_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("strength");
    QTest::addColumn<double>("phase");
    QTest::newRow("start") << 0.0 << 0.0 << 0.0 << 0.0;
    // The end folds back to the values of the start, phase included, so a repeating pulse has no
    // jump. Values outside 0 to 1 are clamped first and then land on one of the two ends.
    QTest::newRow("end") << 1.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("below range") << -3.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("above range") << 7.0 << 0.0 << 0.0 << 0.0;
    // The position runs 2.25 times round the outline per pulse and keeps the fraction: 0.5 * 2.25
    // = 1.125 gives 0.125, and 0.4 * 2.25 = 0.9.
    QTest::newRow("middle") << 0.5 << 0.125 << 1.0 << 0.5;
    QTest::newRow("0.4 wraps the outline") << 0.4 << 0.9 << 1.0 << 0.4;
    // Half strength comes 0.06 after the start but 0.12 before the end, so the pulse fades in
    // faster than it fades out.
    QTest::newRow("half faded in") << 0.06 << 0.135 << 0.5 << 0.06;
    QTest::newRow("half faded out") << 0.88 << 0.98 << 0.5 << 0.88;
    // Shows that the fade is a cosine curve and not a straight line: a quarter of the way in, (1 -
    // cos(45°)) / 2 = 0.1464466, where a linear fade would give 0.25.
    QTest::newRow("early in the fade") << 0.03 << 0.0675 << 0.1464466 << 0.03;
}

void TestShellWidgets::attention_frames()
{
    QFETCH(double, progress);
    QFETCH(double, position);
    QFETCH(double, strength);
    QFETCH(double, phase);
    const auto frame = CalmVButton::seamless_attention_frame(progress);
    QVERIFY(std::abs(frame.position - position) < 1e-9);
    // Looser than the position check because the expected strength is written with only seven
    // decimals.
    QVERIFY(std::abs(frame.strength - strength) < 1e-6);
    QCOMPARE(frame.progress, phase);
}

void TestShellWidgets::attention_trail_and_alphas()
{
    // A head just past the start makes the tail wrap: the next dot sits at 0.005 - 0.018 = -0.013,
    // which becomes 0.987, and the farthest at 0.005 - 7 * 0.018 = -0.121, which becomes 0.879.
    const auto dots = CalmVButton::attention_trail(0.005, 1.0);
    QCOMPARE(dots.size(), 8);
    // Farthest first; each 1.8 % of the outline behind the one before, across the start.
    QVERIFY(std::abs(dots.at(6).trail_position - 0.987) < 1e-9);
    QVERIFY(std::abs(dots.at(0).trail_position - 0.879) < 1e-9);
    QCOMPARE(dots.last().trail_position, 0.005);
    // The last entry is the head, the largest and strongest dot. Painted in list order, it lands
    // on top of its tail.
    QCOMPARE(dots.last().radius, 4.6);
    QCOMPARE(dots.first().radius, 1.84375);
    QCOMPARE(dots.last().alpha, 225);
    QCOMPARE(dots.first().alpha, 4);  // round(225 / 64 = 3.515625)
    // Exact halves go to the even neighbour.
    QCOMPARE(CalmVButton::attention_alpha(73, 0.5), 36);
    QCOMPARE(CalmVButton::attention_alpha(75, 0.5), 38);
    QCOMPARE(CalmVButton::attention_alpha(72, 0.0), 0);
}

void TestShellWidgets::v_button_state_and_painting()
{
    CalmVButton button;
    button.resize(40, 40);
    // A fixed opaque background makes the grabs comparable pixel by pixel, so a difference can
    // only come from the shimmer.
    button.setStyleSheet(QStringLiteral("QToolButton { background:#202020; border:none; }"));
    QVERIFY(!button.update_available());
    QVERIFY(!button.attention_active());
    QCOMPARE(button.attention_progress(), 0.0);
    button.set_attention_progress(-0.5);
    QCOMPARE(button.attention_progress(), 0.0);
    button.set_attention_progress(1.7);
    QCOMPARE(button.attention_progress(), 1.0);

    // Progress is set to the middle, where the strength is 1, before the plain grab. At 0 the
    // shimmer would be invisible and the comparison with the plain image would prove nothing.
    button.set_attention_progress(0.5);
    const QImage plain = button.grab().toImage();
    button.set_attention_active(true);
    QCOMPARE(button.grab().toImage(), plain);  // attention without an update paints nothing
    button.set_update_available(true);
    const QImage shimmer = button.grab().toImage();
    QVERIFY(shimmer != plain);
    button.set_attention_progress(1.0);  // every alpha is 0 at the end of a pulse
    QCOMPARE(button.grab().toImage(), plain);
}

// ---- Aurora body -----------------------------------------------------------------------------

void TestShellWidgets::aurora_surface_corner_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("radius");
    QTest::newRow("full radius") << QSizeF(1000, 600) << 12.0;
    // The radius is 12 unless the width or height is smaller, in which case the smaller side
    // limits it.
    QTest::newRow("8 px high") << QSizeF(50, 8) << 8.0;
    QTest::newRow("5 px wide") << QSizeF(5, 50) << 5.0;
}

void TestShellWidgets::aurora_surface_corner()
{
    QFETCH(QSizeF, size);
    QFETCH(double, radius);
    const QPainterPath path = AuroraWorkspaceBody::_surface_path(size.width(), size.height());
    // Just inside and just outside the rounding of that radius.
    const QPointF centre(size.width() - radius, size.height() - radius);
    QVERIFY(path.contains(centre + QPointF(0.66, 0.66) * radius));
    QVERIFY(!path.contains(centre + QPointF(0.75, 0.75) * radius));
    // Only the bottom right corner is rounded. The other three must stay square, and the bounding
    // rectangle must still span the full size.
    QVERIFY(path.contains(QPointF(0.5, 0.5)));
    QVERIFY(path.contains(QPointF(0.5, size.height() - 0.5)));
    QVERIFY(path.contains(QPointF(size.width() - 0.5, 0.5)));
    QVERIFY(!path.contains(QPointF(size.width() - 0.2, size.height() - 0.2)));
    QCOMPARE(path.boundingRect(), QRectF(QPointF(0, 0), size));
}

void TestShellWidgets::aurora_ray_axes()
{
    // Ray points are stored as fractions of the size: 55 / 1000 = 0.055 across and 306 / 600 =
    // 0.51 down. That is why only x changes when only the width grows.
    const auto axis = AuroraWorkspaceBody::ray_axis(1000, 600, AuroraWorkspaceBody::RAYS.at(0));
    QVERIFY(std::abs(axis.first.x() - 55) < 1e-9 && std::abs(axis.first.y() - 306) < 1e-9);
    QVERIFY(std::abs(axis.second.x() - 440) < 1e-9 && std::abs(axis.second.y() - 294) < 1e-9);
    // Doubling the width doubles the horizontal positions only.
    const auto wide = AuroraWorkspaceBody::ray_axis(2000, 600, AuroraWorkspaceBody::RAYS.at(0));
    QVERIFY(std::abs(wide.first.x() - 110) < 1e-9 && std::abs(wide.first.y() - 306) < 1e-9);
    const QPainterPath path = AuroraWorkspaceBody::_ray_path(100, 50, {QPointF(0, 0), QPointF(1, 0), QPointF(0.5, 1)});
    // Element 2 is the third point of the outline: (0.5, 1) on a 100 x 50 surface is (50, 50).
    QCOMPARE(QPointF(path.elementAt(2)), QPointF(50, 50));
    QCOMPARE(AuroraWorkspaceBody::RAYS.at(3).light_strength, 154);
    QCOMPARE(AuroraWorkspaceBody::RAYS.at(3).dark_colour, QColor(QStringLiteral("#AFCBFF")));
}

void TestShellWidgets::aurora_body_painting()
{
    AuroraWorkspaceBody body;
    // Lets the area outside the rounded corner stay transparent; otherwise the window background
    // would fill it and the alpha checks would fail.
    body.setAttribute(Qt::WA_TranslucentBackground);
    body.resize(300, 200);
    QVERIFY(!body.aurora_enabled());
    QImage image = body.grab().toImage();
    QCOMPARE(image.pixelColor(150, 100), QColor(QStringLiteral("#F4F5F7")));
    QCOMPARE(image.pixelColor(0, 0), QColor(QStringLiteral("#F4F5F7")));
    QCOMPARE(image.pixelColor(299, 199).alpha(), 0);

    // An invalid colour keeps the surface colour set before. Leaving the argument out does the
    // same, as the later calls with #202428 show.
    body.set_aurora(false, true, QColor(QStringLiteral("not a colour")));
    QCOMPARE(body.surface_colour(), QColor(QStringLiteral("#F4F5F7")));
    body.set_aurora(false, false, QColor(QStringLiteral("#202428")));
    QCOMPARE(body.surface_colour(), QColor(QStringLiteral("#202428")));
    body.set_aurora(true, true);
    QCOMPARE(body.surface_colour(), QColor(QStringLiteral("#202428")));
    const QImage light = body.grab().toImage();
    // The aurora paints over the surface colour without replacing it, and it stays clipped to the
    // same rounded corner.
    QVERIFY(light.pixelColor(150, 100) != QColor(QStringLiteral("#202428")));
    QCOMPARE(light.pixelColor(299, 199).alpha(), 0);
    body.set_aurora(true, false);
    const QImage dark = body.grab().toImage();
    QVERIFY(dark.pixelColor(150, 100).lightness() < light.pixelColor(150, 100).lightness());
    // Switching the aurora off must bring back the stored surface colour, with no trace of the
    // gradient.
    body.set_aurora(false);
    QCOMPARE(body.grab().toImage().pixelColor(150, 100), QColor(QStringLiteral("#202428")));
}

// ---- Results card ------------------------------------------------------------------------------

void TestShellWidgets::results_card_contour_and_band()
{
    // The window is on the stack and owns the card, which in turn owns the tables, so Qt's parent
    // chain deletes them all.
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(400, 300);
    auto *card = new CalmResultsCard(&window);
    card->setGeometry(10, 10, 300, 200);
    // Three candidate sources for the band: one hidden, one visible without columns, and one
    // usable. They share the same geometry, so only visibility and the number of columns set them
    // apart.
    auto *hidden_table = new QTableWidget(3, 2, card);
    hidden_table->setGeometry(0, 0, 300, 100);
    hidden_table->hide();
    auto *empty_table = new QTableWidget(3, 0, card);
    empty_table->setGeometry(0, 0, 300, 100);
    auto *table = new QTableWidget(3, 2, card);
    table->setGeometry(0, 0, 300, 100);
    table->horizontalHeader()->setFixedHeight(26);
    // A child counts as visible only once its ancestors are shown, so the band checks depend on
    // this.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(card->corner_radius(), 14);
    // The tables cover y 0 to 99 of the card and would hide its transparent corner at (0, 0).
    table->hide();
    empty_table->hide();
    QImage image = window.grab(card->geometry()).toImage();
    QCOMPARE(image.pixelColor(150, 100), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(image.pixelColor(0, 100), QColor(QStringLiteral("#D7DCE4")));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

    // A colour without sources paints no band; sources given later, the first visible
    // header with sections decides; a colour alone keeps them.
    card->set_top_fill(QColor(QStringLiteral("#DAE5F9")));
    QVERIFY(card->header_band().isEmpty());
    empty_table->show();
    table->show();
    // The usable header comes last, which shows that the hidden one and the one without sections
    // are passed over instead of ending the search.
    card->set_top_fill(QColor(),
                       {hidden_table->horizontalHeader(), empty_table->horizontalHeader(), table->horizontalHeader()});
    QVERIFY(card->header_band().isEmpty());  // invalid colour: no band
    card->set_top_fill(QColor(QStringLiteral("#DAE5F9")));
    // The contour runs half a pixel inside the 300 x 200 card, which leaves a width of 299; the
    // height is that of the header.
    QCOMPARE(card->header_band(), QRectF(0.5, 0.5, 299, 26));
    table->hide();
    QVERIFY(card->header_band().isEmpty());
    table->show();
    table->horizontalHeader()->setFixedHeight(500);
    // A header taller than the card is cut to the inner height: 200 - 1 = 199.
    QCOMPARE(card->header_band(), QRectF(0.5, 0.5, 299, 199));
    table->horizontalHeader()->setFixedHeight(26);

    card->set_colours(QColor(QStringLiteral("#101418")), QColor(QStringLiteral("#FF0000")));
    table->hide();
    empty_table->hide();
    image = window.grab(card->geometry()).toImage();
    QCOMPARE(image.pixelColor(150, 100), QColor(QStringLiteral("#101418")));
    QCOMPARE(image.pixelColor(0, 100), QColor(QStringLiteral("#FF0000")));
    // Glass is stored as a flag but changes nothing in the painting, so the grab equals the
    // previous one.
    card->set_glass(true, false);
    QVERIFY(card->glass_enabled());
    QCOMPARE(window.grab(card->geometry()).toImage(), image);
}

void TestShellWidgets::results_card_overlay_and_floating_widget()
{
    QWidget window;
    window.resize(400, 300);
    auto *card = new CalmResultsCard(&window);
    card->setGeometry(0, 0, 300, 200);
    auto *layout = new QVBoxLayout(card);
    // Without margins the green button covers the card up to its edge, contour included. That is
    // the case the overlay exists for.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edge_to_edge = new QPushButton(QStringLiteral("table"), card);
    edge_to_edge->setStyleSheet(QStringLiteral("QPushButton { background:#00FF00; border:none; }"));
    layout->addWidget(edge_to_edge);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    card->set_cosmetic_outline(true);  // no overlay yet: only stored
    QVERIFY(card->foreground_outline() == nullptr);
    card->set_foreground_outline(true);
    CalmCardOutline *overlay = card->foreground_outline();
    QVERIFY(overlay != nullptr);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), card->rect());
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The child covers the card's own contour; the overlay draws it above.
    QCOMPARE(card->grab().toImage().pixelColor(0, 100), QColor(QStringLiteral("#D7DCE4")));
    // The click goes through the window so that Qt looks up the target widget itself. Sent
    // straight to the button, it would arrive even if the overlay blocked the mouse.
    QSignalSpy clicked(edge_to_edge, &QPushButton::clicked);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(1, 100));
    QCOMPARE(clicked.count(), 1);

    // Turning the outline off hides the overlay but keeps it. Turning it on again must return the
    // same object, otherwise each switch would add another child.
    card->set_foreground_outline(false);
    QVERIFY(!overlay->isVisible());
    QCOMPARE(card->grab().toImage().pixelColor(0, 100), QColor(0, 255, 0));
    card->set_foreground_outline(true);
    QCOMPARE(card->foreground_outline(), overlay);
    // The overlay is not in the layout, so the card itself has to resize it along.
    card->resize(320, 220);
    QCOMPARE(overlay->geometry(), card->rect());

    auto *floating = new QLabel(QStringLiteral("\u2022\u2022\u2022"));
    floating->resize(41, 20);
    // The label has no parent until this call; the card takes it over and then keeps it centred, 3
    // px above its bottom edge.
    card->set_floating_widget(floating);
    QCOMPARE(floating->parentWidget(), card);
    QCOMPARE(floating->pos(), QPoint(139, 197));  // floor((320 - 41) / 2), 220 - 20 - 3
    // (30 - 41) / 2 and 10 - 20 - 3 are both negative; the position stops at 0 so that the
    // widget's top left corner stays inside the card.
    card->resize(30, 10);
    QCOMPARE(floating->pos(), QPoint(0, 0));
}

// ---- Project header ------------------------------------------------------------------------------

void TestShellWidgets::project_header_workspace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");  // -1: no index
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("checked");
    const QStringList search_only{QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("off")};
    QTest::newRow("empty name, no index") << QString() << -1 << QStringLiteral("Dududividur") << search_only;
    QTest::newRow("word list with its index")
        << QStringLiteral("Word List") << 1 << QStringLiteral("Word List")
        << QStringList{QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("off")};
    // The name never selects a button; only the index does. Without one the earlier checks stay,
    // and an index past the last button clears them all.
    QTest::newRow("import without an index keeps the checks")
        << QStringLiteral("Import") << -1 << QStringLiteral("Import") << search_only;
    QTest::newRow("an index with no button unchecks all")
        << QStringLiteral("Sequences") << 5 << QStringLiteral("Sequences")
        << QStringList{QStringLiteral("off"), QStringLiteral("off"), QStringLiteral("off")};
}

void TestShellWidgets::project_header_workspace()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(QStringList, checked);
    CalmProjectHeader header;
    QCOMPARE(header.height(), 60);
    QCOMPARE(header.objectName(), QStringLiteral("calmProjectHeader"));
    QCOMPARE(header.workspace_label->text(), QStringLiteral("Dududividur"));
    header.set_workspace(name, index < 0 ? std::nullopt : std::optional<int>(index));
    QCOMPARE(header.workspace_label->text(), shown);
    QCOMPARE(checked_states(header), checked);
    for (const QPushButton *button : header.local_buttons) {
        // Asks isHidden, not isVisible: the header is never shown here, so isVisible would be
        // false for every child and prove nothing.
        QVERIFY(button->isHidden());
    }
}

void TestShellWidgets::project_header_performance_and_signals()
{
    CalmProjectHeader header;
    QVERIFY(header.performance_label->isHidden());
    // Empty text hides the label but still stores the tool tip. The next call shows the reverse:
    // new text shows the label, and the left-out tool tip clears the old one.
    header.set_performance(QString(), QStringLiteral("kept"));
    QVERIFY(header.performance_label->isHidden());
    QCOMPARE(header.performance_label->toolTip(), QStringLiteral("kept"));
    header.set_performance(QStringLiteral("0.42 s"));
    QVERIFY(!header.performance_label->isHidden());
    QCOMPARE(header.performance_label->text(), QStringLiteral("0.42 s"));
    QCOMPARE(header.performance_label->toolTip(), QString());

    header.set_project(QStringLiteral("Field notes"), true);
    // The project name does not reach the workspace label, which keeps its default text.
    QCOMPARE(header.workspace_label->text(), QStringLiteral("Dududividur"));

    QSignalSpy local(&header, &CalmProjectHeader::localRequested);
    QSignalSpy check(&header, &CalmProjectHeader::checkFormattingRequested);
    QSignalSpy share(&header, &CalmProjectHeader::shareRequested);
    // click() also works on hidden buttons. Button 2 goes first, so the spy shows that the index
    // of the button is sent and not a running count.
    header.local_buttons.at(2)->click();
    header.local_buttons.at(0)->click();
    header.check_button->click();
    header.share_button->click();
    QCOMPARE(local.count(), 2);
    QCOMPARE(local.at(0).at(0).toInt(), 2);
    QCOMPARE(local.at(1).at(0).toInt(), 0);
    QCOMPARE(check.count(), 1);
    QCOMPARE(share.count(), 1);
}

void TestShellWidgets::project_header_theme()
{
    const QString calm =
        CalmProjectHeader::theme_style_sheet(true, QColor(QStringLiteral("#B53464")), QStringLiteral("calm"));
    // Both names must give the same text; only "aurora" below gets a style of its own.
    QCOMPARE(CalmProjectHeader::theme_style_sheet(true, QColor(QStringLiteral("#B53464")), QStringLiteral("clarity")),
             calm);
    QVERIFY(calm.contains(QStringLiteral(
        "QFrame#calmProjectHeader { background:#FFFFFF; border:none; border-bottom:1px solid #DCE1E8; }")));
    // The checked background fits white with 12 % accent. For red: 255 * 0.88 + 181 * 0.12 =
    // 246.12, or f6.
    QVERIFY(calm.contains(
        QStringLiteral("QPushButton#calmLocalNav:checked { color:#b53464; background:#f6e7ec; font-weight:700; }")));
    // An accent that is no colour styles with the default accent and its blend.
    QCOMPARE(CalmProjectHeader::theme_style_sheet(true, QColor(QStringLiteral("nonsense")), QStringLiteral("calm")),
             QString(calm).replace(QStringLiteral("#b53464"), QStringLiteral("#B53464")));

    const QString aurora =
        CalmProjectHeader::theme_style_sheet(false, QColor(QStringLiteral("#B53464")), QStringLiteral("aurora"));
    QVERIFY(aurora.contains(QStringLiteral("QFrame#calmProjectHeader { background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                           "stop:0 rgba(25,35,59,246)")));
    // The checked tint stays a plain colour: #202942 blended 23 % toward the accent.
    QVERIFY(aurora.contains(
        QStringLiteral("QPushButton#calmLocalNav:checked { color:#b53464; background:#422c4a; font-weight:700; }")));

    CalmProjectHeader header;
    // The constructor sets no style. The first apply_theme call does, with the default accent and
    // "calm" filled in for the arguments left out.
    QVERIFY(header.styleSheet().isEmpty());
    header.apply_theme(false);
    QCOMPARE(header.styleSheet(),
             CalmProjectHeader::theme_style_sheet(false, QColor(QStringLiteral("#B53464")), QStringLiteral("calm")));
}

void TestShellWidgets::application_menu_is_inert()
{
    QWidget parent;
    CalmApplicationMenu menu(&parent);
    QSignalSpy requested(&menu, &CalmApplicationMenu::appearanceRequested);
    // The menu accepts both a mixed argument list and none at all, and neither call may set a
    // style or emit a signal.
    menu.apply_theme(true, QStringLiteral("#B53464"), 3, nullptr);
    menu.apply_theme();
    QCOMPARE(menu.parentWidget(), &parent);
    QCOMPARE(requested.count(), 0);
    QVERIFY(menu.styleSheet().isEmpty());
}

void TestShellWidgets::aurora_body_screenshot()
{
    AuroraWorkspaceBody body;
    body.resize(640, 360);
    body.set_aurora(true, true);
    // save() returns false when the file cannot be written, so the check covers only the writing.
    // How the picture looks is left to the person who opens it.
    QVERIFY(body.grab().save(veldran::test::screenshot_path(QStringLiteral("aurora-body.png"))));
    body.set_aurora(true, false);
    QVERIFY(body.grab().save(veldran::test::screenshot_path(QStringLiteral("aurora-body-dark.png"))));
}

// Widgets need a running QApplication, which this macro creates before the first test.
QTEST_MAIN(TestShellWidgets)
#include "test_shell_widgets.moc"
