/*
 * Counts the units of two scopes and publishes one row for each unit found in either, with its
 * frequencies, its rates per thousand and the difference between those rates. The counts share one
 * source of unit numbers, so they can be spread into arrays indexed by number and merged without
 * comparing texts. The merged units are sorted by folded text before the rows are built.
 * Cancellation is tested between the counting stages, in the row loop and just before publishing,
 * and a cancelled run returns without calling the hook, so no partial result leaves it.
 */
#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_internal.h"

#include "base/python_number.h"

#include <algorithm>
#include <deque>

namespace veldran::word_list_analysis {
namespace {

// The folded text is borrowed: it points at the table's own unit when folding changes nothing,
// otherwise into the local store of folds. An entry is valid only while both are alive.
struct VocabularyEntry {
    detail::UnitId id = 0;
    const Unit *folded = nullptr;
};

// A scope without units has total 0 and gets rate 0.0 instead of a division by zero. For example,
// 3 occurrences in 1500 units give 2.0.
double rate_per_thousand(std::int64_t frequency, std::int64_t total)
{
    return total == 0 ? 0.0 : static_cast<double>(frequency) * 1000.0 / static_cast<double>(total);
}

// Both placeholders are filled in one call, so a percent marker inside a key is not substituted
// again. Scope letter "a" and key "x" give "comparison_a_x".
void add_statistics(PropertyMap &properties, const QString &letter, const ScopeStatistics &statistics)
{
    for (const auto &[key, value] : statistics.entries()) {
        properties.insert_or_assign(QStringLiteral("comparison_%1_%2").arg(letter, key), value);
    }
}

}  // namespace

void WordListAnalysisMixin::process_word_comparison()
{
    emit_word_list_progress(1);
    if (finish_cancelled_word_list_work()) {
        return;
    }
    // A scope that is not set becomes the default one, the same value that is counted further down
    // to stand for the whole corpus.
    const WordListScope scope_a = settings_.comparison_scope_a.value_or(WordListScope{});
    const WordListScope scope_b = settings_.comparison_scope_b.value_or(WordListScope{});
    const WordListScopeKey key_a = word_list_scope_key(scope_a);
    const WordListScopeKey key_b = word_list_scope_key(scope_b);

    // Both scopes and the corpus are counted under one table of units, so a unit has one
    // number in all three.
    const std::shared_ptr<detail::UnitSource> source = new_unit_source();
    const detail::UnitSource &table = *source;
    const detail::ScopeCounts counted_a = detail::count_scope_units(*this, scope_a, source);
    if (finish_cancelled_word_list_work()) {
        return;
    }
    detail::ScopeCounts own_b;
    // Equal keys mean equal counts, so B then points at A's result and the second count is
    // skipped. Otherwise it points at own_b, which is declared outside the branch to outlive it.
    const detail::ScopeCounts *counted_b = &counted_a;
    if (key_b != key_a) {
        own_b = detail::count_scope_units(*this, scope_b, source);
        counted_b = &own_b;
        if (finish_cancelled_word_list_work()) {
            return;
        }
    }
    const std::int64_t total_a = counted_a.total;
    const std::int64_t total_b = counted_b->total;
    emit_word_list_progress(18);

    CorpusBaseline baseline;
    // The baseline takes the cheapest source first: a scope just counted that is the whole corpus,
    // then the figures in the settings, and only then a count of its own. The number of distinct
    // units is the length of the count list.
    if (key_a.is_whole_corpus()) {
        baseline = CorpusBaseline{total_a, static_cast<std::int64_t>(counted_a.counts.size())};
    } else if (key_b.is_whole_corpus()) {
        baseline = CorpusBaseline{total_b, static_cast<std::int64_t>(counted_b->counts.size())};
    } else if (settings_.word_list_corpus_baseline) {
        baseline = *settings_.word_list_corpus_baseline;
    } else {
        const detail::ScopeCounts corpus = detail::count_scope_units(*this, WordListScope{}, source);
        if (finish_cancelled_word_list_work()) {
            return;
        }
        baseline = CorpusBaseline{corpus.total, static_cast<std::int64_t>(corpus.counts.size())};
    }

    // The baseline is captured by reference, so this may be called only once it has been filled
    // in. Both scopes are measured against the same corpus figures.
    const auto statistics_of = [&](const WordListScope &scope, const detail::ScopeCounts &counted) {
        const auto [files, speakers] = word_list_scope_dimensions(scope.file_names, scope.speaker_names);
        return detail::scope_statistics(detail::summarise(counted.counts, table), counted.total, files, speakers,
                                        baseline.total, baseline.unique);
    };
    const ScopeStatistics statistics_a = statistics_of(scope_a, counted_a);
    const ScopeStatistics statistics_b = statistics_of(scope_b, *counted_b);

    // Units of either scope, by case folding; units that fold alike by their own code
    // points, so that the order (and every export of it) is the same on every run.
    std::vector<std::int64_t> frequency_a(table.size(), 0);
    // The arrays are sized only after the last count, because counting adds units to the shared
    // table and each number must fall inside them. A unit missing from a scope keeps frequency 0.
    std::vector<std::int64_t> frequency_b(table.size(), 0);
    for (const auto &entry : counted_a.counts) {
        frequency_a[entry.first] = entry.second;
    }
    for (const auto &entry : counted_b->counts) {
        frequency_b[entry.first] = entry.second;
    }
    // A deque leaves its elements in place when it grows at the end. In a vector, a reallocation
    // would leave the folded pointers of earlier entries dangling.
    std::deque<Unit> folds;
    std::vector<VocabularyEntry> vocabulary;
    vocabulary.reserve(counted_a.counts.size() + counted_b->counts.size());
    const auto add_to_vocabulary = [&](detail::UnitId id) {
        const Unit &unit = table.unit(id);
        const Unit *folded = &unit;
        if (detail::fold_may_change(unit)) {
            Unit unit_fold = detail::fold(unit);
            if (unit_fold != unit) {
                folded = &folds.emplace_back(std::move(unit_fold));
            }
        }
        vocabulary.push_back(VocabularyEntry{id, folded});
    };
    for (const auto &entry : counted_a.counts) {
        add_to_vocabulary(entry.first);
    }
    for (const auto &entry : counted_b->counts) {
        // A nonzero frequency in A means the first loop has already added the unit, so it gets one
        // row, not two. When B shares A's counts, this loop adds nothing.
        if (frequency_a[entry.first] == 0) {
            add_to_vocabulary(entry.first);
        }
    }
    // "Apple" and "apple" fold alike, so the second comparison decides and puts "Apple" first, as
    // U+0041 comes before U+0061. Distinct numbers have distinct texts, so no two entries tie.
    std::sort(vocabulary.begin(), vocabulary.end(), [&](const VocabularyEntry &a, const VocabularyEntry &b) {
        const int folded = a.folded->compare(*b.folded);
        return folded != 0 ? folded < 0 : table.unit(a.id) < table.unit(b.id);
    });
    if (finish_cancelled_word_list_work()) {
        return;
    }

    const int ngram_size = settings_.ngram_size;
    const QStringList headers = {unit_heading(ngram_size),      QStringLiteral("A frequency"),
                                 QStringLiteral("A per 1,000"), QStringLiteral("B frequency"),
                                 QStringLiteral("B per 1,000"), QStringLiteral("A \u2212 B")};
    emit_word_list_progress(30);

    const std::int64_t row_total = std::max<std::int64_t>(1, static_cast<std::int64_t>(vocabulary.size()));
    int last_progress = 30;
    WordListRows rows(6);
    rows.reserve(vocabulary.size());
    for (size_t index = 0; index < vocabulary.size(); ++index) {
        const auto n = static_cast<std::int64_t>(index + 1);
        // Testing on every 256th row keeps the cost low while a long list can still be cancelled
        // and other threads get a turn. The rows built so far are simply dropped on return.
        if (n % 256 == 0) {
            if (finish_cancelled_word_list_work()) {
                return;
            }
            yield_processor();
        }
        const VocabularyEntry &entry = vocabulary[index];
        const std::int64_t in_a = frequency_a[entry.id];
        const std::int64_t in_b = frequency_b[entry.id];
        const double rate_a = rate_per_thousand(in_a, total_a);
        const double rate_b = rate_per_thousand(in_b, total_b);
        const double difference = rate_a - rate_b;
        // The cells go in one after another, so these six appends must keep the order and number
        // of the headers. With 3 of 1500 in A and 7 of 2000 in B, the rates are 2.0 and 3.5 and
        // the difference is -1.5.
        rows.append(detail::unit_cell(table.unit(entry.id), *entry.folded));
        rows.append(detail::frequency_cell(in_a));
        rows.append(detail::rate_cell(rate_a));
        rows.append(detail::frequency_cell(in_b));
        rows.append(detail::rate_cell(rate_b));
        // The text is rounded to two decimals, while the value beside it keeps the unrounded
        // difference.
        rows.append(WordListCell{QString::fromStdString(py::format_fixed(difference, 2, true)), QVariant(difference)});
        // Rows cover the range from 30 to 90: at row 500 of 1000 this is 30 + 30 = 60. It is
        // reported only after advancing by at least one step since the last report.
        const int progress =
            30 + static_cast<int>(py::round_half_even(static_cast<double>(n) * 60.0 / static_cast<double>(row_total)));
        if (progress >= last_progress + _analysis_progress_step()) {
            emit_word_list_progress(progress);
            last_progress = progress;
        }
    }
    // Without rows the loop never reports, so the end of its range is reported here.
    if (vocabulary.empty()) {
        emit_word_list_progress(90);
    }

    const QString label_a = scope_a.label.value_or(QStringLiteral("Scope A"));
    const QString label_b = scope_b.label.value_or(QStringLiteral("Scope B"));
    auto payload = std::make_shared<WordComparisonPayload>();
    payload->rows = std::move(rows);
    payload->headers = headers;
    // The key is the zero-based column of the difference and has to follow it if the headers are
    // reordered.
    payload->header_tooltips.insert_or_assign(5, COMPARISON_DIFFERENCE_TOOLTIP);
    PropertyMap &properties = payload->properties;
    properties.insert_or_assign(QStringLiteral("word_list_comparison"), QVariant(true));
    properties.insert_or_assign(QStringLiteral("word_list_ngram_size"), QVariant(ngram_size));
    properties.insert_or_assign(QStringLiteral("comparison_total_a"), QVariant(static_cast<qlonglong>(total_a)));
    properties.insert_or_assign(QStringLiteral("comparison_total_b"), QVariant(static_cast<qlonglong>(total_b)));
    add_statistics(properties, QStringLiteral("a"), statistics_a);
    add_statistics(properties, QStringLiteral("b"), statistics_b);
    properties.insert_or_assign(QStringLiteral("comparison_label_a"), QVariant(label_a));
    properties.insert_or_assign(QStringLiteral("comparison_label_b"), QVariant(label_b));
    payload->corpus_baseline = baseline;
    payload->baseline_cache_key = settings_.word_list_baseline_cache_key;

    if (finish_cancelled_word_list_work()) {
        return;
    }
    emit_word_list_progress(100);
    // The hook is optional. The payload is moved into the call, so it must not be used afterwards.
    if (hooks_.word_comparison_attributes) {
        hooks_.word_comparison_attributes(label_a, label_b, total_a, total_b, std::move(payload));
    }
}

}  // namespace veldran::word_list_analysis
