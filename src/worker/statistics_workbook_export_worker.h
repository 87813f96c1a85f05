#pragma once

// Runs the statistics workbook writer on the thread it is moved to, and reports its
// progress and its one outcome: finished, cancelled or failed (with the error's message,
// which the export shows to the user).

#include "analysis/statistics/corpus_statistics.h"
#include "base/cancel_event.h"
#include "storage/statistics_workbook_writer.h"

#include <QObject>
#include <QString>

#include <memory>

namespace veldran {

class StatisticsWorkbookExportWorker : public QObject {
    Q_OBJECT

public:
    StatisticsWorkbookExportWorker(QString destination, CorpusStatisticsRecordPtr statistics,
                                   StatisticsWorkbookMetadata metadata,
                                   std::shared_ptr<const CancelEvent> cancel_event);

signals:
    void progress(const QString &stage, int processed, int total);
    void finished(const QString &destination);
    void cancelled();
    void failed(const QString &message);

public slots:
    // Never lets an error escape.
    void run();

private:
    QString destination_;
    CorpusStatisticsRecordPtr statistics_;
    StatisticsWorkbookMetadata metadata_;
    std::shared_ptr<const CancelEvent> cancel_event_;
};

}  // namespace veldran
