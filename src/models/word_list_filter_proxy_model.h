#pragma once

// Sort-and-filter view model of a word list. Over a WordListTableModel it filters nothing
// row by row: it hands the model the rows of one prepared ordering that pass, and passes
// the model's rows through one to one. Over any other model it is an ordinary sort filter
// proxy applying the same rules cell by cell.

#include "models/word_list_table_model.h"

#include <QSortFilterProxyModel>

#include <cstdint>
#include <optional>

namespace veldran::models {

class WordListFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit WordListFilterProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source_model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    bool _uses_cached_word_list() const;
    void update_cached_view(const std::optional<QString> &word_filter = std::nullopt,
                            std::optional<std::int64_t> minimum_frequency = std::nullopt,
                            std::optional<int> column = std::nullopt,
                            std::optional<Qt::SortOrder> order = std::nullopt);
    void set_word_filter(const QString &value);
    void set_minimum_frequency(std::int64_t value);

    const QString &word_filter() const { return settings_.word_filter; }
    std::int64_t minimum_frequency() const { return settings_.minimum_frequency; }
    // How many times the model's rows were rebuilt; settings that change nothing rebuild nothing.
    int rebuild_count() const { return rebuild_count_; }

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    WordListTableModel *word_list() const;
    void _rebuild_cached_view();

    WordListViewSettings settings_;
    int rebuild_count_ = 0;
};

}  // namespace veldran::models
