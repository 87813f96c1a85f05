/*
 * Paints a fixed-size grid of round swatches and reports the colour picked by mouse or keyboard
 * through colourSelected. It stores no colours: the provider is asked again on painting, hovering
 * and picking, and an index with an invalid colour is left blank and emits nothing. Painting and
 * hit testing both take their geometry from swatch_rect, so they cannot drift apart. The hovered
 * index follows the mouse and is -1 off the swatches, while the keyboard index moves with the keys
 * and with clicks.
 */
#include "widgets/round_colour_well_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

// `columns` must not be zero, since the row count is divided by it. A negative edge padding is
// taken as 0.
RoundColourWellGrid::RoundColourWellGrid(ColourProvider colour_provider, int count, int columns, QWidget *parent,
                                         int edge_padding)
    : QWidget(parent), colour_provider_(std::move(colour_provider)), count_(count), columns_(columns),
      edge_padding_(std::max(0, edge_padding))
{
    // Without tracking, move events come only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The keyboard navigation counts self-painted widgets with this property as stops.
    setProperty("veldranKeyboardFocusable", true);
    setAccessibleName(QStringLiteral("Colour palette"));
    // Rounds up, so a part-filled last row counts: 10 swatches in 4 columns make (10 + 3) / 4 = 3
    // rows.
    const int rows = (count_ + columns_ - 1) / columns_;
    setFixedSize(columns_ * swatch_size + (columns_ - 1) * spacing + 2 * edge_padding_,
                 rows * swatch_size + (rows - 1) * spacing + 2 * edge_padding_);
}

QRectF RoundColourWellGrid::swatch_rect(int index) const
{
    // Floor division, so that the formula holds for any index.
    const int row = index >= 0 ? index / columns_ : -((-index + columns_ - 1) / columns_);
    // With floored rows the column stays within 0 to columns_ - 1: in 4 columns, index -1 falls in
    // row -1, column 3.
    const int column = index - row * columns_;
    return QRectF(edge_padding_ + column * (swatch_size + spacing), edge_padding_ + row * (swatch_size + spacing),
                  swatch_size, swatch_size);
}

int RoundColourWellGrid::index_at(const QPointF &position) const
{
    for (int index = 0; index < count_; ++index) {
        // The whole square cell counts as a hit, including the corners outside the painted circle.
        if (swatch_rect(index).contains(position)) {
            return index;
        }
    }
    return -1;
}

void RoundColourWellGrid::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int index = 0; index < count_; ++index) {
        const QColor colour = colour_provider_(index);
        if (!colour.isValid()) {
            continue;
        }
        QRectF rect = swatch_rect(index);
        if (index == _hovered_index) {
            rect.adjust(-1, -1, 1, 1);
        }
        painter.setBrush(colour);
        painter.drawEllipse(rect);
        if (hasFocus() && index == _keyboard_index) {
            // The ring reaches 3 pixels beyond the swatch, 2 of offset and half the pen's width,
            // or 4 when it is hovered too. At the grid's border the edge padding is the room it
            // has.
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(rect.adjusted(-2, -2, 2, 2));
            // The pen is taken off again, or the swatches after this one would be outlined.
            painter.setPen(Qt::NoPen);
        }
    }
}

void RoundColourWellGrid::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = index_at(event->localPos());
    // Repainting and setting the tooltip wait for a change of swatch, not for every pixel the
    // mouse moves.
    if (hovered != _hovered_index) {
        _hovered_index = hovered;
        if (hovered >= 0) {
            const QColor colour = colour_provider_(hovered);
            setToolTip(colour.isValid() ? colour.name(QColor::HexRgb).toUpper() : QString());
        } else {
            setToolTip(QString());
        }
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void RoundColourWellGrid::leaveEvent(QEvent *event)
{
    _hovered_index = -1;
    setToolTip(QString());
    update();
    QWidget::leaveEvent(event);
}

void RoundColourWellGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = index_at(event->localPos());
        if (index >= 0) {
            // The arrow keys then go on from the clicked swatch, even if it has no valid colour.
            _keyboard_index = index;
            const QColor colour = colour_provider_(index);
            if (colour.isValid()) {
                emit colourSelected(colour);
            }
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void RoundColourWellGrid::keyPressEvent(QKeyEvent *event)
{
    // In an empty grid the clamp below would still give 0, an index with no swatch behind it.
    if (count_ == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        target = _keyboard_index - 1;
        break;
    case Qt::Key_Right:
        target = _keyboard_index + 1;
        break;
    case Qt::Key_Up:
        target = _keyboard_index - columns_;
        break;
    case Qt::Key_Down:
        target = _keyboard_index + columns_;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count_ - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Picking by key leaves the keyboard index where it is, and the key is accepted even when
        // the colour is invalid and nothing is emitted.
        const QColor colour = colour_provider_(_keyboard_index);
        if (colour.isValid()) {
            emit colourSelected(colour);
        }
        event->accept();
        return;
    }
    default:
        // Other keys go to the base class, which lets them pass on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Moves stop at the ends instead of wrapping round: with 10 swatches in 4 columns, Down from 7
    // aims at 11 and lands on 9, and Up from 2 aims at -2 and lands on 0. Left from the start of a
    // row goes to the end of the row above.
    _keyboard_index = std::max(0, std::min(target, count_ - 1));
    update();
    event->accept();
}

void RoundColourWellGrid::focusInEvent(QFocusEvent *event)
{
    // The ring is painted only while the grid has focus, so gaining or losing it needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void RoundColourWellGrid::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
