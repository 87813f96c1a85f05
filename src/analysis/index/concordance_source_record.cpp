/*
 * Builds the record of a source text: its lines joined into one code point text, with line starts,
 * line numbers and the speaker codes found in a masked copy. Offsets count code points of the
 * joined text and are held in 32 bits, hence the size checks before narrowing. Token positions are
 * either stored arrays or a rule that computes them on request. Speaker codes are kept as numbers
 * into a list of distinct codes, and their QString forms are made on first request and cached
 * under a mutex.
 */
#include "analysis/index/concordance_source_record.h"

#include "analysis/text/packed_token_spans.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace veldran::analysis_index {

namespace tp = text_processing;

// Both members share one empty array, so neither is null. ends_ is copied from starts_, which
// therefore has to be declared first.
TokenPositions::TokenPositions() : starts_(std::make_shared<const OffsetArray>()), ends_(starts_) {}

TokenPositions::TokenPositions(OffsetArray starts, OffsetArray ends)
    : starts_(std::make_shared<const OffsetArray>(std::move(starts))),
      ends_(std::make_shared<const OffsetArray>(std::move(ends)))
{
}

// Keeps only the rule and leaves both pointers null, so the tokens have to be read through
// arrays().
TokenPositions TokenPositions::of_text(bool keep_apostrophe_forms)
{
    TokenPositions positions;
    positions.derived_ = true;
    positions.keep_apostrophe_forms_ = keep_apostrophe_forms;
    positions.starts_.reset();
    positions.ends_.reset();
    return positions;
}

// Stored arrays are handed out shared, but derived ones are tokenised anew on each call, so a
// caller with many reads does well to keep the result.
TokenArrays TokenPositions::arrays(const CodePointText &text) const
{
    if (!derived_) {
        return {starts_, ends_};
    }
    detail::check_offsets_fit(text.size());
    auto starts = std::make_shared<OffsetArray>();
    auto ends = std::make_shared<OffsetArray>();
    tp::for_each_word_token(
        text,
        [&](const tp::TokenMatch &token) {
            starts->push_back(static_cast<std::uint32_t>(token.start));
            ends->push_back(static_cast<std::uint32_t>(token.end));
        },
        keep_apostrophe_forms_, true);
    return {std::move(starts), std::move(ends)};
}

namespace {

// Past this many distinct codes a new code is found through the lookup table.
constexpr std::size_t scanned_codes = 16;

std::size_t code_hash(std::u32string_view code) { return std::hash<std::u32string_view>()(code); }

}  // namespace

SpeakerCodeList::SpeakerCodeList(const std::vector<std::u32string> &codes)
{
    codes_.reserve(codes.size());
    for (const std::u32string &code : codes) {
        push_back(code);
    }
    shrink_to_fit();
}

// Numbers follow first appearance: codes A, B, A get 0, 1, 0. A short list is scanned from its
// newest code backwards.
std::uint32_t SpeakerCodeList::number_of(std::u32string_view code)
{
    if (lookup_.empty()) {
        for (std::size_t i = distinct_.size(); i-- > 0;) {
            if (distinct_[i] == code) {
                return static_cast<std::uint32_t>(i);
            }
        }
        if (distinct_.size() < scanned_codes) {
            distinct_.emplace_back(code);
            return static_cast<std::uint32_t>(distinct_.size() - 1);
        }
    } else {
        const std::size_t mask = lookup_.size() - 1;
        // Slots hold the number plus one because zero marks a free slot; reaching a free slot
        // proves the code is new.
        for (std::size_t i = code_hash(code) & mask; lookup_[i] != 0; i = (i + 1) & mask) {
            if (distinct_[lookup_[i] - 1] == code) {
                return lookup_[i] - 1;
            }
        }
    }
    distinct_.emplace_back(code);
    // In a list built from empty, the 17th distinct code makes a table of 64 slots and the 33rd
    // doubles it, as 66 exceeds 64. Refilling places every code, the new one included, so only the
    // other branch inserts it singly.
    if (distinct_.size() * 2 > lookup_.size()) {
        lookup_.assign(std::max<std::size_t>(64, lookup_.size() * 2), 0);
        const std::size_t mask = lookup_.size() - 1;
        for (std::size_t number = 0; number < distinct_.size(); ++number) {
            std::size_t i = code_hash(distinct_[number]) & mask;
            while (lookup_[i] != 0) {
                i = (i + 1) & mask;
            }
            lookup_[i] = static_cast<std::uint32_t>(number + 1);
        }
    } else {
        const std::size_t mask = lookup_.size() - 1;
        std::size_t i = code_hash(code) & mask;
        while (lookup_[i] != 0) {
            i = (i + 1) & mask;
        }
        lookup_[i] = static_cast<std::uint32_t>(distinct_.size());
    }
    return static_cast<std::uint32_t>(distinct_.size() - 1);
}

void SpeakerCodeList::push_back(std::u32string_view code) { codes_.push_back(number_of(code)); }

// Swapping with an empty vector frees the table's memory, which clear() would keep.
void SpeakerCodeList::shrink_to_fit()
{
    codes_.shrink_to_fit();
    distinct_.shrink_to_fit();
    // The lookup only serves additions; a finished list is read by position.
    std::vector<std::uint32_t>().swap(lookup_);
}

std::vector<std::u32string> SpeakerCodeList::to_vector() const { return std::vector<std::u32string>(begin(), end()); }

bool operator==(const SpeakerCodeList &a, const SpeakerCodeList &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const SpeakerCodeList &a, const std::vector<std::u32string> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Takes nothing from the source and drops its own strings. As of() compares only lengths, strings
// kept here could pass for those of another list of equal length.
SpeakerNameStrings &SpeakerNameStrings::operator=(const SpeakerNameStrings &)
{
    std::lock_guard<std::mutex> lock(mutex_);
    names_.reset();
    return *this;
}

SpeakerNameStrings &SpeakerNameStrings::operator=(SpeakerNameStrings &&) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    names_.reset();
    return *this;
}

// The lock is held through the conversion, so a second thread waits and then shares the same list.
// A list already handed out outlives a reset of the cache.
std::shared_ptr<const SpeakerNameStrings::Names> SpeakerNameStrings::of(const SpeakerCodeList &codes) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (names_ && names_->size() == codes.size()) {
        return names_;
    }
    // Each distinct code is converted once and every position shares its string.
    std::vector<QString> converted;
    converted.reserve(codes.distinct().size());
    for (const std::u32string &code : codes.distinct()) {
        converted.push_back(qstring_from_code_points(code));
    }
    auto names = std::make_shared<Names>();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        names->push_back(converted[codes.number(i)]);
    }
    names->shrink_to_fit();
    names_ = std::move(names);
    return names_;
}

// Tokens are compared last because derived ones must be computed. Stored and derived positions are
// equal when their arrays come out the same.
bool operator==(const ConcordanceSourceRecord &a, const ConcordanceSourceRecord &b)
{
    if (a.text != b.text || a.line_starts != b.line_starts || a.line_numbers != b.line_numbers ||
        a.speaker_starts != b.speaker_starts || a.speaker_names != b.speaker_names) {
        return false;
    }
    if (a.token_positions.derived() && b.token_positions.derived() &&
        a.token_positions.keep_apostrophe_forms() == b.token_positions.keep_apostrophe_forms()) {
        return true;  // same text, same rule
    }
    const TokenArrays x = a.token_arrays();
    const TokenArrays y = b.token_arrays();
    return *x.starts == *y.starts && *x.ends == *y.ends;
}

namespace detail {

// A size of exactly 4294967295 still passes. No offset exceeds the text's size, so one check
// covers them all.
void check_offsets_fit(std::size_t text_size)
{
    if (text_size > std::numeric_limits<std::uint32_t>::max()) {
        throw tp::OverflowError("unsigned int is greater than maximum");
    }
}

// The added one is the newline after a line, so "ab", "" and "c" start at 0, 3 and 4. Lengths
// count code points, so a surrogate pair counts once.
OffsetArray line_starts_of(const std::vector<QString> &source_lines)
{
    OffsetArray starts;
    starts.reserve(source_lines.size());
    std::size_t offset = 0;
    for (const QString &line : source_lines) {
        check_offsets_fit(offset);
        starts.push_back(static_cast<std::uint32_t>(offset));
        offset += code_point_length(line) + 1;
    }
    return starts;
}

}  // namespace detail

// Newlines go only between lines, never after the last, which is the layout line_starts_of counts
// on.
CodePointText join_source_lines(const std::vector<QString> &source_lines)
{
    int size = 0;
    for (const QString &line : source_lines) {
        size += line.size() + 1;
    }
    QString joined;
    joined.reserve(size);
    bool first = true;
    for (const QString &line : source_lines) {
        if (!first) {
            joined += QLatin1Char('\n');
        }
        first = false;
        joined += line;
    }
    return CodePointText(joined);
}

SourceRecordPtr build_concordance_source_record(const std::vector<QString> &source_lines,
                                                std::vector<std::int64_t> line_numbers)
{
    CodePointText text = join_source_lines(source_lines);
    detail::check_offsets_fit(text.size());
    return build_concordance_source_record(std::move(text), detail::line_starts_of(source_lines),
                                           std::move(line_numbers));
}

// The line starts must already belong to the joined text; they are not checked against it.
SourceRecordPtr build_concordance_source_record(CodePointText joined, OffsetArray line_starts,
                                                std::vector<std::int64_t> line_numbers)
{
    auto record = std::make_shared<ConcordanceSourceRecord>();
    record->text = std::move(joined);
    detail::check_offsets_fit(record->text.size());
    record->line_starts = std::move(line_starts);
    record->line_numbers = std::move(line_numbers);
    // Masking hides codes inside parenthetical comments. The offsets found are stored as offsets
    // of the unmasked text, so masking must keep every position.
    const CodePointText masked = tp::mask_parenthetical_comments(record->text);
    tp::SPEAKER_CODE_PATTERN.for_each(masked, [&](const tp::SpeakerCodeSpan &code) {
        // Both lists grow together, so equal positions belong together. The start is that of the
        // whole code, the name only its inner part.
        record->speaker_starts.push_back(static_cast<std::uint32_t>(code.start));
        record->speaker_names.push_back(masked.to_utf32(code.inner_start(), code.inner_end() - code.inner_start()));
    });
    record->speaker_names.shrink_to_fit();
    return record;
}

}  // namespace veldran::analysis_index
