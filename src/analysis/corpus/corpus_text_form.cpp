/*
 * Turns a text's lines into one form that its readers share. The lines are joined, comment spans
 * are found in the joined text, and speaker codes are then read from a temporary copy with those
 * comments masked, so a code inside a comment is not recorded. From then on only offsets and inner
 * texts are kept: searchable_text() blanks a copy from them, while blanked_at() answers for one
 * position by binary search. The two must agree on what is blanked, because the stored sample hash
 * is taken through blanked_at().
 */
#include "analysis/corpus/corpus_text_form.h"

#include "analysis/text/packed_token_spans.h"
#include "analysis/text/text_masking.h"

#include <algorithm>
#include <limits>

namespace veldran {

size_t CorpusTextForm::memory_bytes() const
{
    return speaker_starts.memory_bytes() + speaker_names.memory_bytes() + comment_spans.memory_bytes();
}

OffsetsPtr CorpusTextForm::line_start_array() const
{
    return std::make_shared<const std::vector<uint32_t>>(line_starts->to_vector());
}

OffsetsPtr CorpusTextForm::speaker_start_array() const
{
    return std::make_shared<const std::vector<uint32_t>>(speaker_starts.to_vector());
}

CodePointText CorpusTextForm::searchable_text() const
{
    if (comment_spans.empty() && speaker_starts.empty()) {
        return text;
    }
    return text.edited([&](auto units) {
        // Spans lie flat as start, end, start, end, with each end exclusive.
        for (size_t k = 0; k + 1 < comment_spans.size(); k += 2) {
            for (size_t i = comment_spans[k]; i < comment_spans[k + 1]; ++i) {
                // Each blank replaces one code point by one, and line feeds stay, so line starts
                // and match positions hold for `text` too.
                if (units[i] != U'\n') {
                    units.set(i, U' ');
                }
            }
        }
        // A code is its brackets around its inner text, and the inner text was read from
        // the comment-masked text, so it is as long as what lies between the brackets.
        for (size_t k = 0; k < speaker_starts.size(); ++k) {
            // A code starting at 10 with three code points inside ends at 15, so 10 to 14 are
            // blanked.
            const size_t end = speaker_starts[k] + speaker_names.code_point_length(k) + 2;
            for (size_t i = speaker_starts[k]; i < end; ++i) {
                units.set(i, U' ');
            }
        }
    });
}

namespace {

// The index of the last of the sorted numbers[0], numbers[stride], ... at or below
// `value`, or npos when the first is above it.
size_t last_at_or_below(const PackedNumbers &numbers, size_t stride, size_t value)
{
    // Entries before `low` are known to be at or below `value`, those from `high` on above it.
    // With 5, 9, 20, 24, stride 2 and value 21, `low` ends at 2 and the result is index 2, where
    // 20 stands.
    size_t low = 0;
    size_t high = numbers.size() / stride;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (numbers[middle * stride] <= value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low == 0 ? npos : (low - 1) * stride;
}

}  // namespace

bool CorpusTextForm::blanked_at(size_t position) const
{
    // Comments neither overlap nor nest in the list, and speaker codes follow one another.
    const size_t comment = last_at_or_below(comment_spans, 2, position);
    // Only the nearest comment starting at or before the position can hold it. For a span from 5
    // to 9, position 8 is inside and 9 is not.
    if (comment != npos && comment + 1 < comment_spans.size() && position < comment_spans[comment + 1]) {
        return true;
    }
    const size_t code = last_at_or_below(speaker_starts, 1, position);
    return code != npos && position < speaker_starts[code] + speaker_names.code_point_length(code) + 2;
}

std::pair<CodePointText, std::vector<uint32_t>> join_corpus_lines(const std::vector<QString> &lines)
{
    std::vector<uint32_t> line_starts;
    std::optional<CodePointText> joined = CodePointText::joined(lines, u'\n', line_starts);
    if (!joined) {
        throw text_processing::OverflowError("text offset outside the unsigned 32-bit range");
    }
    return {std::move(*joined), std::move(line_starts)};
}

std::pair<PackedNumbers, SpeakerNameArray> corpus_speaker_code_positions(const CodePointText &comment_masked_text)
{
    std::pair<PackedNumbers, SpeakerNameArray> out;
    text_processing::SPEAKER_CODE_PATTERN.for_each(
        comment_masked_text, [&](const text_processing::SpeakerCodeSpan &code) {
            // Both arrays grow together, so index k means the same code in each.
            out.first.push_back(static_cast<uint32_t>(code.start));
            out.second.push_back(
                comment_masked_text.to_qstring(code.inner_start(), code.inner_end() - code.inner_start()));
        });
    out.first.shrink_to_fit();
    out.second.shrink_to_fit();
    return out;
}

CorpusTextFormPtr make_corpus_text_form(CodePointText text, PackedOffsetsPtr line_starts)
{
    auto form = std::make_shared<CorpusTextForm>();
    form->text = std::move(text);
    form->line_starts = std::move(line_starts);
    // Read from the form, since the argument has been moved into it.
    form->comment_spans = PackedNumbers(text_processing::parenthetical_comment_spans(form->text));
    form->comment_spans.shrink_to_fit();
    const CodePointText comment_masked = text_processing::mask_parenthetical_comments(form->text);
    auto [speaker_starts, speaker_names] = corpus_speaker_code_positions(comment_masked);
    form->speaker_starts = std::move(speaker_starts);
    form->speaker_names = std::move(speaker_names);
    const CorpusTextForm &made = *form;
    // Must come after the spans and codes are set, as blanked_at() reads them. At most 64
    // positions are sampled, so no blanked copy of the text is made.
    form->searchable_sample_hash = text_sample_hash(made.text.size(), [&made](size_t i) {
        const char32_t c = made.text[i];
        return made.blanked_at(i) && c != U'\n' ? U' ' : c;
    });
    return form;
}

CorpusTextFormPtr make_corpus_text_form(const std::vector<QString> &lines)
{
    auto [text, line_starts] = join_corpus_lines(lines);
    return make_corpus_text_form(std::move(text), std::make_shared<const PackedNumbers>(line_starts));
}

}  // namespace veldran
