// Seeded fuzzing of the popover's colour conversion, meant to run under the address and
// undefined-behaviour sanitizers as well (VELDRAN_SANITIZERS): rgba texts built from
// numbers whose channels are known, and rgba texts and other texts built from random
// pieces, which must come back as a colour or an invalid colour without ever throwing,
// reading out of bounds or converting a number that no integer holds.

#include "widgets/calm_context_popover.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr quint32 SEED = 0x5eed1e55;
constexpr int ROUNDS = 20000;

const QStringList PIECE_PARTS = {
    QStringLiteral("0"),      QStringLiteral("1"),      QStringLiteral("9"),     QStringLiteral("255"),
    QStringLiteral("256"),    QStringLiteral("-"),      QStringLiteral("+"),     QStringLiteral("."),
    QStringLiteral("e"),      QStringLiteral("E"),      QStringLiteral("_"),     QStringLiteral(" "),
    QStringLiteral("\t"),     QStringLiteral("%"),      QStringLiteral("inf"),   QStringLiteral("nan"),
    QStringLiteral("x"),      QStringLiteral("1e308"),  QStringLiteral("1e309"), QStringLiteral("9999999999999999999"),
    QStringLiteral("\u00a0"), QStringLiteral("\u0663"), QStringLiteral("("),     QStringLiteral(")"),
    QStringLiteral(","),      QStringLiteral("#"),
};

// A number written one of several ways Python's float() reads, with its value.
QString written(double value, QRandomGenerator &random)
{
    switch (random.bounded(4)) {
    case 0:
        return QString::number(value, 'f', random.bounded(6));
    case 1:
        return QString::number(value, 'e', random.bounded(1, 8));
    case 2:
        return QStringLiteral(" %1 ").arg(QString::number(value, 'g', 17));
    default:
        return (value >= 0.0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 3);
    }
}

QString random_piece(QRandomGenerator &random)
{
    QString piece;
    const int parts = random.bounded(0, 6);
    for (int part = 0; part < parts; ++part) {
        piece += PIECE_PARTS.at(random.bounded(PIECE_PARTS.size()));
    }
    return piece;
}

QString random_text(QRandomGenerator &random)
{
    QString text;
    const int length = random.bounded(0, 40);
    for (int index = 0; index < length; ++index) {
        // Any UTF-16 unit, lone surrogates included.
        text.append(QChar(static_cast<char16_t>(random.bounded(0, 0x10000))));
    }
    return text;
}

}  // namespace

class TestColourFuzz : public QObject {
    Q_OBJECT

private slots:
    void numbers_in_range_give_their_truncated_channels();
    void numbers_out_of_range_give_invalid_colours();
    void random_pieces_never_fail();
    void random_texts_never_fail();
};

void TestColourFuzz::numbers_in_range_give_their_truncated_channels()
{
    QRandomGenerator random(SEED);
    for (int round = 0; round < ROUNDS; ++round) {
        double values[4];
        QStringList pieces;
        for (double &value : values) {
            // (-1, 256): everything that truncates into 0..255.
            value = random.generateDouble() * 256.999 - 0.999;
            pieces << written(value, random);
        }
        const QString text = QStringLiteral("rgba(%1)").arg(pieces.join(QLatin1Char(',')));
        const QColor colour = CalmContextPopover::_colour(text);
        // The written text, not the double, is what is read: read it back the same way.
        // (A short exponent form may round 255.9 up to 256, which is refused.)
        int expected[4];
        bool in_range = true;
        for (int index = 0; index < 4; ++index) {
            expected[index] = static_cast<int>(std::trunc(pieces.at(index).trimmed().toDouble()));
            in_range = in_range && expected[index] >= 0 && expected[index] <= 255;
        }
        QVERIFY2(colour.isValid() == in_range, qPrintable(text));
        if (!in_range) {
            continue;
        }
        QCOMPARE(colour.red(), expected[0]);
        QCOMPARE(colour.green(), expected[1]);
        QCOMPARE(colour.blue(), expected[2]);
        QCOMPARE(colour.alpha(), expected[3]);
    }
}

void TestColourFuzz::numbers_out_of_range_give_invalid_colours()
{
    QRandomGenerator random(SEED + 1);
    const double extremes[] = {256.0, 1e9, 1e300, std::numeric_limits<double>::max(), -1.0, -1e18, -1e308};
    for (int round = 0; round < ROUNDS; ++round) {
        QStringList pieces;
        const int wrong = random.bounded(4);
        for (int index = 0; index < 4; ++index) {
            if (index == wrong) {
                const double extreme = extremes[random.bounded(static_cast<int>(std::size(extremes)))];
                pieces << QString::number(extreme * (1.0 + random.generateDouble()), 'g', 17);
            } else {
                pieces << QString::number(random.bounded(256));
            }
        }
        const QString text = QStringLiteral("rgba(%1)").arg(pieces.join(QLatin1Char(',')));
        QVERIFY2(!CalmContextPopover::_colour(text).isValid(), qPrintable(text));
    }
}

void TestColourFuzz::random_pieces_never_fail()
{
    QRandomGenerator random(SEED + 2);
    for (int round = 0; round < ROUNDS; ++round) {
        QStringList pieces;
        const int count = random.bounded(0, 7);
        for (int index = 0; index < count; ++index) {
            pieces << random_piece(random);
        }
        const QString text = QStringLiteral("rgba(%1)").arg(pieces.join(QLatin1Char(',')));
        const QColor colour = CalmContextPopover::_colour(text);
        // The same text gives the same answer, with or without blanks around it.
        QCOMPARE(CalmContextPopover::_colour(QStringLiteral("  %1\n").arg(text)).rgba(), colour.rgba());
        QCOMPARE(CalmContextPopover::_colour(text).isValid(), colour.isValid());
    }
}

void TestColourFuzz::random_texts_never_fail()
{
    QRandomGenerator random(SEED + 3);
    for (int round = 0; round < ROUNDS; ++round) {
        const QString text = random_text(random);
        const QColor plain = CalmContextPopover::_colour(text);
        const QColor wrapped = CalmContextPopover::_colour(QStringLiteral("rgba(") + text + QStringLiteral(")"));
        QVERIFY(!plain.isValid() || plain.alpha() >= 0);
        QVERIFY(!wrapped.isValid() || wrapped.alpha() <= 255);
    }
}

QTEST_MAIN(TestColourFuzz)
#include "test_colour_fuzz.moc"
