// The popup's colours, taken from the window that owns it, and its base styling.

#include "widgets/veldran_popup_window.h"

#include "shell/shell_owner.h"
#include "widgets/dialog_button_styler.h"

#include <QPushButton>

namespace {

// The seven surface roles of one visual style and mode.
struct PopupSurfaceRoles {
    const char *window;
    const char *title;
    const char *border;
    const char *text;
    const char *muted;
    const char *field;
    const char *editor;
};

// The calm style's own colours; aurora and clarity take the window's surface roles (card,
// header, border, ink, muted, field, reading), written here in that order.
constexpr PopupSurfaceRoles CALM_LIGHT = {"#F2F2F7", "#E3E5E9", "#AEB3BA", "#1C1C1E", "#A4A8B0", "#FFFFFF", "#FFFFFF"};
constexpr PopupSurfaceRoles CALM_DARK = {"#303030", "#3B4241", "#151719", "#F7F7F8", "#707780", "#26323D", "#26323D"};
constexpr PopupSurfaceRoles AURORA_LIGHT = {"#F9FBFF", "#E8EDFB", "#C5D0EE", "#20263A",
                                            "#687591", "#FAFCFF", "#FDFEFF"};
constexpr PopupSurfaceRoles AURORA_DARK = {"#1C2437", "#2B3552", "#4A587D", "#F4F6FF", "#A4AEC8", "#1C2437", "#171D2C"};
constexpr PopupSurfaceRoles CLARITY_LIGHT = {"#FFFFFF", "#DCE5EE", "#657687", "#101820",
                                             "#344454", "#F0F4F8", "#FFFFFF"};
constexpr PopupSurfaceRoles CLARITY_DARK = {"#141B23", "#24313E", "#8C9AAA", "#FFFFFF",
                                            "#D6DEE8", "#1B2530", "#141B23"};

const PopupSurfaceRoles &surface_roles(const QString &visual_style, bool light)
{
    if (visual_style == QLatin1String("aurora")) {
        return light ? AURORA_LIGHT : AURORA_DARK;
    }
    if (visual_style == QLatin1String("clarity")) {
        return light ? CLARITY_LIGHT : CLARITY_DARK;
    }
    return light ? CALM_LIGHT : CALM_DARK;
}

// The selection colour and its ink: the window's own popup surface colours, or, for a
// window that keeps none, the popup card blended toward the accent (0.14 light, 0.24
// dark) with the accent's deep text (light) or "#F7F8FA" (dark) on it.
QPair<QColor, QColor> selection_colours(const ShellOwner &owner, bool light, const QString &visual_style)
{
    if (const std::optional<PopupSurfaceColours> colours = owner.popup_surface_colours()) {
        return {colours->selection, colours->selected_text};
    }
    const bool calm = visual_style != QLatin1String("aurora") && visual_style != QLatin1String("clarity");
    const QColor card = calm ? QColor(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#20262D"))
                             : QColor(QLatin1String(surface_roles(visual_style, light).window));
    const AccentColors accents = owner.accent_colors();
    return {owner.blend_colors(card, accents.base, light ? 0.14 : 0.24),
            light ? accents.deep_text : QColor(QStringLiteral("#F7F8FA"))};
}

// "#rrggbb": lower-case digits, never alpha.
QString opaque_name(const QColor &colour) { return colour.name(QColor::HexRgb); }

}  // namespace

PopupAppearanceRoles VeldranPopupWindow::appearance_roles(const ShellOwner &owner)
{
    const bool light = owner.effective_appearance_mode() == QLatin1String("light");
    const QString visual_style = owner.visual_style();
    const PopupSurfaceRoles &surface = surface_roles(visual_style, light);
    const auto [selection, selection_text] = selection_colours(owner, light, visual_style);
    PopupAppearanceRoles roles;
    roles.window = QLatin1String(surface.window);
    roles.title = QLatin1String(surface.title);
    roles.border = QLatin1String(surface.border);
    roles.text = QLatin1String(surface.text);
    roles.muted = QLatin1String(surface.muted);
    roles.field = QLatin1String(surface.field);
    roles.editor = QLatin1String(surface.editor);
    roles.selection = opaque_name(selection);
    roles.selection_text = opaque_name(selection_text);
    return roles;
}

QString VeldranPopupWindow::base_style_sheet(const PopupAppearanceRoles &roles)
{
    // The popup's own background stays transparent: only the painted card is seen. The
    // focus rings show only while the keyboard moves the focus (keyboardFocus).
    return QStringLiteral("QWidget#veldranPopupWindow { background: transparent; border: none; }\n"
                          "QLabel#veldranPopupTitle { background: transparent; color: %1; border: none; "
                          "font-weight: bold; }\n"
                          "QLabel { background: transparent; color: %1; border: none; }\n"
                          "QLineEdit { background-color: %2; color: %1; border: 1px solid #1687A7; "
                          "border-radius: 2px; padding: 0px 4px; }\n"
                          "QLineEdit[keyboardFocus=\"true\"]:focus, QComboBox[keyboardFocus=\"true\"]:focus, "
                          "QAbstractItemView[keyboardFocus=\"true\"]:focus, "
                          "QPlainTextEdit[keyboardFocus=\"true\"]:focus, QTextEdit[keyboardFocus=\"true\"]:focus "
                          "{ border: 2px solid %3; }\n"
                          "QCheckBox[keyboardFocus=\"true\"]:focus, QRadioButton[keyboardFocus=\"true\"]:focus "
                          "{ border: 1px solid %3; border-radius: 4px; }\n")
        .arg(roles.text, roles.field, roles.selection);
}

void VeldranPopupWindow::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    if (owner == nullptr) {
        return;
    }
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    popup_background_ = QColor(roles.window);
    popup_title_background_ = QColor(roles.title);
    popup_border_ = QColor(roles.border);
    setStyleSheet(base_style_sheet(roles));
    if (dialog_styler != nullptr) {
        QPushButton *preferred = default_button();
        for (QPushButton *button : action_buttons()) {
            if (button != nullptr) {
                dialog_styler->style_dialog_button(button, owner, preferred);
            }
        }
    }
    refresh_semantic_icons(owner);
    update();
}
