/*
 * Paints a rounded panel with a header rule and vertical dividers below it, straight from stored
 * state. The setters store their values and ask for a repaint; paintEvent then picks the single or
 * the comparison page by one flag. Dividers follow the left edges of that page's registered
 * columns when all of them are visible, and fall back to fixed ratios otherwise. An event filter
 * on the columns of both pages requests the repaint when the layout moves them.
 */
#include "widgets/word_list_overview_card.h"

#include "widgets/colour_token.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

const std::vector<double> &WordListOverviewCard::single_divider_ratios()
{
    static const std::vector<double> ratios{0.235, 0.445, 0.705};
    return ratios;
}

const std::vector<double> &WordListOverviewCard::comparison_divider_ratios()
{
    // The dividers stand after 155 and 255 of 355 parts, both fractions reduced by 5.
    static const std::vector<double> ratios{31.0 / 71.0, 51.0 / 71.0};
    return ratios;
}

WordListOverviewCard::WordListOverviewCard(QWidget *parent)
    : QFrame(parent), background_(QStringLiteral("#FFFFFF")), border_(QStringLiteral("#D3DCE1")),
      divider_(QStringLiteral("#E2E7EA"))
{
    // paintEvent fills the panel itself, so neither a style sheet background nor the palette is
    // painted beneath it.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
}

QColor WordListOverviewCard::_colour(const QVariant &value) { return veldran::widgets::card_colour_token(value); }

void WordListOverviewCard::set_overview_style(const QVariant &background, const QVariant &border,
                                              const QVariant &divider, double radius)
{
    const QColor fill = _colour(background);
    const QColor contour = _colour(border);
    const QColor rule = _colour(divider);
    background_ = fill;
    border_ = contour;
    divider_ = rule;
    radius_ = radius;
    update();
}

void WordListOverviewCard::set_single_page(bool enabled)
{
    show_single_dividers_ = enabled;
    update();
}

void WordListOverviewCard::set_columns(const QList<QWidget *> &single, const QList<QWidget *> &comparison)
{
    // The old filters go first, or columns no longer listed would still cause repaints. A QPointer
    // turns null when its widget is destroyed, hence the test.
    for (const QPointer<QWidget> &column : single_columns_ + comparison_columns_) {
        if (column != nullptr) {
            column->removeEventFilter(this);
        }
    }
    single_columns_.clear();
    comparison_columns_.clear();
    // Neither list may hold a null pointer, as the filter is installed through it.
    for (QWidget *column : single) {
        single_columns_.append(column);
        column->installEventFilter(this);
    }
    for (QWidget *column : comparison) {
        comparison_columns_.append(column);
        column->installEventFilter(this);
    }
    update();
}

bool WordListOverviewCard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        update();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void WordListOverviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel inward puts the thin lines on pixel centres.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPen contour(border_, 0.65, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    contour.setCosmetic(true);
    painter.setPen(contour);
    painter.setBrush(background_);
    painter.drawRoundedRect(bounds, radius_, radius_);

    QPen rule(divider_, 0.65, Qt::SolidLine, Qt::SquareCap);
    rule.setCosmetic(true);
    painter.setPen(rule);
    painter.drawLine(QPointF(bounds.left(), header_rule_y), QPointF(bounds.right(), header_rule_y));
    const std::vector<double> &ratios = show_single_dividers_ ? single_divider_ratios() : comparison_divider_ratios();
    const QList<QPointer<QWidget>> &columns = show_single_dividers_ ? single_columns_ : comparison_columns_;
    // all_of is true for an empty list, which would leave the page without dividers, so emptiness
    // is tested on its own.
    const bool placed =
        !columns.isEmpty() && std::all_of(columns.begin(), columns.end(), [](const QPointer<QWidget> &column) {
            return column != nullptr && column->isVisible();
        });
    if (placed) {
        for (const QPointer<QWidget> &column : columns) {
            // mapTo needs the column to lie inside this card. A left edge at 94 gives a line at
            // 94.5.
            const double x = column->mapTo(this, QPoint(0, 0)).x() + 0.5;
            painter.drawLine(QPointF(x, header_rule_y), QPointF(x, bounds.bottom()));
        }
        return;
    }
    for (const double ratio : ratios) {
        // A card 401 wide has 400 between its inset edges, so the ratio 0.235 gives 0.5 + 94 =
        // 94.5.
        const double x = bounds.left() + bounds.width() * ratio;
        painter.drawLine(QPointF(x, header_rule_y), QPointF(x, bounds.bottom()));
    }
}
