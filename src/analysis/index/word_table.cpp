#include "analysis/index/word_table.h"

#include "analysis/text/packed_token_spans.h"

#include <limits>

namespace veldran::analysis_index {

WordTable::WordTable() = default;
WordTable::~WordTable() = default;

WordId WordTable::intern(std::u32string_view word)
{
    const auto found = ids_.find(word);
    if (found != ids_.end()) {
        return found->second;
    }
    const std::size_t id = size_.load(std::memory_order_relaxed);
    if (id >= std::numeric_limits<WordId>::max()) {
        throw text_processing::OverflowError("too many distinct words for one word index");
    }
    const std::size_t chunk = id >> chunk_bits;
    if (chunk == chunks_.size()) {
        chunks_.push_back(std::make_unique<Chunk>());
        if (chunks_.size() > directory_capacity_) {
            const std::size_t capacity = directory_capacity_ == 0 ? 8 : directory_capacity_ * 2;
            std::unique_ptr<const Chunk *[]> directory(new const Chunk *[capacity]());
            for (std::size_t i = 0; i < chunks_.size(); ++i) {
                directory[i] = chunks_[i].get();
            }
            directory_.store(directory.get(), std::memory_order_release);
            directories_.push_back(std::move(directory));
            directory_capacity_ = capacity;
        } else {
            // Readers see only ids below size_, which is published after this slot.
            directories_.back()[chunk] = chunks_.back().get();
        }
    }
    std::u32string &slot = chunks_[chunk]->words[id & (chunk_size - 1)];
    slot.assign(word);
    ids_.emplace(std::u32string_view(slot), static_cast<WordId>(id));
    size_.store(id + 1, std::memory_order_release);
    return static_cast<WordId>(id);
}

std::optional<WordId> WordTable::find(std::u32string_view word) const
{
    const auto found = ids_.find(word);
    if (found == ids_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace veldran::analysis_index
