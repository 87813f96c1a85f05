#pragma once

// A compact block of borderless round colour swatches, the wells, laid out row by row in a
// fixed number of columns. The grid holds no colours: it asks its colour provider for a
// well's colour at every paint, hover change and choice, so whoever changes the colours
// behind the provider only repaints the grid. Its only marks are the enlarged well under
// the pointer and the keyboard focus ring.

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>

class RoundColourWellGrid : public QWidget {
    Q_OBJECT

public:
    using ColourProvider = std::function<QColor(int index)>;

    // A fixed-size grid of `count` wells in `columns` columns (at least one of each), with
    // `edge_padding` pixels round the whole block; a negative padding counts as 0.
    RoundColourWellGrid(ColourProvider colour_provider, int count, int columns = 8, QWidget *parent = nullptr,
                        int edge_padding = 0);

    static constexpr int swatch_size = 18;
    static constexpr int spacing = 6;

    int count() const { return count_; }
    int columns() const { return columns_; }
    int edge_padding() const { return edge_padding_; }
    // The well under the pointer (-1 for none) and the well the keys move.
    int hovered_index() const { return _hovered_index; }
    int keyboard_index() const { return _keyboard_index; }

    // The well's square (its circle is inscribed in it); no range check.
    QRectF swatch_rect(int index) const;
    // The first well whose square holds the point, edges included; -1 for none.
    int index_at(const QPointF &position) const;

signals:
    // A copy of the chosen well's colour; only valid colours are announced.
    void colourSelected(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ColourProvider colour_provider_;
    int count_;
    int columns_;
    int edge_padding_;
    int _hovered_index = -1;
    int _keyboard_index = 0;
};
