/*
 * Runs the statistics engine once and turns each way the run can end into a signal. The
 * constructor passes the inputs on to the engine and keeps only the revision. That number goes out
 * with the record, so a receiver can tell which corpus state the result belongs to.
 */
#include "worker/corpus_statistics_worker.h"

#include "base/error.h"

#include <QThread>

#include <exception>
#include <memory>

namespace veldran {

CorpusStatisticsWorker::CorpusStatisticsWorker(CorpusTablePtr rows, int revision, bool keep_apostrophe_forms,
                                               std::shared_ptr<analysis_index::CorpusWordIndex> word_count_index,
                                               QString word_count_index_path, QString word_count_index_signature,
                                               analysis_index::CacheKey word_count_index_cache_key)
    : engine_(std::move(rows), revision, keep_apostrophe_forms, std::move(word_count_index),
              std::move(word_count_index_path), std::move(word_count_index_signature),
              std::move(word_count_index_cache_key)),
      revision_(revision)
{
    // A queued signal stores copies of its arguments by metatype, so both pointer types are
    // registered before a run can emit them to another thread.
    qRegisterMetaType<CorpusStatisticsRecordPtr>();
    qRegisterMetaType<std::shared_ptr<analysis_index::CorpusWordIndex>>();
}

void CorpusStatisticsWorker::run()
{
    // The current thread is looked up at each call, so the flag read is that of the thread making
    // the check. It is set before the engine starts, so that it holds for the whole run.
    engine_.set_interruption_check([] { return QThread::currentThread()->isInterruptionRequested(); });
    try {
        CorpusStatisticsRecord result = engine_.run([this](int percent) { emit progress(percent); });
        // Taken out here, the window keeps the index with its others and the record alone
        // with the page, without copying the record to drop it.
        std::shared_ptr<analysis_index::CorpusWordIndex> index = std::move(result._word_count_index);
        emit finished(std::make_shared<const CorpusStatisticsRecord>(std::move(result)), revision_, index);
    } catch (const StatisticsRunInterrupted &) {
        // Caught ahead of the general handlers, so that a requested stop is not reported as a
        // failure.
        emit interrupted();
    } catch (const std::exception &error) {
        emit failed(QString::fromStdString(error_type_name(error)));
    } catch (...) {
        emit failed(QStringLiteral("RuntimeError"));
    }
}

}  // namespace veldran
