/*
 * Turns typed filter text into a needle, then tests sequence texts against it. Normalising happens
 * once, up front, while matching case-folds just the candidate, so a needle with capitals left in
 * it finds nothing. Both steps need the same mode, because the begins test relies on words
 * rejoined by single spaces.
 */
#include "analysis/sequences/sequence_filters.h"

#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"

#include <vector>

namespace veldran::sequence_analysis {

namespace {

bool is_begins_mode(const QString &mode) { return mode == SEQUENCE_FILTER_BEGINS; }

}  // namespace

QString normalized_sequence_filter(const QString &value, const QString &mode, bool keep_apostrophe_forms)
{
    const std::u32string typed = code_points_of(value);
    const std::u32string text = text_processing::normalize_word(py::strip(typed));
    if (!is_begins_mode(mode)) {
        return qstring_from_code_points(text);
    }
    std::u32string joined;
    for (const std::u32string &word :
         text_processing::tokenize_words(std::u32string_view(text), keep_apostrophe_forms)) {
        const std::u32string normalized = text_processing::normalize_word(word);
        // A word that normalises to nothing is dropped before the separator is added, so the
        // needle never gets a doubled or trailing space.
        if (normalized.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined.push_back(U' ');
        }
        joined += normalized;
    }
    return qstring_from_code_points(joined);
}

SequenceFilterMatcher::SequenceFilterMatcher(const QString &needle, const QString &mode)
    : needle_(code_points_of(needle)), begins_(is_begins_mode(mode))
{
    needle_and_space_ = needle_ + U' ';
}

bool SequenceFilterMatcher::matches(std::u32string_view sequence) const
{
    if (needle_.empty()) {
        return true;
    }
    const std::u32string candidate = unicode::casefold(sequence);
    if (begins_) {
        // The added space enforces the word border: "of the" passes "of the" and "of the day" but
        // not "of them". A candidate shorter than the prefix compares unequal.
        return candidate == needle_ || candidate.compare(0, needle_and_space_.size(), needle_and_space_) == 0;
    }
    return candidate.find(needle_) != std::u32string::npos;
}

bool SequenceFilterMatcher::matches(const QString &sequence) const
{
    // An empty needle skips the conversion; otherwise the converted text lives until the call
    // returns, so the view stays valid.
    return needle_.empty() || matches(std::u32string_view(code_points_of(sequence)));
}

bool sequence_filter_matches(const QString &sequence, const QString &needle, const QString &mode)
{
    return SequenceFilterMatcher(needle, mode).matches(sequence);
}

}  // namespace veldran::sequence_analysis
