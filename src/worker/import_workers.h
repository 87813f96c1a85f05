#pragma once

// The two long steps of importing one text, each run once on a thread of its own: making
// the import candidate (from a file or a pasted text) and building the text's corpus rows.
// Every run reports exactly one of prepared, cancelled or failed; the result is handed
// over whole and the worker keeps no part of it.

#include "analysis/corpus/corpus_table.h"
#include "base/cancel_event.h"
#include "base/progress_meter.h"
#include "storage/import/import_pipeline.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace veldran {

using ImportCandidatePtr = std::shared_ptr<corpus_import::ImportCandidate>;

// What crosses to the interface thread inside the QVariant of `prepared`.
ImportCandidatePtr import_candidate_of(const QVariant &value);
CorpusTablePtr corpus_rows_of(const QVariant &value);

class ImportWorkerBase : public QObject {
    Q_OBJECT

public:
    explicit ImportWorkerBase(std::shared_ptr<const CancelEvent> cancel_event);

    // Before the run: the stretch [from, to] of the meter that the work fills.
    void report_progress_to(std::shared_ptr<ProgressMeter> meter, double from, double to);

signals:
    void prepared(const QVariant &result);
    void cancelled();
    void failed(const QString &message);

public slots:
    // Never lets an error escape.
    void run();

protected:
    virtual QVariant work() = 0;
    const CancelEvent *cancel_event() const { return cancel_event_.get(); }
    ProgressSpan progress() const { return {meter_.get(), from_, to_}; }

private:
    std::shared_ptr<const CancelEvent> cancel_event_;
    std::shared_ptr<ProgressMeter> meter_;
    double from_ = 0.0;
    double to_ = 1.0;
};

class ImportPreparationWorker : public ImportWorkerBase {
    Q_OBJECT

public:
    // With `prepared_texts`, a TXT file of the bytes of one prepared before is made from
    // that one's candidate, and each one prepared is kept there.
    ImportPreparationWorker(QString path, std::shared_ptr<const CancelEvent> cancel_event,
                            corpus_import::ImportClock clock = corpus_import::ImportClock(),
                            std::shared_ptr<corpus_import::PreparedTexts> prepared_texts = nullptr);
    const QString path;

protected:
    QVariant work() override;

private:
    corpus_import::ImportClock clock_;
    std::shared_ptr<corpus_import::PreparedTexts> prepared_texts_;
};

class PastedImportPreparationWorker : public ImportWorkerBase {
    Q_OBJECT

public:
    PastedImportPreparationWorker(QString file_name, QString text, std::shared_ptr<const CancelEvent> cancel_event,
                                  corpus_import::ImportClock clock = corpus_import::ImportClock());
    const QString file_name;
    const QString text;

protected:
    QVariant work() override;

private:
    corpus_import::ImportClock clock_;
};

class ImportRowsWorker : public ImportWorkerBase {
    Q_OBJECT

public:
    // The candidate is read only, and not touched elsewhere until the worker has reported.
    ImportRowsWorker(ImportCandidatePtr candidate, std::shared_ptr<const CancelEvent> cancel_event);
    const ImportCandidatePtr candidate;

protected:
    QVariant work() override;
};

}  // namespace veldran

Q_DECLARE_METATYPE(veldran::ImportCandidatePtr)
Q_DECLARE_METATYPE(veldran::CorpusTablePtr)
