#pragma once

// What a word index can tell a concordance search before it scans: which texts of the
// scope can hold a match, where the matches of a one-word query lie when the index holds
// every matching word's offsets, where one chosen word of a phrase lies, and which words'
// offsets the scan should collect for the index. Answered from memory; the caller holds
// the index's lock.

#include "analysis/index/word_index_queries.h"
#include "analysis/text/token_search.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldran::analysis_index {

struct ConcordanceHints {
    // The scope's texts, in index order, that can hold a match; empty: none can.
    std::vector<QString> candidate_file_names;
    // One-word query whose matching words are all complete: their occurrences merged per text.
    std::optional<Posting> candidate_match_spans;
    // Phrase: the anchor word's span arrays (the index's own) per text of the scope.
    std::optional<Posting> candidate_phrase_anchor_spans;
    std::optional<int64_t> candidate_phrase_anchor_index;
    // Normalised words whose complete offsets the scan may collect.
    std::vector<std::u32string> learn_index_tokens;
};

// The hints for a query, or none between markers. A query is split as the search
// splits it (apostrophe forms kept) and normalised under the index's own case policy.
std::optional<ConcordanceHints> concordance_hints(
    const CorpusWordIndex &index, const QString &query,
    text_processing::MatchMode match_mode = text_processing::MatchMode::equals, bool exclude_exact = false,
    bool partial_final_word = false, const FileNameList &file_names = {});

}  // namespace veldran::analysis_index
