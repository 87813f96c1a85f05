#pragma once

// The table model of one finished concordance search. It keeps the rows in the compact
// containers the search made (a plain list, lazy rows or a reordered view over them) and
// one record per scanned text file, shows them to the view one page at a time, and cuts
// a row's texts (speaker cell, contexts, token, tooltips) only when a view, an item proxy
// or an export asks for that row. Check marks cover every row of every page as one flag
// plus exceptions; sorting by Speaker, Token, Source or Line reorders all rows without
// cutting a single text. Made on the worker thread, used on the interface thread only.

#include "analysis/concordance/concordance_file_scan.h"
#include "analysis/concordance/concordance_results.h"
#include "analysis/concordance/concordance_word_context.h"
#include "analysis/index/corpus_word_index.h"
#include "analysis/text/token_search.h"
#include "base/error.h"
#include "base/item_roles_and_limits.h"
#include "base/natural_sort_key.h"
#include "models/concordance_result_rows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace veldran::models {

// A row container that cannot take the kind of change asked of it, or an argument of the
// wrong kind.
VELDRAN_DECLARE_ERROR(TypeError, ::veldran::Error);

using ConcordanceFiles = concordance::ConcordanceFileRecords;
using ConcordanceFilesPtr = std::shared_ptr<const ConcordanceFiles>;

// The values cut for one result row, built only when asked for and never changed after.
struct ConcordanceResultValues {
    // The seven cells in column order: speaker cell, left context, displayed token, right
    // context, source, line, and the empty text of the check column.
    std::array<QString, 7> cells;
    // The matched text with its ends stripped; inner whitespace and line breaks kept.
    QString full_token;
    // The full token with every whitespace run made one space.
    QString normalised_token;
    // The token's start and end counted from the start of its line, in code points.
    int64_t token_start_in_line = 0;
    int64_t token_end_in_line = 0;
};
using ConcordanceResultValuesPtr = std::shared_ptr<const ConcordanceResultValues>;

// What the search attaches to a new model for the publication of its results; the model
// itself only carries them.
struct ConcordancePublicationValues {
    analysis_index::CorpusWordIndexPtr word_count_index;
    std::vector<std::u32string> learned_concordance_index_tokens;
    std::optional<std::u32string> learned_concordance_index_token;
};

// The sort key of a row in the Line column: whole numbers first by value, then everything
// else by its natural key. A value that Python's int() reads (an integer, a float cut
// toward zero, a text of an optional sign and decimal digits with whitespace around)
// takes the number branch.
struct LineSortKey {
    bool text = false;
    int64_t number = 0;
    NaturalSortKey natural;

    friend bool operator<(const LineSortKey &a, const LineSortKey &b);
    friend bool operator==(const LineSortKey &a, const LineSortKey &b);
};
LineSortKey line_sort_key(const QVariant &line_number);

// Keys of one column, by original order number: slot o holds the key of the row whose
// original order number is o, numbers outside the slots go to the fallback map. A key is
// a rank: rows whose column values have equal sort keys share a rank, and ranks order as
// the keys do (for columns without a key of their own, the original order number itself).
struct ConcordanceSortKeys {
    static constexpr int64_t no_key = INT64_MIN;
    std::vector<int64_t> keys;
    std::unordered_map<int64_t, int64_t> fallback_keys;

    int64_t key_of(int64_t original_order) const;
};

// The ascending and descending orders of one sortable column over the lazy container.
struct ConcordanceLazySortOrders {
    concordance::ConcordanceRowSequencePtr base_rows;
    int column = 0;
    concordance::ConcordanceRowOrder ascending;
    concordance::ConcordanceRowOrder descending;
};
using ConcordanceLazySortOrdersPtr = std::shared_ptr<const ConcordanceLazySortOrders>;

}  // namespace veldran::models

class ConcordanceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using ConcordanceRow = veldran::concordance::ConcordanceRow;
    using RowsPtr = veldran::concordance::ConcordanceRowSequencePtr;
    using FilesPtr = veldran::models::ConcordanceFilesPtr;
    using ResultRows = veldran::models::ConcordanceResultRows;
    using ValuesPtr = veldran::models::ConcordanceResultValuesPtr;
    using MatchMode = veldran::text_processing::MatchMode;

    // A handle on one cell, resolved at every call: by a row of the shown page, or by a
    // result row over all pages (`result_row`). Showing another page, sorting or adopting
    // new results changes what an existing handle reads.
    class ItemProxy {
    public:
        ItemProxy() = default;
        ItemProxy(ConcordanceTableModel *model_, int64_t row_, int column_, bool result_row_ = false);

        QVariant data(int role) const;
        // The display value as text; "" when there is none.
        QString text() const;
        QString toolTip() const;
        QVariant checkState() const;
        void setCheckState(int state);
        // Column 6 is always checkable.
        void setCheckable(bool enabled);

        QPointer<ConcordanceTableModel> model;
        int64_t row = 0;
        int column = 0;
        bool result_row = false;
    };

    static constexpr int CHECK_COLUMN = 6;
    static constexpr std::size_t VALUES_CACHE_LIMIT = 8192;
    static const QStringList &HEADERS();

    // `rows` is kept, not copied (none: an empty list). `page_size` none or 0 means
    // CONCORDANCE_PAGE_SIZE; anything below 1 gives 1.
    explicit ConcordanceTableModel(RowsPtr rows = nullptr, FilesPtr files = nullptr, int64_t context_characters = 80,
                                   std::optional<int64_t> context_words = std::nullopt,
                                   bool keep_apostrophe_forms = false, MatchMode match_mode = MatchMode::equals,
                                   std::optional<QString> search_query = std::nullopt,
                                   std::optional<int64_t> page_size = CONCORDANCE_PAGE_SIZE, QObject *parent = nullptr);
    // Rows given one by one become a plain list.
    ConcordanceTableModel(std::vector<ConcordanceRow> rows, veldran::models::ConcordanceFiles files,
                          QObject *parent = nullptr);
    ~ConcordanceTableModel() override;

    // ---- Rows, pages and storage ---------------------------------------------------------

    int64_t total_row_count() const;
    // Empties the row container in place (also for other holders of it) and drops the
    // files, caches and check marks; no reset, no signal. Called before deleting the model.
    void release_storage();
    int64_t page_size() const { return page_size_; }
    int64_t page_count() const;
    int64_t page_index() const { return page_index_; }
    // Result rows of the shown page, end excluded.
    std::pair<int64_t, int64_t> page_bounds() const;
    // The result row of a row of the shown page, or -1.
    int64_t result_row_for_view(int64_t view_row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Shows the page (clamped to the pages there are); false when it is already shown.
    bool set_page(int64_t page_index);
    // Adds rows (and the records they refer to) at the end; only the rows landing on the
    // shown page are announced. TypeError when the rows are held in a compact container.
    int64_t append_result_batch(std::vector<ConcordanceRow> rows,
                                veldran::models::ConcordanceFiles files = veldran::models::ConcordanceFiles());
    // Takes over the rows, files and search settings of another concordance model in one
    // reset, leaving it empty. False, with nothing changed, for any other object.
    bool replace_results_from(QObject *other);
    // Every row of the text `old_name` shows `new_name` as its Source from now on, on every
    // page; rows keep their order. Returns how many file records took the name.
    int64_t rename_source(const QString &old_name, const QString &new_name);

    // ---- Item proxies ---------------------------------------------------------------------

    std::optional<ItemProxy> item(int64_t row, int column = 0);
    std::optional<ItemProxy> result_item(int64_t result_row, int column = 0);

    // ---- Check marks ----------------------------------------------------------------------

    bool _checked(int64_t original_order) const;
    int64_t checked_count() const;
    // Result rows of every checked row, ascending: a range when all are checked.
    ResultRows checked_rows() const;
    int64_t page_checked_count() const;
    void set_all_checked(bool checked);
    bool set_page_checked(bool checked);
    bool set_result_rows_checked(const ResultRows &rows, bool checked);
    bool set_result_check_state(int64_t result_row, int value);
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // ---- Cell values ----------------------------------------------------------------------

    void set_appearance(const QColor &text_colour, const QColor &token_colour);
    // The values of a row, cut afresh.
    veldran::models::ConcordanceResultValues _values_for_record(const ConcordanceRow &record) const;
    // The values of a result row through the cache.
    ValuesPtr _values(int64_t result_row) const;
    QVariant result_data(int64_t result_row, int column, int role = Qt::DisplayRole) const;
    // One export row: the first `column_count` cells (all when none), the full token in
    // place of the displayed one; the cache is neither read nor filled.
    QStringList result_csv_values(int64_t result_row, std::optional<int64_t> column_count = std::nullopt) const;

    // ---- Context width --------------------------------------------------------------------

    static bool _source_has_word_context_positions(const veldran::concordance::ConcordanceFileRecord &source);
    std::vector<std::pair<int64_t, veldran::CodePointText>> missing_word_context_sources() const;
    // Gives the named records new position arrays; records outside the files are skipped.
    // Returns how many were installed.
    int64_t install_word_context_positions(
        const std::optional<std::vector<veldran::concordance::WordContextPositions>> &prepared);
    // Context words are counted under the apostrophe rule in force: positions prepared
    // under the other one are dropped, to be prepared again. False when the rule is the
    // one the model counts by.
    bool set_word_context_rule(bool keep_apostrophe_forms);
    // False (nothing changed) when words are asked for while a record lacks positions.
    bool set_context_width(int64_t context_characters = 80, std::optional<int64_t> context_words = std::nullopt);

    // ---- Sorting --------------------------------------------------------------------------

    // Sorts every row by the column, or returns to the search order without one. One
    // reset and one pageStateChanged; on failure the model is left as it was.
    void sort_rows(std::optional<int> column, Qt::SortOrder order = Qt::AscendingOrder);
    // The token as it sorts in a key sort: the matched text, stripped, whitespace runs as one
    // space; "" when the record cannot be read.
    QString _token_sort_text(const ConcordanceRow &record) const;
    std::shared_ptr<const veldran::models::ConcordanceSortKeys> _sort_keys(std::optional<int> column);
    veldran::models::ConcordanceLazySortOrdersPtr _lazy_sort_orders(int column);
    veldran::models::ConcordanceLazySortOrdersPtr _lazy_segment_sort_orders(const RowsPtr &base_rows, int column);

    // ---- Read by the window and by tests ---------------------------------------------------

    const RowsPtr &rows() const { return rows_; }
    const FilesPtr &files() const { return files_; }
    bool rows_are_original_order() const { return rows_are_original_order_; }
    int64_t context_characters() const { return context_characters_; }
    std::optional<int64_t> context_words() const { return context_words_; }
    bool keep_apostrophe_forms() const { return keep_apostrophe_forms_; }
    MatchMode match_mode() const { return match_mode_; }
    const std::optional<QString> &search_query() const { return search_query_; }
    bool all_checked() const { return all_checked_; }
    const std::unordered_set<int64_t> &check_exceptions() const { return check_exceptions_; }
    std::size_t cached_row_count() const { return cache_.size(); }
    bool sort_key_cache_empty() const { return sort_key_cache_.empty() && !lazy_orders_; }
    QColor text_colour() const { return text_colour_; }
    QColor token_colour() const { return token_colour_; }
    // How many rows have had their values cut, and how many key pairs were computed, since
    // the model was made: what sorting, paging and checking must leave alone.
    int64_t values_built() const { return values_built_; }
    int64_t sort_key_computations() const { return sort_key_computations_; }

    veldran::models::ConcordancePublicationValues publication;

signals:
    // The item proxy (ItemProxy) of the one check cell that changed, or an empty value
    // after a change of many rows.
    void itemChanged(const QVariant &item);
    // The page count, the shown page or the row order may have changed.
    void pageStateChanged();

private:
    // The original order number of the row at a result row, without building the row.
    int64_t original_order_at(int64_t result_row) const;
    void clear_sort_key_cache();
    void emit_page_check_column_changed();
    void install_rows(RowsPtr rows, bool original_order);
    ConcordanceRow row_at(int64_t result_row) const;
    const veldran::concordance::ConcordanceFileRecord *file_at(int64_t file_index) const;
    QString token_tooltip(const ConcordanceRow &record, const veldran::models::ConcordanceResultValues &values) const;
    veldran::models::ConcordanceLazySortOrdersPtr token_sort_orders(const RowsPtr &base_rows);

    RowsPtr rows_;
    bool rows_are_original_order_ = true;
    FilesPtr files_;
    int64_t context_characters_ = 80;
    std::optional<int64_t> context_words_;
    bool keep_apostrophe_forms_ = false;
    MatchMode match_mode_ = MatchMode::equals;
    std::optional<QString> search_query_;
    int64_t page_size_ = CONCORDANCE_PAGE_SIZE;
    int64_t page_index_ = 0;
    mutable std::unordered_map<int64_t, ValuesPtr> cache_;
    // Key pairs of the key sorts by column (none: the search order), and the lazy orders of
    // the one column built last.
    std::map<std::optional<int>, std::shared_ptr<const veldran::models::ConcordanceSortKeys>> sort_key_cache_;
    veldran::models::ConcordanceLazySortOrdersPtr lazy_orders_;
    bool all_checked_ = false;
    std::unordered_set<int64_t> check_exceptions_;
    QColor text_colour_;
    QColor token_colour_;
    QFont token_font_;
    mutable int64_t values_built_ = 0;
    int64_t sort_key_computations_ = 0;
};

Q_DECLARE_METATYPE(ConcordanceTableModel::ItemProxy)
