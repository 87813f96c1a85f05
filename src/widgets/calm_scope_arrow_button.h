#pragma once

// The disclosure chevron of the concordance scope control: right while the scope details
// are closed, down while they are open (Qt::DownArrow). Only the chevron is drawn; the
// native button painter never runs, so no text, icon, arrow, hover or focus look shows.

#include <QToolButton>

class CalmScopeArrowButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    // The chevron takes the colour named by `calmChevronColour`.
    void paintEvent(QPaintEvent *event) override;
};
