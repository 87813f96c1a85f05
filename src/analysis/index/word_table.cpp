/*
 * Gives each distinct word a dense id, counting up from 0, and finds the id again from the word.
 * An open-addressed slot array maps hashes to ids, while the entries sit in fixed-size chunks and
 * the characters in text blocks. intern writes the entry first, publishes it through directory_
 * and size_, and fills the slot last. Growth rebuilds the slot array alone, so ids and stored text
 * stay put. slots_ has no such publication, so lookups by word must not overlap with intern on
 * another thread.
 */
#include "analysis/index/word_table.h"

#include "analysis/text/packed_token_spans.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>

namespace veldran::analysis_index {

// The slot count must be a power of two, since probing masks the hash with size minus one; growth
// keeps this by doubling.
WordTable::WordTable() : slots_(64) { std::fill(slots_.begin(), slots_.end(), Slot()); }
WordTable::~WordTable() = default;

std::uint64_t WordTable::hash_of(std::u32string_view word) { return std::hash<std::u32string_view>()(word); }

// Returns the slot holding the word, or the free slot where it belongs. The loop ends because
// intern keeps at least half the slots free. With 64 slots, a placing value of 130 starts at slot
// 2 and moves on to 3 if another word is there.
std::size_t WordTable::find_slot(std::u32string_view word, std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t high = placing(hash);
    for (std::size_t i = high & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots_[i];
        if (slot.id == empty || (slot.hash == high && this->word(slot.id) == word)) {
            return i;
        }
    }
}

void WordTable::reserve(std::size_t count)
{
    std::size_t capacity = slots_.size();
    // Uses the same half-full limit as intern: 100 words need more than 128 slots, so 64 grows to
    // 256.
    while (count * 2 > capacity) {
        capacity *= 2;
    }
    if (capacity > slots_.size()) {
        grow(capacity);
    }
}

void WordTable::grow(std::size_t capacity)
{
    LargeArray<Slot> old = std::move(slots_);
    slots_ = LargeArray<Slot>(capacity);
    std::fill(slots_.begin(), slots_.end(), Slot());
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
        if (slot.id != empty) {
            // The stored hash is enough to place a slot again, and the words are already distinct,
            // so no text is compared.
            std::size_t i = slot.hash & mask;
            while (slots_[i].id != empty) {
                i = (i + 1) & mask;
            }
            slots_[i] = slot;
        }
    }
}

WordTable::Chunk *WordTable::new_chunk()
{
    // A table of a few words keeps to a block of one chunk.
    constexpr std::size_t per_block = (std::size_t{2} << 20) / sizeof(Chunk);
    // Nothing here runs a Chunk's destructor, hence the demand that it be trivial.
    static_assert(per_block > 0 && alignof(Chunk) <= 4096 && std::is_trivially_destructible_v<Chunk>);
    if (chunk_blocks_.empty() || block_chunks_used_ == block_chunks_) {
        block_chunks_ = chunk_blocks_.empty() ? 1 : per_block;
        chunk_blocks_.emplace_back(block_chunks_ * sizeof(Chunk));
        block_chunks_used_ = 0;
    }
    // Left as the block is (zero, and untouched until a word is written): an entry is
    // read only once its word is.
    void *place = chunk_blocks_.back().data() + block_chunks_used_ * sizeof(Chunk);
    chunks_.push_back(new (place) Chunk);
    ++block_chunks_used_;
    return chunks_.back();
}

const char32_t *WordTable::store_text(std::u32string_view word)
{
    if (word.empty()) {
        return U"";
    }
    if (text_blocks_.empty() || text_blocks_.back().size() - text_used_ < word.size()) {
        // A table of a few words keeps to a small block; a large one's blocks grow to a
        // huge page each.
        constexpr std::size_t first_block = 1024;
        constexpr std::size_t largest_block = (std::size_t{2} << 20) / sizeof(char32_t);
        const std::size_t size =
            text_blocks_.empty() ? first_block : std::min(largest_block, text_blocks_.back().size() * 2);
        // A word never straddles two blocks; one longer than the usual size gets a block of its
        // own length.
        text_blocks_.emplace_back(std::max(size, word.size()));
        text_used_ = 0;
    }
    char32_t *const text = text_blocks_.back().data() + text_used_;
    std::copy(word.begin(), word.end(), text);
    text_used_ += word.size();
    return text;
}

// The hash must be hash_of(word), because find computes it that way and would otherwise probe
// elsewhere.
WordId WordTable::intern(std::u32string_view word, std::uint64_t hash)
{
    std::size_t position = find_slot(word, hash);
    if (slots_[position].id != empty) {
        return slots_[position].id;
    }
    const std::size_t id = size_.load(std::memory_order_relaxed);
    // Checked before anything is written, so a refused word leaves the table as it was.
    if (id >= std::numeric_limits<WordId>::max() - 1) {
        throw text_processing::OverflowError("too many distinct words for one word index");
    }
    const std::size_t chunk = id >> chunk_bits;
    if (chunk == chunks_.size()) {
        new_chunk();
        if (chunks_.size() > directory_capacity_) {
            const std::size_t capacity = directory_capacity_ == 0 ? 8 : directory_capacity_ * 2;
            std::unique_ptr<const Chunk *[]> directory(new const Chunk *[capacity]());
            for (std::size_t i = 0; i < chunks_.size(); ++i) {
                directory[i] = chunks_[i];
            }
            // The new directory is filled before it is published, and the old ones are kept in
            // directories_, so a reader still holding one can go on using it. The ninth chunk, for
            // example, moves from 8 places to 16.
            directory_.store(directory.get(), std::memory_order_release);
            directories_.push_back(std::move(directory));
            directory_capacity_ = capacity;
        } else {
            // Readers see only ids below size_, which is published after this slot.
            directories_.back()[chunk] = chunks_.back();
        }
    }
    chunks_[chunk]->words[id & (chunk_size - 1)] = Entry{store_text(word), word.size()};
    size_.store(id + 1, std::memory_order_release);
    // The 33rd word makes 66 exceed 64, so the array doubles to 128; the earlier position belonged
    // to the old array and is looked up again.
    if ((id + 1) * 2 > slots_.size()) {
        grow(slots_.size() * 2);
        position = find_slot(word, hash);
    }
    slots_[position] = Slot{placing(hash), static_cast<WordId>(id)};
    return static_cast<WordId>(id);
}

std::optional<WordId> WordTable::find(std::u32string_view word) const
{
    const Slot &slot = slots_[find_slot(word, hash_of(word))];
    if (slot.id == empty) {
        return std::nullopt;
    }
    return slot.id;
}

}  // namespace veldran::analysis_index
