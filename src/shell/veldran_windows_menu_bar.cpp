/*
 * Builds a menu bar from existing menus and colours it to match the title bar. Mode, accent,
 * blending and popup styling come from the owner, or from the default one when the owner does not
 * implement ShellOwner. Colours are copied at each call of the styling method, so it has to run
 * again after the mode, the accent or the title bar's colours change.
 */
#include "shell/veldran_windows_menu_bar.h"

#include "shell/shell_colours.h"
#include "shell/shell_owner.h"
#include "shell/veldran_title_bar.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

ShellOwner &owner_operations(QWidget *owner)
{
    if (auto *shell_owner = dynamic_cast<ShellOwner *>(owner)) {
        return *shell_owner;
    }
    return default_shell_owner();
}

}  // namespace

VeldranWindowsMenuBar::VeldranWindowsMenuBar(QWidget *owner, const QList<QMenu *> &menus, QWidget *parent)
    : QMenuBar(parent), owner_(owner)
{
    setObjectName(QStringLiteral("veldranWindowsMenuStrip"));
    // Without this, a platform with a global menu bar could take the items out of the window and
    // leave the strip empty.
    setNativeMenuBar(false);
    setFixedHeight(HEIGHT);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_StyledBackground, true);
    for (QMenu *menu : menus) {
        if (menu == nullptr) {
            continue;
        }
        // The title's own ampersands go; the first character becomes the mnemonic.
        const QString title = menu->title().remove(QLatin1Char('&'));
        // A title of "E&dit" gives the item "&Edit". The menu keeps its own title, because title()
        // returns a copy.
        QAction *action = addAction(QLatin1Char('&') + title);
        action->setMenu(menu);
        top_actions_.append(action);
        const QPointer<QMenu> guarded(menu);
        connect(menu, &QMenu::aboutToShow, menu, [this, guarded]() {
            if (!guarded.isNull()) {
                owner_operations(owner_).style_popup_menu(guarded.data());
            }
        });
    }
    // Looks up the owner's title bar at this moment; if none is stored there yet, the strip starts
    // with the fallback colours.
    apply_appearance();
}

QStringList VeldranWindowsMenuBar::menu_titles() const
{
    QStringList titles;
    for (const QAction *action : top_actions_) {
        // text() returns a copy too, so the item itself keeps its mnemonic.
        titles << action->text().remove(QLatin1Char('&'));
    }
    return titles;
}

QString VeldranWindowsMenuBar::_rgba(const QColor &colour) { return veldran::shell::rgba_text(colour); }

void VeldranWindowsMenuBar::apply_appearance()
{
    ShellOwner &operations = owner_operations(owner_);
    const bool light = operations.effective_appearance_mode() == QLatin1String("light");
    // Asks the real owner only: the default one supplies mode and accent, but no title bar to
    // match.
    const auto *shell_owner = dynamic_cast<const ShellOwner *>(owner_);
    const VeldranTitleBar *title_bar = shell_owner != nullptr ? shell_owner->veldran_title_bar() : nullptr;
    QColor surface;
    QColor border;
    if (title_bar != nullptr) {
        surface = title_bar->surface_colour();
        border = title_bar->border_colour();
    } else {
        surface = QColor(light ? QStringLiteral("#E3E5E9") : QStringLiteral("#3B4241"));
        border = QColor(light ? QStringLiteral("#AEB3BA") : QStringLiteral("#151719"));
    }
    const QColor ink(light ? QStringLiteral("#20242B") : QStringLiteral("#F7F7F8"));
    const AccentColors accents = operations.accent_colors();
    const QColor selected = operations.blend_colors(surface, accents.base, light ? 0.13 : 0.24);
    const QColor selected_ink = light ? accents.deep_text : QColor(QStringLiteral("#FFFFFF"));
    // The surface is written with its alpha because name() yields "#rrggbb" and would turn a
    // translucent surface such as 59, 66, 65, 232 opaque. The single arg() call fills the markers
    // in one pass; %2, %4 and %5 each serve several rules.
    setStyleSheet(QStringLiteral("QMenuBar#veldranWindowsMenuStrip { background: %1; color: %2; border: none; "
                                 "border-bottom: 1px solid %3; padding: 2px 7px; spacing: 1px; font-size: 12px; "
                                 "font-weight: 400; }\n"
                                 "QMenuBar#veldranWindowsMenuStrip::item { background: transparent; color: %2; "
                                 "border: none; border-radius: 5px; padding: 4px 9px; margin: 0 1px; }\n"
                                 "QMenuBar#veldranWindowsMenuStrip::item:selected { background: %4; color: %5; }\n"
                                 "QMenuBar#veldranWindowsMenuStrip::item:pressed { background: %4; color: %5; }")
                      .arg(_rgba(surface), ink.name(), border.name(), selected.name(), selected_ink.name()));
    update();
}
