// The shared least-recently-used memo: which entries survive, lookups through key views,
// and use from several threads at once.

#include "base/lru_cache.h"

#include <QtTest>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace veldran;

class LruCacheTest : public QObject {
    Q_OBJECT
private slots:
    void eviction_data()
    {
        // Script: "k" stores k (value: its length), "?k" looks k up. Expected: the keys a
        // lookup still finds afterwards.
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("oldest store goes") << 2 << "a b c" << QStringList{"b", "c"} << QStringList{"a"};
        QTest::newRow("a lookup makes an entry recent") << 2 << "a b ?a c" << QStringList{"a", "c"} << QStringList{"b"};
        QTest::newRow("storing again makes an entry recent")
            << 2 << "a b a c" << QStringList{"a", "c"} << QStringList{"b"};
        QTest::newRow("a missed lookup changes nothing")
            << 2 << "a b ?x c" << QStringList{"b", "c"} << QStringList{"a", "x"};
        QTest::newRow("capacity one") << 1 << "a b" << QStringList{"b"} << QStringList{"a"};
        QTest::newRow("capacity zero keeps nothing") << 0 << "a b" << QStringList{} << QStringList{"a", "b"};
    }
    void eviction()
    {
        QFETCH(int, capacity);
        QFETCH(QString, script);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        LruCache<std::string, int> cache(static_cast<std::size_t>(capacity));
        for (const QString &step : script.split(QLatin1Char(' '))) {
            if (step.startsWith(QLatin1Char('?'))) {
                int ignored = 0;
                cache.lookup(step.mid(1).toStdString(), ignored);
            } else {
                cache.store(step.toStdString(), step.size());
            }
        }
        QCOMPARE(cache.size(), static_cast<std::size_t>(present.size()));
        // Absent keys first: a lookup of a present key reorders the entries.
        for (const QString &key : absent)
            QVERIFY2(!cache.get(key.toStdString()), qPrintable(key));
        for (const QString &key : present)
            QVERIFY2(cache.get(key.toStdString()), qPrintable(key));
    }

    void store_replaces_the_value()
    {
        LruCache<std::string, int> cache(4);
        cache.store("k", 1);
        cache.store("k", 2);
        QCOMPARE(cache.size(), std::size_t(1));
        QCOMPARE(cache.get("k").value_or(-1), 2);
        cache.clear();
        QCOMPARE(cache.size(), std::size_t(0));
        QVERIFY(!cache.get("k"));
    }

    void lookups_through_a_view_of_the_key()
    {
        // The index must refer to the cache's own copy of the key: the caller's buffer is
        // overwritten right after the store.
        LruCache<std::u32string, int, std::u32string_view> cache(8);
        std::u32string buffer = U"word\U0001F600";
        cache.store(buffer, 7);
        buffer.assign(U"xxxxx");
        int value = 0;
        QVERIFY(cache.lookup(std::u32string_view(U"word\U0001F600"), value));
        QCOMPARE(value, 7);
        QVERIFY(!cache.lookup(buffer, value));
        // Evicting through views: fill past the capacity and the first key goes.
        for (int i = 0; i < 8; ++i) {
            const std::u32string key(static_cast<std::size_t>(i + 1), U'a');
            cache.store(key, i);
        }
        QVERIFY(!cache.lookup(U"word\U0001F600", value));
        QCOMPARE(cache.size(), std::size_t(8));
    }

    void shared_between_threads()
    {
        // Every value is a function of its key, so whatever the interleaving a hit must
        // return that function's value and the size must stay within the capacity.
        LruCache<int, int> cache(64);
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&cache, &wrong, t] {
                for (int i = 0; i < 20000; ++i) {
                    const int key = (i * 7 + t * 13) % 200;
                    int value = 0;
                    if (cache.lookup(key, value)) {
                        if (value != key * 3)
                            ++wrong;
                    } else {
                        cache.store(key, key * 3);
                    }
                    if (cache.size() > 64)
                        ++wrong;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(cache.size(), std::size_t(64));
    }
};

QTEST_GUILESS_MAIN(LruCacheTest)
#include "test_lru_cache.moc"
