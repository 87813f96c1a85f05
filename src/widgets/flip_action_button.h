#pragma once

// The 68 × 68 action tile that flips from a two-tone icon (the icon face) to its label in
// capitals on the accent (the label face). Pointer over it or keyboard focus on it turns
// it to the label; a click sends it back to the icon. The flip is a horizontal squeeze
// about the vertical centre line, 260 ms along an in-out cubic curve, the face changing
// half way. The tile draws itself entirely; its own text stays empty.
//
// The icon file is two-tone artwork: parts meant for the accent have a red component
// above 80, parts meant for the neutral tone 80 or less, and transparency gives the shape.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QString>

class QPropertyAnimation;

class FlipActionButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(qreal flipProgress READ get_flip_progress WRITE set_flip_progress)

public:
    static constexpr int TILE_SIZE = 68;
    static constexpr int FLIP_DURATION_MS = 260;
    // The narrow faces tried for the label, first listed family wins, else "Arial".
    static const QStringList LABEL_FONT_FAMILIES;

    FlipActionButton(const QString &icon_path, const QString &label, QWidget *parent = nullptr);

    qreal get_flip_progress() const { return flip_progress_; }
    // Clamped to 0.0–1.0; repaints.
    void set_flip_progress(qreal value);
    // Runs the whole 260 ms from wherever the tile is, also back and also to where it is.
    void animate_to(qreal target);
    // After the tile's action: focus dropped, back to the icon face.
    void return_to_icon();

    // Takes the window's mode ("light", anything else is dark) and accent colours: the
    // icon is recoloured and the label texture rendered again. The flip is not touched.
    void set_appearance(const QString &mode, const QColor &accent, const QColor &on_accent);

    // A copy of the one label font of every tile: narrow, bold, 11 px. The font database
    // is read once per process, by the first call.
    static QFont make_label_font();
    // Every visible pixel of `source` in `accent` (red above 80) or `neutral` (80 or less),
    // with the source pixel's own alpha; transparent stays transparent. A null source
    // gives a null image.
    static QImage recolour_duotone_icon(const QImage &source, const QColor &accent, const QColor &neutral);
    // The label face's text at the tile's pixel density (at least 1): the label in
    // capitals, one line per line break, 11 px apart, anchored at the bottom left.
    QImage render_label_image() const;
    // The icon face's neutral tone for a mode.
    static QColor neutral_tone(const QString &mode);

    // ---- State, for the window and its tests ----------------------------------------------

    bool pressed_state() const { return pressed_; }
    QString appearance_mode() const { return appearance_mode_; }
    QColor accent() const { return accent_; }
    QColor on_accent() const { return on_accent_; }
    QString label() const { return label_; }
    QFont label_font() const { return label_font_; }
    const QImage &source_icon() const { return source_icon_; }
    const QImage &display_icon() const { return display_icon_; }
    const QImage &label_image() const { return label_image_; }
    QPropertyAnimation *animation() const { return animation_; }
    // The horizontal scale a frame at `progress` draws with, and whether it shows the label.
    static qreal horizontal_scale(qreal progress);
    static bool shows_label_face(qreal progress) { return progress >= 0.5; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qreal flip_progress_ = 0.0;
    bool pressed_ = false;
    QString appearance_mode_ = QStringLiteral("dark");
    QColor accent_;
    QColor on_accent_;
    QImage source_icon_;
    QImage display_icon_;
    QImage label_image_;
    QString label_;
    QFont label_font_;
    QPropertyAnimation *animation_ = nullptr;
};
