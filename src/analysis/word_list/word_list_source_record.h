#pragma once

// The concordance source record of one text file: its transcript text, where its lines
// and speaker codes start, and the offsets of its tokens, for concordances that reuse a
// word list's scan.

#include "base/code_point_text.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace veldran::word_list_analysis {

struct ConcordanceSourceRecord {
    CodePointText text;
    std::vector<std::uint32_t> line_starts;
    std::vector<qint64> line_numbers;
    std::vector<std::uint32_t> speaker_starts;
    // The codes as written: neither case-folded nor trimmed.
    QStringList speaker_names;
    std::vector<std::uint32_t> token_starts;
    std::vector<std::uint32_t> token_ends;
};

}  // namespace veldran::word_list_analysis
