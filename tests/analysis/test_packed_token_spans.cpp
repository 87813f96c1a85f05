// The packed span container reads like a list of (start, end) pairs, in both modes.

#include "analysis/text/packed_token_spans.h"

#include <QtTest>

using namespace veldran::text_processing;

// Pins down how PackedTokenSpans stores (start, end) pairs as a flat run of 32-bit offsets and
// reads them back by index, slice, iteration and list. In forward mode rows come back as appended.
// A container built with a source length L reads a stored (s, e) as (L - e, L - s) and numbers its
// rows from the last one appended, so spans found in reversed text come out in source order. The
// slice cases run against both modes with one set of expected rows, and the error cases check the
// index that an IndexError carries as well as its type.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

using Spans = std::vector<TokenSpan>;

// Spans are compared as text so that a failed QCOMPARE prints both lists. An empty list gives an
// empty string.
QString show(const Spans &spans)
{
    QStringList out;
    for (const TokenSpan &s : spans) {
        out << QStringLiteral("(%1,%2)").arg(s.first).arg(s.second);
    }
    return out.join(QLatin1Char(' '));
}

// Five forward spans: row k is (10k, 10k+3).
PackedTokenSpans five_rows()
{
    PackedTokenSpans spans;
    for (int k = 0; k < 5; ++k) {
        spans.append(10 * k, 10 * k + 3);
    }
    return spans;
}

// Returns the index reported by the IndexError that reading the row throws. When nothing is thrown
// it returns the lowest int64_t, which no caller expects, so a missing error fails the comparison.
int64_t index_error_of(const PackedTokenSpans &spans, int64_t row)
{
    try {
        spans[row];
    } catch (const IndexError &error) {
        return error.index();
    }
    return std::numeric_limits<int64_t>::min();
}

}  // namespace

class PackedTokenSpansTest : public QObject {
    Q_OBJECT
private slots:
    void empty_container()
    {
        const PackedTokenSpans spans;
        QCOMPARE(spans.size(), size_t(0));
        QVERIFY(spans.begin() == spans.end());
        // A negative index has the size added once before the range check, and the error carries
        // that sum: with no rows, -1 + 0 is still -1.
        QCOMPARE(index_error_of(spans, 0), int64_t(0));
        QCOMPARE(index_error_of(spans, -1), int64_t(-1));
        QVERIFY(spans.slice(std::nullopt, std::nullopt).empty());
        QVERIFY(spans.slice(std::nullopt, std::nullopt, -1).empty());
        QVERIFY(spans.slice(-3, 7, 2).empty());
    }

    void forward_reading()
    {
        PackedTokenSpans spans;
        spans.append(3, 8);
        spans.append(10, 12);
        QCOMPARE(spans.size(), size_t(2));
        QCOMPARE(spans[0], TokenSpan(3, 8));
        QCOMPARE(spans[-1], TokenSpan(10, 12));
        QCOMPARE(spans[-2], TokenSpan(3, 8));
        QCOMPARE(index_error_of(spans, 2), int64_t(2));
        // -3 + 2 rows = -1, so the error reports -1 and not the index passed in.
        QCOMPARE(index_error_of(spans, -3), int64_t(-1));
        QCOMPARE(show(spans.slice(std::nullopt, std::nullopt, -1)), QStringLiteral("(10,12) (3,8)"));
        QCOMPARE(show(Spans(spans.begin(), spans.end())), QStringLiteral("(3,8) (10,12)"));
        QCOMPARE(show(spans.to_list()), QStringLiteral("(3,8) (10,12)"));
        QCOMPARE(spans.offsets(), (std::vector<uint32_t>{3, 8, 10, 12}));
    }

    // Qt Test runs this before slices(), which is then called once per row of the table. Expected
    // rows are row numbers into five_rows().
    void slices_data()
    {
        QTest::addColumn<std::optional<qint64>>("start");
        QTest::addColumn<std::optional<qint64>>("stop");
        QTest::addColumn<std::optional<qint64>>("step");
        QTest::addColumn<QList<int>>("rows");
        const std::optional<qint64> none;
        // Table cells must have exactly the column's type, so plain numbers are wrapped here and
        // an absent bound is the typed none, not std::nullopt.
        auto v = [](qint64 x) { return std::optional<qint64>(x); };
        QTest::newRow("whole") << none << none << none << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("reversed") << none << none << v(-1) << QList<int>{4, 3, 2, 1, 0};
        QTest::newRow("middle") << v(1) << v(3) << none << QList<int>{1, 2};
        QTest::newRow("negative start") << v(-2) << none << none << QList<int>{3, 4};
        QTest::newRow("stop far before") << none << v(-10) << none << QList<int>{};
        // Going backward, a start past the end is clamped to the last row: 10 becomes 4.
        QTest::newRow("reverse from far after") << v(10) << none << v(-1) << QList<int>{4, 3, 2, 1, 0};
        QTest::newRow("clamped both, step 2") << v(-10) << v(10) << v(2) << QList<int>{0, 2, 4};
        QTest::newRow("start after stop") << v(3) << v(1) << none << QList<int>{};
        QTest::newRow("step 3") << none << none << v(3) << QList<int>{0, 3};
        QTest::newRow("backward step 2") << v(4) << v(0) << v(-2) << QList<int>{4, 2};
        // The stop resolves to -6 + 5 = -1, the position before row 0. It must not be read as
        // "last row" again, or row 0 and the rest would be lost.
        QTest::newRow("backward to far before") << v(-1) << v(-6) << v(-1) << QList<int>{4, 3, 2, 1, 0};
        QTest::newRow("empty range") << v(2) << v(2) << none << QList<int>{};
        QTest::newRow("far beyond both ends") << v(-100) << v(100) << none << QList<int>{0, 1, 2, 3, 4};
        // The lowest qint64 has no positive counterpart, so a row count that negates the step
        // would overflow here.
        QTest::newRow("longest backward step")
            << none << none << v(std::numeric_limits<qint64>::min()) << QList<int>{4};
        // Rounding up with 5 + step - 1 would overflow for this step; the count must still come
        // out as 1.
        QTest::newRow("longest forward step") << none << none << v(std::numeric_limits<qint64>::max()) << QList<int>{0};
        QTest::newRow("extreme bounds") << v(std::numeric_limits<qint64>::min())
                                        << v(std::numeric_limits<qint64>::max()) << v(2) << QList<int>{0, 2, 4};
        // The bounds clamp to 4 and -1, so the rows are 4 and 1; the next would be -2.
        QTest::newRow("extreme bounds backward") << v(std::numeric_limits<qint64>::max())
                                                 << v(std::numeric_limits<qint64>::min()) << v(-3) << QList<int>{4, 1};
    }
    void slices()
    {
        QFETCH(std::optional<qint64>, start);
        QFETCH(std::optional<qint64>, stop);
        QFETCH(std::optional<qint64>, step);
        QFETCH(QList<int>, rows);
        const PackedTokenSpans spans = five_rows();
        // Expected spans come from the row formula, not from the container being tested.
        Spans expected;
        for (int row : rows) {
            expected.emplace_back(10 * row, 10 * row + 3);
        }
        QCOMPARE(show(spans.slice(start, stop, step)), show(expected));

        // A reverse container over the same rows slices identically.
        PackedTokenSpans reverse(100);
        // Appended from row 4 down because reverse mode reads the last append first. Row 0 is
        // stored as (97, 100) and reads back as (100 - 100, 100 - 97) = (0, 3).
        for (int k = 4; k >= 0; --k) {
            reverse.append(100 - (10 * k + 3), 100 - 10 * k);
        }
        QCOMPARE(show(reverse.slice(start, stop, step)), show(expected));
    }

    void zero_step_fails()
    {
        const PackedTokenSpans spans = five_rows();
        QVERIFY_EXCEPTION_THROWN(spans.slice(std::nullopt, std::nullopt, 0), ValueError);
        QCOMPARE(spans.size(), size_t(5));
    }

    void reverse_mode()
    {
        // "one two" reversed is "owt eno"; spans found there left to right.
        PackedTokenSpans spans(7);
        spans.append(0, 3);
        spans.append(4, 7);
        // Row 0 is the second append: (7 - 7, 7 - 4) = (0, 3).
        QCOMPARE(spans[0], TokenSpan(0, 3));
        QCOMPARE(spans[1], TokenSpan(4, 7));
        QCOMPARE(show(Spans(spans.begin(), spans.end())), QStringLiteral("(0,3) (4,7)"));
        // The stored array is left as appended.
        QCOMPARE(spans.offsets(), (std::vector<uint32_t>{0, 3, 4, 7}));

        PackedTokenSpans single(10);
        single.append(2, 5);
        // (10 - 5, 10 - 2) = (5, 8).
        QCOMPARE(single[0], TokenSpan(5, 8));
        QCOMPARE(single[-1], TokenSpan(5, 8));
        QCOMPARE(index_error_of(single, 1), int64_t(1));

        // The span appended first is the last row.
        PackedTokenSpans three(20);
        three.append(0, 1);
        three.append(5, 6);
        three.append(10, 12);
        QCOMPARE(show(three.to_list()), QStringLiteral("(8,10) (14,15) (19,20)"));
        QCOMPARE(three[-1], TokenSpan(19, 20));
    }

    void clear_keeps_mode()
    {
        PackedTokenSpans spans(7);
        spans.append(0, 3);
        spans.clear();
        QCOMPARE(spans.size(), size_t(0));
        // Clearing gives the memory back too, while the source length stays, so the next append is
        // still mirrored.
        QCOMPARE(spans.offsets().capacity(), size_t(0));
        QCOMPARE(spans.reverse_source_length(), std::optional<int64_t>(7));
        spans.append(4, 7);
        QCOMPARE(spans[0], TokenSpan(0, 3));
    }

    void iteration_counts_rows_once()
    {
        PackedTokenSpans spans;
        spans.append(1, 2);
        spans.append(3, 4);
        Spans seen;
        // The end is taken once, before the append in the body. The iterator must also stay usable
        // after that append, which may move the stored offsets.
        for (auto it = spans.begin(), end = spans.end(); it != end; ++it) {
            seen.push_back(*it);
            if (seen.size() == 1) {
                spans.append(5, 6);  // not produced by this iteration
            }
        }
        QCOMPARE(show(seen), QStringLiteral("(1,2) (3,4)"));

        auto it = spans.begin();
        spans.clear();
        // Dereferencing checks the row against the container as it is now, so an iterator left
        // over from before clear() throws instead of reading freed storage.
        QVERIFY_EXCEPTION_THROWN(*it, IndexError);
    }

    void thirty_two_bit_range_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("full range") << qint64(0) << qint64(4294967295LL) << true;
        // The start alone would fit, so both values have to be checked before either is stored;
        // otherwise half a pair would remain.
        QTest::newRow("end too large") << qint64(0) << qint64(4294967296LL) << false;
        QTest::newRow("start too large") << qint64(4294967296LL) << qint64(1) << false;
        QTest::newRow("negative start") << qint64(-1) << qint64(3) << false;
        QTest::newRow("negative end") << qint64(1) << qint64(-3) << false;
    }
    void thirty_two_bit_range()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(bool, accepted);
        PackedTokenSpans spans;
        if (accepted) {
            spans.append(start, end);
            QCOMPARE(spans[0], TokenSpan(start, end));
        } else {
            QVERIFY_EXCEPTION_THROWN(spans.append(start, end), OverflowError);
            // Only whole pairs are stored.
            QCOMPARE(spans.size(), size_t(0));
            QVERIFY(spans.offsets().empty());
        }
    }

    void error_types()
    {
        try {
            five_rows().at(-7);
            QFAIL("no error");
        } catch (const IndexError &error) {
            // -7 + 5 rows = -2.
            QCOMPARE(error.index(), int64_t(-2));
            QCOMPARE(QString::fromLatin1(error.type_name()), QStringLiteral("IndexError"));
        }
        QCOMPARE(resolve_index(3, -3), int64_t(0));
        // Rows 4, 2, 0: three of them, and position 2 is 4 - 2 * 2 = 0.
        const SliceRange r = resolve_slice(5, std::nullopt, std::nullopt, -2);
        QCOMPARE(r.count, int64_t(3));
        QCOMPARE(r.at(2), int64_t(0));
    }
};

// Guiless means a QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PackedTokenSpansTest)
#include "test_packed_token_spans.moc"
