#pragma once

// The base of every popup the program shows inside its window: a frameless tool window
// that paints its own rounded card with a 28 px title strip, carries a result, announces
// its end once with `finished` and keeps Tab inside itself in screen order.
//
// It is a tool window, not a dialog: some window systems move a dialog when it starts
// running modally, which shows as a wobble. The code that shows a popup supplies the
// modality itself, with the window's scrim and a local event loop, makes the popup
// non-modal, waits for `finished`, reads `result_value`, hides the popup and deletes it
// later. Closing never deletes a popup.
//
// Subclasses fill `body_layout` and answer the hooks: `action_buttons` (in display
// order), `default_button`, `is_resizable_popup`, and extend `apply_appearance` by calling
// the base first and appending their own rules to the style sheet it set.

#include "shell/keyboard_navigation.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <utility>

class DialogButtonStyler;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ShellOwner;

namespace veldran::widgets {
struct ScreenArea;
}

// The colours a popup styles itself from, as "#rrggbb" texts.
struct PopupAppearanceRoles {
    QString window;          // the card
    QString title;           // the title strip
    QString border;          // the outline and the line under the title strip
    QString text;            // title, labels and line edits
    QString muted;           // secondary text
    QString field;           // line edit background
    QString editor;          // lists and multi-line editors
    QString selection;       // focus rings and selected items
    QString selection_text;  // text on the selection colour
    QString accent_text;     // the accent as text on the card and the fields
};

class VeldranPopupWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr double POPUP_RADIUS = 12.0;
    static constexpr int TITLE_HEIGHT = 28;
    // The semantic icons: any other name is shown as "information".
    static const QStringList SEMANTIC_ICON_NAMES;
    // The side of an icon label; the icon is drawn at 38 px inside it.
    static constexpr int SEMANTIC_ICON_LABEL_SIZE = 44;

    explicit VeldranPopupWindow(const QString &title, QWidget *parent = nullptr);
    ~VeldranPopupWindow() override;

    // The title strip: the title text, centred, 28 px high; the popup drags by it.
    QLabel *title_label = nullptr;
    // The content area subclasses fill: margins 18, 12, 18, 14, spacing 6.
    QVBoxLayout *body_layout = nullptr;

    // ---- Hooks ----------------------------------------------------------------------------

    // The popup's action buttons in display order; the appearance styles each.
    virtual QList<QPushButton *> action_buttons() const;
    // The button a plain confirmation would press; null for none.
    virtual QPushButton *default_button() const;
    // Whether the code that shows the popup keeps it resizable rather than fixing its size.
    virtual bool is_resizable_popup() const;
    // Styles the popup for the owner's appearance: paint colours, the base style sheet
    // (replaced whole, so repeated calls never pile up rules), the action buttons through
    // `dialog_styler` (skipped when null) and the semantic icons. A null owner leaves
    // everything as it is.
    virtual void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler);
    // The popup's Tab route: its focus settings renewed, then its controls in screen order.
    virtual veldran::shell::WidgetList keyboard_focus_widgets();
    // Where the focus goes when the popup opens: the first form field of the Tab route,
    // else the default button when it is on the route and enabled, else the first control;
    // null for an empty route.
    virtual QWidget *initial_keyboard_focus_widget();
    // Ends the popup with `result`: the first call stores it, hides the popup and emits
    // `finished`; later calls change nothing.
    virtual void finish_with(const QVariant &result);
    // Makes a finished popup ready for another run: no result and not finished, so a kept
    // popup answers its next run as a new one would.
    void reopen();
    // Hands the popup to the window system's own move; false when it refuses, and the
    // popup then follows the pointer itself.
    virtual bool begin_system_move();
    // Steps the code that runs a popup takes after sizing it, after placing it and once it
    // is visible; a popup whose geometry needs freezing fills them. Nothing by default.
    virtual void lock_geometry() {}
    virtual void lock_position() {}
    virtual void lock_visible_geometry() {}

    // ---- Result -------------------------------------------------------------------------

    // An invalid QVariant (none) until the popup finished, then its result.
    QVariant result_value() const { return result_; }
    bool is_finished() const { return finished_; }
    // What Escape and a close by the window system finish the popup with.
    QVariant escape_result() const { return escape_result_; }

    // ---- Keyboard -----------------------------------------------------------------------

    // Buttons take strong focus (unless marked veldranSkipTab or veldranManagedFocusGroup),
    // item views stop moving between items on Tab, text editors pass Tab on. Safe to call
    // any number of times; runs at every show and every Tab.
    void prepare_keyboard_navigation();

    using LabelledButtons = QList<QPair<QString, QPushButton *>>;
    // Gives each choice button one bare letter that clicks it: the first free ASCII letter
    // that starts a word of its label, else the first other free ASCII letter. The letter
    // becomes the button's mnemonic and its accessible description names it. With fewer
    // than two buttons nothing is bound. Forgets earlier bindings.
    void configure_bare_action_shortcuts(const LabelledButtons &labelled_buttons);
    // Clicks the button bound to the key's letter (Shift allowed, no other modifier, no
    // auto-repeat) when it is enabled and visible; true when it did.
    bool trigger_bare_action_key(QKeyEvent *event);
    // The letters bound, case-folded, to their buttons.
    QHash<QString, QPushButton *> bare_action_buttons() const;

    // ---- Dragging -----------------------------------------------------------------------

    // While a manual drag runs: the pointer's offset from the popup's top-left corner.
    std::optional<QPoint> popup_drag_offset() const { return popup_drag_offset_; }
    // Where a manual drag puts a popup of `size` for the pointer at `global` and the
    // offset taken at the press: kept inside the available area of the screen under the
    // pointer (the nearest screen when it is on none).
    static QPoint drag_position(const QPoint &global, const QPoint &offset, const QSize &size,
                                const QVector<veldran::widgets::ScreenArea> &screens);

    // ---- Screens ------------------------------------------------------------------------

    // After the screens changed under a shown popup: one no longer wholly inside a screen's
    // available area is fitted into that of the screen nearest its centre, so that its
    // buttons are within reach again; one still inside one, where the program or a drag
    // put it, keeps its place.
    void keep_on_screen();

    // ---- Appearance ---------------------------------------------------------------------

    // The nine roles for the owner's visual style, mode and accent.
    static PopupAppearanceRoles appearance_roles(const ShellOwner &owner);
    // The base style sheet for a set of roles, as apply_appearance sets it.
    static QString base_style_sheet(const PopupAppearanceRoles &roles);
    // The drop-down rules for combo boxes a popup gives a border of its own: once a combo box
    // has a styled border, the style draws its unstyled drop-down as a raised button.
    static QString combo_drop_down_rules(const QString &combo_selector, bool light);
    // Everything apply_appearance styles the popup from, as one text: two equal stamps
    // style the popup alike.
    QString appearance_stamp(const ShellOwner &owner) const;
    // The part of the stamp the owner's appearance gives.
    static QString owner_appearance_stamp(const ShellOwner &owner);
    QColor popup_background() const { return popup_background_; }
    QColor popup_title_background() const { return popup_title_background_; }
    QColor popup_border() const { return popup_border_; }

    // ---- Semantic icons -----------------------------------------------------------------

    // The icon's (foreground, tile) colours: dark unless the owner's mode is "light";
    // without an owner, dark when the application palette's window colour has a
    // lightness below 0.5.
    static QPair<QColor, QColor> semantic_icon_colours(const QString &icon_name, const ShellOwner *owner = nullptr);
    // The icon's SVG document in the foreground colour.
    static QByteArray semantic_icon_svg(const QString &icon_name, const QColor &foreground);
    // A transparent pixmap of `size` logical pixels at the primary screen's pixel ratio:
    // the symbol, on a rounded tile when `size` is 24 or more.
    static QPixmap semantic_icon_pixmap(const QString &icon_name, const ShellOwner *owner = nullptr,
                                        double size = 38.0);
    // The primary screen's pixel ratio, never below 1: the ratio the icons are drawn at.
    static double semantic_icon_ratio();
    // The same at a given device pixel ratio (below 1 counts as 1): the bitmap's side is
    // size × ratio rounded half to even, at least one pixel.
    static QPixmap semantic_icon_pixmap_at(const QString &icon_name, const ShellOwner *owner, double size,
                                           double ratio);
    // Makes `label` a 44 × 44 icon label, coloured for the popup's parent window.
    void configure_semantic_icon(QLabel *label, const QString &icon_name, double top_inset = 0.0);
    // Renders every icon label of the popup again for `owner`.
    void refresh_semantic_icons(const ShellOwner *owner);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The popup has finished; emitted once.
    void finished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

    // Adds a widget the popup can be dragged by, and watches it.
    void add_popup_drag_handle(QWidget *handle);
    // Fixes the popup at `width` by `height`, where `height` is what its content asks once
    // shown details grew it, and keeps it on its screen: taller than the screen's free area,
    // each of `shrinkable` in turn (a list or text of fixed height, with the least height it
    // may keep) gives up what is needed, and the popup moves up from `origin` as far as it
    // must, so its buttons stay within reach.
    void fix_size_on_screen(int width, int height, const QPoint &origin,
                            std::initializer_list<std::pair<QWidget *, int>> shrinkable);
    // Brings the popup inside `available` by the least move. A popup that fits its size to
    // its screen with fix_size_on_screen does that again instead.
    virtual void fit_into_area(const QRect &available);
    // The base styling, unless the owner's look through `dialog_styler` is the one the
    // popup was last styled for: a kept prompt asked again nearly always meets that look,
    // and its sheets, buttons and icons are then as they were. True when it styled.
    bool apply_look_if_new(ShellOwner *owner, DialogButtonStyler *dialog_styler);

    QVariant result_;
    QVariant escape_result_;
    bool finished_ = false;

private:
    bool handle_drag_event(QWidget *handle, QEvent *event);

    // A left press on a drag handle that becomes a drag once the pointer travels the drag
    // distance.
    struct PendingPress {
        QPoint global;
        bool spontaneous = false;
    };
    std::optional<PendingPress> popup_pending_press_;
    std::optional<QPoint> popup_drag_offset_;
    QColor popup_background_;
    QColor popup_title_background_;
    QColor popup_border_;
    double popup_radius_ = POPUP_RADIUS;
    QList<QPointer<QWidget>> popup_drag_handles_;
    // None until the first configuration; each configuration starts a new mapping.
    std::optional<QHash<QString, QPointer<QPushButton>>> bare_action_buttons_;
    // The owner's part of the last stamp and the owner and appearance key it was made
    // for: a kept prompt asks for its stamp at every showing, and spelling out every role
    // of an unchanged look again was felt in an import's thousands of questions.
    mutable const ShellOwner *stamped_owner_ = nullptr;
    mutable std::optional<QString> stamped_key_;
    mutable QString stamped_owner_part_;
    // What the last styling of apply_look_if_new was for; a null owner styles nothing, so
    // it is never matched.
    ShellOwner *styled_owner_ = nullptr;
    DialogButtonStyler *styled_with_ = nullptr;
    QString styled_look_;
};
