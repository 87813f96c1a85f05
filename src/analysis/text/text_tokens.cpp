/*
 * Cuts texts into words, counts them and brings words to a normal form. Tokenising and statistics
 * mask annotations first and then scan the masked text, while TokenIterator does the same lazily,
 * putting the masking off until its first next(). Normalisation tries steps of rising cost: an
 * ASCII pass, per-character fold pages, a per-thread table, a memo shared by all threads and
 * finally NFC with case folding. Word statistics join the two halves: stretches of the text are
 * counted and normalised in parallel, then their distinct words are merged on the calling thread.
 * Clearing the shared memo also raises a generation number, which makes each thread drop its own
 * table later.
 */
#include "analysis/text/text_tokens.h"

#include "analysis/index/parallel_items.h"
#include "analysis/text/text_masking.h"
#include "base/lru_cache.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <type_traits>

namespace veldran::text_processing {

// --- Character classes ------------------------------------------------------------------

namespace detail {

namespace {

// One byte for each code point below 0x10000, so finding a class is a single index instead of a
// chain of property tests. Larger code points have no entry and must not be used as an index.
struct BmpClassTable {
    uint8_t classes[0x10000];

    BmpClassTable()
    {
        // The counter is wider than 16 bits because a 16-bit one would wrap before reaching
        // 0x10000 and never stop. The tests below run in order of precedence: the first that holds
        // sets the class, so each character gets exactly one.
        for (char32_t c = 0; c < 0x10000; ++c) {
            uint8_t bits = kOther;
            if (unicode::is_base_character(c)) {
                bits = kBase;
            } else if (unicode::is_combining_mark(c)) {
                bits = kMark;
            } else if (is_connector(c)) {
                bits = kConnector;
            } else if (is_apostrophe_separator(c)) {
                bits = kApostrophe;
            }
            classes[c] = bits;
        }
    }
};

}  // namespace

// Built on the first call. Initialisation of a local static is thread-safe, and the table lasts
// until the program ends, so the pointer may be kept.
const uint8_t *bmp_class_table()
{
    static const BmpClassTable table;
    return table.classes;
}

}  // namespace detail

// Walks every code point once and joins neighbours into ranges with both ends inclusive. If 5, 6
// and 8 were the only marks, the result would be (5, 6) and (8, 8). The ranges come out ascending,
// and two of them never touch.
const std::vector<std::pair<char32_t, char32_t>> &combining_mark_ranges()
{
    static const std::vector<std::pair<char32_t, char32_t>> ranges = [] {
        std::vector<std::pair<char32_t, char32_t>> out;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (!unicode::is_combining_mark(c)) {
                continue;
            }
            if (!out.empty() && out.back().second + 1 == c) {
                out.back().second = c;
            } else {
                out.emplace_back(c, c);
            }
        }
        return out;
    }();
    return ranges;
}

size_t CombiningMarkCharacters::size() const
{
    static const size_t count = [] {
        size_t total = 0;
        for (const auto &[first, last] : combining_mark_ranges()) {
            // Both ends are inclusive, hence the + 1: a range (5, 6) adds 2.
            total += last - first + 1;
        }
        return total;
    }();
    return count;
}

// --- Patterns -------------------------------------------------------------------------------

const WordPattern MARK_AWARE_WORD_PATTERN(true, true);
// The first argument keeps apostrophe forms together, the second turns on mark awareness; the four
// constants cover all combinations.
const WordPattern MARK_AWARE_SPLIT_APOSTROPHE_WORD_PATTERN(false, true);
const WordPattern FAST_WORD_PATTERN(true, false);
const WordPattern FAST_SPLIT_APOSTROPHE_WORD_PATTERN(false, false);

// These are built from the four patterns above. Objects at namespace scope in one source file are
// initialised in the order of their definitions, so the adaptive patterns must stay below the ones
// they are given.
const AdaptiveWordPattern WORD_PATTERN(FAST_WORD_PATTERN, MARK_AWARE_WORD_PATTERN);
const AdaptiveWordPattern SPLIT_APOSTROPHE_WORD_PATTERN(FAST_SPLIT_APOSTROPHE_WORD_PATTERN,
                                                        MARK_AWARE_SPLIT_APOSTROPHE_WORD_PATTERN);

const AdaptiveWordPattern &word_pattern(bool keep_apostrophe_forms)
{
    return keep_apostrophe_forms ? WORD_PATTERN : SPLIT_APOSTROPHE_WORD_PATTERN;
}

namespace {

template <typename Text>
std::vector<std::u32string> collect_texts(const WordPattern &pattern, const Text &text, size_t pos, size_t endpos)
{
    std::vector<std::u32string> out;
    pattern.for_each(
        text, [&](const TokenMatch &m) { out.push_back(m.text(text)); }, pos, endpos);
    return out;
}

}  // namespace

std::optional<TokenMatch> WordPattern::search(const CodePointText &text, size_t pos, size_t endpos) const
{
    return text.visit([&](const auto &units) { return search_units(units, pos, endpos); });
}

std::optional<TokenMatch> WordPattern::search(std::u32string_view text, size_t pos, size_t endpos) const
{
    return search_units(units_of(text), pos, endpos);
}

TokenIterator WordPattern::finditer(const CodePointText &text, size_t pos, size_t endpos) const
{
    TokenIterator it;
    // Read once per token, so held in one width.
    it.text_ = text.single_width_copy();
    it.keep_apostrophe_forms_ = keep_apostrophe_forms_;
    it.mark_aware_ = mark_aware_;
    it.pos_ = pos;
    it.endpos_ = endpos;
    return it;
}

TokenIterator WordPattern::finditer(std::u32string_view text, size_t pos, size_t endpos) const
{
    // finditer stores pos and endpos as given, so starting from an empty text loses nothing;
    // next() clamps the end against whichever text it really reads.
    TokenIterator it = finditer(CodePointText(), pos, endpos);
    // The characters are not copied, so they must stay alive as long as the iterator is advanced.
    it.view_ = text;
    it.use_view_ = true;
    return it;
}

std::vector<std::u32string> WordPattern::findall(const CodePointText &text, size_t pos, size_t endpos) const
{
    return collect_texts(*this, text, pos, endpos);
}

std::vector<std::u32string> WordPattern::findall(std::u32string_view text, size_t pos, size_t endpos) const
{
    return collect_texts(*this, text, pos, endpos);
}

const WordPattern &AdaptiveWordPattern::pattern_for(const CodePointText &text) const
{
    return text.visit([&](const auto &units) -> const WordPattern & { return pattern_for_units(units); });
}

const WordPattern &AdaptiveWordPattern::pattern_for(std::u32string_view text) const
{
    return pattern_for_units(units_of(text));
}

// The search, finditer and findall forms of the adaptive pattern all go straight to
// mark_aware_pattern and never consult pattern_for, whose choice would not change the tokens.
std::optional<TokenMatch> AdaptiveWordPattern::search(const CodePointText &text, size_t pos, size_t endpos) const
{
    return mark_aware_pattern.search(text, pos, endpos);
}

std::optional<TokenMatch> AdaptiveWordPattern::search(std::u32string_view text, size_t pos, size_t endpos) const
{
    return mark_aware_pattern.search(text, pos, endpos);
}

TokenIterator AdaptiveWordPattern::finditer(const CodePointText &text, size_t pos, size_t endpos) const
{
    return mark_aware_pattern.finditer(text, pos, endpos);
}

TokenIterator AdaptiveWordPattern::finditer(std::u32string_view text, size_t pos, size_t endpos) const
{
    return mark_aware_pattern.finditer(text, pos, endpos);
}

std::vector<std::u32string> AdaptiveWordPattern::findall(const CodePointText &text, size_t pos, size_t endpos) const
{
    return mark_aware_pattern.findall(text, pos, endpos);
}

std::vector<std::u32string> AdaptiveWordPattern::findall(std::u32string_view text, size_t pos, size_t endpos) const
{
    return mark_aware_pattern.findall(text, pos, endpos);
}

// --- TokenIterator --------------------------------------------------------------------------

void TokenIterator::prepare()
{
    // Masking keeps the length, so pos_ and endpos_ stay right and the offsets of the tokens also
    // hold in the unmasked text.
    if (mask_pending_) {
        mask_pending_ = false;
        if (use_view_) {
            // The masked text is a new one held by the iterator, so from here on the viewed
            // characters are no longer needed.
            text_ = CodePointText(mask_annotations(view_));
            use_view_ = false;
            view_ = {};
        } else {
            text_ = mask_annotations(text_);
        }
    }
    if (choose_pattern_) {
        // Same tokens as the pattern pattern_for would choose (see AdaptiveWordPattern).
        choose_pattern_ = false;
        mark_aware_ = true;
    }
}

bool TokenIterator::next(TokenMatch &match)
{
    if (done_) {
        return false;
    }
    if (mask_pending_ || choose_pattern_) {
        prepare();
    }
    bool found = false;
    if (use_view_) {
        const size_t end = endpos_ > view_.size() ? view_.size() : endpos_;
        // Testing pos_ first keeps an empty or reversed stretch away from scan_token.
        found = pos_ < end && detail::scan_token(units_of(view_), keep_apostrophe_forms_, mark_aware_, pos_, end,
                                                 match.start, match.end);
    } else {
        const size_t end = endpos_ > text_.size() ? text_.size() : endpos_;
        found = pos_ < end && text_.visit([&](const auto &units) {
            return detail::scan_token(units, keep_apostrophe_forms_, mark_aware_, pos_, end, match.start, match.end);
        });
    }
    if (!found) {
        // The end is final: once a scan has found nothing, later calls return false without
        // scanning.
        done_ = true;
        return false;
    }
    pos_ = match.end;
    return true;
}

std::optional<TokenMatch> TokenIterator::next()
{
    TokenMatch match;
    if (next(match)) {
        return match;
    }
    return std::nullopt;
}

// --- Word operations --------------------------------------------------------------------------

TokenIterator iter_word_tokens(const CodePointText &text, bool keep_apostrophe_forms, bool mask)
{
    TokenIterator it;
    it.text_ = text.single_width_copy();
    it.keep_apostrophe_forms_ = keep_apostrophe_forms;
    // Only noted here and done by the first next(), so an iterator that is never advanced masks
    // nothing.
    it.mask_pending_ = mask;
    it.choose_pattern_ = true;
    return it;
}

TokenIterator iter_word_tokens(std::u32string_view text, bool keep_apostrophe_forms, bool mask)
{
    TokenIterator it = iter_word_tokens(CodePointText(), keep_apostrophe_forms, mask);
    // With mask set, the viewed characters are needed until the first next(), which replaces the
    // view by a masked copy; without it, they are needed for the whole iteration.
    it.view_ = text;
    it.use_view_ = true;
    return it;
}

std::vector<std::u32string> tokenize_words(const CodePointText &text, bool keep_apostrophe_forms)
{
    std::vector<std::u32string> words;
    const CodePointText masked = mask_annotations(text);
    word_pattern(keep_apostrophe_forms).for_each(masked, [&](const TokenMatch &m) { words.push_back(m.text(masked)); });
    return words;
}

std::vector<std::u32string> tokenize_words(std::u32string_view text, bool keep_apostrophe_forms)
{
    std::vector<std::u32string> words;
    const std::u32string masked = mask_annotations(text);
    word_pattern(keep_apostrophe_forms).for_each(std::u32string_view(masked), [&](const TokenMatch &m) {
        words.push_back(m.text(masked));
    });
    return words;
}

QStringList tokenize_words(const QString &text, bool keep_apostrophe_forms)
{
    QStringList words;
    const CodePointText masked = mask_annotations(CodePointText(text));
    word_pattern(keep_apostrophe_forms).for_each(masked, [&](const TokenMatch &m) { words.append(m.qtext(masked)); });
    return words;
}

size_t count_words(const CodePointText &text, bool keep_apostrophe_forms)
{
    size_t count = 0;
    for_each_word_token(
        text, [&](const TokenMatch &) { ++count; }, keep_apostrophe_forms);
    return count;
}

size_t count_words(std::u32string_view text, bool keep_apostrophe_forms)
{
    return count_words(CodePointText(text), keep_apostrophe_forms);
}

size_t count_words(const QString &text, bool keep_apostrophe_forms)
{
    return count_words(CodePointText(text), keep_apostrophe_forms);
}

namespace {

// Below this many code points a text is counted on the calling thread alone.
constexpr size_t parallel_statistics_code_points = size_t{1} << 18;

// Starts of up to `pieces` stretches of the text, each after a line break, then the end:
// no word spans a line break, so each stretch can be counted on its own.
std::vector<size_t> line_aligned_starts(const CodePointText &text, size_t pieces)
{
    // With 10 characters, a line feed at index 6 and two pieces, the search for the second start
    // begins at 10 * 1 / 2 = 5, stops at 6 and yields 7, so the result is {0, 7, 10}. With one
    // piece it is {0, size}, so there is always at least one stretch, even for an empty text.
    std::vector<size_t> starts{0};
    for (size_t piece = 1; piece < pieces; ++piece) {
        // A long line can push the previous start past this piece's even share. Taking the larger
        // of the two keeps the starts ascending.
        size_t at = std::max(starts.back(), text.size() * piece / pieces);
        while (at < text.size() && text[at] != U'\n') {
            ++at;
        }
        // No line break is left, so the rest joins the last stretch and fewer stretches than asked
        // for are returned.
        if (at >= text.size()) {
            break;
        }
        // If the line feed found is the last character, this start equals the text's size and the
        // final stretch is empty, which adds no words.
        starts.push_back(at + 1);
    }
    starts.push_back(text.size());
    return starts;
}

// A set of words, each held as its place in a text the set does not own: a text repeats
// few spellings many times, and an open-addressed table of places finds a repeat without
// allocating or copying anything per word.
template <typename Unit>
class WordPlaces {
public:
    WordPlaces(const Unit *text, size_t expected) : text_(text)
    {
        // The capacity stays a power of two, so that masking with size - 1 yields a valid index,
        // and is at least twice the expected count: 100 expected words need 200 slots and get 256.
        // The expectation is only a hint, since the table can grow.
        size_t capacity = 16;
        while (capacity < 2 * expected) {
            capacity *= 2;
        }
        slots_.assign(capacity, Slot{});
    }

    // True when [start, start + length) was not in the set yet; length is never 0.
    bool add(size_t start, size_t length)
    {
        const Unit *word = text_ + start;
        const uint64_t hash = hash_of(word, length);
        size_t at = static_cast<size_t>(hash) & (slots_.size() - 1);
        // Linear probing, wrapping at the end of the table. It always terminates, because at least
        // half of the slots are free whenever add() begins.
        for (;; at = (at + 1) & (slots_.size() - 1)) {
            Slot &slot = slots_[at];
            if (slot.length == 0) {
                slot = Slot{start, length, hash};
                // The new word is counted before the comparison: with 16 slots, the ninth word
                // makes 18 > 16 and doubles the table to 32.
                if (++used_ * 2 > slots_.size()) {
                    grow();
                }
                return true;
            }
            // Hash and length weed out nearly all different words cheaply. The characters must
            // still be compared, since two different words can share a hash.
            if (slot.hash == hash && slot.length == length && std::equal(word, word + length, text_ + slot.start)) {
                return false;
            }
        }
    }

    size_t size() const { return used_; }

    // Visits words in slot order, which follows their hashes and not their places in the text.
    template <typename F>
    void for_each(F &&f) const
    {
        for (const Slot &slot : slots_) {
            if (slot.length != 0) {
                f(slot.start, slot.length);
            }
        }
    }

private:
    struct Slot {
        size_t start = 0;
        // Zero marks a free slot, which is why an empty word cannot be stored.
        size_t length = 0;
        uint64_t hash = 0;
    };

    static uint64_t hash_of(const Unit *word, size_t length)
    {
        uint64_t hash = 0xcbf29ce484222325ULL;
        for (size_t i = 0; i < length; ++i) {
            hash = (hash ^ static_cast<uint64_t>(word[i])) * 0x100000001b3ULL;
        }
        // The table's index is the low bits: fold the high ones in.
        return hash ^ (hash >> 29);
    }

    void grow()
    {
        // After the swap, old holds the filled slots and slots_ the empty table of twice the size.
        // Every entry needs a new place because the index mask has one more bit. The stored hashes
        // are reused, and no words are compared because the entries are already distinct.
        std::vector<Slot> old(slots_.size() * 2, Slot{});
        old.swap(slots_);
        for (const Slot &slot : old) {
            if (slot.length == 0) {
                continue;
            }
            size_t at = static_cast<size_t>(slot.hash) & (slots_.size() - 1);
            while (slots_[at].length != 0) {
                at = (at + 1) & (slots_.size() - 1);
            }
            slots_[at] = slot;
        }
    }

    // Slots hold offsets from this pointer, so the characters must neither move nor change while
    // the set is in use.
    const Unit *text_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace

// Returns the number of words and the number of distinct normalised words, in that order.
std::pair<size_t, size_t> word_statistics(const CodePointText &text, bool keep_apostrophe_forms)
{
    const CodePointText masked = mask_annotations(text);
    const size_t threads = masked.size() < parallel_statistics_code_points ? 1 : analysis_index::usable_cores();
    const std::vector<size_t> starts = line_aligned_starts(masked, threads);
    const size_t pieces = starts.size() - 1;
    // These vectors get their full size before the parallel part and each stretch writes only to
    // its own element, so no lock is needed.
    std::vector<size_t> counts(pieces, 0);
    // Each stretch's normalised distinct spellings, one after another, and where each ends.
    std::vector<std::u32string> normalised_words(pieces);
    std::vector<std::vector<size_t>> word_ends(pieces);
    const WordPattern &pattern = word_pattern(keep_apostrophe_forms).mark_aware_pattern;
    masked.visit([&](const auto &units) {
        using Unit = std::remove_cv_t<std::remove_pointer_t<decltype(units.data)>>;
        analysis_index::parallel_items(
            pieces,
            [&](size_t piece) {
                // One new spelling per 64 characters is the starting guess: a stretch of 6400
                // characters expects 100 and begins with 256 slots. A low guess costs only some
                // growing.
                WordPlaces<Unit> spellings(units.data, (starts[piece + 1] - starts[piece]) / 64);
                pattern.for_each_units(
                    units,
                    [&](const TokenMatch &m) {
                        ++counts[piece];
                        // Spellings are kept as written, so "The" and "the" are two entries here
                        // and become one only in the merged set below.
                        spellings.add(m.start, m.end - m.start);
                    },
                    starts[piece], starts[piece + 1]);
                // Each spelling is normalised once.
                std::u32string &words = normalised_words[piece];
                std::vector<size_t> &ends = word_ends[piece];
                ends.reserve(spellings.size());
                std::u32string spelling;
                std::u32string normalised;
                spellings.for_each([&](size_t start, size_t length) {
                    spelling.assign(units.data + start, units.data + start + length);
                    normalize_word_into(spelling, false, normalised);
                    words += normalised;
                    // The words are joined without separators, and the ends alone tell them apart:
                    // "the" followed by "of" is stored as "theof" with ends 3 and 5.
                    ends.push_back(words.size());
                });
            },
            pieces);
    });
    size_t count = 0;
    size_t spellings = 0;
    for (size_t piece = 0; piece < pieces; ++piece) {
        count += counts[piece];
        spellings += word_ends[piece].size();
    }
    // The distinct normalised words of all stretches. A normalised word may be empty, which
    // the set of places cannot hold; it is counted on its own.
    std::u32string all_words;
    all_words.reserve([&] {
        size_t total = 0;
        for (const std::u32string &words : normalised_words) {
            total += words.size();
        }
        return total;
    }());
    for (const std::u32string &words : normalised_words) {
        all_words += words;
    }
    // The set keeps a pointer into all_words, so that string must be complete by now: appending
    // later could move its buffer. spellings counts every word about to be added, repeats across
    // stretches included, so this table never has to grow.
    WordPlaces<char32_t> distinct(all_words.data(), spellings);
    bool empty_word = false;
    size_t offset = 0;
    for (size_t piece = 0; piece < pieces; ++piece) {
        size_t begin = 0;
        for (const size_t end : word_ends[piece]) {
            // Two equal ends in a row describe an empty word: ends 3, 3 and 5 stand for three
            // words, the second of them empty.
            if (end == begin) {
                empty_word = true;
            } else {
                distinct.add(offset + begin, end - begin);
            }
            begin = end;
        }
        // The ends are relative to their own stretch; offset is where that stretch's characters
        // begin in all_words.
        offset += normalised_words[piece].size();
    }
    return {count, distinct.size() + (empty_word ? 1 : 0)};
}

std::pair<size_t, size_t> word_statistics(std::u32string_view text, bool keep_apostrophe_forms)
{
    return word_statistics(CodePointText(text), keep_apostrophe_forms);
}

std::pair<size_t, size_t> word_statistics(const QString &text, bool keep_apostrophe_forms)
{
    return word_statistics(CodePointText(text), keep_apostrophe_forms);
}

// --- normalize_word ---------------------------------------------------------------------------

namespace {

// The general road, correct for any word and the reference for the shortcuts below. NFC comes
// first, then folding, which can lengthen a word: "Straße" becomes "strasse". Apostrophe forms are
// made straight last, with either case setting.
std::u32string compute_normalized(std::u32string_view word, bool preserve_case)
{
    std::u32string result = unicode::nfc(word);
    if (!preserve_case) {
        result = unicode::casefold(result);
    }
    for (char32_t &c : result) {
        if (is_apostrophe_form(c)) {
            c = STRAIGHT_APOSTROPHE;
        }
    }
    return result;
}

// The shared memo of normalised words, keyed by the word and the case setting. Lookups go
// through a view of the key, so a hit copies no word.
struct NormalizeKeyView {
    std::u32string_view word;
    bool preserve_case = false;
    bool operator==(const NormalizeKeyView &o) const { return preserve_case == o.preserve_case && word == o.word; }
};

struct NormalizeKey {
    std::u32string word;
    bool preserve_case = false;
    explicit NormalizeKey(const NormalizeKeyView &view) : word(view.word), preserve_case(view.preserve_case) {}
    operator NormalizeKeyView() const { return NormalizeKeyView{word, preserve_case}; }
};

struct NormalizeKeyHash {
    size_t operator()(const NormalizeKeyView &k) const
    {
        // The xor gives the same word different hashes for the two case settings, which are
        // separate entries with separate results.
        return std::hash<std::u32string_view>()(k.word) ^ (k.preserve_case ? 0x9e3779b97f4a7c15ULL : 0);
    }
};

using NormalizeCache = LruCache<NormalizeKey, std::u32string, NormalizeKeyView, NormalizeKeyHash>;

NormalizeCache &normalize_cache()
{
    static NormalizeCache cache(NORMALIZE_WORD_CACHE_SIZE);
    return cache;
}

template <typename Unit>
bool ascii_into(const Unit *data, size_t size, bool preserve_case, std::u32string &out)
{
    // NFC leaves ASCII alone, full folding of ASCII is lowering, and the only ASCII
    // apostrophe form is already the straight one. One pass writes and checks.
    out.resize(size);
    char32_t *target = out.data();
    // Collects the bits of all characters, so one comparison after the loop detects a non-ASCII
    // character anywhere: 0x61 | 0xE9 is 0xE9, which is not below 0x80. An empty word leaves it 0
    // and succeeds with an empty result.
    char32_t seen = 0;
    // ASCII capitals differ from small letters only in this bit: "A" is 0x41, and 0x41 | 0x20 is
    // 0x61, "a". With the case preserved, a zero is or-ed in and changes nothing.
    const char32_t lower_bit = preserve_case ? 0 : 0x20;
    for (size_t i = 0; i < size; ++i) {
        const char32_t c = static_cast<char32_t>(data[i]);
        seen |= c;
        target[i] = (c >= U'A' && c <= U'Z') ? (c | lower_bit) : c;
    }
    return seen < 0x80;
}

// Per-character answers for the words that need neither the memo nor ICU: when every
// character of a word is unchanged by NFC and cannot combine with its neighbour, the word
// is already in NFC, and full case folding maps it character by character. Each entry
// holds the character's normalised form (folded or not, apostrophes made straight), or
// kUnsafe when the word must take the general road. Pages of 256 characters are built on
// first use and then shared read-only by all threads.
constexpr char32_t kUnsafe = 0xFFFFFFFF;

struct FoldPage {
    char32_t kept[256];
    // Separate from kept, because a character can be usable with its case preserved and unsafe
    // when folded, such as "ß", which folds to two characters.
    char32_t folded[256];
};

// One pointer per page of the code points below 0x10000, null until the page is built. A published
// page is never replaced or freed, so a pointer read from here stays valid.
std::atomic<const FoldPage *> fold_pages[256];

char32_t straight_apostrophe(char32_t c) { return is_apostrophe_form(c) ? STRAIGHT_APOSTROPHE : c; }

// Hangul vowel and trailing jamo compose with the character before them although they
// are no combining marks.
constexpr bool is_composing_jamo(char32_t c) { return (c >= 0x1161 && c <= 0x1175) || (c >= 0x11A8 && c <= 0x11C2); }

const FoldPage *build_fold_page(size_t page)
{
    auto *built = new FoldPage;
    for (size_t i = 0; i < 256; ++i) {
        const char32_t c = static_cast<char32_t>(page * 256 + i);
        const char32_t one[1] = {c};
        // Being unchanged by NFC on its own is not enough. "e" and U+0301 are each unchanged alone
        // but compose to "é" together, so characters that combine with the one before them are
        // ruled out first. Rejecting the second of such a pair sends the whole word down the
        // general road.
        const bool stable = !(c >= 0xD800 && c <= 0xDFFF) && !unicode::is_combining_mark(c) && !is_composing_jamo(c) &&
                            unicode::nfc(std::u32string_view(one, 1)).size() == 1 &&
                            unicode::nfc(std::u32string_view(one, 1))[0] == c;
        built->kept[i] = stable ? straight_apostrophe(c) : kUnsafe;
        built->folded[i] = kUnsafe;
        if (stable) {
            const std::u32string folded = unicode::casefold(std::u32string_view(one, 1));
            // The table maps one character to one character, so a longer folding leaves the entry
            // unsafe.
            if (folded.size() == 1) {
                built->folded[i] = straight_apostrophe(folded[0]);
            }
        }
    }
    const FoldPage *expected = nullptr;
    // Two threads may build the same page at once, and the first to exchange wins. On failure the
    // exchange puts the winner's pointer into expected, so the loser deletes its own page and
    // returns the shared one.
    if (!fold_pages[page].compare_exchange_strong(expected, built, std::memory_order_acq_rel)) {
        delete built;
        return expected;
    }
    return built;
}

inline const FoldPage *fold_page(char32_t c)
{
    // c must be below 0x10000, or the index would leave the array; per_character_into checks this
    // first. U+0416 lies on page 0x04 at entry 0x16.
    const size_t page = c >> 8;
    // Acquire pairs with the release in build_fold_page, so a thread that sees the pointer also
    // sees the finished page.
    const FoldPage *found = fold_pages[page].load(std::memory_order_acquire);
    return found != nullptr ? found : build_fold_page(page);
}

template <typename Unit>
bool per_character_into(const Unit *data, size_t size, bool preserve_case, std::u32string &out)
{
    // When false is returned, out may be partly written. Callers must then have the whole result
    // produced again by another road.
    out.resize(size);
    for (size_t i = 0; i < size; ++i) {
        const char32_t c = static_cast<char32_t>(data[i]);
        if (c >= 0x10000) {
            return false;
        }
        const FoldPage *page = fold_page(c);
        const char32_t mapped = preserve_case ? page->kept[c & 0xFF] : page->folded[c & 0xFF];
        if (mapped == kUnsafe) {
            return false;
        }
        out[i] = mapped;
    }
    return true;
}

// A small per-thread direct-mapped table in front of the shared memo: the frequent words
// of a text are answered without the lock and without walking the shared index. It holds
// only values the shared memo computed, so it cannot change a result.
class FrontCache {
public:
    // Must stay a power of two, because slot_for masks the hash instead of dividing.
    static constexpr size_t kSlots = 4096;

    struct Slot {
        size_t hash = 0;
        bool used = false;
        bool preserve_case = false;
        std::u32string word;
        std::u32string value;
    };

    FrontCache() : slots_(kSlots) {}

    // Only the low 12 bits choose the slot, so different words can share one and the later
    // replaces the earlier. The caller has to check the slot's contents before using its value.
    Slot &slot_for(size_t hash) { return slots_[hash & (kSlots - 1)]; }
    // The memo_generation under which the slots were filled; a different current number means they
    // are out of date.
    uint64_t generation = 0;

private:
    std::vector<Slot> slots_;
};

// Cleared together with the shared memo, so that a cleared memo starts cold everywhere.
std::atomic<uint64_t> memo_generation{0};

FrontCache &front_cache()
{
    // Each thread has its own table, so slots are read and written without locking and the
    // reference must not be given to another thread.
    thread_local FrontCache cache;
    return cache;
}

}  // namespace

// word must not view the characters of out: the first step resizes and overwrites out while word
// is still being read.
void normalize_word_into(std::u32string_view word, bool preserve_case, std::u32string &out)
{
    if (ascii_into(word.data(), word.size(), preserve_case, out) ||
        per_character_into(word.data(), word.size(), preserve_case, out)) {
        return;
    }
    FrontCache &front = front_cache();
    const uint64_t generation = memo_generation.load(std::memory_order_relaxed);
    // Each thread notices a cleared memo only here, at its next word that neither shortcut could
    // answer, and then replaces its whole table.
    if (front.generation != generation) {
        front = FrontCache();
        front.generation = generation;
    }
    const size_t hash = std::hash<std::u32string_view>()(word) ^ (preserve_case ? 0x9e3779b97f4a7c15ULL : 0);
    FrontCache::Slot &slot = front.slot_for(hash);
    // Equal hashes do not prove equal words, so the case setting and the word itself are compared
    // as well.
    if (slot.used && slot.hash == hash && slot.preserve_case == preserve_case && slot.word == word) {
        out.assign(slot.value);
        return;
    }
    NormalizeCache &cache = normalize_cache();
    const NormalizeKeyView key{word, preserve_case};
    // A hit fills out directly. Threads that miss the same word at the same time may each compute
    // it, with the same result.
    if (!cache.lookup(key, out)) {
        out = compute_normalized(word, preserve_case);
        cache.store(key, out);
    }
    // Reached after a hit in the shared memo as well as after a computation, so the next
    // occurrence on this thread is answered by the slot.
    slot.used = true;
    slot.hash = hash;
    slot.preserve_case = preserve_case;
    slot.word.assign(word);
    slot.value.assign(out);
}

std::u32string normalize_word(std::u32string_view word, bool preserve_case)
{
    std::u32string out;
    normalize_word_into(word, preserve_case, out);
    return out;
}

QString normalize_word(const QString &word, bool preserve_case)
{
    const std::u32string out = normalize_word(std::u32string_view(code_points_of(word)), preserve_case);
    return veldran::qstring_from_code_points(out);
}

void normalize_token_into(const CodePointText &text, const TokenMatch &token, bool preserve_case, std::u32string &out)
{
    const size_t size = token.end - token.start;
    // Tries both shortcuts on the characters in their stored width, so that most words are never
    // widened into a separate string first.
    const bool done = text.visit([&](const auto &units) {
        return ascii_into(units.data + token.start, size, preserve_case, out) ||
               per_character_into(units.data + token.start, size, preserve_case, out);
    });
    if (done) {
        return;
    }
    // Kept per thread so that its capacity is reused from one word to the next.
    thread_local std::u32string word;
    word.resize(size);
    for (size_t i = 0; i < size; ++i) {
        word[i] = text[token.start + i];
    }
    // The shortcuts are tried once more inside and fail for the same characters, after which the
    // per-thread table and the shared memo take over.
    normalize_word_into(word, preserve_case, out);
}

size_t normalize_word_cache_entries() { return normalize_cache().size(); }

void clear_normalize_word_cache()
{
    // The memo is emptied before the generation rises. In the other order, a thread could renew
    // its table early and fill it again from entries about to be cleared, so it would not start
    // cold.
    normalize_cache().clear();
    memo_generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace veldran::text_processing
