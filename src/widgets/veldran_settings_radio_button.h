#pragma once

// The radio button of the settings prompt's appearance options. It paints its ring, dot,
// label and keyboard focus ring itself at fixed metrics and in the colours its owner
// pushes in, so neither the Qt style nor a style sheet can move or resize it during a live
// preview. Checking, grouping, keys and signals stay the base class's.

#include <QColor>
#include <QFont>
#include <QRadioButton>
#include <QRectF>

class VeldranSettingsRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit VeldranSettingsRadioButton(const QString &text, QWidget *parent = nullptr);

    // Fill inside the ring, the ring when unchecked or disabled, the ring, dot and focus
    // ring when checked, the label, and the label and dot when disabled; repaints.
    void set_indicator_colours(const QColor &field, const QColor &border, const QColor &accent, const QColor &text,
                               const QColor &muted);

    QColor field_colour() const { return _field_colour; }
    QColor border_colour() const { return _border_colour; }
    QColor accent_colour() const { return _accent_colour; }
    QColor text_colour() const { return _text_colour; }
    QColor muted_colour() const { return _muted_colour; }
    QFont paint_font() const { return _paint_font; }

    // Where the painting puts its parts, for the current size.
    QRectF ring_rect() const;
    QRect label_rect() const;
    QRectF focus_ring_rect() const;
    // Whether the dotted focus ring is drawn now: focus reached by keyboard navigation.
    bool shows_focus_ring() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _field_colour;
    QColor _border_colour;
    QColor _accent_colour;
    QColor _text_colour;
    QColor _muted_colour;
    QFont _paint_font;
};
