#pragma once

// A check box that paints its own indicator in colours its owner chooses, so it follows
// the window's accent in every style.

#include <QCheckBox>
#include <QColor>
#include <QPainterPath>

class VeldranSettingsCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit VeldranSettingsCheckBox(const QString &text, QWidget *parent = nullptr);

    // The field's fill, its border, the fill when checked and the check mark; repaints.
    void set_indicator_colours(const QColor &field, const QColor &border, const QColor &accent, const QColor &mark);

    QColor indicator_field() const { return field_; }
    QColor indicator_border() const { return border_; }
    QColor indicator_accent() const { return accent_; }
    QColor indicator_mark() const { return mark_; }
    // Where the painted box goes: the style's indicator, one pixel in on every side.
    QRect indicator_rect() const;
    // The tick drawn while checked, from the left end through the low point to the right end.
    QPainterPath tick_path() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor field_;
    QColor border_;
    QColor accent_;
    QColor mark_;
};
