// The popup's colours, taken from the window that owns it, and its base styling.

#include "widgets/veldran_popup_window.h"

#include "resources/control_images.h"

#include "appearance/colour_blending.h"

#include "shell/shell_owner.h"
#include "widgets/dialog_button_styler.h"
#include "widgets/placeholder_ink.h"
#include "widgets/see_through_indicator_style.h"
#include "widgets/veldran_settings_check_box.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPushButton>

namespace {

// The platform style outlines a box in the palette's window colour, which the popup's card
// all but hides: every box of the popup, a check column's too, is drawn by the style that
// makes it stand out. The settings' own boxes paint themselves. Once each, as a style set
// again is polished again.
void draw_boxes_that_stand_out(QWidget &popup)
{
    static const char *const SET = "veldranSeeThroughIndicator";
    QList<QWidget *> boxes;
    for (QCheckBox *box : popup.findChildren<QCheckBox *>()) {
        if (qobject_cast<VeldranSettingsCheckBox *>(box) == nullptr) {
            boxes << box;
        }
    }
    for (QAbstractItemView *view : popup.findChildren<QAbstractItemView *>()) {
        // A combo box's list is a window of its own, with no boxes.
        if (view->window() == &popup) {
            boxes << view;
        }
    }
    for (QWidget *widget : boxes) {
        if (!widget->property(SET).toBool()) {
            widget->setStyle(veldran::widgets::SeeThroughIndicatorStyle::instance());
            widget->setProperty(SET, true);
        }
    }
}

bool is_calm(const QString &visual_style)
{
    return visual_style != QLatin1String("aurora") && visual_style != QLatin1String("clarity");
}

// The calm style's own popup colours; aurora and clarity take the window's surface roles.
PopupAppearanceRoles calm_roles(bool light)
{
    // window, title, border, text, muted, field, editor; the rest derived
    if (light) {
        return {QStringLiteral("#F2F2F7"),
                QStringLiteral("#E3E5E9"),
                QStringLiteral("#AEB3BA"),
                QStringLiteral("#1C1C1E"),
                QStringLiteral("#A4A8B0"),
                QStringLiteral("#FFFFFF"),
                QStringLiteral("#FFFFFF"),
                QString(),
                QString(),
                QString()};
    }
    return {QStringLiteral("#303030"),
            QStringLiteral("#3B4241"),
            QStringLiteral("#151719"),
            QStringLiteral("#F7F7F8"),
            QStringLiteral("#707780"),
            QStringLiteral("#26323D"),
            QStringLiteral("#26323D"),
            QString(),
            QString(),
            QString()};
}

// The seven surface roles of the popup for the owner's style and mode.
PopupAppearanceRoles surface_roles(const ShellOwner &owner, const QString &visual_style, bool light)
{
    if (is_calm(visual_style)) {
        return calm_roles(light);
    }
    const veldran::appearance::SurfaceRoles surface = owner.appearance_surface_roles(light);
    return {surface.card,  surface.header,  surface.border, surface.ink, surface.muted,
            surface.field, surface.reading, QString(),      QString(),   QString()};
}

// The selection colour and its ink: the window's own popup surface colours, or, for a
// window that keeps none, the popup card blended toward the accent (0.14 light, 0.24
// dark) with the accent's deep text (light) or "#F7F8FA" (dark) on it.
QPair<QColor, QColor> selection_colours(const ShellOwner &owner, bool light, const QString &visual_style,
                                        const PopupAppearanceRoles &surface)
{
    if (const std::optional<PopupSurfaceColours> colours = owner.popup_surface_colours()) {
        return {colours->selection, colours->selected_text};
    }
    const QColor card = is_calm(visual_style) ? QColor(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#20262D"))
                                              : QColor(surface.window);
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
    PopupAppearanceRoles roles = surface_roles(owner, visual_style, light);
    // Secondary text and hints read on the card and in the fields: Classic's own muted
    // greys stood at 2.1:1 (light) and 2.9:1 (dark) on its cards.
    const QColor muted(roles.muted);
    const QColor legible_muted = veldran::appearance::legible_on(muted, {QColor(roles.window), QColor(roles.field)},
                                                                 veldran::appearance::LEGIBLE_TEXT_CONTRAST);
    if (legible_muted != muted) {
        roles.muted = opaque_name(legible_muted);
    }
    const auto [selection, selection_text] = selection_colours(owner, light, visual_style, roles);
    roles.selection = opaque_name(selection);
    roles.selection_text = opaque_name(selection_text);
    roles.accent_text = opaque_name(veldran::appearance::legible_on(owner.accent_colors().base,
                                                                    {QColor(roles.window), QColor(roles.field)},
                                                                    veldran::appearance::LEGIBLE_TEXT_CONTRAST));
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
                          "{ border: 1px solid %3; border-radius: 4px; }\n"
                          // A list's chosen row in the popup's own selection: the platform's
                          // blue under a sheet's text colour read 4.1:1.
                          "QAbstractItemView { selection-background-color: %3; selection-color: %4; }\n")
        .arg(roles.text, roles.field, roles.selection, roles.selection_text);
}

QString VeldranPopupWindow::combo_drop_down_rules(const QString &combo_selector, bool light)
{
    veldran_init_control_images();
    return QStringLiteral("%1::drop-down { border: none; width: 20px; }\n"
                          "%1::down-arrow { image: url(:/controls/combo_arrow_%2.svg); width: 8px; height: 5px; }\n")
        .arg(combo_selector, light ? QStringLiteral("light") : QStringLiteral("dark"));
}

QString VeldranPopupWindow::owner_appearance_stamp(const ShellOwner &owner)
{
    const PopupAppearanceRoles roles = appearance_roles(owner);
    const AccentColors accent = owner.accent_colors();
    const veldran::appearance::SurfaceRoles surface = owner.appearance_surface_roles();
    QStringList parts{owner.effective_appearance_mode(),
                      owner.visual_style(),
                      roles.window,
                      roles.title,
                      roles.border,
                      roles.text,
                      roles.muted,
                      roles.field,
                      roles.editor,
                      roles.selection,
                      roles.selection_text,
                      roles.accent_text};
    for (const QColor &colour : {accent.base, accent.hover, accent.pressed, accent.deep_pressed, accent.token_dark,
                                 accent.soft, accent.soft_hover, accent.deep_text, accent.border, accent.on_base,
                                 accent.on_active, accent.on_hover, accent.on_pressed}) {
        parts << colour.name(QColor::HexArgb);
    }
    parts << surface.canvas << surface.panel << surface.card << surface.reading << surface.field << surface.group
          << surface.header << surface.border << surface.ink << surface.muted;
    return parts.join(QLatin1Char('\x1f'));
}

QString VeldranPopupWindow::appearance_stamp(const ShellOwner &owner) const
{
    std::optional<QString> key = owner.appearance_key();
    if (!key || &owner != stamped_owner_ || key != stamped_key_) {
        stamped_owner_part_ = owner_appearance_stamp(owner);
        stamped_owner_ = &owner;
        stamped_key_ = std::move(key);
    }
    return stamped_owner_part_ + QLatin1Char('\x1f') + font().key() + QLatin1Char('\x1f') +
           QString::number(semantic_icon_ratio(), 'g', 17);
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
    // The popups lay rules of their own over this sheet once it is set. A sheet changed
    // before the popup is polished reaches only the popup: the children the style polished
    // meanwhile keep the rules first parsed (a validation message in the text colour, not
    // its own). Polished first, the popup polishes them again at every change of its sheet.
    ensurePolished();
    draw_boxes_that_stand_out(*this);
    setStyleSheet(base_style_sheet(roles));
    PlaceholderInk::set_window_ink(this, QColor(roles.muted));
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

bool VeldranPopupWindow::apply_look_if_new(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    QString look = owner != nullptr ? appearance_stamp(*owner) : QString();
    if (owner != nullptr && owner == styled_owner_ && dialog_styler == styled_with_ && look == styled_look_) {
        return false;
    }
    VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    styled_owner_ = owner;
    styled_with_ = dialog_styler;
    styled_look_ = std::move(look);
    return true;
}
