#pragma once

// Everything a word index keeps about one text file, computed from that file's lines
// alone under the index's token policy: its word counts, its speaker codes, its counts per
// speaker code and, on request, the offsets of every counted word and a full source
// record. Because a partition needs no other text, the index adds, replaces or drops one
// text without reading the rest of the corpus.
//
// The rules are the analyses' own: comments masked, speaker codes found in the masked
// text, words found by the shared word pattern, normalised by normalize_word and filtered
// by the number options, so an index patched text by text holds the counts of one built
// from the whole corpus.

#include "analysis/index/word_index_data.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace veldran::analysis_index {

// The first four policy elements of a cache key, read as token options.
struct TokenPolicy {
    bool keep_apostrophe_forms = false;
    bool preserve_case = false;
    bool include_numbers = true;
    bool include_alphanumeric = true;
};

// What a partition keeps beyond its counts.
struct Retention {
    bool spans = false;   // offsets of every counted word
    bool source = false;  // a full source record
};

// What a count over `rows` rows keeps: every word's offsets up to `span_row_limit` rows, and
// the source records as well up to `source_row_limit`. A negative limit keeps nothing.
inline Retention retention_for_rows(std::size_t rows, int span_row_limit, int source_row_limit)
{
    const bool spans = rows <= static_cast<std::size_t>(std::max(0, span_row_limit));
    return Retention{spans, spans && rows <= static_cast<std::size_t>(std::max(0, source_row_limit))};
}

struct FileWordPartition {
    // Word -> counted occurrences, in order of first occurrence; every count at least 1.
    TextCountsPtr counts;
    // The case-folded codes of every speaker code in the masked text, also codes after
    // which no word is counted.
    SpeakerSet speakers;
    // Case-folded code -> counts of the words after it; words before the first code
    // belong to no code and appear only in `counts`.
    SpeakerCountsPtr speaker_counts;
    // Only with Retention::spans: word -> its offsets, in the order of `counts`.
    std::optional<OrderedMap<WordId, SpanArray>> spans;
    // Only with Retention::source: the full source record.
    SourceRecordPtr source;
};

// Builds the partition of one text. Words are interned in `words`. A null line counts as
// empty. Fails with OverflowError when retention needs offsets past 32 bits. Reads nothing
// shared but the word table, which the caller owns for the call. `joined`, when given, is
// the lines already joined (a corpus segment keeps them so), with where each line starts
// in `joined_line_starts`: the source record then shares that text instead of holding a
// copy of its own, and `source_lines` is not read.
FileWordPartition file_word_partition(WordTable &words, const std::vector<QString> &source_lines,
                                      std::vector<std::int64_t> line_numbers, const TokenPolicy &policy,
                                      const Retention &retention, const CodePointText *joined = nullptr,
                                      const std::vector<std::uint32_t> *joined_line_starts = nullptr);

// The line numbers 1..count.
std::vector<std::int64_t> default_line_numbers(std::size_t count);

}  // namespace veldran::analysis_index
