#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_internal.h"

#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "base/python_text.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace veldran::word_list_analysis {

using SpeakerCountMap = OrderedMap<QString, CountMap>;

namespace {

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

// What a counted file leaves for later files with the same masked text.
struct FileAnalysis {
    std::shared_ptr<const CountMap> counts;
    std::shared_ptr<const SpeakerCountMap> speaker_counts;
};

struct TextHash {
    size_t operator()(const CodePointText &text) const
    {
        return text.visit([](const auto &units) {
            std::uint64_t h = 1469598103934665603ULL;
            for (size_t i = 0; i < units.size; ++i) {
                h = (h ^ static_cast<std::uint64_t>(units[i])) * 1099511628211ULL;
            }
            return static_cast<size_t>(h);
        });
    }
};

// A token's text read straight out of a text of one storage width, as a map key.
template <typename Unit>
struct RawToken {
    const Unit *data = nullptr;
    size_t size = 0;

    friend bool operator==(const RawToken &a, const RawToken &b)
    {
        return a.size == b.size && std::equal(a.data, a.data + a.size, b.data);
    }
};

struct RawTokenHash {
    template <typename Unit>
    size_t operator()(const RawToken<Unit> &token) const
    {
        std::uint64_t h = 1469598103934665603ULL;
        for (size_t i = 0; i < token.size; ++i) {
            h = (h ^ static_cast<std::uint64_t>(token.data[i])) * 1099511628211ULL;
        }
        return static_cast<size_t>(h);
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

}  // namespace

// The values of one word list run that live across its stages.
class WordListRun {
public:
    explicit WordListRun(WordListAnalysisMixin &owner) : owner_(owner), settings_(owner.settings_) {}

    // After the entry steps: scan, total and publish. Returns when published or cancelled.
    void run();

private:
    bool scan_files();
    bool scan_file(const detail::FileRows &rows, std::int64_t file_position);
    bool count_exactly(const CodePointText &masked, const WordPattern &pattern, const std::vector<TurnSegment> &turns,
                       CountMap &file_counts, SpeakerCountMap &file_speaker_counts,
                       OrderedMap<Unit, SpanArray> *file_spans, ConcordanceSourceRecord *record);
    bool count_fast(const CodePointText &masked, const WordPattern &pattern, const std::vector<TurnSegment> &turns,
                    CountMap &file_counts, SpeakerCountMap &file_speaker_counts);
    bool scan_segments();
    bool report_file_progress(std::int64_t file_position);
    void add_candidates(const CountMap &file_counts, const QString &file_name);
    void publish();

    WordListAnalysisMixin &owner_;
    const WordListSettings &settings_;

    CountMap word_counts;
    OrderedMap<Unit, std::vector<QString>> word_file_candidates;
    MatchSpanMap word_match_spans;
    SourceCache word_source_cache;
    std::unordered_map<CodePointText, FileAnalysis, TextHash> reusable_file_analysis;
    OrderedMap<QString, std::shared_ptr<const CountMap>> indexed_file_counts;
    OrderedMap<QString, QSet<QString>> indexed_file_speakers;
    OrderedMap<QString, std::shared_ptr<const SpeakerCountMap>> indexed_file_speaker_counts;
    std::optional<std::pair<std::int64_t, std::int64_t>> indexed_scope_dimensions;
    bool retain_match_spans = false;
    bool retain_source_cache = false;
    std::int64_t file_total = 1;
    QSet<QString> indexed_speaker_names;
    int last_progress = 1;
};

void WordListAnalysisMixin::process_word_list()
{
    emit_word_list_progress(1);
    if (finish_cancelled_word_list_work()) {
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

// --- per-file scan ----------------------------------------------------------------------

bool WordListRun::scan_files()
{
    const CorpusTable &table = settings_.org_df ? *settings_.org_df : *empty_corpus_table();
    const std::optional<QSet<QString>> only_files = detail::file_filter(settings_.file_names_to_search);
    const QSet<QString> *filter = only_files ? &*only_files : nullptr;
    const size_t rows = detail::count_rows(table, filter);
    retain_match_spans = rows <= static_cast<size_t>(std::max(0, owner_._word_list_exact_span_row_limit()));
    retain_source_cache =
        retain_match_spans && rows <= static_cast<size_t>(std::max(0, owner_._word_list_source_cache_row_limit()));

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
    std::vector<size_t> line_lengths;
    const CodePointText source_text(detail::transcript_text(rows, &line_lengths));
    const CodePointText masked = text_processing::mask_parenthetical_comments(source_text);
    const std::vector<SpeakerCodeSpan> matches = SPEAKER_CODE_PATTERN.find_spans(masked);
    std::vector<QString> codes;
    codes.reserve(matches.size());
    for (const SpeakerCodeSpan &match : matches) {
        codes.push_back(detail::fold(masked.to_qstring(match.inner_start(), match.inner_end() - match.inner_start())));
    }
    const std::vector<TurnSegment> turns = turn_segments(masked, matches, codes);

    std::optional<OrderedMap<Unit, SpanArray>> file_spans;
    if (retain_match_spans) {
        file_spans.emplace();
    }
    std::optional<ConcordanceSourceRecord> record;
    if (retain_source_cache) {
        record.emplace();
    }

    FileAnalysis analysis;
    if (!retain_match_spans) {
        auto cached = reusable_file_analysis.find(masked);
        if (cached != reusable_file_analysis.end()) {
            analysis = cached->second;
        }
    }
    if (!analysis.counts) {
        auto file_counts = std::make_shared<CountMap>();
        auto file_speaker_counts = std::make_shared<SpeakerCountMap>();
        const WordPattern &pattern = text_processing::word_pattern(settings_.keep_apostrophe_forms).pattern_for(masked);
        const bool fast_count_only =
            !file_spans && !record && settings_.include_numbers && settings_.include_alphanumeric;
        const bool counted =
            fast_count_only
                ? count_fast(masked, pattern, turns, *file_counts, *file_speaker_counts)
                : count_exactly(masked, pattern, turns, *file_counts, *file_speaker_counts,
                                file_spans ? &*file_spans : nullptr, record ? &*record : nullptr);
        if (!counted) {
            return false;
        }
        analysis = FileAnalysis{std::move(file_counts), std::move(file_speaker_counts)};
        if (!retain_match_spans) {
            reusable_file_analysis.emplace(masked, analysis);
        }
    }

    // Merge the file into the run.
    add_counts(word_counts, *analysis.counts);
    const QString &file_name = rows.file_name;
    QSet<QString> file_speaker_names(codes.begin(), codes.end());
    indexed_speaker_names.unite(file_speaker_names);
    indexed_file_counts.insert_or_assign(file_name, analysis.counts);
    indexed_file_speakers.insert_or_assign(file_name, std::move(file_speaker_names));
    indexed_file_speaker_counts.insert_or_assign(file_name, analysis.speaker_counts);

    if (record) {
        record->text = source_text;
        record->line_starts.reserve(line_lengths.size());
        size_t line_offset = 0;
        for (size_t length : line_lengths) {
            record->line_starts.push_back(offset32(line_offset));
            line_offset += length + 1;
        }
        for (const detail::RowRun &run : rows.runs) {
            for (size_t row = run.begin; row < run.end; ++row) {
                record->line_numbers.push_back(run.segment->line_number[row]);
            }
        }
        for (const SpeakerCodeSpan &match : matches) {
            record->speaker_starts.push_back(offset32(match.start));
            record->speaker_names.append(
                masked.to_qstring(match.inner_start(), match.inner_end() - match.inner_start()));
        }
        word_source_cache.insert_or_assign(file_name, std::make_shared<const ConcordanceSourceRecord>(std::move(*record)));
    }

    if (file_spans) {
        for (auto &entry : *file_spans) {
            word_file_candidates[entry.first].push_back(file_name);
            word_match_spans[entry.first].insert_or_assign(file_name, std::move(entry.second));
        }
    } else {
        add_candidates(*analysis.counts, file_name);
    }
    return report_file_progress(file_position);
}

bool WordListRun::count_exactly(const CodePointText &masked, const WordPattern &pattern,
                                const std::vector<TurnSegment> &turns, CountMap &file_counts,
                                SpeakerCountMap &file_speaker_counts, OrderedMap<Unit, SpanArray> *file_spans,
                                ConcordanceSourceRecord *record)
{
    bool cancelled = false;
    Unit unit;
    for (const TurnSegment &turn : turns) {
        size_t token_position = 0;
        CountMap *speaker_counts = nullptr;
        pattern.for_each(
            masked,
            [&](const TokenMatch &token) {
                if (token_position++ % 512 == 0) {
                    if (owner_.finish_cancelled_word_list_work()) {
                        cancelled = true;
                        return false;
                    }
                    owner_.yield_processor();
                }
                if (record) {
                    record->token_starts.push_back(offset32(token.start));
                    record->token_ends.push_back(offset32(token.end));
                }
                text_processing::normalize_token_into(masked, token, settings_.word_list_case_sensitive, unit);
                if (unit.empty() ||
                    detail::dropped_by_number_filter(unit, settings_.include_numbers, settings_.include_alphanumeric)) {
                    return true;
                }
                ++file_counts[unit];
                if (turn.speaker) {
                    // A speaker gets an entry with its first counted word.
                    if (!speaker_counts) {
                        speaker_counts = &file_speaker_counts[*turn.speaker];
                    }
                    ++(*speaker_counts)[unit];
                }
                if (file_spans) {
                    SpanArray &spans = (*file_spans)[unit];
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
}

bool WordListRun::count_fast(const CodePointText &masked, const WordPattern &pattern,
                             const std::vector<TurnSegment> &turns, CountMap &file_counts,
                             SpeakerCountMap &file_speaker_counts)
{
    // One pattern pass per speaker, counting distinct raw tokens; each distinct token is
    // normalised once. Speakers come in the order of their first turn, the text before the
    // first code as a speaker of its own.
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
    return masked.visit([&](const auto &units) {
        using Unit32 = std::remove_cv_t<std::remove_reference_t<decltype(*units.begin())>>;
        std::u32string raw;
        Unit normalised;
        for (size_t s = 0; s < speakers.size(); ++s) {
            OrderedMap<RawToken<Unit32>, std::int64_t, RawTokenHash> raw_counts;
            for (const TurnSegment *turn : fragments[s]) {
                pattern.for_each_units(
                    units, [&](const TokenMatch &token) { ++raw_counts[RawToken<Unit32>{units.data + token.start, token.size()}]; },
                    turn->start, turn->end);
            }
            CountMap normalized_counts;
            for (const auto &entry : raw_counts) {
                raw.assign(entry.first.data, entry.first.data + entry.first.size);
                text_processing::normalize_word_into(raw, settings_.word_list_case_sensitive, normalised);
                if (!normalised.empty()) {
                    normalized_counts[normalised] += entry.second;
                }
            }
            add_counts(file_counts, normalized_counts);
            if (speakers[s] && !normalized_counts.empty()) {
                add_counts(file_speaker_counts[*speakers[s]], normalized_counts);
            }
            if (owner_.finish_cancelled_word_list_work()) {
                return false;
            }
            owner_.yield_processor();
        }
        return true;
    });
}

bool WordListRun::report_file_progress(std::int64_t file_position)
{
    const int progress = detail::scan_progress(file_position, file_total);
    if (progress >= last_progress + owner_._analysis_progress_step()) {
        owner_.emit_word_list_progress(progress);
        last_progress = progress;
    }
    if (owner_.finish_cancelled_word_list_work()) {
        return false;
    }
    owner_.yield_processor();
    return true;
}

void WordListRun::add_candidates(const CountMap &file_counts, const QString &file_name)
{
    for (const auto &entry : file_counts) {
        word_file_candidates[entry.first].push_back(file_name);
    }
}

// --- segment scan -------------------------------------------------------------------------

bool WordListRun::scan_segments()
{
    WordListSegmentIterator segments = owner_.iter_word_list_segments_with_sources(
        settings_.file_names_to_search, settings_.speaker_names_to_search);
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
    Unit unit;
    while (have_segment) {
        const QString file_name = segment.file_name;
        ++file_position;
        if (owner_.finish_cancelled_word_list_work()) {
            return false;
        }
        CountMap file_counts;
        do {
            WordListUnitIterator units = owner_.iter_word_list_units_from_segment(segment.text);
            for (;;) {
                size_t taken = 0;
                while (taken < 4096 && units.next(unit)) {
                    ++file_counts[unit];
                    ++taken;
                }
                if (taken == 0) {
                    break;
                }
                if (owner_.finish_cancelled_word_list_work()) {
                    return false;
                }
                owner_.yield_processor();
            }
            // Units cut short by a cancel end the run here, before any further progress.
            if (units.cancelled() && owner_.finish_cancelled_word_list_work()) {
                return false;
            }
            have_segment = segments.next(segment);
        } while (have_segment && segment.file_name == file_name);
        add_counts(word_counts, file_counts);
        add_candidates(file_counts, file_name);
        const int progress = detail::scan_progress(file_position, file_total);
        if (progress >= last_progress + owner_._analysis_progress_step()) {
            owner_.emit_word_list_progress(progress);
            last_progress = progress;
        }
    }
    return true;
}

// --- totals, overview and publication -------------------------------------------------------

void WordListRun::publish()
{
    if (owner_.finish_cancelled_word_list_work()) {
        return;
    }
    const std::int64_t total_words = total_of(word_counts);
    owner_.emit_word_list_progress(72);
    const std::optional<std::vector<detail::SortedEntry>> ordered =
        detail::sort_counts_keyed(owner_, word_counts, settings_.sort_by_freq, 4096);
    if (!ordered) {
        return;
    }
    const int ngram_size = settings_.ngram_size;
    owner_.emit_word_list_progress(78);
    std::optional<std::vector<WordListRow>> rows = detail::build_word_list_rows(owner_, *ordered, total_words);
    if (!rows) {
        return;
    }
    owner_.emit_word_list_progress(86);
    owner_.emit_word_list_progress(90);
    const detail::OverviewFigures figures = detail::overview_figures(word_counts, total_words);

    const bool no_files = !settings_.file_names_to_search || settings_.file_names_to_search->isEmpty();
    const bool no_speakers = !settings_.speaker_names_to_search || settings_.speaker_names_to_search->isEmpty();
    CorpusBaseline baseline;
    if (no_files && no_speakers) {
        baseline = CorpusBaseline{total_words, figures.unique_words};
    } else if (settings_.word_list_corpus_baseline) {
        baseline = *settings_.word_list_corpus_baseline;
    } else {
        const auto [corpus_counts, corpus_total] = owner_.word_counts_for_scope(WordListScope{});
        if (owner_.finish_cancelled_word_list_work()) {
            return;
        }
        baseline = CorpusBaseline{corpus_total, static_cast<std::int64_t>(corpus_counts.size())};
    }

    const std::pair<std::int64_t, std::int64_t> dimensions =
        indexed_scope_dimensions ? *indexed_scope_dimensions
                                 : owner_.word_list_scope_dimensions(settings_.file_names_to_search,
                                                                     settings_.speaker_names_to_search);

    auto payload = std::make_shared<WordListPayload>();
    payload->rows = std::move(*rows);
    payload->headers = QStringList{unit_heading(ngram_size), FREQUENCY_HEADING, PER_THOUSAND_HEADING};
    payload->candidate_files.reserve(word_file_candidates.size());
    for (auto &entry : word_file_candidates) {
        std::vector<QString> &names = entry.second;
        std::sort(names.begin(), names.end(), py::less);
        names.erase(std::unique(names.begin(), names.end()), names.end());
        payload->candidate_files.insert_or_assign(entry.first, QStringList(names.begin(), names.end()));
    }
    if (retain_match_spans) {
        payload->match_spans = std::make_shared<const MatchSpanMap>(std::move(word_match_spans));
    }
    payload->source_cache = std::move(word_source_cache);
    payload->header_tooltips.insert_or_assign(1, FREQUENCY_TOOLTIP);
    payload->header_tooltips.insert_or_assign(2, SCAN_PER_THOUSAND_TOOLTIP);
    payload->properties =
        detail::word_list_properties(figures, baseline, dimensions.first, dimensions.second, ngram_size,
                                     settings_.word_list_case_sensitive, settings_.keep_apostrophe_forms);
    payload->corpus_baseline = baseline;
    payload->baseline_cache_key = settings_.word_list_baseline_cache_key;

    const QStringList word_list = detail::sidebar_slice(*ordered, !settings_.sort_by_freq, owner_._word_list_sidebar_limit());
    if (owner_.finish_cancelled_word_list_work()) {
        return;
    }
    owner_.emit_word_list_progress(100);
    if (owner_.hooks_.word_list_attributes) {
        owner_.hooks_.word_list_attributes(figures.unique_words, total_words, word_list, std::move(payload));
    }
}

}  // namespace veldran::word_list_analysis
