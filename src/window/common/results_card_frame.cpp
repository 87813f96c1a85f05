/*
 * Builds the widgets a results card starts from and hands them back as plain pointers. The card
 * belongs to the given parent and the bar to the card, so Qt deletes them together and the caller
 * frees nothing.
 */
#include "window/common/results_card_frame.h"

#include "shell/calm_results_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace veldran::window {

ResultsCardFrame build_results_card_frame(QWidget *parent, const ResultsBarLook &look)
{
    ResultsCardFrame frame;
    frame.card = new CalmResultsCard(parent);
    frame.card->setObjectName(QStringLiteral("calmResultsCard"));
    frame.card_layout = new QVBoxLayout(frame.card);
    frame.card_layout->setContentsMargins(2, 2, 2, 2);
    frame.card_layout->setSpacing(0);

    frame.bar = new QFrame(frame.card);
    frame.bar->setObjectName(QStringLiteral("calmResultsActions"));
    frame.bar->setFixedHeight(look.height);
    frame.bar->setAutoFillBackground(false);
    // With the automatic fill off, this lets the style sheet paint the bar's background.
    frame.bar->setAttribute(Qt::WA_StyledBackground, true);
    frame.bar_layout = new QHBoxLayout(frame.bar);
    frame.bar_layout->setContentsMargins(look.margins);
    frame.bar_layout->setSpacing(look.spacing);
    return frame;
}

}  // namespace veldran::window
