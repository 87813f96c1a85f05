#pragma once

// The two encodings of every blob in the word index cache file, and the JSON text they
// carry:
// - a compressed JSON blob: one JSON value as compact UTF-8 text (no whitespace, member
//   order kept, non-ASCII written raw, NaN and Infinity as bare words), zlib level 6;
// - a packed unsigned array: unsigned 32-bit items, 4 native (little-endian) bytes each,
//   zlib level 6; the empty array is the stream of zero bytes.
//
// A cache file is input the program did not necessarily write, so inflating is capped: a
// blob may inflate to at most inflate_limit() of its size, and a few kilobytes can never
// become gigabytes. Every failure to decode is a BlobError (or the ValueError and
// OverflowError the arrays use), which the readers of the file turn into "no index".

#include "analysis/index/word_table.h"
#include "base/error.h"
#include "base/python_json.h"

#include <QByteArray>
#include <QString>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::analysis_index {

// A blob that is not what it should be: not one complete zlib stream, too large once
// inflated, not UTF-8, not JSON, or not of the expected shape.
VELDRAN_DECLARE_ERROR(BlobError, Error);

// The most bytes a blob of this size may inflate to.
std::size_t inflate_limit(std::size_t compressed_size);

QByteArray compress_blob(std::string_view bytes);

// The same zlib stream with a full flush after every `section_bytes` of text: a reader
// that knows nothing of the sections inflates it as any other blob, while one that does
// can inflate the sections on several threads, since none refers back past its start.
// A short remainder joins the last whole section.
QByteArray compress_blob_in_sections(std::string_view bytes, std::size_t section_bytes);
// The same for the text that `pieces` make one after another, never joined.
QByteArray compress_blob_in_sections(const std::vector<std::string_view> &pieces, std::size_t section_bytes);

// The cache file's bundle text between two full flushes: small enough that a loader's
// threads share the sections out evenly and each section's text stays in the cache while
// it is read, large enough that the flushes cost next to nothing in size.
constexpr std::size_t bundle_section_bytes = std::size_t{1} << 20;

// That blob made a part at a time, so that its parts can share the caller's threads with
// other work rather than start threads of their own: make(i) for every i below parts(),
// on any threads and in any order, then blob() once. The pieces' text must outlive it.
class SectionedBlob {
public:
    SectionedBlob(std::vector<std::string_view> pieces, std::size_t section_bytes);

    std::size_t parts() const { return sections_ == 0 ? 1 : sections_ + 1; }
    void make(std::size_t part);
    QByteArray blob() const;

private:
    // The text from `at` on, `size` bytes: a view into one piece, or gathered into
    // `scratch` where it runs over from one piece into the next.
    std::string_view text_at(std::size_t at, std::size_t size, std::string &scratch) const;

    std::vector<std::string_view> pieces_;
    std::vector<std::size_t> starts_;  // where each piece begins in the whole text
    std::size_t section_bytes_;
    std::size_t sections_ = 0;  // none when the text is short enough to go whole
    std::vector<std::string> compressed_;
    QByteArray whole_;
    std::uint32_t check_ = 1;
};

// A run of a blob's bytes that may inflate on its own: it starts at the stream's start or
// just after a full flush marker. Markers are only candidates (the bytes may occur in
// compressed data by chance); inflate_section checks each section.
struct BlobSection {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The blob cut at flush markers into at most `wanted` sections of about equal size; one
// section when it holds no marker.
std::vector<BlobSection> blob_sections(const QByteArray &blob, std::size_t wanted);

// The same cuts made as a blob of a known size arrives from its start: every section but
// the last ends where blob_sections ends it, and the last runs to the end of the blob.
class SectionCuts {
public:
    SectionCuts(std::size_t blob_size, std::size_t wanted);
    // The blob's first `ready` bytes, at `bytes`, have arrived (`ready` only grows).
    void arrived(const char *bytes, std::size_t ready);
    const std::vector<BlobSection> &sections() const { return sections_; }

private:
    std::vector<BlobSection> sections_;
    std::size_t size_;
    std::size_t share_ = 0;
    std::size_t stop_ = 0;
    std::size_t next_ = 0;  // where the next marker may start
    bool cut_ = false;      // whether the blob is cut at all
};

// Memory for one section's text, reused from section to section.
struct SectionText {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// Inflates one section of `blob` (of the list blob_sections gave) with no history before
// it into `out`, at most `limit` bytes; gives the Adler-32 of its text. BlobError unless it
// decodes without referring back past its start and ends exactly at the section's end:
// between two blocks for an inner section, at the end of the stream with only the 4-byte
// check value after it for the last. Sections that all pass, and whose check values
// check_sections accepts, decode together exactly as the whole stream decodes.
std::uint32_t inflate_section(const QByteArray &blob, const std::vector<BlobSection> &sections, std::size_t section,
                              std::size_t limit, SectionText &out);
// The same for a section given by its place: whether it is the blob's first and its last.
std::uint32_t inflate_section(const QByteArray &blob, BlobSection section, bool first, bool last, std::size_t limit,
                              SectionText &out);

// The stream's own check value against the Adler-32 of each section's text and length,
// in order; BlobError when they disagree or the texts exceed the blob's inflate limit.
void check_sections(const QByteArray &blob, const std::vector<std::pair<std::uint32_t, std::size_t>> &checks);

// Inflated bytes, held without ever being zero-filled or moved while they grow.
class InflatedBytes {
public:
    InflatedBytes() = default;
    InflatedBytes(std::unique_ptr<char[]> data, std::size_t size) : data_(std::move(data)), size_(size) {}
    std::string_view view() const { return std::string_view(data_.get(), size_); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// Inflates one whole zlib-wrapped stream (raw deflate and gzip are refused).
InflatedBytes inflate_blob(const QByteArray &blob);

// Inflates a small blob in one call into memory this thread keeps for it, under the same
// checks and cap as inflate_blob: the text, valid until the next call on this thread, or
// no value for a large blob or one that does not decode cleanly, which InflateStream then
// reads (and says what is wrong with it).
std::optional<std::string_view> inflate_small_blob(const QByteArray &blob);

// Inflates a blob a window at a time, under the same checks and cap as inflate_blob. Large
// blobs are read through it so that their text never exists in memory whole: fresh memory
// costs more to touch than the inflating itself.
class InflateStream {
public:
    explicit InflateStream(const QByteArray &blob);
    ~InflateStream();
    InflateStream(const InflateStream &) = delete;
    InflateStream &operator=(const InflateStream &) = delete;

    // Keeps the bytes of the last window from `keep` on at the start of the next one and
    // inflates more after them; the window grows when they fill it. The next window, no
    // longer than the kept bytes once the stream has ended.
    std::string_view refill(std::size_t keep);
    // Inflates up to `size` more bytes into `out`: fewer only once the stream has ended.
    std::size_t read(char *out, std::size_t size);
    bool ended() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Any JSON value, written and read in the blob's text form.
QByteArray encode_json(const ordered_json &value);
ordered_json decode_json(const QByteArray &blob);

// OverflowError for an item outside 0..4294967295.
QByteArray pack_unsigned(const std::vector<std::int64_t> &values);
QByteArray pack_unsigned(const std::vector<std::uint32_t> &values);
// ValueError when the inflated length is not a multiple of 4.
std::vector<std::uint32_t> unpack_unsigned(const QByteArray &blob);

// Compact JSON text written straight from the index's own types, for the large blobs.
class JsonTextWriter {
public:
    JsonTextWriter() = default;
    // Writes into the memory of `buffer`, whose contents are dropped.
    explicit JsonTextWriter(std::string buffer) : text_(std::move(buffer)) { text_.clear(); }
    std::string &text() { return text_; }
    void raw(char c) { text_.push_back(c); }
    void raw(std::string_view s) { text_.append(s); }
    void integer(std::int64_t value);
    // Throws BlobError for an unpaired surrogate, which UTF-8 cannot carry.
    void string(std::u32string_view value);
    void string(const QString &value);

private:
    void code_point(char32_t c);
    std::string text_;
};

// A strict reader of compact or spaced JSON text, for the shapes the index writes: arrays,
// objects, strings and integers. Every deviation is a BlobError.
class JsonTextReader {
public:
    explicit JsonTextReader(std::string_view text) : text_(text) {}
    // Reads the text the stream inflates, a window at a time.
    explicit JsonTextReader(InflateStream &stream) : stream_(&stream) {}

    // Whether the next value is of this kind (after white space).
    bool at(char c);
    void expect(char c);
    // After an element: true when another one follows (a comma was read), false at the
    // closing bracket (which is read). The comma of compact text is taken here, inline:
    // count lists call this once for each of millions of pairs.
    bool next_element(char closing)
    {
        if (position_ < text_.size() && text_[position_] == ',') {
            ++position_;
            return true;
        }
        return next_element_after_space(closing);
    }
    // True when the array or object that was just opened is empty (the closing read).
    bool empty_container(char closing);
    std::u32string string32();
    QString qstring();
    // The raw UTF-8 bytes of a string without escapes, or the decoded UTF-8 of one with
    // escapes (kept in `scratch`).
    std::string_view string_bytes(std::string &scratch);
    std::int64_t integer();
    // Reads these bytes when they come next in the current window (no white space
    // skipped); false, reading nothing, otherwise.
    bool take_literal(std::string_view literal);
    // Reads ["token",count] when it comes next whole in the current window, written
    // compactly with a token of no escapes: what expect, string_bytes, integer and expect
    // read one by one, at a fraction of their cost. False, reading nothing, for any other
    // form, which the caller then reads one by one.
    bool compact_pair(std::string_view &bytes, std::int64_t &count);
    // The same without checking that the token is UTF-8, for a reader that decodes the
    // bytes strictly at once or accepts only bytes equal to those of a word it holds
    // (bytes that are not UTF-8 equal none, and are refused as an unknown word would be).
    __attribute__((always_inline)) bool compact_pair_unchecked(std::string_view &bytes, std::int64_t &count)
    {
        bool high_bytes = false;
        return read_compact_pair(bytes, count, high_bytes);
    }
    // Nothing at all is left to read, not even white space.
    bool exhausted();
    // Whether reading on may move the window, and with it the bytes string_bytes and
    // compact_pair gave: only a reader of a stream refills its window.
    bool window_moves() const { return stream_ != nullptr; }
    // Reads and drops one value of any kind.
    void skip_value();
    // Nothing but white space is left.
    void finish();

private:
    static constexpr std::size_t no_mark = static_cast<std::size_t>(-1);

    // Whether a byte is at position_, refilling the window from the stream when needed.
    bool has_byte() { return position_ < text_.size() || more(); }
    // Moves the window on, keeping the bytes from mark_ (or position_) in it.
    bool more();
    void skip_space();
    [[noreturn]] void fail() const;
    // What compact_pair reads; `high_bytes` tells whether the token has bytes above 0x7F.
    bool read_compact_pair(std::string_view &bytes, std::int64_t &count, bool &high_bytes);
    bool next_element_after_space(char closing);

    std::string_view text_;
    std::size_t position_ = 0;
    InflateStream *stream_ = nullptr;
    // The start of the value being read, which a refill must keep in the window.
    std::size_t mark_ = no_mark;
    // Bytes dropped from the window's front so far, for error positions.
    std::size_t dropped_ = 0;
};

__attribute__((always_inline)) inline bool JsonTextReader::read_compact_pair(std::string_view &bytes,
                                                                             std::int64_t &count, bool &high_bytes)
{
    const char *const data = text_.data();
    const std::size_t end = text_.size();
    std::size_t at = position_;
    if (end - at < 6 || data[at] != '[' || data[at + 1] != '"') {
        return false;
    }
    at += 2;
    const std::size_t start = at;
    unsigned char high = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step: nearly every token ends within the first block.
    while (end - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i quote = _mm_cmpeq_epi8(block, _mm_set1_epi8('"'));
        const __m128i backslash = _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'));
        // Unsigned c <= 0x1F exactly where max(c, 0x1F) == 0x1F.
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(block, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
        const auto stops =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
        const auto highs = static_cast<unsigned>(_mm_movemask_epi8(block));
        if (stops != 0) {
            const auto before = static_cast<unsigned>(__builtin_ctz(stops));
            high |= static_cast<unsigned char>((highs & ((1U << before) - 1U)) != 0 ? 0x80U : 0U);
            at += before;
            break;
        }
        high |= static_cast<unsigned char>(highs != 0 ? 0x80U : 0U);
        at += 16;
    }
#endif
    while (at < end) {
        const unsigned char c = static_cast<unsigned char>(data[at]);
        if (c == '"' || c == '\\' || c < 0x20) {
            break;
        }
        high |= c;
        ++at;
    }
    if (at + 1 >= end || data[at] != '"' || data[at + 1] != ',') {
        return false;
    }
    const std::string_view raw(data + start, at - start);
    at += 2;
    const bool negative = at < end && data[at] == '-';
    if (negative) {
        ++at;
    }
    const std::size_t digits = at;
    while (at < end && at - digits < 19 && data[at] >= '0' && data[at] <= '9') {
        ++at;
    }
    const std::size_t length = at - digits;
    if (length == 0 || length > 18 || (length > 1 && data[digits] == '0') || at >= end || data[at] != ']') {
        return false;
    }
    // Summed only once the length is known to fit: a nineteenth digit could overflow.
    std::int64_t value = 0;
    for (std::size_t i = digits; i < at; ++i) {
        value = value * 10 + (data[i] - '0');
    }
    position_ = at + 1;
    high_bytes = (high & 0x80) != 0;
    bytes = raw;
    count = negative ? -value : value;
    return true;
}

// Code points to UTF-8; BlobError for a surrogate.
std::string utf8_of(std::u32string_view text);
// The same, appended to `out`.
void append_utf8_of(std::string &out, std::u32string_view text);
// Strict UTF-8 to code points; BlobError for invalid bytes.
std::u32string utf8_to_u32(std::string_view bytes);
// The same into a caller's buffer, whose capacity is reused.
void utf8_into(std::string_view bytes, std::u32string &out);
QString utf8_to_qstring(std::string_view bytes);

}  // namespace veldran::analysis_index
