#pragma once

// The statistics tables' horizontal header. It paints every heading itself in one 13 px
// normal-weight font, so the platform never substitutes a bold heading, marks the sorted
// column with a chevron of its own and is see-through wherever it paints nothing. A
// positive top radius selects the flat look (a divider line only); zero lets the style
// draw each section's ground. The radius is a mode switch: no corners are painted.

#include <QColor>
#include <QHeaderView>

class StatisticsHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit StatisticsHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The background is accepted for the theme's sake; the header paints none.
    void set_colours(const QColor &ink, const QColor &background, const QColor &divider);
    // Sets the ink alone, for callers that recolour only the text and chevron.
    void set_colour(const QColor &ink);
    // Negative and NaN store 0.
    void set_top_radius(double radius);

    QColor ink() const { return ink_; }
    QColor divider() const { return divider_; }
    double top_radius() const { return top_radius_; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical_index) const override;

private:
    QColor ink_;
    QColor divider_;
    double top_radius_ = 0.0;
};
