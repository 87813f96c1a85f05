// Reading and writing the word index's SQLite cache file.

#include "analysis/index/corpus_word_index.h"

namespace veldran::analysis_index {

bool CorpusWordIndex::ensure_file_partitions(const std::vector<QString> &file_names)
{
    for (const QString &name : file_names) {
        if (!file_counts_.contains(name)) {
            return false;
        }
    }
    return true;
}

bool CorpusWordIndex::ensure_all_partitions()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ensure_file_partitions(file_order_);
}

}  // namespace veldran::analysis_index
