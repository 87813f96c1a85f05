#include "analysis/corpus/corpus_text_form.h"

#include "analysis/text/packed_token_spans.h"
#include "analysis/text/text_masking.h"

#include <algorithm>
#include <limits>

namespace veldran {

size_t CorpusTextForm::memory_bytes() const
{
    return text.memory_bytes() + searchable_text.memory_bytes() + line_starts.capacity() * sizeof(uint32_t) +
           line_numbers.capacity() * sizeof(int64_t) + speaker_starts.capacity() * sizeof(uint32_t) +
           speaker_names.capacity() * sizeof(QString);
}

std::pair<CodePointText, std::vector<uint32_t>> join_corpus_lines(const std::vector<QString> &lines)
{
    std::vector<uint32_t> line_starts;
    line_starts.reserve(lines.size());
    qsizetype total = 0;
    for (const QString &line : lines) {
        total += line.size() + 1;
    }
    QString joined;
    joined.reserve(static_cast<int>(total));
    uint64_t line_offset = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (line_offset > std::numeric_limits<uint32_t>::max()) {
            throw text_processing::OverflowError("text offset outside the unsigned 32-bit range");
        }
        line_starts.push_back(static_cast<uint32_t>(line_offset));
        if (i > 0) {
            joined.append(QLatin1Char('\n'));
        }
        joined.append(lines[i]);
        line_offset += code_point_length(lines[i]) + 1;
    }
    return {CodePointText(joined), std::move(line_starts)};
}

std::pair<std::vector<uint32_t>, std::vector<QString>> corpus_speaker_code_positions(
    const CodePointText &comment_masked_text)
{
    std::pair<std::vector<uint32_t>, std::vector<QString>> out;
    // A text has few distinct codes: equal codes share one string's storage.
    std::vector<QString> distinct;
    text_processing::SPEAKER_CODE_PATTERN.for_each(
        comment_masked_text, [&](const text_processing::SpeakerCodeSpan &code) {
            out.first.push_back(static_cast<uint32_t>(code.start));
            QString name = comment_masked_text.to_qstring(code.inner_start(), code.inner_end() - code.inner_start());
            const auto same = std::find(distinct.begin(), distinct.end(), name);
            if (same != distinct.end()) {
                name = *same;
            } else if (distinct.size() < 64) {
                distinct.push_back(name);
            }
            out.second.push_back(std::move(name));
        });
    return out;
}

CorpusTextFormPtr make_corpus_text_form(const std::vector<QString> &lines, std::vector<int64_t> line_numbers)
{
    auto form = std::make_shared<CorpusTextForm>();
    auto [text, line_starts] = join_corpus_lines(lines);
    form->text = std::move(text);
    form->line_starts = std::move(line_starts);
    form->line_numbers = std::move(line_numbers);
    const CodePointText comment_masked = text_processing::mask_parenthetical_comments(form->text);
    auto [speaker_starts, speaker_names] = corpus_speaker_code_positions(comment_masked);
    form->speaker_starts = std::move(speaker_starts);
    form->speaker_names = std::move(speaker_names);
    form->searchable_text = text_processing::mask_speaker_codes(comment_masked);
    return form;
}

}  // namespace veldran
