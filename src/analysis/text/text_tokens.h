#pragma once

// What a word is, and when two words are the same word. Every count, list, search
// boundary and context of the program is computed from the tokens found here and the
// normalised words made of them, so a word counted in a word list is exactly the word a
// concordance finds.
//
// A token: an atom (a base character, a letter or number, followed by any run of base
// characters and, in the mark-aware pattern, combining marks), then any number of pairs
// (separator, atom). Separators are "-" and "." and, when apostrophe forms are kept,
// U+0027, U+2019 and U+2018 (U+02BC is a letter and always part of atoms). A separator
// belongs to a token only when an atom follows it directly.
//
// The scanners are hand-written and run over code points of any storage width; offsets
// are code-point offsets of the scanned text.

#include "analysis/text/text_masking.h"
#include "analysis/text/text_processing_cancel.h"
#include "analysis/text/word_characters.h"
#include "base/code_point_text.h"
#include "base/unicode.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace veldran::text_processing {

// ---------------------------------------------------------------------------------------
// Constants

// The combining marks as maximal ranges of code points, ascending (inclusive bounds).
// Built on first use.
const std::vector<std::pair<char32_t, char32_t>> &combining_mark_ranges();

// The set of combining marks (general category Mn, Mc or Me), tested directly against the
// character database rather than held as a set.
struct CombiningMarkCharacters {
    bool contains(char32_t c) const { return unicode::is_combining_mark(c); }
    // The number of members (2,450 in Unicode 15.0).
    size_t size() const;
};
inline constexpr CombiningMarkCharacters COMBINING_MARK_CHARACTERS{};

// ---------------------------------------------------------------------------------------
// Character classes used by the scanners

namespace detail {

enum CharClassBits : uint8_t {
    kOther = 0,
    kBase = 1,        // letter or number
    kMark = 2,        // combining mark
    kConnector = 4,   // "-" or "."
    kApostrophe = 8,  // U+0027, U+2019, U+2018
};

// Class bits of every code point below U+10000, built once before first use.
const uint8_t *bmp_class_table();

inline uint8_t char_class(const uint8_t *table, char32_t c)
{
    if (c < 0x10000) {
        return table[c];
    }
    if (c > 0x10FFFF) {
        return kOther;
    }
    if (unicode::is_base_character(c)) {
        return kBase;
    }
    return unicode::is_combining_mark(c) ? kMark : kOther;
}

// Finds the first token in [pos, endpos) of units; returns false when there is none.
// MarkAware attaches combining marks to atoms; KeepApostrophes lets the three non-letter
// apostrophes join atoms. No character outside [pos, endpos) is read.
template <bool KeepApostrophes, bool MarkAware, typename Units>
inline bool scan_token(const Units &units, const uint8_t *table, size_t pos, size_t endpos, size_t &start, size_t &end)
{
    constexpr uint8_t atom_bits = MarkAware ? (kBase | kMark) : kBase;
    constexpr uint8_t separator_bits = KeepApostrophes ? (kConnector | kApostrophe) : kConnector;
    size_t i = pos;
    while (i < endpos && !(char_class(table, units[i]) & kBase)) {
        ++i;
    }
    if (i >= endpos) {
        return false;
    }
    start = i;
    ++i;
    for (;;) {
        while (i < endpos && (char_class(table, units[i]) & atom_bits)) {
            ++i;
        }
        if (i + 1 < endpos && (char_class(table, units[i]) & separator_bits) &&
            (char_class(table, units[i + 1]) & kBase)) {
            i += 2;
            continue;
        }
        break;
    }
    end = i;
    return true;
}

template <typename Units>
inline bool scan_token(const Units &units, bool keep_apostrophe_forms, bool mark_aware, size_t pos, size_t endpos,
                       size_t &start, size_t &end)
{
    const uint8_t *table = bmp_class_table();
    if (keep_apostrophe_forms) {
        return mark_aware ? scan_token<true, true>(units, table, pos, endpos, start, end)
                          : scan_token<true, false>(units, table, pos, endpos, start, end);
    }
    return mark_aware ? scan_token<false, true>(units, table, pos, endpos, start, end)
                      : scan_token<false, false>(units, table, pos, endpos, start, end);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Token matches and compiled word patterns

// A token's span in the searched text, end exclusive, in code points.
struct TokenMatch {
    size_t start = 0;
    size_t end = 0;

    size_t size() const { return end - start; }
    // The matched text, read from the text that was searched (or any text equal to it on
    // the span, such as the unmasked text).
    std::u32string text(const CodePointText &source) const { return source.to_utf32(start, end - start); }
    std::u32string text(std::u32string_view source) const { return std::u32string(source.substr(start, end - start)); }
    QString qtext(const CodePointText &source) const { return source.to_qstring(start, end - start); }

    friend bool operator==(const TokenMatch &a, const TokenMatch &b) { return a.start == b.start && a.end == b.end; }
    friend bool operator!=(const TokenMatch &a, const TokenMatch &b) { return !(a == b); }
};

class WordPattern;

// A lazy left-to-right sequence of non-overlapping token matches. It holds a copy of the
// searched text (copies of CodePointText share storage) and its position; for a
// std::u32string_view source the caller keeps the text alive. With deferred masking the
// text is masked when the sequence is first advanced.
class TokenIterator {
public:
    TokenIterator() = default;

    // The next match, or no value at the end.
    std::optional<TokenMatch> next();
    bool next(TokenMatch &match);

    // The text the tokens are found in (the masked text once masking has run).
    const CodePointText &text() const { return text_; }

    // Range-for support: `for (const TokenMatch &m : iterator)` consumes the iterator.
    class Cursor {
    public:
        Cursor() = default;
        explicit Cursor(TokenIterator *owner) : owner_(owner) { advance(); }
        const TokenMatch &operator*() const { return current_; }
        const TokenMatch *operator->() const { return &current_; }
        Cursor &operator++()
        {
            advance();
            return *this;
        }
        bool operator==(const Cursor &other) const { return owner_ == other.owner_; }
        bool operator!=(const Cursor &other) const { return owner_ != other.owner_; }

    private:
        void advance()
        {
            if (owner_ != nullptr && !owner_->next(current_)) {
                owner_ = nullptr;
            }
        }
        TokenIterator *owner_ = nullptr;
        TokenMatch current_;
    };
    Cursor begin() { return Cursor(this); }
    Cursor end() { return Cursor(); }

private:
    friend class WordPattern;
    friend TokenIterator iter_word_tokens(const CodePointText &, bool, bool);
    friend TokenIterator iter_word_tokens(std::u32string_view, bool, bool);

    void prepare();

    CodePointText text_;
    std::u32string_view view_;  // used instead of text_ when use_view_ is set
    bool use_view_ = false;
    bool keep_apostrophe_forms_ = true;
    bool mark_aware_ = false;
    bool choose_pattern_ = false;  // pick fast or mark-aware once the text is known
    bool mask_pending_ = false;
    size_t pos_ = 0;
    size_t endpos_ = npos;
    bool done_ = false;
};

// One compiled word pattern: a mode (apostrophe forms kept or split) and a kind (fast:
// base characters only; mark-aware: combining marks join atoms). Matching is
// case-sensitive and reads only [pos, endpos); endpos beyond the text means its end.
class WordPattern {
public:
    constexpr WordPattern(bool keep_apostrophe_forms, bool mark_aware)
        : keep_apostrophe_forms_(keep_apostrophe_forms), mark_aware_(mark_aware)
    {
    }

    bool keep_apostrophe_forms() const { return keep_apostrophe_forms_; }
    bool mark_aware() const { return mark_aware_; }

    std::optional<TokenMatch> search(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    std::optional<TokenMatch> search(std::u32string_view text, size_t pos = 0, size_t endpos = npos) const;
    TokenIterator finditer(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    // The caller keeps the text alive while the iterator is used.
    TokenIterator finditer(std::u32string_view text, size_t pos = 0, size_t endpos = npos) const;
    std::vector<std::u32string> findall(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    std::vector<std::u32string> findall(std::u32string_view text, size_t pos = 0, size_t endpos = npos) const;

    // Calls f(TokenMatch) for each token in order, without building a list. When f
    // returns bool, false stops the scan.
    template <typename F>
    void for_each(const CodePointText &text, F &&f, size_t pos = 0, size_t endpos = npos) const
    {
        text.visit([&](const auto &units) { for_each_units(units, f, pos, endpos); });
    }
    template <typename F>
    void for_each(std::u32string_view text, F &&f, size_t pos = 0, size_t endpos = npos) const
    {
        for_each_units(units_of(text), f, pos, endpos);
    }

    // The scanner over a width-specific view (CodePointText::visit()).
    template <typename Units, typename F>
    void for_each_units(const Units &units, F &&f, size_t pos = 0, size_t endpos = npos) const
    {
        if (keep_apostrophe_forms_) {
            mark_aware_ ? run<true, true>(units, f, pos, endpos) : run<true, false>(units, f, pos, endpos);
        } else {
            mark_aware_ ? run<false, true>(units, f, pos, endpos) : run<false, false>(units, f, pos, endpos);
        }
    }

    template <typename Units>
    std::optional<TokenMatch> search_units(const Units &units, size_t pos = 0, size_t endpos = npos) const
    {
        if (endpos > units.size) {
            endpos = units.size;
        }
        TokenMatch m;
        if (pos < endpos &&
            detail::scan_token(units, keep_apostrophe_forms_, mark_aware_, pos, endpos, m.start, m.end)) {
            return m;
        }
        return std::nullopt;
    }

private:
    template <bool Keep, bool Mark, typename Units, typename F>
    static void run(const Units &units, F &f, size_t pos, size_t endpos)
    {
        if (endpos > units.size) {
            endpos = units.size;
        }
        const uint8_t *table = detail::bmp_class_table();
        TokenMatch m;
        while (pos < endpos && detail::scan_token<Keep, Mark>(units, table, pos, endpos, m.start, m.end)) {
            pos = m.end;
            if constexpr (std::is_same_v<decltype(f(m)), bool>) {
                if (!f(m)) {
                    return;
                }
            } else {
                f(m);
            }
        }
    }

    bool keep_apostrophe_forms_;
    bool mark_aware_;
};

// The four compiled patterns.
extern const WordPattern MARK_AWARE_WORD_PATTERN;
extern const WordPattern MARK_AWARE_SPLIT_APOSTROPHE_WORD_PATTERN;
extern const WordPattern FAST_WORD_PATTERN;
extern const WordPattern FAST_SPLIT_APOSTROPHE_WORD_PATTERN;

// A pair of patterns of one mode; pattern_for picks the compact one when a text holds
// no combining mark, which gives the same tokens there.
class AdaptiveWordPattern {
public:
    constexpr AdaptiveWordPattern(const WordPattern &fast, const WordPattern &mark_aware)
        : fast_pattern(fast), mark_aware_pattern(mark_aware)
    {
    }

    const WordPattern &fast_pattern;
    const WordPattern &mark_aware_pattern;

    // Callers that scan one text many times choose once and reuse the pattern with
    // start and end positions. The whole text is examined, whatever positions follow.
    const WordPattern &pattern_for(const CodePointText &text) const;
    const WordPattern &pattern_for(std::u32string_view text) const;
    template <typename Units>
    const WordPattern &pattern_for_units(const Units &units) const
    {
        return text_has_combining_mark(units) ? mark_aware_pattern : fast_pattern;
    }

    std::optional<TokenMatch> search(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    std::optional<TokenMatch> search(std::u32string_view text, size_t pos = 0, size_t endpos = npos) const;
    TokenIterator finditer(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    TokenIterator finditer(std::u32string_view text, size_t pos = 0, size_t endpos = npos) const;
    std::vector<std::u32string> findall(const CodePointText &text, size_t pos = 0, size_t endpos = npos) const;
    std::vector<std::u32string> findall(std::u32string_view text, size_t pos = 0, size_t endpos = npos) const;

    // The scans below run the mark-aware pattern without asking pattern_for: it gives the
    // fast pattern's tokens wherever that one would be chosen, at the same cost per
    // character, and this saves a pass over the text.
    template <typename F>
    void for_each(const CodePointText &text, F &&f, size_t pos = 0, size_t endpos = npos) const
    {
        mark_aware_pattern.for_each(text, f, pos, endpos);
    }
    template <typename F>
    void for_each(std::u32string_view text, F &&f, size_t pos = 0, size_t endpos = npos) const
    {
        mark_aware_pattern.for_each(text, f, pos, endpos);
    }

    // An all-ASCII text (the empty text included) is mark-free at once; otherwise the
    // scan stops at the first combining mark.
    template <typename Units>
    static bool text_has_combining_mark(const Units &units)
    {
        using Unit = std::remove_cv_t<std::remove_reference_t<decltype(*units.begin())>>;
        if constexpr (sizeof(Unit) == 1) {
            return false;  // every mark lies above U+02FF
        } else {
            bool ascii = true;
            for (size_t i = 0; i < units.size; ++i) {
                if (units[i] >= 0x80) {
                    ascii = false;
                    break;
                }
            }
            if (ascii) {
                return false;
            }
            const uint8_t *table = detail::bmp_class_table();
            for (size_t i = 0; i < units.size; ++i) {
                if (detail::char_class(table, units[i]) & detail::kMark) {
                    return true;
                }
            }
            return false;
        }
    }
};

// The tokeniser that keeps apostrophe forms inside words, and the one for which they
// separate words.
extern const AdaptiveWordPattern WORD_PATTERN;
extern const AdaptiveWordPattern SPLIT_APOSTROPHE_WORD_PATTERN;

// ---------------------------------------------------------------------------------------
// Word operations

const AdaptiveWordPattern &word_pattern(bool keep_apostrophe_forms = true);

// The lazy token sequence of a text. With mask, comments and speaker codes are blanked
// first (when the sequence is first advanced); offsets and texts hold in the given text.
TokenIterator iter_word_tokens(const CodePointText &text, bool keep_apostrophe_forms = true, bool mask = true);
// The caller keeps the text alive while the iterator is used.
TokenIterator iter_word_tokens(std::u32string_view text, bool keep_apostrophe_forms = true, bool mask = true);

// Visitor form of iter_word_tokens: f(TokenMatch) per token, in order; a bool result of
// false stops the scan. No list is built.
template <typename F>
void for_each_word_token(const CodePointText &text, F &&f, bool keep_apostrophe_forms = true, bool mask = true);

// The countable words of a text (masked, not normalised), in text order.
std::vector<std::u32string> tokenize_words(const CodePointText &text, bool keep_apostrophe_forms = true);
std::vector<std::u32string> tokenize_words(std::u32string_view text, bool keep_apostrophe_forms = true);
QStringList tokenize_words(const QString &text, bool keep_apostrophe_forms = true);

size_t count_words(const CodePointText &text, bool keep_apostrophe_forms = true);
size_t count_words(std::u32string_view text, bool keep_apostrophe_forms = true);
size_t count_words(const QString &text, bool keep_apostrophe_forms = true);

// (token count, number of distinct case-folded normalised words).
std::pair<size_t, size_t> word_statistics(const CodePointText &text, bool keep_apostrophe_forms = true);
std::pair<size_t, size_t> word_statistics(std::u32string_view text, bool keep_apostrophe_forms = true);
std::pair<size_t, size_t> word_statistics(const QString &text, bool keep_apostrophe_forms = true);

// NFC, then full case folding unless preserve_case, then every apostrophe form to "'".
// Memoised in a process-wide least-recently-used cache of 65,536 entries.
std::u32string normalize_word(std::u32string_view word, bool preserve_case = false);
QString normalize_word(const QString &word, bool preserve_case = false);
// The same into a caller's buffer, whose capacity is reused: the per-token form for
// engines that normalise every token of a corpus.
void normalize_word_into(std::u32string_view word, bool preserve_case, std::u32string &out);
// The same for a token of a text, without copying the token out first.
void normalize_token_into(const CodePointText &text, const TokenMatch &token, bool preserve_case, std::u32string &out);

// The memo's capacity, and its current entry count (for tests and diagnostics).
inline constexpr size_t NORMALIZE_WORD_CACHE_SIZE = 65536;
size_t normalize_word_cache_entries();
void clear_normalize_word_cache();

template <typename F>
void for_each_word_token(const CodePointText &text, F &&f, bool keep_apostrophe_forms, bool mask)
{
    if (mask) {
        const CodePointText masked = mask_annotations(text);
        word_pattern(keep_apostrophe_forms).for_each(masked, f);
    } else {
        word_pattern(keep_apostrophe_forms).for_each(text, f);
    }
}

}  // namespace veldran::text_processing
