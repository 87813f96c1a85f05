/*
 * Stacks the title bar and an optional menu strip in one fixed-height widget, and fits that stack,
 * with its resize controller, onto a main window. Installing a strip ends in the visibility step,
 * which recomputes the height. The strip is held through a weak pointer, so one deleted elsewhere
 * simply counts as none.
 */
#include "shell/veldran_window_chrome.h"

#include "shell/frameless_resize_controller.h"
#include "shell/shell_owner.h"
#include "shell/veldran_title_bar.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QVBoxLayout>

VeldranWindowChrome::VeldranWindowChrome(QWidget *window, VeldranTitleBar *title_bar)
    : QWidget(window), title_bar_(title_bar)
{
    setObjectName(QStringLiteral("veldranWindowChrome"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Adding it to the layout makes the chrome the title bar's parent, so the two are shown, moved
    // and destroyed together.
    layout_->addWidget(title_bar_);
    setFixedHeight(title_bar_->height());
}

void VeldranWindowChrome::install_menu_strip(QWidget *strip)
{
    if (strip == nullptr || strip == menu_strip_) {
        return;
    }
    if (QWidget *previous = menu_strip_.data()) {
        layout_->removeWidget(previous);
        previous->hide();
    }
    // Read before re-parenting, which hides a widget that was already on screen.
    const bool shown = !strip->isHidden();
    menu_strip_ = strip;
    if (strip->parentWidget() != this) {
        strip->setParent(this);
    }
    layout_->addWidget(strip);
    set_menu_strip_visible(shown);
}

void VeldranWindowChrome::set_menu_strip_visible(bool visible)
{
    QWidget *strip = menu_strip_.data();
    if (strip == nullptr) {
        return;
    }
    strip->setVisible(visible);
    // Goes by the requested visibility, not isVisible(), which stays false until the window itself
    // is on screen.
    setFixedHeight(title_bar_->height() + (visible ? strip->height() : 0));
    updateGeometry();
}

namespace veldran::shell {

VeldranTitleBar *install_veldran_titlebar(QMainWindow *window, QCoreApplication *application)
{
    // Changing the flags hides a window that is already on screen, so it has to be shown again
    // afterwards.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground, true);
    window->setAutoFillBackground(false);
    auto *title_bar = new VeldranTitleBar(window);
    auto *chrome = new VeldranWindowChrome(window, title_bar);
    window->setMenuWidget(chrome);
    auto *resize_controller = new FramelessResizeController(window);
    if (application != nullptr) {
        application->installEventFilter(resize_controller);
    }
    // A window that is no ShellOwner still gets the whole frame; only the storing is skipped.
    if (auto *owner = dynamic_cast<ShellOwner *>(window)) {
        owner->set_veldran_frame(title_bar, chrome, resize_controller);
    }
    return title_bar;
}

}  // namespace veldran::shell
