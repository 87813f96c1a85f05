#include "widgets/settled_tab_layout.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

SettledTabLayout::SettledTabLayout(QTabWidget *tabs) : QObject(tabs), tabs_(tabs) { tabs->installEventFilter(this); }

SettledTabLayout::Hints SettledTabLayout::hints() const
{
    const QTabBar *bar = tabs_->tabBar();
    return Hints{tabs_->sizeHint(), tabs_->minimumSizeHint(), bar->isVisibleTo(tabs_) ? bar->sizeHint() : QSize()};
}

bool SettledTabLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tabs_ || event->type() != QEvent::LayoutRequest) {
        return QObject::eventFilter(watched, event);
    }
    const Hints now = hints();
    if (laid_out_ && *laid_out_ == now) {
        return true;
    }
    laid_out_ = now;
    return false;
}
