#include "analysis/text/token_search/single_character_spans.h"

#include "analysis/text/token_search/literal_spans_support.h"
#include "base/lru_cache.h"
#include "base/unicode.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

namespace veldran::text_processing {

using namespace literal_detail;

namespace {

// Every assigned code point whose NFC form differs from itself, and every one whose NFC
// form, case folded, does. Code points missing here map to themselves, so the characters
// of a needle are found by one pass over a few thousand entries instead of normalising
// and folding all 1,114,112 code points per needle.
struct CharacterMappings {
    std::vector<std::pair<char32_t, std::u32string>> normalized;
    std::vector<std::pair<char32_t, std::u32string>> folded;
};

bool maps_to_itself_always(char32_t c)
{
    // Unassigned, private-use and surrogate code points have no decomposition and no case.
    const char *category = unicode::category_name(c);
    return category[0] == 'C' && (category[1] == 'n' || category[1] == 'o' || category[1] == 's');
}

const CharacterMappings &character_mappings()
{
    static const CharacterMappings mappings = [] {
        CharacterMappings m;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (maps_to_itself_always(c)) {
                continue;
            }
            const std::u32string single(1, c);
            std::u32string normalized = unicode::nfc(single);
            std::u32string folded = unicode::casefold(normalized);
            if (normalized != single) {
                m.normalized.emplace_back(c, std::move(normalized));
            }
            if (folded != single) {
                m.folded.emplace_back(c, std::move(folded));
            }
        }
        return m;
    }();
    return mappings;
}

// The code points whose mapped form contains `target`, ascending.
std::vector<char32_t> characters_containing(char32_t target, bool case_sensitive)
{
    std::vector<char32_t> out;
    bool target_maps_to_itself = true;
    if (target < 0x80) {
        // ASCII is its own NFC form; only its upper-case letters fold elsewhere.
        if (!case_sensitive) {
            for (char32_t c = 0; c < 0x80; ++c) {
                const char32_t folded = (c >= U'A' && c <= U'Z') ? c + 32 : c;
                if (folded == target) {
                    out.push_back(c);
                }
            }
            target_maps_to_itself = false;  // handled above
        }
    }
    const auto &table = case_sensitive ? character_mappings().normalized : character_mappings().folded;
    for (const auto &[c, mapped] : table) {
        if (c == target) {
            target_maps_to_itself = false;
        }
        if (mapped.find(target) != std::u32string::npos) {
            out.push_back(c);
        }
    }
    if (target_maps_to_itself) {
        out.push_back(target);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

LruCache<std::u32string, SingleCharacterProbePtr> &probe_memo()
{
    static LruCache<std::u32string, SingleCharacterProbePtr> memo(SINGLE_CHARACTER_PATTERN_CACHE_SIZE);
    return memo;
}

std::atomic<size_t> probes_built{0};

SingleCharacterProbePtr build_probe(std::u32string_view needle, bool case_sensitive)
{
    if (needle.size() != 1) {
        return nullptr;
    }
    // Only a letter or number can be looked for this way: widening from a hit assumes the
    // hit lies in a token, and the straight apostrophe (the normal form of U+02BC) would
    // otherwise report apostrophes that belong to no token.
    if (!is_base(needle[0])) {
        return nullptr;
    }
    char32_t target = needle[0];
    if (!case_sensitive) {
        const std::u32string folded = unicode::casefold(needle);
        if (folded.size() != 1) {
            return nullptr;
        }
        target = folded[0];
    }
    std::vector<char32_t> characters = characters_containing(target, case_sensitive);
    for (char32_t c : characters) {
        if (!is_base(c)) {
            return nullptr;  // a hit outside every token; let the token scan decide
        }
    }
    ++probes_built;
    return std::make_shared<const SingleCharacterProbe>(std::move(characters));
}

template <typename Units>
std::optional<std::vector<TokenSpan>> containing_spans(const Units &units, std::u32string_view needle,
                                                       bool keep_apostrophe_forms, bool case_sensitive,
                                                       const CancelCallback &cancel_requested)
{
    const SingleCharacterProbePtr probe =
        single_character_containing_token_pattern(needle, keep_apostrophe_forms, case_sensitive);
    if (!probe) {
        return std::nullopt;
    }
    if (!text_is_plain(units)) {
        return std::nullopt;
    }
    std::vector<TokenSpan> spans;
    size_t previous_end = 0;
    size_t hit_number = 0;
    const size_t n = units.size;
    for (size_t position = 0; position < n; ++position) {
        if (!probe->matches(units[position])) {
            continue;
        }
        if (cancel_requested && (hit_number & 4095) == 0 && cancel_requested()) {
            return std::vector<TokenSpan>();
        }
        ++hit_number;
        if (position < previous_end) {
            continue;  // inside the word reported last
        }
        const auto [start, end] = token_around(units, position, position + 1, keep_apostrophe_forms);
        spans.emplace_back(static_cast<int64_t>(start), static_cast<int64_t>(end));
        previous_end = end;
    }
    return spans;
}

}  // namespace

SingleCharacterProbe::SingleCharacterProbe(std::vector<char32_t> characters) : characters_(std::move(characters))
{
    for (char32_t c : characters_) {
        if (c < 0x100) {
            latin1_[c] = true;
        } else {
            high_min_ = std::min(high_min_, c);
            high_max_ = std::max(high_max_, c);
        }
    }
}

SingleCharacterProbePtr single_character_containing_token_pattern(std::u32string_view needle,
                                                                  bool keep_apostrophe_forms, bool case_sensitive)
{
    std::u32string key(needle);
    key.push_back(keep_apostrophe_forms ? U'1' : U'0');
    key.push_back(case_sensitive ? U'1' : U'0');
    SingleCharacterProbePtr probe;
    if (probe_memo().lookup(key, probe)) {
        return probe;
    }
    probe = build_probe(needle, case_sensitive);
    probe_memo().store(key, probe);
    return probe;
}

size_t single_character_pattern_cache_entries() { return probe_memo().size(); }

size_t single_character_probes_built() { return probes_built.load(); }

std::optional<std::vector<TokenSpan>> single_character_containing_token_spans(const CodePointText &searchable_text,
                                                                              std::u32string_view needle,
                                                                              bool keep_apostrophe_forms,
                                                                              bool case_sensitive,
                                                                              const CancelCallback &cancel_requested)
{
    return searchable_text.visit([&](const auto &units) {
        return containing_spans(units, needle, keep_apostrophe_forms, case_sensitive, cancel_requested);
    });
}

std::optional<std::vector<TokenSpan>> single_character_containing_token_spans(std::u32string_view searchable_text,
                                                                              std::u32string_view needle,
                                                                              bool keep_apostrophe_forms,
                                                                              bool case_sensitive,
                                                                              const CancelCallback &cancel_requested)
{
    return containing_spans(units_of(searchable_text), needle, keep_apostrophe_forms, case_sensitive, cancel_requested);
}

}  // namespace veldran::text_processing
