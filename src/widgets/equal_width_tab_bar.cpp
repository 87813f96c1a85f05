/*
 * Replaces the stock width of each tab with an even share of the bar's current width, keeping the
 * stock height.
 */
#include "widgets/equal_width_tab_bar.h"

#include "base/python_number.h"

#include <algorithm>

int EqualWidthTabBar::equal_share(int bar_width, int count, int index)
{
    // `count` must not be zero. 100 pixels over 3 tabs give 34, 33 and 33.
    const int base = static_cast<int>(veldran::py::floordiv(bar_width, count));
    const int remainder = bar_width - base * count;
    return std::max(1, index < remainder ? base + 1 : base);
}

QSize EqualWidthTabBar::tabSizeHint(int index) const
{
    QSize hint = QTabBar::tabSizeHint(index);
    if (count() > 0) {
        hint.setWidth(equal_share(width(), count(), index));
    }
    return hint;
}

QSize EqualWidthTabBar::minimumTabSizeHint(int index) const { return EqualWidthTabBar::tabSizeHint(index); }
