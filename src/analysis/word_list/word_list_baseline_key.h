#pragma once

// The key under which word indexes and corpus totals are cached: the corpus revision and
// the token options of a run. The engine never reads its parts; it hands the key to the
// word index and copies it into its payloads.

#include <QtGlobal>

namespace veldran::word_list_analysis {

struct WordListBaselineKey {
    qint64 corpus_revision = 0;
    bool keep_apostrophe_forms = false;
    bool word_list_case_sensitive = false;
    bool include_numbers = true;
    bool include_alphanumeric = true;
    bool include_one_character = true;
    int ngram_size = 1;

    friend bool operator==(const WordListBaselineKey &a, const WordListBaselineKey &b)
    {
        return a.corpus_revision == b.corpus_revision && a.keep_apostrophe_forms == b.keep_apostrophe_forms &&
               a.word_list_case_sensitive == b.word_list_case_sensitive &&
               a.include_numbers == b.include_numbers && a.include_alphanumeric == b.include_alphanumeric &&
               a.include_one_character == b.include_one_character && a.ngram_size == b.ngram_size;
    }
    friend bool operator!=(const WordListBaselineKey &a, const WordListBaselineKey &b) { return !(a == b); }
};

}  // namespace veldran::word_list_analysis
