#pragma once

// The caption before a row of settings options. It paints its text itself, right-aligned,
// in the application's font at 13 px, so no style sheet or window font changes it.

#include <QColor>
#include <QFont>
#include <QLabel>

class VeldranSettingsFormLabel : public QLabel {
    Q_OBJECT

public:
    explicit VeldranSettingsFormLabel(const QString &text, QWidget *parent = nullptr);

    void set_text_colour(const QColor &colour);
    QColor text_colour() const { return _text_colour; }
    QFont paint_font() const { return _paint_font; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _text_colour;
    QFont _paint_font;
};
