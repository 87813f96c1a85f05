#pragma once

// What a word list generation was asked for and the overview rows it fills.

#include "analysis/word_list/word_list_types.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <tuple>

class QLabel;
class QProgressBar;

namespace veldran::window {

// The token rules a word list counts under. Only the apostrophe rule and the case box
// change; the others let the same key serve analyses of other units.
struct WordListAnalysisOptions {
    bool keep_apostrophe_forms = false;
    bool include_numbers = true;
    bool include_alphanumeric = true;
    bool include_one_character = true;
    bool word_list_case_sensitive = false;
    std::int64_t ngram_size = 1;  // below 1 counts as 1
};

// What a generation was counted for; a shown list is stale once the live one differs.
struct WordListGenerationScope {
    QString mode = QStringLiteral("all");
    QString detail_kind = QStringLiteral("files");
    QStringList details;
    QStringList source_labels;
    QStringList group_ids;
    bool keep_apostrophe_forms = false;
    bool word_list_case_sensitive = false;

    friend bool operator==(const WordListGenerationScope &a, const WordListGenerationScope &b)
    {
        return std::tie(a.mode, a.detail_kind, a.details, a.source_labels, a.group_ids, a.keep_apostrophe_forms,
                        a.word_list_case_sensitive) == std::tie(b.mode, b.detail_kind, b.details, b.source_labels,
                                                                b.group_ids, b.keep_apostrophe_forms,
                                                                b.word_list_case_sensitive);
    }
    friend bool operator!=(const WordListGenerationScope &a, const WordListGenerationScope &b) { return !(a == b); }
};

// The four share rows of the overview: bar, value and caption, by key ("corpus_share",
// "vocabulary_coverage", "hapax", "diversity").
struct OverviewShareRow {
    QProgressBar *bar = nullptr;
    QLabel *value = nullptr;
    QLabel *label = nullptr;
};

struct WordListComparisonEntry {
    QString label;
    veldran::word_list_analysis::WordListScope scope;
};

}  // namespace veldran::window
