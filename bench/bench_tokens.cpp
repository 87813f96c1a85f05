// Tokenising plus normalising every word of the corpus: the inner loop of every count,
// word list and index build.

#include "bench_common.h"

#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"

#include <cstdio>

namespace veldran::bench {
namespace {

// Decodes each file, walks its word tokens and normalises each one in a callback, then prints the
// time with two totals; the corpus is read before timing starts.
int tokenize_normalize(const std::string &folder)
{
    const auto files = read_corpus(folder);
    size_t tokens = 0;
    size_t normalized_code_points = 0;
    // One buffer serves every token of every file, so the timed loop declares no new string per
    // word.
    std::u32string buffer;
    const Stopwatch watch;
    for (const auto &file : files) {
        const auto text = CodePointText::from_utf8(file.second);
        if (!text) {
            return 1;
        }
        text_processing::for_each_word_token(
            *text,
            [&](const text_processing::TokenMatch &token) {
                text_processing::normalize_token_into(*text, token, false, buffer);
                // Two words normalised to 3 and 5 code points add 8 here and 2 to the token count.
                normalized_code_points += buffer.size();
                ++tokens;
            },
            true, false);
    }
    std::printf("{\"seconds\": %.6f, \"tokens\": %zu, \"code_points\": %zu}\n", watch.seconds(), tokens,
                normalized_code_points);
    return 0;
}

const Registration registration("tokenize_normalize", tokenize_normalize);

}  // namespace
}  // namespace veldran::bench
