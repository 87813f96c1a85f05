#pragma once

// What the concordance area needs of the rest of the window beyond the shared context: the
// results table the page built, whose columns the area fits and remembers, the results
// model on show, and the context controls and search rule the word context follows.

#include <QString>

class ConcordanceTableModel;
class QTableView;

class ConcordanceHost {
public:
    ConcordanceHost() = default;
    ConcordanceHost(const ConcordanceHost &) = delete;
    ConcordanceHost &operator=(const ConcordanceHost &) = delete;
    virtual ~ConcordanceHost();

    // The concordance results table of the form.
    virtual QTableView *concordance_results_table() const = 0;
    // The concordance model shown in the results table, or null.
    virtual ConcordanceTableModel *concordance_results_model() const = 0;
    // The context unit ("words" or "characters") and the characters per side of the controls.
    virtual QString concordance_context_mode() const = 0;
    virtual int concordance_context_characters() const = 0;
    // The apostrophe rule searches run with now.
    virtual bool concordance_keep_apostrophe_forms() const = 0;
};
