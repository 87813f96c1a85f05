// The block tests the scans build on: every lane of a block answers for its own unit,
// whatever the units beside it hold.

#include "base/unit_blocks.h"
#include "base/utf8.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

using namespace veldran;

namespace {

// The answers of both tests for one unit value at each lane of a block of fillers.
template <typename Unit>
void check_each_lane(Unit filler, Unit value, Unit or_bits, Unit wanted, Unit floor)
{
    using Blocks = UnitBlocks<Unit>;
    for (size_t lane = 0; lane < Blocks::size; ++lane) {
        std::vector<Unit> block(Blocks::size, filler);
        block[lane] = value;
        uint32_t equal = 0;
        uint32_t above = 0;
        for (size_t k = 0; k < Blocks::size; ++k) {
            equal |= static_cast<uint32_t>(static_cast<Unit>(block[k] | or_bits) == wanted) << k;
            above |= static_cast<uint32_t>(block[k] >= floor) << k;
        }
        QCOMPARE(Blocks::equal_under_or(block.data(), or_bits, wanted), equal);
        QCOMPARE(Blocks::at_least(block.data(), floor), above);
    }
}

// What the block decoder must answer for the block at `from`, found one sequence at a
// time: the bytes it reads and the code points, or 0 when a sequence there is not ASCII
// or two bytes of UTF-8, or does not fit the unit.
template <typename Unit>
size_t expected_block(const uint8_t *from, std::u32string &code_points)
{
    size_t i = 0;
    while (i < 16) {
        if (i == 15 && from[i] >= 0xC2 && from[i] <= 0xDF) {
            break;  // the last byte opens a sequence, read with the next block
        }
        char32_t c = 0;
        const size_t length = utf8::decode_at(from, 17, i, c);
        if (length == 0 || length > 2 || (sizeof(Unit) == 1 && c > 0xFF)) {
            return 0;
        }
        code_points.push_back(c);
        i += length;
    }
    return i;
}

template <typename Unit>
QString block_disagreement(const std::string &bytes)
{
    const auto *from = reinterpret_cast<const uint8_t *>(bytes.data());
    std::u32string expected;
    const size_t expected_read = expected_block<Unit>(from, expected);
    std::vector<Unit> out(16, Unit(0));
    const DecodedBlock block = decode_two_byte_block(from, out.data());
    const size_t read = block.bytes;
    const size_t written = block.units;
    bool same = read == expected_read;
    if (same && read != 0) {
        same = written == expected.size();
        for (size_t k = 0; same && k < written; ++k) {
            same = static_cast<char32_t>(out[k]) == expected[k];
        }
    }
    if (same) {
        return {};
    }
    return QStringLiteral("%1-byte units, bytes %2: read %3, expected %4")
        .arg(sizeof(Unit))
        .arg(QString::fromLatin1(QByteArray::fromStdString(bytes).toHex(' ')))
        .arg(read)
        .arg(expected_read);
}

}  // namespace

class UnitBlocksTest : public QObject {
    Q_OBJECT
private slots:
    void lanes_answer_for_their_own_unit_data()
    {
        QTest::addColumn<uint>("filler");
        QTest::addColumn<uint>("value");
        QTest::addColumn<uint>("or_bits");
        QTest::addColumn<uint>("wanted");
        QTest::addColumn<uint>("floor");
        QTest::newRow("letter in either case") << 0x20U << 0x41U << 0x20U << 0x61U << 0x80U;
        QTest::newRow("exact character") << 0x61U << 0x5BU << 0x00U << 0x5BU << 0x5BU;
        QTest::newRow("high byte over ASCII") << 0x7FU << 0x80U << 0x00U << 0x80U << 0x80U;
        QTest::newRow("highest unit") << 0x00U << 0xFFU << 0x00U << 0xFFU << 0xFFU;
        QTest::newRow("floor zero takes all") << 0x00U << 0x01U << 0x00U << 0x01U << 0x00U;
        QTest::newRow("floor one") << 0x00U << 0x01U << 0xFFU << 0xFFU << 0x01U;
    }
    void lanes_answer_for_their_own_unit()
    {
        QFETCH(uint, filler);
        QFETCH(uint, value);
        QFETCH(uint, or_bits);
        QFETCH(uint, wanted);
        QFETCH(uint, floor);
        check_each_lane<uint8_t>(uint8_t(filler), uint8_t(value), uint8_t(or_bits), uint8_t(wanted), uint8_t(floor));
        check_each_lane<char16_t>(char16_t(filler), char16_t(value), char16_t(or_bits), char16_t(wanted),
                                  char16_t(floor));
        check_each_lane<char32_t>(char32_t(filler), char32_t(value), char32_t(or_bits), char32_t(wanted),
                                  char32_t(floor));
    }

    void two_byte_blocks_decode_as_one_sequence_at_a_time()
    {
        // Pieces of text and of faulty UTF-8 put together at every offset of a block.
        const std::vector<std::string> pieces{
            "a",        " ",        "\n",       "\x7f",         "\xc3\xa9",         "\xc3\xbf", "\xc2\x80",
            "\xc4\xb1", "\xd0\xb6", "\xdf\xbf", "\xe2\x80\x99", "\xf0\x9f\x98\x80", "\xc0\x80", "\xc1\xbf",
            "\x80",     "\xbf",     "\xc3",     "\xff",         "\xe2\x80",
        };
        std::mt19937 random(2107);
        QStringList disagreements;
        for (int round = 0; round < 20000 && disagreements.size() < 20; ++round) {
            std::string bytes;
            // Mostly letters of one or two bytes, so that many blocks are decoded whole.
            const size_t choices = round % 2 == 0 ? 10 : pieces.size();
            while (bytes.size() < 17) {
                bytes += pieces[random() % choices];
            }
            bytes.resize(17);
            for (const QString &found : {block_disagreement<uint8_t>(bytes), block_disagreement<char16_t>(bytes),
                                         block_disagreement<char32_t>(bytes)}) {
                if (!found.isEmpty()) {
                    disagreements << found;
                }
            }
        }
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
    }

    void wide_units_compare_all_their_bits()
    {
        // Units that agree in their low byte only, and the highest two-byte unit, which a
        // signed comparison would put below the others.
        check_each_lane<char16_t>(u'a', char16_t(0x0161), 0, u'a', 0x0100);
        check_each_lane<char16_t>(u'a', char16_t(0xFFFF), 0, char16_t(0xFFFF), char16_t(0x8000));
        check_each_lane<char16_t>(char16_t(0x8000), char16_t(0x7FFF), 0, char16_t(0x7FFF), char16_t(0x7FFF));
    }
};

QTEST_GUILESS_MAIN(UnitBlocksTest)
#include "test_unit_blocks.moc"
