// The block tests the scans build on: every lane of a block answers for its own unit,
// whatever the units beside it hold.

#include "base/unit_blocks.h"

#include <QtTest>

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
