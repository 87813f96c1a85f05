#pragma once

// What the statistics run needs of the rest of the window beyond the shared context: the
// corpus it reads, the one heavy-operation slot it waits for, the word-count caches it
// fills, the test seam that builds its worker, and the showing of its result (the page's
// parts the run updates itself are the area's own).

#include "analysis/corpus/corpus_table.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace veldran {
class CorpusStatisticsWorker;
struct CorpusStatisticsRecord;
namespace analysis_index {
class CorpusWordIndex;
}
}  // namespace veldran

class StatisticsHost {
public:
    StatisticsHost() = default;
    StatisticsHost(const StatisticsHost &) = delete;
    StatisticsHost &operator=(const StatisticsHost &) = delete;
    virtual ~StatisticsHost();

    // The corpus as the window holds it now, its revision and the apostrophe rule.
    virtual veldran::CorpusTablePtr statistics_corpus_table() const = 0;
    virtual int statistics_corpus_revision() const = 0;
    virtual bool statistics_keep_apostrophe_forms() const = 0;
    // No analysis starts or reports once the window has begun to close.
    virtual bool statistics_analyses_shut_down() const = 0;
    virtual bool statistics_heavy_operations_shutting_down() const = 0;

    // The heavy-operation slot, under the statistics run's own key and label.
    virtual bool statistics_run_queued() const = 0;
    virtual void withdraw_queued_statistics_run() = 0;
    // True when the slot is claimed now; otherwise `starter` waits for it.
    virtual bool claim_statistics_run(std::function<bool()> starter) = 0;
    virtual void release_statistics_run() = 0;

    // Builds the run's worker; a test subclass may hand out one it controls.
    virtual veldran::CorpusStatisticsWorker *new_corpus_statistics_worker(const veldran::CorpusTablePtr &rows,
                                                                          int revision, bool keep_apostrophe_forms) = 0;
    // The word index a run built, kept for the word list's later runs.
    virtual void keep_statistics_word_index(const std::shared_ptr<veldran::analysis_index::CorpusWordIndex> &index) = 0;

    // The share bars' track, fill and ink in the page's theme; none before the first theme.
    virtual std::optional<std::array<QColor, 3>> statistics_percentage_colours() const = 0;
    // The page's view tabs (text files, speakers), which the window reaches too; null
    // before the page is built.
    virtual QTabWidget *statistics_tabs() const = 0;
    // The page's filter field, which the window reaches too; null before the page is built.
    virtual QLineEdit *statistics_filter_edit() const = 0;
    // The page's results card, which the window watches for its size; null before the page
    // is built.
    virtual QWidget *statistics_card() const = 0;
    // `text` as a tooltip that shows it as it is, never as markup.
    virtual QString statistics_plain_tooltip(const QString &text) const = 0;
    // Offers to save `table` as a CSV file named after `title`; false when nothing was written.
    virtual bool export_statistics_table(QAbstractItemModel *table, const QString &title) = 0;
    // The page shows `result`, and its commands follow the run's state.
    virtual void show_statistics_result(const std::shared_ptr<const veldran::CorpusStatisticsRecord> &result) = 0;
    virtual void refresh_statistics_commands() = 0;
    // A finished run's time for the performance record.
    virtual void record_statistics_time(double elapsed_seconds, bool success) = 0;
    virtual double statistics_clock_seconds() const = 0;
};
