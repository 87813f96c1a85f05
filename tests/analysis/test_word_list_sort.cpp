/*
 * Drives sort_word_list_counts and the cancellation calls of the word list engine through a
 * RecordingEngine, which counts polls and yields and records events. Table-driven slots take their
 * rows from the matching _data slot, while the others build their input themselves. Expected
 * orders are written out as text, or computed by an independent std::sort for the large random
 * case. Counters and events accumulate over an engine's life, so the tests that check them start
 * with a new engine.
 */
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list_fixture.h"

#include <QtTest>

#include <algorithm>
#include <random>

using veldran::test::counts_of;
using veldran::test::q;
using veldran::test::RecordingEngine;
using veldran::test::u;
using veldran::word_list_analysis::CountEntry;
using veldran::word_list_analysis::CountMap;

namespace {

QString describe(const std::vector<CountEntry> &entries)
{
    QStringList parts;
    for (const CountEntry &entry : entries) {
        parts << QStringLiteral("%1:%2").arg(q(entry.first)).arg(entry.second);
    }
    return parts.join(QLatin1Char(' '));
}

// The units w0, w1 and so on are all distinct, so the map holds exactly count entries and the poll
// arithmetic can rely on its size.
CountMap numbered_units(int count)
{
    CountMap map;
    for (int i = 0; i < count; ++i) {
        map.insert_or_assign(u(QStringLiteral("w%1").arg(i)), 1);
    }
    return map;
}

}  // namespace

class TestWordListSort : public QObject {
    Q_OBJECT

private slots:
    void orders_data();
    void orders();
    void chunked_sort_equals_one_sort();
    void polls_and_yields_data();
    void polls_and_yields();
    void cancel_returns_no_list_data();
    void cancel_returns_no_list();
    void cancellation_is_announced_once();
    void poll_without_request_changes_nothing();
};

void TestWordListSort::orders_data()
{
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<bool>("by_frequency");
    QTest::addColumn<QString>("expected");

    const QStringList letters{"b", "a", "A", "c"};
    const QList<int> letter_counts{2, 2, 2, 5};
    // c leads with 5; the others tie at 2, where A and a both fold to a and come before b, and A
    // (U+0041) precedes a (U+0061).
    QTest::newRow("by frequency, ties by fold then unit") << letters << letter_counts << true << "c:5 A:2 a:2 b:2";
    QTest::newRow("by unit") << letters << letter_counts << false << "A:2 a:2 b:2 c:5";
    QTest::newRow("apple before Zebra by unit")
        << QStringList{"Zebra", "apple"} << QList<int>{1, 1} << false << "apple:1 Zebra:1";
    QTest::newRow("sharp s folds to ss, then the unit decides")
        << QStringList{u8"stra\u00dfe", "strasse"} << QList<int>{4, 4} << false << u8"strasse:4 stra\u00dfe:4";
    QTest::newRow("sharp s by frequency")
        << QStringList{u8"stra\u00dfe", "strasse"} << QList<int>{4, 4} << true << u8"strasse:4 stra\u00dfe:4";
    // In UTF-16 the emoji starts with the surrogate 0xD83D, below 0xFFFD, so comparing code units
    // would reverse this pair.
    QTest::newRow("above U+FFFF by code point, not UTF-16 order")
        << QStringList{u8"\U0001F600", u8"\uFFFD"} << QList<int>{1, 1} << false << u8"\uFFFD:1 \U0001F600:1";
    QTest::newRow("a proper prefix comes first") << QStringList{"ab", "a"} << QList<int>{1, 1} << false << "a:1 ab:1";
    QTest::newRow("empty map") << QStringList{} << QList<int>{} << true << "";
}

void TestWordListSort::orders()
{
    QFETCH(QStringList, units);
    QFETCH(QList<int>, counts);
    QFETCH(bool, by_frequency);
    QFETCH(QString, expected);

    RecordingEngine engine;
    const auto sorted = engine.sort_word_list_counts(counts_of(units, counts), by_frequency);
    QVERIFY(sorted.has_value());
    QCOMPARE(describe(*sorted), expected);
    QVERIFY(engine.events.isEmpty());
}

void TestWordListSort::chunked_sort_equals_one_sort()
{
    // Counts drawn from a small range so that frequency ties are frequent; units mix cases
    // so that fold ties are frequent too.
    std::mt19937 random(20240611);
    CountMap counts;
    std::vector<CountEntry> entries;
    for (int i = 0; i < 10000; ++i) {
        QString unit = QStringLiteral("u%1").arg(random() % 4000);
        if (random() % 2) {
            unit = unit.toUpper();
        }
        // A repeated unit keeps its first count, which holds the map and the vector to the same
        // unique entries.
        if (!counts.contains(u(unit))) {
            const int count = static_cast<int>(random() % 7) + 1;
            counts.insert_or_assign(u(unit), count);
            entries.emplace_back(u(unit), count);
        }
    }
    for (const bool by_frequency : {true, false}) {
        std::vector<CountEntry> expected = entries;
        // Units are unique and the last comparison is on the unit itself, so the order is total
        // and std::sort, though not stable, has one possible result. toLower can stand in for
        // folding because these units are just u or U with digits.
        std::sort(expected.begin(), expected.end(), [&](const CountEntry &a, const CountEntry &b) {
            const std::u32string fa = u(q(a.first).toLower());
            const std::u32string fb = u(q(b.first).toLower());
            if (by_frequency && a.second != b.second) {
                return a.second > b.second;
            }
            return std::tie(fa, a.first) < std::tie(fb, b.first);
        });
        RecordingEngine engine;
        // Size 1 makes each entry its own chunk, 7 leaves many short chunks to merge, and 100000
        // exceeds the at most 8000 distinct units, so a single chunk holds them all.
        for (const size_t chunk : {size_t(1), size_t(7), size_t(4096), size_t(100000)}) {
            const auto sorted = engine.sort_word_list_counts(counts, by_frequency, chunk);
            QVERIFY(sorted.has_value());
            QVERIFY(*sorted == expected);
        }
    }
}

void TestWordListSort::polls_and_yields_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("polls");
    QTest::addColumn<int>("yields");

    // Chunk phase: one poll per chunk plus the one that finds nothing, one yield per chunk;
    // merge phase: a poll and a yield before every 256th entry.
    QTest::newRow("empty") << 0 << 1 << 0;
    // Chunk phase: two polls and one yield; merge phase: one poll and one yield before entry 0.
    QTest::newRow("one entry") << 1 << 3 << 2;
    QTest::newRow("one full chunk") << 4096 << 2 + 16 << 1 + 16;
    QTest::newRow("one more than a chunk") << 4097 << 3 + 17 << 2 + 17;
    // Three chunks and the poll that finds nothing make 4; merge polls fall at entries 0, 256 and
    // so on up to 9984, which is 40.
    QTest::newRow("10,000 entries: chunks of 4096, 4096 and 1808") << 10000 << 4 + 40 << 3 + 40;
}

void TestWordListSort::polls_and_yields()
{
    QFETCH(int, entries);
    QFETCH(int, polls);
    QFETCH(int, yields);

    RecordingEngine engine;
    const auto sorted = engine.sort_word_list_counts(numbered_units(entries), true);
    QVERIFY(sorted.has_value());
    QCOMPARE(static_cast<int>(sorted->size()), entries);
    QCOMPARE(engine.polls, polls);
    QCOMPARE(engine.yields, yields);
}

void TestWordListSort::cancel_returns_no_list_data()
{
    QTest::addColumn<int>("cancel_at_poll");

    QTest::newRow("before the call") << 1;
    QTest::newRow("in the chunk phase") << 2;
    // 5000 entries make two chunks, so polls 1 and 2 precede them, poll 3 finds nothing left and
    // poll 4 opens the merge. Poll 20 is then the one before entry 16 * 256 = 4096.
    QTest::newRow("at the first merge poll") << 4;
    QTest::newRow("late in the merge") << 20;
}

void TestWordListSort::cancel_returns_no_list()
{
    QFETCH(int, cancel_at_poll);

    RecordingEngine engine;
    engine.cancel_at_poll = cancel_at_poll;
    QVERIFY(!engine.sort_word_list_counts(numbered_units(5000), false).has_value());
    // Equality shows that the sort stops at the poll that first reports the cancel; one more poll
    // would raise the counter.
    QCOMPARE(engine.polls, cancel_at_poll);
    QCOMPARE(engine.events, QStringList{"cancelled"});
}

void TestWordListSort::cancellation_is_announced_once()
{
    RecordingEngine engine;
    engine.request_word_list_cancel();
    engine.request_word_list_cancel();
    // The request stays in force after it is announced, so each call returns true while the event
    // is added once.
    QVERIFY(engine.finish_cancelled_word_list_work());
    QVERIFY(engine.finish_cancelled_word_list_work());
    QVERIFY(engine.finish_cancelled_word_list_work());
    QCOMPARE(engine.events, QStringList{"cancelled"});
    // A later sort stops at its first poll without a second announcement.
    QVERIFY(!engine.sort_word_list_counts(numbered_units(3), true).has_value());
    QCOMPARE(engine.events, QStringList{"cancelled"});
}

void TestWordListSort::poll_without_request_changes_nothing()
{
    RecordingEngine engine;
    QVERIFY(!engine.finish_cancelled_word_list_work());
    QVERIFY(!engine.finish_cancelled_word_list_work());
    QVERIFY(engine.events.isEmpty());
    QCOMPARE(engine.yields, 0);
}

QTEST_GUILESS_MAIN(TestWordListSort)
#include "test_word_list_sort.moc"
