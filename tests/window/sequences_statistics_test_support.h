#pragma once

// The corpus and helpers the sequences and statistics window tests share: the fixture
// interviews as a corpus, the sequences engine run on the test's own thread for the rows
// a window must show, and a worker that waits inside its run until the test lets it go.

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/sequence_analysis.h"
#include "analysis/sequences/sequence_filters.h"
#include "support/test_support.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "worker/worker.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace seqstats_test {

// The interviews of tests/fixtures/sequences in name order; their names in `names`.
inline veldran::CorpusTablePtr fixture_corpus(QStringList *names = nullptr)
{
    const QDir folder(veldran::test::fixture_path(QStringLiteral("sequences")));
    veldran::CorpusTable table;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        if (names != nullptr) {
            *names << name;
        }
        table = table.appended(
            veldran::build_corpus_rows(name, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))));
    }
    return std::make_shared<const veldran::CorpusTable>(std::move(table));
}

// A corpus of one text per (name, lines) pair.
inline veldran::CorpusTablePtr corpus_of(const std::vector<std::pair<QString, QStringList>> &texts)
{
    veldran::CorpusTable table;
    for (const auto &text : texts) {
        table = table.appended(veldran::build_corpus_rows(text.first, text.second));
    }
    return std::make_shared<const veldran::CorpusTable>(std::move(table));
}

// The window's corpus revision, read from the word list baseline key it starts with.
inline int corpus_revision(const Main &window)
{
    return static_cast<int>(window.word_list_baseline_cache_key().front().value);
}

inline void load_corpus(Main &window, const veldran::CorpusTablePtr &corpus)
{
    window.shared_state.combined_files_lines = corpus;
    window.listview_files_conc->clear();
    window.listview_files_conc->addItems(corpus->file_names());
}

// The engine alone over one scope: the rows a run shows, as "sequence|frequency".
struct EngineRun : veldran::sequence_analysis::SequenceAnalysisMixin {
    QStringList shown;
    qint64 unique = -1;
    qint64 total = -1;

    void report_sequence_progress(int) override {}
    void report_sequence_cancelled() override {}
    void report_sequence_attributes(int64_t unique_count, int64_t total_count,
                                    std::shared_ptr<const veldran::sequence_analysis::SequencePreparedView> view,
                                    std::shared_ptr<const veldran::sequence_analysis::SequenceRows> rows) override
    {
        unique = unique_count;
        total = total_count;
        for (const uint32_t row : view->visible_indices) {
            shown << rows->sequence(row) + QLatin1Char('|') + QString::number(rows->frequency(row));
        }
    }
};

struct EngineResult {
    QStringList shown;
    qint64 unique = -1;
    qint64 total = -1;
};

inline EngineResult run_engine(const veldran::CorpusTablePtr &corpus, int length, std::int64_t minimum,
                               const QString &filter, const QString &mode,
                               const std::optional<QStringList> &speakers = std::nullopt)
{
    EngineRun run;
    run.org_df = corpus;
    run.speaker_names_to_search = speakers;
    run.ngram_size = length;
    run.sequence_minimum_frequency = minimum;
    run.sequence_filter_mode = mode;
    run.sequence_word_filter = veldran::sequence_analysis::normalized_sequence_filter(filter, mode, false);
    run.process_sequences();
    return EngineResult{run.shown, run.unique, run.total};
}

// A worker whose run stops at its first progress report until released or cancelled;
// `fail` makes that report throw instead, as an engine error would.
struct Gate {
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
    bool fail = false;
};

class GatedWorker : public veldran::Worker {
public:
    GatedWorker(const veldran::WorkerFields &fields, std::shared_ptr<Gate> gate)
        : veldran::Worker(fields), gate_(std::move(gate))
    {
    }

protected:
    void report_sequence_progress(int percent) override
    {
        if (!gate_->reached.exchange(true)) {
            if (gate_->fail) {
                throw std::runtime_error("engine failure");
            }
            while (!gate_->released && !sequence_cancel_requested()) {
                QThread::msleep(2);
            }
        }
        veldran::Worker::report_sequence_progress(percent);
    }

private:
    std::shared_ptr<Gate> gate_;
};

// The window with its sequence workers gated while `gate` is set.
class GatedMain : public Main {
public:
    std::shared_ptr<Gate> gate;

protected:
    veldran::Worker *new_sequence_worker(const veldran::WorkerFields &fields) override
    {
        return gate ? new GatedWorker(fields, gate) : Main::new_sequence_worker(fields);
    }
};

// The rows a table shows, as "sequence|frequency".
inline QStringList shown_rows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
        rows << model->index(row, 0).data().toString() + QLatin1Char('|') + model->index(row, 1).data().toString();
    }
    return rows;
}

}  // namespace seqstats_test
