#pragma once

// The transcript of one text file in the shape a concordance needs: the whole text as one
// string, where each line and each speaker code begins, the transcript line numbers, the
// speaker codes as written, and where every word token begins and ends. From a match
// offset a reader finds its line, line number, speaker and context without the corpus.
//
// Two forms share the layout: the full record, whose token positions are the word tokens
// of the text, and the light record, whose token arrays are empty (cheap to build for
// contexts measured in characters). Records are immutable once built and handed out as
// shared pointers; the index replaces, moves or drops them, never changes one.
//
// Offsets count code points of `text` and fit unsigned 32 bits.

#include "analysis/corpus/speaker_name_array.h"
#include "base/code_point_text.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::analysis_index {

using OffsetArray = std::vector<std::uint32_t>;
using OffsetArrayPtr = std::shared_ptr<const OffsetArray>;

// The start and end offsets of a record's word tokens, parallel arrays in text order.
struct TokenArrays {
    OffsetArrayPtr starts;
    OffsetArrayPtr ends;
};

// Where a record's word tokens are. A record read from a cache file holds them as arrays;
// a full record that the index built itself holds only the apostrophe rule and finds them
// again in its text when asked, which keeps a large corpus's records near the size of its
// text: the tokens are exactly those that iter_word_tokens finds with masking on.
class TokenPositions {
public:
    // Empty arrays: the light form.
    TokenPositions();
    // Stored arrays; both must have the same length.
    TokenPositions(OffsetArray starts, OffsetArray ends);
    // The word tokens of the record's text under the apostrophe rule.
    static TokenPositions of_text(bool keep_apostrophe_forms);

    bool derived() const { return derived_; }
    bool keep_apostrophe_forms() const { return keep_apostrophe_forms_; }

    // The arrays: the stored ones, or the tokens of `text` found now.
    TokenArrays arrays(const CodePointText &text) const;

private:
    bool derived_ = false;
    bool keep_apostrophe_forms_ = false;
    OffsetArrayPtr starts_;
    OffsetArrayPtr ends_;
};

// The speaker codes of one text in text order, as written. A transcript names a handful of
// speakers in thousands of codes, so each distinct code is stored once and every position
// holds a number: a few bytes per code instead of a whole string. Reads like a vector of
// strings.
class SpeakerCodeList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::u32string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::u32string *;
        using reference = const std::u32string &;

        const_iterator() = default;
        const_iterator(const SpeakerCodeList *list, std::size_t position) : list_(list), position_(position) {}
        reference operator*() const { return (*list_)[position_]; }
        pointer operator->() const { return &(*list_)[position_]; }
        const_iterator &operator++()
        {
            ++position_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator copy = *this;
            ++position_;
            return copy;
        }
        const_iterator &operator--()
        {
            --position_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator copy = *this;
            --position_;
            return copy;
        }
        const_iterator &operator+=(difference_type n)
        {
            position_ = static_cast<std::size_t>(static_cast<difference_type>(position_) + n);
            return *this;
        }
        const_iterator &operator-=(difference_type n) { return *this += -n; }
        const_iterator operator+(difference_type n) const { return const_iterator(*this) += n; }
        const_iterator operator-(difference_type n) const { return const_iterator(*this) -= n; }
        difference_type operator-(const const_iterator &other) const
        {
            return static_cast<difference_type>(position_) - static_cast<difference_type>(other.position_);
        }
        reference operator[](difference_type n) const { return *(*this + n); }
        bool operator==(const const_iterator &other) const { return position_ == other.position_; }
        bool operator!=(const const_iterator &other) const { return position_ != other.position_; }
        bool operator<(const const_iterator &other) const { return position_ < other.position_; }
        bool operator>(const const_iterator &other) const { return position_ > other.position_; }
        bool operator<=(const const_iterator &other) const { return position_ <= other.position_; }
        bool operator>=(const const_iterator &other) const { return position_ >= other.position_; }

    private:
        const SpeakerCodeList *list_ = nullptr;
        std::size_t position_ = 0;
    };

    SpeakerCodeList() = default;
    // From codes in text order (implicit, so that a decoded array assigns directly).
    SpeakerCodeList(const std::vector<std::u32string> &codes);  // NOLINT(google-explicit-constructor)

    std::size_t size() const { return codes_.size(); }
    bool empty() const { return codes_.empty(); }
    const std::u32string &operator[](std::size_t i) const { return distinct_[codes_[i]]; }
    const std::u32string &at(std::size_t i) const { return distinct_[codes_.at(i)]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, codes_.size()); }
    // The distinct codes, each once, in order of first appearance.
    const std::vector<std::u32string> &distinct() const { return distinct_; }
    // The position in distinct() of the code at position i.
    std::uint32_t number(std::size_t i) const { return codes_[i]; }

    void reserve(std::size_t count) { codes_.reserve(count); }
    void push_back(std::u32string_view code);
    // Gives back the spare capacity of a finished list.
    void shrink_to_fit();

    std::vector<std::u32string> to_vector() const;

    friend bool operator==(const SpeakerCodeList &a, const SpeakerCodeList &b);
    friend bool operator!=(const SpeakerCodeList &a, const SpeakerCodeList &b) { return !(a == b); }
    friend bool operator==(const SpeakerCodeList &a, const std::vector<std::u32string> &b);
    friend bool operator!=(const SpeakerCodeList &a, const std::vector<std::u32string> &b) { return !(a == b); }

private:
    std::uint32_t number_of(std::u32string_view code);

    std::vector<std::u32string> distinct_;
    std::vector<std::uint32_t> codes_;  // by position: an index into distinct_
    // Open addressing over distinct_ (number + 1, 0 free), made once a text has more
    // distinct codes than a short scan should pass.
    std::vector<std::uint32_t> lookup_;
};

// The speaker codes of a record as QStrings, made on first use and then shared by every
// search that reads the record: converting them per search costs more than the rest of a
// search over an index. A copied or assigned record makes its own again.
class SpeakerNameStrings {
public:
    using Names = SpeakerNameArray;

    SpeakerNameStrings() = default;
    SpeakerNameStrings(const SpeakerNameStrings &) {}
    SpeakerNameStrings(SpeakerNameStrings &&) noexcept {}
    SpeakerNameStrings &operator=(const SpeakerNameStrings &);
    SpeakerNameStrings &operator=(SpeakerNameStrings &&) noexcept;

    // The codes converted, parallel to `codes`; any thread.
    std::shared_ptr<const Names> of(const SpeakerCodeList &codes) const;

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const Names> names_;
};

struct ConcordanceSourceRecord {
    // The lines joined with one line feed between consecutive lines, unmasked.
    CodePointText text;
    // One entry per line: the offset of its first character (0, then the previous start
    // plus the previous line's length plus 1).
    OffsetArray line_starts;
    // One entry per line, parallel to line_starts: the transcript line number as given.
    std::vector<std::int64_t> line_numbers;
    // The offset of the opening bracket of every speaker code outside comments, ascending.
    OffsetArray speaker_starts;
    // Parallel to speaker_starts: the text between the brackets, as written (comment
    // characters inside the brackets read as spaces).
    SpeakerCodeList speaker_names;
    TokenPositions token_positions;
    SpeakerNameStrings speaker_name_strings;

    TokenArrays token_arrays() const { return token_positions.arrays(text); }
    // speaker_names as QStrings; equal codes share one string.
    std::shared_ptr<const SpeakerNameArray> speaker_name_qstrings() const
    {
        return speaker_name_strings.of(speaker_names);
    }

    // Same text, lines, speakers and token offsets, however the tokens are held.
    friend bool operator==(const ConcordanceSourceRecord &a, const ConcordanceSourceRecord &b);
    friend bool operator!=(const ConcordanceSourceRecord &a, const ConcordanceSourceRecord &b) { return !(a == b); }
};

using SourceRecordPtr = std::shared_ptr<const ConcordanceSourceRecord>;

// The lines joined with line feeds; a null QString (a missing line) counts as empty.
CodePointText join_source_lines(const std::vector<QString> &source_lines);

// The light record of one text: text, line starts, the given line numbers copied, and the
// speaker codes found in the comment-masked text; empty token arrays. Fails with
// OverflowError when an offset does not fit 32 bits. Pure: any thread, no lock.
SourceRecordPtr build_concordance_source_record(const std::vector<QString> &source_lines,
                                                std::vector<std::int64_t> line_numbers);
// The same from lines already joined, with where each starts: the record shares the text
// (a corpus segment's, say) instead of holding a copy.
SourceRecordPtr build_concordance_source_record(CodePointText joined, OffsetArray line_starts,
                                                std::vector<std::int64_t> line_numbers);

// Building blocks shared with the text partitions.
namespace detail {
// Line starts of the lines as joined; OverflowError past 32 bits.
OffsetArray line_starts_of(const std::vector<QString> &source_lines);
// Checks that every offset into a text of this many code points fits 32 bits.
void check_offsets_fit(std::size_t text_size);
}  // namespace detail

}  // namespace veldran::analysis_index
