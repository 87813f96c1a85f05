#pragma once

// The sequence table over a sequences run as the engine publishes it: its rows shared, not
// copied, its prepared view taken as delivered, and every later text filter decided by the
// engine's own filter rule, so the table and a fresh run agree on which rows pass.

#include "analysis/sequences/sequence_analysis.h"
#include "models/sequence_table_model.h"

#include <memory>

class QObject;

namespace veldran::models {

// The engine's filter test with the needle normalised as the engine normalises a typed
// filter (under `keep_apostrophe_forms`), prepared once per needle and mode.
SequenceFilterFunction sequence_engine_filter(bool keep_apostrophe_forms);

SequenceTableModel *new_sequence_table_model(std::shared_ptr<const sequence_analysis::SequenceRows> rows,
                                             const sequence_analysis::SequencePreparedView &prepared,
                                             bool keep_apostrophe_forms, QObject *parent = nullptr);

}  // namespace veldran::models
