/*
 * Tokenises the texts one after another and gives up the whole batch as soon as cancellation is
 * seen, between texts or within one.
 */
#include "analysis/concordance/concordance_word_context.h"

#include "analysis/concordance/concordance_file_scan.h"

namespace veldran::concordance {

std::optional<std::vector<WordContextPositions>> prepare_concordance_word_context_positions(
    const std::vector<std::pair<int64_t, CodePointText>> &sources, bool keep_apostrophe_forms,
    const CancelEvent *cancel_event)
{
    // A null event means the work cannot be cancelled; the tokeniser gets the same callback, so a
    // long text can stop partway.
    const CancelCallback cancelled = [cancel_event] { return cancel_event != nullptr && cancel_event->is_set(); };
    std::vector<WordContextPositions> prepared;
    prepared.reserve(sources.size());
    for (const auto &[source_index, text] : sources) {
        if (cancelled()) {
            return std::nullopt;
        }
        auto positions = word_token_positions(text, keep_apostrophe_forms, nullptr, cancelled);
        if (!positions) {
            return std::nullopt;
        }
        // The offsets are moved, not copied, into shared constant arrays.
        prepared.push_back(WordContextPositions{source_index,
                                                std::make_shared<const OffsetArray>(std::move(positions->first)),
                                                std::make_shared<const OffsetArray>(std::move(positions->second))});
    }
    return prepared;
}

}  // namespace veldran::concordance
