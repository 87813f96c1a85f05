#pragma once

// The corpus word index: reusable unigram counts and optional source offsets for every
// text. It is a disposable accelerator behind the word list, concordance, sequence and
// statistics analyses, valid for exactly one cache key (one corpus revision, one token
// policy); the project stays authoritative, and a missing or stale index only means that
// an analysis scans the corpus itself.
//
// Per text it keeps one independently replaceable partition (the text's word counts, its
// case-folded speaker codes and its counts per speaker); across the corpus, the texts that
// contain each word (candidate files), optional occurrence offsets per word and text
// (match spans), optional concordance source records, the corpus totals, and a sorted
// vocabulary whose positions are the token ids of the sequence streams. Corpus edits patch
// one text at a time. The index is saved to a data-only SQLite cache file and loaded back,
// lazily in its compact form (word_index_cache_file.cpp).
//
// Locking: every index has one re-entrant lock, lock(). save(), ensure_all_partitions()
// and compact_persistent_candidates() take it themselves; every other operation and
// every read of the tables expects its caller to hold it for the whole step. load() and
// sequence_scope_key() touch no existing index. The few values the main window reads
// between operations (cache_key, corpus_total, corpus_unique and the persistence fields)
// are safe to read without the lock.
//
// What the readers get: tables by const reference (valid while the lock is held), and
// shared immutable pieces (text counts, candidate lists, span arrays, source records,
// corpus totals, the sequence vocabulary) that stay valid and unchanged after the lock is
// released, because an edit replaces them instead of changing them.
//
// Query operations of the read side may live in other files, as members of the friend
// class CorpusWordIndexQueries or as free functions over the accessors below.

#include "analysis/index/concordance_source_record.h"
#include "analysis/index/file_word_partition.h"
#include "analysis/index/word_index_cache_key.h"
#include "analysis/index/word_index_data.h"
#include "analysis/index/word_table.h"
#include "analysis/text/packed_token_spans.h"
#include "base/ordered_map.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace veldran {
class CorpusTable;
}

namespace veldran::analysis_index {

using ValueError = text_processing::ValueError;
using OverflowError = text_processing::OverflowError;

// At most this many index words may match a concordance query for the index to learn
// their postings, and at most this many occurrences in total.
inline constexpr int BROAD_POSTING_TOKEN_LIMIT = 512;
inline constexpr int BROAD_POSTING_OCCURRENCE_LIMIT = 500000;

// The maintenance operations' failure texts.
inline constexpr const char *PARTITION_NOT_LOADED_MESSAGE = "The cached text partition could not be loaded";
inline constexpr const char *SPEAKER_PARTITIONS_NOT_LOADED_MESSAGE = "Cached speaker partitions could not be loaded";
inline constexpr const char *INCOMPLETE_INDEX_MESSAGE = "Cannot persist an incomplete analysis index";

// The first four policy elements of a key (after the revision) as token options; absent
// elements read as false.
TokenPolicy token_policy_of(const CacheKey &cache_key);

// Cancel test and progress report of a sequence count.
using CancelRequested = std::function<bool()>;
using SequenceProgress = std::function<void(std::int64_t position, std::int64_t total)>;

class CorpusWordIndex {
public:
    // Cache file format version (SQLite user version) and application id ("VDNI").
    static constexpr int VERSION = 3;
    static constexpr std::int32_t SQLITE_APPLICATION_ID = 1447317065;

    // What the constructor takes. Every word id refers to `words`. Absent and empty differ
    // where the member is optional: an absent corpus_counts is summed from file_counts, an
    // empty one gives empty totals; an absent file_order is the order of file_counts, an
    // empty one is empty; absent match_spans means that no offsets are kept.
    struct Parts {
        CacheKey cache_key;
        WordTablePtr words;
        // Kept as given (shared, not copied).
        ByName<TextCountsPtr> file_counts;
        // Codes as given; the index keeps them case-folded.
        ByName<std::vector<std::u32string>> file_speakers;
        // Whether each text's codes in file_speakers are already as folded_speakers() makes
        // them, so that they are kept as they are.
        bool file_speakers_folded = false;
        // Names in the given order, repetitions kept.
        OrderedMap<WordId, FileNames> candidate_files;
        // The same with the lists already shared; used in place of candidate_files when
        // not empty.
        CandidateTable candidate_lists;
        // Codes as given; two codes of one text that fold alike keep the later entry.
        ByName<SpeakerCounts> file_speaker_counts;
        std::optional<SpanTable> match_spans;
        ByName<SourceRecordPtr> source_cache;
        std::optional<CorpusCountMap> corpus_counts;
        std::optional<std::vector<QString>> file_order;
        // An empty path counts as absent.
        std::optional<QString> lazy_partition_path;
        std::optional<bool> has_file_speaker_counts;
        // The sequence vocabulary is made when first asked for rather than at once.
        bool defer_vocabulary = false;
    };

    // Builds an index from per-text data; tokenises nothing and reads no corpus text.
    explicit CorpusWordIndex(Parts parts);
    // A text's speaker codes as the index keeps them: case-folded, ascending, each once.
    static SpeakerSet folded_speakers(const std::vector<std::u32string> &codes);
    // An empty index (every argument absent).
    CorpusWordIndex();

    CorpusWordIndex(const CorpusWordIndex &) = delete;
    CorpusWordIndex &operator=(const CorpusWordIndex &) = delete;

    // Builds the index of a whole corpus table: every text's partition under the key's
    // token policy, in order of first appearance, candidate lists sorted by name. The
    // partitions are made on up to `threads` threads (0: one per core).
    static std::shared_ptr<CorpusWordIndex> build(const CorpusTable &table, CacheKey cache_key,
                                                  const Retention &retention = Retention(), int threads = 0);

    std::recursive_mutex &lock() const { return lock_; }

    // --- Key and policy (safe without the lock) ---------------------------------------
    CacheKey cache_key() const;
    // Replaces the key, as the main window does after applying a corpus edit.
    void set_cache_key(CacheKey key);
    // The key without the corpus revision; empty for a key of fewer than two elements.
    CacheKey policy_key() const { return policy_of(cache_key()); }
    // The first four policy elements as token options (absent elements read as false).
    TokenPolicy token_policy() const { return token_policy_of(cache_key()); }

    // --- Tables (the caller holds the lock) --------------------------------------------
    const WordTablePtr &word_table() const { return words_; }
    const WordTable &words() const { return *words_; }
    const std::vector<QString> &file_order() const { return file_order_; }
    // Resident partitions only: after a compact load, texts are added as they are read.
    const ByName<TextCountsPtr> &file_counts() const { return file_counts_; }
    const ByName<SpeakerSet> &file_speakers() const { return file_speakers_; }
    const ByName<SpeakerCountsPtr> &file_speaker_counts() const { return file_speaker_counts_; }
    // Merges what edits left pending first (see pending_candidates_).
    const CandidateTable &candidate_files() const;
    // One word's candidate list, merged with its pending changes alone; null for a word no
    // text holds. The pointer stays valid until the next edit.
    const FileNamesPtr *candidate_list(WordId word) const;
    const std::optional<QString> &lazy_partition_path() const { return lazy_partition_path_; }
    bool has_file_speaker_counts() const { return has_file_speaker_counts_; }
    const std::optional<SpanTable> &match_spans() const { return match_spans_; }
    const std::unordered_set<WordId> &complete_match_span_tokens() const { return complete_match_span_tokens_; }
    bool retains_all_match_spans() const { return retains_all_match_spans_; }
    const ByName<SourceRecordPtr> &source_cache() const { return source_cache_; }
    const ByName<SourceRecordPtr> &concordance_source_cache() const { return concordance_source_cache_; }
    bool retains_source_cache() const { return retains_source_cache_; }
    const CorpusCountMap &corpus_counts() const { return corpus_totals_->counts; }
    // The totals as an immutable snapshot that outlives the lock.
    CorpusTotalsPtr corpus_totals() const { return corpus_totals_; }
    const SequenceVocabularyPtr &sequence_vocabulary() const;
    const SequenceScopeStreams &sequence_scope_streams() const { return sequence_scope_streams_; }

    // Safe without the lock.
    std::int64_t corpus_total() const { return corpus_total_.load(std::memory_order_acquire); }
    std::int64_t corpus_unique() const { return corpus_unique_.load(std::memory_order_acquire); }

    // --- Persistence state (safe without the lock) -------------------------------------
    // The cache file the index was last loaded from or saved to, and the corpus signature
    // it was stored under. Absent for an index never saved or loaded; every corpus edit
    // clears the signature, so postings learned after an edit never reach the cache file
    // of the earlier corpus.
    std::optional<QString> persisted_path() const;
    std::optional<QString> persisted_signature() const;
    bool needs_compact_persistence() const;

    // --- Additions by the concordance engine (the caller holds the lock) ---------------
    // Light records built for repeated concordance searches; never saved.
    void add_concordance_source_records(const ByName<SourceRecordPtr> &records);
    // The complete posting of a word learned by a search: stored in match_spans (which
    // comes into being if absent) and the word counted as complete.
    void record_learned_posting(WordId word, Posting posting);

    // --- Corpus totals ------------------------------------------------------------------
    // Recounts the totals from the resident partitions, in file_counts order; the
    // vocabulary stays as it is.
    void refresh_corpus_totals();

    // --- Lazy partitions (word_index_cache_file.cpp) -----------------------------------
    // Makes the named texts' counts and speaker counts resident, reading missing ones from
    // the cache file at lazy_partition_path. True when all are resident afterwards; false
    // for any failure to read them. The caller holds the lock.
    bool ensure_file_partitions(const std::vector<QString> &file_names);
    // The same for every text, under the lock.
    bool ensure_all_partitions();
    // Reads the candidate lists when a lazy load left them in the cache file. False when
    // they cannot be read: every use of them fails from then on, and a caller is better
    // off without the index. The caller holds the lock.
    bool candidate_lists_readable() const;

    // --- Corpus edits (the caller holds the lock) ---------------------------------------
    // Each touches only the edited texts. On an error the index may be partly changed and
    // the caller discards it; nothing is rolled back.

    // Adds or replaces one text under the index's policy. Line numbers default to 1..N.
    // ValueError PARTITION_NOT_LOADED_MESSAGE when a listed text cannot be read.
    CorpusWordIndex &replace_file(const QString &file_name, const std::vector<QString> &source_lines,
                                  std::optional<std::vector<std::int64_t>> line_numbers = std::nullopt);
    // Removes one text; a name the index does not hold changes nothing.
    CorpusWordIndex &remove_file(const QString &file_name);
    // Moves one text to a new name without tokenising it again. A new name that is already
    // a text of the index fails with ValueError and changes nothing.
    CorpusWordIndex &rename_file(const QString &old_name, const QString &new_name);
    // Moves the counts of a speaker code to another in the named texts (codes compare
    // case-folded) and drops those texts' spans and source records. ValueError
    // SPEAKER_PARTITIONS_NOT_LOADED_MESSAGE when a named text is not a readable text of
    // the index.
    CorpusWordIndex &rename_speaker(const std::u32string &old_code, const std::u32string &new_code,
                                    const std::vector<QString> &file_names);

    // --- Sequence scope streams ---------------------------------------------------------
    static SequenceScopeKey sequence_scope_key(const std::vector<QString> &file_names = {},
                                               const std::vector<std::u32string> &speaker_names = {});
    // Keeps a copy of the scope's sentence multiplicities (entries not above 0 left out).
    void store_sequence_scope_stream(const SentenceCounts &sentence_counts, const std::vector<QString> &file_names = {},
                                     const std::vector<std::u32string> &speaker_names = {});
    // The n-grams of `width` (below 1 read as 1) counted from the kept stream, in order of
    // first appearance; no value when the scope has no stream or the count was cancelled.
    std::optional<SentenceCounts> sequence_counts_for_scope(std::int64_t width,
                                                            const std::vector<QString> &file_names = {},
                                                            const std::vector<std::u32string> &speaker_names = {},
                                                            const CancelRequested &cancel_requested = {},
                                                            const SequenceProgress &progress = {}) const;

    // --- Cache file (word_index_cache_file.cpp) ------------------------------------------
    // Under the lock, writes the whole index to a new file beside `destination` and moves
    // it over the destination. Returns the destination. ValueError
    // INCOMPLETE_INDEX_MESSAGE when a lazily held partition cannot be read.
    QString save(const QString &destination, const QString &corpus_signature);
    // Rewrites the candidate table of the index's own legacy cache file as one bundle row.
    bool compact_persistent_candidates();
    // The index stored in a cache file that matches the key's policy and the signature, or
    // null for a missing, stale or damaged file.
    static std::shared_ptr<CorpusWordIndex> load(const QString &source, const CacheKey &cache_key,
                                                 const QString &corpus_signature);

private:
    friend class CorpusWordIndexQueries;
    friend class WordIndexCacheFile;

    void install(Parts parts);
    // Swaps one text's counts in the totals; a shared snapshot is copied first.
    void replace_corpus_partition(const TextCounts &old_counts, const TextCounts &new_counts);
    // Moves one text in the candidate lists of the old and new words.
    void replace_candidate_membership(const QString &file_name, const TextCounts &old_counts,
                                      const TextCounts &new_counts);
    // Whether a word's candidate list is known to be sorted by code point without repeats
    // (lists the index made itself are; given ones are checked when first changed).
    bool candidates_sorted(WordId word) const
    {
        return word < candidates_sorted_.size() && candidates_sorted_[word] != 0;
    }
    void mark_candidates_sorted(WordId word, bool sorted)
    {
        if (word >= candidates_sorted_.size()) {
            candidates_sorted_.resize(std::max<std::size_t>(word + 1, words_->size()), 0);
        }
        candidates_sorted_[word] = sorted ? 1 : 0;
    }
    // Folds the pending membership changes into the sorted lists, of one word or of all.
    void merge_pending_candidates(WordId word) const;
    void merge_pending_candidates() const;
    // Whether the word's posting holds every text its candidate list names.
    bool posting_covers_candidates(WordId word) const;
    void rebuild_vocabulary_if_changed();
    void rebuild_vocabulary();
    SequenceVocabularyPtr make_vocabulary() const;
    void set_totals(std::shared_ptr<CorpusTotals> totals);
    CorpusTotals &writable_totals();
    // Every edit forgets the signature under which a cache file was written.
    void forget_persisted_signature();
    void set_persistence(std::optional<QString> path, std::optional<QString> signature, bool needs_compact);
    void set_lazy_partition_path(std::optional<QString> path) { lazy_partition_path_ = std::move(path); }
    // Whether a partition read from the cache file agrees with what the index holds of its
    // text. `corpus_words_only`: its words were looked up among the corpus words alone.
    bool partition_fits(const QString &name, const TextCounts &counts, const SpeakerCounts &speaker_counts,
                        bool corpus_words_only) const;

    mutable std::recursive_mutex lock_;
    mutable std::mutex fields_;  // cache_key_ and the persistence fields
    CacheKey cache_key_;
    WordTablePtr words_;
    ByName<TextCountsPtr> file_counts_;
    std::vector<QString> file_order_;
    std::unordered_set<QString, NameHash> listed_;  // the names of file_order_
    ByName<SpeakerSet> file_speakers_;
    // Merging only swaps the list of an entry that exists, so a reader's reference to the
    // table stays valid; under the lock like the rest.
    mutable CandidateTable candidate_files_;
    // An edit changes a text's membership in the sorted, repeat-free list of each of its
    // words. Copying each shared list to add one name would cost the corpus's size per edit,
    // so the change waits here, costing the text's size, until the word is read or saved.
    // Which words hold a list (and where they stand in the table) is always up to date:
    // only the lists' contents wait.
    struct PendingCandidates {
        // Names whose membership changed, ascending by code point, each once: whether the
        // text now holds the word.
        std::vector<std::pair<QString, bool>> changes;
        std::size_t size = 0;  // the list's length once merged
    };
    mutable std::unordered_map<WordId, PendingCandidates> pending_candidates_;
    ByName<SpeakerCountsPtr> file_speaker_counts_;
    std::optional<QString> lazy_partition_path_;
    bool has_file_speaker_counts_ = false;
    std::optional<SpanTable> match_spans_;
    std::unordered_set<WordId> complete_match_span_tokens_;
    bool retains_all_match_spans_ = false;
    ByName<SourceRecordPtr> source_cache_;
    ByName<SourceRecordPtr> concordance_source_cache_;
    bool retains_source_cache_ = false;
    std::shared_ptr<CorpusTotals> corpus_totals_;
    std::atomic<std::int64_t> corpus_total_{0};
    std::atomic<std::int64_t> corpus_unique_{0};
    mutable SequenceVocabularyPtr sequence_vocabulary_;  // null until asked for, when deferred
    SequenceScopeStreams sequence_scope_streams_;
    std::optional<QString> persisted_path_;
    std::optional<QString> persisted_signature_;
    bool needs_compact_persistence_ = false;

    // For texts still held in the cache file: how many distinct words each has, by the
    // candidate lists that name it, so that a partition read later is checked against it.
    mutable ByName<std::uint32_t> stored_word_counts_;

    // A lazy load leaves the candidate lists in the cache file's bundle until they are
    // first used (word_index_cache_file.cpp); until then the word table and the totals
    // come from the bundle's counts alone, and the partitions read are checked against
    // the lists once those are read. Reading them fails with ValueError
    // PARTITION_NOT_LOADED_MESSAGE, then and on every later use, when the bundle turns out
    // to be damaged or to disagree with what was read before.
    struct DeferredCandidates;
    mutable std::shared_ptr<DeferredCandidates> deferred_candidates_;
    void ensure_candidate_lists() const;

    std::vector<std::uint8_t> candidates_sorted_;  // by word id

    // Bookkeeping that lets an edit skip whole-vocabulary work when it can.
    bool non_positive_totals_ = false;       // given totals hold a count of 0 or below
    bool vocabulary_matches_totals_ = true;  // the vocabulary was made from these totals
    bool totals_words_changed_ = false;      // an edit added or dropped a corpus word
};

using CorpusWordIndexPtr = std::shared_ptr<CorpusWordIndex>;

}  // namespace veldran::analysis_index
