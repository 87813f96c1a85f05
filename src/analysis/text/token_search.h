#pragma once

// Finding a query in one transcript text: every token, or every run of adjacent tokens,
// that matches it. Match boundaries are token boundaries of the same tokeniser the word
// lists use; speaker codes are never searched, comments only on request, and apostrophe
// forms are equivalent. A one-word query goes through the literal fast paths where they
// can answer exactly and through the token scan otherwise; several words go to the
// phrase search; the between-markers mode finds passages in the raw text instead.

#include "analysis/text/packed_token_spans.h"
#include "base/cancel_event.h"
#include "base/code_point_text.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace veldran::text_processing {

// The search's decision per token text, owned by the caller for one search run and
// handed to every call of that run, so a frequent word is normalised and compared once
// per run. Keys are token texts exactly as found in the searchable text. Not thread-safe:
// a run belongs to one thread.
class SingleTokenMatchCache {
public:
    SingleTokenMatchCache();

    std::optional<bool> find(std::u32string_view token) const;
    void insert(std::u32string_view token, bool decision);
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear();

    // Lookup and insertion for a token read straight out of a text of any storage width,
    // without copying it out first.
    template <typename Units>
    std::optional<bool> find(const Units &units, size_t start, size_t end) const
    {
        const uint64_t h = hash(units, start, end);
        const size_t slot = locate(h, [&](const Entry &entry) { return same_key(entry, units, start, end); });
        if (!slots_[slot].used) {
            return std::nullopt;
        }
        return slots_[slot].decision;
    }
    template <typename Units>
    void insert(const Units &units, size_t start, size_t end, bool decision)
    {
        const uint64_t h = hash(units, start, end);
        const size_t slot = locate(h, [&](const Entry &entry) { return same_key(entry, units, start, end); });
        if (slots_[slot].used) {
            slots_[slot].decision = decision;
            return;
        }
        Entry &entry = slots_[slot];
        entry.used = true;
        entry.hash = h;
        entry.key_offset = keys_.size();
        entry.key_length = end - start;
        entry.decision = decision;
        for (size_t i = start; i < end; ++i) {
            keys_.push_back(static_cast<char32_t>(units[i]));
        }
        ++count_;
        if (count_ * 2 > slots_.size()) {
            grow();
        }
    }

private:
    struct Entry {
        uint64_t hash = 0;
        size_t key_offset = 0;
        size_t key_length = 0;
        bool used = false;
        bool decision = false;
    };

    template <typename Units>
    static uint64_t hash(const Units &units, size_t start, size_t end)
    {
        uint64_t h = 0xcbf29ce484222325ULL;
        for (size_t i = start; i < end; ++i) {
            h ^= static_cast<uint32_t>(units[i]);
            h *= 0x100000001b3ULL;
        }
        return h ^ (h >> 29);
    }
    template <typename Units>
    bool same_key(const Entry &entry, const Units &units, size_t start, size_t end) const
    {
        if (entry.key_length != end - start) {
            return false;
        }
        const char32_t *key = keys_.data() + entry.key_offset;
        for (size_t i = 0; i < entry.key_length; ++i) {
            if (key[i] != static_cast<char32_t>(units[start + i])) {
                return false;
            }
        }
        return true;
    }
    // The slot holding the key, or the empty slot where it belongs.
    template <typename Same>
    size_t locate(uint64_t h, Same &&same) const
    {
        const size_t mask = slots_.size() - 1;
        size_t slot = static_cast<size_t>(h) & mask;
        for (;;) {
            const Entry &entry = slots_[slot];
            if (!entry.used || (entry.hash == h && same(entry))) {
                return slot;
            }
            slot = (slot + 1) & mask;
        }
    }
    void grow();

    std::vector<Entry> slots_;
    std::vector<char32_t> keys_;
    size_t count_ = 0;
};

// The spans of a search, read by position, by length and by iteration in ascending order
// of start: a list of pairs, or the packed container a broad starts-with or ends-with
// search answers with when packed results are allowed.
class TokenSpanResult {
public:
    TokenSpanResult() = default;
    TokenSpanResult(std::vector<TokenSpan> spans) : spans_(std::move(spans)) {}
    TokenSpanResult(PackedTokenSpans spans) : spans_(std::move(spans)) {}

    size_t size() const;
    bool empty() const { return size() == 0; }
    // Negative positions count from the end; IndexError outside.
    TokenSpan operator[](int64_t row) const;

    bool is_packed() const { return std::holds_alternative<PackedTokenSpans>(spans_); }
    const std::vector<TokenSpan> *list() const { return std::get_if<std::vector<TokenSpan>>(&spans_); }
    const PackedTokenSpans *packed() const { return std::get_if<PackedTokenSpans>(&spans_); }
    // Every span as a plain list, in order.
    std::vector<TokenSpan> to_list() const;

    using const_iterator = SpanRowIterator<TokenSpanResult>;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, static_cast<int64_t>(size())); }

private:
    std::variant<std::vector<TokenSpan>, PackedTokenSpans> spans_;
};

// How a one-word query is compared with each token's normalised form, or the passages
// between two markers. Parsed once from its name where a search enters the engines.
enum class MatchMode {
    equals,
    starts_with,
    ends_with,
    anywhere,
    between_markers,
    // Any other name: the token scan treats it as "equals" but takes no fast path, and
    // with exclude_exact no token matches.
    unrecognised,
};

// "equals", "starts_with", "ends_with", "anywhere" or "between_markers", compared exactly;
// any other name gives MatchMode::unrecognised.
MatchMode match_mode_from_name(std::string_view name);

// Everything but the text and the query, with the defaults of an ordinary search.
struct TokenMatchOptions {
    MatchMode match_mode = MatchMode::equals;
    // The tokeniser rule for the text; the query always keeps apostrophe forms.
    bool keep_apostrophe_forms = true;
    bool case_sensitive = false;
    // One-word searches: drop tokens equal to the query word (not in "equals" mode).
    bool exclude_exact = false;
    // Phrases: the last query word matches as a prefix.
    bool partial_final_word = false;
    // Search inside parenthetical comments too.
    bool include_comments = false;
    // Phrases: flat span sequence of candidate positions of one query word, and that
    // word's position in the query.
    const std::vector<uint32_t> *anchor_spans = nullptr;
    std::optional<int64_t> anchor_token_index;
    // Texts the caller already made for this text (and this include_comments).
    const CodePointText *preprocessed_searchable_text = nullptr;
    const CodePointText *preprocessed_comment_masked_text = nullptr;
    const std::vector<uint32_t> *preprocessed_speaker_starts = nullptr;
    // In place of preprocessed_searchable_text, for a caller that knows where the text's
    // comments and speaker codes lie: true at each position the searchable text blanks
    // (codes alone when comments are searched), and the searchable text made on demand.
    // A one-word "equals" search then reads the text itself, and the copy is made only
    // where the search cannot do without it.
    std::function<bool(size_t)> blanked_in_searchable;
    std::function<CodePointText()> make_searchable_text;
    // The per-run decisions of the token scan.
    SingleTokenMatchCache *single_token_match_cache = nullptr;
    // Polled at entry and every 512 tokens; true ends the search with an empty result.
    CancelCallback cancel_requested;
    // Lets the starts-with and ends-with fast path answer with a PackedTokenSpans.
    bool packed_spans = false;
};

// Whether the ASCII literal probes (which compare one character with one character)
// find exactly the tokens the token scan accepts for this normalised query word in this
// text. They may not when the text holds a character whose normal form holds an ASCII
// character of the word (U+00DF folds to "ss", U+FB01 to "fi", U+0130 to "i" and a mark,
// U+212A composes to "K", U+0149 becomes "'n"), or U+0131, which the probe takes for "i".
bool ascii_literal_search_is_exact(const CodePointText &searchable_text, std::u32string_view needle,
                                   bool case_sensitive);

TokenSpanResult find_token_matches(const CodePointText &text, std::u32string_view query,
                                   const TokenMatchOptions &options = {});
TokenSpanResult find_token_matches(const CodePointText &text, const QString &query,
                                   const TokenMatchOptions &options = {});

// The same search with every fast path skipped, so that the token scan decides (and a
// phrase without anchors handed in is found by the full scan): the reference the fast
// paths must agree with.
TokenSpanResult find_token_matches_by_token_scan(const CodePointText &text, std::u32string_view query,
                                                 const TokenMatchOptions &options = {});

}  // namespace veldran::text_processing
