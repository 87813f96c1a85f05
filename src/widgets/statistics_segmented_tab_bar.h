#pragma once

// The two-way view switch of the corpus statistics workspace: a tab bar painted entirely
// by itself as one rounded group with a rounded segment per tab. The current tab is a
// filled, outlined segment with an accent label; the tab under the pointer, when not the
// current one, a plain hover fill. The owner configures the bar as a widget (base line,
// expansion, size); the bar only paints and tracks the pointer.

#include <QColor>
#include <QTabBar>

class StatisticsSegmentedTabBar : public QTabBar {
    Q_OBJECT

public:
    static constexpr int TAB_WIDTH = 94;
    static constexpr int TAB_HEIGHT = 29;

    explicit StatisticsSegmentedTabBar(QWidget *parent = nullptr);

    // Stores the six colours and repaints the bar once.
    void set_colours(const QColor &group, const QColor &selected, const QColor &hover, const QColor &border,
                     const QColor &accent, const QColor &muted);

    // The tab under the pointer, or -1.
    int hovered() const { return hovered_; }
    QColor group_colour() const { return group_; }
    QColor selected_colour() const { return selected_; }
    QColor hover_colour() const { return hover_; }
    QColor border_colour() const { return border_; }
    QColor accent_colour() const { return accent_; }
    QColor muted_colour() const { return muted_; }

protected:
    // Every tab is 94 × 29 whatever its text; a longer label overflows its tab unelided.
    QSize tabSizeHint(int index) const override;
    // Repaints only when the pointer reaches another tab or leaves the tabs.
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Draws the whole bar, whatever region the event names; the base painting never runs.
    void paintEvent(QPaintEvent *event) override;

private:
    QColor group_;
    QColor selected_;
    QColor hover_;
    QColor border_;
    QColor accent_;
    QColor muted_;
    int hovered_ = -1;
};
