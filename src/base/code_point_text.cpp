#include "base/code_point_text.h"

#include "base/unit_blocks.h"
#include "base/utf8.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace veldran {
namespace {

template <typename Unit>
std::shared_ptr<const void> pack(const char32_t *data, size_t size)
{
    std::shared_ptr<Unit[]> buffer(new Unit[size == 0 ? 1 : size]);
    for (size_t i = 0; i < size; ++i) {
        buffer[i] = static_cast<Unit>(data[i]);
    }
    return std::shared_ptr<const void>(buffer, buffer.get());
}

inline bool is_pair_at(const ushort *p, int n, int i)
{
    return p[i] >= 0xD800 && p[i] <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF;
}

// The number of code points of UTF-16 text (a pair counts once); sets `astral` when one
// lies above U+FFFF and raises `widest` to at least 0x100 when one below needs two bytes.
// One pass the compiler can vectorise finds whether the text holds surrogates at all; only
// text that does is walked pair by pair.
size_t measure_utf16(const ushort *p, int n, bool &astral, ushort &widest)
{
    ushort any_bits = 0;
    bool surrogates = false;
    for (int i = 0; i < n; ++i) {
        any_bits = static_cast<ushort>(any_bits | p[i]);
        surrogates = surrogates || (p[i] & 0xF800) == 0xD800;
    }
    if (!surrogates) {
        widest = std::max(widest, any_bits);
        return static_cast<size_t>(n);
    }
    size_t count = 0;
    for (int i = 0; i < n; ++i) {
        if (is_pair_at(p, n, i)) {
            astral = true;
            ++i;
        } else {
            widest = std::max(widest, p[i]);
        }
        ++count;
    }
    return count;
}

// Writes the code points of UTF-16 text; an unpaired surrogate stays one code point of its
// own, as Python keeps it.
template <typename Unit>
void decode_utf16_into(const ushort *p, int n, Unit *out)
{
    size_t k = 0;
    for (int i = 0; i < n; ++i) {
        if (is_pair_at(p, n, i)) {
            out[k++] = static_cast<Unit>(0x10000 + ((char32_t(p[i]) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00));
            ++i;
        } else {
            out[k++] = static_cast<Unit>(p[i]);
        }
    }
}

template <typename Unit>
std::shared_ptr<const void> pack_utf16(const ushort *p, int n, size_t count)
{
    std::shared_ptr<Unit[]> buffer(new Unit[count == 0 ? 1 : count]);
    decode_utf16_into(p, n, buffer.get());
    return std::shared_ptr<const void>(buffer, buffer.get());
}

}  // namespace

CodePointText::CodePointText(std::u32string_view text) { assign(text.data(), text.size()); }

namespace {

int width_needed(bool astral, ushort widest) { return astral ? 4 : widest >= 0x100 ? 2 : 1; }

// A narrow run shorter than this is stored at its neighbour's width: its entry in the
// block table and the padding would cost about what the narrow bytes save.
constexpr size_t shortest_narrow_run = 64;

// A text keeps a page only when its paged lines hold at least this many characters:
// below that, the page and the block entries cost about what a byte per character saves.
constexpr size_t fewest_paged_code_points = 1024;
constexpr size_t page_capacity = 128;

// How a line or a run of lines is stored, cheapest first. A line can take any later form
// than its own, and a paged one only where the page holds its characters above ASCII.
enum Form : uint8_t { one_byte = 1, paged_byte = 2, two_bytes = 3, four_bytes = 4 };

size_t form_width(uint8_t form) { return form == four_bytes ? 4 : form == two_bytes ? 2 : 1; }

struct Run {
    size_t start;
    size_t first_text;
    uint8_t form;
};

// Runs of consecutive texts (each with the separator after it) of one form, starting at
// text starts.
std::vector<Run> form_runs(const std::vector<uint8_t> &forms, const std::vector<uint8_t> &fits_page,
                           const std::vector<uint32_t> &starts, size_t total)
{
    std::vector<Run> runs;
    for (size_t t = 0; t < forms.size(); ++t) {
        if (runs.empty() || runs.back().form != forms[t]) {
            runs.push_back(Run{starts[t], t, forms[t]});
        }
    }
    for (size_t r = 0; r < runs.size(); ++r) {
        const size_t end = r + 1 < runs.size() ? runs[r + 1].start : total;
        if (end - runs[r].start >= shortest_narrow_run) {
            continue;
        }
        const uint8_t before = r > 0 ? runs[r - 1].form : 0;
        const uint8_t after = r + 1 < runs.size() ? runs[r + 1].form : 0;
        uint8_t form = std::max({runs[r].form, before, after});
        if (form == paged_byte) {
            const size_t last = r + 1 < runs.size() ? runs[r + 1].first_text : forms.size();
            for (size_t t = runs[r].first_text; t < last; ++t) {
                if (!fits_page[t]) {
                    form = two_bytes;
                    break;
                }
            }
        }
        runs[r].form = form;
    }
    std::vector<Run> merged;
    for (const Run &run : runs) {
        if (merged.empty() || merged.back().form != run.form) {
            merged.push_back(run);
        }
    }
    return merged;
}

// The characters above ASCII of one text's two-byte lines, by how often they occur, and
// the byte each of the first 128 is stored as (0 for the others). Kept per thread and
// cleared after each text: a corpus builds thousands of texts.
class PageBuilder {
public:
    PageBuilder() : counts_(0x10000, 0), slots_(0x10000, 0) {}
    ~PageBuilder() = default;
    PageBuilder(const PageBuilder &) = delete;
    PageBuilder &operator=(const PageBuilder &) = delete;

    void count(const ushort *p, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (p[i] >= 0x80 && counts_[p[i]]++ == 0) {
                seen_.push_back(static_cast<char16_t>(p[i]));
            }
        }
    }

    // Chooses the page: the most frequent characters, ties by code point.
    const std::vector<char16_t> &choose()
    {
        std::sort(seen_.begin(), seen_.end(),
                  [&](char16_t a, char16_t b) { return counts_[a] != counts_[b] ? counts_[a] > counts_[b] : a < b; });
        page_.assign(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(std::min(seen_.size(), page_capacity)));
        for (size_t k = 0; k < page_.size(); ++k) {
            slots_[page_[k]] = static_cast<uint8_t>(0x80 + k);
        }
        return page_;
    }

    bool fits(const ushort *p, int n) const
    {
        for (int i = 0; i < n; ++i) {
            if (p[i] >= 0x80 && slots_[p[i]] == 0) {
                return false;
            }
        }
        return true;
    }

    void write(const ushort *p, int n, uint8_t *out) const
    {
        for (int i = 0; i < n; ++i) {
            out[i] = p[i] < 0x80 ? static_cast<uint8_t>(p[i]) : slots_[p[i]];
        }
    }

    void clear()
    {
        for (const char16_t c : seen_) {
            counts_[c] = 0;
            slots_[c] = 0;
        }
        seen_.clear();
        page_.clear();
    }

private:
    std::vector<uint32_t> counts_;
    std::vector<uint8_t> slots_;
    std::vector<char16_t> seen_;
    std::vector<char16_t> page_;
};

// Writes the code points of one text (`count` of them) at out.
template <typename Unit>
void write_text(const QString &text, size_t count, Unit *out)
{
    const int n = text.size();
    const ushort *p = text.utf16();
    if (count == static_cast<size_t>(n)) {
        // No pairs: every unit is one code point.
        for (int i = 0; i < n; ++i) {
            out[i] = static_cast<Unit>(p[i]);
        }
    } else {
        decode_utf16_into(p, n, out);
    }
}

template <typename Unit>
Unit *new_units(size_t count, std::shared_ptr<const void> &data)
{
    std::shared_ptr<Unit[]> buffer(new Unit[count == 0 ? 1 : count]);
    Unit *units = buffer.get();
    data = std::shared_ptr<const void>(buffer, units);
    return units;
}

}  // namespace

std::optional<CodePointText> CodePointText::joined(const std::vector<QString> &texts, char16_t separator,
                                                   std::vector<uint32_t> &starts)
{
    starts.clear();
    starts.reserve(texts.size());
    std::vector<uint8_t> forms;
    forms.reserve(texts.size());
    size_t total = 0;
    int widest_width = 1;
    for (size_t t = 0; t < texts.size(); ++t) {
        if (total > 0xFFFFFFFFU) {
            return std::nullopt;
        }
        starts.push_back(static_cast<uint32_t>(total));
        bool astral = false;
        ushort widest = separator;
        const size_t count = measure_utf16(texts[t].utf16(), texts[t].size(), astral, widest);
        const int width = width_needed(astral, widest);
        forms.push_back(width == 1 ? one_byte : width == 2 ? two_bytes : four_bytes);
        widest_width = std::max(widest_width, width);
        total += count + (t + 1 < texts.size() ? 1 : 0);
    }
    const auto text_end = [&](size_t t) { return t + 1 < texts.size() ? starts[t + 1] - 1 : total; };
    CodePointText out;
    out.size_ = total;
    out.width_ = widest_width;
    thread_local PageBuilder pages;
    std::vector<char16_t> page;
    std::vector<uint8_t> fits_page;
    if (widest_width > 1 && separator < 0x80 && total <= 0xFFFFFFFFU) {
        for (size_t t = 0; t < texts.size(); ++t) {
            if (forms[t] == two_bytes) {
                pages.count(texts[t].utf16(), texts[t].size());
            }
        }
        page = pages.choose();
        fits_page.assign(texts.size(), 0);
        size_t paged = 0;
        for (size_t t = 0; t < texts.size(); ++t) {
            if (forms[t] != four_bytes && pages.fits(texts[t].utf16(), texts[t].size())) {
                fits_page[t] = 1;
                if (forms[t] == two_bytes) {
                    paged += text_end(t) - starts[t];
                }
            }
        }
        if (paged >= fewest_paged_code_points) {
            for (size_t t = 0; t < texts.size(); ++t) {
                if (forms[t] == two_bytes && fits_page[t] != 0) {
                    forms[t] = paged_byte;
                }
            }
        } else {
            page.clear();
            fits_page.assign(texts.size(), 0);
        }
    }
    std::vector<Run> runs;
    if (widest_width > 1 && total <= 0xFFFFFFFFU) {
        runs = form_runs(forms, fits_page, starts, total);
    }
    if (runs.size() <= 1 && (runs.empty() || runs[0].form != paged_byte)) {
        pages.clear();
        const auto fill = [&](auto *buffer) {
            using Unit = std::remove_pointer_t<decltype(buffer)>;
            for (size_t t = 0; t < texts.size(); ++t) {
                write_text(texts[t], text_end(t) - starts[t], buffer + starts[t]);
                if (t + 1 < texts.size()) {
                    buffer[text_end(t)] = static_cast<Unit>(separator);
                }
            }
        };
        if (widest_width == 4) {
            fill(new_units<char32_t>(total, out.data_));
        } else if (widest_width == 2) {
            fill(new_units<char16_t>(total, out.data_));
        } else {
            fill(new_units<uint8_t>(total, out.data_));
        }
        return out;
    }

    // Each block starts on a byte its width divides, so its units are aligned.
    auto table = std::make_shared<BlockTable>();
    std::vector<Block> &blocks = table->blocks;
    blocks.reserve(runs.size());
    size_t byte = 0;
    bool any_paged = false;
    for (size_t r = 0; r < runs.size(); ++r) {
        const size_t width = form_width(runs[r].form);
        byte = (byte + width - 1) / width * width;
        const bool paged = runs[r].form == paged_byte;
        any_paged = any_paged || paged;
        blocks.push_back(Block{byte, static_cast<uint32_t>(runs[r].start), static_cast<uint16_t>(width), paged});
        const size_t end = r + 1 < runs.size() ? runs[r + 1].start : total;
        byte += (end - runs[r].start) * width;
    }
    if (any_paged) {
        table->page = std::move(page);
    }
    out.bytes_ = byte;
    uint8_t *base = reinterpret_cast<uint8_t *>(new_units<char32_t>((byte + 3) / 4, out.data_));
    size_t b = 0;
    for (size_t t = 0; t < texts.size(); ++t) {
        while (b + 1 < blocks.size() && blocks[b + 1].start <= starts[t]) {
            ++b;
        }
        const Block &block = blocks[b];
        const auto fill = [&](auto *units) {
            using Unit = std::remove_pointer_t<decltype(units)>;
            write_text(texts[t], text_end(t) - starts[t], units + (starts[t] - block.start));
            if (t + 1 < texts.size()) {
                units[text_end(t) - block.start] = static_cast<Unit>(separator);
            }
        };
        if (block.paged) {
            uint8_t *units = base + block.byte;
            pages.write(texts[t].utf16(), texts[t].size(), units + (starts[t] - block.start));
            if (t + 1 < texts.size()) {
                units[text_end(t) - block.start] = static_cast<uint8_t>(separator);
            }
        } else if (block.width == 1) {
            fill(base + block.byte);
        } else if (block.width == 2) {
            fill(reinterpret_cast<char16_t *>(base + block.byte));
        } else {
            fill(reinterpret_cast<char32_t *>(base + block.byte));
        }
    }
    pages.clear();
    out.blocks_ = std::move(table);
    return out;
}

size_t CodePointText::block_of(size_t i) const
{
    const std::vector<Block> &blocks = blocks_->blocks;
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), i,
                                        [](size_t position, const Block &block) { return position < block.start; });
    return static_cast<size_t>(after - blocks.begin()) - 1;
}

char32_t CodePointText::blocked_at(size_t i) const
{
    const Block &block = blocks_->blocks[block_of(i)];
    const uint8_t *base = static_cast<const uint8_t *>(data_.get()) + block.byte;
    const size_t k = i - block.start;
    if (block.paged) {
        return base[k] < 0x80 ? base[k] : blocks_->page[base[k] & 0x7F];
    }
    switch (block.width) {
    case 1:
        return base[k];
    case 2:
        return reinterpret_cast<const char16_t *>(base)[k];
    default:
        return reinterpret_cast<const char32_t *>(base)[k];
    }
}

void CodePointText::decode_paged(const uint8_t *bytes, size_t count, char16_t *out) const
{
    const char16_t *page = blocks_->page.data();
    for (size_t i = 0; i < count; ++i) {
        out[i] = bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : page[bytes[i] & 0x7F];
    }
}

void *CodePointText::fresh_single_width_copy(CodePointText &out) const
{
    out.size_ = size_;
    out.width_ = width_;
    out.bytes_ = 0;
    out.blocks_.reset();
    const auto copy = [&](auto *units) -> void * {
        using Unit = std::remove_pointer_t<decltype(units)>;
        if (blocks_ == nullptr) {
            if (size_ > 0) {
                std::memcpy(units, data_.get(), size_ * sizeof(Unit));
            }
            return units;
        }
        const std::vector<Block> &blocks = blocks_->blocks;
        const char16_t *page = blocks_->page.data();
        for (size_t b = 0; b < blocks.size(); ++b) {
            const size_t start = blocks[b].start;
            const size_t count = (b + 1 < blocks.size() ? blocks[b + 1].start : size_) - start;
            const uint8_t *base = static_cast<const uint8_t *>(data_.get()) + blocks[b].byte;
            Unit *to = units + start;
            if (blocks[b].paged) {
                for (size_t i = 0; i < count; ++i) {
                    to[i] = static_cast<Unit>(base[i] < 0x80 ? static_cast<char16_t>(base[i]) : page[base[i] & 0x7F]);
                }
                continue;
            }
            const auto widen = [to](const auto &run, size_t) {
                for (size_t i = 0; i < run.size; ++i) {
                    to[i] = static_cast<Unit>(run.data[i]);
                }
            };
            visit_run(static_cast<int>(blocks[b].width), base, 0, count, start, widen);
        }
        return units;
    };
    switch (width_) {
    case 1:
        return copy(new_units<uint8_t>(size_, out.data_));
    case 2:
        return copy(new_units<char16_t>(size_, out.data_));
    default:
        return copy(new_units<char32_t>(size_, out.data_));
    }
}

CodePointText CodePointText::single_width_copy() const
{
    if (blocks_ == nullptr) {
        return *this;
    }
    // Scanners visit the same text many times over (a token at a time, say); the copies
    // they read are kept per thread, and only a few, so a thread holds at most a few
    // transcripts' worth beside the corpus. The source is held weakly: a copy does not
    // keep a text the corpus has dropped, and the owner comparison cannot take a new text
    // at a freed one's address for it.
    struct Kept {
        std::weak_ptr<const void> source;
        CodePointText copy;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local size_t next = 0;
    for (const Kept &entry : kept) {
        if (!entry.source.owner_before(data_) && !data_.owner_before(entry.source) && !entry.source.expired()) {
            return entry.copy;
        }
    }
    CodePointText copy;
    fresh_single_width_copy(copy);
    kept[next] = Kept{data_, copy};
    next = (next + 1) % kept.size();
    return copy;
}

CodePointText::CodePointText(const QString &text)
{
    // Measured first and decoded straight into the final width: no UTF-32 copy of a
    // large text on the way.
    const int n = text.size();
    const ushort *p = text.utf16();
    bool astral = false;
    ushort widest = 0;
    const size_t count = measure_utf16(p, n, astral, widest);
    size_ = count;
    if (astral) {
        width_ = 4;
        data_ = pack_utf16<char32_t>(p, n, count);
    } else if (widest >= 0x100) {
        width_ = 2;
        data_ = pack_utf16<char16_t>(p, n, count);
    } else {
        width_ = 1;
        data_ = pack_utf16<uint8_t>(p, n, count);
    }
}

void CodePointText::assign(const char32_t *data, size_t size)
{
    char32_t widest = 0;
    for (size_t i = 0; i < size; ++i) {
        widest = std::max(widest, data[i]);
    }
    size_ = size;
    if (widest < 0x100) {
        width_ = 1;
        data_ = pack<uint8_t>(data, size);
    } else if (widest < 0x10000) {
        width_ = 2;
        data_ = pack<char16_t>(data, size);
    } else {
        width_ = 4;
        data_ = pack<char32_t>(data, size);
    }
}

namespace {

// Whether the sixteen bytes at p hold enough bytes above ASCII for a whole-block decode to
// pay: those of four letters or more.
inline bool dense_two_byte_letters(const unsigned char *p)
{
    using Blocks = UnitBlocks<uint8_t>;
    uint32_t high = Blocks::at_least(p, 0x80);
    if (Blocks::size == 8) {
        high |= Blocks::at_least(p + 8, 0x80) << 8;
    }
    // Bits counted in place: the builtin is a library call where the processor is not
    // known to count them itself.
    high -= (high >> 1) & 0x5555U;
    high = (high & 0x3333U) + ((high >> 2) & 0x3333U);
    high = (high + (high >> 4)) & 0x0F0FU;
    return ((high + (high >> 8)) & 0x1FU) >= 8;
}

// Writes the sixty-four bytes at p as units when they are all ASCII; false, writing
// nothing, when they are not.
template <typename Unit>
inline bool copied_ascii_sixty_four(const unsigned char *p, Unit *out)
{
    using Blocks = UnitBlocks<uint8_t>;
    uint32_t high = 0;
    for (size_t b = 0; b < 64; b += Blocks::size) {
        high |= Blocks::at_least(p + b, 0x80);
    }
    if (high != 0) {
        return false;
    }
    for (size_t b = 0; b < 64; b += 16) {
        widen_sixteen_bytes(p + b, out + b);
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VELDRAN_BYTE_SHUFFLES 1

// For each set of kept lanes of eight, the lanes in order (0x80, which a byte shuffle
// turns into zero, past the last) and how many there are.
struct KeptLanes {
    std::array<std::array<uint8_t, 8>, 256> lanes{};
    std::array<uint8_t, 256> count{};
};

constexpr KeptLanes make_kept_lanes()
{
    KeptLanes table;
    for (size_t keep = 0; keep < 256; ++keep) {
        size_t used = 0;
        for (size_t lane = 0; lane < 8; ++lane) {
            if ((keep >> lane) & 1U) {
                table.lanes[keep][used++] = static_cast<uint8_t>(lane);
            }
        }
        table.count[keep] = static_cast<uint8_t>(used);
        for (; used < 8; ++used) {
            table.lanes[keep][used] = 0x80;
        }
    }
    return table;
}

constexpr KeptLanes kept_lanes = make_kept_lanes();

// Byte shuffles came after SSE2; nearly every x86-64 processor has them, and the decoder
// uses them only where the processor says so.
bool has_byte_shuffles()
{
    static const bool supported = __builtin_cpu_supports("ssse3") != 0;
    return supported;
}

// What decode_two_byte_block does, for one- and two-byte units, with each half of the
// block's code points gathered by one byte shuffle rather than lane by lane.
template <typename Unit>
__attribute__((target("ssse3"))) DecodedBlock shuffle_two_byte_block(const uint8_t *from, Unit *to)
{
    static_assert(sizeof(Unit) <= 2, "one- and two-byte units");
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 1));
    const auto bits_where = [&bytes](int keep, int value) {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(keep))), _mm_set1_epi8(static_cast<char>(value)))));
    };
    const auto high = static_cast<uint32_t>(_mm_movemask_epi8(bytes));
    const uint32_t follow = bits_where(0xC0, 0x80);
    const uint32_t good_lead =
        sizeof(Unit) == 1 ? bits_where(0xFE, 0xC2) : bits_where(0xE0, 0xC0) & ~bits_where(0xFE, 0xC0);
    const uint32_t leads = high & ~follow;
    // A sequence the last byte opens is left for the next block.
    const uint32_t whole = (leads & 0x8000U) != 0 ? 0x7FFFU : 0xFFFFU;
    if ((leads & ~good_lead) != 0 || follow != ((leads & whole) << 1)) {
        return {};
    }
    const uint32_t starts = ~follow & whole;
    // Each lead's code point: its low eight bits in one vector, the rest in another.
    const __m128i is_high = _mm_cmplt_epi8(bytes, _mm_setzero_si128());
    const __m128i lead_low =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(bytes, 6), _mm_set1_epi8(static_cast<char>(0xC0))),
                     _mm_and_si128(next, _mm_set1_epi8(0x3F)));
    const __m128i low = _mm_or_si128(_mm_and_si128(is_high, lead_low), _mm_andnot_si128(is_high, bytes));
    const auto half = [](uint32_t keep, int first) {
        return _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(kept_lanes.lanes[keep].data())),
                            _mm_set1_epi8(static_cast<char>(first)));
    };
    const __m128i first_lanes = half(starts & 0xFFU, 0);
    const __m128i second_lanes = half(starts >> 8, 8);
    const size_t first_count = kept_lanes.count[starts & 0xFFU];
    const size_t count = first_count + kept_lanes.count[starts >> 8];
    if constexpr (sizeof(Unit) == 1) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_shuffle_epi8(low, first_lanes));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + first_count), _mm_shuffle_epi8(low, second_lanes));
    } else {
        const __m128i upper = _mm_and_si128(is_high, _mm_and_si128(_mm_srli_epi16(bytes, 2), _mm_set1_epi8(0x07)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                         _mm_unpacklo_epi8(_mm_shuffle_epi8(low, first_lanes), _mm_shuffle_epi8(upper, first_lanes)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + first_count),
                         _mm_unpacklo_epi8(_mm_shuffle_epi8(low, second_lanes), _mm_shuffle_epi8(upper, second_lanes)));
    }
    return {whole == 0xFFFFU ? size_t{16} : size_t{15}, count};
}

// What copied_ascii_sixty_four does, with thirty-two bytes at a time.
template <typename Unit>
__attribute__((target("avx2"))) inline bool wide_copied_ascii_sixty_four(const unsigned char *p, Unit *out)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(first, second)) != 0) {
        return false;
    }
    if constexpr (sizeof(Unit) == 1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32), second);
    } else {
        for (size_t b = 0; b < 64; b += 16) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + b),
                                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + b))));
        }
    }
    return true;
}

// The block loop of decode_while_fits with byte shuffles: text of ASCII and two-byte
// letters a block at a time however many letters a block holds, plain ASCII copied.
// The wide form copies ASCII with AVX2; each form is flattened into its own caller, so
// that the loop is compiled for that caller's processor.
template <bool wide, typename Unit>
void shuffle_block_loop(const unsigned char *p, size_t n, size_t &i, Unit *out, size_t &k)
{
    while (i + 64 + 40 <= n) {
        bool copied;
        if constexpr (wide) {
            copied = wide_copied_ascii_sixty_four(p + i, out + k);
        } else {
            copied = copied_ascii_sixty_four(p + i, out + k);
        }
        if (copied) {
            i += 64;
            k += 64;
            continue;
        }
        if constexpr (sizeof(Unit) == 1) {
            // A narrow block of a few accented letters is quicker rewritten than shuffled.
            const size_t units = decode_sparse_two_byte_block(p + i, out + k);
            if (units != 0) {
                i += 16;
                k += units;
                continue;
            }
        }
        const DecodedBlock block = shuffle_two_byte_block(p + i, out + k);
        if (block.bytes == 0) {
            return;
        }
        i += block.bytes;
        k += block.units;
    }
}

template <typename Unit>
__attribute__((target("ssse3"), flatten)) void shuffle_blocks(const unsigned char *p, size_t n, size_t &i, Unit *out,
                                                              size_t &k)
{
    shuffle_block_loop<false>(p, n, i, out, k);
}

template <typename Unit>
__attribute__((target("avx2"), flatten)) void wide_shuffle_blocks(const unsigned char *p, size_t n, size_t &i,
                                                                  Unit *out, size_t &k)
{
    shuffle_block_loop<true>(p, n, i, out, k);
}
#endif

// Decodes p[i..n) after `k` units already in `out` (n units of room); stops at the first
// code point that does not fit the unit, leaving `i` on it. False on invalid UTF-8.
template <typename Unit>
bool decode_while_fits(const unsigned char *p, size_t n, size_t &i, Unit *out, size_t &k, char32_t &stopped_on)
{
    constexpr char32_t limit = sizeof(Unit) == 1 ? 0x100 : sizeof(Unit) == 2 ? 0x10000 : 0x110000;
    using Blocks = UnitBlocks<uint8_t>;
    bool dense = false;
#if defined(VELDRAN_BYTE_SHUFFLES)
    // AVX2 comes with byte shuffles.
    const bool wide = sizeof(Unit) <= 2 && wide_blocks_enabled();
    const bool shuffles = wide || (sizeof(Unit) <= 2 && has_byte_shuffles());
#else
    constexpr bool shuffles = false;
#endif
    while (i < n) {
#if defined(VELDRAN_BYTE_SHUFFLES)
        if constexpr (sizeof(Unit) <= 2) {
            if (wide) {
                wide_shuffle_blocks(p, n, i, out, k);
            } else if (shuffles) {
                shuffle_blocks(p, n, i, out, k);
            }
        }
#endif
        // Most transcripts are ASCII with an accented letter every line or so. Runs of such
        // blocks are decoded without a branch on where the letters fall, which no predictor
        // can learn; four blocks of plain ASCII are only copied. Text of Greek or Cyrillic
        // letters is decoded a block at a time too, by the decoder that takes any number of
        // two-byte letters, until a block holds at most one.
        while (!shuffles && i + 64 + 40 <= n) {
            if (!dense) {
                if (copied_ascii_sixty_four(p + i, out + k)) {
                    i += 64;
                    k += 64;
                    continue;
                }
                const size_t units = decode_sparse_two_byte_block(p + i, out + k);
                if (units != 0) {
                    i += 16;
                    k += units;
                    continue;
                }
            }
            const DecodedBlock block = decode_two_byte_block(p + i, out + k);
            if (block.bytes == 0) {
                dense = false;
                break;
            }
            dense = block.bytes - block.units > 1;
            i += block.bytes;
            k += block.units;
        }
        if (i + 16 <= n && p[i] < 0x80) {
            // Transcripts are mostly ASCII: the units of a whole block are written at once
            // and those up to its first byte above ASCII kept. The room allows it, as no
            // more units than bytes have been written. A run of other letters is decoded
            // one by one without looking for ASCII after each.
            static_assert(Blocks::size == 16 || Blocks::size == 8, "a block fits sixteen bytes");
            const uint32_t high =
                Blocks::at_least(p + i, 0x80) | (Blocks::size == 8 ? Blocks::at_least(p + i + 8, 0x80) << 8 : 0U);
            const size_t ascii = high == 0 ? 16 : static_cast<size_t>(__builtin_ctz(high));
            widen_sixteen_bytes(p + i, out + k);
            i += ascii;
            k += ascii;
            if (ascii == 16) {
                continue;
            }
        }
        if (i + 17 <= n && dense_two_byte_letters(p + i)) {
            // Runs of two-byte letters among ASCII (Greek, Cyrillic): a block at a time
            // rather than one by one with a branch on each byte's kind that no predictor
            // can learn. A stray letter among ASCII is quicker on its own.
            const DecodedBlock block = decode_two_byte_block(p + i, out + k);
            if (block.bytes != 0) {
                i += block.bytes;
                k += block.units;
                continue;
            }
        }
        if (p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            // Two bytes: Latin-1 letters, Greek, Cyrillic; always below U+0800.
            const char32_t c = (static_cast<char32_t>(p[i] & 0x1F) << 6) | (p[i + 1] & 0x3F);
            if (c >= limit) {
                stopped_on = c;
                return true;
            }
            out[k++] = static_cast<Unit>(c);
            i += 2;
            continue;
        }
        char32_t c = 0;
        const size_t length = utf8::decode_at(p, n, i, c);
        if (length == 0) {
            return false;
        }
        if (c >= limit) {
            stopped_on = c;
            return true;
        }
        out[k++] = static_cast<Unit>(c);
        i += length;
    }
    stopped_on = 0;
    return true;
}

// The first `k` units of `from` widened into a new buffer of `room` units.
template <typename Wide, typename Narrow>
std::shared_ptr<Wide[]> widened(const std::shared_ptr<Narrow[]> &from, size_t k, size_t room)
{
    std::shared_ptr<Wide[]> out(new Wide[room == 0 ? 1 : room]);
    for (size_t j = 0; j < k; ++j) {
        out[j] = static_cast<Wide>(from[j]);
    }
    return out;
}

// The buffer as text data, copied to its exact size when the room left over is large
// (text of two- and three-byte characters decodes to far fewer units than bytes).
template <typename Unit>
std::shared_ptr<const void> fitted(std::shared_ptr<Unit[]> buffer, size_t k, size_t room)
{
    if (room - k > room / 8) {
        std::shared_ptr<Unit[]> exact(new Unit[k == 0 ? 1 : k]);
        std::memcpy(exact.get(), buffer.get(), k * sizeof(Unit));
        buffer = std::move(exact);
    }
    return std::shared_ptr<const void>(buffer, buffer.get());
}

}  // namespace

std::optional<CodePointText> CodePointText::from_utf8(std::string_view bytes)
{
    // One pass at the narrowest width that has fitted so far: most transcripts never
    // leave the first, and a text that does is widened once per step, from where it is.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    size_t k = 0;
    char32_t stopped_on = 0;
    CodePointText text;
    std::shared_ptr<uint8_t[]> narrow(new uint8_t[n == 0 ? 1 : n]);
    if (!decode_while_fits(p, n, i, narrow.get(), k, stopped_on)) {
        return std::nullopt;
    }
    if (i == n) {
        text.size_ = k;
        text.width_ = 1;
        text.data_ = fitted(std::move(narrow), k, n);
        return text;
    }
    std::shared_ptr<char16_t[]> middle = widened<char16_t>(narrow, k, n);
    narrow.reset();
    if (stopped_on < 0x10000) {
        if (!decode_while_fits(p, n, i, middle.get(), k, stopped_on)) {
            return std::nullopt;
        }
        if (i == n) {
            text.size_ = k;
            text.width_ = 2;
            text.data_ = fitted(std::move(middle), k, n);
            return text;
        }
    }
    std::shared_ptr<char32_t[]> wide = widened<char32_t>(middle, k, n);
    middle.reset();
    if (!decode_while_fits(p, n, i, wide.get(), k, stopped_on)) {
        return std::nullopt;
    }
    text.size_ = k;
    text.width_ = 4;
    text.data_ = fitted(std::move(wide), k, n);
    return text;
}

std::u32string CodePointText::to_utf32(size_t pos, size_t count) const
{
    pos = std::min(pos, size_);
    const size_t end = count == npos ? size_ : std::min(size_, pos + count);
    std::u32string out(end - pos, U'\0');
    visit_blocks(pos, end, [&](const auto &units, size_t start) {
        char32_t *to = out.data() + (start - pos);
        for (size_t i = 0; i < units.size; ++i) {
            to[i] = units.data[i];
        }
    });
    return out;
}

QString CodePointText::to_qstring(size_t pos, size_t count) const
{
    pos = std::min(pos, size_);
    const size_t end = count == npos ? size_ : std::min(size_, pos + count);
    if (blocks_ != nullptr) {
        // A line lies in one block nearly always: read it as a single-width text's.
        const size_t b = block_of(pos);
        const Block &block = blocks_->blocks[b];
        const size_t block_end = b + 1 < blocks_->blocks.size() ? blocks_->blocks[b + 1].start : size_;
        if (end <= block_end && block.paged) {
            QString line(static_cast<int>(end - pos), Qt::Uninitialized);
            decode_paged(static_cast<const uint8_t *>(data_.get()) + block.byte + (pos - block.start), end - pos,
                         reinterpret_cast<char16_t *>(line.data()));
            return line;
        }
        if (end <= block_end) {
            CodePointText part;
            part.data_ = std::shared_ptr<const void>(data_, static_cast<const uint8_t *>(data_.get()) + block.byte);
            part.size_ = block_end - block.start;
            part.width_ = static_cast<int>(block.width);
            return part.to_qstring(pos - block.start, end - pos);
        }
        QString out;
        out.reserve(static_cast<int>(end - pos));
        visit_blocks(pos, end, [&](const auto &units, size_t) {
            using Unit = std::decay_t<decltype(*units.data)>;
            const int n = static_cast<int>(units.size);
            if constexpr (sizeof(Unit) == 1) {
                out.append(QLatin1String(reinterpret_cast<const char *>(units.data), n));
            } else if constexpr (sizeof(Unit) == 2) {
                out.append(reinterpret_cast<const QChar *>(units.data), n);
            } else {
                out.append(qstring_from_code_points(std::u32string_view(units.data, units.size)));
            }
        });
        return out;
    }
    if (width_ == 1) {
        return QString::fromLatin1(reinterpret_cast<const char *>(units8().data + pos), static_cast<int>(end - pos));
    }
    if (width_ == 2) {
        // Not QString::fromUtf16, which drops a leading U+FEFF.
        return QString(reinterpret_cast<const QChar *>(units16().data + pos), static_cast<int>(end - pos));
    }
    return qstring_from_code_points(std::u32string_view(units32().data + pos, end - pos));
}

std::string CodePointText::to_utf8(size_t pos, size_t count) const
{
    pos = std::min(pos, size_);
    const size_t end = count == npos ? size_ : std::min(size_, pos + count);
    std::string out;
    out.reserve(end - pos);
    visit_blocks(pos, end, [&](const auto &units, size_t) {
        for (size_t i = 0; i < units.size; ++i) {
            utf8::append(out, units[i]);
        }
    });
    return out;
}

CodePointText CodePointText::substr(size_t pos, size_t count) const { return CodePointText(to_utf32(pos, count)); }

namespace {

// Whether two runs of n code points, stored at the widths of A and B, hold the same code
// points. Compared a block at a time without a branch inside the block, which the
// compiler turns into vector instructions; a run of one width against the same width is
// compared as bytes.
template <typename A, typename B>
bool same_code_points(const A *a, const B *b, size_t n)
{
    if constexpr (std::is_same_v<A, B>) {
        return n == 0 || std::memcmp(a, b, n * sizeof(A)) == 0;
    } else {
        constexpr size_t block = 64;
        size_t i = 0;
        for (; i + block <= n; i += block) {
            uint32_t differs = 0;
            for (size_t k = 0; k < block; ++k) {
                differs |= static_cast<uint32_t>(a[i + k]) ^ static_cast<uint32_t>(b[i + k]);
            }
            if (differs != 0) {
                return false;
            }
        }
        for (; i < n; ++i) {
            if (static_cast<uint32_t>(a[i]) != static_cast<uint32_t>(b[i])) {
                return false;
            }
        }
        return true;
    }
}

// A stretch of a text's storage in one form: bytes, two bytes, four bytes each, or bytes
// naming characters of a page above ASCII.
struct StoredRun {
    const void *units = nullptr;
    size_t start = 0;
    size_t end = 0;
    int width = 1;                   // 1, 2 or 4; 0 for a paged run
    const char16_t *page = nullptr;  // of a paged run only
    size_t page_size = 0;
};

// Writes code points [from, from + count) of a paged run.
void decode_stored_run(const StoredRun &paged, size_t from, size_t count, char16_t *out)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(paged.units) + (from - paged.start);
    for (size_t i = 0; i < count; ++i) {
        out[i] = bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : paged.page[bytes[i] & 0x7F];
    }
}

// Code points [from, from + n) of a paged run against n stored at `other`, the paged ones
// decoded a block at a time on the stack.
template <typename B>
bool same_as_paged(const StoredRun &paged, size_t from, const B *other, size_t n)
{
    char16_t decoded[256];
    for (size_t done = 0; done < n;) {
        const size_t count = std::min(n - done, sizeof(decoded) / sizeof(decoded[0]));
        decode_stored_run(paged, from + done, count, decoded);
        if (!same_code_points(decoded, other + done, count)) {
            return false;
        }
        done += count;
    }
    return true;
}

template <typename A>
bool same_runs_from(const A *a, const StoredRun &b, size_t from, size_t n)
{
    const size_t at = from - b.start;
    switch (b.width) {
    case 0:
        return same_as_paged(b, from, a, n);
    case 1:
        return same_code_points(a, static_cast<const uint8_t *>(b.units) + at, n);
    case 2:
        return same_code_points(a, static_cast<const char16_t *>(b.units) + at, n);
    default:
        return same_code_points(a, static_cast<const char32_t *>(b.units) + at, n);
    }
}

bool same_runs(const StoredRun &a, const StoredRun &b, size_t from, size_t n)
{
    const size_t at = from - a.start;
    switch (a.width) {
    case 0:
        if (b.width == 0 && b.page_size == a.page_size &&
            (a.page == b.page || std::equal(a.page, a.page + a.page_size, b.page))) {
            // The same page: the bytes name the same characters.
            return same_code_points(static_cast<const uint8_t *>(a.units) + at,
                                    static_cast<const uint8_t *>(b.units) + (from - b.start), n);
        }
        if (b.width == 0) {
            char16_t decoded[256];
            for (size_t done = 0; done < n;) {
                const size_t count = std::min(n - done, sizeof(decoded) / sizeof(decoded[0]));
                decode_stored_run(a, from + done, count, decoded);
                if (!same_as_paged(b, from + done, decoded, count)) {
                    return false;
                }
                done += count;
            }
            return true;
        }
        return same_runs(b, a, from, n);
    case 1:
        return same_runs_from(static_cast<const uint8_t *>(a.units) + at, b, from, n);
    case 2:
        return same_runs_from(static_cast<const char16_t *>(a.units) + at, b, from, n);
    default:
        return same_runs_from(static_cast<const char32_t *>(a.units) + at, b, from, n);
    }
}

}  // namespace

bool operator==(const CodePointText &a, const CodePointText &b)
{
    if (a.size_ != b.size_) {
        return false;
    }
    if (a.data_ == b.data_ && a.blocks_ == b.blocks_ && a.width_ == b.width_) {
        return true;
    }
    if (a.width_ == b.width_ && a.single_width() && b.single_width()) {
        return a.size_ == 0 || std::memcmp(a.data_.get(), b.data_.get(), a.memory_bytes()) == 0;
    }
    // An edited copy keeps the width of its source, and a text may be stored in blocks,
    // so equal texts may be stored differently: the stretches of the two storages are
    // walked side by side and compared where they overlap, with no copy of either text.
    const auto run_of = [](const CodePointText &text, size_t number) {
        StoredRun run;
        if (text.blocks_ == nullptr) {
            run.units = text.data_.get();
            run.end = text.size_;
            run.width = text.width_;
            return run;
        }
        const std::vector<CodePointText::Block> &blocks = text.blocks_->blocks;
        const CodePointText::Block &block = blocks[number];
        run.units = static_cast<const uint8_t *>(text.data_.get()) + block.byte;
        run.start = block.start;
        run.end = number + 1 < blocks.size() ? blocks[number + 1].start : text.size_;
        run.width = block.paged ? 0 : static_cast<int>(block.width);
        if (block.paged) {
            run.page = text.blocks_->page.data();
            run.page_size = text.blocks_->page.size();
        }
        return run;
    };
    size_t in_a = 0;
    size_t in_b = 0;
    StoredRun one = run_of(a, 0);
    StoredRun other = run_of(b, 0);
    for (size_t from = 0; from < a.size_;) {
        while (one.end <= from) {
            one = run_of(a, ++in_a);
        }
        while (other.end <= from) {
            other = run_of(b, ++in_b);
        }
        const size_t to = std::min(one.end, other.end);
        if (!same_runs(one, other, from, to - from)) {
            return false;
        }
        from = to;
    }
    return true;
}

QString qstring_from_code_points(std::u32string_view text)
{
    QString out(static_cast<int>(text.size() * 2), Qt::Uninitialized);
    QChar *units = out.data();
    int used = 0;
    for (const char32_t c : text) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            units[used++] = QChar(QChar::highSurrogate(c));
            units[used++] = QChar(QChar::lowSurrogate(c));
        } else {
            units[used++] = QChar(static_cast<char16_t>(c < 0x10000 ? c : 0xFFFD));
        }
    }
    out.truncate(used);
    return out;
}

std::u32string code_points_of(const QString &text) { return CodePointText(text).to_utf32(); }

void append_code_points(std::u32string &out, const QString &text)
{
    const size_t start = out.size();
    out.resize(start + code_point_length(text));
    decode_utf16_into(text.utf16(), text.size(), out.data() + start);
}

size_t code_point_length(const QString &text)
{
    size_t n = 0;
    const int size = text.size();
    const ushort *p = text.utf16();
    for (int i = 0; i < size; ++i) {
        if (is_pair_at(p, size, i)) {
            ++i;
        }
        ++n;
    }
    return n;
}

Utf16PositionMap::Utf16PositionMap(const QString &text)
{
    const int size = text.size();
    const ushort *p = text.utf16();
    size_t cp = 0;
    for (int i = 0; i < size; ++i, ++cp) {
        if (is_pair_at(p, size, i)) {
            astral_.push_back(cp);
            ++i;
        }
    }
}

int Utf16PositionMap::utf16_position(size_t code_point_offset) const
{
    // Each astral character before the offset adds one extra UTF-16 unit.
    const auto before = std::lower_bound(astral_.begin(), astral_.end(), code_point_offset) - astral_.begin();
    return static_cast<int>(code_point_offset + static_cast<size_t>(before));
}

size_t Utf16PositionMap::code_point_offset(int utf16_position) const
{
    // The k-th astral character (0-based) at code point c sits at UTF-16 position c + k.
    size_t lo = 0;
    size_t hi = astral_.size();
    const size_t pos = static_cast<size_t>(std::max(0, utf16_position));
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (astral_[mid] + mid < pos) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // lo astral characters start strictly before pos.
    if (lo > 0 && astral_[lo - 1] + (lo - 1) + 1 == pos) {
        // pos is the low surrogate of that pair: map to the pair's start.
        return astral_[lo - 1];
    }
    return pos - lo;
}

int utf16_position(const QString &text, size_t code_point_offset)
{
    return Utf16PositionMap(text).utf16_position(code_point_offset);
}

size_t code_point_offset(const QString &text, int utf16_position)
{
    return Utf16PositionMap(text).code_point_offset(utf16_position);
}

}  // namespace veldran
