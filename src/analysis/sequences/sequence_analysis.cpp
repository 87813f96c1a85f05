#include "analysis/sequences/sequence_analysis.h"

#include "analysis/sequences/speaker_statistics.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/python_text.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <functional>
#include <queue>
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

// Ordering and publishing constants.
constexpr size_t GROUPING_TEST_INTERVAL = 1024;
constexpr size_t SORT_CHUNK = 8192;
constexpr size_t MERGE_TEST_INTERVAL = 256;
constexpr size_t ROW_TEST_INTERVAL = 512;

// int(numerator / denominator) with the division taken in floating point.
int64_t truncated_ratio(double numerator, double denominator)
{
    return static_cast<int64_t>(numerator / denominator);
}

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

constexpr bool is_sentence_punctuation(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }

constexpr bool is_sentence_closer(char32_t c)
{
    return c == U'"' || c == 0x201D || c == 0x2019 || c == U'\'' || c == U')' || c == U']';
}

// Cuts a text at every sentence end: one or more of . ! ?, any closing quotes or brackets,
// then whitespace (all of it belongs to the end) or the end of the text. The ends belong
// to no sentence; f(start, end) receives each non-empty piece between them.
template <typename Units, typename F>
void for_each_sentence(const Units &units, F &&f)
{
    const size_t n = units.size;
    size_t piece_start = 0;
    size_t i = 0;
    while (i < n) {
        if (!is_sentence_punctuation(units[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && is_sentence_punctuation(units[j])) {
            ++j;
        }
        size_t k = j;
        while (k < n && is_sentence_closer(units[k])) {
            ++k;
        }
        if (k < n && !py::is_space(units[k])) {
            // No end starts anywhere in this run of punctuation.
            i = j;
            continue;
        }
        while (k < n && py::is_space(units[k])) {
            ++k;
        }
        if (i > piece_start) {
            f(piece_start, i);
        }
        piece_start = k;
        i = k;
    }
    if (n > piece_start) {
        f(piece_start, n);
    }
}

// The normalised words of the scan, each given a small id on first sight. Tokens are
// looked up as written first, so each distinct spelling is normalised once per run.
class WordIds {
public:
    static constexpr uint32_t NO_WORD = UINT32_MAX;

    WordIds() : words_(std::make_shared<std::vector<std::u32string>>()) {}

    template <typename Units>
    uint32_t id_of(const Units &units, size_t start, size_t end)
    {
        token_.clear();
        for (size_t i = start; i < end; ++i) {
            token_.push_back(units[i]);
        }
        if (const uint32_t *known = token_ids_.get(token_)) {
            return *known;
        }
        text_processing::normalize_word_into(token_, false, normalized_);
        uint32_t id = NO_WORD;  // a token that normalises to nothing is dropped
        if (!normalized_.empty()) {
            const auto [entry, added] = word_ids_.try_emplace(normalized_, static_cast<uint32_t>(words_->size()));
            if (added) {
                words_->push_back(normalized_);
            }
            id = entry->second;
        }
        token_ids_.try_emplace(token_, id);
        return id;
    }

    std::shared_ptr<std::vector<std::u32string>> words() const { return words_; }

private:
    OrderedMap<std::u32string, uint32_t> token_ids_;
    OrderedMap<std::u32string, uint32_t> word_ids_;
    std::shared_ptr<std::vector<std::u32string>> words_;
    std::u32string token_;
    std::u32string normalized_;
};

// Each id's position when the words are sorted by code point.
std::vector<uint32_t> code_point_ranks(const std::vector<std::u32string> &words)
{
    std::vector<uint32_t> order(words.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<uint32_t>(i);
    }
    std::sort(order.begin(), order.end(), [&words](uint32_t a, uint32_t b) { return words[a] < words[b]; });
    std::vector<uint32_t> ranks(words.size());
    for (size_t i = 0; i < order.size(); ++i) {
        ranks[order[i]] = static_cast<uint32_t>(i);
    }
    return ranks;
}

}  // namespace

// --- Count table --------------------------------------------------------------------------

std::u32string SequenceCountTable::sequence_text(const SequenceKey &key) const
{
    std::u32string text;
    for (int i = 0; i < width; ++i) {
        if (i > 0) {
            text.push_back(U' ');
        }
        text += (*vocabulary)[key.ids[static_cast<size_t>(i)]];
    }
    return text;
}

size_t StoredTextHash::operator()(const CodePointText &text) const
{
    return text.visit([&text](const auto &units) {
        const std::string_view bytes(reinterpret_cast<const char *>(units.data), text.memory_bytes());
        return std::hash<std::string_view>()(bytes) ^ static_cast<size_t>(text.width());
    });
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
    QString text;
    bool first = true;
    for (const CorpusTable::Segment *segment : files_[next_file_]) {
        for (const QString &line : segment->current_line) {
            if (!first) {
                text.append(QLatin1Char('\n'));
            }
            first = false;
            text.append(line);
        }
    }
    ++next_file_;
    source_ = CodePointText(text);
    // A code inside a comment is no marker.
    const CodePointText masked = text_processing::mask_parenthetical_comments(source_);
    markers_.clear();
    text_processing::SPEAKER_CODE_PATTERN.for_each(
        masked, [this](const text_processing::SpeakerCodeSpan &span) { markers_.emplace_back(span.start, span.end); });
    next_marker_ = 0;
    prefix_pending_ = true;
    return true;
}

bool SequenceTurnIterator::next(CodePointText &turn)
{
    for (;;) {
        if (prefix_pending_) {
            prefix_pending_ = false;
            const size_t end = markers_.empty() ? source_.size() : markers_.front().first;
            if ((!selection_ || prefix_selected_) && holds_non_space(source_, 0, end)) {
                turn = source_.substr(0, end);
                return true;
            }
        }
        while (next_marker_ < markers_.size()) {
            const auto [start, end] = markers_[next_marker_];
            ++next_marker_;
            if (selection_ && selected_codes_.count(source_.to_utf32(start + 1, end - start - 2)) == 0) {
                continue;  // the turn before still ended at this marker
            }
            const size_t turn_end = next_marker_ < markers_.size() ? markers_[next_marker_].first : source_.size();
            if (holds_non_space(source_, end, turn_end)) {
                turn = source_.substr(end, turn_end - end);
                return true;
            }
        }
        if (!load_next_file()) {
            source_ = CodePointText();
            markers_.clear();
            return false;
        }
    }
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
    TextCountMap turn_counts;
    {
        SequenceTurnIterator turns = iter_sequence_turns(file_names_to_search, speaker_names_to_search);
        CodePointText turn;
        for (size_t p = 0; turns.next(turn); ++p) {
            const bool checkpoint = p % TURN_TEST_INTERVAL == 0;
            if (checkpoint && finish_cancelled_sequence_work()) {
                return;
            }
            ++turn_counts[turn];
            if (checkpoint) {
                advance_progress(std::min<int64_t>(
                    TURN_PROGRESS_MAX, truncated_ratio(static_cast<double>(p + 1) * TURN_PROGRESS_SCALE,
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
    TextCountMap sentence_counts;
    {
        int64_t total_turns = 0;
        for (const auto &entry : turn_counts) {
            total_turns += entry.second;
        }
        total_turns = std::max<int64_t>(1, total_turns);
        int64_t processed_turns = 0;
        size_t segment_position = 0;
        for (const auto &[turn, occurrences] : turn_counts) {
            const CodePointText analysis_text = text_processing::mask_annotations(turn);
            analysis_text.visit([&](const auto &units) {
                for_each_sentence(units, [&](size_t start, size_t end) {
                    sentence_counts[analysis_text.substr(start, end - start)] += occurrences;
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
        turn_counts.clear();
    }
    const int64_t total_sentences = std::max<int64_t>(1, static_cast<int64_t>(sentence_counts.size()));

    // Phase 3: windows of n words of the distinct sentences.
    SequenceCountTable table;
    table.width = width;
    WordIds word_ids;
    std::vector<uint32_t> words;
    size_t r = 0;
    for (const auto &[sentence, occurrences] : sentence_counts) {
        if (r % DISTINCT_SENTENCE_TEST_INTERVAL == 0) {
            if (finish_cancelled_sequence_work()) {
                return;
            }
            advance_progress(std::min<int64_t>(
                WINDOW_PROGRESS_MAX,
                SENTENCE_PROGRESS_MAX + truncated_ratio(static_cast<double>(r + 1) * WINDOW_PROGRESS_SPAN,
                                                        static_cast<double>(total_sentences))));
        }
        ++r;

        words.clear();
        const bool long_sentence = sentence.size() > LONG_SENTENCE_CHARACTERS;
        bool cancelled = false;
        sentence.visit([&](const auto &units) {
            size_t t = 0;
            sequence_word_pattern.for_each(sentence, [&](const text_processing::TokenMatch &match) {
                if (long_sentence && t % LONG_SENTENCE_TOKEN_TEST_INTERVAL == 0 && finish_cancelled_sequence_work()) {
                    cancelled = true;
                    return false;
                }
                ++t;
                const uint32_t id = word_ids.id_of(units, match.start, match.end);
                if (id != WordIds::NO_WORD) {
                    words.push_back(id);
                }
                return true;
            });
        });
        if (cancelled) {
            return;
        }

        if (words.size() < static_cast<size_t>(width)) {
            continue;
        }
        const size_t window_count = words.size() - static_cast<size_t>(width) + 1;
        SequenceKey key;
        for (size_t chunk = 0; chunk < window_count; chunk += WINDOW_CHUNK) {
            const size_t chunk_end = std::min(window_count, chunk + WINDOW_CHUNK);
            for (size_t w = chunk; w < chunk_end; ++w) {
                std::copy_n(words.begin() + static_cast<std::ptrdiff_t>(w), width, key.ids.begin());
                table.counts[key] += occurrences;
            }
            if (finish_cancelled_sequence_work()) {
                return;
            }
        }
    }
    sentence_counts.clear();
    if (finish_cancelled_sequence_work()) {
        return;
    }
    table.vocabulary = word_ids.words();
    table.ranks = code_point_ranks(*table.vocabulary);
    _publish_sequence_counts(table);
}

// --- Ordering -----------------------------------------------------------------------------

std::optional<std::vector<SequencePair>> SequenceAnalysisMixin::sort_sequence_counts(
    const SequenceCountTable &table) const
{
    // Keys compare item by item by their words' code-point order; the ranks stand for the
    // words, so a sort key is a plain array of integers. Distinct keys never tie.
    struct SortItem {
        SequenceKey order;
        uint32_t entry = 0;
    };
    const auto before = [](const SortItem &a, const SortItem &b) { return a.order.ids < b.order.ids; };
    const auto sort_item = [&table](const SequencePair &pair, size_t entry) {
        SortItem item;
        item.entry = static_cast<uint32_t>(entry);
        for (int i = 0; i < table.width; ++i) {
            const uint32_t id = pair.first.ids[static_cast<size_t>(i)];
            item.order.ids[static_cast<size_t>(i)] = table.ranks.empty() ? id : table.ranks[id];
        }
        return item;
    };

    std::vector<SequencePair> entries;
    entries.reserve(table.counts.size());
    OrderedMap<int64_t, std::vector<uint32_t>> frequency_groups;
    size_t position = 0;
    for (const auto &entry : table.counts) {
        if (position % GROUPING_TEST_INTERVAL == 0 && sequence_cancel_requested()) {
            return std::nullopt;
        }
        frequency_groups[entry.second].push_back(static_cast<uint32_t>(entries.size()));
        entries.emplace_back(entry.first, entry.second);
        ++position;
    }
    std::vector<int64_t> frequencies;
    frequencies.reserve(frequency_groups.size());
    for (const auto &group : frequency_groups) {
        frequencies.push_back(group.first);
    }
    std::sort(frequencies.begin(), frequencies.end(), std::greater<>());

    std::vector<SequencePair> ordered;
    ordered.reserve(entries.size());
    std::vector<SortItem> items;
    for (const int64_t frequency : frequencies) {
        const std::vector<uint32_t> &band = frequency_groups.at(frequency);
        items.clear();
        items.reserve(band.size());
        for (const uint32_t entry : band) {
            items.push_back(sort_item(entries[entry], entry));
        }
        if (items.size() <= SORT_CHUNK) {
            std::stable_sort(items.begin(), items.end(), before);
            for (const SortItem &item : items) {
                ordered.push_back(entries[item.entry]);
            }
        } else {
            // Sorted in chunks so that a cancellation is seen after at most one chunk's
            // sort, then merged; on equal keys the earlier chunk would come first.
            std::vector<std::pair<size_t, size_t>> chunks;
            for (size_t start = 0; start < items.size(); start += SORT_CHUNK) {
                const size_t end = std::min(items.size(), start + SORT_CHUNK);
                std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(start),
                                 items.begin() + static_cast<std::ptrdiff_t>(end), before);
                chunks.emplace_back(start, end);
                if (sequence_cancel_requested()) {
                    return std::nullopt;
                }
            }
            // Heads of the chunks, least key first, then lowest chunk.
            const auto later = [&](const std::pair<size_t, size_t> &a, const std::pair<size_t, size_t> &b) {
                const SortItem &x = items[a.second];
                const SortItem &y = items[b.second];
                if (before(y, x)) {
                    return true;
                }
                if (before(x, y)) {
                    return false;
                }
                return a.first > b.first;
            };
            std::priority_queue<std::pair<size_t, size_t>, std::vector<std::pair<size_t, size_t>>, decltype(later)>
                heads(later);
            for (size_t c = 0; c < chunks.size(); ++c) {
                heads.emplace(c, chunks[c].first);
            }
            size_t merged = 0;
            while (!heads.empty()) {
                const auto [chunk, at] = heads.top();
                heads.pop();
                if (merged % MERGE_TEST_INTERVAL == 0 && sequence_cancel_requested()) {
                    return std::nullopt;
                }
                ordered.push_back(entries[items[at].entry]);
                ++merged;
                if (at + 1 < chunks[chunk].second) {
                    heads.emplace(chunk, at + 1);
                }
            }
        }
        if (sequence_cancel_requested()) {
            return std::nullopt;
        }
    }
    return ordered;
}

// --- Publishing ---------------------------------------------------------------------------

void SequenceAnalysisMixin::_publish_sequence_counts(const SequenceCountTable &table)
{
    int64_t total = 0;
    for (const auto &entry : table.counts) {
        total += entry.second;
    }
    const std::optional<std::vector<SequencePair>> ordered = sort_sequence_counts(table);
    if (!ordered) {
        finish_cancelled_sequence_work();
        return;
    }

    auto rows = std::make_shared<SequenceRows>();
    rows->reserve(ordered->size());
    auto view = std::make_shared<SequencePreparedView>();
    view->minimum_frequency = sequence_minimum_frequency;
    view->word_filter = sequence_word_filter;
    view->filter_mode = sequence_filter_mode;
    const SequenceFilterMatcher matcher(sequence_word_filter, sequence_filter_mode);

    // Each word converted once, rows joined from the converted words.
    std::vector<QString> word_texts(table.vocabulary ? table.vocabulary->size() : 0);
    std::vector<bool> converted(word_texts.size(), false);
    const QChar space(QLatin1Char(' '));
    for (size_t position = 0; position < ordered->size(); ++position) {
        if (position % ROW_TEST_INTERVAL == 0 && finish_cancelled_sequence_work()) {
            return;
        }
        const auto &[key, frequency] = (*ordered)[position];
        QString text;
        for (int i = 0; i < table.width; ++i) {
            const uint32_t id = key.ids[static_cast<size_t>(i)];
            if (!converted[id]) {
                word_texts[id] = qstring_from_code_points((*table.vocabulary)[id]);
                converted[id] = true;
            }
            if (i > 0) {
                text.append(space);
            }
            text.append(word_texts[id]);
        }
        const double per_thousand =
            total > 0 ? static_cast<double>(frequency) * 1000.0 / static_cast<double>(total) : 0.0;
        if (frequency >= sequence_minimum_frequency &&
            (matcher.passes_everything() || matcher.matches(table.sequence_text(key)))) {
            view->visible_indices.push_back(position);
        }
        rows->push_back(SequenceRow{std::move(text), frequency, per_thousand});
    }
    if (finish_cancelled_sequence_work()) {
        return;
    }
    report_sequence_progress(PUBLISHED_PROGRESS);
    report_sequence_attributes(static_cast<int64_t>(table.counts.size()), total, std::move(view), std::move(rows));
}

}  // namespace veldran::sequence_analysis
