/*
 * Turns the corpus rows of one text file, or a stored source record, into the texts and offset
 * tables that a concordance scan reads. Rows are first grouped by file name, and a group then
 * yields its lines, line numbers or joined text form. Both preparation functions fill the same
 * structure, so a scan can treat the two sources alike. Files prepared from rows put off their
 * line tables until make_line_tables is called, while files from a record share its arrays at
 * once. StartCursor then finds which entry of a sorted start table a position falls in.
 */
#include "analysis/concordance/concordance_file_scan.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/ordered_map.h"

#include <algorithm>
#include <limits>

namespace veldran::concordance {

namespace {

// One empty word position array for every file without positions, rather than one each.
const OffsetArrayPtr &no_positions()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // files prepared in parallel can share it.
    static const OffsetArrayPtr empty = std::make_shared<const OffsetArray>();
    return empty;
}

}  // namespace

using text_processing::TokenMatch;

size_t CorpusFileGroup::row_count() const
{
    size_t count = 0;
    for (const CorpusRowRange &range : ranges) {
        count += range.end - range.begin;
    }
    return count;
}

// Groups come in the order in which each file's first non-empty segment appears, and ranges keep
// table order. Segments a, b, a give two groups: a with two ranges, then b with one. An absent
// name set keeps every file, while a present but empty set keeps none.
std::vector<CorpusFileGroup> group_rows_by_file(const CorpusTable &table, const std::optional<QSet<QString>> &names)
{
    std::vector<CorpusFileGroup> groups;
    OrderedMap<QString, size_t> group_of;
    // A search holds these lists while it scans: sized once, they are not copied as they grow.
    size_t segments = 0;
    // Counts the segments that pass the filter, an upper bound on the groups because segments of
    // one file share a group. The test must stay the exact opposite of the skip test in the loop
    // below.
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        segments += segment->size() != 0 && (!names || names->contains(segment->file_name)) ? 1 : 0;
    }
    groups.reserve(segments);
    group_of.reserve(segments);
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        if (segment->size() == 0 || (names && !names->contains(segment->file_name))) {
            continue;
        }
        auto found = group_of.find(segment->file_name);
        size_t index;
        if (found == group_of.end()) {
            index = groups.size();
            group_of.insert_or_assign(segment->file_name, index);
            groups.push_back(CorpusFileGroup{segment->file_name, {}});
        } else {
            index = found->second;
        }
        groups[index].ranges.push_back(CorpusRowRange{segment, 0, segment->size()});
    }
    return groups;
}

// Entry i of both arrays describes the same row, counted across the ranges in order.
std::pair<std::vector<QString>, LineNumberArray> group_lines(const CorpusFileGroup &group)
{
    std::pair<std::vector<QString>, LineNumberArray> out;
    const size_t rows = group.row_count();
    out.first.reserve(rows);
    out.second.reserve(rows);
    for (const CorpusRowRange &range : group.ranges) {
        for (size_t row = range.begin; row < range.end; ++row) {
            out.first.push_back(range.segment->current_line(row));
            out.second.push_back(range.segment->line_number(row));
        }
    }
    return out;
}

LineNumberArray group_line_numbers(const CorpusFileGroup &group)
{
    LineNumberArray numbers;
    numbers.reserve(group.row_count());
    for (const CorpusRowRange &range : group.ranges) {
        for (size_t row = range.begin; row < range.end; ++row) {
            numbers.push_back(range.segment->line_number(row));
        }
    }
    return numbers;
}

// A group that is exactly one whole segment uses that segment's own form. Otherwise the lines are
// gathered and a new form is built on each call, so callers should keep the result.
CorpusTextFormPtr group_text_form(const CorpusFileGroup &group)
{
    if (group.ranges.size() == 1) {
        const CorpusRowRange &range = group.ranges.front();
        if (range.begin == 0 && range.end == range.segment->size()) {
            return range.segment->text_form();
        }
    }
    return make_corpus_text_form(group_lines(group).first);
}

// The starts and ends are parallel arrays, read from the annotation-masked text but used as
// offsets into the unmasked one, so masking has to leave character positions unchanged. An absent
// result means cancelled; a text without words gives two empty arrays.
std::optional<std::pair<OffsetArray, OffsetArray>> word_token_positions(const CodePointText &text,
                                                                        bool keep_apostrophe_forms,
                                                                        const CodePointText *annotations_masked,
                                                                        const CancelCallback &cancel_requested)
{
    // Declared outside the branch because the pointer set below refers to it during the whole
    // token walk.
    CodePointText made;
    if (annotations_masked == nullptr) {
        made = text_processing::mask_annotations(text);
        annotations_masked = &made;
    }
    std::pair<OffsetArray, OffsetArray> out;
    size_t number = 0;
    bool cancelled = false;
    text_processing::word_pattern(keep_apostrophe_forms).for_each(*annotations_masked, [&](const TokenMatch &token) {
        // Polls before tokens 0, 2048, 4096 and so on, which keeps the callback's cost low. A text
        // with no tokens never polls.
        if ((number & 2047U) == 0 && cancel_requested && cancel_requested()) {
            cancelled = true;
            return false;
        }
        ++number;
        out.first.push_back(static_cast<uint32_t>(token.start));
        out.second.push_back(static_cast<uint32_t>(token.end));
        return true;
    });
    if (cancelled) {
        return std::nullopt;
    }
    return out;
}

// Fills only what is still unset, so a second call does nothing and tables shared from a record
// are kept.
void ConcordanceFileText::make_line_tables()
{
    if (!line_starts && line_table_form) {
        line_starts = line_table_form->line_start_array();
    }
    if (!line_numbers && line_table_group != nullptr) {
        line_numbers = std::make_shared<const LineNumberArray>(group_line_numbers(*line_table_group));
    }
}

ConcordanceFileText prepare_file_from_rows(const CorpusFileGroup &group, bool include_comments, bool word_positions,
                                           bool keep_apostrophe_forms)
{
    const CorpusTextFormPtr form = group_text_form(group);
    ConcordanceFileText file;
    file.name = group.file_name;
    file.source_text = form->text;
    // The names are the form's, not a copy: the pointer keeps the form alive.
    file.line_table_form = form;
    // Only the address is kept, so the group must stay alive and in place until the line numbers
    // have been made.
    file.line_table_group = &group;
    file.speaker_starts = form->speaker_start_array();
    file.speaker_names = SpeakerNameArrayPtr(form, &form->speaker_names);
    // The two masks serve different fields here, and neither is the annotation mask, so word
    // positions need a masking pass of their own further down.
    if (include_comments) {
        file.comment_masked_text = text_processing::mask_parenthetical_comments(file.source_text);
        file.searchable_text = text_processing::mask_speaker_codes(file.source_text);
    } else if (word_positions) {
        file.searchable_text = form->searchable_text();
    } else {
        // With neither comments nor word positions wanted, no searchable text is made here; the
        // form is handed on instead.
        file.blanks_form = form;
    }
    if (word_positions) {
        // Without comments the searchable text is the annotation-masked text the tokens
        // are read from.
        auto positions = word_token_positions(file.source_text, keep_apostrophe_forms,
                                              include_comments ? nullptr : &*file.searchable_text);
        // The result is absent only after a cancel, and no callback is passed here, so it is read
        // without a check.
        file.context_token_starts = std::make_shared<const OffsetArray>(std::move(positions->first));
        file.context_token_ends = std::make_shared<const OffsetArray>(std::move(positions->second));
    } else {
        file.context_token_starts = no_positions();
        file.context_token_ends = file.context_token_starts;
    }
    return file;
}

ConcordanceFileText prepare_file_from_record(const QString &name, const analysis_index::SourceRecordPtr &record_ptr,
                                             bool word_positions)
{
    const analysis_index::ConcordanceSourceRecord &record = *record_ptr;
    ConcordanceFileText file;
    file.name = name;
    file.source_text = record.text;
    // The record's arrays are shared, not copied: each pointer keeps the record alive.
    file.line_starts = OffsetArrayPtr(record_ptr, &record.line_starts);
    file.line_numbers = LineNumberArrayPtr(record_ptr, &record.line_numbers);
    file.speaker_starts = OffsetArrayPtr(record_ptr, &record.speaker_starts);
    file.speaker_names = record.speaker_name_qstrings();
    // A record that finds its tokens in its text is tokenised only when the contexts need
    // them; stored positions cost nothing to pass on.
    if (word_positions || !record.token_positions.derived()) {
        const analysis_index::TokenArrays tokens = record.token_arrays();
        // A null array is replaced by the shared empty one, so readers get a valid pointer.
        file.context_token_starts = tokens.starts ? tokens.starts : no_positions();
        file.context_token_ends = tokens.ends ? tokens.ends : file.context_token_starts;
    } else {
        file.context_token_starts = no_positions();
        file.context_token_ends = file.context_token_starts;
    }
    return file;
}

// Gives the index of the last start at or before the position. Moving forward resumes from the
// stored index, so a run of ascending positions walks the table once; this needs the same table
// and the true previous position on each call. With starts 0, 10, 25 and index 0, position 12
// steps to 1 and stops because 25 is greater.
int64_t StartCursor::place(const OffsetArray &starts, int64_t start, int64_t previous_start)
{
    if (start >= previous_start) {
        const int64_t count = static_cast<int64_t>(starts.size());
        while (index_ + 1 < count && starts[static_cast<size_t>(index_ + 1)] <= start) {
            ++index_;
        }
    } else {
        // The stored index may already be too far along, so a step back searches the table afresh:
        // going from 12 to 5 in that example gives 0.
        index_ = last_at_or_before(starts, start);
    }
    return index_;
}

}  // namespace veldran::concordance
