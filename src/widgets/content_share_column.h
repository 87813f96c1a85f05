#pragma once

// A table column of names with no fixed width of its own: it takes the width its
// longest shown name and its heading need, up to a share of the table's width, and the
// other columns stretch over the rest, each keeping the width its widest figure needs.
// Names wider than that wrap onto further lines: the rows take the height the longest
// name needs, so that file names as long as a real study's read whole. A name that
// still does not fit is elided in the middle, where names of one corpus that share a long
// beginning still differ.

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QAbstractItemModel;
class QStyle;
class QTableView;

class ContentShareColumn : public QObject {
    Q_OBJECT

public:
    // Fits `column` of `table` now and whenever the table's width or rows change; owned by
    // the table.
    ContentShareColumn(QTableView *table, int column, double share);

    // The width the column takes at the table's present width and rows.
    int fitted_width() const;
    void fit();
    // Measures `names` ahead of the model that will show them, in the table's font, so that
    // the fit of that model finds them measured; the measures outlast the next new model.
    void measure_ahead(const QStringList &names);
    QTableView *table() const;
    // Keeps `column` at `width` whatever the table's width, taken from the room before the
    // names' share: a figure drawn beside a bar needs its whole cell.
    void keep_width(int column, int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the names are read: a proxy's source when the proxy shows all its rows.
    static const QAbstractItemModel *names_model(const QAbstractItemModel &model);
    // The rows as tall as the longest name wrapped at the column's width needs.
    void fit_rows();
    // The least width each column keeps for the rows as they are, with its heading whole
    // beside the sort indicator and without; the names' column counts its heading only.
    void measure_others(const QAbstractItemModel &names) const;
    // The least widths at `room`: each with the indicator's room where every column has it.
    std::vector<int> least_widths(int room) const;
    // What a heading needs whole, as the table's header paints it.
    int heading_width(int column, bool sorted) const;
    int cell_padding() const;
    void watch_model();
    // The rows or their names changed: the widest is looked for again at the next fit.
    void forget_needed() { needed_.reset(); }
    // Forgets the measures when the table's font is no longer the one they were made in.
    void keep_font() const;

    QPointer<QTableView> table_;
    int column_;
    double share_;
    QPointer<QObject> watched_model_;
    // Shaping a name is what a fit costs; a model's names are measured again on every
    // sort, filter and resize, so each is shaped once for the font it was measured in.
    mutable QHash<QString, int> advances_;
    mutable QFont advances_font_;
    // Names measured ahead: the next new model keeps them.
    bool measured_ahead_ = false;
    // The width the widest name and the heading need, for the rows as they are, the
    // header's font and the style: a resize fits the same names to another room.
    mutable std::optional<int> needed_;
    mutable QPointer<QAbstractItemModel> needed_model_;
    mutable QFont needed_header_font_;
    mutable QPointer<QStyle> needed_style_;
    // With needed_: the advance of the widest name, wrapped only in a narrower column.
    mutable int widest_name_ = 0;
    // With needed_: what each column keeps, its heading shown without and with the sort
    // indicator.
    mutable std::vector<int> least_plain_;
    mutable std::vector<int> least_sorted_;
    QHash<int, int> kept_widths_;
    // The rows' height before any name wrapped.
    int row_height_ = 0;
};
