/*
 * Measures one word list scope, a choice of files or speakers: how often each unit occurs, how
 * many files and speakers it covers, and a key to compare it by. Counting pulls segments through a
 * unit iterator into a counter, whose keys a shared UnitSource turns back into text, so counts and
 * source must stay together until then. Files and speakers come from a separate pass over the
 * corpus table. The statistics join that pass with counts the caller supplies.
 */
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_counting.h"
#include "analysis/word_list/word_list_internal.h"

#include "analysis/sequences/speaker_statistics.h"
#include "base/python_text.h"

#include <QHash>

#include <algorithm>

namespace veldran::word_list_analysis {
namespace {

// Case-folded speaker codes, memoised: rows repeat the same few codes many times.
class FoldedCodes {
public:
    // The reference points into the memo, and a later call may insert and rehash, so use it before
    // calling again.
    const QString &operator()(const QString &code)
    {
        auto found = memo_.find(code);
        if (found == memo_.end()) {
            found = memo_.insert(code, detail::fold(code));
        }
        return *found;
    }

private:
    QHash<QString, QString> memo_;
};

// The attributed speakers of one row: absent and empty codes carry no speaker; codes of
// spaces do.
template <typename F>
void for_each_speaker_value(const QStringList &codes, F &&f)
{
    for (const QString &code : codes) {
        if (!code.isEmpty()) {
            f(code);
        }
    }
}

}  // namespace

// Returns the file count, then the speaker count. With speakers selected, a row needs at least one
// selected code to be kept; without a selection, a row that has no code still counts its file.
std::pair<std::int64_t, std::int64_t> WordListAnalysisMixin::word_list_scope_dimensions(
    const std::optional<QStringList> &file_names, const std::optional<QStringList> &speaker_names)
{
    const std::optional<QStringList> speakers = speaker_statistics::normalize_speaker_scope_names(speaker_names);
    const QSet<QString> selected = speakers ? detail::folded_speaker_set(*speakers) : QSet<QString>();

    std::optional<std::int64_t> no_speaker_file_count;
    // The row pass below skips empty codes and so cannot match this choice. The files are counted
    // from the segments instead, and that number replaces kept_files at the end.
    if (selected.contains(QString(QLatin1String("")))) {
        // The files that yield text for the selection, turns and unattributed text alike.
        QSet<QString> files;
        WordListSegmentIterator segments = iter_word_list_segments_with_sources(file_names, speakers);
        SourcedSegment segment;
        while (segments.next(segment)) {
            files.insert(segment.file_name);
        }
        no_speaker_file_count = files.size();
    }

    const std::optional<QSet<QString>> only_files = detail::file_filter(file_names);
    const CorpusTable &table = settings_.org_df ? *settings_.org_df : *empty_corpus_table();
    FoldedCodes folded;
    QSet<QString> kept_files;
    QSet<QString> present;
    size_t kept_rows = 0;
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        if (only_files && !only_files->contains(segment->file_name)) {
            continue;
        }
        for (size_t row = 0; row < segment->size(); ++row) {
            const QStringList &codes = segment->speaker_name(row);
            if (!selected.isEmpty()) {
                bool chosen = false;
                for_each_speaker_value(
                    codes, [&](const QString &code) { chosen = chosen || selected.contains(folded(code)); });
                if (!chosen) {
                    continue;
                }
            }
            // The post-increment makes the 1st, 513th and 1025th kept rows check for cancellation
            // and yield. A cancelled pass returns zeros rather than partial counts.
            if (kept_rows++ % 512 == 0) {
                if (finish_cancelled_word_list_work()) {
                    return {0, 0};
                }
                yield_processor();
            }
            kept_files.insert(segment->file_name);
            // Every code of a kept row goes in, selected or not: a row coded A and B, kept for A,
            // adds both, and the final count then takes just A.
            for_each_speaker_value(codes, [&](const QString &code) { present.insert(folded(code)); });
        }
    }

    std::int64_t speaker_count = 0;
    if (selected.isEmpty()) {
        speaker_count = present.size();
    } else {
        // Only selected speakers present in the scope count, the no-speaker choice or not;
        // the empty code is never an attributed speaker.
        for (const QString &code : selected) {
            speaker_count += present.contains(code) ? 1 : 0;
        }
    }
    const std::int64_t file_count = no_speaker_file_count ? *no_speaker_file_count : kept_files.size();
    return {file_count, speaker_count};
}

namespace detail {

// The keys in the result have meaning only through `source`, so the caller has to keep the one it
// passed in to resolve them.
ScopeCounts count_scope_units(WordListAnalysisMixin &owner, const WordListScope &scope,
                              const std::shared_ptr<UnitSource> &source)
{
    UnitCounter counter;
    WordListScopeUnitIterator units(
        owner, owner.iter_word_list_segments_with_sources(scope.file_names, scope.speaker_names), source);
    const ChunkedCount counted = count_in_chunks(owner, units, counter);
    return ScopeCounts{counter.take(), counted.counted};
}

// Resolves each key just as it is added, without building a map keyed by text.
CountSummary summarise(const UnitCounts &counts, const UnitSource &source)
{
    CountSummary summary;
    for (const auto &entry : counts) {
        summary.add(source.unit(entry.first), entry.second);
    }
    return summary;
}

}  // namespace detail

std::pair<CountMap, std::int64_t> WordListAnalysisMixin::word_counts_for_scope(const WordListScope &scope)
{
    const std::shared_ptr<detail::UnitSource> source = new_unit_source();
    const detail::ScopeCounts counted = detail::count_scope_units(*this, scope, source);
    CountMap counts;
    counts.reserve(counted.counts.size());
    for (const auto &entry : counted.counts) {
        // `source` is local, so the keys are turned into text before the map leaves this method.
        counts.insert_or_assign(source->unit(entry.first), entry.second);
    }
    return {std::move(counts), counted.total};
}

// Scopes that differ only in the order of names or the case of speaker codes get equal keys; file
// names keep their case. An absent list and an empty one both leave an empty list. Duplicates
// stay: B, a, A becomes a, a, b.
WordListScopeKey WordListAnalysisMixin::word_list_scope_key(const WordListScope &scope)
{
    WordListScopeKey key;
    if (scope.file_names) {
        key.file_names = *scope.file_names;
    }
    if (scope.speaker_names) {
        for (const QString &speaker : *scope.speaker_names) {
            key.speaker_names.append(detail::fold(speaker));
        }
    }
    // Sorting has to follow folding, which can change the order: with capitals sorted first, the
    // pair B, a would end as b, a, but the pair b, A as a, b.
    std::sort(key.file_names.begin(), key.file_names.end(), py::less);
    std::sort(key.speaker_names.begin(), key.speaker_names.end(), py::less);
    return key;
}

// `counts` and `total` should describe this same `scope`, as word_counts_for_scope returns them;
// the total is taken as given, not summed again.
ScopeStatistics WordListAnalysisMixin::word_list_statistics_for_scope(const WordListScope &scope,
                                                                      const CountMap &counts, std::int64_t total,
                                                                      std::int64_t corpus_total,
                                                                      std::int64_t corpus_unique)
{
    detail::CountSummary summary;
    for (const auto &entry : counts) {
        summary.add(entry.first, entry.second);
    }
    const auto [files, speakers] = word_list_scope_dimensions(scope.file_names, scope.speaker_names);
    return detail::scope_statistics(summary, total, files, speakers, corpus_total, corpus_unique);
}

}  // namespace veldran::word_list_analysis
