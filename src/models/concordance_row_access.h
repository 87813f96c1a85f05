#pragma once

// Reading the original order numbers of rows without building the rows: the lazy container
// numbers its rows by position, a plain list stores the number, and a reordered view reads
// its base rows through its order. Checking, counting checks and sorting need only these
// numbers, so they never resolve a line, a speaker or a text.

#include "analysis/concordance/concordance_results.h"

#include <cstdint>
#include <functional>

namespace veldran::models {

// The original order number of the row at a position below rows.size().
int64_t original_order_at(const concordance::ConcordanceRowSequence &rows, size_t position);

// Calls f(position, original order number) for every row in position order.
void for_each_original_order(const concordance::ConcordanceRowSequence &rows,
                             const std::function<void(size_t, int64_t)> &f);

// The lazy container the rows are or that a reordered view reads, or null.
const concordance::ConcordanceLazyRows *lazy_base(const concordance::ConcordanceRowSequence &rows);

}  // namespace veldran::models
