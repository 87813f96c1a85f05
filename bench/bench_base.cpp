// Base layer: full case folding plus NFC of every whitespace-separated token, and the
// memory of the corpus held as code-point text.

#include "bench_common.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <cstdio>

namespace veldran::bench {
namespace {

// Reading, decoding and splitting all finish before the stopwatch starts, so the seconds cover
// folding and normalising alone. A file that does not decode ends the run with 1 and no JSON line.
int casefold_nfc(const Input &input)
{
    const auto files = read_corpus(input.path);
    std::vector<std::u32string> tokens;
    for (const auto &file : files) {
        const auto text = CodePointText::from_utf8(file.second);
        if (!text) {
            std::fprintf(stderr, "%s is not UTF-8\n", file.first.c_str());
            return 1;
        }
        for (auto &token : py::split_whitespace(text->to_utf32())) {
            tokens.push_back(std::move(token));
        }
    }
    // Adding up the result sizes gives a count to compare and makes use of each folded token.
    size_t folded_code_points = 0;
    const Stopwatch watch;
    for (const auto &token : tokens) {
        folded_code_points += unicode::nfc(unicode::casefold(token)).size();
    }
    print_result(watch.seconds(), {{"tokens", tokens.size()}, {"code_points", folded_code_points}});
    return 0;
}

// Here the stopwatch does cover decoding, while the reading stays outside it. Each text is dropped
// before the next is decoded, so the totals add up reported sizes and are not a resident figure.
int corpus_memory(const Input &input)
{
    const auto files = read_corpus(input.path);
    size_t utf8 = 0;
    size_t held = 0;
    size_t utf32 = 0;
    const Stopwatch watch;
    for (const auto &file : files) {
        const auto text = CodePointText::from_utf8(file.second);
        if (!text) {
            return 1;
        }
        utf8 += file.second.size();
        held += text->memory_bytes();
        // Four bytes for each code point: 1,000 of them count as 4,000, however the text is held.
        utf32 += text->size() * 4;
    }
    print_result(watch.seconds(), {{"utf8_bytes", utf8}, {"code_point_text_bytes", held}, {"utf32_bytes", utf32}});
    return 0;
}

const Registration casefold_registration("casefold_nfc", casefold_nfc);
const Registration memory_registration("corpus_memory", corpus_memory);

}  // namespace
}  // namespace veldran::bench
