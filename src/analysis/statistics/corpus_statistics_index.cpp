// Corpus statistics summed from a word index that already counts the corpus: no line is
// tokenised but those of a text whose speakers the index cannot tell apart. The rows stay
// authoritative for every name and for which speakers belong to which file; the index only
// supplies the counts, and as soon as its files or speakers differ from the rows the run
// scans the corpus instead of guessing.

#include "analysis/statistics/corpus_statistics.h"

#include "analysis/index/corpus_word_index.h"
#include "analysis/index/word_index_queries.h"
#include "analysis/statistics/statistics_tables.h"
#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace veldran {

using analysis_index::CorpusWordIndex;
using statistics_tables::Owner;
using statistics_tables::PairSet;

namespace {

// The text files and speakers that the rows name, in the order a scan meets them: files
// by their first row, a file's speakers by their first naming in it, and speakers by
// their first naming over the files in that order.
struct RowStructure {
    OrderedMap<QString, std::uint32_t, QStringHash> files;
    std::vector<std::vector<QString>> file_speakers;                       // by file id
    std::vector<std::vector<const CorpusTable::Segment *>> file_segments;  // by file id
    // By file id: whether the file names two codes that differ yet fold alike. The index
    // counts a text's speakers by folded code, so it holds one table for both: their words
    // are found by scanning that text alone.
    std::vector<bool> scanned;
};

// The distinct words of a speaker's tables, marked in `seen` (a bit per word id, grown as
// needed and left clear): a set of (speaker, word) pairs over the whole corpus missed the
// processor's caches at nearly every word, where the bits of one speaker stay in them.
qint64 distinct_words(const std::vector<const analysis_index::TextCounts *> &tables, std::vector<std::uint64_t> &seen)
{
    qint64 distinct = 0;
    std::size_t entries = 0;
    for (const analysis_index::TextCounts *table : tables) {
        entries += table->size();
        for (const analysis_index::WordCount &entry : *table) {
            const std::size_t at = entry.word / 64;
            if (at >= seen.size()) {
                seen.resize(at + 1, 0);
            }
            const std::uint64_t bit = std::uint64_t{1} << (entry.word % 64);
            if ((seen[at] & bit) == 0) {
                seen[at] |= bit;
                ++distinct;
            }
        }
    }
    // Cleared by whichever is shorter: the speaker's words again, or the whole map.
    if (entries >= seen.size()) {
        std::fill(seen.begin(), seen.end(), 0);
    } else {
        for (const analysis_index::TextCounts *table : tables) {
            for (const analysis_index::WordCount &entry : *table) {
                seen[entry.word / 64] = 0;
            }
        }
    }
    return distinct;
}

}  // namespace

std::shared_ptr<CorpusWordIndex> CorpusStatisticsEngine::_available_word_count_index()
{
    const analysis_index::CacheKey expected =
        analysis_index::word_list_baseline_key(revision_, keep_apostrophe_forms_, false, true, true, true, 1);
    if (word_count_index_cache_key_ != expected) {
        return nullptr;
    }
    if (!word_count_index_ && !word_count_index_path_.isEmpty() && !word_count_index_signature_.isEmpty()) {
        // A missing, stale or damaged file loads as null: the scan answers then.
        word_count_index_ = CorpusWordIndex::load(word_count_index_path_, expected, word_count_index_signature_);
    }
    const std::shared_ptr<CorpusWordIndex> candidate = word_count_index_;
    // An index built for other options is not replaced by the cache file.
    if (!candidate || !analysis_index::supports(*candidate, expected)) {
        return nullptr;
    }
    return candidate;
}

std::optional<CorpusStatisticsRecord> CorpusStatisticsEngine::_indexed_result(const ProgressHook &progress)
{
    const std::shared_ptr<CorpusWordIndex> index = _available_word_count_index();
    if (!index) {
        return std::nullopt;
    }

    // Metadata pass over the rows' file names and speaker cells.
    const CorpusTable &table = *rows_;
    const std::size_t total_rows = std::max<std::size_t>(1, table.row_count());
    std::size_t row_number = 0;
    statistics_tables::ChangedPercent report(progress);
    RowStructure structure;
    // Speaker code -> its number in order of first naming and its case-folded key.
    struct Code {
        std::uint32_t number = 0;
        std::u32string key;
        std::uint32_t key_number = 0;
    };
    OrderedMap<QString, Code, QStringHash> codes;
    std::unordered_map<std::u32string, std::uint32_t> key_numbers;
    PairSet named;       // (file id, code number)
    PairSet named_keys;  // (file id, key number)
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        const QString &raw_name = segment->file_name;
        const QString trimmed = py::strip(raw_name);
        if (trimmed.isEmpty() || trimmed != raw_name) {
            return std::nullopt;
        }
        const auto [file_at, new_file] =
            structure.files.try_emplace(raw_name, static_cast<std::uint32_t>(structure.files.size()));
        if (new_file) {
            structure.file_speakers.emplace_back();
            structure.file_segments.emplace_back();
            structure.scanned.push_back(false);
        }
        const std::uint32_t file = file_at->second;
        structure.file_segments[file].push_back(segment.get());
        // Each distinct list of codes once, in the order the rows first use them: the codes
        // come in the order the rows first name them, at a cost that grows with the lists
        // rather than the lines.
        for (const QStringList &cell : segment->speaker_lists()) {
            for (const QString &code : _speaker_values(cell)) {
                const auto [code_at, new_code] =
                    codes.try_emplace(code, Code{static_cast<std::uint32_t>(codes.size()), std::u32string()});
                if (new_code) {
                    code_at->second.key = unicode::casefold(code_points_of(code));
                    code_at->second.key_number =
                        key_numbers.try_emplace(code_at->second.key, static_cast<std::uint32_t>(key_numbers.size()))
                            .first->second;
                }
                if (named.insert(PairSet::key(file, code_at->second.number))) {
                    if (!named_keys.insert(PairSet::key(file, code_at->second.key_number))) {
                        structure.scanned[file] = true;
                    }
                    structure.file_speakers[file].push_back(code);
                }
            }
        }
        // The percents a pass over the lines would report, asked at the first row of each:
        // worked out at every row, the division took a tenth of the run.
        const std::size_t last_row = row_number + segment->size();
        for (std::size_t row = row_number + 1; row <= last_row;) {
            const std::size_t percent = row * 20 / total_rows;
            report(static_cast<int>(percent));
            row = std::max(row + 1, ((percent + 1) * total_rows + 19) / 20);
        }
        row_number = last_row;
    }

    // The figures in the order a scan gathers them.
    std::vector<Owner> files;
    std::vector<Owner> speakers;
    OrderedMap<QString, std::uint32_t, QStringHash> speaker_ids;
    for (const auto &[name, file] : structure.files) {
        files.push_back(Owner{name, 0, 0, {}});
        for (const QString &code : structure.file_speakers[file]) {
            const auto [at, added] = speaker_ids.try_emplace(code, static_cast<std::uint32_t>(speakers.size()));
            if (added) {
                speakers.push_back(Owner{code, 0, 0, {}});
            }
            files[file].related.try_emplace(at->second, 0);
            speakers[at->second].related.try_emplace(file, 0);
        }
    }

    qint64 corpus_words = 0;
    qint64 corpus_unique = 0;
    std::vector<std::uint64_t> seen_words;
    // The tables of the speakers of scanned texts, in the index's word ids.
    std::deque<analysis_index::TextCounts> scanned_tables;
    std::optional<statistics_tables::TextSpeakerScan> text_scan;
    const auto line_done = [this] {
        if (interrupted_ && interrupted_()) {
            throw StatisticsRunInterrupted("the statistics scan was interrupted");
        }
    };
    {
        // Held over the comparisons and the sums, so the tables cannot change between them.
        std::lock_guard<std::recursive_mutex> guard(index->lock());

        const std::vector<QString> &file_order = index->file_order();
        const std::unordered_set<QString, QStringHash> indexed_files(file_order.begin(), file_order.end());
        if (indexed_files.size() != structure.files.size()) {
            return std::nullopt;
        }
        for (const QString &name : file_order) {
            if (!structure.files.contains(name)) {
                return std::nullopt;
            }
        }
        if (!index->ensure_all_partitions()) {
            return std::nullopt;
        }
        for (const auto &[name, file] : structure.files) {
            std::set<std::u32string> row_keys;
            for (const QString &code : structure.file_speakers[file]) {
                row_keys.insert(codes.at(code).key);
            }
            std::set<std::u32string> indexed_keys;
            if (const auto *indexed_codes = index->file_speakers().get(name)) {
                for (const std::u32string &code : *indexed_codes) {
                    indexed_keys.emplace(py::strip(std::u32string_view(code)));
                }
            }
            if (row_keys != indexed_keys) {
                return std::nullopt;
            }
        }

        corpus_words = index->corpus_total();
        corpus_unique = index->corpus_unique();
        const std::size_t file_total = std::max<std::size_t>(1, file_order.size());
        // Each speaker's tables over the texts; its distinct words are counted once all
        // are known.
        std::vector<std::vector<const analysis_index::TextCounts *>> speaker_tables(speakers.size());
        std::size_t file_number = 0;
        for (const QString &name : file_order) {
            const std::uint32_t file_id = structure.files.at(name);
            Owner &file = files[file_id];
            // Resident for every listed text since ensure_all_partitions answered true.
            const analysis_index::TextCounts &counts = *index->file_counts().at(name);
            file.words = 0;
            for (const analysis_index::WordCount &entry : counts) {
                file.words += entry.count;
            }
            file.unique = static_cast<qint64>(counts.size());

            const analysis_index::SpeakerCountsPtr *tables = index->file_speaker_counts().get(name);
            std::optional<statistics_tables::TextSpeakerWords> scanned;
            std::vector<analysis_index::WordId> scanned_words;
            if (structure.scanned[file_id]) {
                if (!text_scan) {
                    text_scan.emplace(keep_apostrophe_forms_);
                }
                scanned = text_scan->scan(name, structure.file_segments[file_id], line_done);
                for (const std::u32string &form : scanned->forms) {
                    // Every word of the text is in the index unless the index is another corpus's.
                    const std::optional<analysis_index::WordId> word = index->words().find(form);
                    if (!word) {
                        return std::nullopt;
                    }
                    scanned_words.push_back(*word);
                }
            }
            for (auto &[speaker_id, words] : file.related) {
                Owner &speaker = speakers[speaker_id];
                if (scanned) {
                    analysis_index::TextCounts &said_words = scanned_tables.emplace_back();
                    qint64 count = 0;
                    if (const auto *said = scanned->speakers.get(speaker.name)) {
                        for (const auto &[form, times] : *said) {
                            said_words.push_back({scanned_words[form], static_cast<std::uint32_t>(times)});
                            count += times;
                        }
                    }
                    speaker_tables[speaker_id].push_back(&said_words);
                    words = count;
                    speaker.related[file_id] = count;
                    speaker.words += count;
                    continue;
                }
                // Every table whose code, trimmed, is the speaker's key: codes written
                // with and without surrounding blanks are one speaker.
                const std::u32string &key = codes.at(speaker.name).key;
                qint64 count = 0;
                if (tables && *tables) {
                    for (const auto &[code, speaker_counts] : **tables) {
                        if (!speaker_counts || py::strip(std::u32string_view(code)) != key) {
                            continue;
                        }
                        for (const analysis_index::WordCount &entry : *speaker_counts) {
                            count += entry.count;
                        }
                        speaker_tables[speaker_id].push_back(speaker_counts.get());
                    }
                }
                words = count;
                speaker.related[file_id] = count;
                speaker.words += count;
            }
            ++file_number;
            report(20 + static_cast<int>(file_number * 70 / file_total));
        }
        for (std::size_t speaker = 0; speaker < speakers.size(); ++speaker) {
            speakers[speaker].unique = distinct_words(speaker_tables[speaker], seen_words);
        }
    }

    CorpusStatisticsRecord record = statistics_tables::build_record(corpus_words, corpus_unique, files, speakers);
    record._word_count_index = index;
    return record;
}

}  // namespace veldran
