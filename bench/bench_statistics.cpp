// Corpus statistics of the corpus, by the full scan and summed from its word index, and
// the statistics workbook of a large record (20,000 text files, 2,000 speakers) written
// to the input path.

#include "bench_common.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/statistics/corpus_statistics.h"
#include "storage/statistics_workbook_writer.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace veldran::bench {
namespace {

// Measures corpus statistics by a full scan and from a word index, and times writing a workbook
// from a synthetic record. The two corpus figures load their table through corpus_table, which
// appends the rows of each file in turn, and report through print_record, so their counts can be
// compared. The workbook figure gets its record from large_record and uses the input path as its
// destination. Loading, index building and record building happen before the Stopwatch starts.
CorpusTablePtr corpus_table(const std::string &folder)
{
    CorpusTable table;
    for (const auto &file : read_corpus(folder)) {
        table = table.appended(
            build_corpus_rows(QFileInfo(QString::fromStdString(file.first)).fileName(), transcript_lines(file.second)));
    }
    return std::make_shared<const CorpusTable>(std::move(table));
}

void print_record(double seconds, const CorpusStatisticsRecord &record)
{
    const auto count = [](qint64 value) { return static_cast<std::size_t>(value); };
    print_result(seconds, {{"words", count(record.overview.words)},
                           {"unique", count(record.overview.unique)},
                           {"texts", count(record.overview.texts)},
                           {"speakers", count(record.overview.speakers)}});
}

int statistics_scan(const Input &input)
{
    const CorpusTablePtr table = corpus_table(input.path);
    // The 1 and true are repeated in statistics_indexed; keep them equal there, or the two figures
    // no longer answer for the same settings.
    CorpusStatisticsEngine engine(table, 1, true);
    const Stopwatch watch;
    const CorpusStatisticsRecord record = engine.full_scan({});
    print_record(watch.seconds(), record);
    return 0;
}

// The sums over a word index of the corpus, built beforehand as the word list leaves it.
int statistics_indexed(const Input &input)
{
    const CorpusTablePtr table = corpus_table(input.path);
    // One key goes to both the index build and the engine, so the two agree on how the words were
    // indexed.
    const analysis_index::CacheKey key = analysis_index::word_list_baseline_key(1, true, false, true, true, true, 1);
    CorpusStatisticsEngine engine(table, 1, true, analysis_index::CorpusWordIndex::build(*table, key), QString(),
                                  QString(), key);
    const Stopwatch watch;
    // An empty result ends the run with 1 instead of falling back on a scan, whose time would be a
    // different figure.
    std::optional<CorpusStatisticsRecord> record = engine._indexed_result({});
    const double seconds = watch.seconds();
    if (!record) {
        std::fprintf(stderr, "the index did not answer\n");
        return 1;
    }
    print_record(seconds, *record);
    return 0;
}

// 20,000 text files with 5 speakers each, 2,000 speakers in 50 files each; names and
// figures follow a fixed rule, so every run writes the same cells.
CorpusStatisticsRecordPtr large_record()
{
    constexpr int texts = 20000;
    constexpr int speakers = 2000;
    constexpr int speakers_per_text = 5;
    auto record = std::make_shared<CorpusStatisticsRecord>();
    // The totals are fixed figures, not sums of the rows below; unique words come to about 1.9
    // percent of all words.
    record->overview = {12345678, 234567, texts, speakers, 234567 * 100.0 / 12345678};
    const auto percent = [](qint64 part, qint64 whole) {
        return static_cast<double>(part) * 100.0 / static_cast<double>(whole);
    };
    // Collects each speaker's files while the texts are generated, so the second loop can total
    // them without searching the texts again.
    std::vector<std::vector<StatisticsBreakdownRow>> speaker_rows(speakers);
    for (int t = 0; t < texts; ++t) {
        const QString name = QStringLiteral("interview_%1_session.txt").arg(t, 5, 10, QLatin1Char('0'));
        // Integer division takes off one word every eight texts, from 5,000 for text 0 down to
        // 2,501 for text 19,999, so the total passed to percent is never zero.
        const qint64 words = 5000 - t / 8;
        record->texts.push_back({name, words, percent(words, 12345678), 900 - t % 700, speakers_per_text,
                                 speakers_per_text * 100.0 / speakers});
        std::vector<StatisticsBreakdownRow> rows;
        for (int s = 0; s < speakers_per_text; ++s) {
            // Speakers are dealt out in fives: text 0 gets 0 to 4, text 399 gets 1995 to 1999 and
            // text 400 starts again at 0. That cycle of 400 texts runs 50 times, giving each
            // speaker 50 files.
            const int speaker = (t * speakers_per_text + s) % speakers;
            const qint64 spoken = words / (s + 2);
            rows.push_back(
                {QStringLiteral("SPK%1").arg(speaker, 4, 10, QLatin1Char('0')), spoken, percent(spoken, words)});
            // The share stays 0.0 for now, because the speaker's total is known only after the
            // last text.
            speaker_rows[static_cast<size_t>(speaker)].push_back({name, spoken, 0.0});
        }
        record->text_details.insert_or_assign(name, rows);
    }
    for (int s = 0; s < speakers; ++s) {
        const QString name = QStringLiteral("SPK%1").arg(s, 4, 10, QLatin1Char('0'));
        qint64 words = 0;
        for (const auto &row : speaker_rows[static_cast<size_t>(s)]) {
            words += row.words;
        }
        // Fills in the shares by reference, before the rows are copied into speaker_details.
        for (auto &row : speaker_rows[static_cast<size_t>(s)]) {
            row.share = percent(row.words, words);
        }
        // The 50 is texts * speakers_per_text / speakers, 20,000 * 5 / 2,000, and has to follow
        // any change to those constants.
        record->speakers.push_back({name, words, percent(words, 12345678), 50, 400 + s % 300, 50 * 100.0 / texts});
        record->speaker_details.insert_or_assign(name, speaker_rows[static_cast<size_t>(s)]);
    }
    return record;
}

int statistics_workbook(const Input &input)
{
    const CorpusStatisticsRecordPtr record = large_record();
    StatisticsWorkbookMetadata metadata;
    metadata.project = QStringLiteral("Benchmark");
    // A fixed time keeps this cell the same from run to run, where the current time would change
    // it.
    metadata.generated_at = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
    metadata.apostrophe_rule = QStringLiteral("Joined");
    metadata.version = QStringLiteral("2.0.0");
    const QString destination = QString::fromStdString(input.path);
    StatisticsWorkbookWriter writer(destination, record, metadata);

    const Stopwatch watch;
    writer.write();
    const double seconds = watch.seconds();

    // The cells written, counted after the timing.
    std::size_t cells = 0;
    const auto count = [&cells](const std::vector<WorkbookCellValue> &values) {
        // An empty cell holds std::monostate and is not counted.
        for (const auto &value : values) {
            cells += std::holds_alternative<std::monostate>(value) ? 0 : 1;
        }
    };
    for (const auto &row : writer.summary_rows()) {
        count(row.values);
    }
    for (const char *kind : {"texts", "speakers"}) {
        const WorkbookTable table = writer.table_rows(QString::fromLatin1(kind));
        cells += 2 + table.headers.size();  // title, note, headers
        for (const auto &row : table.rows) {
            count(row);
        }
    }

    // The cell count comes from the writer's own rows, the byte count from the finished file on
    // disk.
    print_result(seconds, {{"cells", cells}, {"bytes", static_cast<std::size_t>(QFileInfo(destination).size())}});
    return 0;
}

const Registration scan_registration("statistics_scan", statistics_scan);
const Registration indexed_registration("statistics_indexed", statistics_indexed);
const Registration workbook_registration("statistics_workbook", statistics_workbook);

}  // namespace
}  // namespace veldran::bench
