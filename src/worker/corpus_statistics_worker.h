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
    CorpusStatisticsWorker(CorpusTablePtr rows, int revision, bool keep_apostrophe_forms);

    int revision() const { return revision_; }

signals:
    void progress(int percent);
    void finished(veldran::CorpusStatisticsRecordPtr record, int revision);
    void failed(const QString &error_type);

public slots:
    // Never lets an error escape.
    void run();

private:
    CorpusStatisticsEngine engine_;
    int revision_;
};

}  // namespace veldran
