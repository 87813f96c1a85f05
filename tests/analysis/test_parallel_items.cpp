// Items read on one thread and worked on by others as they come: every item is worked on
// exactly once and handed back in the order made, whatever the number of helpers, and a
// failure while making or working ends every thread and reaches the caller, never a hang.

#include "analysis/index/parallel_items.h"

#include <QtTest>

#include <stdexcept>

using namespace veldran::analysis_index;

namespace {

struct Item {
    int number = -1;
    int worked = 0;
    std::thread::id worker;
};

}  // namespace

class ParallelItemsTest : public QObject {
    Q_OBJECT

private slots:
    void pipelined_items_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("make_fails_at");  // -1: never
        QTest::addColumn<int>("work_fails_at");
        QTest::addColumn<QString>("failure");

        QTest::newRow("none made") << 0 << 3 << -1 << -1 << QString();
        QTest::newRow("caller alone") << 50 << 0 << -1 << -1 << QString();
        QTest::newRow("more helpers than items") << 2 << 7 << -1 << -1 << QString();
        QTest::newRow("many items") << 2000 << 3 << -1 << -1 << QString();
        QTest::newRow("making fails") << 2000 << 3 << 700 << -1 << QStringLiteral("make");
        QTest::newRow("making fails first") << 10 << 3 << 0 << -1 << QStringLiteral("make");
        QTest::newRow("work fails") << 2000 << 3 << -1 << 5 << QStringLiteral("work");
        QTest::newRow("work fails, caller alone") << 20 << 0 << -1 << 19 << QStringLiteral("work");
    }

    void pipelined_items()
    {
        QFETCH(int, count);
        QFETCH(int, helpers);
        QFETCH(int, make_fails_at);
        QFETCH(int, work_fails_at);
        QFETCH(QString, failure);

        int made = 0;
        const auto make = [&](Item &item) {
            if (made == make_fails_at) {
                throw std::runtime_error("make");
            }
            if (made == count) {
                return false;
            }
            item.number = made++;
            return true;
        };
        const auto work = [&](Item &item) {
            if (item.number == work_fails_at) {
                throw std::runtime_error("work");
            }
            ++item.worked;
            item.worker = std::this_thread::get_id();
        };
        try {
            const std::deque<Item> items =
                veldran::analysis_index::pipelined_items<Item>(make, work, static_cast<std::size_t>(helpers));
            QVERIFY2(failure.isEmpty(), "no failure reached the caller");
            QCOMPARE(items.size(), static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                QCOMPARE(items[static_cast<std::size_t>(i)].number, i);
                QCOMPARE(items[static_cast<std::size_t>(i)].worked, 1);
            }
            if (helpers == 0 && count > 0) {
                QCOMPARE(items.front().worker, std::this_thread::get_id());
            }
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromLatin1(error.what()), failure);
        }
    }
};

QTEST_GUILESS_MAIN(ParallelItemsTest)
#include "test_parallel_items.moc"
