#pragma once

// What the concordance area needs of the rest of the window beyond the shared context: the
// results table the page built, whose columns the area fits and remembers.

class QTableView;

class ConcordanceHost {
public:
    ConcordanceHost() = default;
    ConcordanceHost(const ConcordanceHost &) = delete;
    ConcordanceHost &operator=(const ConcordanceHost &) = delete;
    virtual ~ConcordanceHost();

    // The concordance results table of the form.
    virtual QTableView *concordance_results_table() const = 0;
};
