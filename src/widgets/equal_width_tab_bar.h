#pragma once

// A tab bar whose tabs share its width evenly, whatever their texts; the first tabs take
// the pixels a floor division leaves over.

#include <QTabBar>

class EqualWidthTabBar : public QTabBar {
    Q_OBJECT

public:
    using QTabBar::QTabBar;

    // The width of tab `index` of `count` in a bar `bar_width` wide, at least 1.
    static int equal_share(int bar_width, int count, int index);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
};
