#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list_fixture.h"

#include <QtTest>

using veldran::test::counts_of;
using veldran::test::describe_rows;
using veldran::test::RecordingEngine;
using veldran::test::u;
using veldran::word_list_analysis::CandidateFileMap;
using veldran::word_list_analysis::CountMap;
using veldran::word_list_analysis::WordListPayload;

namespace {

}  // namespace

class TestWordListIndexed : public QObject {
    Q_OBJECT

private slots:
    void publishes_precounted_words();
    void empty_counts_still_publish();
    void every_poll_ends_the_publication_once();
};

void TestWordListIndexed::publishes_precounted_words()
{
    RecordingEngine engine;
    engine.word_list_settings().sort_by_freq = true;
    engine.word_list_settings().word_list_case_sensitive = true;
    CandidateFileMap candidates;
    candidates.insert_or_assign(QStringLiteral("banana"), QStringList{"a.txt"});
    engine._publish_precounted_word_list(counts_of({"banana", "Apple", "Banana", "apple"}, {1, 1, 2, 4}), &candidates,
                                         nullptr, nullptr, 2, 0, 16, 8);
    QCOMPARE(engine.progress, (std::vector<int>{72, 78, 90, 100}));
    const WordListPayload &payload = *engine.payload;
    QCOMPARE(describe_rows(payload.rows),
             (QStringList{"apple:4:500.00", "Banana:2:250.00", "Apple:1:125.00", "banana:1:125.00"}));
    QCOMPARE(engine.word_list, (QStringList{"Apple", "apple", "Banana", "banana"}));
    QCOMPARE(payload.headers, (QStringList{"Word", "Frequency", "Per 1,000"}));
    QCOMPARE(payload.header_tooltips.value(2),
             QStringLiteral("How often this word occurs for every 1,000 analyzed tokens; useful when comparing "
                            "differently sized scopes"));
    QCOMPARE(payload.candidate_files.value(QStringLiteral("banana")), QStringList{"a.txt"});
    QVERIFY(!payload.match_spans);
    QVERIFY(payload.source_cache.empty());
    QCOMPARE(payload.corpus_baseline.total, 16);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_corpus_share_percentage")).toDouble(), 50.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_vocabulary_coverage_percentage")).toDouble(), 50.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_words_per_file")).toDouble(), 4.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_words_per_speaker")).toDouble(), 0.0);
    QCOMPARE(payload.properties.value(QStringLiteral("word_list_ngram_size")).toInt(), 1);
}

void TestWordListIndexed::empty_counts_still_publish()
{
    RecordingEngine engine;
    engine._publish_precounted_word_list(CountMap(), nullptr, nullptr, nullptr, 0, 0, 0, 0);
    QCOMPARE(engine.events, (QStringList{"progress 72", "progress 78", "progress 90", "progress 100", "result"}));
    QCOMPARE(engine.unique_words, 0);
    QCOMPARE(engine.total_words, 0);
    QVERIFY(engine.word_list.isEmpty());
    for (const auto &entry : engine.payload->properties) {
        if (entry.second.type() == QVariant::Double) {
            QCOMPARE(entry.second.toDouble(), 0.0);
        }
    }
}

void TestWordListIndexed::every_poll_ends_the_publication_once()
{
    QStringList units;
    QList<int> counts;
    for (int i = 0; i < 600; ++i) {
        units << QStringLiteral("w%1").arg(i);
        counts << i % 5 + 1;
    }
    const CountMap map = counts_of(units, counts);
    RecordingEngine complete;
    complete._publish_precounted_word_list(map, nullptr, nullptr, nullptr, 1, 1, 100, 10);
    QCOMPARE(complete.terminal_events(), 1);
    for (int poll = 1; poll <= complete.polls; ++poll) {
        RecordingEngine engine;
        engine.cancel_at_poll = poll;
        engine._publish_precounted_word_list(map, nullptr, nullptr, nullptr, 1, 1, 100, 10);
        QCOMPARE(engine.terminal_events(), 1);
        QCOMPARE(engine.events.last(), QStringLiteral("cancelled"));
    }
}

QTEST_GUILESS_MAIN(TestWordListIndexed)
#include "test_word_list_indexed.moc"
