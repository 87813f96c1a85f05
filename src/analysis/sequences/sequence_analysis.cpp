#include "analysis/sequences/sequence_analysis.h"

#include "analysis/sequences/speaker_statistics.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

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

// The normalised words of the scan, each given a small id on first sight. Tokens are
// looked up as written first, so each distinct spelling is normalised once per run. A
// spelling of up to SHORT_SPELLING characters lives inside its slot, one cache line, so
// looking it up reads one line and copies nothing; longer ones go to a map.
class WordIds {
public:
    static constexpr uint32_t NO_WORD = UINT32_MAX;

    WordIds() : words_(std::make_shared<std::vector<std::u32string>>()) { spellings_.resize(1024); }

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
        const size_t mask = spellings_.size() - 1;
        for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
            Spelling &spelling = spellings_[slot];
            if (spelling.length == 0) {
                break;
            }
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

    std::shared_ptr<std::vector<std::u32string>> words() const { return words_; }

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

    uint32_t word_id(const std::u32string &token)
    {
        text_processing::normalize_word_into(token, false, normalized_);
        if (normalized_.empty()) {
            return NO_WORD;  // a token that normalises to nothing is dropped
        }
        const auto [entry, added] = word_ids_.try_emplace(normalized_, static_cast<uint32_t>(words_->size()));
        if (added) {
            words_->push_back(normalized_);
        }
        return entry->second;
    }

    void insert(uint64_t hash, const std::u32string &token, uint32_t id)
    {
        if ((spelling_count_ + 1) * 2 > spellings_.size()) {
            std::vector<Spelling> old(spellings_.size() * 2);
            old.swap(spellings_);
            for (const Spelling &spelling : old) {
                if (spelling.length != 0) {
                    place(spelling);
                }
            }
        }
        Spelling spelling;
        spelling.hash = hash;
        spelling.id = id;
        spelling.length = static_cast<uint32_t>(token.size());
        std::copy(token.begin(), token.end(), spelling.text.begin());
        place(spelling);
        ++spelling_count_;
    }

    void place(const Spelling &spelling)
    {
        const size_t mask = spellings_.size() - 1;
        size_t slot = static_cast<size_t>(spelling.hash) & mask;
        while (spellings_[slot].length != 0) {
            slot = (slot + 1) & mask;
        }
        spellings_[slot] = spelling;
    }

    std::vector<Spelling> spellings_;
    size_t spelling_count_ = 0;
    OrderedMap<std::u32string, uint32_t> long_spellings_;
    OrderedMap<std::u32string, uint32_t> word_ids_;
    std::shared_ptr<std::vector<std::u32string>> words_;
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
            const std::u32string &text = (*word_ids.words())[word];
            const auto found = std::lower_bound(vocabulary.vocabulary.begin(), vocabulary.vocabulary.end(), text,
                                                [&vocabulary](analysis_index::WordId id, const std::u32string &value) {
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
void capture_sentence(SequenceStreamCapture &capture, const WordIds &word_ids, CaptureTokenIds &token_ids,
                      const std::vector<uint32_t> &words, int64_t occurrences)
{
    if (words.empty()) {
        return;
    }
    analysis_index::TokenIdSequence sentence;
    sentence.reserve(words.size());
    for (const uint32_t word : words) {
        const int64_t id = token_ids.token_id(word_ids, *capture.vocabulary, word);
        if (id < 0) {
            capture.sentences.reset();
            return;
        }
        sentence.push_back(id);
    }
    (*capture.sentences)[sentence] += occurrences;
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
        words->push_back(vocabulary->word(id));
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

bool SequenceTurnIterator::load_next_file()
{
    if (next_file_ >= files_.size()) {
        return false;
    }
    // Stored rows may be soft wraps of one line, so a file is one text and turns run
    // across its line feeds.
    size_t length = 0;
    for (const CorpusTable::Segment *segment : files_[next_file_]) {
        length += segment->text().size() + 1;
    }
    QString text;
    text.reserve(static_cast<int>(length));
    bool first = true;
    for (const CorpusTable::Segment *segment : files_[next_file_]) {
        if (!first) {
            text.append(QLatin1Char('\n'));
        }
        first = false;
        text.append(segment->text().to_qstring());
    }
    ++next_file_;
    file_text_ = BlankedText::comments_masked(CodePointText(text));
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

void SequenceAnalysisMixin::process_sequences()
{
    sequence_stream_capture_.reset();
    if (_process_indexed_sequences()) {
        return;
    }
    const int width = std::clamp(ngram_size, 1, MAXIMUM_SEQUENCE_LENGTH);
    const text_processing::AdaptiveWordPattern &sequence_word_pattern =
        text_processing::word_pattern(keep_apostrophe_forms);

    int64_t estimated_segments = 0;
    if (org_df) {
        if (file_names_to_search.isEmpty()) {
            estimated_segments = static_cast<int64_t>(org_df->row_count());
        } else {
            const QSet<QString> wanted(file_names_to_search.begin(), file_names_to_search.end());
            for (const CorpusTable::SegmentPtr &segment : org_df->segments()) {
                if (wanted.contains(segment->file_name)) {
                    estimated_segments += static_cast<int64_t>(segment->size());
                }
            }
        }
    }
    estimated_segments = std::max<int64_t>(1, estimated_segments);
    int last_progress = -1;
    const auto advance_progress = [this, &last_progress](int64_t value) {
        const int progress = static_cast<int>(value);
        if (progress > last_progress) {
            report_sequence_progress(progress);
            last_progress = progress;
        }
    };

    // Phase 1: distinct turn texts. Identical turns are split and counted once and
    // weighted by how often they occur.
    // Turns are stretches of their files' texts, which the table keeps; the same texts
    // read with their comments blanked serve the sentences.
    StretchCountMap turn_counts;
    std::vector<BlankedText> file_texts;
    {
        SequenceTurnIterator turns = iter_sequence_turns(file_names_to_search, speaker_names_to_search);
        size_t files_kept = 0;
        uint32_t text = 0;
        size_t start = 0;
        size_t end = 0;
        for (size_t p = 0; turns.next_stretch(start, end); ++p) {
            const bool checkpoint = p % TURN_TEST_INTERVAL == 0;
            if (checkpoint && finish_cancelled_sequence_work()) {
                return;
            }
            if (turns.files_read() != files_kept) {
                files_kept = turns.files_read();
                text = turn_counts.add_text(turns.file_text());
                file_texts.push_back(turns.file_text());
            }
            turn_counts.add(text, start, end, 1);
            if (checkpoint) {
                advance_progress(std::min<int64_t>(TURN_PROGRESS_MAX,
                                                   truncated_ratio(static_cast<double>(p + 1) * TURN_PROGRESS_SCALE,
                                                                   static_cast<double>(estimated_segments))));
            }
        }
    }
    if (finish_cancelled_sequence_work()) {
        return;
    }
    // Emitted whatever came before; it does not move the phase's own high-water mark.
    report_sequence_progress(TURN_PROGRESS_SCALE);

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
            sentence_counts.text(analysis_text).visit([&](const auto &units) {
                for_each_sentence(units, turn.start, turn.end, [&](size_t start, size_t end) {
                    if (sentence_counts.add(analysis_text, start, end, occurrences)) {
                        window_bound += window_bound_of(units, start, end, static_cast<size_t>(width));
                    }
                });
            });
            processed_turns += occurrences;
            advance_progress(std::min<int64_t>(
                SENTENCE_PROGRESS_MAX,
                TURN_PROGRESS_SCALE + truncated_ratio(static_cast<double>(processed_turns) * SENTENCE_PROGRESS_SPAN,
                                                      static_cast<double>(total_turns))));
            if (segment_position % DISTINCT_TURN_TEST_INTERVAL == 0 && finish_cancelled_sequence_work()) {
                return;
            }
            ++segment_position;
        }
        turn_counts = StretchCountMap();
        file_texts.clear();
    }
    const int64_t total_sentences = std::max<int64_t>(1, static_cast<int64_t>(sentence_counts.size()));

    // Phase 3: windows of n words of the distinct sentences.
    SequenceCountTable table;
    table.width = width;
    table.counts.reserve(std::min(window_bound / 2, MAXIMUM_RESERVED_WINDOWS));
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
            if (finish_cancelled_sequence_work()) {
                return;
            }
            advance_progress(std::min<int64_t>(WINDOW_PROGRESS_MAX,
                                               SENTENCE_PROGRESS_MAX +
                                                   truncated_ratio(static_cast<double>(r + 1) * WINDOW_PROGRESS_SPAN,
                                                                   static_cast<double>(total_sentences))));
        }
        ++r;

        words.clear();
        const bool long_sentence = sentence.size() > LONG_SENTENCE_CHARACTERS;
        bool cancelled = false;
        sentence_counts.text(sentence.text).visit([&](const auto &units) {
            size_t t = 0;
            sequence_word_pattern.mark_aware_pattern.for_each_units(
                units,
                [&](const text_processing::TokenMatch &match) {
                    if (long_sentence && t % LONG_SENTENCE_TOKEN_TEST_INTERVAL == 0 &&
                        finish_cancelled_sequence_work()) {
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
            return;
        }
        // Every sentence enters the stream, also one shorter than a sequence or without
        // words (the index leaves out the empty ones).
        if (sequence_stream_capture_ && sequence_stream_capture_->sentences) {
            capture_sentence(*sequence_stream_capture_, word_ids, token_ids, words, occurrences);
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
                table.counts.add_all(batch);
                batch.clear();
            }
            if (finish_cancelled_sequence_work()) {
                return;
            }
        }
    }
    table.counts.add_all(batch);
    batch = {};
    sentence_counts = StretchCountMap();
    if (finish_cancelled_sequence_work()) {
        return;
    }
    store_captured_stream();
    table.vocabulary = word_ids.words();
    table.ranks = code_point_ranks(*table.vocabulary);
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

    auto view = std::make_shared<SequencePreparedView>();
    view->minimum_frequency = sequence_minimum_frequency;
    view->word_filter = sequence_word_filter;
    view->filter_mode = sequence_filter_mode;
    view->word_count_index = std::move(vocabulary_index);
    const SequenceFilterMatcher matcher(sequence_word_filter, sequence_filter_mode);
    size_t band = 0;
    int64_t frequency = 0;
    for (size_t position = 0; position < ordered->size(); ++position) {
        if (position % ROW_TEST_INTERVAL == 0 && finish_cancelled_sequence_work()) {
            return;
        }
        while (band < ordered->bands().size() && ordered->bands()[band].first == position) {
            frequency = ordered->bands()[band++].second;
        }
        if (frequency >= sequence_minimum_frequency &&
            (matcher.passes_everything() || matcher.matches(ordered->sequence_text(position)))) {
            view->visible_indices.push_back(static_cast<uint32_t>(position));
        }
    }
    if (finish_cancelled_sequence_work()) {
        return;
    }

    auto words = std::make_shared<std::vector<QString>>();
    words->reserve(ordered->words()->size());
    for (const std::u32string &word : *ordered->words()) {
        words->push_back(qstring_from_code_points(word));
    }
    auto rows = std::make_shared<const SequenceRows>(std::move(*ordered), std::move(words), total);
    report_sequence_progress(PUBLISHED_PROGRESS);
    report_sequence_attributes(unique, total, std::move(view), std::move(rows));
}

}  // namespace veldran::sequence_analysis
