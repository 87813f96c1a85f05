#pragma once

// What the concordance area needs of the rest of the window beyond the shared context: the
// results table the page built, whose columns the area fits and remembers, the results
// model on show with the pager and actions bar that follow it, the context controls and
// search rule the word context follows, the jobs that name result rows by position, and
// the word list on show whose counts may spare a word search its work.

#include <QString>

class ConcordanceTableModel;
class QAbstractItemModel;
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
    // The search options the hints must agree with.
    virtual bool concordance_case_sensitive() const = 0;
    virtual bool concordance_searches_comments() const = 0;
    // A CSV export or clipboard addition is running or queued.
    virtual bool result_row_job_pending() const = 0;
    // The word list table's model, proxies and all; null while none is shown.
    virtual QAbstractItemModel *word_list_table_model() const = 0;
    // The list on show was counted for the scope and rules of now, and is not stale.
    virtual bool word_list_counted_for_current_scope() const = 0;
    // Raised by every change of the corpus: a list of another revision names other texts.
    virtual int corpus_revision() const = 0;
    // The pager and the actions bar brought in line with the results and their checks.
    virtual void sync_concordance_pager() = 0;
    virtual void sync_results_actions() = 0;
    // The check mark column of a results model, or -1.
    virtual int result_check_column(const QAbstractItemModel *model) const = 0;
};
