#pragma once

// One text's lines in the form every search reads: the current lines joined by line
// feeds, where each line and each speaker code starts, and where the comments are. A
// corpus segment makes it once and keeps it, so the searches, word lists and statistics
// of every table that shares the segment read the same copy instead of joining and
// masking the lines again. The joined text and the line starts are the segment's own.
#include "analysis/corpus/speaker_name_array.h"
#include "base/code_point_text.h"
#include "base/packed_numbers.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace veldran {

// Offsets as a plain array, four bytes each.
using OffsetsPtr = std::shared_ptr<const std::vector<uint32_t>>;
// Offsets at the width the text's length needs: two bytes each in most transcripts.
using PackedOffsetsPtr = std::shared_ptr<const PackedNumbers>;

struct CorpusTextForm {
    // The current lines joined by one line feed each, a missing line as empty text.
    CodePointText text;
    // Offset of each line's first code point in `text`.
    PackedOffsetsPtr line_starts;
    // Start and inner text (brackets removed) of each speaker code outside comments.
    PackedNumbers speaker_starts;
    SpeakerNameArray speaker_names;
    // Start and end of each parenthetical comment, one after the other.
    PackedNumbers comment_spans;

    // The line and speaker code starts as plain arrays, for the searches' rows: made on
    // each call, so the corpus keeps only the narrow ones.
    OffsetsPtr line_start_array() const;
    OffsetsPtr speaker_start_array() const;

    // `text` with parenthetical comments and speaker codes blanked (line feeds kept): what
    // a search outside comments matches against. Made on each call, not kept: it would
    // double what the corpus holds, and blanking a copy costs little beside the search.
    CodePointText searchable_text() const;
    // Whether searchable_text() blanks the character at `position`: it lies in a comment
    // or a speaker code. Lets a search read `text` itself and drop what falls there.
    bool blanked_at(size_t position) const;
    // text_sample_hash of searchable_text(), found once when the form is made.
    uint64_t searchable_sample_hash = 0;

    // Bytes held by the tables of the form, not counting the segment's text and line
    // starts it shares.
    size_t memory_bytes() const;
};
using CorpusTextFormPtr = std::shared_ptr<const CorpusTextForm>;

// A hash of a text from 64 of its characters spread over it, `at(i)` being the character
// at i of its n: cheap to take on a long text, and telling apart texts that differ.
template <typename At>
uint64_t text_sample_hash(size_t n, const At &at)
{
    uint64_t h = 0xcbf29ce484222325ULL ^ n;
    const size_t samples = n < 64 ? n : 64;
    for (size_t k = 0; k < samples; ++k) {
        const size_t i = samples == n ? k : (n - 1) * k / (samples - 1);
        h ^= static_cast<uint32_t>(at(i));
        h *= 0x100000001b3ULL;
    }
    return h;
}

// The lines joined by line feeds, with the offset at which each line starts. OverflowError
// when an offset leaves the unsigned 32-bit range.
std::pair<CodePointText, std::vector<uint32_t>> join_corpus_lines(const std::vector<QString> &lines);

// Starts and inner texts of the speaker codes of a comment-masked text.
std::pair<PackedNumbers, SpeakerNameArray> corpus_speaker_code_positions(
    const CodePointText &comment_masked_text);

// The form of a joined text with these line starts.
CorpusTextFormPtr make_corpus_text_form(CodePointText text, PackedOffsetsPtr line_starts);
// The form of these lines.
CorpusTextFormPtr make_corpus_text_form(const std::vector<QString> &lines);

// A form made on first use and then kept; safe to ask from several threads at once.
// Copying a holder does not copy its form: the copy's lines may be edited afterwards.
class CorpusTextFormSlot {
public:
    CorpusTextFormSlot() = default;
    CorpusTextFormSlot(const CorpusTextFormSlot &) {}
    CorpusTextFormSlot &operator=(const CorpusTextFormSlot &) { return *this; }

    // The kept form, or the one `make` returns, kept for later calls.
    template <typename Make>
    CorpusTextFormPtr get(Make &&make) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!form_) {
            form_ = make();
        }
        return form_;
    }
    // The kept form, none when it was never made.
    CorpusTextFormPtr peek() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return form_;
    }
    void set(CorpusTextFormPtr form) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        form_ = std::move(form);
    }

private:
    mutable std::mutex mutex_;
    mutable CorpusTextFormPtr form_;
};

}  // namespace veldran
