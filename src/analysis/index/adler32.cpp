#include "analysis/index/adler32.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>

namespace veldran::analysis_index {

namespace {

constexpr std::uint32_t modulus = 65521;

#if defined(__x86_64__) && defined(__GNUC__)

// Blocks of 32 bytes summed before the sums are reduced: the most for which no 32-bit lane
// can overflow (zlib reduces every 5552 bytes for the same reason).
constexpr std::size_t blocks_per_round = 5552 / 32;

__attribute__((target("avx2"))) std::uint64_t lane_sum(__m256i lanes)
{
    alignas(32) std::uint32_t values[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(values), lanes);
    std::uint64_t sum = 0;
    for (const std::uint32_t value : values) {
        sum += value;
    }
    return sum;
}

// Over a block of bytes b0..b31 with s1 = S on entry, s2 grows by 32 S + 32 b0 + 31 b1 +
// ... + 1 b31 and s1 by the bytes' sum; S itself grows from block to block, so the sum of
// each block's entry value is kept apart and weighted by 32 at the end of a round.
__attribute__((target("avx2"))) std::uint32_t adler32_avx2(std::uint32_t adler, const unsigned char *bytes,
                                                           std::size_t size)
{
    std::uint32_t s1 = adler & 0xffff;
    std::uint32_t s2 = adler >> 16;
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (size >= 32) {
        const std::size_t blocks = std::min(size / 32, blocks_per_round);
        size -= blocks * 32;
        __m256i sums = zero;      // s1's growth
        __m256i entries = zero;   // the sum of `sums` on entry to each block
        __m256i weighted = zero;  // s2's growth but for the entry values
        for (std::size_t block = 0; block < blocks; ++block) {
            const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
            bytes += 32;
            entries = _mm256_add_epi32(entries, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(data, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(data, weights), ones));
        }
        const std::uint64_t grown2 =
            std::uint64_t{s2} + 32 * blocks * std::uint64_t{s1} + 32 * lane_sum(entries) + lane_sum(weighted);
        s1 = static_cast<std::uint32_t>((s1 + lane_sum(sums)) % modulus);
        s2 = static_cast<std::uint32_t>(grown2 % modulus);
    }
    for (std::size_t i = 0; i < size; ++i) {
        s1 += bytes[i];
        s2 += s1;
    }
    return (s2 % modulus) << 16 | (s1 % modulus);
}

bool has_avx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

#endif

}  // namespace

std::uint32_t adler32_update(std::uint32_t adler, const unsigned char *bytes, std::size_t size)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (has_avx2()) {
        return adler32_avx2(adler, bytes, size);
    }
#endif
    return static_cast<std::uint32_t>(adler32_z(adler, bytes, size));
}

}  // namespace veldran::analysis_index
