#pragma once

// A style sheet that gives a line edit its text colour gives its hint that colour too, so
// an empty field read as one filled in ("Leave blank to use an automatic preview" in the
// typed text's near-black). The keeper puts every line edit's hint back in its window's
// hint colour whenever a sheet or a palette change has polished it: the one a popup names
// for its fields, else the placeholder colour of the window's palette.

#include <QObject>

class QLineEdit;

class PlaceholderInk : public QObject {
public:
    // The one keeper, filtering the application's events from its first use on.
    static PlaceholderInk &instance();

    // Gives `edit` its window's hint colour in every colour group, if it differs.
    static void restore(QLineEdit *edit);

    // Names the hint colour of the fields of `window`, which keeps a sheet of its own: the
    // sheet's polish puts back the palette the window had before it, so a colour set on
    // that palette would not last. Every line edit it holds takes the colour at once.
    static void set_window_ink(QWidget *window, const QColor &ink);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlaceholderInk();
};
