#pragma once

// Passages between two literal markers typed into the query field: splitting the query
// into its two markers, and finding the content between each opening marker and the
// marker that closes it. The raw transcript text is searched (nothing is masked), and
// offsets are code points.

#include "base/cancel_event.h"
#include "base/code_point_text.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldran::text_processing {

struct MarkerPair {
    std::u32string start_marker;
    std::u32string end_marker;

    friend bool operator==(const MarkerPair &a, const MarkerPair &b)
    {
        return a.start_marker == b.start_marker && a.end_marker == b.end_marker;
    }
};

// Content span (start, end), end exclusive. An open-ended passage ends at the text's
// length, which a closed passage never can (its end marker follows it).
using ContentSpan = std::pair<int64_t, int64_t>;
using ContentSpanList = std::vector<ContentSpan>;

// "START … END" or "START ... END" (whitespace on both sides of the separator) gives
// markers that may hold inner spaces; otherwise the query must be exactly two
// whitespace-separated pieces. Anything else gives no value: the query is not valid
// for a between-markers search.
std::optional<MarkerPair> split_marker_query(std::u32string_view query);
std::optional<MarkerPair> split_marker_query(const QString &query);

// The content spans in ascending order. Of several openings before one closing the
// nearest opens the passage; blank passages give no span but consume their markers; an
// opening without any closing after it gives the open-ended span to the text's end when
// anything but whitespace follows. Without case_sensitive, characters compare under
// simple (one-to-one) case folding. A true answer of cancel_requested, polled before each
// search for an opening and each nearest-opening step, gives an empty list.
ContentSpanList find_between_marker_matches(const CodePointText &text, std::u32string_view start_marker,
                                            std::u32string_view end_marker, bool case_sensitive = false,
                                            const CancelCallback &cancel_requested = {});
ContentSpanList find_between_marker_matches(std::u32string_view text, std::u32string_view start_marker,
                                            std::u32string_view end_marker, bool case_sensitive = false,
                                            const CancelCallback &cancel_requested = {});

}  // namespace veldran::text_processing
