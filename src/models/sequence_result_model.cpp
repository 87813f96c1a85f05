/*
 * Connects an engine run to the table model: the delivered rows are wrapped behind the model's row
 * interface, the delivered view is copied into the model's own form, and the filter closure made
 * here decides rows when the model's settings change later.
 */
#include "models/sequence_result_model.h"

#include "analysis/sequences/sequence_filters.h"

namespace veldran::models {

SequenceFilterFunction sequence_engine_filter(bool keep_apostrophe_forms)
{
    // One typed filter is tested against every row: the needle is normalised and the
    // matcher prepared once, and again only when the needle or mode changes.
    struct Prepared {
        QString needle;
        QString mode;
        std::shared_ptr<sequence_analysis::SequenceFilterMatcher> matcher;
    };
    // Held by shared pointer because copying a std::function copies its closure: the copies then
    // share one matcher. Calls must not overlap, as a call may replace that matcher.
    auto prepared = std::make_shared<Prepared>();
    return [prepared, keep_apostrophe_forms](const QString &sequence, const QString &needle, const QString &mode) {
        if (!prepared->matcher || prepared->needle != needle || prepared->mode != mode) {
            prepared->needle = needle;
            prepared->mode = mode;
            prepared->matcher = std::make_shared<sequence_analysis::SequenceFilterMatcher>(
                sequence_analysis::normalized_sequence_filter(needle, mode, keep_apostrophe_forms), mode);
        }
        return prepared->matcher->matches(sequence);
    };
}

SequenceTableModel *new_sequence_table_model(std::shared_ptr<const sequence_analysis::SequenceRows> rows,
                                             const sequence_analysis::SequencePreparedView &prepared,
                                             bool keep_apostrophe_forms, QObject *parent)
{
    SequenceTablePreparedView view;
    std::vector<int> visible;
    visible.reserve(prepared.visible_indices.size());
    for (const uint32_t row : prepared.visible_indices)
        visible.push_back(static_cast<int>(row));
    // Set even when the list is empty, so a run in which no row passed shows none; an unset list
    // would make the model show all its rows.
    view.visible_indices = std::move(visible);
    view.word_filter = prepared.word_filter;
    view.filter_mode = prepared.filter_mode;
    view.minimum_frequency = prepared.minimum_frequency;
    // With no parent, the caller owns the model.
    return new SequenceTableModel(
        std::make_shared<const SharedSequenceRows<sequence_analysis::SequenceRows>>(std::move(rows)),
        sequence_engine_filter(keep_apostrophe_forms), std::move(view), parent);
}

}  // namespace veldran::models
