// A concordance's core: find one word, case-insensitively, in every file of the corpus.

#include "bench_common.h"

#include "analysis/text/token_search.h"
#include "base/code_point_text.h"

#include <cstdio>

namespace veldran::bench {
namespace {

// Reads the whole corpus into memory before the stopwatch starts, so the printed seconds cover
// decoding and matching but not reading the files.
int find_equals(const std::string &folder)
{
    const auto files = read_corpus(folder);
    text_processing::TokenMatchOptions options;
    options.match_mode = text_processing::MatchMode::equals;
    options.case_sensitive = false;
    options.keep_apostrophe_forms = true;
    size_t matches = 0;
    const Stopwatch watch;
    for (const auto &file : files) {
        const auto text = CodePointText::from_utf8(file.second);
        // One file that does not decode as UTF-8 ends the run with status 1 and no JSON line, so a
        // partial count is never printed.
        if (!text) {
            return 1;
        }
        matches += text_processing::find_token_matches(*text, std::u32string_view(U"the"), options).size();
    }
    std::printf("{\"seconds\": %.6f, \"matches\": %zu}\n", watch.seconds(), matches);
    return 0;
}

const Registration registration("find_equals", find_equals);

}  // namespace
}  // namespace veldran::bench
