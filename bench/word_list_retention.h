#pragma once

// What a word list keeps beside its counts in the corpus's word index, by the program's own
// limits. A figure whose window holds the index a word list left, and the engine beside it,
// build it so.

#include "analysis/corpus/corpus_table.h"
#include "analysis/index/file_word_partition.h"
#include "base/item_roles_and_limits.h"

namespace veldran::bench {

inline analysis_index::Retention word_list_retention(const CorpusTable &table)
{
    return analysis_index::retention_for_rows(table.row_count(), WORD_LIST_EXACT_SPAN_ROW_LIMIT,
                                              WORD_LIST_SOURCE_CACHE_ROW_LIMIT);
}

}  // namespace veldran::bench
