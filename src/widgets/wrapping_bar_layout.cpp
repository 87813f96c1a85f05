/*
 * Lays items out side by side and starts a further row when the width runs out, like words in a
 * paragraph. arrange does the work: with test_only it just measures, for heightForWidth and
 * rows_at, while setGeometry has it place the items. Each entry pairs an item with a stretch
 * factor; the layout owns the items, not the widgets they show. take_over moves the widgets and
 * spacers of an existing box layout into a new layout of this kind.
 */
#include "widgets/wrapping_bar_layout.h"

#include <QWidget>

#include <algorithm>

WrappingBarLayout::WrappingBarLayout(QWidget *parent) : QLayout(parent) {}

WrappingBarLayout::~WrappingBarLayout()
{
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

WrappingBarLayout *WrappingBarLayout::take_over(QWidget *row, QBoxLayout *layout)
{
    auto *wrapping = new WrappingBarLayout;
    wrapping->setContentsMargins(layout->contentsMargins());
    wrapping->setSpacing(layout->spacing());
    while (layout->count() > 0) {
        // Read before takeAt, which removes the factor together with the item.
        const int stretch = layout->stretch(0);
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *widget = item->widget()) {
            wrapping->add_widget(widget, stretch);
            delete item;
        } else if (item->spacerItem() != nullptr) {
            // A fixed spacing keeps its width, a stretch its factor.
            wrapping->entries_.append({item, stretch});
        } else {
            delete item;
        }
    }
    // A widget that still has a layout refuses a second one, so the old one is deleted before
    // setLayout.
    delete layout;
    row->setLayout(wrapping);
    // Height limits meant for a single row would cut off the rows that wrap below it.
    row->setMinimumHeight(0);
    row->setMaximumHeight(QWIDGETSIZE_MAX);
    return wrapping;
}

void WrappingBarLayout::add_widget(QWidget *widget, int stretch)
{
    addChildWidget(widget);
    entries_.append({new QWidgetItem(widget), stretch});
    invalidate();
}

void WrappingBarLayout::add_stretch(int stretch)
{
    entries_.append({new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), stretch});
    invalidate();
}

void WrappingBarLayout::addItem(QLayoutItem *item) { entries_.append({item, 0}); }

int WrappingBarLayout::count() const { return entries_.size(); }

QLayoutItem *WrappingBarLayout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_.at(index).item : nullptr;
}

// The caller owns the item it gets. The null for an index out of range is what ends the
// destructor's loop.
QLayoutItem *WrappingBarLayout::takeAt(int index)
{
    return index >= 0 && index < entries_.size() ? entries_.takeAt(index).item : nullptr;
}

Qt::Orientations WrappingBarLayout::expandingDirections() const { return Qt::Horizontal; }

bool WrappingBarLayout::hasHeightForWidth() const { return true; }

int WrappingBarLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), true); }

int WrappingBarLayout::rows_at(int width) const
{
    int rows = 0;
    arrange(QRect(0, 0, width, 0), true, &rows);
    return rows;
}

void WrappingBarLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

QSize WrappingBarLayout::sizeHint() const
{
    // The hint is for one single row: widgets of 80 by 24 and 100 by 30 with a spacing of 6 ask
    // for 186 by 30, plus the margins.
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const Entry &entry : entries_) {
        if (entry.item->isEmpty()) {
            continue;
        }
        const QSize hint = entry.item->sizeHint();
        width += hint.width() + (shown++ > 0 ? spacing() : 0);
        height = std::max(height, hint.height());
    }
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize WrappingBarLayout::minimumSize() const
{
    // The bar can narrow until each item has a row of its own, so the widest item sets the least
    // width, not the sum.
    const QMargins margins = contentsMargins();
    QSize size(0, 0);
    for (const Entry &entry : entries_) {
        if (!entry.item->isEmpty()) {
            size = size.expandedTo(entry.item->sizeHint().expandedTo(entry.item->minimumSize()));
        }
    }
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// A stretching item may give way down to its least width before its row breaks; the others
// keep their size hints.
int WrappingBarLayout::packed_width(const Entry &entry)
{
    return entry.stretch > 0 ? entry.item->minimumSize().width() : entry.item->sizeHint().width();
}

int WrappingBarLayout::arrange(const QRect &rect, bool test_only, int *rows) const
{
    const QMargins margins = contentsMargins();
    const QRect inner = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    const int gap = std::max(0, spacing());
    // Rows of entries, each as wide as its items' hints and the gaps between them.
    QList<QList<Entry>> lines;
    int used = 0;
    for (const Entry &entry : entries_) {
        // A spacer item reports itself as empty too, so the second test keeps it, while hidden
        // widgets are left out and take no gap.
        if (entry.item->isEmpty() && entry.item->spacerItem() == nullptr) {
            continue;
        }
        const int wide = packed_width(entry);
        // In 200 pixels with a gap of 6, items of 90, 90 and 60 break before the third, as 186 + 6
        // + 60 is 252. An item too wide for any row is still placed, since a row with nothing used
        // does not break.
        if (lines.isEmpty() || (used > 0 && used + gap + wide > inner.width())) {
            lines.append(QList<Entry>());
            used = 0;
        }
        used += (used > 0 ? gap : 0) + wide;
        lines.last().append(entry);
    }
    if (rows != nullptr) {
        *rows = lines.size();
    }
    int y = inner.y();
    for (const QList<Entry> &line : lines) {
        int height = 0;
        // Starts at minus one gap because the loop adds a gap for each item, while n items have n
        // - 1 between them.
        int natural = -gap;
        int stretch = 0;
        for (const Entry &entry : line) {
            height = std::max(height, entry.item->sizeHint().height());
            natural += packed_width(entry) + gap;
            stretch += entry.stretch;
        }
        if (!test_only) {
            const int spare = std::max(0, inner.width() - natural);
            int x = inner.x();
            int counted = 0;
            int handed = 0;
            for (const Entry &entry : line) {
                int wide = packed_width(entry);
                if (entry.stretch > 0) {
                    // Whole pixels, the last stretching item taking what division leaves.
                    counted += entry.stretch;
                    // 14 spare pixels over three factors of 1 give 4, 4 and 6.
                    const int share = counted == stretch ? spare - handed : spare * entry.stretch / stretch;
                    handed += share;
                    wide += share;
                }
                // Width cut off by an item's maximum is not passed on to the others. A lower item
                // is centred: one of 24 in a row of 30 starts 3 pixels down.
                wide = std::min(wide, entry.item->maximumSize().width());
                const int tall = std::min(height, entry.item->maximumSize().height());
                entry.item->setGeometry(QRect(x, y + (height - tall) / 2, wide, tall));
                x += wide + gap;
            }
        }
        y += height + gap;
    }
    // The loop left a gap after the last row. Without rows, the height returned is the top and
    // bottom margins alone.
    if (!lines.isEmpty()) {
        y -= gap;
    }
    return y - rect.y() + margins.bottom();
}
