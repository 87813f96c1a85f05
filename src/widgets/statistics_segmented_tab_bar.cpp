/*
 * Paints the whole bar by hand from six stored colours, the current tab that QTabBar keeps and the
 * hovered tab that the mouse handlers record here. The mouse handlers store that index and ask for
 * a repaint, then pass their event on, so choosing a tab stays QTabBar's work. Painting reads this
 * state and changes none of it.
 */
#include "widgets/statistics_segmented_tab_bar.h"

#include <QMouseEvent>
#include <QPainter>

StatisticsSegmentedTabBar::StatisticsSegmentedTabBar(QWidget *parent)
    : QTabBar(parent), group_(QStringLiteral("#263957")), selected_(QStringLiteral("#132941")),
      hover_(QStringLiteral("#304765")), border_(QStringLiteral("#42729A")), accent_(QStringLiteral("#D95AEF")),
      muted_(QStringLiteral("#A8B8CA"))
{
    // Without tracking, move events come only while a button is held, and plain hovering would go
    // unseen.
    setMouseTracking(true);
    // The only chooser of its view: the Tab route stops here, and Left and Right switch.
    setFocusPolicy(Qt::TabFocus);
    setProperty("veldranKeyboardFocusable", true);
}

void StatisticsSegmentedTabBar::set_colours(const QColor &group, const QColor &selected, const QColor &hover,
                                            const QColor &border, const QColor &accent, const QColor &muted)
{
    group_ = group;
    selected_ = selected;
    hover_ = hover;
    border_ = border;
    accent_ = accent;
    muted_ = muted;
    update();
}

QSize StatisticsSegmentedTabBar::tabSizeHint(int /*index*/) const { return QSize(TAB_WIDTH, TAB_HEIGHT); }

void StatisticsSegmentedTabBar::mouseMoveEvent(QMouseEvent *event)
{
    // Off the tabs this is -1, which matches no index in the paint loop, so the hover fill goes.
    const int index = tabAt(event->pos());
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void StatisticsSegmentedTabBar::leaveEvent(QEvent *event)
{
    hovered_ = -1;
    update();
    QTabBar::leaveEvent(event);
}

void StatisticsSegmentedTabBar::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    painter.setPen(Qt::NoPen);
    painter.setBrush(group_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);

    QFont label_font = font();
    label_font.setPixelSize(13);
    label_font.setBold(false);
    label_font.setWeight(QFont::Normal);

    const int selected = currentIndex();
    for (int index = 0; index < count(); ++index) {
        const QRect tab = tabRect(index);
        // A 94 × 29 tab gets a 90 × 25 segment. The gap leaves room for the 2 px focus ring, half
        // of which falls outside the segment's edge.
        const QRectF segment = QRectF(tab).adjusted(2, 2, -2, -2);
        if (index == selected) {
            // Reached from the keyboard, the chosen segment wears the accent as its ring.
            const bool focused = hasFocus();
            painter.setPen(
                QPen(focused ? accent_ : border_, focused ? 2.0 : 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(selected_);
            painter.drawRoundedRect(segment, 7, 7);
        } else if (index == hovered_) {
            // The pen still holds the colour of the label drawn before, which would outline this
            // fill.
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover_);
            painter.drawRoundedRect(segment, 7, 7);
        }
        painter.setFont(label_font);
        painter.setPen(index == selected ? accent_ : muted_);
        painter.drawText(tab, Qt::AlignCenter, tabText(index));
    }
}
