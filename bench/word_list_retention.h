#pragma once

// What a word list keeps beside its counts in the corpus's word index: the offsets of every
// word, and with them the source records, only for a corpus of few enough rows. A figure
// whose window holds the index a word list left, and the engine beside it, build it so.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/file_word_partition.h"
#include "base/item_roles_and_limits.h"

#include <cstddef>

namespace veldran::bench {

inline analysis_index::Retention word_list_retention(const CorpusTable &table)
{
    const std::size_t rows = table.row_count();
    const bool spans = rows <= static_cast<std::size_t>(WORD_LIST_EXACT_SPAN_ROW_LIMIT);
    const bool source = spans && rows <= static_cast<std::size_t>(WORD_LIST_SOURCE_CACHE_ROW_LIMIT);
    return analysis_index::Retention{spans, source};
}

}  // namespace veldran::bench
