#pragma once

// The strokes a painted control drew, picked out of a recorded paint by their pen width,
// as the list of points they pass through, so a glyph's geometry is one table cell; and a
// count of the repaints a widget receives.

#include "support/recording_paint.h"

#include <QEvent>
#include <QPainterPath>
#include <QVector>
#include <QWidget>

#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(QVector<QPointF>)

namespace veldran::test {

inline std::vector<PaintOp> render_ops(QWidget &widget)
{
    RecordingPaintDevice device(widget.size());
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.ops();
}

inline QVector<QPointF> points_of(const QPainterPath &path)
{
    QVector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        points << QPointF(path.elementAt(i).x, path.elementAt(i).y);
    }
    return points;
}

// Lines and paths stroked with a pen of `width`, in drawing order.
inline std::vector<PaintOp> strokes_of_width(const std::vector<PaintOp> &ops, double width)
{
    std::vector<PaintOp> found;
    for (const PaintOp &op : ops) {
        if ((op.kind == PaintOp::Line || op.kind == PaintOp::Path) && op.pen.style() != Qt::NoPen &&
            std::abs(op.pen.widthF() - width) < 1e-9) {
            found.push_back(op);
        }
    }
    return found;
}

// The points of those strokes, a line giving its two ends, a path its elements.
inline QVector<QPointF> stroke_points(const std::vector<PaintOp> &strokes)
{
    QVector<QPointF> points;
    for (const PaintOp &op : strokes) {
        if (op.kind == PaintOp::Line) {
            points << op.line.p1() << op.line.p2();
        } else {
            points << points_of(op.path);
        }
    }
    return points;
}

// Counts the paint events of the widget it is installed on: a repaint asked for through
// update() arrives as one once the event loop runs.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace veldran::test
