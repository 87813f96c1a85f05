/*
 * Turns transcript text into units: comments are masked, the text is cut into pieces that no word
 * sequence may cross, speaker codes are masked, and a window of n words slides over the tokens of
 * each piece. These steps are written twice, once run straight into a counter and once as an
 * iterator that polls for cancellation, so a change to one must be made in the other. Cuts are
 * found on text whose codes are still readable but applied to the fully masked text, so both masks
 * must keep its length. The scope iterator chains one segment iterator after another over a shared
 * unit source, which keeps ids comparable between segments.
 */
#include "analysis/word_list/word_list_units.h"
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_counting.h"
#include "analysis/word_list/word_list_internal.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/python_text.h"

namespace veldran::word_list_analysis {
namespace {

constexpr bool is_sentence_end(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }

// Closing quotation marks and brackets that may follow a sentence end.
constexpr bool is_closer(char32_t c)
{
    return c == U'"' || c == 0x201D || c == 0x2019 || c == U'\'' || c == U')' || c == U']';
}

// Walks the text once; each cut closes the piece at piece_start and opens the next after the
// removed stretch. "Hi. Yes" has its stop at 2 and its next word at 4, so cut(2, 4) leaves [0, 2)
// and [4, 7).
template <typename Units>
std::vector<std::pair<size_t, size_t>> split_units(const Units &units,
                                                   const std::vector<text_processing::SpeakerCodeSpan> &codes)
{
    std::vector<std::pair<size_t, size_t>> pieces;
    const size_t n = units.size;
    size_t piece_start = 0;
    size_t code = 0;
    size_t i = 0;
    auto cut = [&](size_t removed_begin, size_t removed_end) {
        pieces.emplace_back(piece_start, removed_begin);
        piece_start = removed_end;
    };
    while (i < n) {
        // The index only moves forward, so the spans must come in ascending order.
        while (code < codes.size() && codes[code].end <= i) {
            ++code;
        }
        // The test is strict: a position exactly at a code's start goes on, so that its opening
        // bracket can still make the cut below.
        if (code < codes.size() && codes[code].start < i) {
            // Inside a speaker code: its text is no sentence, and a cut here would let
            // the halves of the code escape its mask.
            i = codes[code].end;
            continue;
        }
        const char32_t c = units[i];
        if (is_sentence_end(c)) {
            size_t j = i;
            while (j < n && is_sentence_end(units[j])) {
                ++j;
            }
            const size_t dots_end = j;
            while (j < n && is_closer(units[j])) {
                ++j;
            }
            size_t k = j;
            while (k < n && py::is_space(units[k])) {
                ++k;
            }
            // White space is required for a cut: "3.14" stays whole, and so does a full stop that
            // ends the segment.
            if (k > j) {
                cut(i, k);
                i = k;
            } else {
                // Every later start inside the same run of sentence ends fails alike.
                i = dots_end;
            }
            continue;
        }
        if (c == U'\n') {
            size_t j = i;
            while (j < n && units[j] == U'\n') {
                ++j;
            }
            // The whole run is one cut, so "a\n\nb" gives [0, 1) and [3, 4) with no empty piece
            // between.
            cut(i, j);
            i = j;
            continue;
        }
        if (c == U'[') {
            size_t j = i + 1;
            // The search stops at a line feed, so a bracket left open on its line makes no cut.
            while (j < n && units[j] != U']' && units[j] != U'\n') {
                ++j;
            }
            // "Hi. [A] yes" is first cut at (2, 4) and then here at (4, 4), which adds the empty
            // piece [4, 4) and leaves "[A] yes" as the next one.
            if (j < n && units[j] == U']' && j > i + 1) {
                // An empty cut before a non-empty code: the code heads the next piece.
                cut(i, i);
            }
        }
        ++i;
    }
    // Added even when empty, so the result is never empty; open_next_piece relies on this to tell
    // whether it has been set up.
    pieces.emplace_back(piece_start, n);
    return pieces;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> split_unit_pieces(const CodePointText &segment)
{
    const std::vector<text_processing::SpeakerCodeSpan> codes =
        text_processing::SPEAKER_CODE_PATTERN.find_spans(segment);
    return segment.visit([&](const auto &units) { return split_units(units, codes); });
}

// Takes the apostrophe setting as a parameter and touches no owner, unlike the iterator, which
// reads it from the owner's settings.
void count_segment_units(const CodePointText &segment, bool keep_apostrophe_forms, detail::UnitSource &source,
                         detail::UnitCounter &counter)
{
    // As WordListUnitIterator::open_next_piece and next_id read a segment.
    const int n = source.n();
    const CodePointText commentless = text_processing::mask_parenthetical_comments(segment);
    const std::vector<std::pair<size_t, size_t>> pieces =
        n == 1 ? std::vector<std::pair<size_t, size_t>>{{0, segment.size()}} : split_unit_pieces(commentless);
    const CodePointText masked = text_processing::mask_speaker_codes(commentless);
    const auto &patterns = text_processing::word_pattern(keep_apostrophe_forms);
    // Room for the longest sequence: n must lie between 1 and 4.
    detail::UnitId window[4] = {};
    for (const auto &[start, end] : pieces) {
        text_processing::TokenIterator tokens = patterns.finditer(masked, start, end);
        // Starts empty for each piece, so no unit spans a cut and a piece with fewer than n words
        // gives none.
        int window_size = 0;
        text_processing::TokenMatch token;
        while (tokens.next(token)) {
            const std::int64_t word =
                masked.visit([&](const auto &units) { return source.word_of(units, token.start, token.end); });
            if (word < 0) {
                continue;
            }
            // With n = 2 and words a b c, the full window [a, b] shifts to [b] and then takes c,
            // giving [b, c]. With n = 1 nothing is copied and the one slot is overwritten.
            if (window_size == n) {
                std::copy(window + 1, window + n, window);
                --window_size;
            }
            window[window_size++] = static_cast<detail::UnitId>(word);
            if (window_size == n) {
                counter.add(source.unit_of(window));
            }
        }
    }
}

WordListUnitIterator::WordListUnitIterator(WordListAnalysisMixin &owner, CodePointText segment)
    : WordListUnitIterator(owner, std::move(segment), owner.new_unit_source())
{
}

// n_ is read through the source_ member, the parameter having been moved from, so source_ must be
// declared before n_ in the class. The owner is held by plain pointer and must outlive the
// iterator.
WordListUnitIterator::WordListUnitIterator(WordListAnalysisMixin &owner, CodePointText segment,
                                           std::shared_ptr<detail::UnitSource> source)
    : owner_(&owner), segment_(std::move(segment)), source_(std::move(source)), n_(source_->n())
{
}

bool WordListUnitIterator::open_next_piece()
{
    // True only on the first call: the set-up leaves at least one piece, and next_piece_ moves
    // past 0 straight after.
    if (next_piece_ == 0 && pieces_.empty()) {
        // Masked once for the whole segment: a comment or a code is never cut apart by the
        // pieces, so none of its words can escape the mask.
        const CodePointText commentless = text_processing::mask_parenthetical_comments(segment_);
        // A window of one word never joins neighbours, so single words need no cuts.
        if (n_ == 1) {
            pieces_.emplace_back(0, segment_.size());
        } else {
            pieces_ = split_unit_pieces(commentless);
        }
        segment_ = text_processing::mask_speaker_codes(commentless);
    }
    if (next_piece_ >= pieces_.size()) {
        return false;
    }
    const auto [start, end] = pieces_[next_piece_++];
    tokens_ = text_processing::word_pattern(owner_->word_list_settings().keep_apostrophe_forms)
                  .finditer(segment_, start, end);
    token_position_ = 0;
    window_size_ = 0;
    in_piece_ = true;
    return true;
}

// The window keeps its words between calls, so each call resumes where the last unit ended. Once
// done_ is set, every later call returns false.
bool WordListUnitIterator::next_id(detail::UnitId &unit)
{
    if (done_) {
        return false;
    }
    for (;;) {
        if (!in_piece_ && !open_next_piece()) {
            done_ = true;
            return false;
        }
        text_processing::TokenMatch token;
        if (!tokens_.next(token)) {
            in_piece_ = false;
            continue;
        }
        // Polls at tokens 0, 512, 1024 and so on of each piece. Tokens that count as no word are
        // included, so a long stretch of them cannot hold up a cancellation.
        if (token_position_ % 512 == 0) {
            if (owner_->finish_cancelled_word_list_work()) {
                done_ = true;
                // Tells a stopped run from an exhausted segment, which the scope iterator needs to
                // know.
                cancelled_ = true;
                return false;
            }
            owner_->yield_processor();
        }
        ++token_position_;
        // A token that counts as no word leaves the window alone, so its neighbours
        // become adjacent.
        const std::int64_t word =
            segment_.visit([&](const auto &units) { return source_->word_of(units, token.start, token.end); });
        if (word < 0) {
            continue;
        }
        if (window_size_ == n_) {
            std::copy(window_ + 1, window_ + n_, window_);
            --window_size_;
        }
        window_[window_size_++] = static_cast<detail::UnitId>(word);
        if (window_size_ == n_) {
            unit = source_->unit_of(window_);
            return true;
        }
    }
}

bool WordListUnitIterator::next(Unit &unit)
{
    detail::UnitId id = 0;
    if (!next_id(id)) {
        return false;
    }
    unit = source_->unit(id);
    return true;
}

// A null source is replaced here by a new one, so that every segment iterator shares the same
// source.
WordListScopeUnitIterator::WordListScopeUnitIterator(WordListAnalysisMixin &owner, WordListSegmentIterator segments,
                                                     std::shared_ptr<detail::UnitSource> source)
    : owner_(&owner), segments_(std::move(segments)), source_(source ? std::move(source) : owner.new_unit_source())
{
}

bool WordListScopeUnitIterator::next_id(detail::UnitId &unit)
{
    for (;;) {
        if (units_ && units_->next_id(unit)) {
            return true;
        }
        // units_ is kept, so later calls end here too and open no further segment.
        if (units_ && units_->cancelled()) {
            // The rest of the scope would only poll its way to the end.
            return false;
        }
        SourcedSegment segment;
        if (!segments_.next(segment)) {
            units_.reset();
            return false;
        }
        // Replaces the finished iterator. A segment too short for a unit simply sends the loop on
        // to the next.
        units_.emplace(*owner_, std::move(segment.text), source_);
    }
}

bool WordListScopeUnitIterator::next(Unit &unit)
{
    detail::UnitId id = 0;
    if (!next_id(id)) {
        return false;
    }
    unit = source_->unit(id);
    return true;
}

WordListUnitIterator WordListAnalysisMixin::iter_word_list_units_from_segment(const CodePointText &segment)
{
    return WordListUnitIterator(*this, segment);
}

WordListScopeUnitIterator WordListAnalysisMixin::iter_word_list_units(const std::optional<QStringList> &file_names,
                                                                      const std::optional<QStringList> &speaker_names)
{
    return WordListScopeUnitIterator(*this, iter_word_list_segments_with_sources(file_names, speaker_names));
}

// Cancellation ends the loop just as the end of the scope does, so the list may then hold only the
// units read so far.
std::vector<Unit> WordListAnalysisMixin::word_list_units(const std::optional<QStringList> &file_names,
                                                         const std::optional<QStringList> &speaker_names)
{
    std::vector<Unit> units;
    WordListScopeUnitIterator iterator = iter_word_list_units(file_names, speaker_names);
    Unit unit;
    while (iterator.next(unit)) {
        units.push_back(unit);
    }
    return units;
}

}  // namespace veldran::word_list_analysis
