// The text of a cache file's bundle (every candidate list and the corpus counts in one
// blob), compressed here whole and in small sections, through each of its readers: in
// order, on several threads, by sections, and the counts alone from the end.

#include "fuzz_support.h"

#include "analysis/index/bundle_reading.h"
#include "analysis/index/word_table.h"

#include <string_view>

using namespace veldran;
using namespace veldran::analysis_index;

namespace {

const StoredNames &names()
{
    static const StoredNames stored = [] {
        StoredNames result;
        for (const QString &name : fuzz::seed_text_names()) {
            result.add(name);
        }
        return result;
    }();
    return stored;
}

template <typename Read>
void attempt(Read &&read)
{
    WordTable words;
    try {
        read(words);
    } catch (const Error &) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const QByteArray whole = compress_blob(text);
    // Sections this small cut most inputs into several, so that the readers' joins are tried.
    const QByteArray sections = compress_blob_in_sections(text, 64);
    attempt([&](WordTable &words) { read_bundle(whole, words, names()); });
    attempt([&](WordTable &words) { read_bundle_in_parallel(whole, words, names(), 32); });
    attempt([&](WordTable &words) { read_bundle_in_sections(sections, words, names()); });
    attempt([&](WordTable &words) { read_bundle_counts(sections, words); });
    return 0;
}
