#include "analysis/index/concordance_source_record.h"

#include "analysis/text/packed_token_spans.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"

#include <algorithm>
#include <limits>

namespace veldran::analysis_index {

namespace tp = text_processing;

TokenPositions::TokenPositions() : starts_(std::make_shared<const OffsetArray>()), ends_(starts_) {}

TokenPositions::TokenPositions(OffsetArray starts, OffsetArray ends)
    : starts_(std::make_shared<const OffsetArray>(std::move(starts))),
      ends_(std::make_shared<const OffsetArray>(std::move(ends)))
{
}

TokenPositions TokenPositions::of_text(bool keep_apostrophe_forms)
{
    TokenPositions positions;
    positions.derived_ = true;
    positions.keep_apostrophe_forms_ = keep_apostrophe_forms;
    positions.starts_.reset();
    positions.ends_.reset();
    return positions;
}

TokenArrays TokenPositions::arrays(const CodePointText &text) const
{
    if (!derived_) {
        return {starts_, ends_};
    }
    detail::check_offsets_fit(text.size());
    auto starts = std::make_shared<OffsetArray>();
    auto ends = std::make_shared<OffsetArray>();
    tp::for_each_word_token(
        text,
        [&](const tp::TokenMatch &token) {
            starts->push_back(static_cast<std::uint32_t>(token.start));
            ends->push_back(static_cast<std::uint32_t>(token.end));
        },
        keep_apostrophe_forms_, true);
    return {std::move(starts), std::move(ends)};
}

SpeakerNameStrings &SpeakerNameStrings::operator=(const SpeakerNameStrings &)
{
    std::lock_guard<std::mutex> lock(mutex_);
    names_.reset();
    return *this;
}

SpeakerNameStrings &SpeakerNameStrings::operator=(SpeakerNameStrings &&) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    names_.reset();
    return *this;
}

std::shared_ptr<const SpeakerNameStrings::Names> SpeakerNameStrings::of(const std::vector<std::u32string> &codes) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (names_ && names_->size() == codes.size()) {
        return names_;
    }
    auto names = std::make_shared<Names>();
    names->reserve(codes.size());
    // A text has few distinct codes: each is converted once and the copies share it.
    std::vector<std::pair<const std::u32string *, QString>> converted;
    for (const std::u32string &code : codes) {
        const auto same =
            std::find_if(converted.begin(), converted.end(), [&](const auto &entry) { return *entry.first == code; });
        if (same != converted.end()) {
            names->push_back(same->second);
            continue;
        }
        names->push_back(qstring_from_code_points(code));
        if (converted.size() < 64) {
            converted.emplace_back(&code, names->back());
        }
    }
    names_ = std::move(names);
    return names_;
}

bool operator==(const ConcordanceSourceRecord &a, const ConcordanceSourceRecord &b)
{
    if (a.text != b.text || a.line_starts != b.line_starts || a.line_numbers != b.line_numbers ||
        a.speaker_starts != b.speaker_starts || a.speaker_names != b.speaker_names) {
        return false;
    }
    if (a.token_positions.derived() && b.token_positions.derived() &&
        a.token_positions.keep_apostrophe_forms() == b.token_positions.keep_apostrophe_forms()) {
        return true;  // same text, same rule
    }
    const TokenArrays x = a.token_arrays();
    const TokenArrays y = b.token_arrays();
    return *x.starts == *y.starts && *x.ends == *y.ends;
}

namespace detail {

void check_offsets_fit(std::size_t text_size)
{
    if (text_size > std::numeric_limits<std::uint32_t>::max()) {
        throw tp::OverflowError("unsigned int is greater than maximum");
    }
}

OffsetArray line_starts_of(const std::vector<QString> &source_lines)
{
    OffsetArray starts;
    starts.reserve(source_lines.size());
    std::size_t offset = 0;
    for (const QString &line : source_lines) {
        check_offsets_fit(offset);
        starts.push_back(static_cast<std::uint32_t>(offset));
        offset += code_point_length(line) + 1;
    }
    return starts;
}

}  // namespace detail

CodePointText join_source_lines(const std::vector<QString> &source_lines)
{
    int size = 0;
    for (const QString &line : source_lines) {
        size += line.size() + 1;
    }
    QString joined;
    joined.reserve(size);
    bool first = true;
    for (const QString &line : source_lines) {
        if (!first) {
            joined += QLatin1Char('\n');
        }
        first = false;
        joined += line;
    }
    return CodePointText(joined);
}

SourceRecordPtr build_concordance_source_record(const std::vector<QString> &source_lines,
                                                std::vector<std::int64_t> line_numbers)
{
    auto record = std::make_shared<ConcordanceSourceRecord>();
    record->text = join_source_lines(source_lines);
    detail::check_offsets_fit(record->text.size());
    record->line_starts = detail::line_starts_of(source_lines);
    record->line_numbers = std::move(line_numbers);
    const CodePointText masked = tp::mask_parenthetical_comments(record->text);
    tp::SPEAKER_CODE_PATTERN.for_each(masked, [&](const tp::SpeakerCodeSpan &code) {
        record->speaker_starts.push_back(static_cast<std::uint32_t>(code.start));
        record->speaker_names.push_back(masked.to_utf32(code.inner_start(), code.inner_end() - code.inner_start()));
    });
    return record;
}

}  // namespace veldran::analysis_index
