#pragma once

// A text read with some of its characters blanked to spaces: a file's text with its
// comments masked, held as the text itself plus one bit per character rather than as a
// second copy. Scanners read it through BlankedUnits, which works wherever a text's code
// units do.

#include "analysis/text/text_masking.h"
#include "base/code_point_text.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace veldran::sequence_analysis {

template <typename Units>
struct BlankedUnits {
    Units raw;
    const uint64_t *blanked = nullptr;
    size_t size = 0;

    char32_t operator[](size_t i) const { return ((blanked[i >> 6] >> (i & 63)) & 1) != 0 ? U' ' : raw[i]; }
};

struct BlankedText {
    CodePointText text;
    std::vector<uint64_t> blanked;  // bit i set: character i reads as a space; empty: none is

    // The text with its parenthetical comments masked (line feeds inside them kept).
    static BlankedText comments_masked(const CodePointText &text)
    {
        BlankedText out;
        out.text = text;
        const CodePointText masked = text_processing::mask_parenthetical_comments(text);
        if (masked.storage() == text.storage()) {
            return out;  // nothing to mask: the same text came back
        }
        out.blanked.assign((text.size() + 63) / 64, 0);
        // The masked copy keeps the text's width, so both read through one view type.
        text.visit([&](const auto &units) {
            masked.visit([&](const auto &masked_units) {
                for (size_t i = 0; i < units.size; ++i) {
                    if (masked_units[i] != units[i]) {
                        out.blanked[i >> 6] |= uint64_t(1) << (i & 63);
                    }
                }
            });
        });
        return out;
    }

    // Reads the bits a word at a time.
    bool any_blanked(size_t start, size_t end) const
    {
        if (blanked.empty() || start >= end) {
            return false;
        }
        const size_t first = start >> 6;
        const size_t last = (end - 1) >> 6;
        for (size_t word = first; word <= last; ++word) {
            uint64_t bits = blanked[word];
            if (word == first) {
                bits &= ~uint64_t(0) << (start & 63);
            }
            if (word == last) {
                bits &= ~uint64_t(0) >> (63 - ((end - 1) & 63));
            }
            if (bits != 0) {
                return true;
            }
        }
        return false;
    }

    // Calls f with the code units as read: the text's own when nothing is blanked, else
    // a BlankedUnits view over them.
    template <typename F>
    auto visit(F &&f) const
    {
        return text.visit([&](const auto &units) {
            if (blanked.empty()) {
                return f(units);
            }
            return f(BlankedUnits<std::decay_t<decltype(units)>>{units, blanked.data(), units.size});
        });
    }

    // The same for a scan of [start, end) alone: the text's own units when nothing there
    // is blanked, as in most sentences of a file with comments, so the scan tests no bits.
    template <typename F>
    auto visit_stretch(size_t start, size_t end, F &&f) const
    {
        if (!any_blanked(start, end)) {
            return text.visit(f);
        }
        return visit(f);
    }

    // The stretch [start, end) as read, as a text of its own.
    CodePointText stretch(size_t start, size_t end) const
    {
        if (!any_blanked(start, end)) {
            return text.substr(start, end - start);
        }
        std::u32string read(end - start, U' ');
        for (size_t i = start; i < end; ++i) {
            if (((blanked[i >> 6] >> (i & 63)) & 1) == 0) {
                read[i - start] = text[i];
            }
        }
        return CodePointText(read);
    }
};

}  // namespace veldran::sequence_analysis
