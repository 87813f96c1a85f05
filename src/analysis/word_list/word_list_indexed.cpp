#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_internal.h"

namespace veldran::word_list_analysis {

void WordListAnalysisMixin::_publish_precounted_word_list(const CountMap &word_counts,
                                                          const CandidateFileMap *candidate_files,
                                                          std::shared_ptr<const MatchSpanMap> match_spans,
                                                          const SourceCache *source_cache, std::int64_t file_count,
                                                          std::int64_t speaker_count, std::int64_t corpus_total,
                                                          std::int64_t corpus_unique,
                                                          analysis_index::CorpusWordIndexPtr word_count_index)
{
    if (finish_cancelled_word_list_work()) {
        return;
    }
    std::vector<detail::CountRef> counts;
    counts.reserve(word_counts.size());
    detail::CountSummary summary;
    for (const auto &entry : word_counts) {
        counts.push_back(detail::CountRef{&entry.first, entry.second});
        summary.add(entry.first, entry.second);
    }
    emit_word_list_progress(72);
    const std::optional<detail::SortedCounts> ordered =
        detail::sort_counts_keyed(*this, counts, settings_.sort_by_freq, 4096);
    if (!ordered) {
        return;
    }
    emit_word_list_progress(78);
    std::optional<WordListRows> rows = detail::build_word_list_rows(*this, *ordered, summary.total);
    if (!rows) {
        return;
    }
    emit_word_list_progress(90);
    const detail::OverviewFigures figures = detail::overview_figures(summary);

    auto payload = std::make_shared<WordListPayload>();
    payload->rows = std::move(*rows);
    payload->headers = QStringList{WORD_HEADING, FREQUENCY_HEADING, PER_THOUSAND_HEADING};
    if (candidate_files) {
        payload->candidate_files = CandidateFileMap(*candidate_files);
    }
    payload->match_spans = std::move(match_spans);
    if (source_cache) {
        payload->source_cache = SourceCache(*source_cache);
    }
    payload->header_tooltips.insert_or_assign(1, FREQUENCY_TOOLTIP);
    payload->header_tooltips.insert_or_assign(2, INDEXED_PER_THOUSAND_TOOLTIP);
    const CorpusBaseline baseline{corpus_total, corpus_unique};
    payload->properties =
        detail::word_list_properties(figures, baseline, file_count, speaker_count, 1,
                                     settings_.word_list_case_sensitive, settings_.keep_apostrophe_forms);
    payload->corpus_baseline = baseline;
    payload->baseline_cache_key = settings_.word_list_baseline_cache_key;
    payload->word_count_index = std::move(word_count_index);

    const QStringList word_list = detail::sidebar_slice(*ordered, !settings_.sort_by_freq, _word_list_sidebar_limit());
    if (finish_cancelled_word_list_work()) {
        return;
    }
    emit_word_list_progress(100);
    if (hooks_.word_list_attributes) {
        hooks_.word_list_attributes(figures.unique_words, figures.total_words, word_list, std::move(payload));
    }
}

}  // namespace veldran::word_list_analysis
