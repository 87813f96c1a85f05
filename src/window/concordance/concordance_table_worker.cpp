/*
 * Overrides one hook of the base worker so that a search result passes through the model factory
 * and returns as a QObject.
 */
#include "window/concordance/concordance_table_worker.h"

#include "models/concordance_model_factory.h"
#include "models/concordance_table_model.h"

ConcordanceTableWorker::ConcordanceTableWorker(veldran::WorkerFields fields) : veldran::Worker(std::move(fields)) {}

QObject *ConcordanceTableWorker::_new_concordance_model(const veldran::concordance::ConcordanceResultPtr &result)
{
    return veldran::models::new_concordance_model(result);
}
