// The index model: construction from per-text data, the whole-corpus build, the corpus
// totals and vocabulary, and the fields read between operations.

#include "analysis/index/corpus_word_index.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/parallel_items.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <algorithm>
#include <thread>

namespace veldran::analysis_index {

namespace {

// The first three code points, each plus one in 21 bits so that a shorter word orders
// before every longer word it begins: two words' numbers compare as the words do unless
// they are equal. A value past 21 bits (no code point is one) clears `exact`.
std::uint64_t sort_prefix(std::u32string_view word, bool &exact)
{
    constexpr std::uint64_t widest = (std::uint64_t{1} << 21) - 1;
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint64_t c = i < word.size() ? std::uint64_t{word[i]} + 1 : 0;
        exact = exact && c <= widest;
        key = key << 21 | (c & widest);
    }
    return key;
}

}  // namespace

CorpusWordIndex::CorpusWordIndex() : CorpusWordIndex(Parts()) {}

SpeakerSet CorpusWordIndex::folded_speakers(const std::vector<std::u32string> &codes)
{
    SpeakerSet set;
    set.reserve(codes.size());
    for (const std::u32string &code : codes) {
        set.push_back(unicode::casefold(code));
    }
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

CorpusWordIndex::CorpusWordIndex(Parts parts) { install(std::move(parts)); }

void CorpusWordIndex::install(Parts parts)
{
    cache_key_ = std::move(parts.cache_key);
    words_ = parts.words ? std::move(parts.words) : std::make_shared<WordTable>();
    file_counts_ = std::move(parts.file_counts);
    if (parts.file_order) {
        file_order_ = std::move(*parts.file_order);
    } else {
        file_order_.clear();
        file_order_.reserve(file_counts_.size());
        for (const auto &entry : file_counts_) {
            file_order_.push_back(entry.first);
        }
    }
    listed_ = std::unordered_set<QString, NameHash>(file_order_.begin(), file_order_.end());
    if (parts.file_speakers_folded) {
        file_speakers_ = std::move(parts.file_speakers);
    } else {
        file_speakers_.clear();
        for (const auto &entry : parts.file_speakers) {
            file_speakers_.insert_or_assign(entry.first, folded_speakers(entry.second));
        }
    }
    candidates_sorted_.clear();
    pending_candidates_.clear();
    if (!parts.candidate_lists.empty()) {
        candidate_files_ = std::move(parts.candidate_lists);
    } else {
        candidate_files_.clear();
        candidate_files_.reserve(parts.candidate_files.size());
        for (auto &entry : parts.candidate_files) {
            candidate_files_.insert_or_assign(entry.first, std::make_shared<const FileNames>(std::move(entry.second)));
        }
    }
    file_speaker_counts_.clear();
    for (const auto &entry : parts.file_speaker_counts) {
        auto folded = std::make_shared<SpeakerCounts>();
        for (const auto &speaker : entry.second) {
            folded->insert_or_assign(unicode::casefold(speaker.first), speaker.second);
        }
        file_speaker_counts_.insert_or_assign(entry.first, SpeakerCountsPtr(std::move(folded)));
    }
    lazy_partition_path_.reset();
    if (parts.lazy_partition_path && !parts.lazy_partition_path->isEmpty()) {
        lazy_partition_path_ = std::move(parts.lazy_partition_path);
    }
    has_file_speaker_counts_ =
        parts.has_file_speaker_counts ? *parts.has_file_speaker_counts : !file_speaker_counts_.empty();
    match_spans_ = std::move(parts.match_spans);
    complete_match_span_tokens_.clear();
    if (match_spans_) {
        for (const auto &entry : *match_spans_) {
            const FileNamesPtr *expected = candidate_files_.get(entry.first);
            bool complete = true;
            if (expected != nullptr) {
                for (const QString &name : **expected) {
                    if (!entry.second.contains(name)) {
                        complete = false;
                        break;
                    }
                }
            }
            if (complete) {
                complete_match_span_tokens_.insert(entry.first);
            }
        }
    }
    retains_all_match_spans_ = match_spans_ && complete_match_span_tokens_.size() == candidate_files_.size();
    source_cache_ = std::move(parts.source_cache);
    concordance_source_cache_.clear();
    retains_source_cache_ = !source_cache_.empty();

    auto totals = std::make_shared<CorpusTotals>();
    totals->words = words_;
    if (parts.corpus_counts) {
        totals->counts = std::move(*parts.corpus_counts);
    } else {
        for (const auto &entry : file_counts_) {
            for (const WordCount &count : *entry.second) {
                totals->counts[count.word] += count.count;
            }
        }
    }
    set_totals(std::move(totals));
    if (parts.defer_vocabulary) {
        sequence_vocabulary_.reset();
        vocabulary_matches_totals_ = true;
        totals_words_changed_ = false;
    } else {
        rebuild_vocabulary();
    }
    sequence_scope_streams_.clear();
}

const SequenceVocabularyPtr &CorpusWordIndex::sequence_vocabulary() const
{
    // Made from the totals as they stand, as an edit would have remade it.
    if (!sequence_vocabulary_) {
        sequence_vocabulary_ = make_vocabulary();
    }
    return sequence_vocabulary_;
}

void CorpusWordIndex::set_totals(std::shared_ptr<CorpusTotals> totals)
{
    totals->total = 0;
    non_positive_totals_ = false;
    for (const auto &entry : totals->counts) {
        totals->total += entry.second;
        non_positive_totals_ = non_positive_totals_ || entry.second <= 0;
    }
    corpus_totals_ = std::move(totals);
    corpus_total_.store(corpus_totals_->total, std::memory_order_release);
    corpus_unique_.store(corpus_totals_->unique(), std::memory_order_release);
}

CorpusTotals &CorpusWordIndex::writable_totals()
{
    // Someone holds the current totals: they keep their snapshot, we change a copy.
    if (corpus_totals_.use_count() > 1) {
        corpus_totals_ = std::make_shared<CorpusTotals>(*corpus_totals_);
    }
    return *corpus_totals_;
}

void CorpusWordIndex::refresh_corpus_totals()
{
    auto totals = std::make_shared<CorpusTotals>();
    totals->words = words_;
    for (const auto &entry : file_counts_) {
        for (const WordCount &count : *entry.second) {
            totals->counts[count.word] += count.count;
        }
    }
    set_totals(std::move(totals));
    vocabulary_matches_totals_ = false;
}

void CorpusWordIndex::rebuild_vocabulary()
{
    sequence_vocabulary_ = make_vocabulary();
    vocabulary_matches_totals_ = true;
    totals_words_changed_ = false;
}

SequenceVocabularyPtr CorpusWordIndex::make_vocabulary() const
{
    auto vocabulary = std::make_shared<SequenceVocabulary>();
    vocabulary->words = words_;
    const CorpusCountMap &counts = corpus_totals_->counts;
    vocabulary->vocabulary.reserve(counts.size());
    for (const auto &entry : counts) {
        vocabulary->vocabulary.push_back(entry.first);
    }
    const WordTable &table = *words_;
    // Sorted by the first three code points packed into one number, the words compared
    // only where those agree: most comparisons then stay in one array instead of reaching
    // two words elsewhere in memory. The order is the words' code-point order.
    std::vector<std::pair<std::uint64_t, WordId>> keyed;
    keyed.reserve(vocabulary->vocabulary.size());
    bool exact = true;
    for (const WordId word : vocabulary->vocabulary) {
        keyed.emplace_back(sort_prefix(table.word(word), exact), word);
    }
    std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        if (exact && a.first != b.first) {
            return a.first < b.first;
        }
        return table.word(a.second) < table.word(b.second);
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        vocabulary->vocabulary[i] = keyed[i].second;
    }
    vocabulary->token_ids.assign(table.size(), -1);
    for (std::size_t i = 0; i < vocabulary->vocabulary.size(); ++i) {
        vocabulary->token_ids[vocabulary->vocabulary[i]] = static_cast<std::int64_t>(i);
    }
    return vocabulary;
}

void CorpusWordIndex::rebuild_vocabulary_if_changed()
{
    if (!sequence_vocabulary_) {
        // Not made yet: it will be made from the totals as they are then.
        totals_words_changed_ = false;
        vocabulary_matches_totals_ = true;
        sequence_scope_streams_.clear();
        return;
    }
    bool changed = totals_words_changed_;
    if (!vocabulary_matches_totals_) {
        // The totals were recounted since the vocabulary was made: compare the sets.
        const CorpusCountMap &counts = corpus_totals_->counts;
        changed = counts.size() != sequence_vocabulary_->size();
        for (auto it = counts.begin(); !changed && it != counts.end(); ++it) {
            changed = sequence_vocabulary_->token_id(it->first) < 0;
        }
    }
    if (changed) {
        rebuild_vocabulary();
        sequence_scope_streams_.clear();
    } else {
        totals_words_changed_ = false;
    }
}

void CorpusWordIndex::replace_corpus_partition(const TextCounts &old_counts, const TextCounts &new_counts)
{
    CorpusTotals &totals = writable_totals();
    CorpusCountMap &counts = totals.counts;
    const std::size_t size_before = counts.size();
    std::vector<WordId> touched;
    touched.reserve(old_counts.size() + new_counts.size());
    for (const WordCount &entry : old_counts) {
        counts[entry.word] -= entry.count;
        totals.total -= entry.count;
        touched.push_back(entry.word);
    }
    for (const WordCount &entry : new_counts) {
        counts[entry.word] += entry.count;
        totals.total += entry.count;
        touched.push_back(entry.word);
    }
    bool removed = false;
    auto drop = [&](WordId word) {
        const std::int64_t *count = counts.get(word);
        if (count != nullptr && *count <= 0) {
            totals.total -= *count;
            counts.erase(word);
            removed = true;
        }
    };
    if (non_positive_totals_) {
        // Counts given at construction may be zero or below anywhere: drop them all once.
        std::vector<WordId> all;
        for (const auto &entry : counts) {
            all.push_back(entry.first);
        }
        for (const WordId word : all) {
            drop(word);
        }
        non_positive_totals_ = false;
    } else {
        for (const WordId word : touched) {
            drop(word);
        }
    }
    if (removed || counts.size() != size_before) {
        totals_words_changed_ = true;
    }
    corpus_total_.store(totals.total, std::memory_order_release);
    corpus_unique_.store(totals.unique(), std::memory_order_release);
}

CacheKey CorpusWordIndex::cache_key() const
{
    std::lock_guard<std::mutex> guard(fields_);
    return cache_key_;
}

void CorpusWordIndex::set_cache_key(CacheKey key)
{
    std::lock_guard<std::mutex> guard(fields_);
    cache_key_ = std::move(key);
}

TokenPolicy token_policy_of(const CacheKey &cache_key)
{
    const CacheKey policy = policy_of(cache_key);
    auto element = [&](std::size_t i) { return i < policy.size() && policy[i].truth(); };
    return TokenPolicy{element(0), element(1), element(2), element(3)};
}

std::optional<QString> CorpusWordIndex::persisted_path() const
{
    std::lock_guard<std::mutex> guard(fields_);
    return persisted_path_;
}

std::optional<QString> CorpusWordIndex::persisted_signature() const
{
    std::lock_guard<std::mutex> guard(fields_);
    return persisted_signature_;
}

bool CorpusWordIndex::needs_compact_persistence() const
{
    std::lock_guard<std::mutex> guard(fields_);
    return needs_compact_persistence_;
}

void CorpusWordIndex::set_persistence(std::optional<QString> path, std::optional<QString> signature, bool needs_compact)
{
    std::lock_guard<std::mutex> guard(fields_);
    persisted_path_ = std::move(path);
    persisted_signature_ = std::move(signature);
    needs_compact_persistence_ = needs_compact;
}

void CorpusWordIndex::forget_persisted_signature()
{
    std::lock_guard<std::mutex> guard(fields_);
    persisted_signature_.reset();
}

void CorpusWordIndex::add_concordance_source_records(const ByName<SourceRecordPtr> &records)
{
    for (const auto &entry : records) {
        concordance_source_cache_.insert_or_assign(entry.first, entry.second);
    }
}

void CorpusWordIndex::record_learned_posting(WordId word, Posting posting)
{
    if (!match_spans_) {
        match_spans_.emplace();
    }
    match_spans_->insert_or_assign(word, std::move(posting));
    complete_match_span_tokens_.insert(word);
}

// --- Building from a corpus table ---------------------------------------------------------

namespace {

struct TextLines {
    QString name;
    // The text's segments in table order: the one segment's joined text is shared by the
    // text's source record; the lines of several are joined when the text is indexed.
    std::vector<const CorpusTable::Segment *> segments;
};

std::vector<TextLines> texts_of(const CorpusTable &table)
{
    std::vector<TextLines> texts;
    ByName<std::size_t> positions;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        const auto inserted = positions.try_emplace(segment->file_name, texts.size());
        if (inserted.second) {
            texts.push_back(TextLines{segment->file_name, {}});
        }
        texts[inserted.first->second].segments.push_back(segment.get());
    }
    return texts;
}

FileWordPartition partition_of(WordTable &words, const TextLines &text, const TokenPolicy &policy,
                               const Retention &retention)
{
    std::vector<std::int64_t> numbers;
    if (text.segments.size() == 1) {
        const CorpusTable::Segment &segment = *text.segments.front();
        const std::vector<std::uint32_t> starts = segment.line_starts()->to_vector();
        return file_word_partition(words, {}, segment.line_numbers(), policy, retention, &segment.text(), &starts);
    }
    std::vector<QString> lines;
    for (const CorpusTable::Segment *segment : text.segments) {
        const std::vector<QString> some = segment->current_lines();
        lines.insert(lines.end(), some.begin(), some.end());
        const std::vector<std::int64_t> more = segment->line_numbers();
        numbers.insert(numbers.end(), more.begin(), more.end());
    }
    return file_word_partition(words, lines, std::move(numbers), policy, retention);
}

struct BuiltText {
    FileWordPartition partition;
    std::size_t worker = 0;
};

TextCountsPtr remapped(const TextCounts &counts, const std::vector<WordId> &global_of)
{
    auto out = std::make_shared<TextCounts>(counts);
    for (WordCount &entry : *out) {
        entry.word = global_of[entry.word];
    }
    return out;
}

}  // namespace

std::shared_ptr<CorpusWordIndex> CorpusWordIndex::build(const CorpusTable &table, CacheKey cache_key,
                                                        const Retention &retention, int threads)
{
    const std::vector<TextLines> texts = texts_of(table);
    const TokenPolicy policy = token_policy_of(cache_key);

    // Partitions in parallel, each worker interning into a table of its own.
    std::size_t workers = threads > 0 ? static_cast<std::size_t>(threads) : usable_cores();
    workers = std::max<std::size_t>(1, std::min(workers, texts.size()));
    std::vector<std::unique_ptr<WordTable>> local_words;
    for (std::size_t i = 0; i < workers; ++i) {
        local_words.push_back(std::make_unique<WordTable>());
    }
    std::vector<BuiltText> built(texts.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto work = [&](std::size_t worker) {
        try {
            for (std::size_t i = next.fetch_add(1); i < texts.size(); i = next.fetch_add(1)) {
                built[i].partition = partition_of(*local_words[worker], texts[i], policy, retention);
                built[i].worker = worker;
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(failure_mutex);
            failure = std::current_exception();
            next.store(texts.size());
        }
    };
    if (workers == 1) {
        work(0);
    } else {
        std::vector<std::thread> pool;
        for (std::size_t i = 0; i < workers; ++i) {
            pool.emplace_back(work, i);
        }
        for (std::thread &thread : pool) {
            thread.join();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }

    // One table for the index: every worker's words interned in text order.
    auto words = std::make_shared<WordTable>();
    std::vector<std::vector<WordId>> global_of(workers);
    constexpr WordId unmapped = std::numeric_limits<WordId>::max();
    Parts parts;
    parts.cache_key = std::move(cache_key);
    parts.words = words;
    std::vector<std::vector<std::uint32_t>> holders;  // by word id: text positions
    for (std::size_t i = 0; i < texts.size(); ++i) {
        FileWordPartition &partition = built[i].partition;
        std::vector<WordId> &map = global_of[built[i].worker];
        const WordTable &local = *local_words[built[i].worker];
        if (map.size() < local.size()) {
            map.resize(local.size(), unmapped);
        }
        for (const WordCount &entry : *partition.counts) {
            if (map[entry.word] == unmapped) {
                map[entry.word] = words->intern(local.word(entry.word));
            }
        }
        for (const auto &speaker : *partition.speaker_counts) {
            for (const WordCount &entry : *speaker.second) {
                if (map[entry.word] == unmapped) {
                    map[entry.word] = words->intern(local.word(entry.word));
                }
            }
        }
        const TextCountsPtr counts = remapped(*partition.counts, map);
        SpeakerCounts speaker_counts;
        for (const auto &speaker : *partition.speaker_counts) {
            speaker_counts.insert_or_assign(speaker.first, remapped(*speaker.second, map));
        }
        const QString &name = texts[i].name;
        for (const WordCount &entry : *counts) {
            if (entry.word >= holders.size()) {
                holders.resize(std::max<std::size_t>(entry.word + 1, holders.size() * 2));
            }
            if (holders[entry.word].empty() && !parts.candidate_files.contains(entry.word)) {
                parts.candidate_files.insert_or_assign(entry.word, FileNames());
            }
            holders[entry.word].push_back(static_cast<std::uint32_t>(i));
        }
        if (partition.spans) {
            if (!parts.match_spans) {
                parts.match_spans.emplace();
            }
            for (auto &span : *partition.spans) {
                (*parts.match_spans)[map[span.first]].insert_or_assign(
                    name, std::make_shared<const SpanArray>(std::move(span.second)));
            }
        }
        if (partition.source) {
            parts.source_cache.insert_or_assign(name, partition.source);
        }
        parts.file_counts.insert_or_assign(name, counts);
        parts.file_speakers.insert_or_assign(name, partition.speakers);
        parts.file_speaker_counts.insert_or_assign(name, std::move(speaker_counts));
        partition = FileWordPartition();
    }
    if (retention.spans && !parts.match_spans) {
        parts.match_spans.emplace();
    }

    // Candidate lists ascending by name, as every edit leaves them.
    std::vector<std::uint32_t> by_name(texts.size());
    for (std::size_t i = 0; i < by_name.size(); ++i) {
        by_name[i] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(by_name.begin(), by_name.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return py::less(texts[a].name, texts[b].name); });
    std::vector<std::uint32_t> rank(texts.size());
    for (std::size_t i = 0; i < by_name.size(); ++i) {
        rank[by_name[i]] = static_cast<std::uint32_t>(i);
    }
    const bool text_order_sorted = std::is_sorted(rank.begin(), rank.end());
    for (auto &entry : parts.candidate_files) {
        std::vector<std::uint32_t> &holding = holders[entry.first];
        if (!text_order_sorted) {
            std::sort(holding.begin(), holding.end(),
                      [&](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; });
        }
        entry.second.reserve(holding.size());
        for (const std::uint32_t text : holding) {
            entry.second.push_back(texts[text].name);
        }
        std::vector<std::uint32_t>().swap(holding);
    }
    auto index = std::make_shared<CorpusWordIndex>(std::move(parts));
    index->candidates_sorted_.assign(index->words_->size(), 1);
    return index;
}

std::size_t SequenceScopeKeyHash::operator()(const SequenceScopeKey &key) const noexcept
{
    std::size_t h = key.file_names.size() * 31 + key.speaker_names.size();
    for (const QString &name : key.file_names) {
        h = h * 0x100000001b3ULL ^ qHash(name);
    }
    for (const std::u32string &name : key.speaker_names) {
        h = h * 0x100000001b3ULL ^ std::hash<std::u32string>()(name);
    }
    return h;
}

}  // namespace veldran::analysis_index
