#pragma once

// A word list view model with its own row view: one immutable list of source rows taken
// from the model's prepared orderings, a reverse map built only when asked for, and a
// model reset as the only notification.

#include "models/word_list_table_model.h"

#include <QAbstractProxyModel>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace veldran::models {

class WordListIndexProxyModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    explicit WordListIndexProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source_model) override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxy_index) const override;
    QModelIndex mapFromSource(const QModelIndex &source_index) const override;
    QVariant data(const QModelIndex &proxy_index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &proxy_index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void update_cached_view(const std::optional<QString> &word_filter = std::nullopt,
                            std::optional<std::int64_t> minimum_frequency = std::nullopt,
                            std::optional<int> column = std::nullopt,
                            std::optional<Qt::SortOrder> order = std::nullopt);
    void set_word_filter(const std::optional<QString> &value);
    void set_minimum_frequency(std::int64_t value);

    RowListPtr visible_source_rows() const { return visible_source_rows_; }
    // Replaces the row view (tests and callers holding a row list of their own).
    void set_visible_source_rows(RowListPtr rows);

private:
    void _rebuild_view();

    WordListViewSettings settings_;
    RowListPtr visible_source_rows_;
    mutable std::optional<std::unordered_map<int, int>> source_to_proxy_;
};

}  // namespace veldran::models
