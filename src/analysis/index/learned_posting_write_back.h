#pragma once

// Adding the postings a concordance search learned to the index's existing cache file, so
// that a later load has them. Only the rows of the batch's words in the file's span table
// change, in one transaction, and only when the file still carries the application id of
// index cache files and the corpus signature the index recorded when it last saved or
// loaded it; a corpus edit clears that signature, so the postings of an edited corpus
// never reach the file of an earlier one.

#include "analysis/index/corpus_word_index.h"

#include <optional>
#include <string>
#include <vector>

namespace veldran::analysis_index {

// Writes the complete postings of the distinct, non-empty words of `tokens` (first
// occurrence order; absent items skipped). True when the rows were committed and the
// journal put back; false for an empty batch, a word that is not complete or has an empty
// posting, no recorded file or signature, another file, or any database, file or
// compression failure. Any thread; takes the index's lock for the whole write.
bool persist_token_spans_many(CorpusWordIndex &index, const std::vector<std::optional<std::u32string>> &tokens);
bool persist_token_spans(CorpusWordIndex &index, const std::optional<std::u32string> &token);

}  // namespace veldran::analysis_index
