// Kernel timings (Google Benchmark) of the text-processing inner loops that every
// analysis runs per token, on a generated transcript held in memory.

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search/literal_spans.h"
#include "base/code_point_text.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace veldran;

// About a megabyte of transcript: speaker codes, comments, apostrophes and some accents.
const CodePointText &sample_text()
{
    // Built on the first call and shared by the kernels, which fetch it before their timed loops,
    // so generating it is never measured.
    static const CodePointText text = [] {
        const std::vector<std::u32string> words = {U"the",    U"and",    U"we're", U"caf\u00e9", U"so",
                                                   U"e-mail", U"really", U"U.S.A", U"well",      U"know"};
        // The fixed seed and the plain modulo below give the same text on every run; a standard
        // distribution could differ between libraries.
        std::mt19937 random(7);
        std::u32string out;
        // The length is tested only between lines, so the last line stays whole. A line has at
        // most 4 + 14 * (6 + 10) + 1 = 229 characters, which keeps the text under 1,000,229.
        while (out.size() < 1000000) {
            out += U"[A] ";
            for (int i = 0; i < 14; ++i) {
                out += words[random() % words.size()];
                out += (random() % 23 == 0) ? U" (laughs) " : U" ";
            }
            out += U"\n";
        }
        return CodePointText(out);
    }();
    return text;
}

void scan_word_tokens(benchmark::State &state)
{
    const CodePointText &text = sample_text();
    for (auto _ : state) {
        size_t count = 0;
        text_processing::for_each_word_token(
            text, [&](const text_processing::TokenMatch &) { ++count; }, true, false);
        benchmark::DoNotOptimize(count);
    }
    // size() counts code points, so an accented letter adds one to this rate, not its two UTF-8
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(scan_word_tokens);

void mask_annotations(benchmark::State &state)
{
    const CodePointText &text = sample_text();
    for (auto _ : state) {
        // The qualifier is needed: inside this function the bare name would find the kernel
        // itself.
        benchmark::DoNotOptimize(text_processing::mask_annotations(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(mask_annotations);

void normalize_tokens(benchmark::State &state)
{
    const CodePointText &text = sample_text();
    std::vector<text_processing::TokenMatch> tokens;
    // Tokens are collected before the timed loop, which leaves only normalization in the figure.
    text_processing::for_each_word_token(
        text, [&](const text_processing::TokenMatch &token) { tokens.push_back(token); }, true, false);
    // Reused across tokens, so its capacity can be kept instead of allocated for each one.
    std::u32string buffer;
    for (auto _ : state) {
        for (const auto &token : tokens) {
            text_processing::normalize_token_into(text, token, false, buffer);
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
}
BENCHMARK(normalize_tokens);

void literal_probe(benchmark::State &state)
{
    const CodePointText &text = sample_text();
    for (auto _ : state) {
        // One of the ten sample words, so about a tenth of the picks match: this times a frequent
        // word, not a rare one.
        benchmark::DoNotOptimize(text_processing::literal_token_anchor_spans(text, U"we're", true, false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(literal_probe);

}  // namespace
