#pragma once

// A search without a query runs the regular expression that came with the search, case
// insensitive, over each file's searchable text. Offsets stay code points: the expression
// runs on 32-bit code units.

#include "analysis/concordance/concordance_results.h"
#include "base/code_point_text.h"
#include "base/error.h"

#include <QString>

#include <memory>

namespace veldran::concordance {

// An expression that does not compile; the message holds the library's reason.
VELDRAN_DECLARE_ERROR(PatternError, ::veldran::Error);

class ConcordancePattern {
public:
    // Fails with PatternError.
    explicit ConcordancePattern(const QString &pattern);
    ~ConcordancePattern();
    ConcordancePattern(const ConcordancePattern &) = delete;
    ConcordancePattern &operator=(const ConcordancePattern &) = delete;

    // Start and end of every match, left to right without overlap, as a flat array. An
    // empty match is kept; the next search then may not match empty at the same place.
    // Safe to call from several threads at once.
    OffsetArray match_spans(const CodePointText &text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace veldran::concordance
