#pragma once

// Shared pieces of the literal fast paths of the token search: the character tests that
// decide whether a hit stands at a token boundary, a reversed view of a text, and the
// test for text on which the fast paths can promise the token scan's answer.
//
// Every scanner here is a template over a text view with operator[] yielding code points
// and a `size` member: CodeUnits<T> from CodePointText::visit(), or ReversedUnits.

#include "analysis/text/word_characters.h"
#include "base/code_point_text.h"
#include "base/unicode.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace veldran::text_processing::literal_detail {

// The text read backwards, without a copy: position i is character size - 1 - i.
template <typename Units>
struct ReversedUnits {
    const Units *units = nullptr;
    size_t size = 0;

    explicit ReversedUnits(const Units &u) : units(&u), size(u.size) {}
    char32_t operator[](size_t i) const { return (*units)[size - 1 - i]; }
};

inline bool is_base(char32_t c) { return unicode::is_base_character(c); }
inline bool is_mark(char32_t c) { return unicode::is_combining_mark(c); }

// A character that joins two words into one token: "-" and ".", and the apostrophe
// forms when apostrophes are kept (U+02BC is a letter and joins in either mode anyway).
inline bool is_joining_connector(char32_t c, bool keep_apostrophe_forms)
{
    return is_connector(c) || (keep_apostrophe_forms && is_apostrophe_form(c));
}

// Hangul vowel and trailing jamo compose with the character before them under NFC, as
// combining marks do, so a token holding them may normalise to other characters.
inline bool is_composing_jamo(char32_t c) { return (c >= 0x1161 && c <= 0x1175) || (c >= 0x11A8 && c <= 0x11C2); }

// A character through which canonical composition or mark attachment can make the
// normalised token differ from its characters taken one by one.
inline bool is_entangling(char32_t c) { return c >= 0x300 && (unicode::is_combining_mark(c) || is_composing_jamo(c)); }

// True when the text holds no combining mark and no composing jamo: there every token is
// a run of letters and numbers joined by single connectors, and normalising a token
// normalises its characters one by one. Text stored one byte per character never holds one.
template <typename Units>
bool text_is_plain(const Units &units)
{
    using Unit = std::remove_cv_t<std::remove_reference_t<decltype(*units.begin())>>;
    if constexpr (sizeof(Unit) == 1) {
        return true;
    } else {
        for (size_t i = 0; i < units.size; ++i) {
            if (is_entangling(units[i])) {
                return false;
            }
        }
        return true;
    }
}

// Whether the character at i belongs to an atom of the word rules: a base character, or a
// combining mark that follows (through other marks) a base character. A mark after a
// space or a connector belongs to no token.
template <typename Units>
bool in_atom(const Units &units, size_t i)
{
    const char32_t c = units[i];
    if (is_base(c)) {
        return true;
    }
    if (!is_mark(c)) {
        return false;
    }
    while (i > 0) {
        --i;
        const char32_t p = units[i];
        if (is_base(p)) {
            return true;
        }
        if (!is_mark(p)) {
            return false;
        }
    }
    return false;
}

// The token of the word rules that holds the character at position `inside`, which must
// be in an atom. Widening follows the token grammar exactly, marks included.
template <typename Units>
std::pair<size_t, size_t> token_around(const Units &units, size_t inside_start, size_t inside_end,
                                       bool keep_apostrophe_forms)
{
    const size_t n = units.size;
    size_t start = inside_start;
    for (;;) {
        // The run of letters and marks before `start` belongs to the atom from its first
        // letter on; marks ahead of that letter follow no letter and stay outside. Found in
        // one pass, so a long run of marks costs its length, not its length squared.
        size_t run = start;
        while (run > 0 && (is_base(units[run - 1]) || is_mark(units[run - 1]))) {
            --run;
        }
        while (run < start && !is_base(units[run])) {
            ++run;
        }
        start = run;
        if (start > 1 && is_joining_connector(units[start - 1], keep_apostrophe_forms) && in_atom(units, start - 2)) {
            start -= 2;
            continue;
        }
        break;
    }
    size_t end = inside_end;
    for (;;) {
        while (end < n && (is_base(units[end]) || is_mark(units[end]))) {
            ++end;
        }
        if (end + 1 < n && is_joining_connector(units[end], keep_apostrophe_forms) && is_base(units[end + 1])) {
            end += 2;
            continue;
        }
        break;
    }
    return {start, end};
}

// The literal with every apostrophe form made U+0027.
inline std::u32string canonical_literal(std::u32string_view token)
{
    std::u32string out(token);
    for (char32_t &c : out) {
        if (is_apostrophe_form(c)) {
            c = STRAIGHT_APOSTROPHE;
        }
    }
    return out;
}

inline bool is_ascii(std::u32string_view text)
{
    for (char32_t c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// Whether an ASCII canonical literal reads as one token of the word rules: it begins and
// ends with a letter or digit and holds a connector or an apostrophe only between two of
// them. Query words typed with U+02BC at an edge, or next to another apostrophe, fail it:
// their canonical form carries an apostrophe where the text's token holds a letter.
inline bool has_token_shape(std::u32string_view canonical, bool keep_apostrophe_forms)
{
    if (canonical.empty()) {
        return false;
    }
    bool previous_was_base = false;
    for (size_t i = 0; i < canonical.size(); ++i) {
        const char32_t c = canonical[i];
        if (is_base(c)) {
            previous_was_base = true;
            continue;
        }
        if (!is_joining_connector(c, keep_apostrophe_forms) || !previous_was_base || i + 1 >= canonical.size()) {
            return false;
        }
        previous_was_base = false;
    }
    return previous_was_base;
}

template <typename Units>
std::u32string copy_range(const Units &units, size_t start, size_t end)
{
    std::u32string out;
    out.reserve(end - start);
    for (size_t i = start; i < end; ++i) {
        out.push_back(units[i]);
    }
    return out;
}

template <typename Units>
bool range_is_plain(const Units &units, size_t start, size_t end)
{
    for (size_t i = start; i < end; ++i) {
        if (is_entangling(units[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace veldran::text_processing::literal_detail
