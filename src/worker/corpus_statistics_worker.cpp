#include "worker/corpus_statistics_worker.h"

#include "base/error.h"

#include <exception>
#include <memory>

namespace veldran {

CorpusStatisticsWorker::CorpusStatisticsWorker(CorpusTablePtr rows, int revision, bool keep_apostrophe_forms)
    : engine_(std::move(rows), revision, keep_apostrophe_forms), revision_(revision)
{
    qRegisterMetaType<CorpusStatisticsRecordPtr>();
}

void CorpusStatisticsWorker::run()
{
    try {
        auto record = std::make_shared<const CorpusStatisticsRecord>(
            engine_.run([this](int percent) { emit progress(percent); }));
        emit finished(record, revision_);
    } catch (const std::exception &error) {
        emit failed(QString::fromStdString(error_type_name(error)));
    } catch (...) {
        emit failed(QStringLiteral("RuntimeError"));
    }
}

}  // namespace veldran
