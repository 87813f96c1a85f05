/*
 * Turns the word counts gathered per text file and per speaker into the finished record: totals,
 * percentages, sorted rows and a breakdown for each row. The two owner lists refer to each other
 * by position, so they are read in their given order while only the record's own rows are sorted.
 * Afterwards the names lead from a sorted row back to its figures, and every row list goes through
 * the same sort.
 */
#include "analysis/statistics/statistics_tables.h"

#include "base/code_point_text.h"
#include "base/unicode.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace veldran {

namespace {

// Python's str.casefold of a name, the secondary sort key.
std::u32string fold(const QString &name) { return unicode::casefold(code_points_of(name)); }

// Most words first, ties by folded name; rows equal in both keep their incoming order because the
// sort is stable. Counts of 5, 9 and 5 for "b", "c" and "A" come out as "c", "A", "b". Each name
// is folded once, ahead of the comparisons.
template <class Row>
void sort_rows(std::vector<Row> &rows)
{
    std::vector<std::pair<std::u32string, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        keys.emplace_back(fold(rows[i].name), i);
    }
    // The comparison reads the counts through the original positions, so the rows must stay where
    // they are until the keys are sorted.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
        const qint64 wa = rows[a.second].words;
        const qint64 wb = rows[b.second].words;
        if (wa != wb) {
            return wa > wb;
        }
        return a.first < b.first;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const auto &key : keys) {
        sorted.push_back(std::move(rows[key.second]));
    }
    rows = std::move(sorted);
}

// An empty whole gives 0.0 instead of a division by zero, so a corpus or owner without words shows
// zero shares.
double percentage(qint64 part, qint64 whole)
{
    return whole == 0 ? 0.0 : static_cast<double>(part) * 100.0 / static_cast<double>(whole);
}

}  // namespace

void sort_statistics_rows(std::vector<TextFileStatistics> &rows) { sort_rows(rows); }
void sort_statistics_rows(std::vector<SpeakerStatistics> &rows) { sort_rows(rows); }
void sort_statistics_rows(std::vector<StatisticsBreakdownRow> &rows) { sort_rows(rows); }

namespace statistics_tables {

CorpusStatisticsRecord build_record(qint64 words, qint64 unique, const std::vector<Owner> &files,
                                    const std::vector<Owner> &speakers)
{
    CorpusStatisticsRecord record;
    record.overview.words = words;
    record.overview.unique = unique;
    record.overview.texts = static_cast<qint64>(files.size());
    record.overview.speakers = static_cast<qint64>(speakers.size());
    record.overview.lexical_diversity = percentage(unique, words);

    // The keys of `related` are positions in `others`, and the share is of this owner's words, not
    // the corpus's: 30 words in a file of 120 give 25.0.
    const auto breakdown = [](const Owner &owner, const std::vector<Owner> &others) {
        std::vector<StatisticsBreakdownRow> rows;
        rows.reserve(owner.related.size());
        for (const auto &entry : owner.related) {
            rows.push_back({others[entry.first].name, entry.second, percentage(entry.second, owner.words)});
        }
        sort_statistics_rows(rows);
        return rows;
    };

    record.texts.reserve(files.size());
    for (const Owner &file : files) {
        const qint64 file_speakers = static_cast<qint64>(file.related.size());
        record.texts.push_back({file.name, file.words, percentage(file.words, words), file.unique, file_speakers,
                                percentage(file_speakers, record.overview.speakers)});
    }
    record.speakers.reserve(speakers.size());
    for (const Owner &speaker : speakers) {
        const qint64 texts = static_cast<qint64>(speaker.related.size());
        record.speakers.push_back({speaker.name, speaker.words, percentage(speaker.words, words), texts, speaker.unique,
                                   percentage(texts, record.overview.texts)});
    }
    // From here on a row's position need not match its owner's in `files` or `speakers`, hence the
    // lookup by name below.
    sort_statistics_rows(record.texts);
    sort_statistics_rows(record.speakers);

    // Details follow the rows' order; the names are unique on each side.
    std::unordered_map<QString, std::size_t, QStringHash> file_index;
    std::unordered_map<QString, std::size_t, QStringHash> speaker_index;
    for (std::size_t i = 0; i < files.size(); ++i) {
        file_index.emplace(files[i].name, i);
    }
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        speaker_index.emplace(speakers[i].name, i);
    }
    record.text_details.reserve(files.size());
    for (const TextFileStatistics &row : record.texts) {
        record.text_details.insert_or_assign(row.name, breakdown(files[file_index.at(row.name)], speakers));
    }
    record.speaker_details.reserve(speakers.size());
    for (const SpeakerStatistics &row : record.speakers) {
        record.speaker_details.insert_or_assign(row.name, breakdown(speakers[speaker_index.at(row.name)], files));
    }
    return record;
}

}  // namespace statistics_tables

}  // namespace veldran
