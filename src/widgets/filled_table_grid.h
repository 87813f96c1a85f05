#pragma once

// Draws a table view's solid grid as filled one-pixel rectangles, with the pixels the
// view's own lines would have. The raster engine strokes a one-pixel line a pixel at a
// time, so the two dozen grid lines of a results page cost more than its text; a filled
// rectangle of the same pixels costs next to nothing.
//
// The view keeps its grid on, so its cells keep their sizes, but its grid style becomes
// Qt::NoPen: its own lines draw nothing, and the filler paints them after the cells, in
// the view's order. A view that later gets another grid style, or none, draws its own.

#include <QObject>
#include <QPointer>

class QPaintEvent;
class QTableView;

class FilledTableGrid : public QObject {
    Q_OBJECT

public:
    // Takes over the solid grid of `table`; a table with another grid style is left as it is.
    static void install(QTableView *table);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FilledTableGrid(QTableView *table);
    void fill_grid(const QPaintEvent &event) const;

    QPointer<QTableView> table_;
    bool passing_on_ = false;
};
