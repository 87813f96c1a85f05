/*
 * Supplies the default answers of the interface through which shell widgets question their window.
 * A widget finds its owner with shell_owner_of and, on null, can turn to the one shared default
 * object. Defaults that build on other answers ask through the virtual methods, so overriding the
 * mode or style alone also changes the surface roles. The three frame pointers are the only state
 * kept here.
 */
#include "shell/shell_owner.h"

#include "appearance/colour_blending.h"
#include "base/veldran_brand.h"
#include "shell/frameless_resize_controller.h"
#include "shell/veldran_title_bar.h"
#include "shell/veldran_window_chrome.h"

#include <QWidget>

ShellOwner::~ShellOwner() = default;

std::optional<PopupSurfaceColours> ShellOwner::popup_surface_colours() const { return std::nullopt; }

QString ShellOwner::effective_appearance_mode() const { return QStringLiteral("dark"); }

QString ShellOwner::visual_style() const { return QStringLiteral("calm"); }

AccentColors ShellOwner::accent_colors() const
{
    // The roles are worked out from the brand colour on each call; nothing is cached.
    return veldran::appearance::accent_colors_for_base(QColor(QString::fromLatin1(VELDRAN_ACCENT_COLOR)));
}

std::optional<QString> ShellOwner::appearance_key() const { return std::nullopt; }

veldran::appearance::SurfaceRoles ShellOwner::appearance_surface_roles(std::optional<bool> light) const
{
    // An explicit light value wins over the mode, though value_or still evaluates its argument, so
    // the virtual mode query runs in either case.
    const bool is_light = light.value_or(effective_appearance_mode() == QLatin1String("light"));
    return veldran::appearance::appearance_surface_roles(veldran::appearance::visual_style_of(visual_style()),
                                                         is_light);
}

QColor ShellOwner::blend_colors(const QColor &first, const QColor &second, double second_ratio)
{
    // The qualified name matters: a plain blend_colors would find this member first and call
    // itself without end.
    return veldran::appearance::blend_colors(first, second, second_ratio);
}

void ShellOwner::style_popup_menu(QMenu * /*menu*/) {}

void ShellOwner::renew_popup_menu_mask(QMenu * /*menu*/) {}

void ShellOwner::style_combo_popup(QComboBox * /*combo*/) {}

void ShellOwner::renew_combo_popup_container_mask(QWidget * /*container*/) {}

QListWidget *ShellOwner::corpus_file_list() const { return nullptr; }

QListWidget *ShellOwner::speaker_code_list() const { return nullptr; }

QString ShellOwner::corpus_file_tooltip(const QString & /*file_name*/) { return QString(); }

QString ShellOwner::speaker_code_tooltip(const QString & /*speaker_code*/, bool /*no_speaker*/) { return QString(); }

VeldranTooltipFilter *ShellOwner::veldran_tooltip_filter() const { return nullptr; }

void ShellOwner::apply_tooltip_appearance() {}

QMessageBox::StandardButton ShellOwner::show_standard_message(int /*icon*/, const QString & /*title*/,
                                                              const QString & /*text*/)
{
    return QMessageBox::NoButton;
}

void ShellOwner::show_file_view_context_popover(const QPoint & /*global_position*/,
                                                const QPoint & /*viewport_position*/)
{
}

// Reads null again once the title bar has been destroyed, because a QPointer tracks its object
// without owning it. The other two frame getters work alike.
VeldranTitleBar *ShellOwner::veldran_title_bar() const { return veldran_title_bar_.data(); }

VeldranWindowChrome *ShellOwner::veldran_window_chrome() const { return veldran_window_chrome_.data(); }

FramelessResizeController *ShellOwner::veldran_resize_controller() const { return veldran_resize_controller_.data(); }

void ShellOwner::set_veldran_frame(VeldranTitleBar *title_bar, VeldranWindowChrome *chrome,
                                   FramelessResizeController *resize_controller)
{
    veldran_title_bar_ = title_bar;
    veldran_window_chrome_ = chrome;
    veldran_resize_controller_ = resize_controller;
}

ShellOwner *shell_owner_of(const QWidget *widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    // window() yields the top-level ancestor, or the widget itself when it is one. ShellOwner is
    // no QWidget base, so the dynamic_cast crosses to a sibling base and gives null when the
    // window lacks it.
    return dynamic_cast<ShellOwner *>(widget->window());
}

ShellOwner &default_shell_owner()
{
    // Built on the first call and shared by all callers, so a frame set on it would be seen by
    // each of them.
    static ShellOwner owner;
    return owner;
}
