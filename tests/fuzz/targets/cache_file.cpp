// Bytes as a whole word-index cache file: SQLite's reading of it, the checks of its key
// and tables, a load and the reading of every part a lazy load left behind.

#include "fuzz_support.h"

#include "analysis/index/corpus_word_index.h"

using namespace veldran;
using namespace veldran::analysis_index;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString file = fuzz::scratch_path(QStringLiteral("input.cache"));
    fuzz::write_file(file, fuzz::bytes_of(data, size));
    const auto index = CorpusWordIndex::load(file, fuzz::seed_cache_key(), fuzz::seed_cache_signature());
    if (index) {
        std::lock_guard<std::recursive_mutex> hold(index->lock());
        index->ensure_all_partitions();
        index->candidate_lists_readable();
    }
    return 0;
}
