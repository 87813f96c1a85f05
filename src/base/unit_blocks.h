#pragma once

// Tests of a whole block of code units at once, for scans that look for rare candidates
// in long texts: each test answers with one bit per unit of the block, so a scan skips a
// block that holds no candidate with one branch and checks the others only at their set
// bits. One and two byte units use SSE2, which every x86-64 processor has; other widths
// and other processors use plain loops of the same meaning.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veldran {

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

}  // namespace veldran
