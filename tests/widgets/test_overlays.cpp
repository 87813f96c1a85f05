// The window silhouette, the modal scrim and the two drop overlays: their colours, their
// shape and which of them keep the pointer.

#include "widgets/corpus_drop_overlay.h"
#include "widgets/project_drop_overlay.h"
#include "widgets/veldran_modal_scrim.h"
#include "widgets/window_silhouette.h"

#include "support/test_support.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using veldran::widgets::window_silhouette;

namespace {

// A window with some content to lie over.
class Host : public QWidget {
public:
    // The fixed size gives the tests known pixel positions: the centre is (150, 100), the last
    // column 299 and the last row 199. The ground shows only because auto-fill is on and the
    // colour sits in the palette's Window role, and it gives a translucent layer something opaque
    // to blend with when the whole host is grabbed.
    explicit Host(const QColor &ground = QColor(QStringLiteral("#DDE3EA")))
    {
        setFixedSize(300, 200);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ground);
        setPalette(palette);
        auto *grid = new QGridLayout(this);
        for (int row = 0; row < 4; ++row) {
            grid->addWidget(new QLabel(QStringLiteral("interview-0%1.txt").arg(row + 1), this), row, 0);
            grid->addWidget(new QPushButton(QStringLiteral("Open"), this), row, 1);
        }
    }
};

// The colour at a pixel, channels within one step of the expected (translucent colours
// go through premultiplied pixels).
bool near(const QColor &got, const QColor &expected)
{
    // Example: green 10 at alpha 142 is stored as 10 × 142 / 255 = 5.6, rounded to 6, and reads
    // back as 6 × 255 / 142 = 10.8, so 11. An exact comparison would reject a correctly painted
    // pixel. Alpha has the same tolerance, so a wrong opacity is still caught.
    return std::abs(got.red() - expected.red()) <= 1 && std::abs(got.green() - expected.green()) <= 1 &&
           std::abs(got.blue() - expected.blue()) <= 1 && std::abs(got.alpha() - expected.alpha()) <= 1;
}

// Unlike near(), this needs an exact match with alpha included, so text counts through pixels that
// a glyph covers fully; its blended edges do not match. One pixel is enough, and an empty image
// gives false.
bool holds_colour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// The font stays on the overlay until the next call replaces it. Called again on the same overlay
// at the same size, it yields images that differ only through the font, so whole images can be
// compared. grab() also renders a widget that has not been shown.
QImage grab_with_font(QWidget &overlay, const QFont &font)
{
    overlay.setFont(font);
    return overlay.grab().toImage();
}

}  // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for its namesake, which then runs once per row; a slot with no such partner runs
// once. Both names of a pair must therefore change together.
class TestOverlays : public QObject {
    Q_OBJECT

private slots:
    void silhouette_shape_data();
    void silhouette_shape();
    void a_maximised_window_is_a_rectangle();
    void shell_path_insets_data();
    void shell_path_insets();
    void scrim_colours_and_painting();
    void project_overlay_colours_data();
    void project_overlay_colours();
    void project_overlay_before_any_appearance();
    void overlay_text_sizes_have_a_floor();
    void corpus_overlay_colours_and_message();
    void overlays_let_the_pointer_through_and_the_scrim_does_not();
    void screenshot();
};

void TestOverlays::silhouette_shape_data()
{
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<double>("top_radius");
    QTest::addColumn<double>("bottom_radius");
    QTest::addColumn<QRectF>("outline");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");
    // Quadratic top corners: the curve's middle is r/4 in from the corner, so a point
    // 0.27 r in is inside; circular bottom corners are 0.29 r deep, so 0.275 r is outside.
    QTest::newRow("windowed: quadratic top left")
        << QRectF(0, 0, 200, 100) << 10.0 << 12.0 << QRectF(0, 0, 201, 101) << QPointF(2.7, 2.7) << QPointF(1.0, 1.0);
    // With the bottom at 101 and r = 12, the arc's centre is (12, 89). The point (4, 97) is 11.3
    // from it, so inside; (3.3, 97.7) is 12.3 away, so outside. A quadratic corner would pass 3 in
    // and take in that second point, so this row tells the two curves apart.
    QTest::newRow("windowed: circular bottom left")
        << QRectF(0, 0, 200, 100) << 10.0 << 12.0 << QRectF(0, 0, 201, 101) << QPointF(4.0, 97.0) << QPointF(3.3, 97.7);
    // An origin away from zero shows that the extra pixel is added to the far edges alone: the
    // left stays at 10, while the right goes from 210 to 211. The two points lie half a pixel on
    // either side of that edge.
    QTest::newRow("right and bottom one pixel beyond")
        << QRectF(10, 20, 200, 100) << 10.0 << 12.0 << QRectF(10, 20, 201, 101) << QPointF(210.5, 70.0)
        << QPointF(211.5, 70.0);
    // Half of 16 is 8, below both requested radii. With a radius of 8 the bottom left arc has its
    // centre at (8, 293), and (1.5, 298.5) lies 8.5 from it, just outside.
    QTest::newRow("narrow: radii at half the width")
        << QRectF(0, 0, 16, 300) << 10.0 << 12.0 << QRectF(0, 0, 17, 301) << QPointF(8.5, 150.0) << QPointF(1.5, 298.5);
    // The bounds end at 8, so the bottom edge is at 9. The bottom corners start 12 above it, at
    // -3, and the top corners end 10 below the top, at 10, so the outline reaches past the bounds
    // both ways. The point (100, 9.5) is inside that bounding box yet below the bottom edge, hence
    // outside the path.
    QTest::newRow("low: the height does not limit the radii")
        << QRectF(0, 0, 200, 8) << 10.0 << 12.0 << QRectF(0, -3, 201, 13) << QPointF(100.0, 4.0) << QPointF(100.0, 9.5);
}

void TestOverlays::silhouette_shape()
{
    QFETCH(QRectF, bounds);
    QFETCH(double, top_radius);
    QFETCH(double, bottom_radius);
    QFETCH(QRectF, outline);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);
    // A window in its normal state, so the rounded form is the one under test; the maximised case
    // has its own test below.
    QWidget window;
    const QPainterPath path = window_silhouette(bounds, top_radius, bottom_radius, &window);
    const QRectF box = path.boundingRect();
    QVERIFY2(std::abs(box.left() - outline.left()) < 1e-6 && std::abs(box.right() - outline.right()) < 1e-6,
             qPrintable(QStringLiteral("%1..%2").arg(box.left()).arg(box.right())));
    QVERIFY(std::abs(box.bottom() - outline.bottom()) < 1e-6);
    QVERIFY(path.contains(inside));
    QVERIFY(!path.contains(outside));
}

// The state is set on the window while the path is asked for through its child, so the silhouette
// has to look up the child's top-level window rather than the widget it was handed. The expected
// rectangle ends at exactly 200 and 100: here the radii do not apply, and neither does the extra
// pixel on the right and bottom.
void TestOverlays::a_maximised_window_is_a_rectangle()
{
    QWidget window;
    auto *child = new QWidget(&window);
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        window.setWindowState(state);
        QPainterPath expected;
        expected.addRect(QRectF(0, 0, 200, 100));
        QCOMPARE(window_silhouette(QRectF(0, 0, 200, 100), 10, 12, child), expected);
    }
}

// Each corner point lies slightly inside the inset corner, 0.5 in for the first two rows. At inset
// 0 the top radius is 10 and the curve's middle is 2.5 in, so the point is cut off; a square
// corner contains it.
void TestOverlays::shell_path_insets_data()
{
    QTest::addColumn<double>("inset");
    QTest::addColumn<QPointF>("corner");  // just inside the inset top-left corner
    QTest::addColumn<bool>("square");
    QTest::newRow("no inset: rounded") << 0.0 << QPointF(0.5, 0.5) << false;
    QTest::newRow("inset below the radius: rounded") << 4.0 << QPointF(4.5, 4.5) << false;
    QTest::newRow("inset above the radius: square") << 11.0 << QPointF(11.2, 11.2) << true;
}

void TestOverlays::shell_path_insets()
{
    QFETCH(double, inset);
    QFETCH(QPointF, corner);
    QFETCH(bool, square);
    QWidget window;
    window.resize(300, 200);
    ProjectDropOverlay overlay(&window);
    const QPainterPath path = overlay.shell_path(QRectF(0, 0, 300, 200), inset);
    // The column does double duty: the point belongs to the path exactly when the corner is
    // expected to be square.
    QCOMPARE(path.contains(corner), square);
    QVERIFY(std::abs(path.boundingRect().left() - inset) < 1e-6);
    // The inset moves both sides inwards and the extra pixel on the right remains: inset 4 gives
    // 300 - 4 + 1 = 297, inset 0 gives 301.
    QVERIFY(std::abs(path.boundingRect().right() - (300 - inset + 1)) < 1e-6);
    if (inset == 0.0) {
        // The same outline as the scrim's.
        VeldranModalScrim scrim(&window);
        // The radii come from the scrim and not from literals, so the two widgets must agree with
        // each other; changing the radii of one alone breaks this.
        QCOMPARE(path, window_silhouette(QRectF(0, 0, 300, 200), scrim.top_radius(), scrim.bottom_radius(), &scrim));
    }
}

void TestOverlays::scrim_colours_and_painting()
{
    // The host is declared before the layer on it, so the layer is destroyed first and takes
    // itself off its parent's child list. In the other order the parent would delete a child that
    // lives on the stack. The other tests keep the same order.
    Host window;
    VeldranModalScrim scrim(&window);
    QVERIFY(scrim.isHidden());
    QCOMPARE(scrim.focusPolicy(), Qt::NoFocus);
    QCOMPARE(scrim.top_radius(), 10.0);
    QCOMPARE(scrim.bottom_radius(), 12.0);
    // The surface before set_appearance() is a colour of its own, neither the light nor the dark
    // one checked further down.
    QCOMPARE(scrim.surface(), QColor(0, 0, 0, 132));
    scrim.setGeometry(window.rect());
    QImage image = scrim.grab().toImage();
    // The scrim is grabbed alone, without the host's ground, so the pixel's alpha is the scrim's
    // own opacity. The corner pixels at (0, 0) and (0, 199) lie wholly outside the rounded outline
    // and have to stay untouched.
    QVERIFY(near(image.pixelColor(150, 100), QColor(0, 0, 0, 132)));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(0, 199).alpha(), 0);
    // The right and bottom edges lie beyond the widget: its last column is filled.
    QVERIFY(near(image.pixelColor(299, 100), QColor(0, 0, 0, 132)));

    scrim.set_appearance(true);
    QCOMPARE(scrim.surface(), QColor(42, 44, 48, 142));
    scrim.set_appearance(false);
    QCOMPARE(scrim.surface(), QColor(7, 10, 13, 142));

    // The scrim is not told of the change: the next painting has to read the window's state
    // afresh. The corner that was transparent above is now filled, as the shape has become a
    // rectangle.
    window.setWindowState(Qt::WindowMaximized);
    image = scrim.grab().toImage();
    QVERIFY(near(image.pixelColor(0, 0), QColor(7, 10, 13, 142)));
}

void TestOverlays::project_overlay_colours_data()
{
    QTest::addColumn<bool>("light");
    // A QVariant column lets a row hold a colour, an invalid colour or a text; the test turns each
    // into a QColor with value<QColor>().
    QTest::addColumn<QVariant>("accent");
    QTest::addColumn<QColor>("stored_accent");
    QTest::addColumn<QColor>("surface");
    const QColor brand(QStringLiteral("#B53464"));
    // The accent darkened by 118 is (153, 44, 85): light 0.82 × "#F2F2F7" + 0.18 × that,
    // dark 0.8 × "#12181F" + 0.2 × that, each rounded.
    QTest::newRow("light, brand accent") << true << QVariant(brand) << brand << QColor(226, 206, 218, 228);
    QTest::newRow("dark, brand accent") << false << QVariant(brand) << brand << QColor(45, 28, 42, 232);
    QTest::newRow("an invalid accent is the brand's")
        << false << QVariant(QColor()) << brand << QColor(45, 28, 42, 232);
    // A black accent stays black when darkened, which leaves the base's share alone: 0.82 × 242 =
    // 198.4 gives 198, and 0.82 × 247 = 202.5 gives 203.
    QTest::newRow("an accent given as text")
        << true << QVariant(QStringLiteral("#000000")) << QColor(Qt::black) << QColor(198, 198, 203, 228);
}

void TestOverlays::project_overlay_colours()
{
    QFETCH(bool, light);
    QFETCH(QVariant, accent);
    QFETCH(QColor, stored_accent);
    QFETCH(QColor, surface);
    QWidget window;
    ProjectDropOverlay overlay(&window);
    overlay.set_appearance(light, accent.value<QColor>());
    QCOMPARE(overlay.light(), light);
    // The accent is kept as it was given, or as the brand's if invalid; the darkening shows in the
    // surface alone.
    QCOMPARE(overlay.accent(), stored_accent);
    QCOMPARE(overlay.surface(), surface);
}

void TestOverlays::project_overlay_before_any_appearance()
{
    Host window(QColor(QStringLiteral("#FFFFFF")));
    ProjectDropOverlay overlay(&window);
    QVERIFY(overlay.isHidden());
    QCOMPARE(overlay.focusPolicy(), Qt::NoFocus);
    QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    // This is "#12181F" with no accent mixed in, at alpha 224 instead of the 232 that a dark
    // appearance gives, although the accent already reads as the brand's.
    QCOMPARE(overlay.surface(), QColor(18, 24, 31, 224));
    QCOMPARE(overlay.accent(), QColor(QStringLiteral("#B53464")));
    overlay.setGeometry(window.rect());
    const QImage image = overlay.grab().toImage();
    QVERIFY(near(image.pixelColor(20, 20), QColor(18, 24, 31, 224)));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QVERIFY(holds_colour(image, QColor(QStringLiteral("#F7F7F8"))));
    // The switch to light has to reach the painting too: the near-white foreground looked for
    // above gives way to a near-black one.
    overlay.set_appearance(true, QColor(QStringLiteral("#B53464")));
    QVERIFY(holds_colour(overlay.grab().toImage(), QColor(QStringLiteral("#1C1C1E"))));
}

// Fonts at or below the floor must give the very same picture as the floor size itself, 15 points
// for the project overlay and 12 for the corpus one. The geometry stays fixed, since images of
// different sizes would not compare equal.
void TestOverlays::overlay_text_sizes_have_a_floor()
{
    QWidget window;
    window.resize(400, 200);
    ProjectDropOverlay project(&window);
    project.setGeometry(window.rect());
    CorpusDropOverlay corpus(&window);
    corpus.setGeometry(0, 0, 300, 120);
    QFont small = window.font();
    small.setPointSize(9);
    QFont in_pixels = window.font();
    // A font sized in pixels reports a point size of -1, so code that reads only the point size
    // sees a value under the floor.
    in_pixels.setPixelSize(10);
    QFont large = window.font();
    large.setPointSize(20);

    QFont fifteen = window.font();
    fifteen.setPointSize(15);
    const QImage project_floor = grab_with_font(project, fifteen);
    QCOMPARE(grab_with_font(project, small), project_floor);
    QCOMPARE(grab_with_font(project, in_pixels), project_floor);
    // The counterpart that gives the equal images their meaning: an overlay that ignored its font
    // would pass those comparisons but fail this one.
    QVERIFY(grab_with_font(project, large) != project_floor);

    QFont twelve = window.font();
    twelve.setPointSize(12);
    const QImage corpus_floor = grab_with_font(corpus, twelve);
    QCOMPARE(grab_with_font(corpus, small), corpus_floor);
    QCOMPARE(grab_with_font(corpus, in_pixels), corpus_floor);
    QVERIFY(grab_with_font(corpus, large) != corpus_floor);
}

void TestOverlays::corpus_overlay_colours_and_message()
{
    QWidget card;
    CorpusDropOverlay overlay(&card);
    QVERIFY(overlay.isHidden());
    QCOMPARE(overlay.focusPolicy(), Qt::NoFocus);
    QCOMPARE(overlay.message(), QStringLiteral("Drop to add to corpus"));
    overlay.set_message(QStringLiteral("Drop to load text"));
    QCOMPARE(overlay.message(), QStringLiteral("Drop to load text"));
    // A null text brings the default message back; the overlay is not left without words.
    overlay.set_message(QString());
    QCOMPARE(overlay.message(), QStringLiteral("Drop to add to corpus"));

    QCOMPARE(overlay.fill_colour(), QColor(181, 52, 100, 78));
    QCOMPARE(overlay.border_colour(), QColor(181, 52, 100, 210));
    QCOMPARE(overlay.text_colour(), QColor(QStringLiteral("#F7F8FA")));
    // The text is no colour name, so the QColor is invalid and the accent falls back to the
    // brand's (181, 52, 100). The light flag still takes effect: fill and border drop from 78 and
    // 210 to 72 and 185.
    overlay.set_appearance(true, QColor(QStringLiteral("not a colour")));
    QCOMPARE(overlay.accent(), QColor(QStringLiteral("#B53464")));
    QCOMPARE(overlay.fill_colour(), QColor(181, 52, 100, 72));
    QCOMPARE(overlay.border_colour(), QColor(181, 52, 100, 185));
    QCOMPARE(overlay.text_colour(), QColor(QStringLiteral("#20242B")));

    // An accent unlike the brand's, so that the painted pixels show that the new colour was used.
    overlay.set_appearance(false, QColor(0, 128, 255));
    overlay.setGeometry(0, 0, 240, 120);
    const QImage image = overlay.grab().toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // Halfway along the top and 8 pixels down, the point is inside the fill and clear of the
    // border, so the fill's own alpha of 78 can be read there.
    QVERIFY(near(image.pixelColor(120, 8), QColor(0, 128, 255, 78)));
    // The border, over the fill's edge, is more opaque than the fill.
    QVERIFY(image.pixelColor(120, 0).alpha() > 78 + 60);
}

void TestOverlays::overlays_let_the_pointer_through_and_the_scrim_does_not()
{
    Host window;
    // The window is shown before the button's position is read, because the layout places its
    // children by then. childAt() also passes over hidden widgets, so each layer has to be shown
    // for its check to mean anything.
    window.show();
    auto *button = window.findChild<QPushButton *>();
    const QPoint on_button = button->geometry().center();
    ProjectDropOverlay project(&window);
    CorpusDropOverlay corpus(&window);
    VeldranModalScrim scrim(&window);
    // The casts give the braced list one common element type; two different pointer types would
    // not deduce.
    for (QWidget *layer : {static_cast<QWidget *>(&project), static_cast<QWidget *>(&corpus)}) {
        layer->setGeometry(window.rect());
        layer->show();
        layer->raise();
        QCOMPARE(window.childAt(on_button), button);
        // Hidden again so that each check concerns a single layer over the button.
        layer->hide();
    }
    scrim.setGeometry(window.rect());
    scrim.show();
    scrim.raise();
    // The same lookup as for the overlays, with the opposite answer: the scrim itself is found, so
    // a click there does not reach the button.
    QCOMPARE(window.childAt(on_button), &scrim);
}

void TestOverlays::screenshot()
{
    Host scrim_host;
    VeldranModalScrim scrim(&scrim_host);
    scrim.set_appearance(false);
    scrim.setGeometry(scrim_host.rect());
    // The layers start out hidden, and grabbing the host leaves hidden children out. show() on a
    // child of an unshown window merely clears that mark, so no window appears.
    scrim.show();

    Host project_host;
    ProjectDropOverlay project(&project_host);
    project.set_appearance(true, QColor(QStringLiteral("#B53464")));
    project.setGeometry(project_host.rect());
    project.show();

    Host corpus_host;
    CorpusDropOverlay corpus(&corpus_host);
    corpus.set_appearance(true, QColor(QStringLiteral("#B53464")));
    // This overlay covers a card and not the window, so it is set in by 20 pixels on each side: 20
    // + 260 + 20 = 300 and 20 + 160 + 20 = 200.
    corpus.setGeometry(QRect(20, 20, 260, 160));
    corpus.show();

    // Three hosts of 300 with two gaps of 12 make 924. The loop's step of 312 is one host plus one
    // gap, so they start at 0, 312 and 624, and the last ends at 924.
    QImage sheet(3 * 300 + 2 * 12, 200, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 0;
    for (QWidget *host : {static_cast<QWidget *>(&scrim_host), static_cast<QWidget *>(&project_host),
                          static_cast<QWidget *>(&corpus_host)}) {
        painter.drawPixmap(x, 0, host->grab());
        x += 312;
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    QVERIFY(sheet.save(veldran::test::screenshot_path(QStringLiteral("overlays.png"))));
}

QTEST_MAIN(TestOverlays)
#include "test_overlays.moc"
