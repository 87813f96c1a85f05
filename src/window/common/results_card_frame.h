#pragma once

// The frame every results card of the shell starts from: the card, and the action bar
// along its top that the themes find by object name.

#include <QMargins>
#include <QString>

class CalmResultsCard;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace veldran::window {

struct ResultsCardFrame {
    CalmResultsCard *card = nullptr;
    QVBoxLayout *card_layout = nullptr;
    QFrame *bar = nullptr;
    QHBoxLayout *bar_layout = nullptr;
};

// The bar's look differs between workspaces; its sheet-drawn background does not.
struct ResultsBarLook {
    int height = 36;
    QMargins margins;
    int spacing = 6;
};

// A card named "calmResultsCard" under `parent`, laid out top to bottom with a 2 px
// margin, and an empty bar "calmResultsActions" in it (not yet added to the card's
// layout: callers put it where their card wants it).
ResultsCardFrame build_results_card_frame(QWidget *parent, const ResultsBarLook &look);

}  // namespace veldran::window
