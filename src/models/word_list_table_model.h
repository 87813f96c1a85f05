#pragma once

// The read-only table of one word list or word list comparison. The word order is prepared
// before the table is shown; every other ordering a header click can ask for is made at its
// first use and kept, so sorting again is a look-up and a filter is one pass over prepared
// row numbers; the rows themselves stay the payload's.

#include "analysis/word_list/word_list_payload.h"
#include "base/item_roles_and_limits.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace veldran::models {

// Source row numbers in display order. Orderings are shared, never copied: an alias column
// and an unfiltered view hold the very same list.
using RowList = std::vector<int>;
using RowListPtr = std::shared_ptr<const RowList>;

// Each row's case-folded word, all in one block: a list of many thousand words costs two
// allocations here, not one per word.
class FoldedWords {
public:
    size_t size() const { return ends_.size(); }
    std::u32string_view operator[](size_t row) const
    {
        const size_t begin = row == 0 ? 0 : ends_[row - 1];
        return std::u32string_view(text_).substr(begin, ends_[row] - begin);
    }
    void reserve(size_t rows, size_t code_points)
    {
        ends_.reserve(rows);
        text_.reserve(code_points);
    }
    // Appends the full case folding of `word` as the next row's.
    void append_folded(const QString &word);

private:
    std::u32string text_;
    std::vector<size_t> ends_;
};

// What a table prepares from its rows before it can show them: each row's frequency and
// the word order (the first view and the sidebar read it), with the folded words when that
// order had to be sorted. For a list of many thousand words this takes long enough to be
// felt, so a run prepares it on its own thread and the interface only hands it over.
struct WordListTablePreparation {
    FoldedWords folded_words;
    std::vector<std::int64_t> source_frequencies;
    std::map<std::pair<int, int>, RowListPtr> sort_cache;
    // The rows and column count it was prepared for.
    const void *rows = nullptr;
    int columns = 0;
};

class WordListTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using Rows = word_list_analysis::WordListRows;
    using RowView = word_list_analysis::WordListRowView;
    using HeaderTooltipMap = word_list_analysis::HeaderTooltipMap;
    using PropertyMap = word_list_analysis::PropertyMap;
    using SidebarEntry = std::pair<QString, std::int64_t>;

    // The options of update_cached_view; an option left unset keeps the current setting.
    struct ViewOptions {
        std::optional<QString> word_filter;
        std::optional<std::int64_t> minimum_frequency;
        std::optional<int> column;
        std::optional<Qt::SortOrder> order;
    };

    explicit WordListTableModel(std::shared_ptr<const Rows> rows, QStringList headers = {},
                                HeaderTooltipMap header_tooltips = {}, const PropertyMap &properties = {},
                                QObject *parent = nullptr);
    // The same, taking over what `prepare` made for these rows (prepared afresh when it was
    // made for other rows or columns).
    WordListTableModel(std::shared_ptr<const Rows> rows, QStringList headers, HeaderTooltipMap header_tooltips,
                       const PropertyMap &properties, WordListTablePreparation &&prepared, QObject *parent = nullptr);

    // Safe on any thread: reads only the rows. Rows known to arrive in word order (an
    // alphabetical run's) are taken in it without the pass that would tell.
    static WordListTablePreparation prepare(const Rows &rows, int columns, bool comparison,
                                            bool rows_in_word_order = false);
    // Whether the properties make the rows a comparison's.
    static bool comparison_properties(const PropertyMap &properties);

    // The sort value of a cell as int() and float() convert it; 0 when there is none.
    static std::int64_t _safe_int(const RowView &row, int column);
    static double _safe_float(const RowView &row, int column);

    void release_storage();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sort_rows(int column, Qt::SortOrder order, bool notify_reset = true);

    // Cells of a source row; an empty row (no cells) for a row that does not exist.
    RowView source_record(int row) const;
    RowView row_record(int row) const;
    // The columns whose cells are frequencies: shown grouped, exported as integers.
    const std::vector<int> &frequency_columns() const { return frequency_columns_; }
    std::int64_t row_frequency(int row) const;
    OrderedMap<QString, std::int64_t> frequencies_for_words(const QStringList &words) const;
    std::vector<SidebarEntry> sidebar_entries(int column = 0, Qt::SortOrder order = Qt::AscendingOrder,
                                              int limit = WORD_LIST_SIDEBAR_LIMIT,
                                              const std::optional<std::vector<int>> &allowed_source_rows = {}) const;

    bool set_visible_source_indices(RowListPtr source_indices);
    bool set_visible_source_indices(RowList source_indices);
    RowListPtr visible_source_indices() const { return visible_; }
    RowListPtr ordered_source_indices(int column, Qt::SortOrder order) const;

    bool update_cached_view(const ViewOptions &options = ViewOptions());
    bool set_word_filter(const QString &text);
    bool set_minimum_frequency(std::int64_t value);

    bool is_comparison() const { return comparison_; }
    const QString &word_filter() const { return word_filter_; }
    std::int64_t minimum_frequency() const { return minimum_frequency_; }
    int sort_column() const { return sort_column_; }
    Qt::SortOrder sort_order() const { return sort_order_; }
    const QStringList &headers() const { return headers_; }
    // How many filtered views the memo holds (at most 12).
    size_t filtered_view_count() const { return filtered_view_cache_.size(); }
    size_t total_row_count() const { return rows_ ? rows_->size() : 0; }

    // Word search hints the main window attaches after construction; opaque here. They are
    // read only, so they may share the payload's own maps.
    word_list_analysis::UnitCandidateFilesPtr word_file_candidates;
    word_list_analysis::UnitMatchSpansPtr word_match_spans;
    std::shared_ptr<const word_list_analysis::SourceCache> word_source_cache;

    static constexpr size_t FILTERED_VIEW_MEMO_LIMIT = 12;

private:
    using ViewKey = std::tuple<QString, std::int64_t, int, int>;

    bool folded_word_contains(int row, const std::u32string &needle) const;
    // The ordering of a column of the rows, made at its first use.
    RowListPtr cached_order(int column, int descending) const;

    std::shared_ptr<const Rows> rows_;
    RowListPtr visible_;
    // Orderings are made on first use from a const look-up; the model lives on one thread.
    mutable std::map<std::pair<int, int>, RowListPtr> sort_cache_;
    std::map<ViewKey, RowListPtr> filtered_view_cache_;
    QStringList headers_;
    HeaderTooltipMap header_tooltips_;
    QString word_filter_;
    std::u32string word_filter_points_;
    std::int64_t minimum_frequency_ = 1;
    int sort_column_ = 0;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    // The first element of each row's word key; the second is the row's own text. Folded
    // when a filter first needs them unless the rows had to be sorted by them.
    mutable FoldedWords folded_words_;
    std::vector<int> frequency_columns_;
    std::vector<std::int64_t> source_frequencies_;
    bool comparison_ = false;
};

// A source row's frequency read from its record: the sort values of the count columns
// (1, and 3 for a comparison) as int() converts them, a cell that does not convert adding
// nothing. The proxies read rows this way rather than through the model's own totals.
std::int64_t word_list_record_frequency(const WordListTableModel &model, int source_row);

// The proxies' view of a word list: the prepared ordering for the column and order, kept
// whole when there is no filter, else walked once keeping the rows whose folded word holds
// the (already folded) filter and whose record frequency reaches the minimum.
RowListPtr filtered_word_list_rows(const WordListTableModel &model, int column, Qt::SortOrder order,
                                   const QString &folded_filter, std::int64_t minimum_frequency);

// The four settings of a proxy's word list view; settings left unset keep their values.
struct WordListViewSettings {
    QString word_filter;  // case-folded
    std::int64_t minimum_frequency = 1;
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;

    void apply(const std::optional<QString> &filter, std::optional<std::int64_t> minimum,
               std::optional<int> sort_column, std::optional<Qt::SortOrder> sort_order);
    RowListPtr rows_of(const WordListTableModel &model) const
    {
        return filtered_word_list_rows(model, column, order, word_filter, minimum_frequency);
    }
};

}  // namespace veldran::models
