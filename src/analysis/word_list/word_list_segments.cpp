/*
 * Splits the corpus into masked pieces of text, each tagged with its file name, for the word list
 * to count. An iterator works in one of two modes, fixed when it is built: table rows one by one,
 * or speaker turns cut from whole transcripts. Row mode has to carry the depth of open comments
 * from row to row, since a comment may span several; turn mode masks a file's full text at once
 * and needs no such memory. Both modes keep their position in State, so a pass runs once, forward.
 */
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_internal.h"

#include "analysis/sequences/speaker_statistics.h"
#include "analysis/text/text_masking.h"
#include "base/python_text.h"

#include <unordered_map>

namespace veldran::word_list_analysis {
namespace {

using text_processing::SPEAKER_CODE_PATTERN;
using text_processing::SpeakerCodeSpan;

// The depth of parenthetical comments open after `units` when `depth` were open before
// them: "(" opens or nests, ")" closes, and a ")" outside any comment is plain text.
template <typename Units>
size_t depth_after(const Units &units, size_t from, size_t depth)
{
    // From depth 0, "a (b (c) d" ends at 1, and so does ") (", because its first bracket closes
    // nothing.
    for (size_t i = from; i < units.size; ++i) {
        if (units[i] == U'(') {
            ++depth;
        } else if (units[i] == U')' && depth > 0) {
            --depth;
        }
    }
    return depth;
}

}  // namespace

// `depth` is both input and output: the comments open before this row, then those open after it.
// Rows of one file must therefore arrive in order, each with the depth the previous one left.
// Newlines inside a blanked comment are kept, and characters hold their positions.
CodePointText detail::mask_row_in_file(const CodePointText &row, size_t &depth)
{
    if (depth == 0) {
        const CodePointText masked = text_processing::mask_parenthetical_comments(row);
        depth = row.visit([](const auto &units) { return depth_after(units, 0, 0); });
        return masked;
    }
    // The comment open from earlier rows closes at `close`, or runs past the row.
    size_t close = veldran::npos;
    size_t open = depth;
    row.visit([&](const auto &units) {
        for (size_t i = 0; i < units.size; ++i) {
            if (units[i] == U'(') {
                ++open;
            } else if (units[i] == U')' && --open == 0) {
                close = i;
                return;
            }
        }
    });
    if (close == veldran::npos) {
        // Inner brackets may still have changed the depth: entering at 2, the row "a) b" is
        // blanked whole and leaves 1.
        depth = open;
        return row.edited([](auto units) {
            for (size_t i = 0; i < units.size; ++i) {
                if (units[i] != U'\n') {
                    units.set(i, U' ');
                }
            }
        });
    }
    // What follows the closing bracket is masked as fresh text from depth 0. Entering "b) c (d" at
    // depth 1, `close` is 1, the rest is " c (d", and the row leaves depth 1 again.
    const CodePointText rest = row.substr(close + 1);
    const CodePointText masked_rest = text_processing::mask_parenthetical_comments(rest);
    depth = rest.visit([](const auto &units) { return depth_after(units, 0, 0); });
    return row.edited([&](auto units) {
        for (size_t i = 0; i <= close; ++i) {
            if (units[i] != U'\n') {
                units.set(i, U' ');
            }
        }
        for (size_t i = close + 1; i < units.size; ++i) {
            // The index shift relies on masking that keeps the length of `rest`: with `close` at
            // 1, position 2 takes masked_rest[0].
            units.set(i, masked_rest[i - close - 1]);
        }
    });
}

namespace {

bool has_non_space(const CodePointText &text, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        if (!py::is_space(text[i])) {
            return true;
        }
    }
    return false;
}

}  // namespace

struct WordListSegmentIterator::State {
    enum class Mode { rows, turns };

    CorpusTablePtr table;
    Mode mode = Mode::rows;

    // Rows of the chosen files, or of every file, in table order.
    std::optional<QSet<QString>> only_files;
    size_t segment = 0;
    size_t row = 0;
    // Keyed by file name rather than segment, so a file spread over several segments keeps its
    // open comment across them. A new file starts at 0.
    std::unordered_map<QString, size_t> open_comment_depth;

    // Turns of the chosen speakers, file after file.
    std::vector<detail::FileRows> files;
    size_t next_file = 0;
    QSet<QString> selected;
    bool include_prefixes = false;
    // The turns of the file read last; next_pending is the first one not yet handed out.
    std::vector<SourcedSegment> pending;
    size_t next_pending = 0;

    bool next_row(SourcedSegment &out);
    bool next_turn(SourcedSegment &out);
    void read_turns(const detail::FileRows &file);
};

WordListSegmentIterator::WordListSegmentIterator(CorpusTablePtr table, const std::optional<QStringList> &file_names,
                                                 const std::optional<QStringList> &speaker_names)
    : state_(std::make_unique<State>())
{
    // A null table becomes the empty one, so the later steps can dereference it without a check.
    state_->table = table ? std::move(table) : empty_corpus_table();
    if (file_names && !file_names->isEmpty()) {
        // A file selection ignores any speaker selection.
        state_->only_files = QSet<QString>(file_names->begin(), file_names->end());
        return;
    }
    const std::optional<QStringList> speakers = speaker_statistics::normalize_speaker_scope_names(speaker_names);
    // An empty selection counts as none: the mode stays at rows and the iterator walks the whole
    // table.
    if (speakers && !speakers->isEmpty()) {
        state_->mode = State::Mode::turns;
        state_->selected = detail::folded_speaker_set(*speakers);
        state_->include_prefixes = state_->selected.contains(QString(QLatin1String("")));
        state_->files = detail::group_rows_by_file(*state_->table, nullptr);
    }
}

// These are defaulted here because State is complete only from its definition above, and
// destroying it through its owning pointer needs the full type.
WordListSegmentIterator::~WordListSegmentIterator() = default;
WordListSegmentIterator::WordListSegmentIterator(WordListSegmentIterator &&) noexcept = default;
WordListSegmentIterator &WordListSegmentIterator::operator=(WordListSegmentIterator &&) noexcept = default;

// Returns false once nothing is left, without touching `segment`. A moved-from iterator has no
// state and ends at once.
bool WordListSegmentIterator::next(SourcedSegment &segment)
{
    if (!state_) {
        return false;
    }
    return state_->mode == State::Mode::rows ? state_->next_row(segment) : state_->next_turn(segment);
}

bool WordListSegmentIterator::State::next_row(SourcedSegment &out)
{
    const std::vector<CorpusTable::SegmentPtr> &segments = table->segments();
    while (segment < segments.size()) {
        const CorpusTable::Segment &current = *segments[segment];
        if (row >= current.size() || (only_files && !only_files->contains(current.file_name))) {
            ++segment;
            row = 0;
            continue;
        }
        size_t &depth = open_comment_depth[current.file_name];
        out.file_name = current.file_name;
        out.text = detail::mask_row_in_file(CodePointText(current.current_line(row)), depth);
        ++row;
        return true;
    }
    return false;
}

bool WordListSegmentIterator::State::next_turn(SourcedSegment &out)
{
    // A loop, not a single read, because a file may hold no turn of the chosen speakers. Clearing
    // first keeps the turns of just one file in memory.
    while (next_pending >= pending.size()) {
        if (next_file >= files.size()) {
            return false;
        }
        pending.clear();
        next_pending = 0;
        read_turns(files[next_file++]);
    }
    out = std::move(pending[next_pending++]);
    return true;
}

void WordListSegmentIterator::State::read_turns(const detail::FileRows &file)
{
    // Masking comes before the search for markers, so a code that masking blanks out starts no
    // turn.
    const CodePointText masked =
        text_processing::mask_parenthetical_comments(detail::transcript_text(file).text);
    const std::vector<SpeakerCodeSpan> markers = SPEAKER_CODE_PATTERN.find_spans(masked);
    // With no marker at all, the whole text counts as unattributed.
    const size_t prefix_end = markers.empty() ? masked.size() : markers.front().start;
    if (include_prefixes && has_non_space(masked, 0, prefix_end)) {
        pending.push_back(SourcedSegment{file.file_name, masked.substr(0, prefix_end)});
    }
    for (size_t i = 0; i < markers.size(); ++i) {
        const SpeakerCodeSpan &marker = markers[i];
        const QString code =
            detail::fold(masked.to_qstring(marker.inner_start(), marker.inner_end() - marker.inner_start()));
        if (!selected.contains(code)) {
            continue;
        }
        // A turn ends at the next marker, whoever speaks there. With A at 0 to 3, B at 10 to 13, A
        // at 20 to 23 and 30 characters, choosing A yields 3 to 10 and 23 to 30.
        const size_t turn_end = i + 1 < markers.size() ? markers[i + 1].start : masked.size();
        pending.push_back(SourcedSegment{file.file_name, masked.substr(marker.end, turn_end - marker.end)});
    }
}

WordListSegmentIterator WordListAnalysisMixin::iter_word_list_segments_with_sources(
    const std::optional<QStringList> &file_names, const std::optional<QStringList> &speaker_names) const
{
    return WordListSegmentIterator(settings_.org_df, file_names, speaker_names);
}

// Collects the whole pass in memory, in iterator order, and drops the file names; use the iterator
// to stream or to keep them.
std::vector<CodePointText> WordListAnalysisMixin::word_list_segments(
    const std::optional<QStringList> &file_names, const std::optional<QStringList> &speaker_names) const
{
    std::vector<CodePointText> segments;
    WordListSegmentIterator iterator = iter_word_list_segments_with_sources(file_names, speaker_names);
    SourcedSegment segment;
    while (iterator.next(segment)) {
        segments.push_back(segment.text);
    }
    return segments;
}

}  // namespace veldran::word_list_analysis
