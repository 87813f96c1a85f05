/*
 * Turns byte strings, JSON and number arrays into zlib blobs and back, and writes and reads JSON
 * as UTF-8 text. Compressing goes through a libdeflate compressor kept per thread; a long text can
 * be cut into sections that are compressed apart and laid end to end as one ordinary zlib stream.
 * Whole sections and small blobs are inflated by libdeflate first and zlib takes what it declines,
 * while InflateStream hands text out through a moving window that JsonTextReader refills from. A
 * section's inflating gives only its own check value, so check_sections has to follow once all
 * sections are done. Failures surface mostly as BlobError.
 */
#include "analysis/index/index_blobs.h"

#include "analysis/index/adler32.h"
#include "analysis/index/parallel_items.h"
#include "analysis/text/packed_token_spans.h"
#include "base/code_point_text.h"
#include "base/utf8.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace veldran::analysis_index {

namespace {

constexpr int compression_level = 6;
// The floor and the ratio together bound how much text a blob may inflate to; see inflate_limit.
constexpr std::size_t limit_floor = std::size_t{4} << 20;
constexpr std::size_t limit_ratio = 128;
// The first guess at the room a text needs is this many times its compressed size. A wrong guess
// costs another round or another piece, not the result.
constexpr std::size_t first_piece_ratio = 32;
constexpr std::size_t first_piece_cap = std::size_t{1} << 30;

// Appends the UTF-8 form of a code point; false for a surrogate or a value past U+10FFFF,
// which UTF-8 cannot carry.
bool append_utf8(std::string &out, char32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        return false;
    }
    utf8::append(out, c);
    return true;
}

// Decodes the code point at bytes[i] and moves past it; false for invalid bytes.
bool next_code_point(std::string_view bytes, std::size_t &i, char32_t &c)
{
    // A length of zero stands for invalid bytes. The index then stays on the bad byte, so a caller
    // looping on the index has to stop on false or it would never advance.
    const std::size_t length =
        utf8::decode_at(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), i, c);
    i += length;
    return length != 0;
}

// Ends an inflate stream however the reading of it ends.
struct InflateEnd {
    // A reference, so the guard has to be declared after the stream it ends, and only once
    // inflateInit or inflateInit2 has succeeded.
    z_stream &stream;
    ~InflateEnd() { inflateEnd(&stream); }
};

// Whether every byte sequence of `bytes` is a valid UTF-8 code point.
bool valid_utf8(std::string_view bytes)
{
    std::size_t i = 0;
    char32_t c = 0;
    while (i < bytes.size()) {
        if (!next_code_point(bytes, i, c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::size_t inflate_limit(std::size_t compressed_size)
{
    // Capping the size before multiplying keeps the product from wrapping round. A 1000-byte blob
    // would get 128000 and so takes the 4 MiB floor; a 1 MiB blob gets 128 MiB. The ratio takes
    // over from the floor at 32 KiB.
    const std::size_t maximum = std::numeric_limits<std::size_t>::max() / limit_ratio;
    return std::max(limit_floor, std::min(compressed_size, maximum) * limit_ratio);
}

namespace {

// Memory a thread keeps for one use from call to call, grown when a call needs more.
struct ThreadRoom {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;

    // Growing throws the old contents away and moves the memory, so pointers from an earlier call
    // end here. The capacity may be larger than the size asked for, since a room never shrinks by
    // itself.
    char *at_least(std::size_t size)
    {
        if (capacity < size) {
            data.reset(new char[size]);
            capacity = size;
        }
        return data.get();
    }
};

// A compressor for this thread at the blobs' level, kept from blob to blob: libdeflate
// writes the same deflate format as zlib in a third of the time, and any inflater reads it.
libdeflate_compressor &thread_compressor()
{
    struct FreeCompressor {
        void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
    };
    // Made on the thread's first call and freed when the thread ends. One compressor must not
    // serve two threads at once, which is why it is not shared.
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(compression_level));
    if (!compressor) {
        throw BlobError("Error while preparing to compress data");
    }
    return *compressor;
}

// The same for inflating; null when it cannot be made, and zlib then inflates.
libdeflate_decompressor *thread_decompressor()
{
    struct FreeDecompressor {
        void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
    };
    // Tried once per thread: a null result stays null for the thread's life, so callers have to
    // test it each time and take their zlib path.
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

// Room for one compressed blob on this thread. A blob is made here and then copied at its
// own size: a save keeps thousands of blobs at once, each about a third of the room its
// worst case needs, and fresh room for every one would be memory the kernel has to hand
// out page by page.
unsigned char *compress_room(std::size_t size)
{
    constexpr std::size_t kept_capacity = std::size_t{16} << 20;
    thread_local ThreadRoom room;
    // One huge blob must not pin its room for the thread's life. After a 40 MiB request, a 1 MiB
    // request frees that room and starts again at 1 MiB, whereas rooms up to 16 MiB are kept.
    if (room.capacity > std::max(size, kept_capacity)) {
        room = ThreadRoom();
    }
    return reinterpret_cast<unsigned char *>(room.at_least(size));
}

}  // namespace

QByteArray compress_blob(std::string_view bytes)
{
    libdeflate_compressor &compressor = thread_compressor();
    // The bound is the worst case for this input size, so a compressor given that much room always
    // fits its output. A size of zero, which libdeflate returns when the output does not fit, is
    // therefore treated as an error.
    const std::size_t bound = libdeflate_zlib_compress_bound(&compressor, bytes.size());
    unsigned char *const room = compress_room(bound);
    const std::size_t size = libdeflate_zlib_compress(&compressor, bytes.data(), bytes.size(), room, bound);
    if (size == 0) {
        throw BlobError("Error while compressing data");
    }
    // The copy is needed because the room is overwritten by the next blob compressed on this
    // thread.
    return QByteArray(reinterpret_cast<const char *>(room), static_cast<int>(size));
}

namespace {

constexpr unsigned char zlib_header_bytes[] = {0x78, 0x9c};
// The empty stored block of a full flush, once on a byte boundary.
constexpr std::string_view flush_marker("\0\0\xff\xff", 4);

// Where the last block of a raw deflate stream begins, in bits, and how many bits of its
// last byte are left over after it. libdeflate says neither, so zlib walks the blocks,
// stopping at each end of block; inflating costs a fraction of the compressing.
std::pair<std::size_t, int> last_block(const unsigned char *deflated, std::size_t size, std::size_t text_size)
{
    // A room of its own, since the deflated input lies in compress_room's memory at this moment.
    // The text inflated here is thrown away; only the block positions matter.
    thread_local ThreadRoom room;
    char *const text = room.at_least(text_size);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        throw BlobError("Error while preparing to compress data");
    }
    const InflateEnd end{stream};
    stream.next_in = const_cast<Bytef *>(deflated);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef *>(text);
    stream.avail_out = static_cast<uInt>(text_size);
    // Stopped between blocks, zlib tells whether the one before was the final one and how
    // many bits it has taken in but not used.
    std::size_t start = 0;
    // Both positions count bits from the start of the deflate data. The start stays 0 when the
    // stream has a single block.
    std::size_t stream_end = 0;
    for (;;) {
        const int code = inflate(&stream, Z_BLOCK);
        if (code == Z_STREAM_END) {
            break;
        }
        if (code != Z_OK) {
            throw BlobError("Error " + std::to_string(code) + " while compressing data");
        }
        // Bit 128 marks a stop at a block's end, bit 64 that this block was the final one, and the
        // low six bits count bits taken in but not used. With 10 bytes in and 3 bits unused the
        // position is 80 - 3 = 77. Each block that is not final moves the start forward, so what
        // remains is the start of the last one.
        if ((stream.data_type & 128) != 0) {
            const std::size_t at = stream.total_in * 8 - static_cast<std::size_t>(stream.data_type & 63);
            ((stream.data_type & 64) != 0 ? stream_end : start) = at;
        }
    }
    // The walk must have used all input, given back the whole text, and ended inside the last
    // byte. The caller edits single bits on the strength of these positions, so a stream that ends
    // elsewhere is refused.
    if (stream.total_in != size || stream.total_out != text_size || stream_end + 8 <= size * 8 ||
        stream_end > size * 8) {
        throw BlobError("Error while compressing data");
    }
    return {start, static_cast<int>(size * 8 - stream_end)};
}

// One section as a piece of the one stream: the first carries the zlib header, the last
// ends the deflate data; the check value after it is the caller's. Each starts with an
// empty history, and an inner one ends as a full flush ends a section: its last block no
// longer the final one, then an empty stored block back on a byte boundary.
std::string compressed_section(std::string_view bytes, bool first, bool last)
{
    libdeflate_compressor &compressor = thread_compressor();
    const std::size_t header = first ? sizeof zlib_header_bytes : 0;
    const std::size_t bound = libdeflate_deflate_compress_bound(&compressor, bytes.size());
    // The five bytes past the bound are for closing an inner section: at most one zero byte and
    // the four bytes of the flush marker.
    unsigned char *const data = compress_room(header + bound + 5);
    std::copy(zlib_header_bytes, zlib_header_bytes + header, data);
    const std::size_t size = libdeflate_deflate_compress(&compressor, bytes.data(), bytes.size(), data + header, bound);
    if (size == 0) {
        throw BlobError("Error while compressing data");
    }
    std::size_t end = header + size;
    if (!last) {
        const auto [start, spare] = last_block(data + header, size, bytes.size());
        // Deflate fills bytes from the lowest bit up, and a block's first bit says whether it is
        // the final one. A start of 77 means byte 9, bit 5. The bit has to be set here, as the
        // compressor ended a complete stream; clearing it lets the next section's blocks follow
        // on.
        unsigned char &final_bit = data[header + start / 8];
        if ((final_bit & (1u << (start % 8))) == 0) {
            throw BlobError("Error while compressing data");
        }
        final_bit = static_cast<unsigned char>(final_bit & ~(1u << (start % 8)));
        // The stored block's three header bits (all zero) go after the last block's end,
        // into its spare bits when there is room for them.
        data[end - 1] = static_cast<unsigned char>(data[end - 1] & ((1u << (8 - spare)) - 1));
        // With 3 spare bits the mask above is 0x1f, and the three header bits fit into the byte
        // already there. With 2 spare bits the third one needs a new zero byte, whose other bits
        // pad up to the byte boundary. With none spare the mask is 0xff and the new byte holds all
        // three.
        if (spare < 3) {
            data[end++] = 0x00;
        }
        // These are the stored block's length, zero, and its complement. They begin on a byte
        // boundary, which is what lets SectionCuts find the end of a section by a plain byte
        // search.
        std::memcpy(data + end, flush_marker.data(), flush_marker.size());
        end += flush_marker.size();
    }
    return std::string(reinterpret_cast<const char *>(data), end);
}

}  // namespace

QByteArray compress_blob_in_sections(std::string_view bytes, std::size_t section_bytes)
{
    return compress_blob_in_sections(std::vector<std::string_view>{bytes}, section_bytes);
}

QByteArray compress_blob_in_sections(const std::vector<std::string_view> &pieces, std::size_t section_bytes)
{
    // Only views are handed over, so the text behind them has to stay in place until the blob is
    // built.
    SectionedBlob sectioned(pieces, section_bytes);
    parallel_items(
        sectioned.parts(), [&](std::size_t part) { sectioned.make(part); }, usable_cores());
    // Joins what the parts have written, so it must come after the last of them.
    return sectioned.blob();
}

// starts_ holds the offset of each piece in the joined text and, at its end, the total length:
// pieces of 5, 0 and 7 bytes give 0, 5, 5, 12. A section size of zero is raised to one, as it is
// divided by below.
SectionedBlob::SectionedBlob(std::vector<std::string_view> pieces, std::size_t section_bytes)
    : pieces_(std::move(pieces)), starts_{0}, section_bytes_(std::max<std::size_t>(section_bytes, 1))
{
    for (const std::string_view piece : pieces_) {
        starts_.push_back(starts_.back() + piece.size());
    }
    // Fewer than two full sections leave sections_ at zero, and the text becomes one plain blob.
    // Otherwise the division rounds down and the last section takes the remainder: 250 bytes at
    // 100 per section make two sections, of 100 and 150 bytes.
    if (starts_.back() >= 2 * section_bytes_) {
        sections_ = starts_.back() / section_bytes_;
        compressed_.resize(sections_);
    }
}

// Finds the last piece that starts at or before the offset. A range inside one piece comes back as
// a view of that piece without copying; one that crosses pieces is gathered in scratch, and the
// view then lasts only until scratch is changed. With starts 0, 5, 5, 12 the offset 5 falls in the
// third piece, past the empty one.
std::string_view SectionedBlob::text_at(std::size_t at, std::size_t size, std::string &scratch) const
{
    std::size_t p =
        static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    // The size is tested first because an empty text may have no piece to look at.
    if (size == 0 || at - starts_[p] + size <= pieces_[p].size()) {
        return size == 0 ? std::string_view() : pieces_[p].substr(at - starts_[p], size);
    }
    scratch.clear();
    for (; scratch.size() < size; ++p) {
        // Nonzero only for the piece the range begins in; each later piece is read from its start.
        const std::size_t from = at + scratch.size() - starts_[p];
        scratch.append(pieces_[p].substr(from, std::min(pieces_[p].size() - from, size - scratch.size())));
    }
    return std::string_view(scratch);
}

// Each section is a part, and the check value of the whole text is the last one.
void SectionedBlob::make(std::size_t part)
{
    const std::size_t total = starts_.back();
    thread_local std::string scratch;
    if (sections_ == 0) {
        // Without sections the whole text is a single part, and compress_blob adds the header and
        // the check value itself.
        whole_ = compress_blob(text_at(0, total, scratch));
    } else if (part == sections_) {
        // The sum runs over the pieces directly, so the text needs no joining for it.
        for (const std::string_view piece : pieces_) {
            // An empty piece may have no data at all, which would start the sum afresh.
            if (!piece.empty()) {
                check_ = adler32_update(check_, reinterpret_cast<const unsigned char *>(piece.data()), piece.size());
            }
        }
    } else {
        const std::size_t at = part * section_bytes_;
        // Each part writes only its own element of a vector sized beforehand, so different parts
        // can be made at the same time without a lock.
        compressed_[part] =
            compressed_section(text_at(at, part + 1 == sections_ ? total - at : section_bytes_, scratch), part == 0,
                               part + 1 == sections_);
    }
}

// Calls for every part to have been made first: it joins the sections in order, whatever order
// they were compressed in, and adds the check value that the last part computed.
QByteArray SectionedBlob::blob() const
{
    if (sections_ == 0) {
        return whole_;
    }
    std::size_t size = 4;
    for (const std::string &section : compressed_) {
        size += section.size();
    }
    QByteArray out(static_cast<int>(size), Qt::Uninitialized);
    char *at = out.data();
    for (const std::string &section : compressed_) {
        at = std::copy(section.begin(), section.end(), at);
    }
    // A zlib stream ends with its Adler-32 highest byte first, so 0x11E60398 is written as 11 E6
    // 03 98.
    for (int shift = 24; shift >= 0; shift -= 8) {
        *at++ = static_cast<char>((check_ >> shift) & 0xFF);
    }
    return out;
}

namespace {

constexpr std::size_t zlib_header = 2;
constexpr std::size_t zlib_trailer = 4;

// Inflates a section in one call of libdeflate, which decodes about twice as fast as
// zlib. An inner section ends between two blocks, so a final empty block (fixed codes, end
// of block at once) after it makes it a whole stream. No value for anything it does not
// decode cleanly to the section's end, or that would pass `limit`: zlib then inflates the
// section again and says what is wrong with it.
std::optional<std::uint32_t> inflate_whole_section(const unsigned char *in, std::size_t size, bool last,
                                                   std::size_t limit, SectionText &out)
{
    libdeflate_decompressor *const decompressor = thread_decompressor();
    thread_local std::vector<unsigned char> closed;
    // A last section shorter than the check value cannot be valid, and the subtraction below would
    // wrap round for it.
    if (!decompressor || (last && size < zlib_trailer)) {
        return std::nullopt;
    }
    const unsigned char *input = in;
    std::size_t input_size = size;
    std::size_t expected_in = size - zlib_trailer;
    if (!last) {
        closed.assign(in, in + size);
        closed.push_back(0x03);
        closed.push_back(0x00);
        input = closed.data();
        input_size = closed.size();
        expected_in = input_size;
    }
    // A text as long as the limit itself is left to zlib, which decides at the limit.
    const std::size_t most = limit > 0 ? limit - 1 : 0;
    // Starts from the usual guess but with at least 4096 bytes, so that tiny sections do not go
    // through several rounds.
    std::size_t wanted = std::max<std::size_t>(size * first_piece_ratio, 4096);
    for (;;) {
        // The caller's buffer is used again when it is large enough, and its old contents are not
        // kept when it is not.
        if (out.capacity < std::min(wanted, most)) {
            out.data.reset(new char[std::min(wanted, most)]);
            out.capacity = std::min(wanted, most);
        }
        const std::size_t room = std::min(out.capacity, most);
        std::size_t in_used = 0;
        std::size_t out_size = 0;
        const libdeflate_result result = libdeflate_deflate_decompress_ex(decompressor, input, input_size,
                                                                          out.data.get(), room, &in_used, &out_size);
        if (result == LIBDEFLATE_SUCCESS) {
            // The data must end exactly where expected: before the check value in the last
            // section, after the two added bytes in an inner one. An inner section that holds a
            // final block of its own stops early and is turned down here.
            if (in_used != expected_in) {
                return std::nullopt;
            }
            out.size = out_size;
            // Calling adler32 with no data yields the starting value, 1. Every section's sum
            // starts from it, as adler32_combine expects.
            return adler32_update(static_cast<std::uint32_t>(adler32(0, nullptr, 0)),
                                  reinterpret_cast<const unsigned char *>(out.data.get()), out_size);
        }
        // Only a lack of room is worth another try, and only below the cap. The retry decodes from
        // the beginning, with twice the room.
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room >= most) {
            return std::nullopt;
        }
        wanted = room * 2;
    }
}

}  // namespace

// Begins with one section covering the whole blob, which stays the answer when no cut is made.
// Cutting needs at least two wanted sections and a blob that can hold the header and the check
// value.
SectionCuts::SectionCuts(std::size_t blob_size, std::size_t wanted) : sections_{{0, blob_size}}, size_(blob_size)
{
    cut_ = wanted >= 2 && blob_size >= zlib_header + zlib_trailer;
    share_ = cut_ ? blob_size / wanted : 0;
    stop_ = cut_ ? blob_size - zlib_trailer : 0;
    next_ = zlib_header;
}

// Can be called again as more of the blob comes in. `ready` counts bytes from the blob's start,
// and the search goes on from next_ instead of starting over.
void SectionCuts::arrived(const char *bytes, std::size_t ready)
{
    if (!cut_) {
        return;
    }
    // A marker is looked for only once all of it has arrived, and never in the check value.
    const std::size_t end = std::min(ready, stop_ + flush_marker.size() - 1);
    if (end < next_ + flush_marker.size()) {
        return;
    }
    const std::string_view seen(bytes, end);
    std::size_t at = seen.find(flush_marker, next_);
    for (; at != std::string_view::npos; at = seen.find(flush_marker, at + 1)) {
        const std::size_t after = at + flush_marker.size();
        // A cut needs a full share behind it and half a share ahead, so that no section is too
        // small to be worth a thread. For 1000 bytes and 4 wanted, a share is 250 and the data
        // stops at 996: a marker ending at 240 is passed over, one at 260 cuts, and one at 880
        // leaves only 116 and is passed over.
        if (after < stop_ && after - sections_.back().begin >= share_ && stop_ - after >= share_ / 2) {
            // The open last section is closed at the marker's end and a new one opened up to the
            // blob's end, so the sections stay adjoining and cover the blob throughout.
            sections_.back().end = after;
            sections_.push_back({after, size_});
        }
    }
    // The last three bytes are searched again next time, as a marker may have begun in them. With
    // 500 bytes seen the next search starts at 497; no marker is found twice.
    next_ = end - flush_marker.size() + 1;
}

// May return fewer sections than wanted, and always at least one; the number depends on where the
// markers lie.
std::vector<BlobSection> blob_sections(const QByteArray &blob, std::size_t wanted)
{
    const auto size = static_cast<std::size_t>(blob.size());
    SectionCuts cuts(size, wanted);
    cuts.arrived(blob.constData(), size);
    return cuts.sections();
}

std::uint32_t inflate_section(const QByteArray &blob, const std::vector<BlobSection> &sections, std::size_t section,
                              std::size_t limit, SectionText &out)
{
    return inflate_section(blob, sections[section], section == 0, section + 1 == sections.size(), limit, out);
}

// Returns the Adler-32 of this section's text alone and leaves the text in `out`. The stored check
// value is not compared here, because it covers all sections together; that is left to
// check_sections.
std::uint32_t inflate_section(const QByteArray &blob, BlobSection section, bool first, bool last, std::size_t limit,
                              SectionText &out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(blob.constData());
    std::size_t begin = section.begin;
    const std::size_t end = section.end;
    if (first) {
        // The zlib header inflate itself would check: deflate, a window it allows, no
        // preset dictionary.
        if (end < zlib_header || (bytes[0] & 0x0f) != 8 || (bytes[0] >> 4) > 7 || (bytes[1] & 0x20) != 0 ||
            ((bytes[0] << 8) | bytes[1]) % 31 != 0) {
            throw BlobError("Error -3 while decompressing data: incorrect header check");
        }
        begin = zlib_header;
    }
    // The fast attempt comes first. When it gives no value, whatever it left in `out` is
    // overwritten by the zlib loop below, which starts over from the section's first byte.
    if (const std::optional<std::uint32_t> check =
            inflate_whole_section(bytes + begin, end - begin, last, limit, out)) {
        return *check;
    }
    // Negative window bits mean raw deflate: the zlib header has been stepped over already, and
    // inner sections never had one.
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        throw BlobError("Error while preparing to decompress data");
    }
    const InflateEnd end_stream{stream};
    stream.next_in = const_cast<Bytef *>(bytes + begin);
    stream.avail_in = static_cast<uInt>(end - begin);
    out.size = 0;
    std::uint32_t check = static_cast<std::uint32_t>(adler32(0, nullptr, 0));
    for (;;) {
        if (out.size == out.capacity) {
            if (out.size >= limit) {
                throw BlobError("Decompressed data exceeds the size a blob of this length may have");
            }
            // Doubles the room, or on a first growth takes the guess from the compressed size if
            // that is larger, but does not go past the limit. The text so far is carried over,
            // unlike in the fast attempt.
            const std::size_t capacity =
                std::min(limit, std::max<std::size_t>(out.capacity * 2, (end - begin) * first_piece_ratio));
            std::unique_ptr<char[]> wider(new char[capacity]);
            std::memcpy(wider.get(), out.data.get(), out.size);
            out.data = std::move(wider);
            out.capacity = capacity;
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data.get() + out.size);
        // zlib counts room in a uInt, so larger buffers are offered in steps of at most 1 GiB.
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.capacity - out.size, 1u << 30));
        const uInt before = stream.avail_out;
        // Z_BLOCK stops between blocks, where data_type tells whether the input ended
        // exactly there.
        const int code = inflate(&stream, Z_BLOCK);
        const std::size_t written = before - stream.avail_out;
        check = adler32_update(check, reinterpret_cast<const unsigned char *>(out.data.get() + out.size), written);
        out.size += written;
        if (code == Z_STREAM_END) {
            // Only the last section may hold the final block, and exactly the four bytes of the
            // check value must be left after it.
            if (!last || stream.avail_in != zlib_trailer) {
                throw BlobError("Data follows the end of the compressed stream");
            }
            return check;
        }
        // No progress (Z_BUF_ERROR) is only possible here once the input has run out.
        if (code != Z_OK && code != Z_BUF_ERROR) {
            throw BlobError("Error " + std::to_string(code) + " while decompressing data");
        }
        // The input is spent and room is left over, so nothing more can come out. If the room were
        // full instead, zlib might still hold text, and the loop goes round again.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            const bool between_blocks =
                (stream.data_type & 128) != 0 && (stream.data_type & 64) == 0 && (stream.data_type & 63) == 0;
            // An inner section is complete only just after a block that is not the final one, with
            // no unused bits. The last section must end through Z_STREAM_END, so running dry there
            // means it was cut short.
            if (last || !between_blocks) {
                throw BlobError("Error -5 while decompressing data: incomplete or truncated stream");
            }
            return check;
        }
    }
}

// Takes the check value and text length of each section in the order of the sections:
// adler32_combine depends on that order and on the length of the later part. The result must equal
// the value stored in the blob's last four bytes.
void check_sections(const QByteArray &blob, const std::vector<std::pair<std::uint32_t, std::size_t>> &checks)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(blob.constData());
    const std::size_t size = static_cast<std::size_t>(blob.size());
    std::uint32_t whole = static_cast<std::uint32_t>(adler32(0, nullptr, 0));
    std::size_t total = 0;
    for (const auto &[check, length] : checks) {
        whole = static_cast<std::uint32_t>(adler32_combine(whole, check, static_cast<z_off_t>(length)));
        total += length;
    }
    // The limit holds for the texts together too, as several sections could each stay below it and
    // still exceed it in sum.
    if (total > inflate_limit(size)) {
        throw BlobError("Decompressed data exceeds the size a blob of this length may have");
    }
    const std::uint32_t stored = size < zlib_trailer
                                     ? 0
                                     : std::uint32_t{bytes[size - 4]} << 24 | std::uint32_t{bytes[size - 3]} << 16 |
                                           std::uint32_t{bytes[size - 2]} << 8 | bytes[size - 1];
    // A blob too short for header and check value is refused whatever the sums say, so the zero
    // used above for a missing value cannot match by chance.
    if (size < zlib_header + zlib_trailer || stored != whole) {
        throw BlobError("Error -3 while decompressing data: incorrect data check");
    }
}

// Reads the header, the blocks and the check value in one zlib stream, and accepts the blob only
// if it ends exactly at its last byte.
InflatedBytes inflate_blob(const QByteArray &blob)
{
    const std::size_t limit = inflate_limit(static_cast<std::size_t>(blob.size()));
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        throw BlobError("Error while preparing to decompress data");
    }
    const InflateEnd end{stream};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blob.constData()));
    stream.avail_in = static_cast<uInt>(blob.size());
    // Pieces of growing size, joined once at the end. The first is sized for text that
    // compresses well, so that a blob rarely needs a second piece and the join: memory is
    // only paid for once written to, while the join writes every byte a second time.
    std::vector<std::pair<std::unique_ptr<char[]>, std::size_t>> pieces;
    std::size_t total = 0;
    // The size is capped before multiplying, which keeps the first piece at 1 GiB or less. A
    // 1000-byte blob starts with 32000 bytes, and later pieces have 64000, 128000 and so on.
    std::size_t piece_size = std::max<std::size_t>(
        256, std::min<std::size_t>(static_cast<std::size_t>(blob.size()), first_piece_cap / first_piece_ratio) *
                 first_piece_ratio);
    for (;;) {
        if (pieces.empty() || pieces.back().second == piece_size) {
            if (total >= limit) {
                throw BlobError("Decompressed data exceeds the size a blob of this length may have");
            }
            if (!pieces.empty()) {
                piece_size *= 2;
            }
            // The last piece is cut down to what the limit leaves, so the text can never outgrow
            // it. When that piece is full and the stream has not ended, the next round throws.
            piece_size = std::min(piece_size, limit - total);
            pieces.emplace_back(std::unique_ptr<char[]>(new char[piece_size]), 0);
        }
        auto &piece = pieces.back();
        stream.next_out = reinterpret_cast<Bytef *>(piece.first.get() + piece.second);
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(piece_size - piece.second, 1u << 30));
        const uInt before = stream.avail_out;
        const int code = inflate(&stream, Z_NO_FLUSH);
        piece.second += before - stream.avail_out;
        total += before - stream.avail_out;
        if (code == Z_STREAM_END) {
            break;
        }
        if (code != Z_OK && !(code == Z_BUF_ERROR && stream.avail_out == 0)) {
            throw BlobError("Error " + std::to_string(code) + " while decompressing data");
        }
        // zlib had room left and took all the input without reaching the end, so the blob was cut
        // short. Without this test the loop would go on with nothing to read.
        if (code == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            throw BlobError("Error -5 while decompressing data: incomplete or truncated stream");
        }
    }
    if (stream.avail_in != 0) {
        throw BlobError("Data follows the end of the compressed stream");
    }
    // The usual case: the piece itself is handed over without a copy. It may be larger than the
    // text, so the total says how much of it counts.
    if (pieces.size() == 1) {
        return InflatedBytes(std::move(pieces.front().first), total);
    }
    std::unique_ptr<char[]> joined(new char[total == 0 ? 1 : total]);
    std::size_t at = 0;
    for (const auto &piece : pieces) {
        std::memcpy(joined.get() + at, piece.first.get(), piece.second);
        at += piece.second;
    }
    return InflatedBytes(std::move(joined), total);
}

// The view points into memory this thread uses again, so it lasts only until the next call on the
// same thread. No value means only that this way did not work out, be it size or bad data; the
// caller has to read the blob by another way to learn which.
std::optional<std::string_view> inflate_small_blob(const QByteArray &blob)
{
    // Past these the text is read a window at a time, so that no thread keeps much memory.
    constexpr std::size_t largest_blob = std::size_t{256} << 10;
    constexpr std::size_t largest_text = std::size_t{8} << 20;
    libdeflate_decompressor *const decompressor = thread_decompressor();
    thread_local ThreadRoom text;
    const std::size_t size = static_cast<std::size_t>(blob.size());
    if (!decompressor || size > largest_blob) {
        return std::nullopt;
    }
    // A text as long as the limit itself is left to zlib, which decides at the limit.
    const std::size_t most = std::min(inflate_limit(size) - 1, largest_text);
    // At 256 KiB the guess is already 8 MiB, so the largest blobs get a single try; smaller ones
    // can double several times.
    std::size_t wanted = std::min(std::max<std::size_t>(size * first_piece_ratio, 4096), most);
    for (;;) {
        char *const out = text.at_least(wanted);
        // The room may be larger than asked for, left from an earlier blob, and all of it up to
        // the cap is offered.
        const std::size_t room = std::min(text.capacity, most);
        std::size_t in_used = 0;
        std::size_t out_size = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress_ex(decompressor, blob.constData(), size, out, room, &in_used, &out_size);
        if (result == LIBDEFLATE_SUCCESS) {
            if (in_used != size) {
                return std::nullopt;
            }
            return std::string_view(out, out_size);
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room >= most) {
            return std::nullopt;
        }
        wanted = std::min(room * 2, most);
    }
}

// Kept on the heap so that the z_stream never moves: zlib's own state points back at it. `total`
// counts all text read so far and is held against the limit, while `size` counts only the bytes
// now in the window.
struct InflateStream::State {
    z_stream stream{};
    // Set once inflateInit has succeeded, so the destructor ends only a stream that was really
    // begun, even when the constructor throws.
    bool initialised = false;
    bool ended = false;
    std::size_t limit = 0;
    std::size_t total = 0;
    std::unique_ptr<char[]> window;
    std::size_t capacity = 0;
    std::size_t size = 0;

    ~State()
    {
        if (initialised) {
            inflateEnd(&stream);
        }
    }
};

// Takes no copy of the blob: the stream reads from its bytes directly, so they have to stay in
// place and unchanged for as long as text is read.
InflateStream::InflateStream(const QByteArray &blob) : state_(std::make_unique<State>())
{
    constexpr std::size_t smallest_window = std::size_t{4} << 10;
    constexpr std::size_t largest_window = std::size_t{256} << 10;
    State &state = *state_;
    state.limit = inflate_limit(static_cast<std::size_t>(blob.size()));
    if (inflateInit(&state.stream) != Z_OK) {
        throw BlobError("Error while preparing to decompress data");
    }
    state.initialised = true;
    state.stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blob.constData()));
    state.stream.avail_in = static_cast<uInt>(blob.size());
    // Small blobs get a window about their inflated size; large ones one that stays in
    // the processor's cache.
    state.capacity =
        std::clamp(static_cast<std::size_t>(blob.size()) * first_piece_ratio, smallest_window, largest_window);
    state.window.reset(new char[state.capacity]);
}

InflateStream::~InflateStream() = default;

// Drops the first `keep` bytes of the window, moves the rest to the front and fills up behind
// them. With 4096 bytes held and `keep` at 4000, the last 96 move to the start and up to 4000 new
// ones follow. Views from earlier calls end here, as the bytes move or the window is replaced.
std::string_view InflateStream::refill(std::size_t keep)
{
    State &state = *state_;
    keep = std::min(keep, state.size);
    const std::size_t kept = state.size - keep;
    if (kept > 0 && keep > 0) {
        std::memmove(state.window.get(), state.window.get() + keep, kept);
    }
    state.size = kept;
    if (!state.ended && state.size == state.capacity) {
        // One value fills the whole window.
        std::unique_ptr<char[]> wider(new char[state.capacity * 2]);
        std::memcpy(wider.get(), state.window.get(), state.size);
        state.window = std::move(wider);
        state.capacity *= 2;
    }
    state.size += read(state.window.get() + state.size, state.capacity - state.size);
    return std::string_view(state.window.get(), state.size);
}

// Gives fewer bytes than asked for only at the end of the stream. When the last bytes just fill
// the request, zlib may not have reported the end yet; a further call then returns 0 and sets
// `ended`.
std::size_t InflateStream::read(char *out, std::size_t size)
{
    State &state = *state_;
    z_stream &stream = state.stream;
    std::size_t done = 0;
    while (!state.ended && done < size) {
        if (state.total >= state.limit) {
            throw BlobError("Decompressed data exceeds the size a blob of this length may have");
        }
        // Never offers zlib more room than the limit leaves, so the text is stopped at the limit
        // and not after passing it.
        const std::size_t room = std::min(size - done, state.limit - state.total);
        stream.next_out = reinterpret_cast<Bytef *>(out + done);
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(room, 1u << 30));
        const uInt before = stream.avail_out;
        const int code = inflate(&stream, Z_NO_FLUSH);
        done += before - stream.avail_out;
        state.total += before - stream.avail_out;
        if (code == Z_STREAM_END) {
            if (stream.avail_in != 0) {
                throw BlobError("Data follows the end of the compressed stream");
            }
            state.ended = true;
            break;
        }
        // zlib reports Z_BUF_ERROR when it could make no progress, which is tolerated only if it
        // was the output room that ran out.
        if (code != Z_OK && !(code == Z_BUF_ERROR && stream.avail_out == 0)) {
            throw BlobError("Error " + std::to_string(code) + " while decompressing data");
        }
        if (code == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            throw BlobError("Error -5 while decompressing data: incomplete or truncated stream");
        }
    }
    return done;
}

bool InflateStream::ended() const { return state_->ended; }

QByteArray encode_json(const ordered_json &value)
{
    // Characters outside ASCII are written as UTF-8 and not as escapes.
    py::DumpOptions options = py::DumpOptions::compact();
    options.ensure_ascii = false;
    std::string text;
    try {
        text = py::dumps(value, options);
    } catch (const JsonError &error) {
        throw BlobError(error.what());
    }
    return compress_blob(text);
}

// Checks the UTF-8 of the whole text before parsing, so bad bytes are reported as such and not as
// a JSON error. `inflated` owns the text, so it has to outlive the parsing.
ordered_json decode_json(const QByteArray &blob)
{
    const InflatedBytes inflated = inflate_blob(blob);
    const std::string_view text = inflated.view();
    std::size_t i = 0;
    char32_t c = 0;
    while (i < text.size()) {
        if (!next_code_point(text, i, c)) {
            throw BlobError("'utf-8' codec can't decode the blob");
        }
    }
    try {
        return py::loads(text);
    } catch (const JsonError &error) {
        throw BlobError(error.what());
    }
}

// Checks each value before anything is compressed, so one out of range gives an exception and no
// blob. 4294967295 is still accepted, 4294967296 and -1 are not.
QByteArray pack_unsigned(const std::vector<std::int64_t> &values)
{
    std::vector<std::uint32_t> items;
    items.reserve(values.size());
    for (const std::int64_t value : values) {
        if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
            throw text_processing::OverflowError(value < 0 ? "can't convert negative value to unsigned int"
                                                           : "unsigned int is greater than maximum");
        }
        items.push_back(static_cast<std::uint32_t>(value));
    }
    return pack_unsigned(items);
}

// Stores the numbers as they lie in memory, four bytes each in the machine's byte order and with
// no count; the reader gets the count from the length of the text.
QByteArray pack_unsigned(const std::vector<std::uint32_t> &values)
{
    static_assert(sizeof(std::uint32_t) == 4);
    return compress_blob(std::string_view(reinterpret_cast<const char *>(values.data()), values.size() * 4));
}

std::vector<std::uint32_t> unpack_unsigned(const QByteArray &blob)
{
    const InflatedBytes inflated = inflate_blob(blob);
    const std::string_view bytes = inflated.view();
    if (bytes.size() % 4 != 0) {
        throw text_processing::ValueError("bytes length not a multiple of item size");
    }
    std::vector<std::uint32_t> items(bytes.size() / 4);
    // The bytes are copied because the text need not be aligned for 32-bit numbers; with no items
    // there is nothing to copy and perhaps no address to copy to.
    if (!items.empty()) {
        std::memcpy(items.data(), bytes.data(), bytes.size());
    }
    return items;
}

// --- JsonTextWriter ---------------------------------------------------------------------

void JsonTextWriter::integer(std::int64_t value)
{
    // digits10 is 18, one less than the longest value has, so the 20 characters hold 19 digits and
    // a sign: exactly the length of -9223372036854775808. to_chars adds no terminator, hence the
    // length taken from its end pointer.
    char digits[std::numeric_limits<std::int64_t>::digits10 + 2];
    text_.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

// Writes one character of a string's inside. Only the quote, the backslash and control characters
// are escaped; everything else goes out as UTF-8, and a surrogate throws because UTF-8 has no form
// for it.
void JsonTextWriter::code_point(char32_t c)
{
    switch (c) {
    case U'"':
        text_ += "\\\"";
        return;
    case U'\\':
        text_ += "\\\\";
        return;
    case U'\b':
        text_ += "\\b";
        return;
    case U'\f':
        text_ += "\\f";
        return;
    case U'\n':
        text_ += "\\n";
        return;
    case U'\r':
        text_ += "\\r";
        return;
    case U'\t':
        text_ += "\\t";
        return;
    default:
        break;
    }
    if (c < 0x20) {
        static const char digits[] = "0123456789abcdef";
        text_ += "\\u00";
        text_.push_back(digits[c >> 4]);
        text_.push_back(digits[c & 0xF]);
        return;
    }
    if (!append_utf8(text_, c)) {
        throw BlobError("'utf-8' codec can't encode a surrogate");
    }
}

void JsonTextWriter::string(std::u32string_view value)
{
    text_.push_back('"');
    for (const char32_t c : value) {
        code_point(c);
    }
    text_.push_back('"');
}

// Walks UTF-16 units and joins each surrogate pair into one code point before writing it: D83D
// DE00 becomes U+1F600. A surrogate without its partner goes on alone to code_point, which throws.
void JsonTextWriter::string(const QString &value)
{
    text_.push_back('"');
    const int size = value.size();
    for (int i = 0; i < size; ++i) {
        const char16_t unit = value.at(i).unicode();
        if (unit < 0x80) {
            code_point(unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(value.at(i + 1).unicode())) {
            code_point(QChar::surrogateToUcs4(unit, value.at(i + 1).unicode()));
            ++i;
        } else {
            code_point(unit);
        }
    }
    text_.push_back('"');
}

// --- JsonTextReader ---------------------------------------------------------------------

void JsonTextReader::fail() const { throw BlobError("Malformed JSON at char " + std::to_string(dropped_ + position_)); }

// Asks the stream for the next stretch of text and shifts all offsets to match. What lies before
// mark_, or before position_ when no mark is set, is given up. With mark_ at 100 and position_ at
// 130, they become 0 and 30 while dropped_ grows by 100, so fail still names the place in the
// whole text. Any view or pointer into text_ taken earlier is no longer valid.
bool JsonTextReader::more()
{
    if (stream_ == nullptr) {
        return false;
    }
    const std::size_t keep = mark_ == no_mark ? position_ : mark_;
    text_ = stream_->refill(keep);
    dropped_ += keep;
    position_ -= keep;
    if (mark_ != no_mark) {
        mark_ -= keep;
    }
    return position_ < text_.size();
}

void JsonTextReader::skip_space()
{
    while (has_byte()) {
        const char c = text_[position_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            break;
        }
        ++position_;
    }
}

// Looks without taking: the space before the character is consumed, the character itself is not.
bool JsonTextReader::at(char c)
{
    skip_space();
    return has_byte() && text_[position_] == c;
}

void JsonTextReader::expect(char c)
{
    if (!at(c)) {
        fail();
    }
    ++position_;
}

// Called just after an opening bracket. It takes the closing one if it follows at once; otherwise
// the caller goes on to read a first element.
bool JsonTextReader::empty_container(char closing)
{
    if (at(closing)) {
        ++position_;
        return true;
    }
    return false;
}

namespace {

// Four hexadecimal digits at text[at]; false when they are not.
bool hex4(std::string_view text, std::size_t at, char32_t &value)
{
    if (at + 4 > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
        const char h = text[k];
        value <<= 4;
        if (h >= '0' && h <= '9') {
            value |= static_cast<char32_t>(h - '0');
        } else if (h >= 'a' && h <= 'f') {
            value |= static_cast<char32_t>(h - 'a' + 10);
        } else if (h >= 'A' && h <= 'F') {
            value |= static_cast<char32_t>(h - 'A' + 10);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Reads a string with its quotes and returns the inside as UTF-8. Without escapes the result is a
// view into text_, good only until the window next moves; with escapes it is a view of scratch.
// Callers that keep the value have to copy it.
std::string_view JsonTextReader::string_bytes(std::string &scratch)
{
    expect('"');
    // Holds the start of the string in the window, so that a refill in the middle does not drop
    // the part already scanned.
    mark_ = position_;
    bool escaped = false;
    for (;;) {
        // Taken afresh in each round, since a refill can replace the text and move position_.
        const char *const data = text_.data();
        std::size_t at = position_;
        const std::size_t end = text_.size();
        while (at < end) {
            const unsigned char c = static_cast<unsigned char>(data[at]);
            if (c == '"' || c == '\\' || c < 0x20) {
                break;
            }
            ++at;
        }
        position_ = at;
        if (!has_byte()) {
            fail();
        }
        const unsigned char c = static_cast<unsigned char>(text_[position_]);
        if (c == '"') {
            break;
        }
        if (c < 0x20) {
            fail();
        }
        if (c == '\\') {
            escaped = true;
            // The character after a backslash is stepped over unseen, so an escaped quote does not
            // end the string. It is judged only when the escapes are decoded below.
            ++position_;
            if (!has_byte()) {
                fail();
            }
            ++position_;
        }
    }
    // Read only now, because refills may have moved the mark during the scan.
    const std::size_t start = mark_;
    mark_ = no_mark;
    const std::string_view raw = text_.substr(start, position_ - start);
    ++position_;
    // Validate the UTF-8 of the raw bytes; plain ASCII needs no decoding.
    unsigned char high = 0;
    for (const char byte : raw) {
        high |= static_cast<unsigned char>(byte);
    }
    if ((high & 0x80) != 0 && !valid_utf8(raw)) {
        fail();
    }
    if (!escaped) {
        return raw;
    }
    scratch.clear();
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] != '\\') {
            scratch.push_back(raw[k]);
            continue;
        }
        // There is always a character here: the scan stepped over one after each backslash, and
        // the closing quote is not part of raw.
        const char kind = raw[++k];
        switch (kind) {
        case '"':
            scratch.push_back('"');
            break;
        case '\\':
            scratch.push_back('\\');
            break;
        case '/':
            scratch.push_back('/');
            break;
        case 'b':
            scratch.push_back('\b');
            break;
        case 'f':
            scratch.push_back('\f');
            break;
        case 'n':
            scratch.push_back('\n');
            break;
        case 'r':
            scratch.push_back('\r');
            break;
        case 't':
            scratch.push_back('\t');
            break;
        case 'u': {
            char32_t unit = 0;
            if (!hex4(raw, k + 1, unit)) {
                fail();
            }
            k += 4;
            // k now stands on the last hex digit, so a second escape would fill the next six
            // characters. If no low surrogate follows, unit stays a lone one and append_utf8
            // refuses it.
            if (unit >= 0xD800 && unit <= 0xDBFF && k + 6 < raw.size() && raw[k + 1] == '\\' && raw[k + 2] == 'u') {
                char32_t low = 0;
                if (hex4(raw, k + 3, low) && low >= 0xDC00 && low <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    k += 6;
                }
            }
            if (!append_utf8(scratch, unit)) {
                fail();  // an unpaired surrogate
            }
            break;
        }
        default:
            fail();
        }
    }
    return scratch;
}

std::u32string JsonTextReader::string32()
{
    std::string scratch;
    return utf8_to_u32(string_bytes(scratch));
}

QString JsonTextReader::qstring()
{
    std::string scratch;
    return utf8_to_qstring(string_bytes(scratch));
}

// Accepts an optional minus and 1 to 18 digits, without a leading zero unless the number is 0
// itself. Fractions and exponents fail, even those with a whole value such as 1e3.
std::int64_t JsonTextReader::integer()
{
    skip_space();
    mark_ = position_;
    const bool negative = has_byte() && text_[position_] == '-';
    if (negative) {
        ++position_;
    }
    // Kept as a distance from the mark and not as a position, since a refill while the digits are
    // read shifts positions.
    const std::size_t sign = position_ - mark_;
    while (has_byte() && text_[position_] >= '0' && text_[position_] <= '9') {
        ++position_;
    }
    const std::size_t digits = mark_ + sign;
    mark_ = no_mark;
    const std::size_t count = position_ - digits;
    // Eighteen digits stay below the int64 maximum of about 9.2e18, so the sum below cannot
    // overflow.
    if (count == 0 || count > 18 || (count > 1 && text_[digits] == '0')) {
        fail();
    }
    // Worked out before the next look at the text: the mark is already cleared, so a refill from
    // here on may drop the digits.
    std::int64_t value = 0;
    for (std::size_t k = digits; k < position_; ++k) {
        value = value * 10 + (text_[k] - '0');
    }
    if (has_byte() && (text_[position_] == '.' || text_[position_] == 'e' || text_[position_] == 'E')) {
        fail();  // a count is an integer
    }
    return negative ? -value : value;
}

// Steps over one value of any kind, calling itself for what is nested. Skipped text is still
// checked: strings go through string_bytes, while numbers and bare words are parsed by py::loads,
// so a word such as "tru" fails although its letters are all in the set.
void JsonTextReader::skip_value()
{
    skip_space();
    if (!has_byte()) {
        fail();
    }
    const char c = text_[position_];
    if (c == '"') {
        std::string scratch;
        string_bytes(scratch);
    } else if (c == '[' || c == '{') {
        const char closing = c == '[' ? ']' : '}';
        ++position_;
        if (empty_container(closing)) {
            return;
        }
        do {
            if (closing == '}') {
                std::string scratch;
                string_bytes(scratch);
                expect(':');
            }
            skip_value();
        } while (next_element(closing));
    } else {
        // A number or a bare word: the run of characters that may form one.
        mark_ = position_;
        while (has_byte() && std::strchr("+-.0123456789eEtruefalsnNaIiy", text_[position_]) != nullptr) {
            ++position_;
        }
        const std::size_t start = mark_;
        mark_ = no_mark;
        if (position_ == start) {
            fail();
        }
        try {
            (void)py::loads(text_.substr(start, position_ - start));
        } catch (const JsonError &) {
            fail();
        }
    }
}

// Takes no space and asks for no further text. False leaves position_ where it was, so the caller
// can try another reading from the same place.
bool JsonTextReader::take_literal(std::string_view literal)
{
    if (text_.size() - position_ < literal.size() ||
        std::memcmp(text_.data() + position_, literal.data(), literal.size()) != 0) {
        return false;
    }
    position_ += literal.size();
    return true;
}

bool JsonTextReader::compact_pair(std::string_view &bytes, std::int64_t &count)
{
    const std::size_t at = position_;
    bool high = false;
    if (!read_compact_pair(bytes, count, high)) {
        return false;
    }
    // The UTF-8 check is made only when the pair was reported as having high bytes. Putting
    // position_ back first makes the error name the start of the pair.
    if (high && !valid_utf8(bytes)) {
        position_ = at;
        fail();
    }
    return true;
}

// True means a comma was taken and another element must follow; false means the container was
// closed. Anything else fails. A closing bracket right after a comma is not noticed here but by
// the read of the element that should come.
bool JsonTextReader::next_element_after_space(char closing)
{
    skip_space();
    if (has_byte() && text_[position_] == ',') {
        ++position_;
        return true;
    }
    expect(closing);
    return false;
}

bool JsonTextReader::exhausted() { return !has_byte(); }

// Call after the last value: only white space may be left, so trailing text makes the whole input
// malformed.
void JsonTextReader::finish()
{
    skip_space();
    if (has_byte()) {
        fail();
    }
}

void append_utf8_of(std::string &out, std::u32string_view text)
{
    for (const char32_t c : text) {
        if (!append_utf8(out, c)) {
            throw BlobError("'utf-8' codec can't encode a surrogate");
        }
    }
}

// Reserves one byte per character, which is exact for ASCII; other text makes the string grow.
std::string utf8_of(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_utf8_of(out, text);
    return out;
}

// Replaces what `out` held but leaves its memory in place for the next text, which suits a caller
// that decodes many in a row. On invalid bytes it throws, with the part decoded so far left in
// `out`.
void utf8_into(std::string_view bytes, std::u32string &out)
{
    out.clear();
    std::size_t i = 0;
    char32_t c = 0;
    while (i < bytes.size()) {
        if (!next_code_point(bytes, i, c)) {
            throw BlobError("'utf-8' codec can't decode the text");
        }
        out.push_back(c);
    }
}

std::u32string utf8_to_u32(std::string_view bytes)
{
    std::u32string out;
    // A code point takes at least one byte, so this room is always enough.
    out.reserve(bytes.size());
    utf8_into(bytes, out);
    return out;
}

QString utf8_to_qstring(std::string_view bytes) { return qstring_from_code_points(utf8_to_u32(bytes)); }

}  // namespace veldran::analysis_index
