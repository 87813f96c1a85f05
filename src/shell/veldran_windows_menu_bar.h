#pragma once

// The desktop menus shown inside the frameless window, in a 29 px strip below the title
// bar that never becomes a native menu bar. Each item opens one of the owner's menus, and
// the owner styles each menu right before it opens. The strip takes its surface and border
// from the title bar.

#include <QList>
#include <QMenuBar>
#include <QStringList>

class QAction;
class QMenu;

class VeldranWindowsMenuBar : public QMenuBar {
    Q_OBJECT

public:
    static constexpr int HEIGHT = 29;

    VeldranWindowsMenuBar(QWidget *owner, const QList<QMenu *> &menus, QWidget *parent = nullptr);

    QWidget *owner() const { return owner_; }
    // The items' titles without ampersands, in order.
    QStringList menu_titles() const;
    // "rgba(r,g,b,a)", four decimal channels, no spaces.
    static QString _rgba(const QColor &colour);
    // The style sheet for the owner's current mode, accent and title bar.
    void apply_appearance();

private:
    QWidget *owner_;
    QList<QAction *> top_actions_;
};
