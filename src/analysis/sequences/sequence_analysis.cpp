#include "analysis/sequences/sequence_analysis.h"

#include "analysis/index/parallel_items.h"
#include "analysis/sequences/speaker_statistics.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

namespace veldran::sequence_analysis {

namespace {

// Scan constants: how often each phase tests cancellation and where its progress ends.
constexpr size_t TURN_TEST_INTERVAL = 256;
constexpr int TURN_PROGRESS_MAX = 9;
constexpr int TURN_PROGRESS_SCALE = 10;
constexpr int SENTENCE_PROGRESS_SPAN = 30;
constexpr int SENTENCE_PROGRESS_MAX = 40;
constexpr size_t DISTINCT_TURN_TEST_INTERVAL = 64;
constexpr size_t DISTINCT_SENTENCE_TEST_INTERVAL = 128;
constexpr int WINDOW_PROGRESS_SPAN = 45;
constexpr int WINDOW_PROGRESS_MAX = 85;
constexpr int PUBLISHED_PROGRESS = 100;
constexpr size_t LONG_SENTENCE_CHARACTERS = 100000;
constexpr size_t LONG_SENTENCE_TOKEN_TEST_INTERVAL = 2048;
constexpr size_t WINDOW_CHUNK = 8192;
// The count table is sized up front for half the windows a scope can give, at most this
// many: text whose sequences rarely repeat then grows the table once at most, and much
// repeated text never reserves more than twice what it fills.
constexpr size_t MAXIMUM_RESERVED_WINDOWS = size_t(1) << 23;

constexpr size_t ROW_TEST_INTERVAL = 512;
// How often the thread that waits for the counting threads reports and looks for Cancel.
constexpr int PART_WATCH_MILLISECONDS = 20;

// int(numerator / denominator) with the division taken in floating point.
int64_t truncated_ratio(double numerator, double denominator) { return static_cast<int64_t>(numerator / denominator); }

template <typename Units>
bool holds_non_space(const Units &units, size_t start, size_t end)
{
    for (size_t i = start; i < end; ++i) {
        if (!py::is_space(units[i])) {
            return true;
        }
    }
    return false;
}

bool holds_non_space(const CodePointText &text, size_t start, size_t end)
{
    return text.visit([&](const auto &units) { return holds_non_space(units, start, end); });
}

// An upper bound of the windows of n words of a sentence: every word starts with a letter
// or number that follows none, so the words are at most such starts.
template <typename Units>
size_t window_bound_of(const Units &units, size_t start, size_t end, size_t n)
{
    size_t words = 0;
    bool in_run = false;
    for (size_t i = start; i < end; ++i) {
        const bool base = unicode::is_base_character(units[i]);
        words += base && !in_run ? 1 : 0;
        in_run = base;
    }
    return words >= n ? words - n + 1 : 0;
}

constexpr bool is_sentence_punctuation(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }

constexpr bool is_sentence_closer(char32_t c)
{
    return c == U'"' || c == 0x201D || c == 0x2019 || c == U'\'' || c == U')' || c == U']';
}

// Cuts a text at every sentence end: one or more of . ! ?, any closing quotes or brackets,
// then whitespace (all of it belongs to the end) or the end of the text. The ends belong
// to no sentence; f(start, end) receives each non-empty piece between them.
template <typename Units, typename F>
void for_each_sentence(const Units &units, size_t begin, size_t end, F &&f)
{
    size_t piece_start = begin;
    size_t i = begin;
    while (i < end) {
        if (!is_sentence_punctuation(units[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < end && is_sentence_punctuation(units[j])) {
            ++j;
        }
        size_t k = j;
        while (k < end && is_sentence_closer(units[k])) {
            ++k;
        }
        if (k < end && !py::is_space(units[k])) {
            // No end starts anywhere in this run of punctuation.
            i = j;
            continue;
        }
        while (k < end && py::is_space(units[k])) {
            ++k;
        }
        if (i > piece_start) {
            f(piece_start, i);
        }
        piece_start = k;
        i = k;
    }
    if (end > piece_start) {
        f(piece_start, end);
    }
}

// Words laid end to end in one buffer, each found by where it starts: a part's tens of
// thousands of distinct words cost two growing allocations rather than one or two each,
// and nothing to free one by one. A view stays valid until the next word is added.
class WordArena {
public:
    size_t size() const { return starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::u32string_view operator[](size_t id) const
    {
        return std::u32string_view(text_.data() + starts_[id], starts_[id + 1] - starts_[id]);
    }
    void push_back(std::u32string_view word)
    {
        text_.insert(text_.end(), word.begin(), word.end());
        starts_.push_back(text_.size());
    }
    std::vector<std::u32string> to_strings() const
    {
        std::vector<std::u32string> words;
        words.reserve(size());
        for (size_t id = 0; id < size(); ++id) {
            words.emplace_back((*this)[id]);
        }
        return words;
    }

private:
    std::vector<char32_t> text_;
    std::vector<size_t> starts_{0};
};

// The normalised words of the scan, each given a small id on first sight. Tokens are
// looked up as written first, so each distinct spelling is normalised once per run. A
// spelling of up to SHORT_SPELLING characters lives inside its entry, one cache line, so
// looking it up copies nothing; longer ones go to a map. The entries lie in order of
// first sight behind a table of their positions, which a probe walks: about half the
// memory of keeping them in the table itself, whose every doubling filled twice the
// entries with zeroes. The normalised words are found through a table of ids over their
// arena.
class WordIds {
public:
    static constexpr uint32_t NO_WORD = UINT32_MAX;

    WordIds()
    {
        spelling_slots_.resize(1024);
        word_slots_.resize(1024);
    }

    template <typename Units>
    uint32_t id_of(const Units &units, size_t start, size_t end)
    {
        const size_t length = end - start;
        if (length > SHORT_SPELLING) {
            token_.resize(length);
            for (size_t i = 0; i < length; ++i) {
                token_[i] = units[start + i];
            }
            if (const uint32_t *known = long_spellings_.get(token_)) {
                return *known;
            }
            const uint32_t id = word_id(token_);
            long_spellings_.try_emplace(token_, id);
            return id;
        }
        uint64_t hash = 0xCBF29CE484222325ULL;
        for (size_t i = start; i < end; ++i) {
            hash = (hash ^ units[i]) * 0x100000001B3ULL;
        }
        hash ^= hash >> 32;
        const size_t mask = spelling_slots_.size() - 1;
        for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
            const uint32_t held = spelling_slots_[slot];
            if (held == 0) {
                break;
            }
            const Spelling &spelling = spellings_[held - 1];
            if (spelling.hash == hash && spelling.length == length && same_spelling(spelling, units, start)) {
                return spelling.id;
            }
        }
        token_.resize(length);
        for (size_t i = 0; i < length; ++i) {
            token_[i] = units[start + i];
        }
        const uint32_t id = word_id(token_);
        insert(hash, token_, id);
        return id;
    }

    std::u32string_view word(uint32_t id) const { return words_[id]; }
    // The words by id, for the caller to keep once the scan is over.
    WordArena take_words() { return std::move(words_); }

private:
    static constexpr size_t SHORT_SPELLING = 12;

    struct Spelling {
        uint64_t hash = 0;
        uint32_t id = 0;
        uint32_t length = 0;  // 0: free slot
        std::array<char32_t, SHORT_SPELLING> text{};
    };

    template <typename Units>
    static bool same_spelling(const Spelling &spelling, const Units &units, size_t start)
    {
        for (size_t i = 0; i < spelling.length; ++i) {
            if (spelling.text[i] != units[start + i]) {
                return false;
            }
        }
        return true;
    }

    static uint64_t word_hash(std::u32string_view word)
    {
        uint64_t hash = 0xCBF29CE484222325ULL;
        for (const char32_t c : word) {
            hash = (hash ^ c) * 0x100000001B3ULL;
        }
        return hash ^ (hash >> 32);
    }

    uint32_t word_id(const std::u32string &token)
    {
        text_processing::normalize_word_into(token, false, normalized_);
        if (normalized_.empty()) {
            return NO_WORD;  // a token that normalises to nothing is dropped
        }
        if ((words_.size() + 1) * 2 > word_slots_.size()) {
            grow_words();
        }
        const uint64_t hash = word_hash(normalized_);
        const size_t mask = word_slots_.size() - 1;
        for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
            const uint32_t held = word_slots_[slot];
            if (held == 0) {
                const auto id = static_cast<uint32_t>(words_.size());
                word_slots_[slot] = id + 1;
                word_hashes_.push_back(hash);
                words_.push_back(normalized_);
                return id;
            }
            if (word_hashes_[held - 1] == hash && words_[held - 1] == normalized_) {
                return held - 1;
            }
        }
    }

    void grow_words()
    {
        std::vector<uint32_t>(word_slots_.size() * 2, 0).swap(word_slots_);
        const size_t mask = word_slots_.size() - 1;
        for (size_t id = 0; id < words_.size(); ++id) {
            size_t slot = static_cast<size_t>(word_hashes_[id]) & mask;
            while (word_slots_[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            word_slots_[slot] = static_cast<uint32_t>(id) + 1;
        }
    }

    void insert(uint64_t hash, const std::u32string &token, uint32_t id)
    {
        if ((spellings_.size() + 1) * 2 > spelling_slots_.size()) {
            std::vector<uint32_t>(spelling_slots_.size() * 2, 0).swap(spelling_slots_);
            for (size_t position = 0; position < spellings_.size(); ++position) {
                place(spellings_[position].hash, position);
            }
        }
        Spelling &spelling = spellings_.emplace_back();
        spelling.hash = hash;
        spelling.id = id;
        spelling.length = static_cast<uint32_t>(token.size());
        std::copy(token.begin(), token.end(), spelling.text.begin());
        place(hash, spellings_.size() - 1);
    }

    void place(uint64_t hash, size_t position)
    {
        const size_t mask = spelling_slots_.size() - 1;
        size_t slot = static_cast<size_t>(hash) & mask;
        while (spelling_slots_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        spelling_slots_[slot] = static_cast<uint32_t>(position) + 1;
    }

    std::vector<Spelling> spellings_;       // in order of first sight
    std::vector<uint32_t> spelling_slots_;  // position + 1 of the spelling hashed there; 0: free
    OrderedMap<std::u32string, uint32_t> long_spellings_;
    WordArena words_;
    std::vector<uint64_t> word_hashes_;  // by id
    std::vector<uint32_t> word_slots_;   // id + 1 of the word hashed there; 0: free
    std::u32string token_;
    std::u32string normalized_;
};

std::vector<QString> scope_file_names(const QStringList &names)
{
    return std::vector<QString>(names.begin(), names.end());
}

std::vector<std::u32string> scope_speaker_names(const std::optional<QStringList> &names)
{
    std::vector<std::u32string> codes;
    if (names) {
        for (const QString &name : *names) {
            codes.push_back(code_points_of(name));
        }
    }
    return codes;
}

// The parts of the index a stream depends on; the caller holds the index's lock. Edits
// replace a text's partitions rather than change them, so equal pointers mean equal texts.
void record_index_state(const analysis_index::CorpusWordIndex &index, SequenceStreamCapture &state)
{
    state.vocabulary = index.sequence_vocabulary();
    state.cache_key = index.cache_key();
    state.file_order = index.file_order();
    state.partitions.clear();
    for (const QString &name : state.file_order) {
        const analysis_index::TextCountsPtr *counts = index.file_counts().get(name);
        const analysis_index::SpeakerCountsPtr *speaker_counts = index.file_speaker_counts().get(name);
        state.partitions.push_back(counts != nullptr ? counts->get() : nullptr);
        state.partitions.push_back(speaker_counts != nullptr ? speaker_counts->get() : nullptr);
    }
}

bool same_index_state(const SequenceStreamCapture &before, const SequenceStreamCapture &now)
{
    return before.vocabulary == now.vocabulary && before.cache_key == now.cache_key &&
           before.file_order == now.file_order && before.partitions == now.partitions;
}

// The token id of each word the scan has named, looked up once in the captured
// vocabulary (sorted by code point); -1 for a word the index does not hold.
class CaptureTokenIds {
public:
    int64_t token_id(const WordIds &word_ids, const analysis_index::SequenceVocabulary &vocabulary, uint32_t word)
    {
        if (word >= ids_.size()) {
            ids_.resize(word + 1, UNKNOWN);
        }
        if (ids_[word] == UNKNOWN) {
            const std::u32string_view text = word_ids.word(word);
            const auto found = std::lower_bound(vocabulary.vocabulary.begin(), vocabulary.vocabulary.end(), text,
                                                [&vocabulary](analysis_index::WordId id, std::u32string_view value) {
                                                    return vocabulary.words->word(id) < value;
                                                });
            ids_[word] = found != vocabulary.vocabulary.end() && vocabulary.words->word(*found) == text
                             ? static_cast<int64_t>(found - vocabulary.vocabulary.begin())
                             : -1;
        }
        return ids_[word];
    }

private:
    static constexpr int64_t UNKNOWN = -2;
    std::vector<int64_t> ids_;
};

// Adds one distinct sentence, as token ids, to the capture; a word the index does not
// hold abandons the capture for the rest of the run. A sentence without words would be
// left out of the stored stream anyway, so it is not kept.
void capture_sentence(const analysis_index::SequenceVocabulary &vocabulary,
                      std::optional<analysis_index::SentenceCounts> &sentences, const WordIds &word_ids,
                      CaptureTokenIds &token_ids, const std::vector<uint32_t> &words, int64_t occurrences)
{
    if (words.empty()) {
        return;
    }
    analysis_index::TokenIdSequence sentence;
    sentence.reserve(words.size());
    for (const uint32_t word : words) {
        const int64_t id = token_ids.token_id(word_ids, vocabulary, word);
        if (id < 0) {
            sentences.reset();
            return;
        }
        sentence.push_back(id);
    }
    (*sentences)[sentence] += occurrences;
}

// The index's n-gram counts as a count table over its sorted vocabulary.
SequenceCountTable count_table_of(const analysis_index::SentenceCounts &counts,
                                  const analysis_index::SequenceVocabularyPtr &vocabulary, int width)
{
    SequenceCountTable table;
    table.width = width;
    table.counts.reserve(counts.size());
    auto words = std::make_shared<std::vector<std::u32string>>();
    words->reserve(vocabulary->size());
    for (size_t id = 0; id < vocabulary->size(); ++id) {
        words->emplace_back(vocabulary->word(id));
    }
    table.vocabulary = std::move(words);
    for (const auto &[ids, frequency] : counts) {
        SequenceKey key;
        for (size_t i = 0; i < ids.size() && i < key.ids.size(); ++i) {
            key.ids[i] = static_cast<uint32_t>(ids[i]);
        }
        table.counts[key] += frequency;
    }
    return table;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> sentence_spans(const CodePointText &text)
{
    std::vector<std::pair<size_t, size_t>> spans;
    text.visit([&spans](const auto &units) {
        for_each_sentence(units, 0, units.size, [&spans](size_t start, size_t end) { spans.emplace_back(start, end); });
    });
    return spans;
}

// --- Turns ------------------------------------------------------------------------------

SequenceTurnIterator::SequenceTurnIterator(CorpusTablePtr table, const QStringList &file_names,
                                           const std::optional<QStringList> &speaker_names)
    : table_(std::move(table))
{
    if (table_) {
        const QSet<QString> wanted(file_names.begin(), file_names.end());
        OrderedMap<QString, size_t, speaker_statistics::QStringHasher> positions;
        for (const CorpusTable::SegmentPtr &segment : table_->segments()) {
            if (!wanted.isEmpty() && !wanted.contains(segment->file_name)) {
                continue;
            }
            const auto [entry, added] = positions.try_emplace(segment->file_name, files_.size());
            if (added) {
                files_.emplace_back();
            }
            files_[entry->second].push_back(segment.get());
        }
    }
    const std::optional<QStringList> codes = speaker_statistics::normalize_speaker_scope_names(speaker_names);
    if (codes && !codes->isEmpty()) {
        selection_ = true;
        for (const QString &code : *codes) {
            selected_codes_.insert(code_points_of(code));
        }
        prefix_selected_ = selected_codes_.count(std::u32string()) > 0;
    }
}

size_t SequenceTurnIterator::file_rows(size_t file) const
{
    size_t rows = 0;
    for (const CorpusTable::Segment *segment : files_[file]) {
        rows += segment->size();
    }
    return rows;
}

SequenceTurnIterator SequenceTurnIterator::files_between(size_t first, size_t last) const
{
    SequenceTurnIterator part;
    part.table_ = table_;
    part.files_.assign(files_.begin() + static_cast<std::ptrdiff_t>(first),
                       files_.begin() + static_cast<std::ptrdiff_t>(last));
    part.selection_ = selection_;
    part.prefix_selected_ = prefix_selected_;
    part.selected_codes_ = selected_codes_;
    return part;
}

bool SequenceTurnIterator::load_next_file()
{
    if (next_file_ >= files_.size()) {
        return false;
    }
    // Stored rows may be soft wraps of one line, so a file is one text and turns run
    // across its line feeds. A file of one segment is that segment's text as it is.
    const std::vector<const CorpusTable::Segment *> &segments = files_[next_file_];
    ++next_file_;
    // A text stored in blocks of mixed widths would be copied into one width on every
    // visit of its turns, sentences and words: it is copied once here instead.
    if (segments.size() == 1) {
        file_text_ = BlankedText::comments_masked(segments.front()->text().single_width_copy());
    } else {
        size_t length = 0;
        for (const CorpusTable::Segment *segment : segments) {
            length += segment->text().size() + 1;
        }
        QString text;
        text.reserve(static_cast<int>(length));
        bool first = true;
        for (const CorpusTable::Segment *segment : segments) {
            if (!first) {
                text.append(QLatin1Char('\n'));
            }
            first = false;
            text.append(segment->text().to_qstring());
        }
        file_text_ = BlankedText::comments_masked(CodePointText(text).single_width_copy());
    }
    // A code inside a comment is no marker.
    markers_.clear();
    file_text_.visit([this](const auto &units) {
        text_processing::SPEAKER_CODE_PATTERN.for_each_units(
            units,
            [this](const text_processing::SpeakerCodeSpan &span) { markers_.emplace_back(span.start, span.end); });
    });
    next_marker_ = 0;
    prefix_pending_ = true;
    return true;
}

bool SequenceTurnIterator::next_stretch(size_t &start, size_t &end)
{
    for (;;) {
        if (prefix_pending_) {
            prefix_pending_ = false;
            start = 0;
            end = markers_.empty() ? file_text_.text.size() : markers_.front().first;
            if ((!selection_ || prefix_selected_) && holds_non_space(file_text_.text, start, end)) {
                return true;
            }
        }
        while (next_marker_ < markers_.size()) {
            const auto [marker_start, marker_end] = markers_[next_marker_];
            ++next_marker_;
            if (selection_ &&
                selected_codes_.count(file_text_.text.to_utf32(marker_start + 1, marker_end - marker_start - 2)) == 0) {
                continue;  // the turn before still ended at this marker
            }
            start = marker_end;
            end = next_marker_ < markers_.size() ? markers_[next_marker_].first : file_text_.text.size();
            if (holds_non_space(file_text_.text, start, end)) {
                return true;
            }
        }
        if (!load_next_file()) {
            file_text_ = BlankedText();
            markers_.clear();
            return false;
        }
    }
}

bool SequenceTurnIterator::next(CodePointText &turn)
{
    size_t start = 0;
    size_t end = 0;
    if (!next_stretch(start, end)) {
        return false;
    }
    turn = file_text_.text.substr(start, end - start);
    return true;
}

bool SequenceTurnIterator::next(CodePointText &turn, CodePointText &masked_turn)
{
    size_t start = 0;
    size_t end = 0;
    if (!next_stretch(start, end)) {
        return false;
    }
    turn = file_text_.text.substr(start, end - start);
    masked_turn = file_text_.any_blanked(start, end) ? file_text_.stretch(start, end) : turn;
    return true;
}

// --- Cancellation -------------------------------------------------------------------------

SequenceAnalysisMixin::~SequenceAnalysisMixin() = default;

void SequenceAnalysisMixin::request_sequence_cancel() { sequence_cancel_event_.set(); }

bool SequenceAnalysisMixin::sequence_cancel_requested() const
{
    if (sequence_cancel_event_.is_set()) {
        return true;
    }
    const QThread *thread = QThread::currentThread();
    return thread != nullptr && thread->isInterruptionRequested();
}

bool SequenceAnalysisMixin::finish_cancelled_sequence_work()
{
    if (!sequence_cancel_requested()) {
        return false;
    }
    if (!sequence_cancel_emitted_) {
        sequence_cancel_emitted_ = true;
        report_sequence_cancelled();
    }
    return true;
}

// --- Counting -----------------------------------------------------------------------------

SequenceTurnIterator SequenceAnalysisMixin::iter_sequence_turns(const QStringList &file_names,
                                                                const std::optional<QStringList> &speaker_names) const
{
    return SequenceTurnIterator(org_df, file_names, speaker_names);
}

namespace {

// What a run of the scope's files counts: its sequences over ids of its own, its words in
// the order those ids were given, and its sentences as the word index's token ids while a
// capture runs (none once a word without a token id abandoned it).
struct PartCounts {
    SequenceCountMap counts;
    WordArena words;
    std::optional<analysis_index::SentenceCounts> sentences;
    // For merging with other parts: `words` in code-point order, the id each had, the
    // words' order prefixes, and per shard the positions of its entries in the count
    // table.
    std::vector<std::u32string_view> sorted_words;
    std::vector<uint32_t> word_order;
    std::vector<uint64_t> word_prefixes;
    std::vector<std::vector<uint32_t>> shard_entries;
};

// How a part's count is watched.
class PartWatch {
public:
    virtual ~PartWatch() = default;
    // True means: stop counting now.
    virtual bool stop() = 0;
    // The part's progress, up to WINDOW_PROGRESS_MAX. `again` reports it even when it
    // is not above what came before.
    virtual void progress(int64_t value, bool again = false) = 0;
};

// Counts the sequences of `width` words of a part's turns in three steps, each over the
// distinct texts of the one before: turns, their sentences, their windows. Distinct
// texts keep the order of first sight, so the ids, the count table and the captured
// sentences come in the order a reading of the part from its start meets them. False
// when the watch said stop.
bool count_part(SequenceTurnIterator turns, int width, const text_processing::AdaptiveWordPattern &word_pattern,
                const analysis_index::SequenceVocabulary *capture_vocabulary, PartWatch &watch, PartCounts &out)
{
    int64_t estimated_segments = 0;
    for (size_t file = 0; file < turns.file_count(); ++file) {
        estimated_segments += static_cast<int64_t>(turns.file_rows(file));
    }
    estimated_segments = std::max<int64_t>(1, estimated_segments);

    // Phase 1: distinct turn texts. Identical turns are split and counted once and
    // weighted by how often they occur.
    // Turns are stretches of their files' texts, which the table keeps; the same texts
    // read with their comments blanked serve the sentences.
    StretchCountMap turn_counts;
    std::vector<BlankedText> file_texts;
    {
        size_t files_kept = 0;
        uint32_t text = 0;
        size_t start = 0;
        size_t end = 0;
        for (size_t p = 0; turns.next_stretch(start, end); ++p) {
            const bool checkpoint = p % TURN_TEST_INTERVAL == 0;
            if (checkpoint && watch.stop()) {
                return false;
            }
            if (turns.files_read() != files_kept) {
                files_kept = turns.files_read();
                text = turn_counts.add_text(turns.file_text());
                file_texts.push_back(turns.file_text());
            }
            turn_counts.add(text, start, end, 1);
            if (checkpoint) {
                watch.progress(std::min<int64_t>(TURN_PROGRESS_MAX,
                                                 truncated_ratio(static_cast<double>(p + 1) * TURN_PROGRESS_SCALE,
                                                                 static_cast<double>(estimated_segments))));
            }
        }
    }
    if (watch.stop()) {
        return false;
    }
    // Emitted whatever came before; it does not move the phase's own high-water mark.
    watch.progress(TURN_PROGRESS_SCALE, true);

    // Phase 2: sentences of the distinct turns.
    StretchCountMap sentence_counts(true);
    // At most this many distinct windows can come: the count table is sized once.
    size_t window_bound = 0;
    {
        int64_t total_turns = 0;
        for (const StretchCountMap::Stretch &turn : turn_counts) {
            total_turns += turn.count;
        }
        total_turns = std::max<int64_t>(1, total_turns);
        int64_t processed_turns = 0;
        size_t segment_position = 0;
        std::vector<uint32_t> sentence_texts(file_texts.size(), UINT32_MAX);
        for (const StretchCountMap::Stretch &turn : turn_counts) {
            const int64_t occurrences = turn.count;
            uint32_t &analysis_text = sentence_texts[turn.text];
            if (analysis_text == UINT32_MAX) {
                analysis_text = sentence_counts.add_text(file_texts[turn.text]);
            }
            sentence_counts.text(analysis_text).visit_stretch(turn.start, turn.end, [&](const auto &units) {
                for_each_sentence(units, turn.start, turn.end, [&](size_t start, size_t end) {
                    if (sentence_counts.add(analysis_text, start, end, occurrences)) {
                        window_bound += window_bound_of(units, start, end, static_cast<size_t>(width));
                    }
                });
            });
            processed_turns += occurrences;
            watch.progress(std::min<int64_t>(
                SENTENCE_PROGRESS_MAX,
                TURN_PROGRESS_SCALE + truncated_ratio(static_cast<double>(processed_turns) * SENTENCE_PROGRESS_SPAN,
                                                      static_cast<double>(total_turns))));
            if (segment_position % DISTINCT_TURN_TEST_INTERVAL == 0 && watch.stop()) {
                return false;
            }
            ++segment_position;
        }
        turn_counts = StretchCountMap();
        file_texts.clear();
    }
    const int64_t total_sentences = std::max<int64_t>(1, static_cast<int64_t>(sentence_counts.size()));

    // Phase 3: windows of n words of the distinct sentences.
    SequenceCountMap &counts = out.counts;
    counts.reserve(std::min(window_bound / 2, MAXIMUM_RESERVED_WINDOWS));
    WordIds word_ids;
    CaptureTokenIds token_ids;
    std::vector<std::pair<SequenceKey, int64_t>> batch;
    batch.reserve(2 * WINDOW_CHUNK);
    std::vector<uint32_t> words;
    size_t r = 0;
    sentence_counts.release_lookup();
    for (const StretchCountMap::Stretch &sentence : sentence_counts) {
        const int64_t occurrences = sentence.count;
        if (r % DISTINCT_SENTENCE_TEST_INTERVAL == 0) {
            if (watch.stop()) {
                return false;
            }
            watch.progress(std::min<int64_t>(WINDOW_PROGRESS_MAX,
                                             SENTENCE_PROGRESS_MAX +
                                                 truncated_ratio(static_cast<double>(r + 1) * WINDOW_PROGRESS_SPAN,
                                                                 static_cast<double>(total_sentences))));
        }
        ++r;

        words.clear();
        const bool long_sentence = sentence.size() > LONG_SENTENCE_CHARACTERS;
        bool cancelled = false;
        sentence_counts.text(sentence.text).visit_stretch(sentence.start, sentence.end, [&](const auto &units) {
            size_t t = 0;
            word_pattern.mark_aware_pattern.for_each_units(
                units,
                [&](const text_processing::TokenMatch &match) {
                    if (long_sentence && t % LONG_SENTENCE_TOKEN_TEST_INTERVAL == 0 && watch.stop()) {
                        cancelled = true;
                        return false;
                    }
                    ++t;
                    const uint32_t id = word_ids.id_of(units, match.start, match.end);
                    if (id != WordIds::NO_WORD) {
                        words.push_back(id);
                    }
                    return true;
                },
                sentence.start, sentence.end);
        });
        if (cancelled) {
            return false;
        }
        // Every sentence enters the stream, also one shorter than a sequence or without
        // words (the index leaves out the empty ones).
        if (capture_vocabulary != nullptr && out.sentences) {
            capture_sentence(*capture_vocabulary, out.sentences, word_ids, token_ids, words, occurrences);
        }

        if (words.size() < static_cast<size_t>(width)) {
            continue;
        }
        const size_t window_count = words.size() - static_cast<size_t>(width) + 1;
        // Windows wait in a batch of up to one chunk, which the count table takes at
        // once; nothing reads the table before the scan ends, and a cancellation drops
        // it, so the delay shows nowhere.
        for (size_t chunk = 0; chunk < window_count; chunk += WINDOW_CHUNK) {
            const size_t chunk_end = std::min(window_count, chunk + WINDOW_CHUNK);
            for (size_t w = chunk; w < chunk_end; ++w) {
                SequenceKey key;
                std::copy_n(words.begin() + static_cast<std::ptrdiff_t>(w), width, key.ids.begin());
                batch.emplace_back(key, occurrences);
            }
            if (batch.size() >= WINDOW_CHUNK) {
                counts.add_all(batch);
                batch.clear();
            }
            if (watch.stop()) {
                return false;
            }
        }
    }
    counts.add_all(batch);
    out.words = word_ids.take_words();
    return true;
}

// The scope's files cut into runs of whole files of about equal rows, in order: at most
// `parts` runs, each of at least `minimum_rows` rows but the last. Gives each run's first
// file, then the file count.
std::vector<size_t> part_bounds(const SequenceTurnIterator &turns, size_t parts, size_t minimum_rows)
{
    size_t total = 0;
    for (size_t file = 0; file < turns.file_count(); ++file) {
        total += turns.file_rows(file);
    }
    const size_t target = std::max<size_t>({1, minimum_rows, (total + parts - 1) / std::max<size_t>(1, parts)});
    std::vector<size_t> bounds{0};
    size_t rows = 0;
    for (size_t file = 0; file < turns.file_count(); ++file) {
        rows += turns.file_rows(file);
        if (rows >= target && file + 1 < turns.file_count()) {
            bounds.push_back(file + 1);
            rows = 0;
        }
    }
    if (rows < minimum_rows && bounds.size() > 1) {
        bounds.pop_back();  // too little left for a thread: the run before takes it
    }
    bounds.push_back(turns.file_count());
    return bounds;
}

// The first three code points of a word in one integer, each plus one so that a shorter
// word comes first: words whose prefixes differ are in the order of their prefixes, so
// most comparisons of words read no text.
uint64_t order_prefix(std::u32string_view word)
{
    uint64_t prefix = 0;
    for (size_t i = 0; i < 3; ++i) {
        prefix = prefix << 21 | (i < word.size() ? static_cast<uint64_t>(word[i]) + 1 : 0);
    }
    return prefix;
}

// A part's words made ready, on its own thread, for merging with the other parts: put in
// code-point order, so that the merge reads them one after the other.
void prepare_for_merge(PartCounts &part)
{
    const WordArena &words = part.words;
    std::vector<std::pair<uint64_t, uint32_t>> order(words.size());
    for (size_t id = 0; id < words.size(); ++id) {
        order[id] = {order_prefix(words[id]), static_cast<uint32_t>(id)};
    }
    // std::u32string_view compares char32_t values: code-point order.
    std::sort(order.begin(), order.end(), [&words](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : words[a.second] < words[b.second];
    });
    part.word_order.resize(words.size());
    part.word_prefixes.resize(words.size());
    part.sorted_words.resize(words.size());
    for (size_t i = 0; i < order.size(); ++i) {
        part.word_prefixes[i] = order[i].first;
        part.word_order[i] = order[i].second;
        part.sorted_words[i] = words[order[i].second];
    }
}

// A part's sequences dealt into shards by a hash of their words' numbers, so that equal
// sequences of any part meet in one shard.
void deal_into_shards(PartCounts &part, const std::vector<uint32_t> &numbers, int width, size_t shards)
{
    part.shard_entries.assign(shards, {});
    for (size_t position = 0; position < part.counts.size(); ++position) {
        const SequenceKey &key = part.counts[position].first;
        uint64_t hash = 0x243F6A8885A308D3ULL;
        for (int i = 0; i < width; ++i) {
            hash = (hash ^ numbers[key.ids[static_cast<size_t>(i)]]) * 0x9E3779B97F4A7C15ULL;
            hash ^= hash >> 29;
        }
        part.shard_entries[static_cast<size_t>(hash % shards)].push_back(static_cast<uint32_t>(position));
    }
}

// The words of the parts at positions [begin[part], end[part]) of their sorted words, in
// code-point order and each once, into `words`: each of those ids' place among them into
// `ranks`.
void merge_word_range(std::vector<PartCounts> &parts, const std::vector<size_t> &begin, const std::vector<size_t> &end,
                      std::vector<std::u32string> &words, std::vector<std::vector<uint32_t>> &ranks)
{
    // The parts whose next word is least on top; ties go to the earlier part.
    std::vector<size_t> next = begin;
    const auto head = [&](size_t part) { return parts[part].sorted_words[next[part]]; };
    const auto after = [&](size_t a, size_t b) {
        const uint64_t prefix_a = parts[a].word_prefixes[next[a]];
        const uint64_t prefix_b = parts[b].word_prefixes[next[b]];
        if (prefix_a != prefix_b) {
            return prefix_a > prefix_b;
        }
        const int order = head(a).compare(head(b));
        return order > 0 || (order == 0 && a > b);
    };
    std::vector<size_t> heap;
    size_t most = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
        if (begin[part] < end[part]) {
            heap.push_back(part);
        }
        most += end[part] - begin[part];
    }
    // Room for the range's words were they all distinct, so the words are not moved as
    // the list grows; what equal words leave unused is never touched.
    words.reserve(most);
    std::make_heap(heap.begin(), heap.end(), after);
    uint64_t last_prefix = 0;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), after);
        const size_t part = heap.back();
        const uint32_t id = parts[part].word_order[next[part]];
        const uint64_t prefix = parts[part].word_prefixes[next[part]];
        const std::u32string_view word = head(part);
        if (words.empty() || prefix != last_prefix || words.back() != word) {
            words.emplace_back(word);
            last_prefix = prefix;
        }
        ranks[part][id] = static_cast<uint32_t>(words.size() - 1);
        if (++next[part] < end[part]) {
            std::push_heap(heap.begin(), heap.end(), after);
        } else {
            heap.pop_back();
        }
    }
}

// The parts' words in code-point order, each once, into `words`, merged from the parts'
// own sorted words: per part, each of its ids' rank among them. The words are cut into
// ranges at words of the largest part, which are merged on `threads` threads and then
// joined. The parts' words are freed.
std::vector<std::vector<uint32_t>> merge_words(std::vector<PartCounts> &parts, std::vector<std::u32string> &words,
                                               size_t threads)
{
    std::vector<std::vector<uint32_t>> ranks(parts.size());
    size_t largest = 0;
    size_t total = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
        ranks[part].resize(parts[part].words.size());
        total += parts[part].words.size();
        if (parts[part].words.size() > parts[largest].words.size()) {
            largest = part;
        }
    }
    constexpr size_t WORDS_PER_RANGE = 16384;
    const size_t range_count =
        parts.empty() ? 1 : std::max<size_t>(1, std::min(4 * std::max<size_t>(1, threads), total / WORDS_PER_RANGE));
    // Range r holds the words from the r-th cut on, up to the next; equal words share a
    // range, since every part's words are cut at the first word not below the cut.
    std::vector<std::u32string_view> cuts;
    for (size_t r = 1; r < range_count; ++r) {
        cuts.push_back(parts[largest].sorted_words[r * parts[largest].sorted_words.size() / range_count]);
    }
    std::vector<std::vector<size_t>> bounds(range_count + 1, std::vector<size_t>(parts.size(), 0));
    for (size_t part = 0; part < parts.size(); ++part) {
        const std::vector<std::u32string_view> &sorted = parts[part].sorted_words;
        for (size_t r = 0; r < cuts.size(); ++r) {
            bounds[r + 1][part] =
                static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), cuts[r]) - sorted.begin());
        }
        bounds[range_count][part] = sorted.size();
    }
    std::vector<std::vector<std::u32string>> merged(range_count);
    analysis_index::parallel_items(
        range_count, [&](size_t r) { merge_word_range(parts, bounds[r], bounds[r + 1], merged[r], ranks); }, threads);
    std::vector<size_t> offsets(range_count + 1, 0);
    for (size_t r = 0; r < range_count; ++r) {
        offsets[r + 1] = offsets[r] + merged[r].size();
    }
    words.resize(offsets[range_count]);
    analysis_index::parallel_items(
        range_count,
        [&](size_t r) {
            std::move(merged[r].begin(), merged[r].end(), words.begin() + static_cast<std::ptrdiff_t>(offsets[r]));
            std::vector<std::u32string>().swap(merged[r]);
            if (offsets[r] == 0) {
                return;
            }
            for (size_t part = 0; part < parts.size(); ++part) {
                const std::vector<uint32_t> &order = parts[part].word_order;
                for (size_t position = bounds[r][part]; position < bounds[r + 1][part]; ++position) {
                    ranks[part][order[position]] += static_cast<uint32_t>(offsets[r]);
                }
            }
        },
        threads);
    analysis_index::parallel_items(parts.size(), [&parts](size_t part) {
        parts[part].words = WordArena();
        std::vector<std::u32string_view>().swap(parts[part].sorted_words);
        std::vector<uint32_t>().swap(parts[part].word_order);
        std::vector<uint64_t>().swap(parts[part].word_prefixes);
    });
    return ranks;
}

// One table of the parts' counts, as one reading of all their files in order would have
// counted them, a sequence where the earliest part holding it first met it, over the
// words' ranks, given per part as `numbers` (see merge_words). The shards are counted on
// threads of their own.
void merge_parts(std::vector<PartCounts> &parts, int width, size_t shards,
                 std::shared_ptr<std::vector<std::u32string>> words, const std::vector<std::vector<uint32_t>> &numbers,
                 SequenceCountTable &table)
{
    analysis_index::parallel_items(
        parts.size(), [&](size_t part) { deal_into_shards(parts[part], numbers[part], width, shards); }, shards);
    std::vector<size_t> first_entry(parts.size() + 1, 0);
    for (size_t part = 0; part < parts.size(); ++part) {
        first_entry[part + 1] = first_entry[part] + parts[part].counts.size();
    }
    // Each distinct sequence lands at the position of its first sight among all the
    // parts' entries; positions no sequence took keep a count of 0.
    std::vector<SequenceCountMap::Entry> placed(first_entry.back());
    analysis_index::parallel_items(
        shards,
        [&](size_t shard) {
            size_t expected = 0;
            for (const PartCounts &part : parts) {
                expected += part.shard_entries[shard].size();
            }
            SequenceCountMap counts;
            counts.reserve(expected);
            std::vector<size_t> positions;
            std::vector<size_t> batch_positions;
            std::vector<std::pair<SequenceKey, int64_t>> batch;
            batch.reserve(WINDOW_CHUNK);
            const auto add_batch = [&] {
                counts.add_all(batch, [&](size_t i) { positions.push_back(batch_positions[i]); });
                batch.clear();
                batch_positions.clear();
            };
            for (size_t part = 0; part < parts.size(); ++part) {
                const std::vector<uint32_t> &part_numbers = numbers[part];
                for (const uint32_t local : parts[part].shard_entries[shard]) {
                    const SequenceCountMap::Entry &entry = parts[part].counts[local];
                    SequenceKey key;
                    for (int i = 0; i < width; ++i) {
                        key.ids[static_cast<size_t>(i)] = part_numbers[entry.first.ids[static_cast<size_t>(i)]];
                    }
                    batch.emplace_back(key, entry.second);
                    batch_positions.push_back(first_entry[part] + local);
                    if (batch.size() == WINDOW_CHUNK) {
                        add_batch();
                    }
                }
            }
            add_batch();
            for (size_t i = 0; i < counts.size(); ++i) {
                placed[positions[i]] = counts[i];
            }
        },
        shards);
    analysis_index::parallel_items(parts.size(), [&parts](size_t part) { parts[part] = PartCounts(); });
    parts.clear();
    for (const SequenceCountMap::Entry &entry : placed) {
        if (entry.second != 0) {
            table.counts.append_distinct(entry.first, entry.second);
        }
    }
    table.vocabulary = std::move(words);
}

// Counts each part on one of `threads` threads while the calling thread reports their
// progress, weighed by their rows, and asks `cancelled` whether to stop, which the
// counting threads cannot see for themselves (an interruption of the caller's thread).
// False when told to stop.
bool count_on_threads(const SequenceTurnIterator &turns, const std::vector<size_t> &bounds, size_t threads, int width,
                      const text_processing::AdaptiveWordPattern &word_pattern,
                      const analysis_index::SequenceVocabulary *capture_vocabulary, const CancelEvent &cancel,
                      const std::function<bool()> &cancelled, const std::function<void(int64_t)> &advance,
                      std::vector<PartCounts> &parts)
{
    class HelperWatch : public PartWatch {
    public:
        HelperWatch(const std::atomic<bool> &stopping, const CancelEvent &cancel, std::atomic<int64_t> &progress)
            : stopping_(stopping), cancel_(cancel), progress_(progress)
        {
        }
        bool stop() override { return stopping_.load(std::memory_order_relaxed) || cancel_.is_set(); }
        void progress(int64_t value, bool again) override
        {
            if (!again && value > progress_.load(std::memory_order_relaxed)) {
                progress_.store(value, std::memory_order_relaxed);
            }
        }

    private:
        const std::atomic<bool> &stopping_;
        const CancelEvent &cancel_;
        std::atomic<int64_t> &progress_;
    };
    const size_t part_count = parts.size();
    std::vector<std::atomic<int64_t>> progress(part_count);
    std::vector<double> weights(part_count);
    double total_weight = 0;
    for (size_t part = 0; part < part_count; ++part) {
        progress[part].store(0);
        for (size_t file = bounds[part]; file < bounds[part + 1]; ++file) {
            weights[part] += static_cast<double>(turns.file_rows(file));
        }
        total_weight += weights[part];
    }
    std::atomic<bool> stopping{false};
    bool counted = false;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable finished;
    std::thread helpers([&] {
        try {
            analysis_index::parallel_items(
                part_count,
                [&](size_t part) {
                    HelperWatch watch(stopping, cancel, progress[part]);
                    if (count_part(turns.files_between(bounds[part], bounds[part + 1]), width, word_pattern,
                                   capture_vocabulary, watch, parts[part])) {
                        prepare_for_merge(parts[part]);
                    }
                },
                threads);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> guard(mutex);
        counted = true;
        finished.notify_all();
    });
    {
        std::unique_lock<std::mutex> guard(mutex);
        while (!finished.wait_for(guard, std::chrono::milliseconds(PART_WATCH_MILLISECONDS), [&] { return counted; })) {
            guard.unlock();
            if (cancelled()) {
                stopping = true;
            } else {
                double done = 0;
                for (size_t part = 0; part < part_count; ++part) {
                    done += weights[part] * static_cast<double>(progress[part].load(std::memory_order_relaxed));
                }
                advance(static_cast<int64_t>(done / std::max(1.0, total_weight)));
            }
            guard.lock();
        }
    }
    helpers.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return !stopping;
}

// The parts' captured sentences in part order into one capture, abandoned when any part
// abandoned its own.
void merge_captured_sentences(std::vector<PartCounts> &parts, std::optional<analysis_index::SentenceCounts> &capture)
{
    for (const PartCounts &part : parts) {
        if (!part.sentences) {
            capture.reset();
        }
    }
    for (PartCounts &part : parts) {
        if (capture) {
            for (const auto &[sentence, occurrences] : *part.sentences) {
                (*capture)[sentence] += occurrences;
            }
        }
        part.sentences.reset();
    }
}

}  // namespace

void SequenceAnalysisMixin::process_sequences()
{
    sequence_stream_capture_.reset();
    if (_process_indexed_sequences()) {
        return;
    }
    const int width = std::clamp(ngram_size, 1, MAXIMUM_SEQUENCE_LENGTH);
    const text_processing::AdaptiveWordPattern &sequence_word_pattern =
        text_processing::word_pattern(keep_apostrophe_forms);
    const bool capturing = sequence_stream_capture_ && sequence_stream_capture_->sentences;
    const analysis_index::SequenceVocabulary *capture_vocabulary =
        capturing ? sequence_stream_capture_->vocabulary.get() : nullptr;

    const SequenceTurnIterator turns = iter_sequence_turns(file_names_to_search, speaker_names_to_search);
    const size_t threads = sequence_threads > 0 ? sequence_threads : analysis_index::usable_cores();
    const std::vector<size_t> bounds = part_bounds(turns, threads > 1 ? 2 * threads : 1, sequence_part_rows);
    const size_t part_count = bounds.size() - 1;
    std::vector<PartCounts> parts(part_count);
    if (capturing) {
        for (PartCounts &part : parts) {
            part.sentences.emplace();
        }
    }

    int last_progress = -1;
    const auto advance_progress = [this, &last_progress](int64_t value) {
        const int progress = static_cast<int>(value);
        if (progress > last_progress) {
            report_sequence_progress(progress);
            last_progress = progress;
        }
    };
    SequenceCountTable table;
    table.width = width;
    if (part_count == 1) {
        // One part counts on the calling thread, which reports as it goes.
        class CallingThreadWatch : public PartWatch {
        public:
            CallingThreadWatch(SequenceAnalysisMixin &run, const std::function<void(int64_t)> &advance)
                : run_(run), advance_(advance)
            {
            }
            bool stop() override { return run_.finish_cancelled_sequence_work(); }
            void progress(int64_t value, bool again) override
            {
                if (again) {
                    run_.report_sequence_progress(static_cast<int>(value));
                } else {
                    advance_(value);
                }
            }

        private:
            SequenceAnalysisMixin &run_;
            const std::function<void(int64_t)> &advance_;
        };
        const std::function<void(int64_t)> advance = advance_progress;
        CallingThreadWatch watch(*this, advance);
        if (!count_part(turns.files_between(0, turns.file_count()), width, sequence_word_pattern, capture_vocabulary,
                        watch, parts.front())) {
            return;
        }
        table.counts = std::move(parts.front().counts);
        table.vocabulary = std::make_shared<const std::vector<std::u32string>>(parts.front().words.to_strings());
    } else {
        if (!count_on_threads(
                turns, bounds, threads, width, sequence_word_pattern, capture_vocabulary, sequence_cancel_event_,
                [this] { return finish_cancelled_sequence_work(); }, advance_progress, parts) ||
            finish_cancelled_sequence_work()) {
            return;
        }
        if (capturing) {
            merge_captured_sentences(parts, sequence_stream_capture_->sentences);
        }
        auto words = std::make_shared<std::vector<std::u32string>>();
        std::vector<std::vector<uint32_t>> ranks = merge_words(parts, *words, threads);
        if (packs_into_one_integer(width, words->size())) {
            // Ordered straight from the parts' counts, which are never merged into one table.
            std::vector<RankedPartCounts> ranked(part_count);
            for (size_t part = 0; part < part_count; ++part) {
                ranked[part].counts = &parts[part].counts;
                ranked[part].ranks = std::move(ranks[part]);
            }
            int64_t total = 0;
            std::optional<OrderedSequences> ordered = order_part_counts(ranked, std::move(words), width, threads, total,
                                                                        [this] { return sequence_cancel_requested(); });
            analysis_index::parallel_items(parts.size(), [&parts](size_t part) { parts[part] = PartCounts(); });
            parts.clear();
            if (!ordered || finish_cancelled_sequence_work()) {
                finish_cancelled_sequence_work();
                return;
            }
            advance_progress(WINDOW_PROGRESS_MAX);
            store_captured_stream();
            const auto unique = static_cast<int64_t>(ordered->size());
            publish_ordered_sequences(std::move(*ordered), unique, total,
                                      sequence_stream_capture_ ? sequence_stream_capture_->index : nullptr);
            return;
        }
        merge_parts(parts, width, threads, std::move(words), ranks, table);
        advance_progress(WINDOW_PROGRESS_MAX);
    }
    if (capturing && part_count == 1) {
        sequence_stream_capture_->sentences = std::move(parts.front().sentences);
    }
    parts.clear();
    if (finish_cancelled_sequence_work()) {
        return;
    }
    store_captured_stream();
    if (part_count == 1) {
        table.ranks = code_point_ranks(*table.vocabulary);
    }
    _publish_sequence_counts(std::move(table), sequence_stream_capture_ ? sequence_stream_capture_->index : nullptr);
}

// --- Indexed path -------------------------------------------------------------------------

analysis_index::CorpusWordIndexPtr SequenceAnalysisMixin::_available_word_count_index() { return word_count_index; }

bool index_supports(const analysis_index::CorpusWordIndex &index, const analysis_index::CacheKey &cache_key,
                    const std::optional<QStringList> &speaker_names)
{
    if (cache_key != index.cache_key()) {
        return false;
    }
    return !speaker_names || speaker_names->isEmpty() || index.has_file_speaker_counts();
}

bool SequenceAnalysisMixin::_process_indexed_sequences()
{
    const analysis_index::CorpusWordIndexPtr index = _available_word_count_index();
    if (!index || !index_supports(*index, word_list_baseline_cache_key, speaker_names_to_search)) {
        return false;
    }
    const std::vector<QString> files = scope_file_names(file_names_to_search);
    const std::vector<std::u32string> speakers = scope_speaker_names(speaker_names_to_search);
    // The index keys a scope by its case-folded speaker codes, while turns are selected
    // by the code exactly as written: a selection that folding changes could be answered
    // with another selection's sentences, so it is neither answered from nor recorded
    // into a stream.
    for (const std::u32string &speaker : speakers) {
        if (unicode::casefold(speaker) != speaker) {
            return false;
        }
    }
    const analysis_index::SequenceScopeKey key = analysis_index::CorpusWordIndex::sequence_scope_key(files, speakers);
    {
        const std::lock_guard<std::recursive_mutex> lock(index->lock());
        if (!index->sequence_scope_streams().contains(key)) {
            SequenceStreamCapture capture;
            capture.index = index;
            record_index_state(*index, capture);
            capture.sentences.emplace();
            sequence_stream_capture_ = std::move(capture);
            return false;
        }
    }
    if (finish_cancelled_sequence_work()) {
        return true;
    }
    const int width = std::clamp(ngram_size, 1, MAXIMUM_SEQUENCE_LENGTH);
    std::optional<analysis_index::SentenceCounts> counts;
    analysis_index::SequenceVocabularyPtr vocabulary;
    {
        // The vocabulary is taken in the same hold as the counts, so an edit between the
        // two can never decode the ids with another vocabulary.
        const std::lock_guard<std::recursive_mutex> lock(index->lock());
        vocabulary = index->sequence_vocabulary();
        counts = index->sequence_counts_for_scope(
            width, files, speakers, [this] { return sequence_cancel_requested(); },
            [this](int64_t position, int64_t total) {
                report_sequence_progress(static_cast<int>(std::min<int64_t>(
                    WINDOW_PROGRESS_MAX,
                    SENTENCE_PROGRESS_MAX + truncated_ratio(static_cast<double>(position) * WINDOW_PROGRESS_SPAN,
                                                            static_cast<double>(std::max<int64_t>(1, total))))));
            });
    }
    if (!counts) {
        if (sequence_cancel_requested()) {
            finish_cancelled_sequence_work();
            return true;
        }
        return false;
    }
    _publish_sequence_counts(count_table_of(*counts, vocabulary, width), index);
    return true;
}

void SequenceAnalysisMixin::store_captured_stream()
{
    if (!sequence_stream_capture_ || !sequence_stream_capture_->sentences) {
        return;
    }
    SequenceStreamCapture &capture = *sequence_stream_capture_;
    analysis_index::CorpusWordIndex &index = *capture.index;
    const std::lock_guard<std::recursive_mutex> lock(index.lock());
    SequenceStreamCapture now;
    record_index_state(index, now);
    if (!same_index_state(capture, now) || now.cache_key != word_list_baseline_cache_key) {
        capture.sentences.reset();  // the corpus changed under the scan: drop the capture
        return;
    }
    index.store_sequence_scope_stream(*capture.sentences, scope_file_names(file_names_to_search),
                                      scope_speaker_names(speaker_names_to_search));
    capture.sentences.reset();
}

// --- Ordering -----------------------------------------------------------------------------

std::optional<OrderedSequences> SequenceAnalysisMixin::sort_sequence_counts(const SequenceCountTable &table) const
{
    return order_sequence_counts(table, [this] { return sequence_cancel_requested(); });
}

// --- Publishing ---------------------------------------------------------------------------

SequenceRows::SequenceRows(OrderedSequences ordered, std::shared_ptr<const std::vector<QString>> words, int64_t total)
    : ordered_(std::move(ordered)), words_(std::move(words)), total_(total)
{
}

QString SequenceRows::sequence(size_t row) const
{
    const SequenceKey key = ordered_.key(row);
    const size_t width = static_cast<size_t>(ordered_.width());
    int length = ordered_.width() - 1;
    for (size_t i = 0; i < width; ++i) {
        length += (*words_)[key.ids[i]].size();
    }
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    for (size_t i = 0; i < width; ++i) {
        if (i > 0) {
            *out++ = QLatin1Char(' ');
        }
        const QString &word = (*words_)[key.ids[i]];
        out = std::copy(word.constData(), word.constData() + word.size(), out);
    }
    return text;
}

double SequenceRows::per_thousand(size_t row) const
{
    return total_ > 0 ? static_cast<double>(frequency(row)) * 1000.0 / static_cast<double>(total_) : 0.0;
}

void SequenceAnalysisMixin::_publish_sequence_counts(SequenceCountTable table,
                                                     analysis_index::CorpusWordIndexPtr vocabulary_index)
{
    table.counts.release_lookup();
    int64_t total = 0;
    for (const auto &entry : table.counts) {
        total += entry.second;
    }
    std::optional<OrderedSequences> ordered = sort_sequence_counts(table);
    if (!ordered) {
        finish_cancelled_sequence_work();
        return;
    }
    const int64_t unique = static_cast<int64_t>(table.counts.size());
    table.counts.clear();
    publish_ordered_sequences(std::move(*ordered), unique, total, std::move(vocabulary_index));
}

void SequenceAnalysisMixin::publish_ordered_sequences(OrderedSequences ordered, int64_t unique, int64_t total,
                                                      analysis_index::CorpusWordIndexPtr vocabulary_index)
{
    auto view = std::make_shared<SequencePreparedView>();
    view->minimum_frequency = sequence_minimum_frequency;
    view->word_filter = sequence_word_filter;
    view->filter_mode = sequence_filter_mode;
    view->word_count_index = std::move(vocabulary_index);
    const SequenceFilterMatcher matcher(sequence_word_filter, sequence_filter_mode);
    // Band by band: a band below the minimum frequency shows nothing, and without a word
    // filter a band above it shows every row, so only a filter reads the rows one by one.
    const std::vector<std::pair<size_t, int64_t>> &bands = ordered.bands();
    const auto band_end = [&](size_t band) { return band + 1 < bands.size() ? bands[band + 1].first : ordered.size(); };
    if (matcher.passes_everything()) {
        size_t shown = 0;
        for (size_t band = 0; band < bands.size(); ++band) {
            shown += bands[band].second >= sequence_minimum_frequency ? band_end(band) - bands[band].first : 0;
        }
        view->visible_indices.reserve(shown);
    }
    for (size_t band = 0; band < bands.size(); ++band) {
        const size_t begin = bands[band].first;
        const size_t end = band_end(band);
        if (bands[band].second < sequence_minimum_frequency) {
            continue;
        }
        for (size_t position = begin; position < end; ++position) {
            if (position % ROW_TEST_INTERVAL == 0 && finish_cancelled_sequence_work()) {
                return;
            }
            if (matcher.passes_everything() || matcher.matches(ordered.sequence_text(position))) {
                view->visible_indices.push_back(static_cast<uint32_t>(position));
            }
        }
    }
    if (finish_cancelled_sequence_work()) {
        return;
    }

    // Every word of a large vocabulary is made a QString here: a block of words a thread.
    const std::vector<std::u32string> &sorted_words = *ordered.words();
    auto words = std::make_shared<std::vector<QString>>(sorted_words.size());
    constexpr size_t words_per_block = 16384;
    analysis_index::parallel_items((sorted_words.size() + words_per_block - 1) / words_per_block, [&](size_t block) {
        const size_t end = std::min(sorted_words.size(), (block + 1) * words_per_block);
        for (size_t i = block * words_per_block; i < end; ++i) {
            (*words)[i] = qstring_from_code_points(sorted_words[i]);
        }
    });
    auto rows = std::make_shared<const SequenceRows>(std::move(ordered), std::move(words), total);
    report_sequence_progress(PUBLISHED_PROGRESS);
    report_sequence_attributes(unique, total, std::move(view), std::move(rows));
}

}  // namespace veldran::sequence_analysis
