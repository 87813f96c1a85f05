// A label that keeps room for its widest text: the room follows the font it is drawn in,
// also when a style sheet or a new font changes it after the room was first measured.

#include "widgets/reserved_width_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include <algorithm>

namespace {

const QString WIDEST = QStringLiteral("Time: 999.99 seconds");
constexpr int EXTRA = 8;

// What the label must ask for: its own text's least width, or the widest text's in its font.
int expected_width(const ReservedWidthLabel &label)
{
    QLabel plain(label.text());
    plain.setFont(label.font());
    return std::max(plain.minimumSizeHint().width(), QFontMetrics(label.font()).horizontalAdvance(WIDEST) + EXTRA);
}

}  // namespace

class TestReservedWidthLabel : public QObject {
    Q_OBJECT

private slots:
    void room_follows_the_font_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("point_size");
        QTest::newRow("a larger sheet font") << "Time: 0.00 seconds" << "font-size: 24px" << 0;
        QTest::newRow("a smaller sheet font") << "Time: 0.00 seconds" << "font-size: 8px" << 0;
        QTest::newRow("a new font") << "Time: 0.00 seconds" << "" << 30;
        QTest::newRow("a text wider than the widest") << "Generating the whole list, please wait" << "font-size: 20px"
                                                      << 0;
    }

    void room_follows_the_font()
    {
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        QFETCH(int, point_size);
        ReservedWidthLabel label(text, WIDEST, EXTRA);
        QCOMPARE(label.minimumSizeHint().width(), expected_width(label));
        const int before = label.minimumSizeHint().width();

        if (!sheet.isEmpty()) {
            label.setStyleSheet(sheet);
        }
        if (point_size > 0) {
            QFont font = label.font();
            font.setPointSize(point_size);
            label.setFont(font);
        }
        label.ensurePolished();
        QCOMPARE(label.minimumSizeHint().width(), expected_width(label));
        QVERIFY(label.minimumSizeHint().width() != before);
        // Asked again with nothing changed, the same room.
        QCOMPARE(label.minimumSizeHint().width(), expected_width(label));
    }
};

QTEST_MAIN(TestReservedWidthLabel)
#include "test_reserved_width_label.moc"
