#include "base/veldran_brand.h"
#include "base/veldran_version.h"

#include <QtTest>

class VersionBrandTest : public QObject {
    Q_OBJECT
private slots:
    void version()
    {
        QCOMPARE(QString::fromUtf8(VELDRAN_VERSION), QStringLiteral("2.0.0"));
        // The update check compares versions part by part, so the text must be three decimal
        // numbers and nothing else.
        const QStringList parts = QString::fromUtf8(VELDRAN_VERSION).split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 3);
        for (const QString &part : parts) {
            bool ok = false;
            part.toInt(&ok);
            QVERIFY(ok);
        }
    }

    void copyright_texts()
    {
        const QString line = QString::fromUtf8(VELDRAN_COPYRIGHT);
        const QString notice = QString::fromUtf8(VELDRAN_COPYRIGHT_NOTICE);
        QVERIFY(line.contains(QStringLiteral("Tormel Brackin")));
        QVERIFY(line.contains(QChar(0x00A9)));  // decoded as UTF-8, not as Latin-1 bytes
        QVERIFY(!line.contains(QLatin1Char('\n')));
        QVERIFY(notice.contains(QStringLiteral("Tormel Brackin")));
    }

    void accent_color()
    {
        const QString accent = QString::fromLatin1(VELDRAN_ACCENT_COLOR);
        QCOMPARE(accent, QStringLiteral("#B53464"));
        // A reader recognises the native accent by comparing upper-case names.
        QCOMPARE(accent, accent.toUpper());
        bool ok = false;
        const uint rgb = accent.mid(1).toUInt(&ok, 16);
        QVERIFY(ok);
        QCOMPARE(int((rgb >> 16) & 0xFF), 181);
        QCOMPARE(int((rgb >> 8) & 0xFF), 52);
        QCOMPARE(int(rgb & 0xFF), 100);
    }
};

QTEST_GUILESS_MAIN(VersionBrandTest)
#include "test_version_brand.moc"
