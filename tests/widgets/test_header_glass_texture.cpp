// The dithered title glass: stop colours reproduced exactly, alpha rounded half to even
// and never dithered, the texture's pixel size per device ratio, its place in the shell's
// gradient, and the frame's cache.

#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/header_glass_texture.h"

#include <QtTest>

#include <set>

using veldran::widgets::header_glass_image;
using veldran::widgets::HeaderGlassGeometry;

namespace {

// Every pixel of column x as (r, g, b, a) texts, deduplicated.
std::set<QString> column_colours(const QImage &image, int x)
{
    std::set<QString> colours;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb pixel = image.pixel(x, y);
        colours.insert(
            QStringLiteral("%1,%2,%3,%4").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).arg(qAlpha(pixel)));
    }
    return colours;
}

// The geometry whose first column samples the gradient at `position`.
HeaderGlassGeometry at_position(double position, bool light)
{
    HeaderGlassGeometry geometry;
    // A power-of-two span keeps the sampled position exact.
    geometry.span = 1024;
    geometry.offset = position * 1024 - 0.5;
    geometry.target = QRectF(0, 0, 1, 8);
    geometry.light = light;
    return geometry;
}

}  // namespace

class TestHeaderGlassTexture : public QObject {
    Q_OBJECT

private slots:
    void stop_colours_exact_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("colour");
        QTest::newRow("light start") << 0.0 << true << "231,239,255,246";
        QTest::newRow("light end") << 1.0 << true << "237,229,255,244";
        QTest::newRow("dark 0.68 takes the segment ending there") << 0.68 << false << "24,54,73,246";
        QTest::newRow("before the start clamps") << -3.0 << false << "25,35,59,246";
    }
    void stop_colours_exact()
    {
        QFETCH(double, position);
        QFETCH(bool, light);
        QFETCH(QString, colour);
        const QImage image = header_glass_image(at_position(position, light));
        QCOMPARE(column_colours(image, 0), std::set<QString>{colour});
        QCOMPARE(image.format(), QImage::Format_ARGB32);
    }

    void alpha_rounds_half_to_even_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("alpha");
        // Light 0.0 → 0.34 goes from alpha 246 to 244: 245.5 at a quarter, 244.5 at three quarters.
        QTest::newRow("245.5") << 0.34 * 0.25 << 246;
        QTest::newRow("244.5") << 0.34 * 0.75 << 244;
        QTest::newRow("245") << 0.34 * 0.5 << 245;
    }
    void alpha_rounds_half_to_even()
    {
        QFETCH(double, position);
        QFETCH(int, alpha);
        const QImage image = header_glass_image(at_position(position, true));
        for (int y = 0; y < image.height(); ++y) {
            QCOMPARE(qAlpha(image.pixel(0, y)), alpha);
            QCOMPARE(qBlue(image.pixel(0, y)), 255);  // a channel of 255 stays 255 in every cell
        }
    }

    void dither_spreads_fractions()
    {
        // Red from 231 to 242 over the first segment: at a quarter of it the red channel is
        // 233.75: the 48 cells whose threshold reaches 0.25 read 234, the other 16 read 233.
        HeaderGlassGeometry geometry = at_position(0.34 * 0.25, true);
        geometry.target = QRectF(0, 0, 8, 8);
        geometry.span = 1 << 30;  // every column at nearly the same position
        geometry.offset = 0.34 * 0.25 * (1 << 30);
        const QImage image = header_glass_image(geometry);
        int high = 0;
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                const int red = qRed(image.pixel(x, y));
                QVERIFY(red == 233 || red == 234);
                if (red == 234) {
                    ++high;
                    QVERIFY(veldran::widgets::header_glass_bayer[y][x] + 0.5 >= 64 * 0.25);
                }
            }
        }
        QCOMPARE(high, 48);
    }

    void pixel_size_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<double>("width");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("1") << 1.0 << 261.0 << QSize(261, 8);
        QTest::newRow("1.25") << 1.25 << 10.0 << QSize(13, 10);
        QTest::newRow("1.5") << 1.5 << 10.0 << QSize(15, 12);
        QTest::newRow("2") << 2.0 << 10.5 << QSize(21, 16);
        QTest::newRow("0.75 counts as 1") << 0.75 << 10.0 << QSize(10, 8);
        QTest::newRow("empty target: one column") << 1.0 << 0.0 << QSize(1, 8);
    }
    void pixel_size()
    {
        QFETCH(double, dpr);
        QFETCH(double, width);
        QFETCH(QSize, pixels);
        HeaderGlassGeometry geometry;
        geometry.dpr = dpr;
        geometry.target = QRectF(0, 0, width, 30);
        const QImage image = header_glass_image(geometry);
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.devicePixelRatio(), std::max(1.0, dpr));
    }

    void inspector_in_the_shell()
    {
        // A 1400 wide shell, the frame's left edge at 240: column x of the 261-column
        // inspector texture samples (240 + 740 + x + 0.5) / 1400.
        QWidget shell;
        shell.setObjectName(QStringLiteral("calmWorkspaceShell"));
        shell.resize(1400, 700);
        QWidget page(&shell);
        page.setGeometry(200, 0, 1200, 700);
        CalmTranscriptWorkspaceFrame frame(12, 260, &page);
        frame.setGeometry(40, 10, 1000, 600);
        frame.set_glass(true, true);
        const QRectF inspector(740, 0.5, 260.5, 599);
        const QPixmap texture = frame._inspector_header_glass_texture(inspector);
        QCOMPARE(texture.size(), QSize(261, 8));
        HeaderGlassGeometry geometry;
        geometry.target = QRectF(0, 0, 1, 8);
        geometry.span = 1400;
        const QImage image = texture.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int x : {0, 130, 260}) {
            geometry.offset = 240 + 740 + x;
            const QImage expected = header_glass_image(geometry);
            for (int y = 0; y < 8; ++y) {
                // The dither cell moves with the column, so compare the undithered alpha and
                // the channel range.
                QCOMPARE(qAlpha(image.pixel(x, y)), qAlpha(expected.pixel(0, y)));
                QVERIFY(std::abs(qRed(image.pixel(x, y)) - qRed(expected.pixel(0, y))) <= 1);
            }
        }
    }

    void frame_caches_until_set_glass()
    {
        QWidget shell;
        shell.setObjectName(QStringLiteral("calmWorkspaceShell"));
        shell.resize(1400, 700);
        CalmTranscriptWorkspaceFrame frame(12, 260, &shell);
        frame.setGeometry(240, 0, 1000, 600);
        frame.set_glass(true, false);
        const QRectF band(0.5, 0.5, 739.5, 48.5);
        const QPixmap first = frame._shared_header_glass_texture(band);
        QCOMPARE(frame._shared_header_glass_texture(band).cacheKey(), first.cacheKey());
        // The band and the inspector continue the gradient at their own places.
        QVERIFY(frame._inspector_header_glass_texture(QRectF(740, 0.5, 260.5, 599)).cacheKey() != first.cacheKey());
        frame.set_glass(true, false);
        QCOMPARE(frame.cached_glass_textures(), size_t(0));
        QVERIFY(frame._shared_header_glass_texture(band).cacheKey() != first.cacheKey());
    }

    void painting_keeps_current_geometry_only()
    {
        CalmTranscriptWorkspaceFrame frame;
        frame.set_glass(true, true);
        QImage canvas(1000, 600, QImage::Format_ARGB32_Premultiplied);
        for (int width : {1000, 990, 980, 970}) {
            frame.resize(width, 600);
            frame.render(&canvas, QPoint(), QRegion(), {});
            QCOMPARE(frame.cached_glass_textures(), size_t(2));
        }
        // Without a shell the gradient spans the frame: its left edge starts the gradient.
        frame.resize(1000, 600);
        const QPixmap band = frame._shared_header_glass_texture(QRectF(0, 0.5, 1, 48.5));
        const QImage pixels = band.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(pixels.pixel(0, 0)), 246);
        QVERIFY(std::abs(qRed(pixels.pixel(0, 0)) - 231) <= 1);
    }
};

QTEST_MAIN(TestHeaderGlassTexture)
#include "test_header_glass_texture.moc"
