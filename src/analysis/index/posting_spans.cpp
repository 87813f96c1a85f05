/*
 * Merges the span arrays of several words with a heap, one file at a time. The postings found for
 * the tokens are collected once; for each selected file their non-empty arrays become streams. The
 * heap holds at most one pair per stream, its next unread one, so popping the smallest and pushing
 * its successor yields the merged order.
 */
#include "analysis/index/posting_spans.h"

#include <queue>
#include <tuple>

namespace veldran::analysis_index {

ByName<SpanArrayPtr> merge_indexed_spans(const SpanTable &indexed, const std::vector<WordId> &tokens,
                                         const std::vector<QString> &selected_files)
{
    ByName<SpanArrayPtr> combined;
    std::vector<const Posting *> postings;
    for (const WordId token : tokens) {
        if (const Posting *posting = indexed.get(token)) {
            postings.push_back(posting);
        }
    }
    std::vector<const SpanArray *> streams;
    const SpanArrayPtr *only = nullptr;
    for (const QString &file_name : selected_files) {
        streams.clear();
        for (const Posting *posting : postings) {
            const SpanArrayPtr *offsets = posting->get(file_name);
            if (offsets != nullptr && *offsets && !(*offsets)->empty()) {
                streams.push_back(offsets->get());
                // Left over from earlier files until set here, so it may be read only when this
                // file has exactly one stream.
                only = offsets;
            }
        }
        if (streams.empty()) {
            continue;
        }
        // A lone array of odd length takes the heap path instead, which copies its whole pairs: 5
        // elements give 4.
        if (streams.size() == 1 && (*only)->size() % 2 == 0) {
            // One word's pairs are already merged: the array itself serves, unchanged.
            combined.insert_or_assign(file_name, *only);
            continue;
        }
        // Heads ordered by (start, end, stream): the earlier token wins a tie.
        using Head = std::tuple<std::uint32_t, std::uint32_t, std::size_t, std::size_t>;
        std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
        std::size_t total = 0;
        for (std::size_t stream = 0; stream < streams.size(); ++stream) {
            const SpanArray &offsets = *streams[stream];
            total += offsets.size() / 2 * 2;
            if (offsets.size() >= 2) {
                heads.emplace(offsets[0], offsets[1], stream, 0);
            }
        }
        auto packed = std::make_shared<SpanArray>();
        packed->reserve(total);
        while (!heads.empty()) {
            // Taken by value, because the pop destroys the heap's own element.
            const auto [start, end, stream, position] = heads.top();
            heads.pop();
            packed->push_back(start);
            packed->push_back(end);
            const SpanArray &offsets = *streams[stream];
            // Both elements of the next pair must exist: with 5 elements, position 2 stops here
            // and element 4 is dropped.
            if (position + 3 < offsets.size()) {
                heads.emplace(offsets[position + 2], offsets[position + 3], stream, position + 2);
            }
        }
        if (!packed->empty()) {
            combined.insert_or_assign(file_name, SpanArrayPtr(std::move(packed)));
        }
    }
    return combined;
}

}  // namespace veldran::analysis_index
