#include "analysis/concordance/concordance_results.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::concordance;

namespace {

using RangeList = QVector<QPair<int, int>>;

OffsetArrayPtr offsets(std::vector<uint32_t> values) { return std::make_shared<const OffsetArray>(std::move(values)); }

// "(start,end) ..." of any span sequence.
QString spans_text(const std::vector<TokenSpan> &spans)
{
    QStringList parts;
    for (const TokenSpan &span : spans) {
        parts << QStringLiteral("(%1,%2)").arg(span.first).arg(span.second);
    }
    return parts.join(QLatin1Char(' '));
}

// The adjusted position an IndexError carries, or "ok".
template <typename F>
QString index_error_of(F &&f)
{
    try {
        f();
    } catch (const IndexError &error) {
        return QString::number(error.index());
    }
    return QStringLiteral("ok");
}

// Lazy rows over one text: lines start at 0, 12, 30 (numbers 7, 8, 9); speaker codes A at
// 0 and B at 40.
ConcordanceLazyRows lazy_rows(const std::vector<std::vector<uint32_t>> &blocks)
{
    ConcordanceLazyRows rows;
    auto line_starts = offsets({0, 12, 30});
    auto line_numbers = std::make_shared<const LineNumberArray>(LineNumberArray{7, 8, 9});
    auto speaker_starts = offsets({0, 40});
    auto speaker_names =
        std::make_shared<const SpeakerNameArray>(SpeakerNameArray{QStringLiteral("A"), QStringLiteral("B")});
    int64_t file_index = 0;
    for (const auto &block : blocks) {
        rows.append_block(file_index++, ConcordanceFlatSpans(offsets(block)), line_starts, line_numbers, speaker_starts,
                          speaker_names);
    }
    return rows;
}

// "order:speaker:file:line:line_start:start:end" of a row.
QString row_text(const ConcordanceRow &row)
{
    return QStringLiteral("%1:%2:%3:%4:%5:%6:%7%8%9")
        .arg(row.original_order)
        .arg(row.speaker)
        .arg(row.file_index)
        .arg(row.line_number)
        .arg(row.line_start)
        .arg(row.start)
        .arg(row.end)
        .arg(row.open_ended_match ? QStringLiteral(":open") : QString())
        .arg(row.match_is_comment ? QStringLiteral(":comment") : QString());
}

}  // namespace

class ConcordanceResultsTest : public QObject {
    Q_OBJECT
private slots:
    void flat_spans_cases()
    {
        // Offsets [10, 14, 20, 25]: positions, slices and iteration.
        const ConcordanceFlatSpans spans(offsets({10, 14, 20, 25}));
        QCOMPARE(spans.size(), size_t(2));
        QCOMPARE(spans[0], TokenSpan(10, 14));
        QCOMPARE(spans[-1], TokenSpan(20, 25));
        QCOMPARE(index_error_of([&] { spans[-3]; }), QStringLiteral("-1"));
        QCOMPARE(index_error_of([&] { spans[2]; }), QStringLiteral("2"));
        QCOMPARE(spans_text(std::vector<TokenSpan>(spans.begin(), spans.end())), QStringLiteral("(10,14) (20,25)"));
        QCOMPARE(spans_text(spans.slice(std::nullopt, std::nullopt, -1)), QStringLiteral("(20,25) (10,14)"));
        QCOMPARE(spans_text(spans.slice(1, 100)), QStringLiteral("(20,25)"));
        QVERIFY_EXCEPTION_THROWN(spans.slice(0, 2, 0), text_processing::ValueError);

        const ConcordanceFlatSpans empty(offsets({}));
        QCOMPARE(index_error_of([&] { empty[0]; }), QStringLiteral("0"));
        QCOMPARE(index_error_of([&] { empty[-1]; }), QStringLiteral("-1"));
        QVERIFY(empty.begin() == empty.end());

        const ConcordanceFlatSpans odd(offsets({10, 14, 20}));
        QCOMPARE(odd.size(), size_t(1));
        QCOMPARE(spans_text(std::vector<TokenSpan>(odd.begin(), odd.end())), QStringLiteral("(10,14)"));
        QCOMPARE(index_error_of([&] { odd[1]; }), QStringLiteral("1"));
    }

    void flat_spans_clear_keeps_the_shared_array()
    {
        const OffsetArrayPtr shared = offsets({1, 2, 3, 4});
        ConcordanceFlatSpans spans(shared);
        auto it = spans.begin();
        const auto stop = spans.end();
        spans.clear();
        QCOMPARE(spans.size(), size_t(0));
        QCOMPARE(*shared, (OffsetArray{1, 2, 3, 4}));
        // An iteration started before the clear runs to its end.
        QStringList seen;
        for (; it != stop; ++it) {
            seen << QString::number((*it).first);
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), QStringLiteral("1 3"));
    }

    void lazy_rows_find_blocks_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("row");

        // Blocks of 3 and 2 spans.
        QTest::newRow("last of block 0") << 2 << QStringLiteral("2:A:0:8:12:12:13");
        QTest::newRow("first of block 1") << 3 << QStringLiteral("3:B:1:9:30:45:46");
        QTest::newRow("negative is block 1, row 1") << -1 << QStringLiteral("4:B:1:9:30:50:51");
        QTest::newRow("first") << 0 << QStringLiteral("0:A:0:7:0:1:2");
        QTest::newRow("before a line break") << 1 << QStringLiteral("1:A:0:7:0:11:12");
    }
    void lazy_rows_find_blocks()
    {
        QFETCH(int, position);
        QFETCH(QString, row);
        const ConcordanceLazyRows rows = lazy_rows({{1, 2, 11, 12, 12, 13}, {45, 46, 50, 51}});
        QCOMPARE(rows.cumulative_ends(), (std::vector<size_t>{3, 5}));
        QCOMPARE(rows.size(), size_t(5));
        QCOMPARE(row_text(rows[position]), row);
    }

    void lazy_rows_edges()
    {
        ConcordanceLazyRows empty;
        QCOMPARE(empty.size(), size_t(0));
        QCOMPARE(index_error_of([&] { empty[0]; }), QStringLiteral("0"));
        QCOMPARE(empty.to_list().size(), size_t(0));

        // An empty block is not stored.
        QCOMPARE(empty.append_block(3, ConcordanceFlatSpans(offsets({})), offsets({0}),
                                    std::make_shared<const LineNumberArray>(LineNumberArray{1}), offsets({}),
                                    std::make_shared<const SpeakerNameArray>()),
                 size_t(0));
        QCOMPARE(empty.blocks().size(), size_t(0));

        const ConcordanceLazyRows rows = lazy_rows({{1, 2, 11, 12, 12, 13}, {45, 46, 50, 51}});
        QCOMPARE(index_error_of([&] { rows[5]; }), QStringLiteral("5"));
        QCOMPARE(index_error_of([&] { rows[-6]; }), QStringLiteral("-1"));
        // Iteration equals reading position by position, without flags.
        QStringList iterated;
        for (const ConcordanceRow &row : rows.to_list()) {
            iterated << row_text(row);
        }
        QStringList by_position;
        for (int p = 0; p < 5; ++p) {
            by_position << row_text(rows[p]);
        }
        QCOMPARE(iterated, by_position);
        QCOMPARE(row_text(rows.slice(-2, std::nullopt)[0]), row_text(rows[3]));
    }

    void lazy_rows_place_lines_and_speakers_data()
    {
        QTest::addColumn<QVector<uint>>("line_starts");
        QTest::addColumn<QVector<uint>>("speaker_starts");
        QTest::addColumn<uint>("start");
        QTest::addColumn<QString>("row");  // line number, line start, speaker

        const QVector<uint> lines{0, 12, 30};
        const QVector<uint> two_speakers{0, 40};
        QTest::newRow("at a line start") << lines << two_speakers << 12u << QStringLiteral("8 12 A");
        QTest::newRow("just before a line") << lines << two_speakers << 11u << QStringLiteral("7 0 A");
        QTest::newRow("after the last line start") << lines << two_speakers << 45u << QStringLiteral("9 30 B");
        QTest::newRow("before the first line") << QVector<uint>{5, 12} << two_speakers << 2u << QStringLiteral("7 5 A");
        QTest::newRow("just before a code") << lines << two_speakers << 39u << QStringLiteral("9 30 A");
        QTest::newRow("at a code") << lines << two_speakers << 40u << QStringLiteral("9 30 B");
        QTest::newRow("before the first code") << lines << QVector<uint>{10} << 3u << QStringLiteral("7 0 ");
    }
    void lazy_rows_place_lines_and_speakers()
    {
        QFETCH(QVector<uint>, line_starts);
        QFETCH(QVector<uint>, speaker_starts);
        QFETCH(uint, start);
        QFETCH(QString, row);
        ConcordanceLazyRows rows;
        SpeakerNameArray names;
        for (int k = 0; k < speaker_starts.size(); ++k) {
            names.push_back(QString(QChar(u'A' + k)));
        }
        rows.append_block(0, ConcordanceFlatSpans(offsets({start, start + 1})),
                          offsets(OffsetArray(line_starts.begin(), line_starts.end())),
                          std::make_shared<const LineNumberArray>(LineNumberArray{7, 8, 9}),
                          offsets(OffsetArray(speaker_starts.begin(), speaker_starts.end())),
                          std::make_shared<const SpeakerNameArray>(names));
        const ConcordanceRow read = rows[0];
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(read.line_number).arg(read.line_start).arg(read.speaker), row);
        QVERIFY(!read.open_ended_match && !read.match_is_comment);
    }

    void lazy_rows_clear_leaves_index_arrays()
    {
        const OffsetArrayPtr indexed = offsets({1, 2, 3, 4});
        ConcordanceLazyRows rows = lazy_rows({{7, 8}});
        rows.append_block(1, ConcordanceFlatSpans(indexed), offsets({0}),
                          std::make_shared<const LineNumberArray>(LineNumberArray{1}), offsets({}),
                          std::make_shared<const SpeakerNameArray>());
        QCOMPARE(rows.size(), size_t(3));
        const std::vector<ConcordanceLazyBlock> blocks = rows.blocks();
        rows.clear();
        QCOMPARE(rows.size(), size_t(0));
        QCOMPARE(*indexed, (OffsetArray{1, 2, 3, 4}));
        QCOMPARE(rows.append_block(0, ConcordanceFlatSpans(offsets({1, 2, 3, 4, 5, 6, 7, 8})), offsets({0}),
                                   std::make_shared<const LineNumberArray>(LineNumberArray{1}), offsets({}),
                                   std::make_shared<const SpeakerNameArray>()),
                 size_t(4));
        QCOMPARE(rows.size(), size_t(4));
        QCOMPARE(rows[0].original_order, int64_t(0));
    }

    void lazy_rows_copy_blocks_into_their_chunks()
    {
        // Small blocks, one larger than a whole chunk (64K rows), then small ones again: each
        // reads back as it was given, after the caller's buffer is reused.
        ConcordanceLazyRows rows;
        const std::vector<size_t> sizes{2, 40000, 70000, 30000, 1};
        OffsetArray buffer;
        std::vector<uint32_t> expected_starts;
        for (size_t block = 0; block < sizes.size(); ++block) {
            buffer.clear();
            for (size_t pair = 0; pair < sizes[block]; ++pair) {
                const auto start = static_cast<uint32_t>(10 * pair + block);
                buffer.push_back(start);
                buffer.push_back(start + 3);
                expected_starts.push_back(start);
            }
            QCOMPARE(rows.append_copied_block(static_cast<int64_t>(block), buffer.data(), sizes[block], offsets({0}),
                                              std::make_shared<const LineNumberArray>(LineNumberArray{1}), offsets({}),
                                              std::make_shared<const SpeakerNameArray>()),
                     sizes[block]);
            std::fill(buffer.begin(), buffer.end(), 0U);
        }
        QCOMPARE(rows.size(), expected_starts.size());
        QCOMPARE(rows.blocks().size(), sizes.size());
        size_t position = 0;
        bool same = true;
        rows.for_each([&](const ConcordanceRow &row) {
            same = same && row.start == expected_starts[position] && row.end == row.start + 3 &&
                   row.original_order == static_cast<int64_t>(position);
            ++position;
            return true;
        });
        QVERIFY(same);
        QCOMPARE(position, expected_starts.size());
        QCOMPARE(rows[-1].file_index, int64_t(4));

        // A block kept from before the clear still reads its rows; nothing is stored for none.
        const ConcordanceFlatSpans kept = rows.blocks()[1].spans;
        rows.clear();
        QCOMPARE(rows.size(), size_t(0));
        QCOMPARE(kept.size(), size_t(40000));
        QCOMPARE(kept[-1], TokenSpan(10 * 39999 + 1, 10 * 39999 + 4));
        QCOMPARE(rows.append_copied_block(0, buffer.data(), 0, offsets({0}),
                                          std::make_shared<const LineNumberArray>(LineNumberArray{1}), offsets({}),
                                          std::make_shared<const SpeakerNameArray>()),
                 size_t(0));
        QCOMPARE(rows.blocks().size(), size_t(0));
    }

    void range_order_data()
    {
        QTest::addColumn<RangeList>("ranges");
        QTest::addColumn<QString>("iterated");
        QTest::addColumn<QString>("errors");  // position = length, then -(length + 1)

        QTest::newRow("two ranges") << RangeList{{5, 8}, {0, 2}} << QStringLiteral("5 6 7 0 1")
                                    << QStringLiteral("5 -1");
        QTest::newRow("empty and reversed ranges dropped")
            << RangeList{{3, 3}, {4, 2}, {0, 1}} << QStringLiteral("0") << QStringLiteral("1 -1");
        QTest::newRow("no ranges") << RangeList{} << QString() << QStringLiteral("0 -1");
        QTest::newRow("overlaps kept") << RangeList{{0, 3}, {1, 2}} << QStringLiteral("0 1 2 1")
                                       << QStringLiteral("4 -1");
    }
    void range_order()
    {
        QFETCH(RangeList, ranges);
        QFETCH(QString, iterated);
        QFETCH(QString, errors);
        std::vector<std::pair<int64_t, int64_t>> given;
        for (const auto &range : ranges) {
            given.emplace_back(range.first, range.second);
        }
        ConcordanceRangeOrder order(given);
        QStringList walked;
        order.for_each([&](int64_t position) {
            walked << QString::number(position);
            return true;
        });
        QCOMPARE(walked.join(QLatin1Char(' ')), iterated);
        QStringList read;
        for (size_t p = 0; p < order.size(); ++p) {
            read << QString::number(order[static_cast<int64_t>(p)]);
        }
        QCOMPARE(read.join(QLatin1Char(' ')), iterated);
        const int64_t n = static_cast<int64_t>(order.size());
        QCOMPARE(index_error_of([&] { order[n]; }) + QLatin1Char(' ') + index_error_of([&] { order[-n - 1]; }), errors);
        if (n > 0) {
            QCOMPARE(order[-1], order[n - 1]);
        }
        order.clear();
        QCOMPARE(order.size(), size_t(0));
    }

    void indexed_rows_read_through_the_order()
    {
        auto base = std::make_shared<ConcordanceLazyRows>(lazy_rows({{1, 2, 11, 12, 12, 13}}));
        const ConcordanceIndexedRows view(base, ConcordanceRowOrder(offsets({2, 0, 1})));
        QCOMPARE(view.size(), size_t(3));
        QCOMPARE(view[0].original_order, int64_t(2));
        QCOMPARE(view[-3].original_order, int64_t(2));
        QCOMPARE(index_error_of([&] { view[3]; }), QStringLiteral("3"));
        QStringList orders;
        for (const ConcordanceRow &row : view.to_list()) {
            orders << QString::number(row.original_order);
        }
        QCOMPARE(orders.join(QLatin1Char(' ')), QStringLiteral("2 0 1"));

        const ConcordanceIndexedRows shorter(base, ConcordanceRowOrder(offsets({1})));
        QCOMPARE(shorter.size(), size_t(1));
        // An order entry outside the base rows fails with the base rows' error.
        const ConcordanceIndexedRows outside(base, ConcordanceRowOrder(offsets({7})));
        QCOMPARE(index_error_of([&] { outside[0]; }), QStringLiteral("7"));
    }

    void indexed_rows_clear_base_and_range_order()
    {
        auto base = std::make_shared<ConcordanceLazyRows>(lazy_rows({{1, 2, 11, 12}}));
        auto ranges = std::make_shared<ConcordanceRangeOrder>(std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {0, 1}});
        ConcordanceIndexedRows view(base, ConcordanceRowOrder(ranges));
        QStringList orders;
        view.for_each([&](const ConcordanceRow &row) {
            orders << QString::number(row.original_order);
            return true;
        });
        QCOMPARE(orders.join(QLatin1Char(' ')), QStringLiteral("1 0"));
        view.clear();
        QCOMPARE(base->size(), size_t(0));
        QCOMPARE(ranges->size(), size_t(0));
        QCOMPARE(view.size(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(ConcordanceResultsTest)
#include "test_concordance_results.moc"
