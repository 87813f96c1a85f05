#pragma once

// The analysis worker as the window runs it: a finished concordance search becomes the
// results table model on the worker thread, handed over to the interface thread.

#include "worker/worker.h"

class ConcordanceTableWorker : public veldran::Worker {
public:
    explicit ConcordanceTableWorker(veldran::WorkerFields fields = veldran::WorkerFields());

protected:
    QObject *_new_concordance_model(const veldran::concordance::ConcordanceResultPtr &result) override;
};
