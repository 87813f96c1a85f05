#pragma once

// The read-only table of one statistics result: each cell a display text and the value it
// sorts by. It holds its rows as delivered, so a result of thousands of texts is shown
// without an item made for every cell; it reads, sorts and compares exactly as a standard
// item model of the same cells with the sort role `Qt::UserRole`.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace veldran::models {

class StatisticsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // One (display text, sort value) pair per cell; an invalid value sorts by the text.
    // A null text in a column with a format is written from the value when first read.
    using Cell = std::pair<QString, QVariant>;
    using Row = std::vector<Cell>;
    using Format = QString (*)(const QVariant &value);

    StatisticsTableModel(const QStringList &headers, std::vector<Row> rows, QObject *parent = nullptr);

    // Texts of a result's thousands of rows are written as they are shown, filtered or
    // read: formatting every figure up front held the result off the screen for longer
    // than showing it.
    void set_column_format(int column, Format format);
    // The value `column` of `row` sorts by.
    const QVariant &sort_value(int row, int column) const;

    // Whether the value `column` of `row` sorts before that of `other`, as `value_less`
    // orders them: a column whose values are all one kind of number compares the numbers
    // without reading them out of their variants again for every comparison.
    bool sorts_before(int row, int other, int column) const;

    // As the stock table model's, without asking the model's own size through its virtual
    // members: a sort asks for two indexes for each of its tens of thousands of comparisons.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Takes a heading's text or font.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A stable sort by the column's values: equal values keep their present order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Whether `left` sorts before `right`, as Qt's item models order variants: numbers
    // and times as such, anything else by its text, case-sensitively and not by locale.
    static bool value_less(const QVariant &left, const QVariant &right);

private:
    struct Heading {
        QString text;
        QVariant font;
    };
    // A column's values as plain numbers, when they are all of one of these types; made at
    // the column's first comparison and forgotten when the rows move.
    struct Numbers {
        enum class Kind { unread, mixed, whole, unsigned_whole, real } kind = Kind::unread;
        std::vector<qint64> whole;
        std::vector<quint64> unsigned_whole;
        std::vector<double> real;
    };
    const Numbers &numbers(int column) const;

    std::vector<Heading> headings_;
    mutable std::vector<Numbers> numbers_;
    std::vector<Format> formats_;
    // Texts are written in on first read.
    mutable std::vector<Row> rows_;
};

// A proxy that sorts a statistics table by `Qt::UserRole` reading the values in place, in
// the order the stock proxy gives; the stock one copied two variants out of the model for
// each of the tens of thousands of comparisons a result of thousands of texts takes.
class StatisticsSortProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool lessThan(const QModelIndex &source_left, const QModelIndex &source_right) const override;

private:
    const StatisticsTableModel *table_ = nullptr;
};

}  // namespace veldran::models
