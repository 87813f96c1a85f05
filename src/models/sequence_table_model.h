#pragma once

// The read-only table of one sequences result. It keeps the engine's rows and prepared
// view as delivered: publishing costs no sort and no filter, the delivered order serves as
// the descending order of both numeric columns, and other orders are sorted once on first
// use.

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldran::models {

// The rows as the sequences engine publishes them, read one value at a time.
class SequenceTableRows {
public:
    virtual ~SequenceTableRows() = default;
    virtual size_t size() const = 0;
    virtual QString sequence(size_t row) const = 0;
    virtual std::int64_t frequency(size_t row) const = 0;
    virtual double per_thousand(size_t row) const = 0;
};

// Rows held in memory.
class SequenceRowList : public SequenceTableRows {
public:
    struct Row {
        QString sequence;
        std::int64_t frequency = 0;
        double per_thousand = 0.0;
    };
    SequenceRowList() = default;
    explicit SequenceRowList(std::vector<Row> rows) : rows_(std::move(rows)) {}
    size_t size() const override { return rows_.size(); }
    QString sequence(size_t row) const override { return rows_[row].sequence; }
    std::int64_t frequency(size_t row) const override { return rows_[row].frequency; }
    double per_thousand(size_t row) const override { return rows_[row].per_thousand; }

private:
    std::vector<Row> rows_;
};

// Any row type with sequence(), frequency() and per_thousand() by row number, shared.
template <class Rows>
class SharedSequenceRows : public SequenceTableRows {
public:
    explicit SharedSequenceRows(std::shared_ptr<const Rows> rows) : rows_(std::move(rows)) {}
    size_t size() const override { return rows_ ? rows_->size() : 0; }
    QString sequence(size_t row) const override { return rows_->sequence(row); }
    std::int64_t frequency(size_t row) const override { return rows_->frequency(row); }
    double per_thousand(size_t row) const override { return rows_->per_thousand(row); }

private:
    std::shared_ptr<const Rows> rows_;
};

// The rows that passed the run's filters and the settings that chose them.
struct SequenceTablePreparedView {
    std::optional<std::vector<int>> visible_indices;
    QString word_filter;
    QString filter_mode;
    std::int64_t minimum_frequency = 1;
};

// The sequences engine's filter test: (sequence text, folded needle, mode) -> passes.
using SequenceFilterFunction = std::function<bool(const QString &, const QString &, const QString &)>;

class SequenceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static const QStringList HEADERS;

    SequenceTableModel(std::shared_ptr<const SequenceTableRows> rows, SequenceFilterFunction filter,
                       std::optional<SequenceTablePreparedView> prepared_view = std::nullopt,
                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    std::int64_t total_row_count() const;
    void release_storage();
    // The ordering of all source rows; an empty one for a column outside 0 to 2.
    std::shared_ptr<const std::vector<int>> _ordered_indices(int column, Qt::SortOrder order);
    // Applies the five view settings; a column outside 0 to 2 changes nothing.
    void update_view(const QString &word_filter, std::int64_t minimum_frequency, int column, Qt::SortOrder order,
                     const QString &filter_mode = QStringLiteral("contains"));

    const QString &word_filter() const { return word_filter_; }
    const QString &filter_mode() const { return filter_mode_; }
    std::int64_t minimum_frequency() const { return minimum_frequency_; }
    int sort_column() const { return sort_column_; }
    Qt::SortOrder sort_order() const { return sort_order_; }

private:
    // Descending by frequency or by rate: the order the engine delivers the rows in.
    static bool delivered_order(int column, Qt::SortOrder order);
    const std::vector<std::u32string> &folded_texts() const;
    // The rows in ascending folded text (equal texts in source order), and each row's rank
    // in that order, equal texts sharing one.
    struct TextRanks {
        std::vector<int> ascending;
        std::vector<std::uint32_t> rank;
    };
    const TextRanks &text_ranks();
    bool row_exists(int visible_row, size_t *source) const;

    std::shared_ptr<const SequenceTableRows> rows_;
    SequenceFilterFunction filter_;
    std::shared_ptr<const std::vector<int>> visible_;
    QString word_filter_;
    QString filter_mode_;
    std::int64_t minimum_frequency_ = 1;
    int sort_column_ = 1;
    Qt::SortOrder sort_order_ = Qt::DescendingOrder;
    std::map<std::pair<int, int>, std::shared_ptr<const std::vector<int>>> order_cache_;
    // Folded sequence texts, made on first need and kept: every filter change and sort reads them.
    mutable std::vector<std::u32string> folded_;
    mutable bool folded_ready_ = false;
    TextRanks ranks_;
    bool ranks_ready_ = false;
};

}  // namespace veldran::models
