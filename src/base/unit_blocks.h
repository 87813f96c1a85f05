#pragma once

// Tests of a whole block of code units at once, for scans that look for rare candidates
// in long texts: each test answers with one bit per unit of the block, so a scan skips a
// block that holds no candidate with one branch and checks the others only at their set
// bits. One and two byte units use SSE2, which every x86-64 processor has; other widths
// and other processors use plain loops of the same meaning. The scans that run longest
// also have thirty-two-byte forms (AVX2), taken only when the processor has it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define VELDRAN_WIDE_BLOCKS 1
#include <immintrin.h>
#endif

namespace veldran {

// Whether the scans that have a thirty-two-byte form (AVX2) take it: when the processor
// has AVX2, picked once at run time, unless turned off. Tests run each form so; a
// processor without AVX2 always takes the sixteen-byte forms.
bool wide_blocks_enabled();
// Turning them on has no effect without AVX2. Not for use while a scan runs.
void set_wide_blocks_enabled(bool enabled);

template <typename Unit>
struct UnitBlocks {
    // Units per block, at most 32.
    static constexpr size_t size = 8;

    // Bit k set when (p[k] | or_bits) == value.
    static uint32_t equal_under_or(const Unit *p, Unit or_bits, Unit value)
    {
        uint32_t mask = 0;
        for (size_t k = 0; k < size; ++k) {
            mask |= static_cast<uint32_t>(static_cast<Unit>(p[k] | or_bits) == value) << k;
        }
        return mask;
    }
    // Bit k set when p[k] >= floor.
    static uint32_t at_least(const Unit *p, Unit floor)
    {
        uint32_t mask = 0;
        for (size_t k = 0; k < size; ++k) {
            mask |= static_cast<uint32_t>(p[k] >= floor) << k;
        }
        return mask;
    }
};

// Sixteen bytes written as sixteen units of `Unit`, each byte the value of its unit.
template <typename Unit>
inline void widen_sixteen_bytes(const uint8_t *from, Unit *to)
{
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
        return;
    } else if constexpr (sizeof(Unit) == 2) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
        return;
    }
#endif
    for (size_t k = 0; k < 16; ++k) {
        to[k] = static_cast<Unit>(from[k]);
    }
}

// Decodes the sixteen bytes at `from` (forty readable) when they hold only ASCII and at
// most three whole two-byte sequences (two for one-byte units, where accented letters are
// rarer), as text in a Latin script with a few accented letters does: writes their code
// points to `to` (thirty-three units of room) and answers how many it wrote, or 0 when the
// block holds anything else (then nothing useful was written): more sequences, a longer or
// invalid one, an overlong form, a sequence cut by the block's end, or (for one-byte units)
// a code point above U+00FF.
// No branch depends on where the letters are: the block is written widened, and after each
// sequence the rest of the block is written again one unit further left. A sequence that
// is not there patches units past those the block yields, which the next block overwrites.
template <typename Unit>
inline size_t decode_sparse_two_byte_block(const uint8_t *from, Unit *to)
{
    uint32_t high = 0;
    uint32_t follow = 0;
    uint32_t good_lead = 0;
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    const auto bits_where = [&bytes](int keep, int value) {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(keep))), _mm_set1_epi8(static_cast<char>(value)))));
    };
    high = static_cast<uint32_t>(_mm_movemask_epi8(bytes));
    follow = bits_where(0xC0, 0x80);
    if constexpr (sizeof(Unit) == 1) {
        good_lead = bits_where(0xFE, 0xC2);
    } else {
        good_lead = bits_where(0xE0, 0xC0) & ~bits_where(0xFE, 0xC0);
    }
#else
    for (uint32_t j = 0; j < 16; ++j) {
        const uint8_t b = from[j];
        high |= static_cast<uint32_t>(b >= 0x80) << j;
        follow |= static_cast<uint32_t>((b & 0xC0) == 0x80) << j;
        good_lead |= static_cast<uint32_t>(sizeof(Unit) == 1 ? (b & 0xFE) == 0xC2 : b >= 0xC2 && b <= 0xDF) << j;
    }
#endif
    // Each sequence a block may hold costs its rewrite whether it is there or not.
    constexpr uint32_t most = sizeof(Unit) == 1 ? 2 : 3;
    const uint32_t leads = high & ~follow;
    const uint32_t second = leads & (leads - 1);
    const uint32_t third = second & (second - 1);
    const uint32_t beyond = most == 2 ? third : third & (third - 1);
    if ((leads & ~good_lead) != 0 || leads >= 0x8000U || follow != leads << 1 || beyond != 0) {
        return 0;
    }
    widen_sixteen_bytes(from, to);
    uint32_t left = leads;
    for (uint32_t step = 0; step < most; ++step) {
        // The sixteenth place and beyond when this sequence is not there.
        const auto at = static_cast<uint32_t>(__builtin_ctz(left | (0x10000U << step)));
        to[at - step] = static_cast<Unit>(((from[at] & 0x1FU) << 6) | (from[at + 1] & 0x3FU));
        widen_sixteen_bytes(from + at + 2, to + at - step + 1);
        left &= left - 1;
    }
    return 16 - static_cast<size_t>(leads != 0) - static_cast<size_t>(second != 0) - static_cast<size_t>(third != 0);
}

// What decode_two_byte_block read and wrote.
struct DecodedBlock {
    size_t bytes = 0;
    size_t units = 0;
};

// Decodes the sixteen bytes at `from` (seventeen readable) when they hold only ASCII and
// whole two-byte sequences, as text in Latin, Greek or Cyrillic letters does: writes their
// code points to `to` (sixteen units of room) and answers how many bytes it read (15 when
// the last byte opens a sequence, which is left for the next block) and how many code
// points it wrote. Reads no bytes and writes nothing useful when the block holds anything
// else: a longer or invalid sequence, an overlong form, a continuation byte without its
// lead, or (for one-byte units) a code point above U+00FF. The caller decodes one sequence
// itself then.
template <typename Unit>
inline DecodedBlock decode_two_byte_block(const uint8_t *from, Unit *to)
{
    // One bit per byte for each kind of byte, and each byte's code point if it opens one.
    uint32_t ascii = 0;
    uint32_t lead = 0;
    uint32_t follow = 0;
    uint32_t overlong = 0;
    uint32_t latin1_lead = 0;
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 1));
    const auto bits_where = [&bytes](int keep, int value) {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(keep))), _mm_set1_epi8(static_cast<char>(value)))));
    };
    ascii = ~static_cast<uint32_t>(_mm_movemask_epi8(bytes)) & 0xFFFFU;
    lead = bits_where(0xE0, 0xC0);
    follow = bits_where(0xC0, 0x80);
    overlong = bits_where(0xFE, 0xC0);
    latin1_lead = bits_where(0xFE, 0xC2);
#else
    uint16_t values[16];
    for (size_t j = 0; j < 16; ++j) {
        const uint8_t b = from[j];
        ascii |= static_cast<uint32_t>(b < 0x80) << j;
        lead |= static_cast<uint32_t>((b & 0xE0) == 0xC0) << j;
        follow |= static_cast<uint32_t>((b & 0xC0) == 0x80) << j;
        overlong |= static_cast<uint32_t>((b & 0xFE) == 0xC0) << j;
        latin1_lead |= static_cast<uint32_t>((b & 0xFE) == 0xC2) << j;
        values[j] = b < 0x80 ? b : static_cast<uint16_t>(((b & 0x1F) << 6) | (from[j + 1] & 0x3F));
    }
#endif
    const uint32_t whole = (lead & 0x8000U) != 0 ? 0x7FFFU : 0xFFFFU;
    const uint32_t leads = lead & whole;
    if ((ascii | lead | follow) != 0xFFFFU || overlong != 0 || follow != ((leads << 1) & 0xFFFFU)) {
        return {};
    }
    if constexpr (sizeof(Unit) == 1) {
        if ((leads & ~latin1_lead) != 0) {
            return {};
        }
    }
    // Every byte's value is written where the next code point goes, and the place moves
    // on past those that start one: no branch depends on the text.
    const uint32_t starts = ~follow & whole;
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto values_of = [](__m128i unit, __m128i after) {
        const __m128i pair = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(unit, _mm_set1_epi16(0x1F)), 6),
                                          _mm_and_si128(after, _mm_set1_epi16(0x3F)));
        const __m128i is_ascii = _mm_cmplt_epi16(unit, _mm_set1_epi16(0x80));
        return _mm_or_si128(_mm_and_si128(is_ascii, unit), _mm_andnot_si128(is_ascii, pair));
    };
    const __m128i low = values_of(_mm_unpacklo_epi8(bytes, zero), _mm_unpacklo_epi8(next, zero));
    const __m128i high = values_of(_mm_unpackhi_epi8(bytes, zero), _mm_unpackhi_epi8(next, zero));
    const auto put = [&](auto lane, __m128i half, uint32_t bit) {
        to[k] = static_cast<Unit>(_mm_extract_epi16(half, decltype(lane)::value));
        k += (starts >> bit) & 1U;
    };
    using L0 = std::integral_constant<int, 0>;
    using L1 = std::integral_constant<int, 1>;
    using L2 = std::integral_constant<int, 2>;
    using L3 = std::integral_constant<int, 3>;
    using L4 = std::integral_constant<int, 4>;
    using L5 = std::integral_constant<int, 5>;
    using L6 = std::integral_constant<int, 6>;
    using L7 = std::integral_constant<int, 7>;
    put(L0{}, low, 0), put(L1{}, low, 1), put(L2{}, low, 2), put(L3{}, low, 3);
    put(L4{}, low, 4), put(L5{}, low, 5), put(L6{}, low, 6), put(L7{}, low, 7);
    put(L0{}, high, 8), put(L1{}, high, 9), put(L2{}, high, 10), put(L3{}, high, 11);
    put(L4{}, high, 12), put(L5{}, high, 13), put(L6{}, high, 14), put(L7{}, high, 15);
#else
    for (uint32_t j = 0; j < 16; ++j) {
        to[k] = static_cast<Unit>(values[j]);
        k += (starts >> j) & 1U;
    }
#endif
    return {whole == 0xFFFFU ? size_t{16} : size_t{15}, k};
}

#if defined(__SSE2__)

template <>
struct UnitBlocks<uint8_t> {
    static constexpr size_t size = 16;

    static uint32_t equal_under_or(const uint8_t *p, uint8_t or_bits, uint8_t value)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i seen = _mm_or_si128(units, _mm_set1_epi8(static_cast<char>(or_bits)));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(seen, _mm_set1_epi8(static_cast<char>(value)))));
    }
    static uint32_t at_least(const uint8_t *p, uint8_t floor)
    {
        if (floor == 0) {
            return 0xFFFFU;
        }
        // Saturating subtraction leaves zero exactly where a unit lies below the floor.
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i above = _mm_subs_epu8(units, _mm_set1_epi8(static_cast<char>(floor - 1)));
        return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(above, _mm_setzero_si128()))) & 0xFFFFU;
    }
};

template <>
struct UnitBlocks<char16_t> {
    static constexpr size_t size = 8;

    static uint32_t equal_under_or(const char16_t *p, char16_t or_bits, char16_t value)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i seen = _mm_or_si128(units, _mm_set1_epi16(static_cast<short>(or_bits)));
        return unit_bits(_mm_cmpeq_epi16(seen, _mm_set1_epi16(static_cast<short>(value))));
    }
    static uint32_t at_least(const char16_t *p, char16_t floor)
    {
        if (floor == 0) {
            return 0xFFU;
        }
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i above = _mm_subs_epu16(units, _mm_set1_epi16(static_cast<short>(floor - 1)));
        return ~unit_bits(_mm_cmpeq_epi16(above, _mm_setzero_si128())) & 0xFFU;
    }

private:
    // One bit per 16-bit lane of a comparison result (each lane all ones or all zeros).
    static uint32_t unit_bits(__m128i lanes)
    {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lanes, _mm_setzero_si128())));
    }
};

#endif

#if defined(VELDRAN_WIDE_BLOCKS)

// The tests of UnitBlocks for thirty-two bytes at once, for functions compiled for AVX2
// (target("avx2")) that the caller reaches only when wide_blocks_enabled().
template <typename Unit>
struct WideUnitBlocks;

template <>
struct WideUnitBlocks<uint8_t> {
    static constexpr size_t size = 32;

    __attribute__((target("avx2"))) static inline uint32_t equal_under_or(const uint8_t *p,
                                                                                         uint8_t or_bits,
                                                                                         uint8_t value)
    {
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i seen = _mm256_or_si256(units, _mm256_set1_epi8(static_cast<char>(or_bits)));
        return static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(seen, _mm256_set1_epi8(static_cast<char>(value)))));
    }
    __attribute__((target("avx2"))) static inline uint32_t at_least(const uint8_t *p, uint8_t floor)
    {
        if (floor == 0) {
            return 0xFFFFFFFFU;
        }
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i above = _mm256_subs_epu8(units, _mm256_set1_epi8(static_cast<char>(floor - 1)));
        return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(above, _mm256_setzero_si256())));
    }
};

template <>
struct WideUnitBlocks<char16_t> {
    static constexpr size_t size = 16;

    __attribute__((target("avx2"))) static inline uint32_t equal_under_or(const char16_t *p,
                                                                                         char16_t or_bits,
                                                                                         char16_t value)
    {
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i seen = _mm256_or_si256(units, _mm256_set1_epi16(static_cast<short>(or_bits)));
        return unit_bits(_mm256_cmpeq_epi16(seen, _mm256_set1_epi16(static_cast<short>(value))));
    }
    __attribute__((target("avx2"))) static inline uint32_t at_least(const char16_t *p, char16_t floor)
    {
        if (floor == 0) {
            return 0xFFFFU;
        }
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i above = _mm256_subs_epu16(units, _mm256_set1_epi16(static_cast<short>(floor - 1)));
        return ~unit_bits(_mm256_cmpeq_epi16(above, _mm256_setzero_si256())) & 0xFFFFU;
    }

private:
    // One bit per 16-bit lane: packing works within each half, so the halves' packed
    // quarters are brought together before the bits are read.
    __attribute__((target("avx2"))) static inline uint32_t unit_bits(__m256i lanes)
    {
        const __m256i packed = _mm256_packs_epi16(lanes, _mm256_setzero_si256());
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0xD8))) & 0xFFFFU;
    }
};

#endif

}  // namespace veldran
