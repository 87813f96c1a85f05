#include "analysis/statistics/corpus_statistics.h"

#include "analysis/corpus/corpus_table.h"

#include <QtTest>

#include <memory>

using namespace veldran;

namespace {

// Rows written "file|line" take their speaker cell from the line's own codes, as an
// import makes it; "file|line|A;B" gives the cell explicitly ("-" is a cell holding no
// code). Rows of one file follow each other.
CorpusTablePtr corpus_of(const QStringList &entries)
{
    std::vector<CorpusRow> rows;
    int run_start = 0;
    const auto flush = [&](int end) {
        if (run_start >= end) {
            return;
        }
        const QString file = entries.at(run_start).section(QLatin1Char('|'), 0, 0);
        QStringList lines;
        for (int i = run_start; i < end; ++i) {
            lines.append(entries.at(i).section(QLatin1Char('|'), 1, 1));
        }
        const CorpusTable built = build_corpus_rows(file, lines);
        for (int i = run_start; i < end; ++i) {
            CorpusRow row = built.row(static_cast<size_t>(i - run_start));
            const QStringList parts = entries.at(i).split(QLatin1Char('|'));
            if (parts.size() > 2) {
                row.speaker_name = parts.at(2) == QLatin1String("-") ? QStringList{QString()}
                                                                     : parts.at(2).split(QLatin1Char(';'));
            }
            rows.push_back(row);
        }
        run_start = end;
    };
    for (int i = 1; i <= entries.size(); ++i) {
        if (i == entries.size() ||
            entries.at(i).section(QLatin1Char('|'), 0, 0) != entries.at(i - 1).section(QLatin1Char('|'), 0, 0)) {
            flush(i);
        }
    }
    return std::make_shared<const CorpusTable>(CorpusTable::from_rows(rows));
}

// "words unique texts speakers" of the overview, then one block per text file and per
// speaker: name, words, unique, the count of related items and the breakdown.
QString describe(const CorpusStatisticsRecord &record)
{
    QStringList parts;
    parts << QStringLiteral("%1w %2u %3t %4s")
                 .arg(record.overview.words)
                 .arg(record.overview.unique)
                 .arg(record.overview.texts)
                 .arg(record.overview.speakers);
    const auto breakdown = [](const StatisticsDetails &details, const QString &name) {
        QStringList rows;
        const auto *found = details.get(name);
        for (const StatisticsBreakdownRow &row : found ? *found : std::vector<StatisticsBreakdownRow>{}) {
            rows << QStringLiteral("%1 %2").arg(row.name).arg(row.words);
        }
        return rows.join(QStringLiteral(", "));
    };
    for (const TextFileStatistics &row : record.texts) {
        parts << QStringLiteral("text %1 %2w %3u %4s [%5]")
                     .arg(row.name)
                     .arg(row.words)
                     .arg(row.unique)
                     .arg(row.speakers)
                     .arg(breakdown(record.text_details, row.name));
    }
    for (const SpeakerStatistics &row : record.speakers) {
        parts << QStringLiteral("speaker %1 %2w %3u %4t [%5]")
                     .arg(row.name)
                     .arg(row.words)
                     .arg(row.unique)
                     .arg(row.texts)
                     .arg(breakdown(record.speaker_details, row.name));
    }
    return parts.join(QStringLiteral(" | "));
}

CorpusStatisticsRecord scan(const QStringList &entries, bool keep_apostrophe_forms = true,
                            QList<int> *progress = nullptr)
{
    CorpusStatisticsEngine engine(corpus_of(entries), 7, keep_apostrophe_forms);
    return engine.full_scan([&](int percent) {
        if (progress) {
            progress->append(percent);
        }
    });
}

}  // namespace

class TestCorpusStatistics : public QObject {
    Q_OBJECT

private slots:
    void segment_rules_data();
    void segment_rules();
    void shares_and_coverage();
    void empty_corpus_and_corpus_without_words();
    void progress_once_per_integer_percentage();
    void order_of_rows_and_breakdowns();
    void speaker_values_data();
    void speaker_values();
};

void TestCorpusStatistics::segment_rules_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two markers on one line, the last stays active")
        << QStringList{"f|[A] hello [B] there", "f|again and again"}
        << "5w 4u 1t 2s | text f 5w 4u 2s [B 4, A 1] | speaker B 4w 3u 1t [f 4] | speaker A 1w 1u 1t [f 1]";
    QTest::newRow("text before the first marker goes to the active speaker")
        << QStringList{"f|[A] hi", "f|well [B] yes"}
        << "3w 3u 1t 2s | text f 3w 3u 2s [A 2, B 1] | speaker A 2w 2u 1t [f 2] | speaker B 1w 1u 1t [f 1]";
    QTest::newRow("a bracket naming nobody hides its words and changes nobody")
        << QStringList{"f|[A] one", "f|two [x] three|A"}
        << "3w 3u 1t 1s | text f 3w 3u 1s [A 3] | speaker A 3w 3u 1t [f 3]";
    QTest::newRow("a comment spanning two lines hides both lines' words")
        << QStringList{"f|[A] yes (laughs a lot", "f|still laughing) ok"}
        << "2w 2u 1t 1s | text f 2w 2u 1s [A 2] | speaker A 2w 2u 1t [f 2]";
    QTest::newRow("a code inside a comment is no marker")
        << QStringList{"f|[A] so (and [B] said)", "f|then"}
        << "2w 2u 1t 1s | text f 2w 2u 1s [A 2] | speaker A 2w 2u 1t [f 2]";
    QTest::newRow("a marker followed by a marker gives 0 words")
        << QStringList{"f|[A][B] hi"}
        << "1w 1u 1t 2s | text f 1w 1u 2s [B 1, A 0] | speaker B 1w 1u 1t [f 1] | speaker A 0w 0u 1t [f 0]";
    QTest::newRow("a speaker named in a cell without a segment is listed with 0 words")
        << QStringList{"f|hello there|A;B"}
        << "2w 2u 1t 2s | text f 2w 2u 2s [A 2, B 0] | speaker A 2w 2u 1t [f 2] | speaker B 0w 0u 1t [f 0]";
    QTest::newRow("lines before the first code count for no speaker")
        << QStringList{"f|intro words here", "f|[A] hi"}
        << "4w 4u 1t 1s | text f 4w 4u 1s [A 1] | speaker A 1w 1u 1t [f 1]";
    QTest::newRow("the active speaker restarts with every file")
        << QStringList{"f|[A] one", "g|two|-"}
        << "2w 2u 2t 1s | text f 1w 1u 1s [A 1] | text g 1w 1u 0s [] | speaker A 1w 1u 1t [f 1]";
    QTest::newRow("names that differ by surrounding blanks are scanned apart and counted as one")
        << QStringList{"a|[A] one", " a |two|-", "|three|-", " |four|-"}
        << "4w 4u 2t 1s | text a 2w 2u 1s [A 1] | text Untitled 2w 2u 0s [] | speaker A 1w 1u 1t [a 1]";
    QTest::newRow("case and apostrophe variants are one word form")
        << QStringList{"f|[A] Don't DON\u2019T don\u02BCt", "f|[B] STRASSE Stra\u00DFe"}
        << "5w 2u 1t 2s | text f 5w 2u 2s [A 3, B 2] | speaker A 3w 1u 1t [f 3] | speaker B 2w 1u 1t [f 2]";
    QTest::newRow("the same code in two files is one speaker with two texts")
        << QStringList{"f|[A] one two", "g|[A] three"}
        << "3w 3u 2t 1s | text f 2w 2u 1s [A 2] | text g 1w 1u 1s [A 1] | speaker A 3w 3u 2t [f 2, g 1]";
    QTest::newRow("codes are trimmed, kept in their letter case")
        << QStringList{"f|[ A ] one", "f|[a] two"}
        << "2w 2u 1t 2s | text f 2w 2u 2s [A 1, a 1] | speaker A 1w 1u 1t [f 1] | speaker a 1w 1u 1t [f 1]";
    QTest::newRow("words above U+FFFF")
        << QStringList{"f|[A] \U0001D49Cx \U0001D49Cx y"}
        << "3w 2u 1t 1s | text f 3w 2u 1s [A 3] | speaker A 3w 2u 1t [f 3]";
}

void TestCorpusStatistics::segment_rules()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    QCOMPARE(describe(scan(rows)), expected);
}

void TestCorpusStatistics::shares_and_coverage()
{
    // 8 words, 5 forms: f has A's 6 and B's 1, g B's 1, h none.
    const CorpusStatisticsRecord record = scan({"f|[A] a b c a b c", "f|[B] d", "g|[B] e", "h|(nothing)|-"});
    QCOMPARE(record.overview.lexical_diversity, 62.5);
    QCOMPARE(record.texts.at(0).name, QStringLiteral("f"));
    QCOMPARE(record.texts.at(0).share, 87.5);
    QCOMPARE(record.texts.at(0).speaker_coverage, 100.0);
    QCOMPARE(record.texts.at(1).name, QStringLiteral("g"));
    QCOMPARE(record.texts.at(1).share, 12.5);
    QCOMPARE(record.texts.at(1).speaker_coverage, 50.0);
    QCOMPARE(record.texts.at(2).name, QStringLiteral("h"));
    QCOMPARE(record.texts.at(2).share, 0.0);
    QCOMPARE(record.texts.at(2).speaker_coverage, 0.0);
    QCOMPARE(record.speakers.at(1).name, QStringLiteral("B"));
    QCOMPARE(record.speakers.at(1).share, 25.0);
    QCOMPARE(record.speakers.at(1).text_coverage, 2 * 100.0 / 3);
    const auto &f = *record.text_details.get(QStringLiteral("f"));
    QCOMPARE(f.at(0).share, 6 * 100.0 / 7);
    QCOMPARE(f.at(1).share, 100.0 / 7);
    const auto &b = *record.speaker_details.get(QStringLiteral("B"));
    QCOMPARE(b.at(0).share, 50.0);
    QCOMPARE(b.at(1).share, 50.0);
}

void TestCorpusStatistics::empty_corpus_and_corpus_without_words()
{
    QList<int> progress;
    const CorpusStatisticsRecord empty = scan({}, true, &progress);
    QVERIFY(progress.isEmpty());
    QCOMPARE(describe(empty), QStringLiteral("0w 0u 0t 0s"));
    QCOMPARE(empty.overview.lexical_diversity, 0.0);
    QVERIFY(empty.text_details.empty() && empty.speaker_details.empty());

    const CorpusStatisticsRecord wordless = scan({"f|[A] (laughs)", "f|[B] ..."});
    QCOMPARE(describe(wordless), QStringLiteral("0w 0u 1t 2s | text f 0w 0u 2s [A 0, B 0] | speaker A 0w 0u 1t [f 0] "
                                                "| speaker B 0w 0u 1t [f 0]"));
    QCOMPARE(wordless.overview.lexical_diversity, 0.0);
    QCOMPARE(wordless.texts.at(0).share, 0.0);
    QCOMPARE(wordless.speakers.at(0).share, 0.0);
    QCOMPARE(wordless.text_details.get(QStringLiteral("f"))->at(0).share, 0.0);
}

void TestCorpusStatistics::progress_once_per_integer_percentage()
{
    QList<int> three;
    scan({"f|a", "f|b", "g|c"}, true, &three);
    QCOMPARE(three, (QList<int>{33, 66, 100}));

    QStringList many;
    for (int i = 0; i < 250; ++i) {
        many << QStringLiteral("f|word %1").arg(i);
    }
    QList<int> progress;
    scan(many, true, &progress);
    QCOMPARE(progress.size(), 101);
    QCOMPARE(progress.first(), 0);
    QCOMPARE(progress.last(), 100);
}

void TestCorpusStatistics::order_of_rows_and_breakdowns()
{
    // Equal words order by case-folded name in code-point order; "Zebra" folds to
    // "zebra", after "apple", and "\u00E9" comes after "z".
    const CorpusStatisticsRecord record =
        scan({"Zebra|[b] one", "apple|[B2] one", "\u00E9t\u00E9|[a] one", "big|[c] one two"});
    QStringList texts;
    for (const auto &row : record.texts) {
        texts << row.name;
    }
    QCOMPARE(texts, (QStringList{"big", "apple", "Zebra", "\u00E9t\u00E9"}));
    QStringList speakers;
    for (const auto &row : record.speakers) {
        speakers << row.name;
    }
    QCOMPARE(speakers, (QStringList{"c", "a", "b", "B2"}));

    // Breakdown ties stay in the order the names were first named in the file.
    const CorpusStatisticsRecord tied = scan({"f|[b] x [a] y [B] z"});
    QCOMPARE(describe(tied).section(QStringLiteral(" | "), 1, 1), QStringLiteral("text f 3w 3u 3s [a 1, b 1, B 1]"));
}

void TestCorpusStatistics::speaker_values_data()
{
    QTest::addColumn<QStringList>("cell");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("order and repeats kept") << QStringList{"B", "A", "B"} << QStringList{"B", "A", "B"};
    QTest::newRow("trimmed, Python whitespace") << QStringList{" A\u001F", "\u3000B\u0085"} << QStringList{"A", "B"};
    QTest::newRow("null and blank items dropped") << QStringList{QString(), "", "  ", "C"} << QStringList{"C"};
    QTest::newRow("empty cell") << QStringList{} << QStringList{};
}

void TestCorpusStatistics::speaker_values()
{
    QFETCH(QStringList, cell);
    QFETCH(QStringList, expected);
    QCOMPARE(CorpusStatisticsEngine::_speaker_values(cell), expected);
}

QTEST_GUILESS_MAIN(TestCorpusStatistics)
#include "test_corpus_statistics.moc"
