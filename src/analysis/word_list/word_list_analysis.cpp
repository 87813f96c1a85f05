/*
 * Supplies the cancel poll that long loops share and the cancellable sort of a count map. A loop
 * asks finish_cancelled_word_list_work at intervals, gives up when it answers true, and otherwise
 * may call yield_processor. sort_word_list_counts turns the map into references, lets
 * detail::sort_counts_keyed order them in chunks and merge these, and then copies the units out.
 * The sort works on pointers into the caller's map and into its own store of folded forms, so the
 * map must stay unchanged until the copy is done.
 */
#include "analysis/word_list/word_list_analysis.h"

#include "analysis/word_list/word_list_counting.h"
#include "analysis/word_list/word_list_internal.h"

#include <algorithm>
#include <queue>
#include <thread>

namespace veldran::word_list_analysis {

WordListAnalysisMixin::~WordListAnalysisMixin() = default;

void WordListAnalysisMixin::request_word_list_cancel() { _word_list_cancel_event.set(); }

bool WordListAnalysisMixin::word_list_cancel_requested() const { return _word_list_cancel_event.is_set(); }

bool WordListAnalysisMixin::finish_cancelled_word_list_work()
{
    // The test goes through the virtual method, so a worker's override also decides when the
    // engine's loops stop.
    if (!word_list_cancel_requested()) {
        return false;
    }
    if (!_word_list_cancel_emitted) {
        // Set before the hook runs, so a hook that polls again gets true without a second
        // announcement.
        _word_list_cancel_emitted = true;
        if (hooks_.word_list_cancelled) {
            hooks_.word_list_cancelled();
        }
    }
    return true;
}

void WordListAnalysisMixin::yield_processor()
{
    // The pause lets the interface thread in during long work. Threads here run side by
    // side, and on a busy machine every yield can cost a whole time slice, so the
    // processor is given up at most every 20 ms.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_yield_ >= std::chrono::milliseconds(20)) {
        last_yield_ = now;
        std::this_thread::yield();
    }
}

int WordListAnalysisMixin::effective_ngram_size() const { return std::max(1, settings_.ngram_size); }

std::shared_ptr<detail::UnitSource> WordListAnalysisMixin::new_unit_source() const
{
    return std::make_shared<detail::UnitSource>(effective_ngram_size(), settings_.word_list_case_sensitive,
                                                settings_.include_numbers, settings_.include_alphanumeric);
}

void WordListAnalysisMixin::emit_word_list_progress(int percent)
{
    if (hooks_.word_list_progress) {
        hooks_.word_list_progress(percent);
    }
}

std::optional<std::vector<CountEntry>> WordListAnalysisMixin::sort_word_list_counts(const CountMap &counts,
                                                                                    bool by_frequency,
                                                                                    size_t chunk_size)
{
    std::vector<detail::CountRef> references;
    references.reserve(counts.size());
    for (const auto &entry : counts) {
        // Holds the address of the map's key; no unit is copied before the sort.
        references.push_back(detail::CountRef{&entry.first, entry.second});
    }
    std::optional<detail::SortedCounts> sorted = detail::sort_counts_keyed(*this, references, by_frequency, chunk_size);
    if (!sorted) {
        return std::nullopt;
    }
    std::vector<CountEntry> ordered;
    ordered.reserve(sorted->entries.size());
    for (const detail::SortedEntry &entry : sorted->entries) {
        // The units are copied here because the folded forms and the sorted entries end with this
        // call, and the caller may drop the map.
        ordered.emplace_back(*entry.unit, entry.count);
    }
    return ordered;
}

namespace detail {
namespace {

// Compares integers first and reads the strings only when the prefixes tie. "word" and "words"
// share the prefix of their first four characters, so the folded forms decide between them.
struct EntryOrder {
    bool by_frequency;

    bool operator()(const SortedEntry &a, const SortedEntry &b) const
    {
        if (by_frequency && a.count != b.count) {
            return a.count > b.count;
        }
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int folded = a.folded->compare(*b.folded);
        // "The" and "the" fold alike, so the units themselves decide, and "The" comes first. Map
        // keys are distinct, which leaves no ties.
        return folded != 0 ? folded < 0 : *a.unit < *b.unit;
    }
};

std::uint64_t prefix_of(const Unit &folded)
{
    std::uint64_t prefix = 0;
    for (size_t i = 0; i < 4; ++i) {
        // A missing character counts as zero: "ab" gives 0x0061006200000000 and "abc" gives
        // 0x0061006200630000, so the shorter comes first.
        const char32_t c = i < folded.size() ? folded[i] : U'\0';
        prefix = (prefix << 16) | static_cast<std::uint64_t>(c > 0xFFFF ? 0xFFFF : c);
    }
    return prefix;
}

}  // namespace

std::optional<SortedCounts> sort_counts_keyed(WordListAnalysisMixin &owner, const std::vector<CountRef> &counts,
                                              bool by_frequency, size_t chunk_size)
{
    // Chunks keep every stretch of work between two polls short: at most one chunk is
    // sorted, and at most 256 entries merged, without looking at the cancel flag.
    const EntryOrder order{by_frequency};
    // With a size of zero the first chunk would stay empty, and the loop below would end with
    // nothing sorted.
    chunk_size = std::max<size_t>(1, chunk_size);
    SortedCounts sorted;
    std::vector<std::vector<SortedEntry>> chunks;
    size_t next = 0;
    for (;;) {
        if (owner.finish_cancelled_word_list_work()) {
            return std::nullopt;
        }
        std::vector<SortedEntry> chunk;
        // The subtraction cannot wrap, since next stops at counts.size().
        chunk.reserve(std::min(chunk_size, counts.size() - next));
        for (; next < counts.size() && chunk.size() < chunk_size; ++next) {
            const CountRef &entry = counts[next];
            const Unit *folded = entry.unit;
            if (fold_may_change(*entry.unit)) {
                Unit unit_fold = fold(*entry.unit);
                if (unit_fold != *entry.unit) {
                    // Entries keep pointers into folds, so that container must leave its elements
                    // in place while it grows.
                    folded = &sorted.folds.emplace_back(std::move(unit_fold));
                }
            }
            chunk.push_back(SortedEntry{entry.unit, entry.count, folded, next, prefix_of(*folded)});
        }
        // An empty chunk means the input is used up. Empty input ends here on the first pass and
        // gives an empty result, not a missing one.
        if (chunk.empty()) {
            break;
        }
        std::sort(chunk.begin(), chunk.end(), order);
        chunks.push_back(std::move(chunk));
        owner.yield_processor();
    }

    // A k-way merge over the chunk heads. Keys end with the unit, so no two are equal and
    // the result is one sort of all entries.
    using Head = std::pair<size_t, size_t>;  // chunk, position in it
    // The queue keeps its greatest element on top, so the arguments are swapped to bring the
    // earliest entry there.
    auto later = [&](const Head &a, const Head &b) {
        return order(chunks[b.first][b.second], chunks[a.first][a.second]);
    };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (size_t c = 0; c < chunks.size(); ++c) {
        heads.emplace(c, 0);
    }
    sorted.entries.reserve(counts.size());
    for (size_t position = 0; !heads.empty(); ++position) {
        if (position % 256 == 0) {
            if (owner.finish_cancelled_word_list_work()) {
                return std::nullopt;
            }
            owner.yield_processor();
        }
        // Copied, because pop ends the life of the element that top refers to.
        const Head head = heads.top();
        heads.pop();
        sorted.entries.push_back(chunks[head.first][head.second]);
        // The chunk's next entry takes the place of the one just used, so the queue holds at most
        // one head for a chunk. 10,000 entries in chunks of 4096 make three chunks and never more
        // than three heads.
        if (head.second + 1 < chunks[head.first].size()) {
            heads.emplace(head.first, head.second + 1);
        }
    }
    return sorted;
}

}  // namespace detail
}  // namespace veldran::word_list_analysis
