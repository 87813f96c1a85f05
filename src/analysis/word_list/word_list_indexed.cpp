#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_internal.h"

#include "analysis/index/word_index_queries.h"
#include "analysis/sequences/speaker_statistics.h"

#include <mutex>
#include <string_view>

namespace veldran::word_list_analysis {

bool WordListAnalysisMixin::_process_indexed_word_list()
{
    namespace index = analysis_index;
    const index::CorpusWordIndexPtr word_index = _available_word_count_index();
    if (!word_index) {
        return false;
    }
    const std::optional<QStringList> speakers =
        speaker_statistics::normalize_speaker_scope_names(settings_.speaker_names_to_search);
    if (speakers && speakers->contains(QString(QLatin1String("")))) {
        return false;
    }
    if (settings_.ngram_size != 1) {
        return false;
    }
    index::SpeakerNameList speaker_names;
    if (speakers && !speakers->isEmpty()) {
        speaker_names.emplace();
        for (const QString &speaker : *speakers) {
            speaker_names->push_back(code_points_of(speaker));
        }
    }
    if (!index::supports(*word_index, settings_.word_list_baseline_cache_key.value_or(index::CacheKey()),
                         speaker_names)) {
        return false;
    }
    index::FileNameList file_names;
    if (settings_.file_names_to_search && !settings_.file_names_to_search->isEmpty()) {
        file_names.emplace(settings_.file_names_to_search->begin(), settings_.file_names_to_search->end());
    }

    index::ScopeAnalysis analysis;
    UnitMatchSpansPtr match_spans;
    index::ByName<index::SourceRecordPtr> sources;
    index::WordTablePtr words;
    index::CorpusTotalsPtr totals;
    {
        // Saving and compaction on other threads take the same lock; the three queries see
        // one state of the index. The corpus totals are that state's snapshot, which an
        // edit replaces rather than changes, so they agree with the counts read here.
        const std::lock_guard<std::recursive_mutex> lock(word_index->lock());
        // A text's counts that wait in the index's file are gone when the file is removed
        // or rewritten under the window (another window's save): the corpus is still here,
        // and counting it gives the list, where refusing would refuse every text's and
        // speaker's list until the corpus next changed.
        try {
            analysis = index::analysis_for_scope(*word_index, file_names, speaker_names);
        } catch (const index::ValueError &error) {
            if (std::string_view(error.what()) != index::SCOPE_NOT_LOADED_MESSAGE) {
                throw;
            }
            return false;
        }
        if (!speaker_names) {
            // Read word by word when a concordance asks: copying every word's spans here
            // would cost more than the list itself.
            match_spans = indexed_match_spans(word_index, file_names);
            sources = index::source_cache_for(*word_index, file_names);
        }
        words = word_index->word_table();
        totals = word_index->corpus_totals();
    }
    emit_word_list_progress(70);

    CountMap counts;
    counts.reserve(analysis.counts->size());
    for (const auto &[word, count] : *analysis.counts) {
        counts.insert_or_assign(std::u32string(words->word(word)), count);
    }
    // Read word by word when a concordance asks, like the spans: a map of texts to lists
    // of names for every word would cost more than the list itself.
    UnitCandidateFilesPtr candidates = indexed_candidate_files(word_index, std::move(analysis.candidates));
    _publish_precounted_word_list(counts, std::move(candidates), std::move(match_spans), &sources, analysis.file_count,
                                  analysis.speaker_count, totals->total, totals->unique(), word_index);
    return true;
}

void WordListAnalysisMixin::_publish_precounted_word_list(
    const CountMap &word_counts, UnitCandidateFilesPtr candidate_files, UnitMatchSpansPtr match_spans,
    const SourceCache *source_cache, std::int64_t file_count, std::int64_t speaker_count, std::int64_t corpus_total,
    std::int64_t corpus_unique, analysis_index::CorpusWordIndexPtr word_count_index)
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
    payload->candidate_files = candidate_files ? std::move(candidate_files) : held_candidate_files({});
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
    payload->rows_in_word_order = !settings_.sort_by_freq;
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
