/*
 * Composes Qt style sheet text from fixed rules, keeping no state and touching no widget. The
 * shared tab sheet is built first from an accent colour, and two functions then return adjusted
 * copies of it by replacing exact phrases. Those phrases must match the shared text character for
 * character, because a replacement that finds nothing silently leaves the sheet unchanged.
 */
#include "window/shell/sidebar_layout_sheets.h"

#include <QStringList>

namespace veldran::sidebar {

QString shared_tab_style(const QString &brand_accent)
{
    // The hover and selected rules are equally specific, so the later one wins and a selected tab
    // under the mouse keeps the accent.
    return QStringList{
        QStringLiteral("QTabWidget::tab-bar { alignment: center; }"),
        QStringLiteral("QTabWidget::pane { top: -1px; background: rgb(27, 29, 35); }"),
        QStringLiteral("QTabBar { background: transparent; }"),
        QStringLiteral("QTabBar::tab { background: rgb(27, 29, 35); color: white; height: 24px; padding: 0px 6px; "
                       "margin: 0px; border: 1px solid rgb(44, 49, 60); }"),
        QStringLiteral("QTabBar::tab:hover { background: rgb(147, 26, 73); margin: 0px; }"),
        QStringLiteral("QTabBar::tab:selected { background: ") + brand_accent + QStringLiteral("; margin: 0px; }"),
    }
        .join(QLatin1Char(' '));
}

QString sidebar_tab_style(const QString &shared_style)
{
    // Side padding falls from 12 px to 4 px per tab, which leaves 8 px more for each label.
    return QString(shared_style).replace(QStringLiteral("padding: 0px 6px;"), QStringLiteral("padding: 0px 2px;"));
}

QString workspace_tab_style(const QString &shared_style, int content_inset)
{
    // An inset of 9 yields "left: 9px;". The copy keeps `shared_style` usable for the other bar.
    return QString(shared_style)
        .replace(QStringLiteral("QTabWidget::tab-bar { alignment: center; }"),
                 QStringLiteral("QTabWidget::tab-bar { alignment: left; left: ") + QString::number(content_inset) +
                     QStringLiteral("px; }"))
        .replace(QStringLiteral("height: 24px;"), QStringLiteral("width: 150px; height: 24px;"));
}

QString sidebar_scroll_style()
{
    // The rules match by object name, which configure_stable_layout() sets. The descendant
    // selectors also reach the horizontal bars of lists inside the area.
    return QStringList{
        QStringLiteral("QScrollArea#sidebarScroll { background: transparent; border: none; }"),
        QStringLiteral("QScrollArea#sidebarScroll QScrollBar:horizontal { background: rgb(52, 59, 72); border: none; "
                       "height: 10px; margin: 2px 4px; border-radius: 4px; }"),
        QStringLiteral("QScrollArea#sidebarScroll QScrollBar::handle:horizontal { background: rgb(94, 106, 130); "
                       "min-width: 28px; border: none; border-radius: 4px; }"),
        QStringLiteral("QScrollArea#sidebarScroll QScrollBar::add-line:horizontal, "
                       "QScrollArea#sidebarScroll QScrollBar::sub-line:horizontal { width: 0px; border: none; "
                       "background: transparent; }"),
        QStringLiteral("QScrollArea#sidebarScroll QScrollBar::add-page:horizontal, "
                       "QScrollArea#sidebarScroll QScrollBar::sub-page:horizontal { background: transparent; "
                       "border: none; }"),
    }
        .join(QLatin1Char('\n'));
}

}  // namespace veldran::sidebar
