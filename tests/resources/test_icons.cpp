/*
 * Checks the embedded PNG images against one table of file name, edge length and expected
 * background. The table drives three checks: the format and look of a single image, the exact
 * listing of the resource folder, and the difference of the pictures from one another. The
 * resources are registered once before the first test, because the lookups under :/icons depend on
 * it. Adding or removing an image means changing the table and the fixed count together.
 */
#include "resources/veldran_resources.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QSet>

namespace {

// The expected background, which selects the corner colour to test. Transparent also switches the
// expected PNG colour type from 2 to 6.
enum class Ground { Plain, Hover, Pressed, Transparent };

struct Icon {
    const char *name;
    // Edge length in pixels; the images are square, so one number serves for width and height.
    int size;
    Ground ground;
};

// Every embedded image. The full concordance download has no plain picture of its own: it
// shares download.png.
const Icon kIcons[] = {
    {"search_all.png", 68, Ground::Plain},
    {"search_all_txt.png", 68, Ground::Hover},
    {"search_all_txt_dark.png", 68, Ground::Pressed},
    {"search_text.png", 68, Ground::Plain},
    {"search_text_txt.png", 68, Ground::Hover},
    {"search_text_txt_dark.png", 68, Ground::Pressed},
    {"search_speaker.png", 68, Ground::Plain},
    {"search_speaker_txt.png", 68, Ground::Hover},
    {"search_speaker_txt_dark.png", 68, Ground::Pressed},
    {"search_merge.png", 68, Ground::Plain},
    {"search_merge_txt.png", 68, Ground::Hover},
    {"search_merge_txt_dark.png", 68, Ground::Pressed},
    {"clear.png", 68, Ground::Plain},
    {"clear_txt.png", 68, Ground::Hover},
    {"clear_txt_dark.png", 68, Ground::Pressed},
    {"un_check_results.png", 68, Ground::Plain},
    {"un_check_results_txt.png", 68, Ground::Hover},
    {"un_check_results_txt_dark.png", 68, Ground::Pressed},
    {"export_to_list.png", 68, Ground::Plain},
    {"export_to_list_txt.png", 68, Ground::Hover},
    {"export_to_list_txt_dark.png", 68, Ground::Pressed},
    {"download_selected.png", 68, Ground::Plain},
    {"download_selected_txt.png", 68, Ground::Hover},
    {"download_selected_txt_dark.png", 68, Ground::Pressed},
    {"download.png", 68, Ground::Plain},
    {"download_txt.png", 68, Ground::Hover},
    {"download_txt_dark.png", 68, Ground::Pressed},
    {"download_full_conc_txt.png", 68, Ground::Hover},
    {"download_full_conc_txt_dark.png", 68, Ground::Pressed},
    {"generate_wl.png", 68, Ground::Plain},
    {"generate_wl_txt.png", 68, Ground::Hover},
    {"generate_wl_txt_dark.png", 68, Ground::Pressed},
    {"show_textfile.png", 68, Ground::Plain},
    {"show_textfile_txt.png", 68, Ground::Hover},
    {"show_textfile_txt_dark.png", 68, Ground::Pressed},
    {"import_text.png", 68, Ground::Plain},
    {"import_txt.png", 68, Ground::Hover},
    {"import_txt_dark.png", 68, Ground::Pressed},
    {"veldran_icon_16x16.png", 16, Ground::Transparent},
    {"veldran_icon_32x32.png", 32, Ground::Transparent},
    {"veldran_icon_64x64.png", 64, Ground::Transparent},
};

QString resource_path(const char *name) { return QStringLiteral(":/icons/") + QLatin1String(name); }

// PNG stores numbers with the most significant byte first, so the bytes 00 00 00 44 give 68. The
// cast to quint8 comes before the widening because char may be signed: 0x90 would otherwise become
// 0xFFFFFF90 and spoil the upper bytes. The caller must make sure that at + 3 lies inside the
// array.
quint32 big_endian_32(const QByteArray &bytes, int at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
           (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

}  // namespace

// Lets the enum travel through a QtTest data column. It has to stand at global scope and before
// the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(Ground)

class IconsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once, ahead of the other slots.
    void initTestCase() { veldran_init_resources(); }

    // The file name doubles as the row name, so a failure says which image it concerns.
    void icon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<Ground>("ground");
        for (const Icon &icon : kIcons)
            QTest::newRow(icon.name) << resource_path(icon.name) << icon.size << icon.ground;
    }

    void icon()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        QFETCH(Ground, ground);
        const bool alpha = ground == Ground::Transparent;

        const QResource resource(path);
        QVERIFY2(resource.isValid(), qPrintable(path));
        // Stored as the PNG bytes themselves.
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Signature and IHDR chunk take 8 + 4 + 4 + 13 + 4 = 33 bytes. The size check therefore
        // comes before the fixed offsets, the highest of which is 25.
        const QByteArray bytes = file.readAll();
        // The PNG header states what the image is, independent of how Qt converts it on load:
        // 8 bits per channel, colour type 2 (RGB) or 6 (RGBA).
        QVERIFY(bytes.size() > 33);
        QCOMPARE(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        // After the 8 signature bytes come 4 bytes of chunk length, which puts the chunk type at
        // 12, the width at 16, the height at 20, the bit depth at 24 and the colour type at 25.
        QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(big_endian_32(bytes, 16), quint32(size));
        QCOMPARE(big_endian_32(bytes, 20), quint32(size));
        QCOMPARE(int(quint8(bytes[24])), 8);
        QCOMPARE(int(quint8(bytes[25])), alpha ? 6 : 2);

        QImage image;
        QVERIFY(image.load(path));
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(image.hasAlphaChannel(), alpha);

        // Buttons show their state through the ground: dark for plain, accent on hover,
        // darker accent while pressed. Application icons keep their corners transparent.
        const QColor corner = image.pixelColor(0, 0);
        switch (ground) {
        case Ground::Plain:
            QCOMPARE(corner, QColor(27, 29, 35));
            break;
        case Ground::Hover:
            QCOMPARE(corner, QColor(181, 52, 100));
            break;
        case Ground::Pressed:
            QCOMPARE(corner, QColor(132, 25, 64));
            break;
        case Ground::Transparent:
            QCOMPARE(corner.alpha(), 0);
            // The emblem must be opaque somewhere, or a fully transparent image would pass. For
            // size 32 the probe is pixel (16, 6).
            QCOMPARE(image.pixelColor(size / 2, size / 5).alpha(), 255);
            break;
        }
        if (ground != Ground::Transparent) {
            // Something is drawn on the ground.
            int differing = 0;
            // The comparison adds 0 or 1 per pixel. Of the 68 * 68 = 4624 pixels more than 100
            // must differ from the corner, so a blank button fails.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    differing += image.pixelColor(x, y) != corner;
            QVERIFY2(differing > 100, qPrintable(path));
        }
    }

    void tree_holds_exactly_the_icons()
    {
        // Asking again must be harmless.
        veldran_init_resources();

        QStringList expected;
        for (const Icon &icon : kIcons)
            expected << QLatin1String(icon.name);
        // The table is grouped by button, while the folder listing comes back ordered by name. A
        // name entered twice in the table also fails here, since the folder lists it once.
        expected.sort();
        QDir folder(QStringLiteral(":/icons"));
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
        QVERIFY(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        // Pins the number of images, so that dropping a file and its table row together is still
        // noticed.
        QCOMPARE(expected.size(), 41);
    }

    void every_picture_is_its_own()
    {
        // Catches one drawing written under two names.
        QSet<QByteArray> seen;
        for (const Icon &icon : kIcons) {
            QFile file(resource_path(icon.name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QImage image;
            QVERIFY(image.loadFromData(file.readAll(), "PNG"));
            // Decoded pixels are compared rather than file bytes, so two files that differ just in
            // compression or metadata still count as the same picture. The constructor copies the
            // pixels, which lets the set outlive the image of this pass.
            const QByteArray pixels(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
            QVERIFY2(!seen.contains(pixels), icon.name);
            seen.insert(pixels);
        }
    }
};

// QImage decodes without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(IconsTest)
#include "test_icons.moc"
