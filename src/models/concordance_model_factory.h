#pragma once

// Where a finished concordance search turns into the model the interface shows. The
// analysis worker uses QtCore only and takes this builder as its model factory: the model
// is made on the worker thread without a parent, and the search moves it to the interface
// thread before handing it over.

#include "analysis/concordance/concordance_analysis.h"

#include <functional>

class ConcordanceTableModel;
class QObject;

namespace veldran::models {

// The model over all rows of the result (a result of an empty scope gives a model without
// rows), with the values the publication reads attached. No parent.
ConcordanceTableModel *new_concordance_model(const concordance::ConcordanceResultPtr &result);

// The same builder as the worker's factory type takes it.
std::function<QObject *(const concordance::ConcordanceResultPtr &)> concordance_model_factory();

}  // namespace veldran::models
