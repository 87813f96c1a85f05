#pragma once

// Runs one corpus statistics computation on its own thread: the creator moves the worker
// to a fresh QThread whose start runs `run`, and receives the record by `finished` or the
// failure by `failed`, which carries the error's type name and nothing of the corpus.

#include "analysis/statistics/corpus_statistics.h"

#include <QObject>
#include <QString>

namespace veldran {

class CorpusStatisticsWorker : public QObject {
    Q_OBJECT

public:
    // The word-index hand-over: the index held for this revision and options, the cache
    // file to load it from and its corpus signature, and the run's baseline key.
    CorpusStatisticsWorker(CorpusTablePtr rows, int revision, bool keep_apostrophe_forms,
                           std::shared_ptr<analysis_index::CorpusWordIndex> word_count_index = nullptr,
                           QString word_count_index_path = QString(), QString word_count_index_signature = QString(),
                           analysis_index::CacheKey word_count_index_cache_key = analysis_index::CacheKey());

    int revision() const { return revision_; }

signals:
    void progress(int percent);
    // The word index a record was summed from comes beside it, null when the corpus was
    // scanned: the record itself no longer holds it.
    void finished(veldran::CorpusStatisticsRecordPtr record, int revision,
                  std::shared_ptr<veldran::analysis_index::CorpusWordIndex> word_count_index);
    void failed(const QString &error_type);
    // The thread was asked to stop (the window is closing): neither a record nor a failure.
    void interrupted();

public slots:
    // Never lets an error escape.
    void run();

private:
    CorpusStatisticsEngine engine_;
    int revision_;
};

}  // namespace veldran
