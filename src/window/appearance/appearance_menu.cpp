// The appearance menu the legacy toolbar runs as a popup: the two presets and the custom
// entry, and their check marks after each appearance pass.

#include "window/appearance/appearance_area.h"

#include "appearance/painted_icons.h"
#include "window/appearance/appearance_host.h"
#include "window/core/window_context.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>

// Anything other than exactly "light" becomes "dark". The comparison is case-sensitive, so "Light"
// and an empty string both give "dark".
QString AppearanceArea::known_mode(const QString &mode)
{
    return mode == QLatin1String("light") ? QStringLiteral("light") : QStringLiteral("dark");
}

void AppearanceArea::build_appearance_menu()
{
    QWidget *window = _context.context_window();
    _appearance_menu = new QMenu(window);
    _action_dark_mode = new QAction(QStringLiteral("VELDRAN Dark"), window);
    _action_dark_mode->setCheckable(true);
    _action_light_mode = new QAction(QStringLiteral("VELDRAN Light"), window);
    _action_light_mode->setCheckable(true);
    _appearance_action_group = new QActionGroup(window);
    _appearance_action_group->setExclusive(true);
    _appearance_action_group->addAction(_action_dark_mode);
    _appearance_action_group->addAction(_action_light_mode);
    _appearance_menu->addAction(_action_dark_mode);
    _appearance_menu->addAction(_action_light_mode);
    _appearance_menu->addSeparator();
    _action_accent_color = new QAction(QStringLiteral("Custom Appearance…"), window);
    _action_accent_color->setCheckable(true);
    _action_accent_color->setIconVisibleInMenu(true);
    // The custom entry joins the same exclusive group as the two presets, although a separator
    // divides them in the menu, so checking one of the three unchecks the others.
    _appearance_action_group->addAction(_action_accent_color);
    _appearance_menu->addAction(_action_accent_color);

    // The entries listen to triggered, which Qt emits for a user's choice but not for
    // setChecked(). The check marks can therefore be updated after a pass without starting another
    // pass.
    QObject::connect(_action_dark_mode, &QAction::triggered, window,
                     [this] { select_standard_appearance(QStringLiteral("dark")); });
    QObject::connect(_action_light_mode, &QAction::triggered, window,
                     [this] { select_standard_appearance(QStringLiteral("light")); });
    QObject::connect(_action_accent_color, &QAction::triggered, window,
                     [this](bool checked) { _host->choose_accent_color(checked); });
}

void AppearanceArea::select_standard_appearance(const QString &mode)
{
    // The accent goes before the pass runs: while one is held, check_standard_entries() counts the
    // look as custom and leaves both presets unchecked.
    _host->appearance_state().custom_accent_color = std::nullopt;
    _host->apply_appearance(known_mode(mode));
}

void AppearanceArea::check_standard_entries(const QString &mode)
{
    const bool custom = _host->appearance_state().custom_accent_color.has_value();
    // Both presets are created in the same build call, so testing one covers the other. Before the
    // menu exists there is nothing to mark.
    if (_action_dark_mode != nullptr) {
        _action_dark_mode->setChecked(mode == QLatin1String("dark") && !custom);
        _action_light_mode->setChecked(mode == QLatin1String("light") && !custom);
    }
    update_accent_menu_action();
}

void AppearanceArea::update_accent_menu_action()
{
    // This entry is created after the presets, so once it exists the unguarded preset calls below
    // are valid too.
    if (_action_accent_color == nullptr) {
        return;
    }
    const veldran::appearance::AppearanceState &appearance = _host->appearance_state();
    const bool light = appearance.appearance_mode == QLatin1String("light");
    if (appearance.custom_accent_color) {
        _action_accent_color->setText(light ? QStringLiteral("Custom Light") : QStringLiteral("Custom Dark"));
        _action_accent_color->setIcon(veldran::appearance::accent_swatch_icon(QColor(*appearance.custom_accent_color)));
        _action_accent_color->setChecked(true);
        return;
    }
    _action_accent_color->setText(QStringLiteral("Custom Appearance…"));
    _action_accent_color->setIcon(QIcon());
    _action_accent_color->setChecked(false);
    // Without an accent the state's mode has the last word. An empty mode leaves both presets off
    // in check_standard_entries(), and then `!light` checks the dark one, matching known_mode().
    _action_dark_mode->setChecked(!light);
    _action_light_mode->setChecked(light);
}
