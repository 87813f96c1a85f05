#pragma once

// The sidebar's scroll area: it scrolls sideways only once the sidebar has been narrowed
// below the width its tabs need.

#include <QScrollArea>

class ResponsiveSidebarScrollArea : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int scroll_trigger_width = 270;

    using QScrollArea::QScrollArea;

    // Sets the horizontal policy only when it changes, so a resize on the same side of the
    // trigger never relays the area out.
    void update_horizontal_scrollbar_policy();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
