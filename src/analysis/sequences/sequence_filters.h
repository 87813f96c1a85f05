#pragma once

// The word filter of the sequences workspace, defined once for the first published view
// and for every later refiltering of a shown result, so both select the same rows.
//
// Mode "begins" keeps the sequences whose first words are the filter's words, each as a
// whole word; every other mode value means "contains": the filter may match anywhere,
// inside words and across their borders.

#include <QString>

#include <string>
#include <string_view>

namespace veldran::sequence_analysis {

inline const QString SEQUENCE_FILTER_CONTAINS = QStringLiteral("contains");
inline const QString SEQUENCE_FILTER_BEGINS = QStringLiteral("begins");

// The needle for a typed filter: trimmed and normalised as words are (NFC, full case
// folding, straight apostrophes). For "begins" the text is cut into words with the
// analysis's apostrophe rule and rejoined with single spaces; the apostrophe rule does not
// matter otherwise. A null or blank value gives the empty needle, which passes everything.
QString normalized_sequence_filter(const QString &value, const QString &mode, bool keep_apostrophe_forms);

// Whether a sequence text (words joined by single spaces) passes a needle made by
// normalized_sequence_filter. The needle is not folded here.
bool sequence_filter_matches(const QString &sequence, const QString &needle, const QString &mode);

// The same test with the needle and mode prepared once, for filtering many rows.
class SequenceFilterMatcher {
public:
    SequenceFilterMatcher(const QString &needle, const QString &mode);

    bool passes_everything() const { return needle_.empty(); }
    bool matches(std::u32string_view sequence) const;
    bool matches(const QString &sequence) const;

private:
    std::u32string needle_;
    std::u32string needle_and_space_;
    bool begins_ = false;
};

}  // namespace veldran::sequence_analysis
