#pragma once

// The rounded surface that frames a results table. It paints one quiet contour; it can
// blend an edge-to-edge header into its rounded top edge (the header band), let an overlay
// draw the contour above children that reach its edges, and carry one floating control
// centred over its lower edge outside every layout.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>

class CalmResultsCard;

// The mouse-transparent overlay that draws its card's contour above the card's children.
class CalmCardOutline : public QWidget {
    Q_OBJECT

public:
    explicit CalmCardOutline(CalmResultsCard *owner);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CalmResultsCard *owner_;
};

class CalmResultsCard : public QFrame {
    Q_OBJECT

public:
    explicit CalmResultsCard(QWidget *parent = nullptr);

    int corner_radius() const { return corner_radius_; }
    QColor background() const { return background_; }
    QColor border() const { return border_; }
    bool glass_enabled() const { return glass_enabled_; }
    bool glass_light() const { return glass_light_; }
    bool cosmetic_outline() const { return cosmetic_outline_; }
    bool foreground_outline_enabled() const { return foreground_outline_enabled_; }
    CalmCardOutline *foreground_outline() const { return foreground_outline_; }
    QColor top_fill() const { return top_fill_; }
    QWidget *floating_widget() const { return floating_widget_; }

    void set_colours(const QColor &background, const QColor &border);
    // Keep the contour above edge-to-edge table child surfaces.
    void set_foreground_outline(bool enabled);
    // Use a uniform one-device-pixel contour when requested (the overlay's only).
    void set_cosmetic_outline(bool enabled);
    // A theme hook: stored, never painted.
    void set_glass(bool enabled, bool light = true);
    // Blend an edge-to-edge child header into the card contour. Empty sources keep the
    // sources given earlier; an invalid colour switches the band off.
    void set_top_fill(const QColor &colour, const QList<QWidget *> &sources = {});
    // Adopts the widget as the floating control, outside the layout, raised and placed.
    void set_floating_widget(QWidget *widget);

    // The header band for the current sources, in card coordinates; empty when none is
    // painted.
    QRectF header_band() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _position_floating_widget();
    void _position_foreground_outline();
    QWidget *header_band_source() const;

    QPointer<QWidget> floating_widget_;
    int corner_radius_ = 14;
    QColor background_{QStringLiteral("#FFFFFF")};
    QColor border_{QStringLiteral("#D7DCE4")};
    bool glass_enabled_ = false;
    bool glass_light_ = true;
    CalmCardOutline *foreground_outline_ = nullptr;
    bool foreground_outline_enabled_ = false;
    bool cosmetic_outline_ = false;
    QColor top_fill_;
    QList<QPointer<QWidget>> top_fill_sources_;
};
