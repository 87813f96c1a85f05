#pragma once

// The rounded card around the import workspace's editor. It paints the fill beneath its
// children and the contour either itself or, once the foreground outline is on, through a
// mouse-transparent overlay kept above the translucent bars and the editor inside it.

#include "widgets/rounded_clip_outline.h"

#include <QColor>
#include <QFrame>
#include <QPen>
#include <QPointer>

class RoundedClipFrame : public QFrame {
    Q_OBJECT

public:
    // A fractional radius is truncated, a negative one gives square corners.
    explicit RoundedClipFrame(double radius = 12, QWidget *parent = nullptr);

    void set_colours(const QColor &background, const QColor &border);
    // The light flag is kept for the theme interface the painted cards share; the glass
    // flag only changes how the overlay draws the contour.
    void set_glass(bool enabled, bool light = true);
    void set_foreground_outline(bool enabled);

    int clip_radius() const { return clip_radius_; }
    QColor background() const { return background_; }
    QColor border() const { return border_; }
    bool glass_enabled() const { return glass_enabled_; }
    bool glass_light() const { return glass_light_; }
    bool foreground_outline_enabled() const { return foreground_outline_enabled_; }
    RoundedClipOutline *foreground_outline() const { return foreground_outline_; }

    // The frame's own contour turns cosmetic on light backgrounds.
    QPen contour_pen() const;
    // Lays the overlay over the whole frame and raises it above the other children.
    void _position_foreground_outline();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int clip_radius_;
    QColor background_;
    QColor border_;
    bool glass_enabled_ = false;
    bool glass_light_ = true;
    QPointer<RoundedClipOutline> foreground_outline_;
    bool foreground_outline_enabled_ = false;
};
