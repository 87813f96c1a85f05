#pragma once

// The read side of a word index: whether it can answer an analysis at all, which of its
// texts a request selects, the word counts and containing texts of a scope, and the
// retained offsets and source records of a scope. Everything is answered from memory,
// without corpus text. The caller holds the index's lock for the whole query, and for as
// long as it reads the tables it was given; shared pieces (span arrays, source records,
// candidate lists, the totals snapshot) stay valid and unchanged after it lets go.

#include "analysis/index/corpus_word_index.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldran::analysis_index {

// The one failure of the queries: a needed partition could not be read from the cache file.
inline constexpr const char *SCOPE_NOT_LOADED_MESSAGE = "The requested cached scope could not be loaded";

using FileNameList = std::optional<std::vector<QString>>;
using SpeakerNameList = std::optional<std::vector<std::u32string>>;
// Word -> count; shared with the index's totals snapshot for a whole-corpus scope.
using CountMapPtr = std::shared_ptr<const CorpusCountMap>;

// Whether the index was built for exactly this key (every element, the corpus revision
// included) and, when speakers are named, holds counts per text and speaker.
bool supports(const CorpusWordIndex &index, const CacheKey &cache_key, const SpeakerNameList &speaker_names = {});

// The index's texts that a request names, in index order, each once; absent or empty
// names select every text. Names compare exactly.
std::vector<QString> selected_names(const CorpusWordIndex &index, const FileNameList &file_names = {});

// The number of selected texts and of distinct (case-folded) speaker codes in them.
std::pair<int64_t, int64_t> scope_dimensions(const CorpusWordIndex &index, const FileNameList &file_names = {});

struct ScopeAnalysis {
    CountMapPtr counts;
    // Every counted word -> the selected texts that hold it within the scope.
    OrderedMap<WordId, FileNamesPtr> candidates;
    std::vector<QString> selected;
    int64_t file_count = 0;
    int64_t speaker_count = 0;
};

// A single-word frequency list of a scope from the index alone. Without speakers the
// figures count every selected text and the speakers found in them; with speakers (codes
// compared case-folded) only texts where a selected speaker has a code, and words before
// a text's first code are never counted. Names that select no text of the index give an
// empty result. Fails with ValueError(SCOPE_NOT_LOADED_MESSAGE) when a needed partition
// cannot be read; the index stays usable.
ScopeAnalysis analysis_for_scope(CorpusWordIndex &index, const FileNameList &file_names = {},
                                 const SpeakerNameList &speaker_names = {});

// The summed counts of the selected texts and the selection. The whole corpus is answered
// by the totals snapshot, shared; names that select no text of the index give empty
// counts. A partial scope needs its partitions resident.
std::pair<CountMapPtr, std::vector<QString>> counts_for_files(const CorpusWordIndex &index,
                                                              const FileNameList &file_names = {});

// For each distinct word, in order of first occurrence, the selected texts the candidate
// table lists for it, in the table's order (the stored list itself for the whole corpus).
OrderedMap<WordId, FileNamesPtr> candidate_files_for(const CorpusWordIndex &index, const std::vector<WordId> &words,
                                                     const FileNameList &file_names = {});

// The retained spans of the words within the scope, word -> (text -> span array, the
// index's own arrays), or absent unless every word is complete and its posting covers
// every selected text that holds it. A word without a posting gets no key.
std::optional<SpanTable> match_spans_for(const CorpusWordIndex &index, const std::vector<WordId> &words,
                                         const FileNameList &file_names = {});

// The source records of the selected texts that have one, in index order (shared).
ByName<SourceRecordPtr> source_cache_for(const CorpusWordIndex &index, const FileNameList &file_names = {});

}  // namespace veldran::analysis_index
