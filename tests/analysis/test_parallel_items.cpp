// Items read on one thread and worked on by others as they come: every item is worked on
// exactly once and handed back in the order made, whatever the number of helpers, and a
// failure while making or working ends every thread and reaches the caller, never a hang.
// The same for items worked on by every thread and taken in order on the caller's.

#include "analysis/index/parallel_items.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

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

    // Making outruns working: with the only helper stuck on its first item until making
    // ends, the caller works the items itself as it goes, rather than holding every item
    // made (a row's blob each) until the end; a failure of its own work ends the rest.
    void caller_works_while_making_runs_ahead_data()
    {
        QTest::addColumn<int>("caller_fails_at");  // -1: never
        QTest::newRow("all worked") << -1;
        QTest::newRow("the caller's work fails") << 500;
    }

    void caller_works_while_making_runs_ahead()
    {
        QFETCH(int, caller_fails_at);
        constexpr int count = 1000;
        std::mutex mutex;
        std::condition_variable ended;
        bool making_ended = false;
        int made = 0;
        int worked = 0;
        int most_waiting = 0;
        const std::thread::id caller = std::this_thread::get_id();
        const auto make = [&](Item &item) {
            std::lock_guard<std::mutex> guard(mutex);
            most_waiting = std::max(most_waiting, made - worked);
            if (made == count) {
                making_ended = true;
                ended.notify_all();
                return false;
            }
            item.number = made++;
            return true;
        };
        const auto work = [&](Item &item) {
            std::unique_lock<std::mutex> guard(mutex);
            if (std::this_thread::get_id() != caller) {
                ended.wait(guard, [&] { return making_ended; });
            } else if (item.number >= caller_fails_at && caller_fails_at >= 0) {
                making_ended = true;  // lets the helper go
                ended.notify_all();
                throw std::runtime_error("work");
            }
            ++item.worked;
            ++worked;
        };
        try {
            const std::deque<Item> items = veldran::analysis_index::pipelined_items<Item>(make, work, 1, 8);
            QCOMPARE(caller_fails_at, -1);
            QCOMPARE(items.size(), static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                QCOMPARE(items[static_cast<std::size_t>(i)].number, i);
                QCOMPARE(items[static_cast<std::size_t>(i)].worked, 1);
            }
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("work"));
            QVERIFY(caller_fails_at >= 0);
            QVERIFY2(made < count, "making went on after the caller's work failed");
        }
        QVERIFY2(most_waiting < 50, qPrintable(QStringLiteral("%1 items waited at once").arg(most_waiting)));
    }

    void items_taken_in_order_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("work_fails_at");  // -1: never
        QTest::addColumn<int>("take_fails_at");
        QTest::addColumn<QString>("failure");

        QTest::newRow("none") << 0 << 4 << -1 << -1 << QString();
        QTest::newRow("caller alone") << 50 << 1 << -1 << -1 << QString();
        QTest::newRow("many items") << 3000 << 4 << -1 << -1 << QString();
        QTest::newRow("work fails") << 3000 << 4 << 1200 << -1 << QStringLiteral("work");
        QTest::newRow("take fails") << 3000 << 4 << -1 << 40 << QStringLiteral("take");
        QTest::newRow("work fails, caller alone") << 20 << 1 << 7 << -1 << QStringLiteral("work");
    }

    // Every item is worked on once and taken once, after its work, in order, on the
    // calling thread; a failure of either reaches the caller, never a hang.
    void items_taken_in_order()
    {
        QFETCH(int, count);
        QFETCH(int, threads);
        QFETCH(int, work_fails_at);
        QFETCH(int, take_fails_at);
        QFETCH(QString, failure);

        const auto size = static_cast<std::size_t>(count);
        std::unique_ptr<std::atomic<int>[]> worked(new std::atomic<int>[size]);
        for (std::size_t i = 0; i < size; ++i) {
            worked[i].store(0);
        }
        std::vector<int> taken;
        bool taken_elsewhere = false;
        bool taken_before_work = false;
        const std::thread::id caller = std::this_thread::get_id();
        const auto work = [&](std::size_t i) {
            if (static_cast<int>(i) == work_fails_at) {
                throw std::runtime_error("work");
            }
            worked[i].fetch_add(1);
        };
        const auto take = [&](std::size_t i) {
            if (static_cast<int>(i) == take_fails_at) {
                throw std::runtime_error("take");
            }
            taken_elsewhere = taken_elsewhere || std::this_thread::get_id() != caller;
            taken_before_work = taken_before_work || worked[i].load() != 1;
            taken.push_back(static_cast<int>(i));
        };
        try {
            parallel_items_taken_in_order(size, work, take, static_cast<std::size_t>(threads));
            QVERIFY2(failure.isEmpty(), "no failure reached the caller");
            QCOMPARE(taken.size(), size);
            for (int i = 0; i < count; ++i) {
                QCOMPARE(taken[static_cast<std::size_t>(i)], i);
                QCOMPARE(worked[static_cast<std::size_t>(i)].load(), 1);
            }
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromLatin1(error.what()), failure);
        }
        QVERIFY(!taken_elsewhere);
        QVERIFY(!taken_before_work);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            QCOMPARE(taken[i], static_cast<int>(i));
        }
    }

    // Items are taken while later ones are still being worked on: the helpers' items wait
    // (up to a generous bound) for the first item to be taken, which only the caller does.
    void items_taken_while_later_work_runs()
    {
        constexpr std::size_t count = 64;
        std::mutex mutex;
        std::condition_variable first_taken;
        bool taken_first = false;
        bool waited_in_vain = false;
        const std::thread::id caller = std::this_thread::get_id();
        const auto work = [&](std::size_t i) {
            if (i > 0 && std::this_thread::get_id() != caller) {
                std::unique_lock<std::mutex> guard(mutex);
                // One wait in vain is enough to tell.
                if (!waited_in_vain &&
                    !first_taken.wait_for(guard, std::chrono::seconds(20), [&] { return taken_first; })) {
                    waited_in_vain = true;
                }
            }
        };
        const auto take = [&](std::size_t i) {
            if (i == 0) {
                const std::lock_guard<std::mutex> guard(mutex);
                taken_first = true;
                first_taken.notify_all();
            }
        };
        parallel_items_taken_in_order(count, work, take, 3);
        QVERIFY(taken_first);
        QVERIFY2(!waited_in_vain, "nothing was taken before the last item's work ended");
    }
};

QTEST_GUILESS_MAIN(ParallelItemsTest)
#include "test_parallel_items.moc"
