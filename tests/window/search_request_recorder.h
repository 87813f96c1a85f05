#pragma once

// Keeps what every concordance search started by the window was given, and runs each over
// no corpus and without hints, so it ends at once with no rows: a test of a caller sees
// the request, not the search.

#include "window/concordance/concordance_table_worker.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace veldran::test {

struct SearchRequests {
    std::vector<WorkerFields> fields;

    std::function<Worker *(const WorkerFields &)> factory()
    {
        return [this](const WorkerFields &asked) -> Worker * {
            fields.push_back(asked);
            WorkerFields run;
            run.pattern = asked.pattern;
            run.search_query = asked.search_query;
            run.concordance_request_id = asked.concordance_request_id;
            return new ConcordanceTableWorker(run);
        };
    }
    QStringList queries() const
    {
        QStringList asked;
        for (const WorkerFields &request : fields) {
            asked << request.search_query.value_or(QString());
        }
        return asked;
    }
};

}  // namespace veldran::test
