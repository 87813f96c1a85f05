// Kernel timings (Google Benchmark) of the base layer's Unicode rules.

#include "base/unicode.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace veldran;

void casefold_nfc_words(benchmark::State &state)
{
    // Under full case folding the sharp s becomes two letters, so that word grows from six code
    // points to seven.
    const std::vector<std::u32string> words = {U"Hello", U"Stra\u00dfe", U"CAF\u00c9",
                                               U"\u0395\u039b\u039b\u0391\u03a3", U"na\u02bcvi"};
    for (auto _ : state) {
        for (const auto &word : words) {
            benchmark::DoNotOptimize(unicode::nfc(unicode::casefold(word)));
        }
    }
    // Counts words, five an iteration, so the rate is per word, not per pass.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
BENCHMARK(casefold_nfc_words);

}  // namespace
