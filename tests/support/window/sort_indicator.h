#pragma once

// Whether a result table's heading tells the order its rows are in: the way the indicator
// painted on the sorted heading points, read from its pixels, and the values of that
// column read from the rows. A table sorted by clicking its headings is clicked on every
// heading, twice, and checked after each click.
//
// Header only: the tests that include it link the widgets they look at, the support
// library does not.

#include "support/pixel_difference.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QHeaderView>
#include <QImage>
#include <QMap>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace veldran::test {

enum class PaintedOrder { none, up, down };

inline QString painted_order_name(PaintedOrder order)
{
    switch (order) {
    case PaintedOrder::up:
        return QStringLiteral("up");
    case PaintedOrder::down:
        return QStringLiteral("down");
    case PaintedOrder::none:
        break;
    }
    return QStringLiteral("none");
}

// The way the indicator over a column sorted by `order` points: up while the values grow
// down the rows, down while they fall.
inline PaintedOrder expected_painted_order(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? PaintedOrder::up : PaintedOrder::down;
}

// The heading of `section` as painted, and the box its order indicator takes in that
// picture: the heading is painted as it is and with the other order, and what differs is
// the indicator alone. An empty box when nothing differs.
inline std::pair<QImage, QRect> sort_indicator_paintings(QHeaderView *header, int section)
{
    const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                     header->viewport()->height());
    if (rect.width() <= 0 || rect.height() <= 0) {
        return {};
    }
    const QImage shown = header->viewport()->grab(rect).toImage();
    QImage other;
    {
        // Blocked, so that a view which sorts on the indicator's change leaves its rows.
        const QSignalBlocker blocker(header);
        const Qt::SortOrder order = header->sortIndicatorOrder();
        const int sorted = header->sortIndicatorSection();
        header->setSortIndicator(section, header->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                             : Qt::AscendingOrder);
        other = header->viewport()->grab(rect).toImage();
        header->setSortIndicator(sorted, order);
    }
    if (shown.size() != other.size()) {
        return {shown, QRect()};
    }
    return {shown, differing_region(shown, other)};
}

// Where the order indicator of `section` is drawn, in the heading's own coordinates.
inline QRect sort_indicator_box(QHeaderView *header, int section)
{
    return sort_indicator_paintings(header, section).second;
}

// The way the indicator on `section` points. A glyph wider at its top than at its foot
// points down, as the values then fall.
inline PaintedOrder painted_sort_indicator(QHeaderView *header, int section)
{
    const auto [shown, box] = sort_indicator_paintings(header, section);
    if (box.isEmpty()) {
        return PaintedOrder::none;
    }
    // The ground: the commonest colour of the heading.
    QMap<QRgb, int> counts;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            ++counts[shown.pixel(x, y)];
        }
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    // The glyph in the box as painted, each pixel weighed by how far it stands out from the
    // ground. Its pixels lie nearer its middle the lower they are when it points down,
    // farther when it points up; smoothed edges and a faint glyph on a dark heading weigh
    // little but lean the same way.
    double total = 0.0;
    double sum_x = 0.0;
    double sum_y = 0.0;
    std::vector<std::tuple<int, int, double>> glyph;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const int weight = colour_distance(QColor(shown.pixel(x, y)), QColor(ground));
            if (weight > 0) {
                glyph.emplace_back(x, y, weight);
                total += weight;
                sum_x += weight * x;
                sum_y += weight * y;
            }
        }
    }
    if (total == 0.0) {
        return PaintedOrder::none;
    }
    const double middle = sum_x / total;
    const double height = sum_y / total;
    double sum_off = 0.0;
    for (const auto &[x, y, weight] : glyph) {
        sum_off += weight * std::abs(x - middle);
    }
    const double off = sum_off / total;
    double lean = 0.0;
    for (const auto &[x, y, weight] : glyph) {
        lean += weight * (y - height) * (std::abs(x - middle) - off);
    }
    if (std::abs(lean) < 1e-9 * total) {
        return PaintedOrder::none;
    }
    return lean < 0.0 ? PaintedOrder::down : PaintedOrder::up;
}

// A cell's value: a number when its text reads as one (thousands commas, a per cent sign
// and blanks aside), else its text.
inline std::optional<double> cell_number(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char('%')).remove(QLatin1Char(' ')).remove(QChar(0x202f));
    digits.replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Empty when the rows of `column` follow `order`; else the first two rows out of it.
// The tables rank in more than one way, and any of these will do, as each tells a rising
// column from a falling one: numbers by value, or by size whatever their sign (as a
// difference column ranks them); texts by their characters regardless of case, or as a
// reader orders them, with the numbers in them as numbers ("S2" before "S10").
inline QString rows_out_of_order(const QAbstractItemModel *model, int column, Qt::SortOrder order)
{
    QCollator reader(QLocale(QLocale::English, QLocale::UnitedKingdom));
    reader.setCaseSensitivity(Qt::CaseInsensitive);
    reader.setNumericMode(true);
    const auto first_out_of_order = [&](bool by_size, bool as_read) {
        for (int row = 1; row < model->rowCount(); ++row) {
            const QString before = model->index(row - 1, column).data(Qt::DisplayRole).toString();
            const QString after = model->index(row, column).data(Qt::DisplayRole).toString();
            std::optional<double> a = cell_number(before);
            std::optional<double> b = cell_number(after);
            int sign = 0;
            if (a && b) {
                if (by_size) {
                    a = std::fabs(*a);
                    b = std::fabs(*b);
                }
                sign = *a < *b ? -1 : (*a > *b ? 1 : 0);
            } else {
                sign = as_read ? reader.compare(before, after) : QString::compare(before, after, Qt::CaseInsensitive);
            }
            if (order == Qt::AscendingOrder ? sign > 0 : sign < 0) {
                return QStringLiteral("row %1 \"%2\" before row %3 \"%4\"")
                    .arg(row - 1)
                    .arg(before)
                    .arg(row)
                    .arg(after);
            }
        }
        return QString();
    };
    const QString plain = first_out_of_order(false, false);
    if (plain.isEmpty() || first_out_of_order(true, false).isEmpty() || first_out_of_order(false, true).isEmpty()) {
        return QString();
    }
    return plain;
}

// A heading out of step with its rows: `place` names the table, the heading and the kind
// of fault, `message` adds when it was seen and what was seen.
struct HeadingFault {
    QString place;
    QString message;
};

// What is wrong with the heading of `table`, called `where`, as it stands `when`: an
// indicator that points another way than its order, or rows out of the order it names.
inline std::vector<HeadingFault> sort_indicator_faults(QTableView *table, const QString &where, const QString &when)
{
    std::vector<HeadingFault> faults;
    QHeaderView *header = table->horizontalHeader();
    const int section = header->sortIndicatorSection();
    if (!header->isSortIndicatorShown() || section < 0 || table->model() == nullptr ||
        section >= table->model()->columnCount()) {
        return faults;
    }
    const QString heading = table->model()->headerData(section, Qt::Horizontal).toString();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    const QString named = order == Qt::AscendingOrder ? QStringLiteral("ascending") : QStringLiteral("descending");
    const QString place = QStringLiteral("%1 \"%2\" %3").arg(where, heading, named);
    const PaintedOrder painted = painted_sort_indicator(header, section);
    if (painted != expected_painted_order(order)) {
        faults.push_back(
            {place + QStringLiteral(": indicator"),
             QStringLiteral("%1 (%2): its indicator points %3").arg(place, when, painted_order_name(painted))});
    }
    const QString rows = rows_out_of_order(table->model(), section, order);
    if (!rows.isEmpty()) {
        faults.push_back({place + QStringLiteral(": rows"), QStringLiteral("%1 (%2): %3").arg(place, when, rows)});
    }
    return faults;
}

// Clicks each heading of `table` twice, as a user sorts, and after every click gives what
// `sort_indicator_faults` finds.
inline std::vector<HeadingFault> sort_every_heading(QTableView *table, const QString &where)
{
    std::vector<HeadingFault> faults;
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) {
            continue;
        }
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                     header->height() / 2));
            QCoreApplication::processEvents();
            for (HeadingFault &fault :
                 sort_indicator_faults(table, where, QStringLiteral("heading %1 clicked").arg(column))) {
                faults.push_back(std::move(fault));
            }
        }
    }
    return faults;
}

}  // namespace veldran::test
