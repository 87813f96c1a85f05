#pragma once

// The decisions and texts of the window's clipboard commands that depend on nothing but
// numbers, kept beside the clipboard so the commands and their tests share one source.

#include <QString>

#include <cstdint>

namespace veldran::models {

// "Added 1,234 results. Skipped 5 results already in the clipboard. Time: 0.50 seconds."
QString clipboard_add_result_text(std::int64_t added, std::int64_t skipped, double elapsed_seconds);

// From 5,000 rows an addition runs as a sliced job; below, at once.
bool clipboard_addition_runs_as_job(std::int64_t adding);

// Whether the user is asked before adding: 100,000 rows at once, or a clipboard that
// would reach the row warning limit.
bool clipboard_addition_needs_preflight(std::int64_t clipboard_total, std::int64_t adding);

}  // namespace veldran::models
