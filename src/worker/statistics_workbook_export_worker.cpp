/*
 * Writes the workbook on the thread that calls run and reports the result as finished, cancelled
 * or failed. The writer is given two callbacks: one passes its progress on as a signal, the other
 * lets it ask whether to stop.
 */
#include "worker/statistics_workbook_export_worker.h"
#include "base/error.h"

#include <exception>
#include <utility>

namespace veldran {

// A null cancel event is replaced by a fresh one that nobody sets, so run can ask it without a
// null check.
StatisticsWorkbookExportWorker::StatisticsWorkbookExportWorker(QString destination,
                                                               CorpusStatisticsRecordPtr statistics,
                                                               StatisticsWorkbookMetadata metadata,
                                                               std::shared_ptr<const CancelEvent> cancel_event)
    : destination_(std::move(destination)), statistics_(std::move(statistics)), metadata_(std::move(metadata)),
      cancel_event_(cancel_event ? std::move(cancel_event) : std::make_shared<const CancelEvent>())
{
}

void StatisticsWorkbookExportWorker::run()
{
    try {
        const std::shared_ptr<const CancelEvent> event = cancel_event_;
        StatisticsWorkbookWriter writer(
            destination_, statistics_, metadata_,
            [this](const QString &stage, int processed, int total) { emit progress(stage, processed, total); },
            [event] { return event->is_set(); });
        emit finished(writer.write());
    } catch (const StatisticsWorkbookExportCancelled &) {
        emit cancelled();
    } catch (const std::exception &error) {
        emit failed(QString::fromStdString(veldran::error_message(error)));
    } catch (...) {
        // Something thrown that is not a std::exception carries no message, so the text sent is
        // empty.
        emit failed(QString());
    }
}

}  // namespace veldran
