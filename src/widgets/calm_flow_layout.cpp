/*
 * Lays out items in wrapping rows. _do_layout does the arithmetic both for measuring a height and
 * for placing, so the two cannot disagree. The layout owns its items, and each change to the list
 * drops the cached minimum size.
 */
#include "widgets/calm_flow_layout.h"

#include <QWidget>

#include <algorithm>

CalmFlowLayout::CalmFlowLayout(QWidget *parent, int margin, int horizontal_spacing, int vertical_spacing)
    : QLayout(parent), horizontal_spacing_(horizontal_spacing), vertical_spacing_(vertical_spacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

CalmFlowLayout::~CalmFlowLayout()
{
    // Deletes the layout items only; a QWidgetItem does not own its widget.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void CalmFlowLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
    minimum_size_.reset();
}

int CalmFlowLayout::count() const { return items_.size(); }

QLayoutItem *CalmFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *CalmFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    minimum_size_.reset();
    return items_.takeAt(index);
}

Qt::Orientations CalmFlowLayout::expandingDirections() const { return {}; }

bool CalmFlowLayout::hasHeightForWidth() const { return true; }

int CalmFlowLayout::heightForWidth(int width) const { return _do_layout(QRect(0, 0, width, 0), true); }

void CalmFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _do_layout(rect, false);
}

QSize CalmFlowLayout::sizeHint() const { return minimumSize(); }

void CalmFlowLayout::invalidate()
{
    minimum_size_.reset();
    QLayout::invalidate();
}

QSize CalmFlowLayout::minimumSize() const
{
    if (minimum_size_) {
        return *minimum_size_;
    }
    // Width and height are maximised separately: items of 80 by 20 and 50 by 24 with margins of 4
    // give 88 by 32.
    QSize size(-1, -1);
    for (const QLayoutItem *item : items_) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    minimum_size_ = size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    return *minimum_size_;
}

void CalmFlowLayout::clear_widgets()
{
    while (QLayoutItem *item = takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deferred, so a widget may clear the layout from its own signal handler.
            widget->deleteLater();
        }
        delete item;
    }
}

int CalmFlowLayout::_do_layout(const QRect &rect, bool test_only) const
{
    const QMargins margins = contentsMargins();
    const QRect inner = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    int x = inner.x();
    int y = inner.y();
    int line_height = 0;
    for (QLayoutItem *item : items_) {
        const QSize hint = item->sizeHint();
        int next_x = x + hint.width() + horizontal_spacing_;
        // An item that starts a row never wraps, however wide it is. QRect's right() is one less
        // than x plus width, hence the 1: in 100 pixels with spacing 6, two 47-pixel items end at
        // 100 and fit, and a third wraps.
        if (x > inner.x() && next_x - horizontal_spacing_ > inner.right() + 1) {
            x = inner.x();
            y = y + line_height + vertical_spacing_;
            next_x = x + hint.width() + horizontal_spacing_;
            line_height = 0;
        }
        if (!test_only) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x = next_x;
        line_height = std::max(line_height, hint.height());
    }
    // y already includes the top margin. Two rows 20 high, 6 apart and without margins, give 26 +
    // 20 = 46.
    return y + line_height - rect.y() + margins.bottom();
}
