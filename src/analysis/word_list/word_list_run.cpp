#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_counting.h"
#include "analysis/word_list/word_list_internal.h"
#include "analysis/word_list/word_list_units.h"

#include "analysis/index/parallel_items.h"
#include "analysis/index/word_table.h"
#include "analysis/sequences/speaker_statistics.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/python_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <malloc.h>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>

namespace veldran::word_list_analysis {
namespace {

namespace index = analysis_index;
using detail::UnitCounter;
using detail::UnitCounts;
using detail::UnitId;
using text_processing::SPEAKER_CODE_PATTERN;
using text_processing::SpeakerCodeSpan;
using text_processing::TokenMatch;
using text_processing::WordPattern;

// A stretch of a file's masked text that one speaker (or nobody, before the first code)
// holds.
struct TurnSegment {
    size_t start = 0;
    size_t end = 0;
    std::optional<QString> speaker;
};

// A file's counts and its counts per speaker code, speakers in order of their first
// counted word. Files with the same masked text share one.
struct FileAnalysis {
    UnitCounts counts;
    std::vector<std::pair<QString, UnitCounts>> speaker_counts;
};
using FileAnalysisPtr = std::shared_ptr<const FileAnalysis>;

struct TextHash {
    size_t operator()(const CodePointText &text) const
    {
        return text.visit(
            [](const auto &units) { return static_cast<size_t>(detail::hash_code_points(units, 0, units.size)); });
    }
};

std::vector<TurnSegment> turn_segments(const CodePointText &masked, const std::vector<SpeakerCodeSpan> &matches,
                                       const std::vector<QString> &codes)
{
    std::vector<TurnSegment> segments;
    const size_t prefix_end = matches.empty() ? masked.size() : matches.front().start;
    if (prefix_end > 0) {
        segments.push_back(TurnSegment{0, prefix_end, std::nullopt});
    }
    for (size_t i = 0; i < matches.size(); ++i) {
        const size_t end = i + 1 < matches.size() ? matches[i + 1].start : masked.size();
        segments.push_back(TurnSegment{matches[i].end, end, codes[i]});
    }
    return segments;
}

std::uint32_t offset32(size_t offset) { return static_cast<std::uint32_t>(offset); }

// Every token's start and end in a file, for its concordance source record.
struct TokenOffsets {
    index::OffsetArray starts;
    index::OffsetArray ends;
};

// Counters for the speakers of one file, reused from file to file.
class SpeakerCounters {
public:
    UnitCounter &of(const QString &code)
    {
        for (size_t i = 0; i < active_; ++i) {
            if (pool_[i].first == code) {
                return pool_[i].second;
            }
        }
        if (active_ == pool_.size()) {
            pool_.emplace_back();
        }
        pool_[active_].first = code;
        return pool_[active_++].second;
    }
    std::vector<std::pair<QString, UnitCounts>> take()
    {
        std::vector<std::pair<QString, UnitCounts>> taken;
        for (size_t i = 0; i < active_; ++i) {
            taken.emplace_back(pool_[i].first, pool_[i].second.take());
        }
        active_ = 0;
        return taken;
    }

private:
    std::vector<std::pair<QString, UnitCounter>> pool_;
    size_t active_ = 0;
};

// The sequences of a run held as the numbers of their words, with each word's text and
// full case folding once: sequences are ordered and shown without a text of their own
// until their row is made. A sequence's text is its words joined by single spaces, and
// its folding the words' foldings joined alike (folding maps code point by code point).
class SequenceTexts {
public:
    SequenceTexts(const detail::UnitSource &source, std::vector<UnitId> sequence_words)
        : n_(static_cast<size_t>(source.n())), sequence_words_(std::move(sequence_words))
    {
        const size_t count = source.word_count();
        words_.reserve(count);
        for (size_t w = 0; w < count; ++w) {
            const Unit &text = source.word(static_cast<UnitId>(w));
            Word word{&text, {}, detail::to_qstring(text), {}};
            if (detail::fold_may_change(text)) {
                Unit folded = detail::fold(text);
                if (folded != text) {
                    word.qfold = detail::to_qstring(folded);
                    word.fold = std::move(folded);
                }
            }
            words_.push_back(std::move(word));
        }
    }

    size_t length(UnitId sequence) const
    {
        size_t length = n_ - 1;
        for (size_t i = 0; i < n_; ++i) {
            length += words_[word_at(sequence, i)].text->size();
        }
        return length;
    }

    // As the prefix of a folded unit's SortedEntry.
    std::uint64_t prefix(UnitId sequence) const
    {
        Reader reader(*this, sequence, 0, true);
        std::uint64_t prefix = 0;
        for (size_t i = 0; i < 4; ++i) {
            const std::int64_t c = reader.next();
            const std::uint64_t unit = c < 0 ? 0 : static_cast<std::uint64_t>(std::min<std::int64_t>(c, 0xFFFF));
            prefix = (prefix << 16) | unit;
        }
        return prefix;
    }

    // The joined texts (or foldings) compared code point by code point, as Unit::compare.
    int compare(UnitId a, UnitId b, bool folded) const
    {
        size_t first = 0;
        while (first < n_ && word_at(a, first) == word_at(b, first)) {
            ++first;
        }
        if (first == n_) {
            return 0;
        }
        Reader left(*this, a, first, folded);
        Reader right(*this, b, first, folded);
        for (;;) {
            const std::int64_t x = left.next();
            const std::int64_t y = right.next();
            if (x != y) {
                return x < y ? -1 : 1;
            }
            if (x < 0) {
                return 0;
            }
        }
    }

    // The sequence's cell: its text, sorted by its folding (the same text when folding
    // leaves every word alone).
    WordListCell cell(UnitId sequence) const
    {
        bool folds_alike = true;
        for (size_t i = 0; i < n_; ++i) {
            folds_alike = folds_alike && words_[word_at(sequence, i)].qfold.isNull();
        }
        const QString text = joined(sequence, false);
        return WordListCell{text, QVariant(folds_alike ? text : joined(sequence, true))};
    }

    QString text(UnitId sequence) const { return joined(sequence, false); }

private:
    struct Word {
        const Unit *text;
        Unit fold;  // empty when folding leaves the word alone
        QString qtext;
        QString qfold;  // null when folding leaves the word alone
    };

    // The code points of a joined text from one of its words on; -1 at its end.
    class Reader {
    public:
        Reader(const SequenceTexts &texts, UnitId sequence, size_t word, bool folded)
            : texts_(texts), sequence_(sequence), word_(word), folded_(folded),
              unit_(&texts.unit(sequence, word, folded))
        {
        }
        std::int64_t next()
        {
            if (position_ < unit_->size()) {
                return static_cast<std::int64_t>((*unit_)[position_++]);
            }
            if (word_ + 1 >= texts_.n_) {
                return -1;
            }
            ++word_;
            unit_ = &texts_.unit(sequence_, word_, folded_);
            position_ = 0;
            return static_cast<std::int64_t>(U' ');
        }

    private:
        const SequenceTexts &texts_;
        UnitId sequence_;
        size_t word_;
        bool folded_;
        const Unit *unit_;
        size_t position_ = 0;
    };

    UnitId word_at(UnitId sequence, size_t i) const { return sequence_words_[static_cast<size_t>(sequence) * n_ + i]; }
    const Unit &unit(UnitId sequence, size_t i, bool folded) const
    {
        const Word &word = words_[word_at(sequence, i)];
        return folded && !word.qfold.isNull() ? word.fold : *word.text;
    }
    QString joined(UnitId sequence, bool folded) const
    {
        int size = static_cast<int>(n_) - 1;
        for (size_t i = 0; i < n_; ++i) {
            const Word &word = words_[word_at(sequence, i)];
            size += (folded && !word.qfold.isNull() ? word.qfold : word.qtext).size();
        }
        QString text;
        text.reserve(size);
        for (size_t i = 0; i < n_; ++i) {
            const Word &word = words_[word_at(sequence, i)];
            if (i > 0) {
                text += QLatin1Char(' ');
            }
            text += folded && !word.qfold.isNull() ? word.qfold : word.qtext;
        }
        return text;
    }

    size_t n_;
    std::vector<UnitId> sequence_words_;
    std::vector<Word> words_;
};

// A counted sequence in the order of the rows: count (when by frequency), folded text,
// text, as EntryOrder orders units.
struct SequenceEntry {
    std::uint64_t prefix = 0;
    std::int64_t count = 0;
    UnitId sequence = 0;
    std::uint32_t index = 0;  // position in the run's counts
};

struct SequenceOrder {
    const SequenceTexts &texts;
    bool by_frequency;

    bool operator()(const SequenceEntry &a, const SequenceEntry &b) const
    {
        if (by_frequency && a.count != b.count) {
            return a.count > b.count;
        }
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int folded = texts.compare(a.sequence, b.sequence, true);
        return folded != 0 ? folded < 0 : texts.compare(a.sequence, b.sequence, false) < 0;
    }
};

// The positions of `entries` in order, sorted as sort_counts_keyed sorts: chunks sorted in
// place one between two polls, then merged polling every 256 entries. None when cancelled.
std::optional<std::vector<std::uint32_t>> sorted_positions(WordListAnalysisMixin &owner,
                                                           std::vector<SequenceEntry> &entries,
                                                           const SequenceOrder &order, size_t chunk_size)
{
    std::vector<std::pair<size_t, size_t>> chunks;
    for (size_t start = 0; start < entries.size(); start += chunk_size) {
        if (owner.finish_cancelled_word_list_work()) {
            return std::nullopt;
        }
        const size_t end = std::min(entries.size(), start + chunk_size);
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(start),
                  entries.begin() + static_cast<std::ptrdiff_t>(end), order);
        chunks.emplace_back(start, end);
        owner.yield_processor();
    }
    // Chunk heads: (next position, end). No two keys are equal, so the merge is one sort.
    auto later = [&](const std::pair<size_t, size_t> &a, const std::pair<size_t, size_t> &b) {
        return order(entries[b.first], entries[a.first]);
    };
    std::priority_queue<std::pair<size_t, size_t>, std::vector<std::pair<size_t, size_t>>, decltype(later)> heads(
        later, std::move(chunks));
    std::vector<std::uint32_t> positions;
    positions.reserve(entries.size());
    while (!heads.empty()) {
        if (positions.size() % 256 == 0) {
            if (owner.finish_cancelled_word_list_work()) {
                return std::nullopt;
            }
            owner.yield_processor();
        }
        const std::pair<size_t, size_t> head = heads.top();
        heads.pop();
        positions.push_back(static_cast<std::uint32_t>(head.first));
        if (head.first + 1 < head.second) {
            heads.emplace(head.first + 1, head.second);
        }
    }
    return positions;
}

}  // namespace

// The values of one word list run that live across its stages.
class WordListRun {
public:
    explicit WordListRun(WordListAnalysisMixin &owner)
        : owner_(owner), settings_(owner.settings_), source_(owner.new_unit_source())
    {
    }

    // After the entry steps: scan, total and publish. Returns when published or cancelled.
    void run();

private:
    bool scan_files();
    bool scan_file(const detail::FileRows &rows, std::int64_t file_position);
    bool count_exactly(const CodePointText &masked, const WordPattern &pattern, const std::vector<TurnSegment> &turns,
                       std::vector<SpanArray> *file_spans, TokenOffsets *tokens);
    bool count_fast(const CodePointText &masked, const WordPattern &pattern, const std::vector<TurnSegment> &turns);
    bool scan_segments();
    std::optional<bool> scan_rows_in_parallel();
    std::uint32_t file_index(const QString &file_name);
    void merge_counts(const UnitCounts &counts, std::uint32_t file);
    void report_progress(std::int64_t file_position);
    // With `release_counts`, the counts are freed before the lists are made.
    CandidateFileMap candidate_files(const std::vector<QString> &unit_texts, bool release_counts);
    std::shared_ptr<const MatchSpanMap> match_spans(const std::vector<QString> &unit_texts);
    index::CorpusWordIndexPtr word_count_index(const std::vector<QString> &unit_texts,
                                               const CandidateFileMap &candidates,
                                               const std::shared_ptr<const MatchSpanMap> &spans) const;
    // What the payload's rows are made of, and the texts its maps share with them.
    struct ListedRows {
        WordListRows rows;
        QStringList word_list;
        detail::CountSummary summary;
        std::vector<QString> unit_texts;
    };
    std::optional<ListedRows> list_units();
    // For a source that numbered sequences only; it frees their numbering when told to.
    std::optional<ListedRows> list_sequences(bool release_source);
    void publish();

    WordListAnalysisMixin &owner_;
    const WordListSettings &settings_;

    std::shared_ptr<detail::UnitSource> source_;
    UnitCounter file_counter_;
    SpeakerCounters speaker_counters_;

    UnitCounter word_counts;
    std::vector<QString> files_;
    QHash<QString, std::uint32_t> file_indices_;
    std::vector<std::pair<UnitId, std::uint32_t>> word_file_candidates;
    // Unit, file, and the unit's spans in the file, file after file.
    std::vector<std::tuple<UnitId, std::uint32_t, index::SpanArrayPtr>> word_match_spans;
    SourceCache word_source_cache;
    std::unordered_map<CodePointText, FileAnalysisPtr, TextHash> reusable_file_analysis;
    std::vector<std::pair<QString, FileAnalysisPtr>> indexed_file_counts;
    std::vector<std::pair<QString, QSet<QString>>> indexed_file_speakers;
    std::optional<std::pair<std::int64_t, std::int64_t>> indexed_scope_dimensions;
    bool retain_match_spans = false;
    bool retain_source_cache = false;
    std::int64_t file_total = 1;
    size_t unit_count_ = 0;
    QSet<QString> indexed_speaker_names;
    int last_progress = 1;
};

void WordListAnalysisMixin::process_word_list()
{
    emit_word_list_progress(1);
    if (finish_cancelled_word_list_work()) {
        return;
    }
    if (_process_indexed_word_list()) {
        return;
    }
    WordListRun(*this).run();
}

void WordListRun::run()
{
    const bool no_speakers = !settings_.speaker_names_to_search || settings_.speaker_names_to_search->isEmpty();
    const bool can_index_exact_spans = settings_.ngram_size == 1 && no_speakers;
    const bool scanned = can_index_exact_spans ? scan_files() : scan_segments();
    if (scanned) {
        publish();
    }
}

std::uint32_t WordListRun::file_index(const QString &file_name)
{
    auto found = file_indices_.find(file_name);
    if (found == file_indices_.end()) {
        found = file_indices_.insert(file_name, static_cast<std::uint32_t>(files_.size()));
        files_.push_back(file_name);
    }
    return *found;
}

void WordListRun::merge_counts(const UnitCounts &counts, std::uint32_t file)
{
    word_counts.add_all(counts);
    for (const auto &entry : counts) {
        word_file_candidates.emplace_back(entry.first, file);
    }
}

void WordListRun::report_progress(std::int64_t file_position)
{
    const int progress = detail::scan_progress(file_position, file_total);
    if (progress >= last_progress + owner_._analysis_progress_step()) {
        owner_.emit_word_list_progress(progress);
        last_progress = progress;
    }
}

// --- per-file scan ----------------------------------------------------------------------

bool WordListRun::scan_files()
{
    const CorpusTable &table = settings_.org_df ? *settings_.org_df : *empty_corpus_table();
    const std::optional<QSet<QString>> only_files = detail::file_filter(settings_.file_names_to_search);
    const QSet<QString> *filter = only_files ? &*only_files : nullptr;
    const size_t rows = detail::count_rows(table, filter);
    const analysis_index::Retention retention = analysis_index::retention_for_rows(
        rows, owner_._word_list_exact_span_row_limit(), owner_._word_list_source_cache_row_limit());
    retain_match_spans = retention.spans;
    retain_source_cache = retention.source;

    const std::vector<detail::FileRows> files = detail::group_rows_by_file(table, filter);
    const auto file_count = static_cast<std::int64_t>(files.size());
    file_total = std::max<std::int64_t>(1, file_count);
    last_progress = 1;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!scan_file(files[i], static_cast<std::int64_t>(i + 1))) {
            return false;
        }
    }
    indexed_scope_dimensions = std::make_pair(file_count, static_cast<std::int64_t>(indexed_speaker_names.size()));
    return true;
}

bool WordListRun::scan_file(const detail::FileRows &rows, std::int64_t file_position)
{
    if (owner_.finish_cancelled_word_list_work()) {
        return false;
    }
    const detail::TranscriptText transcript = detail::transcript_text(rows);
    const CodePointText &source_text = transcript.text;
    const CodePointText masked = text_processing::mask_parenthetical_comments(source_text);
    const std::vector<SpeakerCodeSpan> matches = SPEAKER_CODE_PATTERN.find_spans(masked);
    std::vector<QString> codes;
    codes.reserve(matches.size());
    for (const SpeakerCodeSpan &match : matches) {
        codes.push_back(detail::fold(masked.to_qstring(match.inner_start(), match.inner_end() - match.inner_start())));
    }
    const std::vector<TurnSegment> turns = turn_segments(masked, matches, codes);

    // Spans by the unit's position in the file's counts.
    std::optional<std::vector<SpanArray>> file_spans;
    if (retain_match_spans) {
        file_spans.emplace();
    }
    std::optional<TokenOffsets> tokens;
    if (retain_source_cache) {
        tokens.emplace();
    }

    FileAnalysisPtr analysis;
    if (!retain_match_spans) {
        auto cached = reusable_file_analysis.find(masked);
        if (cached != reusable_file_analysis.end()) {
            analysis = cached->second;
        }
    }
    if (!analysis) {
        const WordPattern &pattern = text_processing::word_pattern(settings_.keep_apostrophe_forms).pattern_for(masked);
        const bool fast_count_only =
            !file_spans && !tokens && settings_.include_numbers && settings_.include_alphanumeric;
        const bool counted = fast_count_only
                                 ? count_fast(masked, pattern, turns)
                                 : count_exactly(masked, pattern, turns, file_spans ? &*file_spans : nullptr,
                                                 tokens ? &*tokens : nullptr);
        if (!counted) {
            return false;
        }
        analysis = std::make_shared<const FileAnalysis>(FileAnalysis{file_counter_.take(), speaker_counters_.take()});
        if (!retain_match_spans) {
            reusable_file_analysis.emplace(masked, analysis);
        }
    }

    // Merge the file into the run.
    const QString &file_name = rows.file_name;
    const std::uint32_t file = file_index(file_name);
    merge_counts(analysis->counts, file);
    QSet<QString> file_speaker_names(codes.begin(), codes.end());
    indexed_speaker_names.unite(file_speaker_names);
    indexed_file_counts.emplace_back(file_name, analysis);
    indexed_file_speakers.emplace_back(file_name, std::move(file_speaker_names));

    if (tokens) {
        index::ConcordanceSourceRecord record;
        record.text = source_text;
        record.line_starts = *transcript.line_starts;
        for (const detail::RowRun &run : rows.runs) {
            for (size_t row = run.begin; row < run.end; ++row) {
                record.line_numbers.push_back(run.segment->line_number(row));
            }
        }
        for (const SpeakerCodeSpan &match : matches) {
            record.speaker_starts.push_back(offset32(match.start));
            // As written: neither folded nor trimmed.
            record.speaker_names.push_back(
                masked.to_utf32(match.inner_start(), match.inner_end() - match.inner_start()));
        }
        record.token_positions = index::TokenPositions(std::move(tokens->starts), std::move(tokens->ends));
        word_source_cache.try_emplace(file_name,
                                      std::make_shared<const index::ConcordanceSourceRecord>(std::move(record)));
    }
    if (file_spans) {
        for (size_t k = 0; k < file_spans->size(); ++k) {
            word_match_spans.emplace_back(analysis->counts[k].first, file,
                                          std::make_shared<const index::OffsetArray>(std::move((*file_spans)[k])));
        }
    }

    report_progress(file_position);
    if (owner_.finish_cancelled_word_list_work()) {
        return false;
    }
    owner_.yield_processor();
    return true;
}

bool WordListRun::count_exactly(const CodePointText &masked, const WordPattern &pattern,
                                const std::vector<TurnSegment> &turns, std::vector<SpanArray> *file_spans,
                                TokenOffsets *tokens)
{
    return masked.visit([&](const auto &units) {
        for (const TurnSegment &turn : turns) {
            bool cancelled = false;
            size_t token_position = 0;
            UnitCounter *speaker_counts = nullptr;
            pattern.for_each_units(
                units,
                [&](const TokenMatch &token) {
                    if (token_position++ % 512 == 0) {
                        if (owner_.finish_cancelled_word_list_work()) {
                            cancelled = true;
                            return false;
                        }
                        owner_.yield_processor();
                    }
                    if (tokens) {
                        tokens->starts.push_back(offset32(token.start));
                        tokens->ends.push_back(offset32(token.end));
                    }
                    const std::int64_t unit = source_->word_of(units, token.start, token.end);
                    if (unit < 0) {
                        return true;
                    }
                    const auto id = static_cast<UnitId>(unit);
                    const size_t slot = file_counter_.add(id);
                    if (turn.speaker) {
                        // A speaker's counts begin with its first counted word.
                        if (!speaker_counts) {
                            speaker_counts = &speaker_counters_.of(*turn.speaker);
                        }
                        speaker_counts->add(id);
                    }
                    if (file_spans) {
                        if (slot == file_spans->size()) {
                            file_spans->emplace_back();
                        }
                        SpanArray &spans = (*file_spans)[slot];
                        spans.push_back(offset32(token.start));
                        spans.push_back(offset32(token.end));
                    }
                    return true;
                },
                turn.start, turn.end);
            if (cancelled) {
                return false;
            }
        }
        return true;
    });
}

bool WordListRun::count_fast(const CodePointText &masked, const WordPattern &pattern,
                             const std::vector<TurnSegment> &turns)
{
    // Speaker by speaker, in the order of their first turn, the text before the first code
    // as a speaker of its own; each speaker's words in order of first occurrence. No
    // spans, offsets or number filter: this path runs only without them.
    std::vector<std::optional<QString>> speakers;
    std::vector<std::vector<const TurnSegment *>> fragments;
    for (const TurnSegment &turn : turns) {
        auto found = std::find(speakers.begin(), speakers.end(), turn.speaker);
        if (found == speakers.end()) {
            speakers.push_back(turn.speaker);
            fragments.emplace_back();
            found = speakers.end() - 1;
        }
        fragments[static_cast<size_t>(found - speakers.begin())].push_back(&turn);
    }
    UnitCounter speaker_words;
    return masked.visit([&](const auto &units) {
        for (size_t s = 0; s < speakers.size(); ++s) {
            for (const TurnSegment *turn : fragments[s]) {
                pattern.for_each_units(
                    units,
                    [&](const TokenMatch &token) {
                        const std::int64_t unit = source_->word_of(units, token.start, token.end);
                        if (unit >= 0) {
                            speaker_words.add(static_cast<UnitId>(unit));
                        }
                    },
                    turn->start, turn->end);
            }
            const UnitCounts counts = speaker_words.take();
            file_counter_.add_all(counts);
            if (speakers[s] && !counts.empty()) {
                speaker_counters_.of(*speakers[s]).add_all(counts);
            }
            if (owner_.finish_cancelled_word_list_work()) {
                return false;
            }
            owner_.yield_processor();
        }
        return true;
    });
}

// --- segment scan -------------------------------------------------------------------------

bool WordListRun::scan_segments()
{
    if (const std::optional<bool> scanned = scan_rows_in_parallel()) {
        // The workers' numbering tables were freed in arenas of their own threads, which
        // the rest of the run never allocates from: given back, they do not add to its peak.
        malloc_trim(0);
        return *scanned;
    }
    WordListSegmentIterator segments =
        owner_.iter_word_list_segments_with_sources(settings_.file_names_to_search, settings_.speaker_names_to_search);
    const CorpusTable &table = settings_.org_df ? *settings_.org_df : *empty_corpus_table();
    const std::optional<QSet<QString>> only_files = detail::file_filter(settings_.file_names_to_search);
    const std::vector<detail::FileRows> progress_scope =
        detail::group_rows_by_file(table, only_files ? &*only_files : nullptr);
    file_total = std::max<std::int64_t>(1, static_cast<std::int64_t>(progress_scope.size()));
    last_progress = 1;

    // Groups are runs of adjacent segments of one file; a file whose rows are apart in the
    // table forms one group per run.
    SourcedSegment segment;
    bool have_segment = segments.next(segment);
    std::int64_t file_position = 0;
    while (have_segment) {
        const QString file_name = segment.file_name;
        ++file_position;
        if (owner_.finish_cancelled_word_list_work()) {
            return false;
        }
        do {
            WordListUnitIterator segment_units(owner_, segment.text, source_);
            if (detail::count_in_chunks(owner_, segment_units, file_counter_).cancelled) {
                return false;
            }
            // Units cut short by a cancel end the run here, before any further progress.
            if (segment_units.cancelled() && owner_.finish_cancelled_word_list_work()) {
                return false;
            }
            have_segment = segments.next(segment);
        } while (have_segment && segment.file_name == file_name);
        merge_counts(file_counter_.take(), file_index(file_name));
        report_progress(file_position);
    }
    return true;
}

namespace {

// The rows of one file that the segment iterator gives one after another: the segments
// of a run of the table's segments of that file.
struct RowGroup {
    QString file_name;
    std::vector<const CorpusTable::Segment *> segments;
};

// A group's units counted by a worker under the worker's own numbering, and what the run
// needs to renumber them: the words the worker numbered first in this group, and the words
// of every sequence of the group (a worker numbers its sequences afresh for each group).
struct CountedGroup {
    size_t worker = 0;
    UnitCounts counts;
    std::vector<Unit> new_words;
    std::vector<UnitId> new_sequence_words;
    bool ready = false;
};

// A worker's numbering as the run has taken it over: its words so far, and the sequences
// of the group being taken.
struct WorkerNumbers {
    static constexpr UnitId unknown = static_cast<UnitId>(-1);
    std::vector<UnitId> words;           // the run's number of each worker word
    std::vector<UnitId> sequence_words;  // n worker words per worker sequence of the group
    std::vector<UnitId> units;           // the run's number of each worker sequence, or unknown
};

}  // namespace

// Word sequences of whole rows, counted on several threads group by group and taken in
// the order the segment iterator would give them, so that units are numbered and counted
// exactly as one thread counting row by row would. Only the run's thread polls: after
// each group. No value when the scope is not read row by row (speakers chosen, single
// words) or a file's rows lie apart in the table (its comment depth runs across groups).
std::optional<bool> WordListRun::scan_rows_in_parallel()
{
    const int n = source_->n();
    if (n < 2 || n > 4) {
        return std::nullopt;
    }
    const std::optional<QSet<QString>> only_files = detail::file_filter(settings_.file_names_to_search);
    if (!only_files) {
        const std::optional<QStringList> speakers =
            speaker_statistics::normalize_speaker_scope_names(settings_.speaker_names_to_search);
        if (speakers && !speakers->isEmpty()) {
            return std::nullopt;
        }
    }
    const CorpusTable &table = settings_.org_df ? *settings_.org_df : *empty_corpus_table();
    std::vector<RowGroup> groups;
    QSet<QString> grouped;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        if (segment->size() == 0 || (only_files && !only_files->contains(segment->file_name))) {
            continue;
        }
        if (!groups.empty() && groups.back().file_name == segment->file_name) {
            groups.back().segments.push_back(segment.get());
            continue;
        }
        if (grouped.contains(segment->file_name)) {
            return std::nullopt;
        }
        grouped.insert(segment->file_name);
        groups.push_back(RowGroup{segment->file_name, {segment.get()}});
    }
    file_total = std::max<std::int64_t>(1, static_cast<std::int64_t>(groups.size()));
    last_progress = 1;

    // The run's own numbering needs no sequence texts either: its rows join them.
    source_->number_sequences_only();
    const bool keep_apostrophes = settings_.keep_apostrophe_forms;
    const size_t workers = std::min<size_t>(groups.size(), index::usable_cores());
    std::vector<CountedGroup> counted(groups.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<size_t> next_group{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::vector<std::shared_ptr<detail::UnitSource>> sources(workers);
    for (auto &source : sources) {
        source = owner_.new_unit_source();
        source->number_sequences_only();
    }
    const auto work = [&](size_t worker) {
        try {
            detail::UnitSource &source = *sources[worker];
            UnitCounter counter;
            for (size_t g = next_group.fetch_add(1); g < groups.size() && !stop.load(std::memory_order_relaxed);
                 g = next_group.fetch_add(1)) {
                const size_t words_before = source.word_count();
                // Each worker kept every sequence it had met otherwise, most of them met by
                // every worker: a copy of nearly the whole count per core at the peak.
                source.forget_sequences();
                size_t depth = 0;
                for (const CorpusTable::Segment *segment : groups[g].segments) {
                    for (const QString &line : segment->current_lines()) {
                        count_segment_units(detail::mask_row_in_file(CodePointText(line), depth), keep_apostrophes,
                                            source, counter);
                    }
                }
                CountedGroup done;
                done.worker = worker;
                done.counts = counter.take();
                for (size_t w = words_before; w < source.word_count(); ++w) {
                    done.new_words.push_back(source.word(static_cast<UnitId>(w)));
                }
                done.new_sequence_words.assign(source.sequence_words(0),
                                               source.sequence_words(static_cast<UnitId>(source.size())));
                done.ready = true;
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    counted[g] = std::move(done);
                }
                finished.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
            stop.store(true);
            finished.notify_all();
        }
    };
    std::vector<std::thread> threads;
    // Whatever ends the run, the workers stop and are joined before their data goes.
    struct Join {
        std::atomic<bool> &stop;
        std::vector<std::thread> &threads;
        ~Join()
        {
            stop.store(true);
            for (std::thread &thread : threads) {
                thread.join();
            }
        }
    } join{stop, threads};
    for (size_t worker = 0; worker < workers; ++worker) {
        threads.emplace_back(work, worker);
    }

    std::vector<WorkerNumbers> numbers(workers);
    const auto width = static_cast<size_t>(n);
    UnitId window[4] = {};
    for (size_t g = 0; g < groups.size(); ++g) {
        CountedGroup done;
        {
            std::unique_lock<std::mutex> guard(mutex);
            finished.wait(guard, [&] { return counted[g].ready || failure; });
            if (failure) {
                std::rethrow_exception(failure);
            }
            done = std::move(counted[g]);
        }
        WorkerNumbers &taken = numbers[done.worker];
        for (const Unit &word : done.new_words) {
            taken.words.push_back(source_->intern_word(word));
        }
        taken.sequence_words = std::move(done.new_sequence_words);
        taken.units.assign(taken.sequence_words.size() / width, WorkerNumbers::unknown);
        // In the group's order of first count, which numbers the run's new units in the
        // order a single thread would have met them.
        for (const auto &[unit, count] : done.counts) {
            UnitId &own = taken.units[unit];
            if (own == WorkerNumbers::unknown) {
                for (size_t i = 0; i < width; ++i) {
                    window[i] = taken.words[taken.sequence_words[unit * width + i]];
                }
                own = source_->unit_of(window);
            }
            file_counter_.add(own, count);
        }
        merge_counts(file_counter_.take(), file_index(groups[g].file_name));
        report_progress(static_cast<std::int64_t>(g + 1));
        if (owner_.finish_cancelled_word_list_work()) {
            return false;
        }
        owner_.yield_processor();
    }
    return true;
}

// --- totals, overview and publication -------------------------------------------------------

CandidateFileMap WordListRun::candidate_files(const std::vector<QString> &unit_texts, bool release_counts)
{
    // The (unit, file) pairs grouped by unit, each unit's files by name in code-point
    // order without repeats; units in the order they were first counted.
    std::vector<std::uint32_t> rank(files_.size());
    {
        std::vector<std::uint32_t> by_name(files_.size());
        for (std::uint32_t i = 0; i < by_name.size(); ++i) {
            by_name[i] = i;
        }
        std::sort(by_name.begin(), by_name.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return py::less(files_[a], files_[b]); });
        for (std::uint32_t r = 0; r < by_name.size(); ++r) {
            rank[by_name[r]] = r;
        }
    }
    std::vector<UnitId> units(word_counts.entries().size());
    for (size_t position = 0; position < units.size(); ++position) {
        units[position] = word_counts.entries()[position].first;
    }
    if (release_counts) {
        word_counts = UnitCounter();
    }
    std::vector<std::uint32_t> start(unit_count_ + 1, 0);
    for (const auto &pair : word_file_candidates) {
        ++start[pair.first + 1];
    }
    for (size_t i = 1; i < start.size(); ++i) {
        start[i] += start[i - 1];
    }
    std::vector<std::uint32_t> grouped(word_file_candidates.size());
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (const auto &pair : word_file_candidates) {
            grouped[fill[pair.first]++] = pair.second;
        }
    }
    // Grouped, the pairs are needed no more.
    word_file_candidates = std::vector<std::pair<UnitId, std::uint32_t>>();
    CandidateFileMap candidates;
    candidates.reserve(units.size());
    // Units found in one file only share that file's one-name list.
    std::vector<QStringList> single(files_.size());
    for (size_t position = 0; position < units.size(); ++position) {
        const UnitId id = units[position];
        const auto first = grouped.begin() + static_cast<std::ptrdiff_t>(start[id]);
        const auto last = grouped.begin() + static_cast<std::ptrdiff_t>(start[id + 1]);
        std::sort(first, last, [&](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; });
        QStringList names;
        if (*first == *(last - 1)) {
            if (single[*first].isEmpty()) {
                single[*first] = QStringList{files_[*first]};
            }
            names = single[*first];
        } else {
            names.reserve(static_cast<int>(last - first));
            for (auto file = first; file != last; ++file) {
                if (file == first || *file != *(file - 1)) {
                    names.append(files_[*file]);
                }
            }
        }
        candidates.insert_or_assign(unit_texts[position], std::move(names));
    }
    return candidates;
}

std::shared_ptr<const MatchSpanMap> WordListRun::match_spans(const std::vector<QString> &unit_texts)
{
    std::vector<size_t> per_unit(source_->size(), 0);
    std::vector<size_t> position_of(source_->size(), 0);
    for (const auto &entry : word_match_spans) {
        ++per_unit[std::get<0>(entry)];
    }
    auto spans = std::make_shared<MatchSpanMap>();
    spans->reserve(word_counts.entries().size());
    for (size_t position = 0; position < word_counts.entries().size(); ++position) {
        const UnitId id = word_counts.entries()[position].first;
        position_of[id] = position;
        spans->try_emplace(unit_texts[position]).first->second.reserve(per_unit[id]);
    }
    for (auto &[unit, file, array] : word_match_spans) {
        spans->at(unit_texts[position_of[unit]]).try_emplace(files_[file], array);
    }
    word_match_spans.clear();
    return spans;
}

index::CorpusWordIndexPtr WordListRun::word_count_index(const std::vector<QString> &unit_texts,
                                                        const CandidateFileMap &candidates,
                                                        const std::shared_ptr<const MatchSpanMap> &spans) const
{
    index::CorpusWordIndex::Parts parts;
    parts.cache_key = settings_.word_list_baseline_cache_key.value_or(index::CacheKey());
    parts.words = std::make_shared<index::WordTable>();
    // Words numbered in the order they were first counted.
    std::vector<index::WordId> word_of(source_->size(), 0);
    for (const auto &entry : word_counts.entries()) {
        word_of[entry.first] = parts.words->intern(source_->unit(entry.first));
    }
    const auto text_counts = [&](const UnitCounts &counts) {
        index::TextCounts converted;
        converted.reserve(counts.size());
        for (const auto &entry : counts) {
            converted.push_back(index::WordCount{word_of[entry.first], static_cast<std::uint32_t>(entry.second)});
        }
        return std::make_shared<const index::TextCounts>(std::move(converted));
    };
    // Files that shared one analysis share its converted counts too.
    std::unordered_map<const FileAnalysis *, std::pair<index::TextCountsPtr, index::SpeakerCounts>> converted;
    for (const auto &[file_name, analysis] : indexed_file_counts) {
        auto &counts = converted[analysis.get()];
        if (!counts.first) {
            counts.first = text_counts(analysis->counts);
            for (const auto &[code, speaker_counts] : analysis->speaker_counts) {
                counts.second.insert_or_assign(code_points_of(code), text_counts(speaker_counts));
            }
        }
        parts.file_counts.insert_or_assign(file_name, counts.first);
        parts.file_speaker_counts.try_emplace(file_name, counts.second);
    }
    for (const auto &[file_name, codes] : indexed_file_speakers) {
        std::vector<std::u32string> &speakers = parts.file_speakers[file_name];
        for (const QString &code : codes) {
            speakers.push_back(code_points_of(code));
        }
        std::sort(speakers.begin(), speakers.end());
    }
    parts.candidate_files.reserve(word_counts.entries().size());
    for (size_t position = 0; position < word_counts.entries().size(); ++position) {
        const QStringList &names = candidates.at(unit_texts[position]);
        parts.candidate_files.insert_or_assign(word_of[word_counts.entries()[position].first],
                                               index::FileNames(names.begin(), names.end()));
    }
    if (spans) {
        index::SpanTable table;
        table.reserve(word_counts.entries().size());
        for (size_t position = 0; position < word_counts.entries().size(); ++position) {
            table.try_emplace(word_of[word_counts.entries()[position].first], spans->at(unit_texts[position]));
        }
        parts.match_spans = std::move(table);
    }
    parts.source_cache = SourceCache(word_source_cache);
    return std::make_shared<index::CorpusWordIndex>(std::move(parts));
}

std::optional<WordListRun::ListedRows> WordListRun::list_units()
{
    ListedRows listed;
    std::vector<detail::CountRef> counts;
    counts.reserve(word_counts.entries().size());
    for (const auto &entry : word_counts.entries()) {
        const Unit &unit = source_->unit(entry.first);
        counts.push_back(detail::CountRef{&unit, entry.second});
        listed.summary.add(unit, entry.second);
    }
    owner_.emit_word_list_progress(72);
    std::optional<detail::SortedCounts> ordered =
        detail::sort_counts_keyed(owner_, counts, settings_.sort_by_freq, 4096);
    if (!ordered) {
        return std::nullopt;
    }
    owner_.emit_word_list_progress(78);
    listed.unit_texts.resize(counts.size());
    std::optional<WordListRows> rows =
        detail::build_word_list_rows(owner_, *ordered, listed.summary.total, &listed.unit_texts);
    if (!rows) {
        return std::nullopt;
    }
    listed.rows = std::move(*rows);
    listed.word_list = detail::sidebar_slice(*ordered, !settings_.sort_by_freq, owner_._word_list_sidebar_limit());
    return listed;
}

std::optional<WordListRun::ListedRows> WordListRun::list_sequences(bool release_source)
{
    ListedRows listed;
    const auto sequence_count = static_cast<UnitId>(unit_count_);
    const SequenceTexts texts(*source_, release_source ? source_->release_sequence_words()
                                                       : std::vector<UnitId>(source_->sequence_words(0),
                                                                             source_->sequence_words(sequence_count)));
    const UnitCounts &counted = word_counts.entries();
    std::vector<SequenceEntry> entries;
    entries.reserve(counted.size());
    for (size_t i = 0; i < counted.size(); ++i) {
        const auto &[sequence, count] = counted[i];
        listed.summary.add(texts.length(sequence), count);
        entries.push_back(SequenceEntry{texts.prefix(sequence), count, sequence, static_cast<std::uint32_t>(i)});
    }
    owner_.emit_word_list_progress(72);
    const SequenceOrder order{texts, settings_.sort_by_freq};
    std::optional<std::vector<std::uint32_t>> positions = sorted_positions(owner_, entries, order, 4096);
    if (!positions) {
        return std::nullopt;
    }
    // The sidebar first: the entries and their order are then freed before the rows are
    // made, which for millions of sequences is the run's largest moment.
    const size_t take = std::min(entries.size(), static_cast<size_t>(std::max(0, owner_._word_list_sidebar_limit())));
    std::vector<std::uint32_t> smallest(take);
    if (settings_.sort_by_freq) {
        const SequenceOrder by_text{texts, false};
        std::partial_sort_copy(positions->begin(), positions->end(), smallest.begin(), smallest.end(),
                               [&](std::uint32_t a, std::uint32_t b) { return by_text(entries[a], entries[b]); });
    } else {
        std::copy(positions->begin(), positions->begin() + static_cast<std::ptrdiff_t>(take), smallest.begin());
    }
    listed.word_list.reserve(static_cast<int>(take));
    for (const std::uint32_t position : smallest) {
        listed.word_list.append(texts.text(entries[position].sequence));
    }
    // Each row's sequence and its place in the counts, which hold its count.
    std::vector<std::pair<UnitId, std::uint32_t>> rows_in_order(positions->size());
    for (size_t position = 0; position < rows_in_order.size(); ++position) {
        const SequenceEntry &entry = entries[(*positions)[position]];
        rows_in_order[position] = {entry.sequence, entry.index};
    }
    const size_t sequences = entries.size();
    std::vector<SequenceEntry>().swap(entries);
    std::vector<std::uint32_t>().swap(*positions);

    owner_.emit_word_list_progress(78);
    listed.unit_texts.resize(sequences);
    std::optional<WordListRows> rows = detail::build_word_list_rows(
        owner_, rows_in_order.size(), listed.summary.total, &listed.unit_texts, [&](size_t position) {
            const auto [sequence, index] = rows_in_order[position];
            return detail::ListedUnit{texts.cell(sequence), counted[index].second, index};
        });
    if (!rows) {
        return std::nullopt;
    }
    listed.rows = std::move(*rows);
    return listed;
}

void WordListRun::publish()
{
    if (owner_.finish_cancelled_word_list_work()) {
        return;
    }
    unit_count_ = source_->size();
    word_counts.finish();
    word_file_candidates.shrink_to_fit();
    const bool no_files = !settings_.file_names_to_search || settings_.file_names_to_search->isEmpty();
    const bool no_speakers = !settings_.speaker_names_to_search || settings_.speaker_names_to_search->isEmpty();
    // A scope's baseline, when nothing gives it, is counted with the run's own source.
    const bool baseline_counted = !(no_files && no_speakers) && !settings_.word_list_corpus_baseline;
    std::optional<ListedRows> listed =
        source_->numbers_sequences_only() ? list_sequences(!baseline_counted) : list_units();
    if (!listed) {
        return;
    }
    const std::int64_t total_words = listed->summary.total;
    const int ngram_size = settings_.ngram_size;
    owner_.emit_word_list_progress(86);
    owner_.emit_word_list_progress(90);
    const detail::OverviewFigures figures = detail::overview_figures(listed->summary);

    CorpusBaseline baseline;
    if (no_files && no_speakers) {
        baseline = CorpusBaseline{total_words, figures.unique_words};
    } else if (settings_.word_list_corpus_baseline) {
        baseline = *settings_.word_list_corpus_baseline;
    } else {
        const detail::ScopeCounts corpus = detail::count_scope_units(owner_, WordListScope{}, source_);
        if (owner_.finish_cancelled_word_list_work()) {
            return;
        }
        baseline = CorpusBaseline{corpus.total, static_cast<std::int64_t>(corpus.counts.size())};
    }

    const std::pair<std::int64_t, std::int64_t> dimensions =
        indexed_scope_dimensions
            ? *indexed_scope_dimensions
            : owner_.word_list_scope_dimensions(settings_.file_names_to_search, settings_.speaker_names_to_search);

    if (ngram_size > 1) {
        // The rows hold the sequences' texts now, and nothing after needs the run's own:
        // a list of millions of sequences makes its candidate lists in the memory they
        // leave, given back first: they were freed in pieces too large to be reused as
        // they are.
        source_.reset();
        malloc_trim(0);
    }

    auto payload = std::make_shared<WordListPayload>();
    payload->rows = std::move(listed->rows);
    payload->headers = QStringList{unit_heading(ngram_size), FREQUENCY_HEADING, PER_THOUSAND_HEADING};
    // Only the word index and the spans read the counts after this.
    CandidateFileMap candidates = candidate_files(listed->unit_texts, ngram_size > 1 && !retain_match_spans);
    std::shared_ptr<const MatchSpanMap> spans;
    if (retain_match_spans) {
        spans = match_spans(listed->unit_texts);
        payload->match_spans = held_match_spans(spans);
    }
    // Only a scan of every file of the corpus, word by word, can stand for the corpus.
    if (ngram_size == 1 && no_files && no_speakers && indexed_scope_dimensions &&
        static_cast<std::int64_t>(indexed_file_counts.size()) == indexed_scope_dimensions->first) {
        payload->word_count_index = word_count_index(listed->unit_texts, candidates, spans);
    }
    payload->candidate_files = held_candidate_files(std::move(candidates));
    payload->source_cache = std::move(word_source_cache);
    payload->header_tooltips.insert_or_assign(1, FREQUENCY_TOOLTIP);
    payload->header_tooltips.insert_or_assign(2, SCAN_PER_THOUSAND_TOOLTIP);
    payload->properties =
        detail::word_list_properties(figures, baseline, dimensions.first, dimensions.second, ngram_size,
                                     settings_.word_list_case_sensitive, settings_.keep_apostrophe_forms);
    payload->corpus_baseline = baseline;
    payload->baseline_cache_key = settings_.word_list_baseline_cache_key;
    payload->rows_in_word_order = !settings_.sort_by_freq;

    if (owner_.finish_cancelled_word_list_work()) {
        return;
    }
    owner_.emit_word_list_progress(100);
    if (owner_.hooks_.word_list_attributes) {
        owner_.hooks_.word_list_attributes(figures.unique_words, total_words, listed->word_list, std::move(payload));
    }
}

}  // namespace veldran::word_list_analysis
