// The sentence streams of sequence scopes: every distinct sentence of a scope as token ids
// with its multiplicity, so that n-grams of any width can be counted again without reading
// the corpus, never across a sentence boundary.

#include "analysis/index/corpus_word_index.h"

#include "base/python_text.h"
#include "base/unicode.h"

#include <algorithm>

namespace veldran::analysis_index {

// Storing and looking up both build their key here, so a scope is found again whatever the order
// of its files and speakers or the case of the speaker names. Repeated names are kept, so a list
// with a duplicate makes a different key.
SequenceScopeKey CorpusWordIndex::sequence_scope_key(const std::vector<QString> &file_names,
                                                     const std::vector<std::u32string> &speaker_names)
{
    SequenceScopeKey key;
    key.file_names = file_names;
    std::sort(key.file_names.begin(), key.file_names.end(),
              [](const QString &a, const QString &b) { return py::less(a, b); });
    key.speaker_names.reserve(speaker_names.size());
    for (const std::u32string &name : speaker_names) {
        key.speaker_names.push_back(unicode::casefold(name));
    }
    // Sorted after folding, since folding can change the order: "B", "a" sorted first would fold
    // to "b", "a", and no longer match a key made from "a", "b".
    std::sort(key.speaker_names.begin(), key.speaker_names.end());
    return key;
}

// Keeps the sentences with a positive count, replacing a stream stored earlier under the same key.
void CorpusWordIndex::store_sequence_scope_stream(const SentenceCounts &sentence_counts,
                                                  const std::vector<QString> &file_names,
                                                  const std::vector<std::u32string> &speaker_names)
{
    SequenceScopeKey key = sequence_scope_key(file_names, speaker_names);
    auto stream = std::make_shared<SentenceCounts>();
    stream->reserve(sentence_counts.size());
    for (const auto &entry : sentence_counts) {
        if (entry.second > 0) {
            stream->insert_or_assign(entry.first, entry.second);
        }
    }
    sequence_scope_streams_.insert_or_assign(std::move(key), std::shared_ptr<const SentenceCounts>(std::move(stream)));
}

// No value means either that no stream is stored for the scope or that the caller cancelled; a
// stored scope without a long enough sentence gives an empty map instead.
std::optional<SentenceCounts> CorpusWordIndex::sequence_counts_for_scope(
    std::int64_t width, const std::vector<QString> &file_names, const std::vector<std::u32string> &speaker_names,
    const CancelRequested &cancel_requested, const SequenceProgress &progress) const
{
    // Clamped while still signed: a negative width would otherwise turn into a huge unsigned one.
    const std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(1, width));
    const std::shared_ptr<const SentenceCounts> *stored =
        sequence_scope_streams_.get(sequence_scope_key(file_names, speaker_names));
    if (stored == nullptr) {
        return std::nullopt;
    }
    const SentenceCounts &stream = **stored;
    SentenceCounts counts;
    const std::int64_t total = std::max<std::int64_t>(1, static_cast<std::int64_t>(stream.size()));
    std::int64_t position = 0;
    TokenIdSequence window(n);
    for (const auto &entry : stream) {
        ++position;
        const TokenIdSequence &sentence = entry.first;
        const std::int64_t multiplicity = entry.second;
        // The size test keeps the unsigned subtraction from wrapping. Five ids with n = 3 give 3
        // windows, two ids give none.
        const std::size_t windows = sentence.size() >= n ? sentence.size() - n + 1 : 0;
        // Adding the multiplicity window by window gives every n-gram the total and the
        // first-appearance order that counting chunks of windows and scaling them gives.
        for (std::size_t start = 0; start < windows; ++start) {
            std::copy(sentence.begin() + static_cast<std::ptrdiff_t>(start),
                      sentence.begin() + static_cast<std::ptrdiff_t>(start + n), window.begin());
            // For ids 7 8 7 8 with multiplicity 3 and n = 2, the pair 7 8 reaches 6 and 8 7
            // reaches 3.
            if (std::int64_t *count = counts.get(window)) {
                *count += multiplicity;
            } else {
                counts.insert_or_assign(window, multiplicity);
            }
        }
        // Asked once per distinct sentence, after its windows; the partial counts are discarded.
        if (cancel_requested && cancel_requested()) {
            return std::nullopt;
        }
        if (progress) {
            progress(position, total);
        }
    }
    return counts;
}

}  // namespace veldran::analysis_index
