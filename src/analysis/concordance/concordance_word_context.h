#pragma once

// Word boundaries for contexts counted in words, made after a search whose contexts were
// counted in characters: the table model asks for the files it lacks them for, and this
// tokenises those texts in the background, without searching again.

#include "analysis/concordance/concordance_results.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace veldran::concordance {

struct WordContextPositions {
    int64_t source_index = 0;
    OffsetArrayPtr starts;
    OffsetArrayPtr ends;
};

// For each (source index, text), in order, the starts and ends of its word tokens (speaker
// codes and comments blanked out), by the same tokeniser the search uses. No value when the
// cancel event is set before a text or before a 2048th token: never a partial result.
std::optional<std::vector<WordContextPositions>> prepare_concordance_word_context_positions(
    const std::vector<std::pair<int64_t, CodePointText>> &sources, bool keep_apostrophe_forms,
    const CancelEvent *cancel_event);

}  // namespace veldran::concordance
