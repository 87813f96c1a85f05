#pragma once

// One workspace row of the navigation rail (its icon button and label). In the expanded
// rail a row that is not the current workspace paints a rounded hover tile that begins on
// the icon's left edge; collapsed or current rows paint nothing of their own.

#include <QColor>
#include <QWidget>

class CalmWorkspaceRow : public QWidget {
    Q_OBJECT

public:
    // The hover tile's left edge lies this far right of the row's left edge.
    static constexpr int HIGHLIGHT_LEFT_INSET = 5;

    explicit CalmWorkspaceRow(QWidget *parent = nullptr);

    QColor hover_colour() const { return hover_colour_; }
    void set_hover_colour(const QColor &colour);
    // Whether the hover tile is painted now: not compact, not active, under the mouse.
    bool paints_hover_tile() const;
    // The tile for a row rectangle.
    static QRectF hover_tile(const QRect &row_rect);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor hover_colour_{QStringLiteral("#E6E9EE")};
};
