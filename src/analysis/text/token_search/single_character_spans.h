#pragma once

// The fast "anywhere" search for a query word that normalises to one character: every
// source character through which that character can appear in a normalised word is
// looked for directly, and each hit is widened to the word around it.
//
// Answers of the span search: no value (std::nullopt) means "scan the tokens yourself";
// an empty list means "no match".

#include "analysis/text/packed_token_spans.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace veldran::text_processing {

// The characters that stand for one needle: a set of exact code points, immutable and
// shared by all threads.
class SingleCharacterProbe {
public:
    explicit SingleCharacterProbe(std::vector<char32_t> characters);

    // Ascending code points.
    const std::vector<char32_t> &characters() const { return characters_; }

    bool matches(char32_t c) const
    {
        if (c < 0x100) {
            return latin1_[c];
        }
        if (c < high_min_ || c > high_max_) {
            return false;
        }
        for (char32_t e : characters_) {
            if (e == c) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<char32_t> characters_;
    std::array<bool, 256> latin1_{};
    char32_t high_min_ = 0x10FFFF + 1;
    char32_t high_max_ = 0;
};

using SingleCharacterProbePtr = std::shared_ptr<const SingleCharacterProbe>;

// The probe of a one-character needle (the normalised query word), or nullptr for no
// value. Without case sensitivity it holds every code point whose NFC form, fully case
// folded, contains the folded needle ("s": S s ß ſ ẞ U+FB05 U+FB06); with it, every code
// point whose NFC form contains the needle. No value when the needle is not exactly one
// code point, is not a letter or number, or folds to more than one code point ("ß", "İ").
// Memoised (answers of no value included) in a process-wide least-recently-used cache of
// 64 entries keyed by needle, keep_apostrophe_forms and case_sensitive.
SingleCharacterProbePtr single_character_containing_token_pattern(std::u32string_view needle,
                                                                  bool keep_apostrophe_forms = true,
                                                                  bool case_sensitive = false);

inline constexpr size_t SINGLE_CHARACTER_PATTERN_CACHE_SIZE = 64;
size_t single_character_pattern_cache_entries();
// How many probes have been built since the process started (memo misses).
size_t single_character_probes_built();

// The spans of the tokens of `searchable_text` whose normalised form contains `needle`,
// ascending and each once: what the "anywhere" token scan finds for a one-character word.
//
// No value when the probe gives none, and when the text holds a combining mark or a
// composing Hangul jamo (there a token's normal form is not its characters one by one, and
// the token scan decides). cancel_requested is polled before hits 0, 4096, 8192, ...; a
// true answer gives an empty list.
std::optional<std::vector<TokenSpan>> single_character_containing_token_spans(
    const CodePointText &searchable_text, std::u32string_view needle, bool keep_apostrophe_forms = true,
    bool case_sensitive = false, const CancelCallback &cancel_requested = {});
std::optional<std::vector<TokenSpan>> single_character_containing_token_spans(
    std::u32string_view searchable_text, std::u32string_view needle, bool keep_apostrophe_forms = true,
    bool case_sensitive = false, const CancelCallback &cancel_requested = {});

}  // namespace veldran::text_processing
