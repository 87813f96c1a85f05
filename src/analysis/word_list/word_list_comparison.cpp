#include "analysis/word_list/word_list_analysis.h"
#include "analysis/word_list/word_list_internal.h"

#include "base/python_number.h"

#include <algorithm>

namespace veldran::word_list_analysis {
namespace {

struct VocabularyEntry {
    const Unit *unit = nullptr;
    Unit folded;
};

double rate_per_thousand(std::int64_t frequency, std::int64_t total)
{
    return total == 0 ? 0.0 : static_cast<double>(frequency) * 1000.0 / static_cast<double>(total);
}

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
    const WordListScope scope_a = settings_.comparison_scope_a.value_or(WordListScope{});
    const WordListScope scope_b = settings_.comparison_scope_b.value_or(WordListScope{});
    const WordListScopeKey key_a = word_list_scope_key(scope_a);
    const WordListScopeKey key_b = word_list_scope_key(scope_b);

    const auto [counts_a, total_a] = word_counts_for_scope(scope_a);
    if (finish_cancelled_word_list_work()) {
        return;
    }
    CountMap own_counts_b;
    std::int64_t total_b = total_a;
    const CountMap *counts_b = &counts_a;
    if (key_b != key_a) {
        std::tie(own_counts_b, total_b) = word_counts_for_scope(scope_b);
        counts_b = &own_counts_b;
        if (finish_cancelled_word_list_work()) {
            return;
        }
    }
    emit_word_list_progress(18);

    CorpusBaseline baseline;
    if (key_a.is_whole_corpus()) {
        baseline = CorpusBaseline{total_a, static_cast<std::int64_t>(counts_a.size())};
    } else if (key_b.is_whole_corpus()) {
        baseline = CorpusBaseline{total_b, static_cast<std::int64_t>(counts_b->size())};
    } else if (settings_.word_list_corpus_baseline) {
        baseline = *settings_.word_list_corpus_baseline;
    } else {
        const auto [corpus_counts, corpus_total] = word_counts_for_scope(WordListScope{});
        if (finish_cancelled_word_list_work()) {
            return;
        }
        baseline = CorpusBaseline{corpus_total, static_cast<std::int64_t>(corpus_counts.size())};
    }

    const ScopeStatistics statistics_a =
        word_list_statistics_for_scope(scope_a, counts_a, total_a, baseline.total, baseline.unique);
    const ScopeStatistics statistics_b =
        word_list_statistics_for_scope(scope_b, *counts_b, total_b, baseline.total, baseline.unique);

    // Units of either scope, by case folding; units that fold alike by their own code
    // points, so that the order (and every export of it) is the same on every run.
    std::vector<VocabularyEntry> vocabulary;
    vocabulary.reserve(counts_a.size() + counts_b->size());
    for (const auto &entry : counts_a) {
        vocabulary.push_back(VocabularyEntry{&entry.first, detail::fold(entry.first)});
    }
    for (const auto &entry : *counts_b) {
        if (!counts_a.contains(entry.first)) {
            vocabulary.push_back(VocabularyEntry{&entry.first, detail::fold(entry.first)});
        }
    }
    std::sort(vocabulary.begin(), vocabulary.end(), [](const VocabularyEntry &a, const VocabularyEntry &b) {
        return a.folded != b.folded ? a.folded < b.folded : *a.unit < *b.unit;
    });
    if (finish_cancelled_word_list_work()) {
        return;
    }

    const int ngram_size = settings_.ngram_size;
    const QStringList headers = {unit_heading(ngram_size),   QStringLiteral("A frequency"),
                                 QStringLiteral("A per 1,000"), QStringLiteral("B frequency"),
                                 QStringLiteral("B per 1,000"), QStringLiteral("A \u2212 B")};
    emit_word_list_progress(30);

    const std::int64_t row_total = std::max<std::int64_t>(1, static_cast<std::int64_t>(vocabulary.size()));
    int last_progress = 30;
    std::vector<WordListRow> rows;
    rows.reserve(vocabulary.size());
    for (size_t index = 0; index < vocabulary.size(); ++index) {
        const auto n = static_cast<std::int64_t>(index + 1);
        if (n % 256 == 0) {
            if (finish_cancelled_word_list_work()) {
                return;
            }
            yield_processor();
        }
        const VocabularyEntry &entry = vocabulary[index];
        const std::int64_t frequency_a = counts_a.value(*entry.unit, 0);
        const std::int64_t frequency_b = counts_b->value(*entry.unit, 0);
        const double rate_a = rate_per_thousand(frequency_a, total_a);
        const double rate_b = rate_per_thousand(frequency_b, total_b);
        const double difference = rate_a - rate_b;
        rows.push_back(WordListRow{
            detail::unit_cell(*entry.unit, entry.folded), detail::frequency_cell(frequency_a),
            detail::rate_cell(rate_a), detail::frequency_cell(frequency_b), detail::rate_cell(rate_b),
            WordListCell{QString::fromStdString(py::format_fixed(difference, 2, true)), QVariant(difference)}});
        const int progress = 30 + static_cast<int>(py::round_half_even(static_cast<double>(n) * 60.0 /
                                                                        static_cast<double>(row_total)));
        if (progress >= last_progress + _analysis_progress_step()) {
            emit_word_list_progress(progress);
            last_progress = progress;
        }
    }
    if (vocabulary.empty()) {
        emit_word_list_progress(90);
    }

    const QString label_a = scope_a.label.value_or(QStringLiteral("Scope A"));
    const QString label_b = scope_b.label.value_or(QStringLiteral("Scope B"));
    auto payload = std::make_shared<WordComparisonPayload>();
    payload->rows = std::move(rows);
    payload->headers = headers;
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
    if (hooks_.word_comparison_attributes) {
        hooks_.word_comparison_attributes(label_a, label_b, total_a, total_b, std::move(payload));
    }
}

}  // namespace veldran::word_list_analysis
