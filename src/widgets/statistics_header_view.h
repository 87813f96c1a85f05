#pragma once

// The statistics tables' horizontal header. It paints every heading itself in one 13 px
// normal-weight font, so the platform never substitutes a bold heading, marks the sorted
// column with a chevron of its own and is see-through wherever it paints nothing. A
// positive top radius selects the flat look (a divider line only); zero lets the style
// draw each section's ground. The radius is a mode switch: no corners are painted.

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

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

    // Sizes the sections these headings in `font` will take, with the sort indicator and
    // without, as a model that brings them would have them measured: a new result's header
    // then sizes its sections from what was measured while the result was being counted.
    void measure_ahead(const QFont &font, const QStringList &headings);

    // The width a section needs to show the heading of `logical_index` whole as this header
    // paints it, beside the sort chevron when `sorted`: the stock measure counts a bold font
    // and the style's margins, which this header does not paint.
    int heading_width(int logical_index, bool sorted) const;

    QColor ink() const { return ink_; }
    QColor divider() const { return divider_; }
    double top_radius() const { return top_radius_; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical_index) const override;
    // Each new model has the stock header measure every heading again, in a bold font made
    // anew for each: the sizes are kept for the header's style and font.
    QSize sectionSizeFromContents(int logical_index) const override;
    void changeEvent(QEvent *event) override;

private:
    struct Measured {
        QString text;
        QFont font;
        bool sort_indicator = false;
        QSize size;
    };
    QSize measured_size(const QString &text, const QFont &font, bool sort_indicator) const;
    QFont heading_font() const;

    mutable std::vector<Measured> measured_;
    QColor ink_;
    QColor divider_;
    double top_radius_ = 0.0;
};
