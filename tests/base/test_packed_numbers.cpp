/*
 * Checks that a packed list gives back the numbers pushed into it while its bytes per number grow
 * from 1 to 2 or 4 as larger values arrive. A row pairs the numbers with the final width; the test
 * pushes them, shrinks the storage, then compares size, width, contents and memory.
 */
#include "base/packed_numbers.h"

#include <QtTest>

#include <vector>

using veldran::PackedNumbers;

class TestPackedNumbers : public QObject {
    Q_OBJECT

private slots:
    void widens_and_keeps_every_number_data();
    void widens_and_keeps_every_number();
};

using Numbers = std::vector<uint32_t>;
Q_DECLARE_METATYPE(Numbers)

void TestPackedNumbers::widens_and_keeps_every_number_data()
{
    QTest::addColumn<Numbers>("numbers");
    QTest::addColumn<int>("width");
    QTest::newRow("none") << Numbers{} << 1;
    QTest::newRow("bytes") << Numbers{0, 255, 7} << 1;
    // 255 still fits one byte and 256 does not, so three stored numbers must survive the widening.
    QTest::newRow("to two bytes late") << Numbers{1, 2, 255, 256, 3} << 2;
    QTest::newRow("to four bytes") << Numbers{65535, 9, 65536, 0xFFFFFFFFU, 1} << 4;
    QTest::newRow("straight to four") << Numbers{70000, 1} << 4;
}

void TestPackedNumbers::widens_and_keeps_every_number()
{
    QFETCH(Numbers, numbers);
    QFETCH(int, width);
    PackedNumbers packed;
    for (const uint32_t number : numbers) {
        packed.push_back(number);
    }
    // Shrinking comes first because memory_bytes() is compared with the exact product below, for
    // instance 5 * 4 = 20.
    packed.shrink_to_fit();
    QCOMPARE(packed.size(), numbers.size());
    QCOMPARE(packed.width(), width);
    for (size_t i = 0; i < numbers.size(); ++i) {
        QCOMPARE(packed[i], numbers[i]);
    }
    QCOMPARE(packed.memory_bytes(), numbers.size() * static_cast<size_t>(width));
}

QTEST_GUILESS_MAIN(TestPackedNumbers)
#include "test_packed_numbers.moc"
