// The insertion-ordered map must behave like a Python dict: order of first insertion,
// re-assignment keeps the place, erase and re-insert moves the key to the end.

#include "base/ordered_map.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

using namespace veldran;

namespace {

using Map = OrderedMap<std::string, int>;

// "k:v k:v" in iteration order.
QString dump(const Map &map)
{
    // An empty map gives an empty string, which order() has to treat separately when it counts
    // entries.
    QStringList parts;
    for (const auto &[key, value] : map) {
        parts << QString::fromStdString(key) + QLatin1Char(':') + QString::number(value);
    }
    return parts.join(QLatin1Char(' '));
}

// Runs a script of operations: "a=1" assigns, "-a" erases, "a+" counts up (Counter style).
void run(Map &map, const QString &script)
{
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The order of the branches matters: a leading minus means erase before the ending is
        // looked at, so a key in a script cannot begin with one.
        if (step.startsWith(QLatin1Char('-'))) {
            map.erase(step.mid(1).toStdString());
        } else if (step.endsWith(QLatin1Char('+'))) {
            // operator[] creates a missing entry with value 0, so the first count gives 1.
            ++map[step.chopped(1).toStdString()];
        } else {
            // A step that reaches this branch must contain "=". For "a=9" the sign is at 1, so the
            // key is "a" and the value is read from position 2.
            const int eq = step.indexOf(QLatin1Char('='));
            map.insert_or_assign(step.left(eq).toStdString(), step.mid(eq + 1).toInt());
        }
    }
}

}  // namespace

// Scripted cases cover ordering, direct calls cover the lookup interface, and a long random run
// compares the map with a plain vector.
class OrderedMapTest : public QObject {
    Q_OBJECT
private slots:
    void order_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("insertion order, not hash order") << "zebra=1 apple=2 mango=3"
                                                         << "zebra:1 apple:2 mango:3";
        QTest::newRow("re-assignment keeps the place") << "a=1 b=2 c=3 a=9"
                                                       << "a:9 b:2 c:3";
        QTest::newRow("erase and re-insert moves to the end") << "a=1 b=2 c=3 -a a=4"
                                                              << "b:2 c:3 a:4";
        QTest::newRow("erase keeps the others in order") << "a=1 b=2 c=3 d=4 -b"
                                                         << "a:1 c:3 d:4";
        // The erased entry was the last one, so the next insertion has to follow "a" directly.
        QTest::newRow("erase the last then insert") << "a=1 b=2 -b c=3"
                                                    << "a:1 c:3";
        QTest::newRow("erase a missing key") << "a=1 -x"
                                             << "a:1";
        QTest::newRow("erase everything") << "a=1 b=2 -a -b"
                                          << "";
        QTest::newRow("counter") << "the+ cat+ the+ sat+ the+"
                                 << "the:3 cat:1 sat:1";
        // Erasing x forgets both its count and its place: it restarts at 0, reaches 2 and now
        // stands behind y.
        QTest::newRow("counter after erase") << "x+ y+ -x x+ x+"
                                             << "y:1 x:2";
    }
    void order()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        Map map;
        run(map, script);
        QCOMPARE(dump(map), expected);
        // Entries are separated by single spaces, so "a:9 b:2 c:3" has two spaces and three
        // entries. An empty text would count as one entry, hence the special case.
        QCOMPARE(int(map.size()), expected.isEmpty() ? 0 : int(expected.count(QLatin1Char(' ')) + 1));
    }

    void lookups()
    {
        Map map{{"a", 1}, {"b", 2}};
        QVERIFY(map.contains("a"));
        QVERIFY(!map.contains("z"));
        QCOMPARE(map.find("b")->second, 2);
        // A failed find returns end(), while at() throws, value() returns the given default and
        // get() returns a null pointer.
        QVERIFY(map.find("z") == map.end());
        QCOMPARE(map.at("a"), 1);
        QVERIFY_EXCEPTION_THROWN(map.at("z"), std::out_of_range);
        QCOMPARE(map.value("z", 7), 7);
        QVERIFY(map.get("z") == nullptr);
        QVERIFY(!map.contains("z"));  // get and value never insert
        // The bool in second tells whether an entry was inserted: false here for the present key,
        // true further down for the new key "c".
        QVERIFY(!map.try_emplace("a", 5).second);
        QCOMPARE(map.at("a"), 1);  // try_emplace leaves a present value alone
        QVERIFY(map.insert_or_assign(std::string("c"), 3).second);
        map.clear();
        QVERIFY(map.empty());
        QVERIFY(map.begin() == map.end());
        // The map must remain usable after clear().
        map["again"] = 1;
        QCOMPARE(dump(map), QStringLiteral("again:1"));
    }

    void erase_while_iterating()
    {
        Map map;
        for (int i = 0; i < 20; ++i) {
            map.insert_or_assign("k" + std::to_string(i), i);
        }
        for (auto it = map.begin(); it != map.end();) {
            // erase() returns the iterator to the next entry, so the loop header has no increment;
            // advancing an erased iterator would not be valid. Multiples of 3 from 0 to 18 go,
            // which leaves 13 of the 20 entries.
            it = it->second % 3 == 0 ? map.erase(it) : std::next(it);
        }
        QCOMPARE(dump(map), QStringLiteral("k1:1 k2:2 k4:4 k5:5 k7:7 k8:8 k10:10 k11:11 k13:13 k14:14 k16:16 "
                                           "k17:17 k19:19"));
    }

    void equality_ignores_order()
    {
        const Map a{{"x", 1}, {"y", 2}};
        const Map b{{"y", 2}, {"x", 1}};
        const Map c{{"x", 1}, {"y", 3}};
        QVERIFY(a == b);
        QVERIFY(a != c);
        // The extra parentheses protect the comma inside the braces from the macro. This map
        // differs in size, the one before it in a value.
        QVERIFY((a != Map{{"x", 1}}));
    }

    // Long random runs against a plain vector model, through growth, erase holes and the
    // compaction that drops them.
    void matches_a_simple_model()
    {
        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        std::mt19937 random(12345);
        OrderedMap<int, int> map;
        std::vector<std::pair<int, int>> model;
        for (int step = 0; step < 20000; ++step) {
            // The 300 possible keys are multiples of 1024, so their low ten bits are zero. A table
            // that picks a slot from the low bits of an unmixed hash would put them all together,
            // which exercises collision handling.
            const int key = static_cast<int>(random() % 300) * 1024;  // same low bits on purpose
            const auto action = random() % 10;
            // The search runs before the model is changed, so the iterator is still valid when it
            // is used below.
            auto found = std::find_if(model.begin(), model.end(), [&](const auto &e) { return e.first == key; });
            // Four actions in ten erase, often a key that is not there; the rest insert or
            // overwrite. With at most 300 live entries, 20000 steps leave many erased places to
            // deal with.
            if (action < 4) {
                map.erase(key);
                if (found != model.end()) {
                    model.erase(found);
                }
            } else {
                // The step number serves as the value, so an outdated value cannot be mistaken for
                // the current one.
                map.insert_or_assign(key, step);
                if (found != model.end()) {
                    found->second = step;
                } else {
                    model.emplace_back(key, step);
                }
            }
            // A full comparison after each step would be slow. It runs at steps 0, 997, 1994 and
            // so on up to 19940, and once more after the last step.
            if (step % 997 == 0 || step == 19999) {
                std::vector<std::pair<int, int>> seen(map.begin(), map.end());
                QCOMPARE(seen, model);
                for (const auto &[k, v] : model) {
                    // Iteration has shown the right order; this checks that lookup by key also
                    // finds the entries.
                    QCOMPARE(map.at(k), v);
                }
            }
        }
        QCOMPARE(map.size(), model.size());
    }

    void reserve_and_copy_keep_order()
    {
        OrderedMap<int, std::string> map;
        map.reserve(1000);
        // Descending keys make insertion order differ from numeric order, so a sorted container
        // would fail.
        for (int i = 999; i >= 0; --i) {
            map[i] = std::to_string(i);
        }
        // Erasing before the copy makes the copy start from a map that has lost an entry in the
        // middle.
        map.erase(500);
        auto copy = map;
        std::vector<int> keys;
        for (const auto &entry : copy) {
            keys.push_back(entry.first);
        }
        QCOMPARE(keys.size(), std::size_t(999));
        QCOMPARE(keys.front(), 999);
        // Position i held 999 - i, so 500 stood at index 499. After its removal 499 moves up to
        // that index.
        QCOMPARE(keys[499], 499);  // 500 is gone, the rest keep their places
        QCOMPARE(keys.back(), 0);
    }
};

QTEST_GUILESS_MAIN(OrderedMapTest)
#include "test_ordered_map.moc"
