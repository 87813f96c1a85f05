#pragma once

// The scope of the latest search and the pending word-context preparation.

#include "analysis/concordance/concordance_word_context.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <mutex>
#include <optional>
#include <vector>

class ConcordanceTableModel;

namespace veldran::window {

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
