#pragma once

// What the shell widgets ask of the window that owns them. The rail, the title bar and the
// menu strip read the window's appearance through this interface; the main window derives
// from it and overrides each operation once the feature behind it exists. The defaults
// are what the shell falls back to for a window that offers nothing: dark mode, the calm
// style, no popup colours and the brand accent.

#include "appearance/appearance_roles.h"

#include <QColor>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

class QComboBox;
class QListWidget;
class QMenu;
class QWidget;
class VeldranTitleBar;
class VeldranTooltipFilter;
class VeldranWindowChrome;
class FramelessResizeController;

// The one palette of the window's transient menus, in the order the popups take it.
struct PopupSurfaceColours {
    QColor card;
    QColor ink;
    QColor muted;
    QColor border;
    QColor selection;
    QColor selected_text;
};

// The accent roles of the window's current accent colour; the shell reads `base` and
// `deep_text`.
using AccentColors = veldran::appearance::AccentColors;

class ShellOwner {
public:
    ShellOwner() = default;
    ShellOwner(const ShellOwner &) = delete;
    ShellOwner &operator=(const ShellOwner &) = delete;
    virtual ~ShellOwner();

    // The six colours of the transient menus, or none when the window has no palette for
    // them (the popups then keep their own default colours).
    virtual std::optional<PopupSurfaceColours> popup_surface_colours() const;
    // "light" or "dark"; anything but "light" counts as dark.
    virtual QString effective_appearance_mode() const;
    // "calm", "aurora" or "clarity".
    virtual QString visual_style() const;
    // The default gives the roles of the brand accent.
    virtual AccentColors accent_colors() const;
    // The surface roles of the window's visual style, light or dark; none follows the
    // effective mode.
    virtual veldran::appearance::SurfaceRoles appearance_surface_roles(std::optional<bool> light = std::nullopt) const;
    // A text that differs whenever anything above does: the mode, style, accent and
    // surfaces are all the window's for that text. None when the window keeps no such
    // text; a popup then reads them all each time it asks.
    virtual std::optional<QString> appearance_key() const;
    // Channel-wise blend of two colours, second_ratio clamped to 0..1 (NaN reads 1), rounded
    // half to even; both alphas are ignored and the result is opaque. No window paints it
    // differently, so it is the appearance layer's rule itself.
    static QColor blend_colors(const QColor &first, const QColor &second, double second_ratio);
    // Styles a popup menu just before it opens. The default leaves it as it is.
    virtual void style_popup_menu(QMenu *menu);

    // ---- What the popups, overlays and tooltip window ask of the window ----------------
    // The defaults leave menus and combo popups as they are and give no item hover texts.

    // Renews the rounded mask of a styled menu, as its size changes.
    virtual void renew_popup_menu_mask(QMenu *menu);
    // Styles a combo box's list view and its popup container before they show.
    virtual void style_combo_popup(QComboBox *combo);
    // Renews the rounded mask of a combo box's styled popup container.
    virtual void renew_combo_popup_container_mask(QWidget *container);
    // The window's lists of corpus text files and of speaker codes, whose items have hover
    // texts of their own; null while the window has no such list.
    virtual QListWidget *corpus_file_list() const;
    virtual QListWidget *speaker_code_list() const;
    // The hover text of a text file of the corpus, and of a speaker code (`no_speaker` for
    // the entry of lines without one); empty when the window has none to give.
    virtual QString corpus_file_tooltip(const QString &file_name);
    virtual QString speaker_code_tooltip(const QString &speaker_code, bool no_speaker = false);
    // The window's own tooltip filter, whose popup shows the window's help texts; null
    // while the window has none (its widgets then use the platform tooltip).
    virtual VeldranTooltipFilter *veldran_tooltip_filter() const;
    // Gives the platform tooltip the window's colours, just before one is shown. The
    // default leaves the platform's.
    virtual void apply_tooltip_appearance();

    // ---- What the editors and the transcript popups ask of the window ---------------------
    // The defaults show nothing: a window without these services leaves the request unanswered.

    // A notice over the window (a QMessageBox icon, title and text) and the button that
    // answered it; the default answers NoButton without showing anything.
    virtual QMessageBox::StandardButton show_standard_message(int icon, const QString &title, const QString &text);
    // The transcript view's actions at a right click: the click's global point and its
    // point in the view's viewport.
    virtual void show_file_view_context_popover(const QPoint &global_position, const QPoint &viewport_position);

    // The frame that install_veldran_titlebar fitted onto the window; null before that.
    VeldranTitleBar *veldran_title_bar() const;
    VeldranWindowChrome *veldran_window_chrome() const;
    FramelessResizeController *veldran_resize_controller() const;
    void set_veldran_frame(VeldranTitleBar *title_bar, VeldranWindowChrome *chrome,
                           FramelessResizeController *resize_controller);

private:
    QPointer<VeldranTitleBar> veldran_title_bar_;
    QPointer<VeldranWindowChrome> veldran_window_chrome_;
    QPointer<FramelessResizeController> veldran_resize_controller_;
};

// The owner interface of the window that holds `widget` (its top-level widget), or null
// when that window does not implement it.
ShellOwner *shell_owner_of(const QWidget *widget);

// The interface's fallbacks, for shell widgets whose window offers nothing.
ShellOwner &default_shell_owner();
