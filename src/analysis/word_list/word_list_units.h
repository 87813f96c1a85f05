#pragma once

// Where word sequences are cut within a segment: after a sentence end (full stop,
// exclamation or question marks, any closing quotes or brackets, then white space, all
// removed), at runs of line feeds (removed), and just before a speaker code with a
// non-empty code (nothing removed). Nothing is cut inside a speaker code.

#include "analysis/word_list/word_list_counting.h"
#include "base/code_point_text.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace veldran::word_list_analysis {

// The pieces between the cuts, in order, as [start, end) offsets; empty pieces included.
std::vector<std::pair<size_t, size_t>> split_unit_pieces(const CodePointText &segment);

// Counts the units of one segment into `counter`, numbered by `source`: the units
// WordListUnitIterator gives, without its polls, for work on threads other than the
// run's own (which polls between segments).
void count_segment_units(const CodePointText &segment, bool keep_apostrophe_forms, detail::UnitSource &source,
                         detail::UnitCounter &counter);

}  // namespace veldran::word_list_analysis
