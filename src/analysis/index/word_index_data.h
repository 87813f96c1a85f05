#pragma once

// The data a word index holds, as plain types shared by the index, the engines that read
// it and its cache file. Words are WordTable ids; file names are QString (the corpus
// table's names); speaker codes and words are code-point strings.
//
// Everything handed out by shared pointer is immutable: the index replaces a text's counts,
// a candidate list, a span array or a source record as a whole and never changes one in
// place, so a reader may keep what it was given after releasing the index lock.

#include "analysis/index/concordance_source_record.h"
#include "analysis/index/word_table.h"
#include "base/ordered_map.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::analysis_index {

// Hashes file names for the maps keyed by them. The standard library's byte hash reads
// eight bytes a step where qHash reads one character, and a search over a large corpus
// looks names up several times per text.
struct NameHash {
    std::size_t operator()(const QString &name) const noexcept
    {
        return std::hash<std::u16string_view>()(std::u16string_view(reinterpret_cast<const char16_t *>(name.utf16()),
                                                                    static_cast<std::size_t>(name.size())));
    }
};
// A map keyed by file name, in insertion order.
template <class V>
using ByName = OrderedMap<QString, V, NameHash>;

// One word's count in one text (or in one speaker's turns of one text).
struct WordCount {
    WordId word = 0;
    std::uint32_t count = 0;

    friend bool operator==(const WordCount &a, const WordCount &b) { return a.word == b.word && a.count == b.count; }
    friend bool operator!=(const WordCount &a, const WordCount &b) { return !(a == b); }
};

// A count map of one text: every counted word once, in order of first occurrence.
using TextCounts = std::vector<WordCount>;
using TextCountsPtr = std::shared_ptr<const TextCounts>;

// Case-folded speaker code -> that speaker's counts in one text, codes in order of their
// first counted word.
using SpeakerCounts = OrderedMap<std::u32string, TextCountsPtr>;
using SpeakerCountsPtr = std::shared_ptr<const SpeakerCounts>;

// The case-folded speaker codes of one text, each once, ascending by code point.
using SpeakerSet = std::vector<std::u32string>;

// A word's occurrences in one text: start, end, start, end, ... in text order.
using SpanArray = OffsetArray;
using SpanArrayPtr = OffsetArrayPtr;
// A word's posting: file name -> its span array in that file.
using Posting = ByName<SpanArrayPtr>;
// Word -> posting: the retained offsets of the index.
using SpanTable = OrderedMap<WordId, Posting>;

// The names of the texts that hold a word.
using FileNames = std::vector<QString>;
using FileNamesPtr = std::shared_ptr<const FileNames>;
using CandidateTable = OrderedMap<WordId, FileNamesPtr>;

// Word -> count over the whole corpus, in the index's vocabulary order.
using CorpusCountMap = OrderedMap<WordId, std::int64_t>;

// The whole-corpus totals at one moment. A corpus edit replaces them; a snapshot handed
// out never changes, so a word list may read it after releasing the index lock.
struct CorpusTotals {
    WordTablePtr words;  // resolves the ids of `counts`
    CorpusCountMap counts;
    std::int64_t total = 0;

    std::int64_t unique() const { return static_cast<std::int64_t>(counts.size()); }
};
using CorpusTotalsPtr = std::shared_ptr<const CorpusTotals>;

// The sorted vocabulary that gives every corpus word a sequence token id (its position).
// Replaced as a whole when the set of corpus words changes.
struct SequenceVocabulary {
    WordTablePtr words;
    // Word ids in ascending code-point order of their words.
    std::vector<WordId> vocabulary;
    // By word id: its sequence token id, or -1 for a word not in the vocabulary.
    std::vector<std::int64_t> token_ids;

    std::size_t size() const { return vocabulary.size(); }
    // The word of a sequence token id.
    std::u32string_view word(std::size_t token_id) const { return words->word(vocabulary[token_id]); }
    // The sequence token id of a word id, or -1.
    std::int64_t token_id(WordId word) const { return word < token_ids.size() ? token_ids[word] : -1; }
};
using SequenceVocabularyPtr = std::shared_ptr<const SequenceVocabulary>;

// A sentence of sequence token ids.
using TokenIdSequence = std::vector<std::int64_t>;
struct TokenIdSequenceHash {
    std::size_t operator()(const TokenIdSequence &ids) const noexcept
    {
        std::size_t h = ids.size();
        for (const std::int64_t id : ids) {
            h = h * 0x100000001b3ULL ^ std::hash<std::int64_t>()(id);
        }
        return h;
    }
};
// Sentence -> multiplicity, or n-gram -> frequency, in order of first appearance.
using SentenceCounts = OrderedMap<TokenIdSequence, std::int64_t, TokenIdSequenceHash>;

// The key of a sequence scope: file names sorted by code point, and speaker names
// case-folded and sorted; duplicates kept.
struct SequenceScopeKey {
    std::vector<QString> file_names;
    std::vector<std::u32string> speaker_names;

    friend bool operator==(const SequenceScopeKey &a, const SequenceScopeKey &b)
    {
        return a.file_names == b.file_names && a.speaker_names == b.speaker_names;
    }
    friend bool operator!=(const SequenceScopeKey &a, const SequenceScopeKey &b) { return !(a == b); }
};
struct SequenceScopeKeyHash {
    std::size_t operator()(const SequenceScopeKey &key) const noexcept;
};
using SequenceScopeStreams = OrderedMap<SequenceScopeKey, std::shared_ptr<const SentenceCounts>, SequenceScopeKeyHash>;

}  // namespace veldran::analysis_index
