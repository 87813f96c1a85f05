#pragma once

// The fixed dark sheets of the sidebar's scroll area and of the two navigation tab bars,
// set while the window is built; the appearance set-up derives the other looks from them.

#include <QString>

namespace veldran::sidebar {

// The six tab rules both bars start from; the selected tab takes `brand_accent`.
QString shared_tab_style(const QString &brand_accent);
// The sidebar's bar: narrower side padding, so three equal tabs fit their labels.
QString sidebar_tab_style(const QString &shared_style);
// The workspace bar: left-aligned from the Dududividur page's inset, tabs 150 px wide.
QString workspace_tab_style(const QString &shared_style, int content_inset);
// The sidebar scroll area: transparent, with a thin horizontal bar in fixed dark colours.
QString sidebar_scroll_style();

}  // namespace veldran::sidebar
