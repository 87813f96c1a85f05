#pragma once

// The rounded panel behind the word list's overview figures. It paints its contour, the
// header rule and the column dividers itself, so the translucent style sheets of the
// figures laid out inside it can neither hide nor shift those lines.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <vector>

class WordListOverviewCard : public QFrame {
    Q_OBJECT

public:
    // Where the body dividers stand, as shares of the inner width: the single list's three
    // columns, and the comparison page's columns stretched 155, 100 and 100.
    static const std::vector<double> &single_divider_ratios();
    static const std::vector<double> &comparison_divider_ratios();
    static constexpr double header_rule_y = 35.5;

    explicit WordListOverviewCard(QWidget *parent = nullptr);

    // A colour or a style-sheet colour text, by the card's reading of rgba texts.
    static QColor _colour(const QVariant &value);

    // All three colours are read before any is stored.
    void set_overview_style(const QVariant &background, const QVariant &border, const QVariant &divider,
                            double radius = 11.0);
    void set_single_page(bool enabled);
    // The columns whose left edges the dividers of each page follow, once they are laid out:
    // a column held at its least width no longer stands at its share, and a divider drawn at
    // the share ran through its captions. Without them, or while they are hidden, the
    // dividers stand at the shares.
    void set_columns(const QList<QWidget *> &single, const QList<QWidget *> &comparison);

    QColor background() const { return background_; }
    QColor border() const { return border_; }
    QColor divider() const { return divider_; }
    double radius() const { return radius_; }
    bool shows_single_dividers() const { return show_single_dividers_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A column moved or resized moves its divider: the card paints it anew.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColor background_;
    QColor border_;
    QColor divider_;
    double radius_ = 11.0;
    bool show_single_dividers_ = true;
    QList<QPointer<QWidget>> single_columns_;
    QList<QPointer<QWidget>> comparison_columns_;
};
