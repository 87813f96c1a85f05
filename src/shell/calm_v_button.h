#pragma once

// The rail's logo button. Beyond an ordinary tool button it holds its part of the update
// notice: whether an update is announced, whether the attention pulse runs and the pulse's
// phase. While both flags are on it paints, inside its own surface, a warm contour with a
// sparkle and a trail of glow dots running along its rounded outline. The rail drives the
// phase; the button owns no timer.

#include <QPointF>
#include <QToolButton>
#include <QVector>

class CalmVButton : public QToolButton {
    Q_OBJECT

public:
    // One frame of a pulse: where the sparkle's head lies along the outline (a fraction of
    // its length), how strongly the layer shows, and the clamped phase.
    struct AttentionFrame {
        double position = 0.0;
        double strength = 0.0;
        double progress = 0.0;
    };
    // One glow dot of the trail, farthest first.
    struct TrailDot {
        double trail_position;
        double radius;
        int alpha;
    };

    explicit CalmVButton(QWidget *parent = nullptr);

    bool update_available() const { return update_available_; }
    bool attention_active() const { return attention_active_; }
    double attention_progress() const { return attention_progress_; }

    void set_update_available(bool available);
    void set_attention_active(bool active);
    // Stored clamped to 0..1.
    void set_attention_progress(double progress);

    // The envelope is zero at both ends of a pulse, so pulses follow one another without a
    // jump; the sparkle runs two and a quarter times round the outline in one pulse.
    static AttentionFrame seamless_attention_frame(double progress);
    // The eight trail dots for a frame, from the farthest to the head.
    static QVector<TrailDot> attention_trail(double position, double strength);
    // round(scale × strength), halves to even: the alphas of contour and sparkle strokes.
    static int attention_alpha(double scale, double strength);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paint_attention(QPainter &painter) const;

    bool update_available_ = false;
    bool attention_active_ = false;
    double attention_progress_ = 0.0;
};
