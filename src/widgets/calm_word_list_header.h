#pragma once

// The word list table's horizontal header. While the table shows an A/B comparison it
// paints the frequency columns of the two lists as two quietly tinted groups (logical
// sections 1–2 and 3–4): a fill, a 2 px band in the group colour along the top, thin
// borders, a 2 px bar between the groups, a small centred label and a drawn sort chevron.
// Every other section, and every section of an ordinary word list, is a standard one.
// Whether the table shows a comparison is read from the model at each paint, so a new
// model needs no call on the header.

#include <QColor>
#include <QHeaderView>

#include <optional>

class CalmWordListHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit CalmWordListHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    // A background or ink left out takes its group's colour; repaints the viewport.
    void set_group_colours(const QColor &group_a, const QColor &group_b, const QColor &divider,
                           const std::optional<QColor> &group_a_background = std::nullopt,
                           const std::optional<QColor> &group_b_background = std::nullopt,
                           const std::optional<QColor> &group_a_ink = std::nullopt,
                           const std::optional<QColor> &group_b_ink = std::nullopt);

    // True when the model, or the source of a proxy installed as the model (one level
    // only), holds true in its dynamic property `word_list_comparison`.
    bool is_comparison() const;

    QColor group_a() const { return group_a_; }
    QColor group_b() const { return group_b_; }
    QColor divider() const { return divider_; }
    QColor group_a_background() const { return group_a_background_; }
    QColor group_b_background() const { return group_b_background_; }
    QColor group_a_ink() const { return group_a_ink_; }
    QColor group_b_ink() const { return group_b_ink_; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical_index) const override;

private:
    QColor group_a_;
    QColor group_b_;
    QColor divider_;
    QColor group_a_background_;
    QColor group_b_background_;
    QColor group_a_ink_;
    QColor group_b_ink_;
};
