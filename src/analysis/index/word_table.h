#pragma once

// The words of one word index, each stored once and named by a small integer id. Per-text
// counts, candidate lists, postings and corpus totals refer to words by id, so a word that
// occurs in every text of a large corpus costs its characters once.
//
// Ids are handed out in order of first interning and stay valid for the table's life: a
// word that leaves the corpus keeps its id, so ids held in a snapshot never dangle. The
// table only grows, and ids carry no meaning beyond identity (the sequence token ids of
// the index are positions in its sorted vocabulary, not these ids).
//
// Threads: intern() and find() run under the owning index's lock. word() and size() may be
// called from any thread for ids already handed out, also while another thread interns:
// words live in fixed chunks that never move, reached through a chunk directory that is
// replaced (never changed) when it grows, and their characters in blocks that never move.

#include "base/large_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldran::analysis_index {

using WordId = std::uint32_t;

class WordTable {
public:
    WordTable();
    ~WordTable();
    WordTable(const WordTable &) = delete;
    WordTable &operator=(const WordTable &) = delete;

    // The id of the word, adding it when it is new.
    WordId intern(std::u32string_view word) { return intern(word, hash_of(word)); }
    // The same with the word's hash_of() already known, so that a reader on another
    // thread can hash the words the table will take in order.
    WordId intern(std::u32string_view word, std::uint64_t hash);
    static std::uint64_t hash_of(std::u32string_view word);
    // The id of a word already in the table, or no value.
    std::optional<WordId> find(std::u32string_view word) const;
    // The word of an id handed out by this table, valid for the table's life.
    std::u32string_view word(WordId id) const
    {
        const Chunk *const *directory = directory_.load(std::memory_order_acquire);
        const Entry &entry = directory[id >> chunk_bits]->words[id & (chunk_size - 1)];
        return {entry.text, entry.size};
    }
    std::size_t size() const { return size_.load(std::memory_order_acquire); }
    // Room for this many words in all, so that interning up to them never rehashes.
    void reserve(std::size_t count);
    // Starts fetching the slot where interning or finding a word of this hash begins, for
    // a caller that knows the words to come.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[placing(hash) & (slots_.size() - 1)]); }

private:
    static constexpr unsigned chunk_bits = 12;
    static constexpr std::size_t chunk_size = std::size_t{1} << chunk_bits;
    // Where a word's characters lie.
    struct Entry {
        const char32_t *text;
        std::size_t size;
    };
    struct Chunk {
        Entry words[chunk_size];
    };

    // Open addressing over (hash, id); an id of `empty` marks a free slot. A flat table
    // keeps a lookup to one or two cache lines, which every counted token pays.
    struct Slot {
        std::uint32_t hash = 0;  // the hash's high half, which also places the slot
        WordId id = empty;
    };
    static constexpr WordId empty = static_cast<WordId>(-1);
    // A slot holds all its hash bits that place it, so growing never reads a word again.
    static std::uint32_t placing(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    std::size_t find_slot(std::u32string_view word, std::uint64_t hash) const;
    void grow(std::size_t capacity);

    Chunk *new_chunk();
    // A lasting copy of a word's characters.
    const char32_t *store_text(std::u32string_view word);

    // A large table's slots, and its chunks after the first, lie in huge pages: faulted in
    // a small page at a time, their memory took a third of interning the words of a large
    // index as it loads. The chunks lie in the blocks, which own them.
    LargeArray<Slot> slots_;
    std::vector<LargeArray<unsigned char>> chunk_blocks_;
    std::size_t block_chunks_used_ = 0;
    std::size_t block_chunks_ = 0;  // how many the last block holds
    std::vector<Chunk *> chunks_;
    // The words' characters, one after another: a string of its own for every word took a
    // memory allocation each, most of interning the words of a large index as it loads.
    std::vector<LargeArray<char32_t>> text_blocks_;
    std::size_t text_used_ = 0;  // of the last block
    // Every directory ever published stays alive until the table dies, so a reader that
    // loaded an older one still reads valid chunk pointers.
    std::vector<std::unique_ptr<const Chunk *[]>> directories_;
    std::size_t directory_capacity_ = 0;
    std::atomic<const Chunk *const *> directory_{nullptr};
    std::atomic<std::size_t> size_{0};
};

using WordTablePtr = std::shared_ptr<WordTable>;

}  // namespace veldran::analysis_index
