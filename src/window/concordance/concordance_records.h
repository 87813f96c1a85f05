#pragma once

// What a search runs with, the scope of the latest search and the pending word-context
// preparation.

#include "analysis/concordance/concordance_word_context.h"
#include "analysis/index/concordance_source_record.h"
#include "analysis/index/word_index_data.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class ConcordanceTableModel;

namespace veldran::window {

// What one search runs with. The match mode is the engine's name for it; the hints are
// one-shot and absent unless a word or sequence concordance supplied them.
struct ConcordanceSearchOptions {
    QString query;
    QString match_mode = QStringLiteral("equals");
    bool keep_apostrophe_forms = false;
    bool case_sensitive = false;
    bool exclude_exact = false;
    bool partial_final_word = false;
    std::int64_t max_between_words = 0;
    std::optional<QStringList> candidate_file_names;
    std::optional<veldran::analysis_index::Posting> candidate_match_spans;
    std::optional<veldran::analysis_index::Posting> candidate_phrase_anchor_spans;
    std::optional<veldran::analysis_index::ByName<veldran::analysis_index::SourceRecordPtr>> candidate_source_cache;
};

// The scope of the latest started search, for the scope details popover.
struct CompletedSearchScope {
    QString summary;
    QStringList details;
    QString detail_kind;
    QString mode;
    QVariant merge_tab;
};

// What a finished preparation is shown for: checked again when it is collected.
struct WordContextTarget {
    QPointer<ConcordanceTableModel> model;
    int word_count = 0;
    bool keep_apostrophe_forms = false;
    int request_id = 0;
};

// The result slot one preparation fills on the worker; the window only polls it.
class WordContextOutcome {
public:
    using Result = std::optional<std::vector<veldran::concordance::WordContextPositions>>;
    void finish(Result result, bool failed);
    bool done() const;
    bool failed() const;
    Result take();

private:
    mutable std::mutex mutex_;
    bool done_ = false;
    bool failed_ = false;
    Result result_;
};

}  // namespace veldran::window
